// The selection commands on small scenes: grow, shrink, convert, expand, invert, select
// all, deselect inactive and the group commands, including groups whose members an edit
// recycled.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/MeshInvariants.h"
#include "support/RecordingApplicationWindow.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Tests set selection flags directly on the elements, tell the manager with
// notifySelectionChanged, run one command and read the flags back. Both steps matter, because the
// flags live on the elements while the manager keeps its own lists of what is selected.
class SelectionCommands : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneSelectionManager& sel = scene.selection;

    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    void TearDown() override
    {
        // The meshes are checked while the scene still holds its shapes, so this has to come
        // before clearScene. It runs after every test here, which makes each command also answer
        // for the meshes it leaves behind.
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "");
        scene.objects.clearScene();
    }
    // Adds to what is already selected and clears nothing, so a test that needs exactly these
    // faces calls deselectAll first. The manager is notified once, after the last flag is set.
    void selectFaces(Shape* s, std::initializer_list<int> which)
    {
        for (int i : which)
            s->faces[i]->setSelected(true);
        sel.notifySelectionChanged(true);
    }
    // Reads the flags on the faces, not the manager's selectedFaces list. Being a set, the result
    // compares without regard to the order in which a command visited the faces.
    std::set<int> selectedFaceIndices(Shape* s) const
    {
        std::set<int> out;
        for (int i = 0; i < s->faces.count; i++)
            if (s->faces[i]->isSelected())
                out.insert(i);
        return out;
    }
};

} // namespace

// Faces of a 4 x 4 grid are numbered row by row from the bottom left.
TEST_F(SelectionCommands, GrowAndShrinkFaces)
{
    struct Case {
        const char* what;
        std::function<void(SceneSelectionManager&)> command;
        std::set<int> before, after;
    };
    // Face 5 sits in row 1, column 1, so its edge neighbours are 1, 4, 6 and 9. A shrink drops
    // faces that touch an unselected one: of the block, 2, 6 and 10 border column 3 and 8, 9 and
    // 10 border the top row, leaving 0, 1, 4 and 5. Faces 0, 1 and 4 stay although they lie on the
    // grid's open border, which counts only when the whole region is selected. A single face is
    // kept rather than shrunk to nothing.
    const Case cases[] = {
        // Across edges only: the diagonal neighbours 0, 2, 8, 10 stay out.
        {"grow", &SceneSelectionManager::growSelection, {5}, {1, 4, 5, 6, 9}},
        {"shrink single", &SceneSelectionManager::shrinkSelection, {5}, {5}},
        {"shrink two adjacent", &SceneSelectionManager::shrinkSelection, {5, 6}, {}},
        {"shrink block", &SceneSelectionManager::shrinkSelection, {0, 1, 2, 4, 5, 6, 8, 9, 10}, {0, 1, 4, 5}},
        // All of an open region: its open border goes.
        {"shrink open region",
         &SceneSelectionManager::shrinkSelection,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {5, 6, 9, 10}},
    };
    Shape* grid = add(makeGridShape(4, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one grid, so the last row's result has to go first. Passing through mode
        // 4 drops it; otherwise the grown {1, 4, 5, 6, 9} would still be selected when "shrink
        // single" expects only 5.
        sel.setSelectionMode(4);
        sel.setSelectionMode(2);
        for (int i : c.before)
            grid->faces[i]->setSelected(true);
        sel.notifySelectionChanged(true);
        c.command(sel);
        EXPECT_EQ(selectedFaceIndices(grid), c.after);
    }
}

TEST_F(SelectionCommands, ShrinkingAWholeClosedRegionChangesNothing)
{
    // A closed cube has neither an unselected neighbour nor an open border to shrink from, unlike
    // the fully selected grid above, so all six faces stay.
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(2);
    sel.selectAll();
    sel.shrinkSelection();
    EXPECT_EQ(selectedFaceIndices(cube).size(), 6u);
}

TEST_F(SelectionCommands, GrowWithNothingSelectedTakesTheHighlightElseEverything)
{
    Shape* grid = add(makeGridShape(2, 2));
    sel.setSelectionMode(2);
    // The highlight is set by hand in place of a hovering mouse. Growing then only takes face 3
    // itself; its neighbours 1 and 2 stay out until another grow.
    sel.highlightShape = grid;
    sel.highlightFace = grid->faces[3];
    sel.growSelection();
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({3}));
    // Both must be cleared to reach the last fallback: a selected face 3 would grow to its
    // neighbours, and a remaining highlight would be taken again.
    sel.deselectAll();
    sel.clearHighlight();
    sel.growSelection();
    EXPECT_EQ(selectedFaceIndices(grid).size(), 4u);
}

