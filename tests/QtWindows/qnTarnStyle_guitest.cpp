// The application style draws its flat elements into an image: pixels show what was drawn.
#include "QtWindows/qnTarnStyle.h"

#include "Base/TarnColors.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The fill colour of every blank image. It differs from the three palette colours below, so a
// pixel that still has it was not painted.
const QRgb untouched = qRgb(1, 2, 3);
const QRgb midlight = qRgb(200, 0, 0);
const QRgb window = qRgb(0, 200, 0);
const QRgb shadow = qRgb(0, 0, 200);

// One plain, distinct colour per role, so the colour of a pixel tells which role painted it.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Midlight, QColor(midlight));
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::Shadow, QColor(shadow));
    return palette;
}

// The fill is needed because a new QImage holds uninitialised pixels. RGB32 reads back as opaque,
// so pixel() can be compared directly with qRgb values.
QImage blankImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(untouched);
    return image;
}

// The colour lines are global: every test leaves them white, as at start-up.
class StyleTest : public ::testing::Test {
protected:
    // Windows made by earlier tests of the process may have recoloured the lines.
    void SetUp() override { whiteLines(); }
    // Resets again after the test, since the lines outlive the fixture and tests outside it would
    // see the changed colour.
    void TearDown() override { whiteLines(); }
    static void whiteLines()
    {
        // Overwrites the shared buffer in place. This text and the one updateXpmColors writes are
        // both 11 characters, so the buffer needs 12 bytes with the final NUL.
        std::strcpy(qnTarnStyle::dock_window_xpm_color, "# c #FFFFFF");
        std::strcpy(qnTarnStyle::button_text_xpm_color, "# c #FFFFFF");
    }
    qnTarnStyle style;
};

} // namespace

TEST_F(StyleTest, FramesDrawOnlyWhenNamedDrawBorder)
{
    QFrame frame;
    QStyleOptionFrame option;
    // Must come before the assignments below: initFrom copies the rectangle and palette of the
    // widget and would overwrite them.
    option.initFrom(&frame);
    option.rect = QRect(0, 0, 20, 10);
    option.palette = testPalette();

    QImage plain = blankImage(20, 10);
    {
        // The block ends the painter before the image is compared.
        QPainter painter(&plain);
        style.drawPrimitive(QStyle::PE_Frame, &option, &painter, &frame);
    }
    EXPECT_EQ(plain, blankImage(20, 10));

    // The only change between the two drawings is the object name, which the style can read only
    // through the widget passed as last argument.
    frame.setObjectName("Draw Border");
    QImage bordered = blankImage(20, 10);
    {
        QPainter painter(&bordered);
        style.drawPrimitive(QStyle::PE_Frame, &option, &painter, &frame);
    }
    struct Pixel {
        int x, y;
        QRgb colour;
    };
    // In a 20 by 10 rectangle the one-pixel margin leaves x 1 to 18 and y 1 to 8. The four corner
    // pixels of that area take the Window colour, while their neighbours and the middle take
    // Midlight, so the frame is filled and not just outlined.
    const Pixel pixels[] = {
        {0, 0, untouched}, {19, 5, untouched}, {10, 9, untouched}, // the one-pixel margin
        {1, 1, window},    {18, 1, window},    {1, 8, window},     {18, 8, window}, // cut corners
        {2, 1, midlight},  {1, 2, midlight},   {10, 5, midlight},  {17, 8, midlight},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(bordered.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(StyleTest, DockTitleBarHasCutCornersAndNeedsVersionTwo)
{
    TarnColors::titleBarUI[0] = 10;
    TarnColors::titleBarUI[1] = 20;
    TarnColors::titleBarUI[2] = 30;
    TarnColors::titleBarUI[3] = 255;
    QStyleOptionDockWidget option;
    option.rect = QRect(0, 0, 100, 20);
    // Without title text the pixel at 50, 10 can be compared with the bare bar colour.
    option.title = QString();

    QImage image = blankImage(100, 20);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, nullptr);
    }
    const QRgb bar = qRgb(10, 20, 30);
    // The top row is cut by two pixels at the left and the next row by at most one. At the right,
    // column 99 stays free even at half height, and the bottom row is already cut at x 97.
    EXPECT_EQ(image.pixel(0, 0), untouched);
    EXPECT_EQ(image.pixel(1, 0), untouched);
    EXPECT_EQ(image.pixel(2, 0), bar);
    EXPECT_EQ(image.pixel(1, 1), bar);
    EXPECT_EQ(image.pixel(50, 10), bar);
    EXPECT_EQ(image.pixel(99, 10), untouched);
    EXPECT_EQ(image.pixel(97, 19), untouched);

    // The option's constructor sets version 2. Marked as version 1, the same option must draw
    // nothing at all, not even the bar.
    option.version = 1;
    QImage old = blankImage(100, 20);
    {
        QPainter painter(&old);
        style.drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, nullptr);
    }
    EXPECT_EQ(old, blankImage(100, 20));
}

// The line covers x 40 to 159, which is 120 of the 200 pixels with 40 left free on each side. It
// lies at y 28, one row above the last. The pixels just past both ends and below it pin its
// extent.
TEST_F(StyleTest, ToolBarIsOneShadowLine)
{
    QStyleOptionToolBar option;
    option.rect = QRect(0, 0, 200, 30);
    option.palette = testPalette();
    QImage image = blankImage(200, 30);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ToolBar, &option, &painter, nullptr);
    }
    EXPECT_EQ(image.pixel(40, 28), shadow);
    EXPECT_EQ(image.pixel(159, 28), shadow);
    EXPECT_EQ(image.pixel(39, 28), untouched);
    EXPECT_EQ(image.pixel(160, 28), untouched);
    EXPECT_EQ(image.pixel(100, 29), untouched);
    EXPECT_EQ(image.pixel(100, 10), untouched);
}

