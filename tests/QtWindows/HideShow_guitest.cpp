// Hiding and showing faces in the running main window, seen in the drawn frame, and
// Calculate Symmetry from the Mirroring menu.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/MenuTree.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Compares the cube's state, and in the first test its drawn colour too, before and after menu
// commands. The hiding test picks the two nearest faces, then reads one fixed pixel with them
// shown, hidden and shown again. The symmetry test needs no drawing and looks only at the shape
// and its vertices. Face centres serve both to order the faces by depth and to choose the pixel.
class HideShowWindow : public RestingToolWindowTest {
protected:
    static Point3D centreOf(const Face* face)
    {
        Point3D sum(0, 0, 0);
        for (const FaceCorner& c : face->corners)
            sum = sum + *c.vertex;
        // The mean of the corners; the face must have at least one, as the count is the divisor.
        return sum * (1.0f / float(face->corners.count));
    }
};

} // namespace

TEST_F(HideShowWindow, HiddenFacesShowTheGapAndShowAllBringsThemBack)
{
    trigger(CreateMenu, 108);
    SceneObjectManager* objects = managers->objectManager;
    SceneSelectionManager* selection = managers->selectionManager;
    ASSERT_EQ(objects->objects.count, 1);
    Shape* cube = objects->objects[0];
    window->sceneController->doCommand(34, "", 0, 0, 0);
    ASSERT_EQ(selection->selectionMode, 2);

    // The two faces nearest the eye face it (the cube is convex).
    Viewport* view = managers->displayManager->currentLayout->current;
    // Sorting a copy of the pointers leaves the cube's own face order alone.
    std::vector<Face*> faces(cube->faces.begin(), cube->faces.end());
    std::sort(faces.begin(), faces.end(), [&](const Face* a, const Face* b) {
        // A smaller screen z is nearer the eye, so the nearest face comes first.
        return view->worldToScreen(centreOf(a)).z < view->worldToScreen(centreOf(b)).z;
    });
    const QPoint at = pixelOf(centreOf(faces[0]));
    // A pixel outside the GL widget would make the colour comparisons meaningless.
    ASSERT_TRUE(QRect(0, 0, window->glWidget->width(), window->glWidget->height()).contains(at));
    // Read before the faces are selected, so the reference colour has no selection tint in it.
    const QRgb shown = settledPixel(at);

    faces[0]->setSelected(true);
    faces[1]->setSelected(true);
    // The flags are set directly on the faces, so the manager is told before its list is counted.
    selection->notifySelectionChanged(true);
    ASSERT_EQ(selection->selectedFaces.count, 2);

    trigger(DisplayMenu, 11);
    EXPECT_TRUE(faces[0]->isHidden());
    EXPECT_TRUE(faces[1]->isHidden());
    EXPECT_EQ(selection->selectedFaces.count, 0);
    for (Face* f : cube->faces)
        EXPECT_FALSE(f->isSelected());
    EXPECT_NE(settledPixel(at), shown) << "seen through the gap";

    trigger(DisplayMenu, 12);
    EXPECT_FALSE(faces[0]->isHidden());
    EXPECT_FALSE(faces[1]->isHidden());
    // Equality also needs the face to come back unselected, as it was when the reference was read.
    EXPECT_EQ(settledPixel(at), shown);
}

TEST_F(HideShowWindow, CalculateSymmetryPairsEveryVertex)
{
    trigger(CreateMenu, 108);
    Shape* cube = managers->objectManager->objects[0];
    // The command is run on a selected cube in mode 4, so both are confirmed first.
    ASSERT_EQ(managers->selectionManager->selectionMode, 4);
    ASSERT_TRUE(cube->isSelected());
    trigger(MirroringMenu, 40);
    EXPECT_TRUE(cube->isSymmetryOn());
    for (Vertex* v : cube->vertices)
        EXPECT_NE(v->partner, nullptr);
}