TEST_F(SelectionCommands, ConvertSelection)
{
    Shape* grid = add(makeGridShape(3, 3));
    // An edge loop round the middle face converts to that face.
    sel.setSelectionMode(1);
    // Face 4 is the centre of the 3 x 3 grid, so each of its edges and corners is shared with
    // other faces. Those faces have only part of their outline selected and must not be converted.
    Face* middle = grid->faces[4];
    for (const FaceCorner& c : middle->corners)
        c.edge->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.convertSelection(2);
    EXPECT_EQ(sel.selectionMode, 2);
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({4}));

    // Three corners of a quad make no face.
    sel.setSelectionMode(0);
    for (int i = 0; i < 3; i++)
        middle->corners[i].vertex->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.convertSelection(2);
    EXPECT_TRUE(selectedFaceIndices(grid).empty());

    // Faces to vertices and back to edges.
    sel.setSelectionMode(2);
    selectFaces(grid, {4});
    sel.convertSelection(0);
    EXPECT_EQ(sel.selectedVertices.count, 4);
    // Only edges with both ends selected count. The four corners also have eight edges leading
    // away from the face, which would make twelve if one selected end were enough.
    sel.convertSelection(1);
    EXPECT_EQ(sel.selectedEdges.count, 4);
}

TEST_F(SelectionCommands, ConvertFromFacesTakesHoleRingEdges)
{
    Shape* holed = add(makeHoledGridShape());
    sel.setSelectionMode(2);
    selectFaces(holed, {0});
    sel.convertSelection(1);
    EXPECT_EQ(sel.selectedEdges.count, 8) << "four outer and four hole-ring edges";
}

// Converting writes the mode itself: the lists of the mode it left must go with it, or
// they keep naming elements a later edit or undo recycles.
TEST_F(SelectionCommands, ConvertingLeavesOnlyTheListsOfTheNewMode)
{
    Shape* grid = add(makeGridShape(3, 3));
    sel.setSelectionMode(2);
    selectFaces(grid, {4});
    sel.convertSelection(1);
    EXPECT_EQ(sel.selectedEdges.count, 4);
    EXPECT_EQ(sel.selectedFaces.count, 0);
    sel.convertSelection(0);
    EXPECT_EQ(sel.selectedVertices.count, 4);
    EXPECT_EQ(sel.selectedEdges.count, 0);
    // The four vertices left by the previous step are all the corners of face 4 and of no other
    // face, so exactly one face comes back.
    sel.convertSelection(2);
    EXPECT_EQ(sel.selectedFaces.count, 1);
    sel.setSelectionMode(4);
    EXPECT_EQ(sel.selectedFaces.count, 0);
    EXPECT_EQ(sel.selectedEdges.count, 0);
}

TEST_F(SelectionCommands, ConvertingWithNoActiveObjectEndsInObjectMode)
{
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(2);
    cube->setSelected(false);
    sel.notifySelectionChanged(true);
    // Checks the precondition: with the cube still listed as selected, the conversion would have
    // an object to work on and the test would prove nothing.
    ASSERT_EQ(sel.selectedObjects.count, 0);
    sel.convertSelection(0);
    EXPECT_EQ(sel.selectionMode, 4);
}

TEST_F(SelectionCommands, ExpandInvertAndSelectAllSkipHiddenAndLocked)
{
    Shape* grid = add(makeGridShape(2, 2));
    Shape* apart = add(makeCubeShape(Point3D(9.0f, 0.0f, 0.0f)));
    sel.setSelectionMode(2);
    grid->faces[1]->setHidden(true);
    grid->faces[2]->setFlag2(GeomLocked, true);
    selectFaces(grid, {0});
    // Face 3 touches face 0 only at a corner, and the two faces between them are the hidden 1 and
    // the locked 2. Expanding still reaches 3, so such faces are left out of the result without
    // cutting the region apart.
    sel.expandSelection();
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({0, 3}));
    EXPECT_TRUE(selectedFaceIndices(apart).empty()) << "another region stays as it was";

    // Invert deselects what it can and selects only free faces.
    grid->faces[2]->setSelected(true);
    sel.notifySelectionChanged(true);
    // Faces 0, 2 and 3 are selected here. All three are deselected, the locked one included, while
    // the hidden face 1 is not picked up, so the grid ends empty.
    sel.invertSelection();
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>());
    sel.selectAll();
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({0, 3}));
    EXPECT_EQ(selectedFaceIndices(apart).size(), 6u);
}

