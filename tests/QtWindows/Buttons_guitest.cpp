// The buttons that tell which mouse button clicked them, the picture tile, the colour
// swatch and the hide button; the picture rule over every pixel size.
#include "Base/FalloffCurve.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/TarnColors.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/ImagePicture.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnImageToolButton.h"
#include "QtWindows/qnToolButton.h"
#include "QtWindows/qtTarnPushButton.h"
#include "RampImage.h"
#include "WindowTestHelpers.h"
#include "Tools/DisplacementBrush.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sends hand-made mouse events to buttons and tiles, then checks what they signal, what they write
// back and which pixels they paint. The click tests run once for each of two button classes and
// compare an ordered log of signals. The picture tests use small images whose bytes reveal their
// own position, so a wrong offset or a flipped row changes the result. Events are delivered
// synchronously, so results can be read on the next line; the exception is the real colour dialog,
// which is answered from its own event loop. In mouse(), held is the button state after the event,
// so a release leaves out the button let go.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// What a button of either kind reported, in order.
template <class Button>
std::vector<std::string>* recordClicks(Button* b)
{
    // The log lives on the heap because the connections outlast this call. It is freed when the
    // button is destroyed, so the returned pointer must not be used after that.
    auto* log = new std::vector<std::string>;
    // The number is Qt's own value for the button: 1 for left, 2 for right and 4 for middle. The
    // general signal and the specific one share the log, which makes their order testable.
    QObject::connect(b, &Button::mouseClicked, [log](Qt::MouseButton m, bool) {
        log->push_back("mouse " + std::to_string(int(m)));
    });
    QObject::connect(b, &Button::leftClicked, [log](bool) { log->push_back("left"); });
    QObject::connect(b, &Button::rightClicked, [log](bool) { log->push_back("right"); });
    QObject::connect(b, &Button::middleClicked, [log](bool) { log->push_back("middle"); });
    QObject::connect(b, &QObject::destroyed, [log] { delete log; });
    return log;
}

// The button belongs to parent, which deletes it at the end of the test and thereby frees the log.
// The members are initialised in the order written, so log can be built from button.
template <class Button>
class ThreeButtonClick : public ::testing::Test {
protected:
    // The size fixes what the coordinates mean: (5, 5) lies inside the 40 by 20 button and (300,
    // 300) outside.
    ThreeButtonClick() : button(new Button(&parent)), log(recordClicks(button)) { button->resize(40, 20); }
    QWidget parent;
    Button* button;
    std::vector<std::string>* log;
};

using ButtonKinds = ::testing::Types<qnToolButton, qtTarnPushButton>;
TYPED_TEST_SUITE(ThreeButtonClick, ButtonKinds);

TYPED_TEST(ThreeButtonClick, RightAndLeftClicksReportTheirButtonFirstWithTheArgument)
{
    // Members of a base class that depends on the template type are found only through this->.
    auto* b = this->button;
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    // A press alone reports nothing; the click counts at the release.
    EXPECT_TRUE(this->log->empty());
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 2", "right"}));
    this->log->clear();
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 1", "left"}));
}

TYPED_TEST(ThreeButtonClick, AReleaseOutsideStillCountsForRightAndMismatchedButtonsNever)
{
    auto* b = this->button;
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    // The right button's click survives a release far outside the widget, unlike a normal left
    // click in Qt.
    mouse(b, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 2", "right"}));
    this->log->clear();
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    // The left button is released while the right one is still held, so press and release do not
    // match and nothing is reported.
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::RightButton);
    EXPECT_TRUE(this->log->empty());
}

TYPED_TEST(ThreeButtonClick, APressOfAnotherButtonTakesTheClickOver)
{
    auto* b = this->button;
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    // The second press replaces the remembered button. The middle release then reports a click,
    // and the later right release finds no press of its own and adds nothing.
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MiddleButton, Qt::RightButton | Qt::MiddleButton);
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::MiddleButton, Qt::RightButton);
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 4", "middle"}));
}

