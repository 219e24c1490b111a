// The edit commands in the running main window: Copy, Paste, Delete and Undo from the Edit
// menu on two faces of a cube, and Subdivide from the Subdivision menu taken back by the
// release of its key.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/MenuTree.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

namespace {

class EditCommandsWindow : public RestingToolWindowTest {};

} // namespace

TEST_F(EditCommandsWindow, CopyPasteDeleteUndoAndSubdivideFromTheMenus)
{
    trigger(CreateMenu, 108);
    SceneObjectManager* objects = managers->objectManager;
    SceneSelectionManager* selection = managers->selectionManager;
    ASSERT_EQ(objects->objects.count, 1);
    Shape* cube = objects->objects[0];
    window->sceneController->doCommand(34, "", 0, 0, 0);
    ASSERT_EQ(selection->selectionMode, 2);
    // Two faces that share an edge.
    Edge* shared = cube->edges[0];
    ASSERT_EQ(shared->faces.count, 2);
    shared->faces[0]->setSelected(true);
    shared->faces[1]->setSelected(true);
    selection->notifySelectionChanged(true);

    trigger(EditMenu, 0);
    trigger(EditMenu, 1);
    ASSERT_EQ(objects->objects.count, 2);
    Shape* pasted = objects->objects[1];
    EXPECT_EQ(pasted->vertices.count, 6);
    EXPECT_EQ(pasted->faces.count, 2);
    EXPECT_EQ(pasted->edges.count, 7);
    EXPECT_EQ(checkMeshInvariants(*pasted), "");
    EXPECT_EQ(selection->selectionMode, 4);
    ASSERT_EQ(selection->selectedObjects.count, 1);
    EXPECT_EQ(selection->selectedObjects[0], pasted);

    trigger(EditMenu, 10);
    EXPECT_FALSE(objects->objects.contains(pasted));
    trigger(EditMenu, 68);
    ASSERT_TRUE(objects->objects.contains(pasted));
    EXPECT_EQ(checkMeshInvariants(*pasted), "");

    selection->deselectAll();
    selection->notifySelectionChanged(true);
    trigger(SubdivisionMenu, 47);
    EXPECT_EQ(cube->displayLevel(), 1);
    EXPECT_EQ(pasted->displayLevel(), 1);
    window->sceneController->doCommand(47, "", 3, 0, 0);
    EXPECT_EQ(cube->displayLevel(), 0);
    EXPECT_EQ(pasted->displayLevel(), 0);
}