TEST_F(StyleTest, TitleBarButtonsShowNoPanel)
{
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 13, 13);
    // Raised and under the mouse is a state in which a button panel would normally show, so an
    // unchanged image proves that it is suppressed.
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
    QImage image = blankImage(13, 13);
    {
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, nullptr);
    }
    EXPECT_EQ(image, blankImage(13, 13));
}

// The width function is passed in, so the results do not depend on installed fonts. A full title
// may fill the space exactly, as Materials does with 90 in 90, but a shortened one ends up
// narrower: ABC...IJ is 80 in 90, and AB...IJ is 70 in 80. At 30 the three dots alone would take
// all the room, so the full title comes back.
TEST(qnTarnStyleTitle, ElidesFromTheMiddleAlternately)
{
    // Every character is 10 pixels wide.
    auto width = [](const QString& text) { return 10 * text.length(); };
    struct Case {
        const char* title;
        int available;
        const char* shown;
    };
    const Case cases[] = {
        {"Materials", 90, "Materials"},   // fits as it is
        {"ABCDEFGHIJ", 90, "ABC...IJ"},   // F goes first, then D, G, C and H in turn
        {"ABCDEFGHIJ", 80, "AB...IJ"},
        {"ABCDEFGHIJ", 30, "ABCDEFGHIJ"}, // nothing fits: the full title
        {"ABCDEFGHIJK", 100, "ABC...IJK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elidedDockTitle(c.title, c.available, width), QString(c.shown)) << c.title << " in " << c.available;
}

TEST_F(StyleTest, ColourLinesFollowTheInterfaceColours)
{
    // Title and base text get different colours, so each line shows which array it was made from.
    TarnColors::titleTextUI[0] = 10;
    TarnColors::titleTextUI[1] = 20;
    TarnColors::titleTextUI[2] = 30;
    TarnColors::baseTextUI[0] = 255;
    TarnColors::baseTextUI[1] = 128;
    TarnColors::baseTextUI[2] = 0;
    // Changing the colour arrays has no effect by itself: until updateXpmColors runs, the pixmap
    // is still white.
    QImage before = style.standardPixmap(QStyle::SP_TitleBarCloseButton).toImage();
    EXPECT_EQ(before.pixel(1, 1), qRgb(255, 255, 255));

    qnTarnStyle::updateXpmColors();
    // Each channel becomes two uppercase hex digits: 10, 20, 30 gives 0A, 14, 1E, and 255, 128, 0
    // gives FF, 80, 00.
    EXPECT_STREQ(qnTarnStyle::dock_window_xpm_color, "# c #0A141E");
    EXPECT_STREQ(qnTarnStyle::button_text_xpm_color, "# c #FF8000");

    // Asks for the same pixmap again. One kept from the first call would still be white and fail
    // here.
    QImage close = style.standardPixmap(QStyle::SP_TitleBarCloseButton).toImage();
    ASSERT_EQ(close.size(), QSize(9, 9));
    EXPECT_EQ(close.pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(close.pixel(7, 1), qRgb(10, 20, 30));
    EXPECT_EQ(close.pixel(4, 4), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(close.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(close.pixel(4, 1)), 0);

    for (QStyle::StandardPixmap square : {QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarUnshadeButton}) {
        QImage image = style.standardPixmap(square).toImage();
        EXPECT_EQ(image.pixel(4, 2), qRgb(10, 20, 30)); // the thick top edge
        EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);
    }
    // The arrow images are read straight from their XPM tables and follow the base text colour,
    // not the title colour.
    QImage up(qnTarnStyle::up_button_xpm);
    EXPECT_EQ(up.pixel(4, 2), qRgb(255, 128, 0));
    QImage down(qnTarnStyle::down_button_xpm);
    EXPECT_EQ(down.pixel(4, 6), qRgb(255, 128, 0));
}

TEST_F(StyleTest, FixedMetricsAndHints)
{
    struct Metric {
        QStyle::PixelMetric metric;
        int value;
    };
    const Metric metrics[] = {
        {QStyle::PM_ScrollBarExtent, 14},         {QStyle::PM_DockWidgetSeparatorExtent, 4},
        {QStyle::PM_DockWidgetHandleExtent, 4},   {QStyle::PM_DockWidgetTitleMargin, 4},
        {QStyle::PM_MenuBarPanelWidth, 1},        {QStyle::PM_DialogButtonsButtonHeight, 17},
    };
    for (const Metric& m : metrics)
        EXPECT_EQ(style.pixelMetric(m.metric), m.value) << m.metric;
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_SubMenuPopupDelay), 96);

    // A plain Fusion style serves as reference for what must pass through unchanged, such as the
    // button margin. The factory hands over ownership, hence the unique_ptr.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonMargin), fusion->pixelMetric(QStyle::PM_ButtonMargin));
    QStyleOptionMenuItem item;
    item.text = "Subdivide";
    // Menu item sizing measures text with these metrics. Both styles get the same option, so the
    // one pixel less in height can come only from the style under test.
    item.fontMetrics = QFontMetrics(QFont());
    QSize fusionSize = fusion->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(80, 20), nullptr);
    QSize ours = style.sizeFromContents(QStyle::CT_MenuItem, &item, QSize(80, 20), nullptr);
    EXPECT_EQ(ours, QSize(fusionSize.width(), fusionSize.height() - 1));
}