TYPED_TEST(ThreeButtonClick, AKeyboardClickReportsTheLastPressedButtonAndLeftBeforeAny)
{
    auto* b = this->button;
    // The space key carries no mouse button. Before any press the click counts as left; after a
    // right click it counts as right.
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 1", "left"}));
    this->log->clear();
    mouse(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    mouse(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    // Cleared so that the entries of the mouse click itself cannot be taken for those of the key.
    this->log->clear();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(*this->log, (std::vector<std::string>{"mouse 2", "right"}));
}

// ---------------------------------------------------------------- picture rule

Image* handMadeImage(int width, int height, int bytesPerPixel, unsigned size)
{
    // The caller owns the image and deletes it. The size is passed separately from the dimensions
    // so that a case can have too few bytes for its pixels.
    Image* image = new Image;
    image->width = width;
    image->height = height;
    image->bytesPerPixel = bytesPerPixel;
    image->format = bytesPerPixel == 3 ? 0 : (bytesPerPixel == 4 ? 1 : 2);
    image->size = size;
    image->data = new unsigned char[size];
    // Byte i holds 10 + i, so a value read back names its offset: 19 means byte 9. The largest
    // case has 20 bytes, so nothing wraps.
    for (unsigned i = 0; i < size; i++)
        image->data[i] = static_cast<unsigned char>(10 + i);
    return image;
}

TEST(ImagePicture, EveryPixelSizeReadsInsideTheBufferOnly)
{
    struct Case {
        int bytes;
        unsigned size;
        int column, row;
        unsigned char r, g, b;
    };
    // The images are 2 by 2 with no padding between rows, so a pixel starts at (row * 2 + column)
    // * bytes. For RGB at column 1, row 1 that is byte 9, giving 19, 20, 21. For the 15-byte RGBA
    // case the pixel starts at byte 12 and needs byte 15, which is missing, so it reads as black
    // although its three colour bytes would fit.
    const Case cases[] = {
        {1, 4, 1, 1, 13, 13, 13},  // grey
        {2, 8, 1, 0, 12, 12, 12},  // grey and alpha
        {3, 12, 1, 1, 19, 20, 21}, // RGB
        {4, 16, 0, 1, 18, 19, 20}, // RGBA
        {4, 15, 1, 1, 0, 0, 0},    // the last pixel would end past the data
        {1, 3, 1, 1, 0, 0, 0},     // short data
        {5, 20, 0, 0, 0, 0, 0},    // no such pixel size
        {3, 12, 2, 0, 0, 0, 0},    // outside the image
        {3, 12, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.size));
        Image* image = handMadeImage(2, 2, c.bytes, c.size);
        // Filled with 99 so that the black results show that zeros were written and not merely
        // left there.
        unsigned char rgb[3] = {99, 99, 99};
        readImageRGB(*image, c.column, c.row, rgb);
        EXPECT_EQ(rgb[0], c.r);
        EXPECT_EQ(rgb[1], c.g);
        EXPECT_EQ(rgb[2], c.b);
        // Every picture of it stays inside the buffer too.
        QImage picture = pictureFromImage(*image, 44, 44);
        // The picture has the size asked for even when the pixel data is short or the pixel size
        // is unknown.
        EXPECT_EQ(picture.size(), QSize(44, 44));
        delete image;
    }
}

TEST(ImagePicture, AHalfSizeImageIsDoubledAndTurnedUpright)
{
    Image image(45, 45, 0);
    ASSERT_TRUE(image.hasData());
    fillRampImage(image, 7);
    QImage picture = pictureFromImage(image, 90, 90);
    // Source pixel (i / 2, j / 2) covers a 2 by 2 block, and source row 0 lands at the bottom. For
    // i = 7 and j = 5 the pixel at (7, 84) must be red 15, green 10, blue 7. The odd steps hit
    // both halves of the blocks.
    for (int i = 0; i < 90; i += 7)
        for (int j = 0; j < 90; j += 5)
            EXPECT_EQ(picture.pixel(i, 89 - j), qRgb((i / 2) * 5, (j / 2) * 5, 7)) << i << "," << j;
}

// ---------------------------------------------------------------- picture tile

TEST(ImageToolButton, AClickReportsItsButtonThenThePress)
{
    // The tile is on the stack although it has a parent, so it must be declared after the parent.
    // It is then destroyed first and removes itself from the parent, which would otherwise delete
    // it.
    QWidget parent;
    Material material(1.0f, 0.0f, 0.0f, 1.0f);
    material.name = GrowString("Red");
    qnImageToolButton tile(&material, &parent);
    EXPECT_EQ(tile.nameLabel->text(), QString("Red"));
    EXPECT_EQ(tile.toolTip(), QString("Red"));
    EXPECT_EQ(tile.toolButton->size(), QSize(48, 48));
    std::vector<std::string> log;
    QObject::connect(&tile, &qnImageToolButton::buttonRightClicked, [&](qnImageToolButton* b) {
        log.push_back(b == &tile ? "right" : "?");
    });
    QObject::connect(&tile, &qnImageToolButton::buttonLeftClicked, [&](qnImageToolButton*) { log.push_back("left"); });
    QObject::connect(&tile, &qnImageToolButton::buttonWasPressed, [&](qnImageToolButton*) { log.push_back("pressed"); });
    // The events go to the inner tool button, and the tile passes the click on under its own
    // signals with itself as the argument.
    mouse(tile.toolButton, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    mouse(tile.toolButton, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    mouse(tile.toolButton, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    mouse(tile.toolButton, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"right", "pressed", "left", "pressed"}));
}

TEST(ImageToolButton, ShowsTheSwatchFramedWhenSelectedAndRedrawsOnlyOnChange)
{
    QWidget parent;
    Material material(0.0f, 1.0f, 0.0f, 1.0f);
    qnImageToolButton tile(&material, &parent);
    QImage plain = tile.toolButton->icon().pixmap(44, 44).toImage();
    EXPECT_EQ(plain.pixelColor(20, 20), QColor(0, 255, 0));
    qint64 before = tile.toolButton->icon().cacheKey();
    // The tile is already unselected, so the icon must stay the same object; its cache key would
    // change with a redraw.
    tile.setSelected(false);
    EXPECT_EQ(tile.toolButton->icon().cacheKey(), before);
    tile.setSelected(true);
    EXPECT_NE(tile.toolButton->icon().cacheKey(), before);
    QImage framed = tile.toolButton->icon().pixmap(44, 44).toImage();
    QColor text = tile.palette().color(QPalette::Text);
    EXPECT_EQ(framed.pixelColor(0, 0).rgb(), text.rgb());
    // Column 43 is the last of the 44, so this checks the frame's right edge as well as its
    // corner, while the middle keeps the material's colour.
    EXPECT_EQ(framed.pixelColor(43, 20).rgb(), text.rgb());
    EXPECT_EQ(framed.pixelColor(20, 20), QColor(0, 255, 0));
}

TEST(ImageToolButton, TheCurveTileRisesFromLeftToRight)
{
    QImage picture;
    {
        // The colours and the curve end with this block, and the picture must hold its pixels
        // without them.
        CurveInkColours colours;
        FalloffCurve curve;
        picture = curvePicture(curve);
    }
    ASSERT_EQ(picture.size(), QSize(88, 88));
    QColor back(200, 200, 200);
    // The default curve starts low on the left and ends high on the right.
    auto inkedRow = [&](int x) {
        // Scans down from the top and returns the first row that is not background, or -1 for an
        // empty column.
        for (int y = 0; y < 88; y++)
            if (picture.pixelColor(x, y) != back)
                return y;
        return -1;
    };
    // Rows count downwards, so a low curve has a large row number. The columns lie 6 pixels from
    // either edge, clear of the border.
    int leftRow = inkedRow(6), rightRow = inkedRow(82);
    ASSERT_GE(leftRow, 0);
    ASSERT_GE(rightRow, 0);
    EXPECT_GT(leftRow, 75);
    EXPECT_LT(rightRow, 12);
}

QImage tileIcon(const qnImageToolButton& tile) { return tile.toolButton->icon().pixmap(44, 44).toImage(); }

TEST(ImageToolButton, ABrushTileShowsItsCurveOrItsStampAndItsName)
{
    QWidget parent;
    DisplacementBrush brush;
    brush.name = GrowString("Soft");
    qnImageToolButton tile(&brush, &parent);
    EXPECT_EQ(tile.brush(), &brush);
    EXPECT_EQ(tile.material(), nullptr);
    EXPECT_EQ(tile.nameLabel->text(), QString("Soft"));
    EXPECT_EQ(tile.toolTip(), QString("Soft"));
    // The curve scaled from 88 x 88: it is the same picture as the curve rule's, halved.
    QImage curve = curvePicture(*brush.falloffCurve)
                       .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    // Both sides are converted to RGB32 so that pixels are compared and not storage formats.
    EXPECT_EQ(tileIcon(tile).convertToFormat(QImage::Format_RGB32), curve);

    // A stamp: the tile shows the preview picture instead.
    Image stamp(100, 100, 0);
    fillRampImage(stamp, 77);
    brush.setStampImage(stamp);
    ASSERT_TRUE(brush.hasStamp);
    // The tile keeps its old picture until it is told to draw again, so the call has to follow the
    // change to the brush.
    tile.updateImage();
    QImage shown = tileIcon(tile);
    // The ramp varies red and green with position but keeps blue constant, which makes blue the
    // steady channel to compare.
    EXPECT_EQ(qBlue(shown.pixel(20, 20)), qBlue(qnImageToolButton::tilePicture(brush.previewImage()).pixel(20, 20)));
    EXPECT_NE(shown.convertToFormat(QImage::Format_RGB32), curve);

    // Given no brush and no material, the tile keeps what it shows.
    tile.setBrush(nullptr);
    EXPECT_EQ(tileIcon(tile), shown);
}

TEST(ImageToolButton, ABrushTileDrawsItsShortcutKeyInTheCorner)
{
    QWidget parent;
    DisplacementBrush brush;
    qnImageToolButton tile(&brush, &parent);
    QImage without = tileIcon(tile);
    // The key is set on the brush and not on the tile, so the tile picks it up at the next
    // updateImage().
    brush.shortcutKey = Qt::Key_B;
    tile.updateImage();
    QImage with = tileIcon(tile);
    // The key's text sits at the bottom right; the rest of the picture is unchanged.
    int changedCorner = 0, changedElsewhere = 0;
    for (int y = 0; y < 44; y++)
        for (int x = 0; x < 44; x++) {
            const bool differs = with.pixel(x, y) != without.pixel(x, y);
            // The corner is the area from (33, 30) to (43, 43). A bool adds 1 when the pixel
            // differs, so the two sums count changed pixels inside and outside it.
            if (x >= 33 && y >= 30)
                changedCorner += differs;
            else
                changedElsewhere += differs;
        }
    EXPECT_GT(changedCorner, 3);
    EXPECT_EQ(changedElsewhere, 0);
    brush.shortcutKey = 0;
    tile.updateImage();
    // With the key back at 0 the picture must match the first one exactly, so no trace of the text
    // may remain.
    EXPECT_EQ(tileIcon(tile), without);
}

// ---------------------------------------------------------------- colour swatch


TEST(ColorButton, AChosenColourIsWrittenShownAndAnnouncedACancelIsNot)
{
    QueuedColours dialogs;
    QWidget parent;
    float rgb[3] = {0.5f, 0.25f, 1.0f};
    qnColorButton button(rgb, &parent);
    // Channels are cut down and not rounded: 0.5 * 255 is 127.5 and gives 127, 0.25 * 255 is 63.75
    // and gives 63.
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(127, 63, 255));
    QSignalSpy chosen(&button, &qnColorButton::colorChosen);
    dialogs.answers.push_back(QColor(255, 0, 0));
    button.click();
    // The dialog was opened with the swatch's colour as its starting value.
    EXPECT_EQ(dialogs.asked.back(), QColor(127, 63, 255));
    // The button writes into the caller's array, so the array must live as long as the button can
    // be clicked.
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(button.palette().color(QPalette::Window), QColor(255, 0, 0));
    button.click(); // cancelled
    // With no answer left in the queue the second click counts as cancelled: no signal, and the
    // array keeps the red.
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
}

TEST(ColorButton, EveryByteComesBackExactlyAndFileValuesShowClamped)
{
    // Cutting down would lose a step if c / 255 times 255 came out just below c, so the whole byte
    // range is run through.
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(qnColorButton::channelByte(float(c) / 255.0f), c);
    // Converting NaN or a float beyond the integer range is undefined in C++, so such values have
    // to be caught before the conversion.
    EXPECT_EQ(qnColorButton::channelByte(NAN), 0);
    EXPECT_EQ(qnColorButton::channelByte(-3.0f), 0);
    EXPECT_EQ(qnColorButton::channelByte(1e30f), 255);
    QWidget parent;
    float wild[3] = {NAN, 7.0f, -1.0f};
    qnColorButton button(wild, &parent);
    // NaN shows as 0, 7 as 255 and -1 as 0, which makes plain green.
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(0, 255, 0));
}