TEST_F(SelectionCommands, NothingSelectedRefusesWithAMessage)
{
    RecordingApplicationWindow window;
    SceneApplicationManager application(&window, GrowString("/nonexistent-start-folder/"));
    // Connects the scene to the recording window, so that each refusal shows up as a status line
    // in its log.
    scene.record.applicationManager = &application;
    add(makeCubeShape());
    sel.setSelectionMode(2);
    sel.invertSelection();
    sel.shrinkSelection();
    sel.expandSelection();
    sel.groupSelection();
    EXPECT_EQ(scene.objects.groups.count, 0);
    // One message for each of the four commands. The assertion also guards the reads of the first
    // and last entries below.
    ASSERT_EQ(window.log.size(), 4u);
    EXPECT_EQ(window.log[0], "status:Nothing is selected");
    EXPECT_EQ(window.log.back(), "status:You must select vertices, edges, faces, or objects to group");
    // The application manager is a local that ends with this test body, before TearDown clears the
    // scene, so the scene must not keep pointing at it.
    scene.record.applicationManager = nullptr;
}

TEST_F(SelectionCommands, NextGroupStepsThroughTheGroupsOfTheMode)
{
    struct Case {
        std::set<int> fullySelected;
        int expected;
    };
    // The step starts from the first fully selected group: {0, 1} leads to 1, not 2. Group 2 wraps
    // round to 0, and with no full group the choice is also 0.
    const Case cases[] = {{{0}, 1}, {{2}, 0}, {{0, 1}, 1}, {{}, 0}};
    Shape* grid = add(makeGridShape(3, 1));
    sel.setSelectionMode(2);
    GrowArray<InnerShape*> shapes;
    shapes.append(grid);
    // Group g holds only face g, so the same number names a group and the face expected after
    // stepping to it.
    for (int g = 0; g < 3; g++) {
        GrowArray<Geometry*> members;
        members.append(grid->faces[g]);
        scene.objects.addGroup(new Group(GroupFaces, members, shapes));
    }
    // A group of another kind is never chosen.
    GrowArray<Geometry*> edges;
    // This group follows the three face groups, so the step from group 2 has to pass over it
    // before wrapping to 0.
    edges.append(grid->edges[0]);
    scene.objects.addGroup(new Group(GroupEdges, edges, shapes));
    for (const Case& c : cases) {
        sel.deselectAll();
        for (int g : c.fullySelected)
            grid->faces[g]->setSelected(true);
        sel.notifySelectionChanged(true);
        sel.selectNextGroup();
        EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({c.expected}));
    }
}

TEST_F(SelectionCommands, GroupSelectionAndAffectedGroups)
{
    Shape* grid = add(makeGridShape(3, 1));
    sel.setSelectionMode(2);
    selectFaces(grid, {0, 1});
    sel.groupSelection();
    ASSERT_EQ(scene.objects.groups.count, 1);
    EXPECT_EQ(scene.objects.groups[0]->type, GroupFaces);
    EXPECT_EQ(scene.objects.groups[0]->members.count, 2);

    sel.deselectAll();
    selectFaces(grid, {1});
    // One selected member is enough to bring in the whole group: face 1 adds face 0, while face 2
    // belongs to no group and stays out.
    sel.selectAffectedGroups();
    EXPECT_EQ(selectedFaceIndices(grid), std::set<int>({0, 1}));
}

TEST_F(SelectionCommands, GroupsWhoseMembersWereRecycledAreReadSafely)
{
    Shape* grid = add(makeGridShape(3, 1));
    Shape* doomed = add(makeGridShape(1, 1));
    sel.setSelectionMode(2);
    GrowArray<Geometry*> members;
    // The face that will be recycled comes first in the group, so the surviving face can only end
    // up at index 0 if the dead entry is really dropped.
    members.append(doomed->faces[0]);
    members.append(grid->faces[2]);
    GrowArray<InnerShape*> shapes;
    shapes.append(doomed);
    shapes.append(grid);
    scene.objects.addGroup(new Group(GroupFaces, members, shapes));
    // The object and its faces go back to their pools (poisoned under the sanitizer).
    GrowArray<Shape*> gone;
    gone.append(doomed);
    scene.objects.removeShapes(gone, true);
    sel.notifySelectionChanged(true);

    selectFaces(grid, {2});
    // Both commands go through the group's members, which is where a stale pointer would be read.
    // Afterwards the group must list one face and one shape, both from the grid.
    sel.selectAffectedGroups();
    sel.selectNextGroup();
    ASSERT_EQ(scene.objects.groups[0]->members.count, 1);
    EXPECT_EQ(scene.objects.groups[0]->members[0], grid->faces[2]);
    EXPECT_EQ(scene.objects.groups[0]->shapes.count, 1);
}
