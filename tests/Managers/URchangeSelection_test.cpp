// The selection undo record: the swap in both directions, elements hidden or recycled
// since they were recorded.
#include "Managers/URchangeSelection.h"

#include "Base/Face.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

class SelectionUndo : public ::testing::Test {
protected:
    SceneFixture scene;
    // A reference into the fixture's scene, so scene has to stay declared before it.
    SceneSelectionManager& sel = scene.selection;
    UndoManager history;
    Shape* grid = nullptr;

    void SetUp() override
    {
        grid = makeGridShape(3, 3);
        scene.objects.addShape(grid);
        sel.setSelectionMode(2);
    }
    void TearDown() override
    {
        // The records point to the selection manager and to elements of the grid, so they are
        // dropped before the scene is emptied.
        history.clear();
        scene.objects.clearScene();
    }

    // As the command dispatcher records it before a selection command.
    void recordSelection()
    {
        // Shapes come first, then elements as the mode allows: mode 0 adds vertices, edges and
        // faces, mode 1 edges and faces, mode 2 faces only. In mode 4 the list holds just the
        // editable shapes. It has to be called before the selection changes, since it records what
        // is selected now.
        GrowArray<Geometry*> list;
        for (Shape* s : sel.editableShapes)
            list.append(s);
        if (sel.selectionMode == 0)
            for (Vertex* v : sel.selectedVertices)
                list.append(v);
        if (sel.selectionMode == 0 || sel.selectionMode == 1)
            for (Edge* e : sel.selectedEdges)
                list.append(e);
        if (sel.selectionMode <= 2)
            for (Face* f : sel.selectedFaces)
                list.append(f);
        history.add(new URchangeSelection(&sel, list));
    }

    // Adds to the selection and clears nothing, so select({0}) followed by select({1}) leaves both
    // faces selected. The flags are set on the faces directly, and the notification lets the
    // manager bring its lists up to date.
    void select(std::initializer_list<int> faces)
    {
        for (int i : faces)
            grid->faces[i]->setSelected(true);
        sel.notifySelectionChanged(true);
    }

    void selectAll()
    {
        for (Face* f : grid->faces)
            f->setSelected(true);
        sel.notifySelectionChanged(true);
    }
};

} // namespace

TEST_F(SelectionUndo, UndoGivesBackExactlyTheRecordedFacesAndRedoTheFullSelection)
{
    select({1, 5});
    recordSelection();
    selectAll();
    ASSERT_EQ(sel.selectedFaces.count, 9);

    history.undo();
    ASSERT_EQ(sel.selectedFaces.count, 2);
    EXPECT_EQ(sel.selectedFaces[0], grid->faces[1]);
    EXPECT_EQ(sel.selectedFaces[1], grid->faces[5]);
    // The flags are counted over the whole grid as well, because the manager's list could be right
    // while one of the seven other faces still carried its selected flag.
    int selectedBits = 0;
    for (Face* f : grid->faces)
        selectedBits += f->isSelected();
    EXPECT_EQ(selectedBits, 2);
    EXPECT_EQ(sel.selectionMode, 2);

    history.redo();
    EXPECT_EQ(sel.selectedFaces.count, 9);
}

TEST_F(SelectionUndo, AModeChangeFromObjectModeUndoesToTheRecordedObjects)
{
    Shape* other = makeCubeShape(Point3D(5, 0, 0));
    scene.objects.addShape(other);
    grid->setSelected(true);
    other->setSelected(true);
    sel.notifySelectionChanged(true);
    recordSelection();
    // The mode and the selection both change after the recording. Undo has to bring back mode 4 as
    // well as the two objects, in the order they were recorded.
    sel.setSelectionMode(0);
    sel.deselectAll();

    history.undo();
    EXPECT_EQ(sel.selectionMode, 4);
    ASSERT_EQ(sel.selectedObjects.count, 2);
    EXPECT_EQ(sel.selectedObjects[0], grid);
    EXPECT_EQ(sel.selectedObjects[1], other);
}

TEST_F(SelectionUndo, AnElementHiddenSinceStaysUnselected)
{
    select({0, 2});
    recordSelection();
    sel.deselectAll();
    // Faces 0 and 2 were recorded, but 2 is hidden by the time of the undo. Only face 0 may come
    // back, in the list and in the flag alike.
    grid->faces[2]->setHidden(true);
    history.undo();
    ASSERT_EQ(sel.selectedFaces.count, 1);
    EXPECT_EQ(sel.selectedFaces[0], grid->faces[0]);
    EXPECT_FALSE(grid->faces[2]->isSelected());
}

// An edit deletes recorded faces and recycles them (the pools poison them): the swap must
// not read them, and nothing of them is selected.
TEST_F(SelectionUndo, FacesRecycledAfterRecordingAreNeitherReadNorSelected)
{
    select({3, 4});
    recordSelection();
    sel.deselectAll();
    // The pointers are kept because deleteFaces takes the faces out of the grid's list, after
    // which 3 and 4 no longer lead to them. Deleting does not recycle them, so the loop below
    // does.
    Face* gone[2] = {grid->faces[3], grid->faces[4]};
    GrowArray<Face*> doomed;
    doomed.append(gone[0]);
    doomed.append(gone[1]);
    grid->deleteFaces(doomed);
    for (Face* f : gone)
        f->recycle();
    ASSERT_EQ(checkMeshInvariants(*grid), "");

    history.undo();
    EXPECT_EQ(sel.selectedFaces.count, 0);
    for (Face* f : grid->faces)
        EXPECT_FALSE(f->isSelected());
    // Nothing is checked after the redo; it only has to run without reading the recycled faces.
    history.redo();
}

TEST_F(SelectionUndo, TwoUndosWalkBackTwoRecordsAndRedoRestoresTheStateBeforeTheUndo)
{
    select({0});
    recordSelection();
    select({1});
    recordSelection();
    // Since select adds up, the first record holds face 0, the second faces 0 and 1, and the
    // current state is 0, 1, 2. Two undos therefore give two faces and then one, and the redo
    // returns to 0 and 1.
    select({2});

    history.undo();
    EXPECT_EQ(sel.selectedFaces.count, 2);
    history.undo();
    EXPECT_EQ(sel.selectedFaces.count, 1);
    history.redo();
    ASSERT_EQ(sel.selectedFaces.count, 2);
    EXPECT_EQ(sel.selectedFaces[1], grid->faces[1]);
}