TEST(ColorButton, TheRealColourDialogAnswers)
{
    QWidget parent;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    qnColorButton button(rgb, &parent);
    // Answers the dialog once it has come up, from the dialog's own event loop.
    std::function<void()> answer = [&] {
        QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(0, answer);
            return;
        }
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    };
    // Queued before the click, because click() does not return until the dialog is closed.
    QTimer::singleShot(0, answer);
    button.click();
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);
    EXPECT_FLOAT_EQ(rgb[0], 0.0f);
}

// ---------------------------------------------------------------- hide button

TEST(HideButton, ShowsAndHidesItsWidgetsListedOnce)
{
    QWidget parent;
    qnHideButton hide(&parent, "Falloff");
    EXPECT_TRUE(hide.contentsVisible());
    QLabel a("a", &parent), b("b", &parent);
    hide.addWidget(&a);
    hide.addWidget(&a);
    hide.addWidget(&b);
    // The label added twice is listed once, so two entries remain.
    EXPECT_EQ(hide.widgets.count, 2);
    hide.click();
    EXPECT_FALSE(hide.open);
    // The parent is never shown, so isVisible() would be false in any case; isHidden() reports
    // what the button did to the label.
    EXPECT_TRUE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
    EXPECT_FALSE(hide.contentsVisible());
    hide.click();
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(hide.contentsVisible());
    hide.clearWidgets();
    // Closing after the list was cleared must leave the label alone, because it is no longer one
    // of the button's widgets.
    hide.setOpen(false);
    EXPECT_FALSE(a.isHidden());
    EXPECT_EQ(hide.sizeHint(), QSize(1000, 11));
    EXPECT_EQ(hide.minimumSizeHint(), QSize(11, 11));
    EXPECT_EQ(hide.height(), 11);
}

