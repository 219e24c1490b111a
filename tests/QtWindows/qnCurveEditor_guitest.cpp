// The falloff curve editor: which point a press picks, dragging it, and the pictures.
#include "Base/FalloffCurve.h"
#include "Base/Image.h"
#include "QtWindows/qnCurveEditor.h"
#include "RampImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Builds the event by hand and delivers it before returning, so the expectations after a call
// already see its effect. `held` is the button state after the event: a release names the left
// button in `button` but none in `held`, and a move names none in `button`.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class CurveEditorTest : public ::testing::Test {
protected:
    // Each palette role gets a colour of its own, so a picture pixel drawn from the wrong role
    // fails its comparison.
    CurveEditorTest() : editor(QString(), nullptr, nullptr)
    {
        QPalette colours = editor.palette();
        colours.setColor(QPalette::Midlight, midlight);
        colours.setColor(QPalette::Text, text);
        colours.setColor(QPalette::Shadow, shadow);
        colours.setColor(QPalette::Window, window);
        editor.setPalette(colours);
    }
    const QColor midlight{210, 210, 210}, text{0, 0, 200}, shadow{60, 0, 0}, window{0, 120, 0};
    // Declared before the editor, so it is destroyed after the editor that was given its address.
    FalloffCurve curve;
    qnCurveEditor editor;
};

// On the 90 x 90 picture, x is (column - 5) / 80 and y is (85 - row) / 80, so (45, 45) is (0.5,
// 0.5). Points 1 and 2 tie there, the lower index wins, and the press alone already moves the
// point.
TEST_F(CurveEditorTest, APressAtTheCentrePicksTheFirstOfTwoEquallyNearPoints)
{
    editor.setCurve(&curve);
    QSignalSpy dragged(&editor, &qnCurveEditor::dragged);
    mouse(&editor, QEvent::MouseButtonPress, QPoint(45, 45), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(editor.pointBeingDragged(), 1);
    EXPECT_FLOAT_EQ(curve.points[1].x, 0.5f);
    EXPECT_FLOAT_EQ(curve.points[1].y, 0.5f);
    ASSERT_EQ(dragged.count(), 1);
    EXPECT_EQ(dragged.at(0).at(0).toInt(), 40);
    EXPECT_EQ(dragged.at(0).at(1).toInt(), 40);
    mouse(&editor, QEvent::MouseButtonRelease, QPoint(45, 45), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(editor.dragging);
}

TEST_F(CurveEditorTest, TheEndPointsHandTheDragToTheirInnerNeighbours)
{
    editor.setCurve(&curve);
    // Maps to (0, 0), exactly on point 0, yet point 1 is the one picked.
    mouse(&editor, QEvent::MouseButtonPress, QPoint(5, 85), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(editor.pointBeingDragged(), 1);
    EXPECT_FLOAT_EQ(curve.points[0].x, 0.0f); // the end point stays
    mouse(&editor, QEvent::MouseButtonRelease, QPoint(5, 85), Qt::LeftButton, Qt::NoButton);
    mouse(&editor, QEvent::MouseButtonPress, QPoint(85, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(editor.pointBeingDragged(), 2);
    // Dragging on past the right edge leaves the unit square.
    mouse(&editor, QEvent::MouseMove, QPoint(125, 45), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(editor.pointBeingDragged(), 2);
    // Coordinates are not clamped while dragging: (125 - 5) / 80 = 1.5.
    EXPECT_FLOAT_EQ(curve.points[2].x, 1.5f);
    EXPECT_FLOAT_EQ(curve.points[3].x, 1.0f);
    mouse(&editor, QEvent::MouseButtonRelease, QPoint(125, 45), Qt::LeftButton, Qt::NoButton);
    // Moves without a press do nothing.
    mouse(&editor, QEvent::MouseMove, QPoint(45, 45), Qt::NoButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(curve.points[2].x, 1.5f);
}

TEST_F(CurveEditorTest, WithoutACurvePressesAreIgnored)
{
    QSignalSpy dragged(&editor, &qnCurveEditor::dragged);
    mouse(&editor, QEvent::MouseButtonPress, QPoint(45, 45), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dragged.count(), 0);
}

TEST_F(CurveEditorTest, TheCurvePictureHasDotsAndRoundedCorners)
{
    editor.setCurve(&curve);
    const QImage& picture = editor.picture();
    ASSERT_EQ(picture.size(), QSize(90, 90));
    // Point 0 at (0, 0): its dot just inside the lower left.
    EXPECT_EQ(picture.pixelColor(3, 83), QColor(35, 35, 35));
    // Point 3 at (1, 1).
    EXPECT_EQ(picture.pixelColor(83, 3), QColor(35, 35, 35));
    // Only the outermost corner pixels show the window colour; one step in along the diagonal is
    // already frame.
    EXPECT_EQ(picture.pixelColor(0, 0), window);
    EXPECT_EQ(picture.pixelColor(89, 89), window);
    EXPECT_EQ(picture.pixelColor(1, 1), shadow);
    EXPECT_EQ(picture.pixelColor(45, 0), shadow);
    EXPECT_EQ(picture.pixelColor(89, 45), shadow);
    EXPECT_EQ(picture.pixelColor(60, 20), midlight);
    EXPECT_EQ(editor.pixmap(Qt::ReturnByValue).toImage().pixelColor(3, 83), QColor(35, 35, 35));
}

TEST_F(CurveEditorTest, AnImageShowsDoubledUprightFramedAndTheCurveEditsAgain)
{
    editor.setCurve(&curve);
    // Doubling 45 pixels fills the 90-pixel picture exactly.
    Image image(45, 45, 0);
    ASSERT_TRUE(image.hasData());
    fillRampImage(image, 9);
    editor.showImage(&image);
    const QImage& picture = editor.picture();
    // Image rows count from the bottom, hence 89 - y. Columns 10 and 11 both halve to source pixel
    // 5, giving 5 x 5 = 25; (40, 20) comes from source (20, 10), giving 100 and 50.
    EXPECT_EQ(picture.pixelColor(10, 89 - 10), QColor(25, 25, 9));
    EXPECT_EQ(picture.pixelColor(11, 89 - 11), QColor(25, 25, 9));
    EXPECT_EQ(picture.pixelColor(40, 89 - 20), QColor(100, 50, 9));
    EXPECT_EQ(picture.pixelColor(0, 0), window);
    // A press while the image is shown edits the curve and brings its picture back, so the dot of
    // point 0 is there again.
    mouse(&editor, QEvent::MouseButtonPress, QPoint(45, 45), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(curve.points[1].y, 0.5f);
    EXPECT_EQ(editor.picture().pixelColor(3, 83), QColor(35, 35, 35));
}

TEST_F(CurveEditorTest, ShortOneBytePixelsNeverReadPastTheBuffer)
{
    // The fields are filled by hand so that size can disagree with width x height: 100 bytes hold
    // three rows of 30 and ten pixels more.
    Image* image = new Image;
    image->width = 30;
    image->height = 30;
    image->bytesPerPixel = 1;
    image->format = 2;
    image->size = 100; // far fewer than 30 x 30
    image->data = new unsigned char[100];
    for (int i = 0; i < 100; i++)
        image->data[i] = 200;
    editor.showImage(image);
    EXPECT_EQ(editor.picture().pixelColor(5, 86), QColor(200, 200, 200));
    // This pixel lies 79 rows above the bottom, far beyond what the 100 bytes cover, so it comes
    // out black.
    EXPECT_EQ(editor.picture().pixelColor(45, 10), QColor(0, 0, 0));
    delete image;
}

} // namespace
