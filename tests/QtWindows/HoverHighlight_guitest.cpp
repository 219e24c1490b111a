// The hover highlight on a subdivided cube in the running main window: pointing at a face
// tints every sub-face of it, and the tint goes when the pointer leaves the view.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

class HoverHighlight : public ShownFreshHomeWindowTest {
protected:
    // A pointer move without a button to a GL window pixel.
    void hover(const QPoint& gl) { send(QEvent::MouseMove, gl, Qt::NoButton, Qt::NoButton); }

    // A cube subdivided twice, framed, in face mode, with the pointer on the face under the
    // middle of the view; the middle pixel of each of that face's sub-faces with and without
    // the tint, and which sub-face lies nearest the viewer.
    void hoverSubdividedCube()
    {
        choose(108);
        ASSERT_EQ(managers->objectManager->objects.count, 1);
        cube = managers->objectManager->objects[0];
        choose(47);
        choose(47);
        ASSERT_TRUE(cube->isSubdividedForDisplay());
        choose(180);
        choose(34);
        SceneSelectionManager* selection = managers->selectionManager;
        middle = pixelOf(Point3D(0, 0, 0));
        settledPixel(middle);
        hover(middle);
        ASSERT_NE(selection->highlightFace, nullptr);
        Face* hovered = selection->highlightFace;
        const int at = cube->faces.indexOf(hovered);
        ASSERT_GE(at, 0);
        int n = 0;
        Face** children = cube->childFacesByIndex(at, cube->displayLevel(), &n);
        ASSERT_EQ(n, 16);
        float nearestDepth = 2.0f;
        for (int k = 0; k < n; k++) {
            const Point3D middleOfChild = middleOf(children[k]);
            pixels.push_back(pixelOf(middleOfChild));
            const float depth = view()->worldToScreen(middleOfChild).z;
            if (depth < nearestDepth) {
                nearestDepth = depth;
                nearest = k;
            }
        }
        for (const QPoint& p : pixels)
            tinted.push_back(drawnPixel(p));
        Shape* shape = selection->highlightShape;
        selection->clearHighlight();
        for (const QPoint& p : pixels)
            plain.push_back(drawnPixel(p));
        selection->highlightShape = shape;
        selection->highlightFace = hovered;
    }

    Shape* cube = nullptr;
    QPoint middle;
    std::vector<QPoint> pixels;
    std::vector<QRgb> tinted, plain;
    int nearest = -1;

    // The middle of a face, as the mean of its corners.
    static Point3D middleOf(const Face* f)
    {
        Point3D sum(0, 0, 0);
        for (const FaceCorner& c : f->corners)
            sum = sum + Point3D(c.vertex->x, c.vertex->y, c.vertex->z);
        return sum * (1.0f / float(f->corners.count));
    }
};

} // namespace

TEST_F(HoverHighlight, TheTintIsNotLostToTheSurfaceItLiesOnAndGoesWithThePointer)
{
    hoverSubdividedCube();
    if (HasFatalFailure())
        return;
    for (size_t k = 0; k < pixels.size(); k++) {
        EXPECT_NE(tinted[k], plain[k]) << "sub-face " << k << " at " << pixels[k].x() << ", " << pixels[k].y();
    }

    // The pointer leaves the view: nothing is under it, nothing stays tinted.
    SceneSelectionManager* selection = managers->selectionManager;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window->glWidget, &leave);
    EXPECT_EQ(selection->highlightShape, nullptr);
    EXPECT_EQ(selection->highlightFace, nullptr);
    for (size_t k = 0; k < pixels.size(); k++)
        EXPECT_EQ(drawnPixel(pixels[k]), plain[k]) << k;
}

// The sub-face at the cube's corner nearest the viewer is the most bent quad of the face.
// Every pass must split it along the same diagonal: split one way for the surface and the
// other for a tint, the surface lies in front across its middle and hides the tint there.
TEST_F(HoverHighlight, TheSubFaceNearestTheViewerIsTintedToo)
{
    hoverSubdividedCube();
    if (HasFatalFailure())
        return;
    ASSERT_GE(nearest, 0);
    EXPECT_NE(tinted[size_t(nearest)], plain[size_t(nearest)]) << "hover tint";

    // The selected-face tint, without the hover tint, covers that sub-face too.
    SceneSelectionManager* selection = managers->selectionManager;
    Face* hovered = selection->highlightFace;
    selection->clearHighlight();
    hovered->setSelected(true);
    selection->rebuildSelectionLists();
    ASSERT_EQ(selection->selectedFaces.count, 1);
    for (size_t k = 0; k < pixels.size(); k++)
        EXPECT_NE(drawnPixel(pixels[k]), plain[k]) << "selected tint, sub-face " << k;
}

// Pointing at any sub-face of the face highlights that face, the one at the corner nearest
// the viewer too: no handle of an unseen manipulator stands in the way there.
TEST_F(HoverHighlight, PointingAtEverySubFaceHighlightsItsFace)
{
    hoverSubdividedCube();
    if (HasFatalFailure())
        return;
    SceneSelectionManager* selection = managers->selectionManager;
    Face* hovered = selection->highlightFace;
    for (size_t k = 0; k < pixels.size(); k++) {
        selection->clearHighlight();
        hover(pixels[k]);
        EXPECT_EQ(selection->highlightFace, hovered) << "sub-face " << k << (int(k) == nearest ? " (nearest)" : "");
        EXPECT_FALSE(managers->toolManager->isOverHandle()) << "sub-face " << k;
    }
}