TEST(HideButton, PaintsAMinusWhenOpenAndAPlusWhenClosed)
{
    qnHideButton hide(nullptr, "Falloff");
    QPalette colours = hide.palette();
    // Distinct colours for the lines and one shared grey behind them let a single pixel tell what
    // was drawn there.
    colours.setColor(QPalette::Shadow, QColor(10, 20, 30));
    colours.setColor(QPalette::Light, QColor(250, 240, 230));
    colours.setColor(QPalette::Window, QColor(100, 100, 100));
    colours.setColor(QPalette::Button, QColor(100, 100, 100));
    hide.setPalette(colours);
    hide.resize(120, 11);
    const QColor shadow(10, 20, 30), light(250, 240, 230);
    // grab() renders the widget into a pixmap, so it need not be on screen.
    QImage open = hide.grab().toImage();
    for (QPoint corner : {QPoint(1, 1), QPoint(8, 1), QPoint(1, 8), QPoint(8, 8)})
        EXPECT_EQ(open.pixelColor(corner), shadow) << corner.x() << "," << corner.y();
    // The minus covers columns 3 to 7 on row 5. The pixel at (5, 3) must not be light, since that
    // would already be the upright stroke of a plus.
    for (int x = 3; x <= 7; x++)
        EXPECT_EQ(open.pixelColor(x, 5), light) << x;
    EXPECT_NE(open.pixelColor(5, 3), light);
    hide.setOpen(false);
    QImage closed = hide.grab().toImage();
    for (int y = 3; y <= 7; y++)
        EXPECT_EQ(closed.pixelColor(5, y), light) << y;
    // The plus keeps the level stroke of the minus and adds the upright one in column 5.
    EXPECT_EQ(closed.pixelColor(3, 5), light);
}

} // namespace
