// The selection commands through the dispatcher on the six real managers, with picks
// scripted: each id reaches its operation, and a click with its drag is one step of the
// selection history.
#include "Managers/CommandTables.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/ScriptedPicker.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the selection through command ids, as the application would, and judges the result by the
// face flags of a single cube. SetUp hands the selection manager a scripted picker that knows this
// cube and switches to mode 2, so every test starts ready to select faces.
class SelectionRoutes : public ::testing::Test {
protected:
    DispatchScene scene;
    ScriptedPicker picker;
    Shape* cube = nullptr;

    void SetUp() override
    {
        cube = scene.addCube();
        picker.selection = &scene.selection;
        picker.shapes.append(cube);
        scene.selection.picker = &picker;
        scene.selection.setSelectionMode(2);
    }
    // The picker is declared after the scene and is therefore destroyed before it. Detaching it
    // here keeps the selection manager from holding a pointer to a dead picker.
    void TearDown() override { scene.selection.picker = nullptr; }

    // The position matters only to commands that pick; the others run with the default 0, 0.
    void run(int id, int x = 0, int y = 0) { scene.commands.commandDispatch(id, "", 0, x, y); }
    int selectedFaces() const
    {
        int n = 0;
        for (Face* f : cube->faces)
            n += f->isSelected();
        return n;
    }
    // Tests compare this count before and after a gesture, so steps recorded earlier do not
    // matter.
    int historySteps() const { return scene.commands.selectionHistory->undoStack.count; }
    // Pixel of the centre of the cube's face i, as the scripted picker projects it.
    int cx(int i) const
    {
        // Each corner adds a quarter of its x, which gives the centre only for four-cornered
        // faces: corners at 0, 2, 2, 0 sum to 1. The result is then scaled, offset and cut to a
        // whole pixel.
        float x = 0.0f;
        for (const FaceCorner& c : cube->faces[i]->corners)
            x += c.vertex->x / 4.0f;
        return int(picker.offsetX + picker.scale * x);
    }
    int cy(int i) const
    {
        float y = 0.0f;
        for (const FaceCorner& c : cube->faces[i]->corners)
            y += c.vertex->y / 4.0f;
        return int(picker.offsetY + picker.scale * y);
    }
};

} // namespace

TEST_F(SelectionRoutes, EveryCommandReachesItsOperation)
{
    struct Case {
        int id;
        std::function<void(SceneSelectionManager&)> before;
        std::function<bool(SceneSelectionManager&)> after;
    };
    auto none = [](SceneSelectionManager&) {};
    auto oneFace = [this](SceneSelectionManager& s) {
        cube->faces[0]->setSelected(true);
        s.notifySelectionChanged(true);
    };
    // A group of the first two faces.
    auto grouped = [this, oneFace](SceneSelectionManager& s) {
        GrowArray<Geometry*> members;
        members.append(cube->faces[0]);
        members.append(cube->faces[1]);
        GrowArray<InnerShape*> shapes;
        shapes.append(cube);
        scene.objects.addGroup(new Group(GroupFaces, members, shapes));
        oneFace(s);
    };
    // The counts follow from starting with one of six faces. Five is reached by growing (1 + 4
    // neighbours, the opposite face stays out) or by inverting (6 - 1), and six by taking the
    // whole connected cube. One face converts to four vertices or four edges.
    const Case cases[] = {
        {14, none, [this](SceneSelectionManager&) { return selectedFaces() == 6; }},
        {16, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 5; }},
        {235, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 5; }},
        {20, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 6; }},
        {56, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 6; }},
        {179, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 6; }},
        {19, oneFace, [](SceneSelectionManager& s) { return s.selectionMode == 0 && s.selectedVertices.count == 4; }},
        {18, oneFace, [](SceneSelectionManager& s) { return s.selectionMode == 1 && s.selectedEdges.count == 4; }},
        {17, oneFace, [](SceneSelectionManager& s) { return s.selectionMode == 2; }},
        {15, oneFace, [](SceneSelectionManager& s) { return s.selectedObjects.count == 1; }},
        {4, oneFace, [this](SceneSelectionManager&) { return scene.objects.groups.count == 1; }},
        {135, grouped, [this](SceneSelectionManager&) { return selectedFaces() == 2; }},
        {162, grouped, [this](SceneSelectionManager&) { return selectedFaces() == 2; }},
        {236, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 1; }},
        {241, oneFace, [this](SceneSelectionManager&) { return selectedFaces() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A row may end in another mode, as 19 does in mode 0 and 18 in mode 1. Each row therefore
        // passes through mode 4 and returns to mode 2 with no face selected.
        scene.selection.setSelectionMode(4);
        scene.selection.selectedObjects.clear();
        scene.selection.setSelectionMode(2);
        scene.selection.deselectAll();
        // Groups from earlier rows would disturb the group rows, since 4 expects exactly one.
        // removeGroup only takes the group off the list, so the loop keeps the pointer and deletes
        // the group itself afterwards.
        while (scene.objects.groups.count > 0) {
            Group* group = scene.objects.groups[0];
            scene.objects.removeGroup(group);
            delete group;
        }
        c.before(scene.selection);
        run(c.id);
        EXPECT_TRUE(c.after(scene.selection));
    }
}

TEST_F(SelectionRoutes, TheMouseCommandsPickAtThePressPoint)
{
    struct Case {
        int id;
        bool through;
        bool startSelected;
        bool endSelected;
    };
    // In each row the end state differs from the start state, so an id that did nothing would
    // fail. The ids that deselect therefore start with the face selected.
    const Case cases[] = {
        {9010, false, false, true}, {9009, false, false, true}, {9008, false, true, false},
        {9007, false, true, false}, {9006, true, false, true},  {9005, true, false, true},
        {9004, true, true, false},  {9003, true, false, true},
    };
    // The front face (+z) of the cube lies nearest to nothing else in the projection.
    Face* front = nullptr;
    // Three corners are enough to tell the front face: a side face has only two corners with
    // positive z, so one of any three fails the test.
    for (Face* f : cube->faces)
        if (f->corners[0].vertex->z > 0 && f->corners[1].vertex->z > 0 && f->corners[2].vertex->z > 0)
            front = f;
    ASSERT_TRUE(front);
    picker.scriptElements = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        scene.selection.deselectAll();
        front->setSelected(c.startSelected);
        scene.selection.notifySelectionChanged(true);
        picker.elements.clear();
        // The script lists the face first and then the cube that owns it.
        picker.elements.append(front);
        picker.elements.append(cube);
        // The log is emptied for each row, so that the search below finds this row's pick and not
        // an earlier one with other flags.
        picker.calls.clear();
        run(c.id, 40, 50);
        EXPECT_EQ(front->isSelected(), c.endSelected);
        // A click may first refresh the hover highlight (its picture stands for no view
        // here); the selection's own pick is the element pick.
        const auto pick = std::find_if(picker.calls.begin(), picker.calls.end(),
                                       [](const ScriptedPicker::Call& call) { return call.what == "pickElements"; });
        ASSERT_NE(pick, picker.calls.end());
        EXPECT_EQ(pick->through, c.through);
        EXPECT_EQ(pick->x0, 40);
        EXPECT_EQ(pick->y0, 50);
        // Ends the gesture before the next row changes the selection and presses again.
        scene.selection.mouseRelease(40, 50);
    }
}

TEST_F(SelectionRoutes, AClickAndItsDragAreOneSelectionStepThatUndoes)
{
    scene.selection.dragSelectionStyle = 1;
    const int before = historySteps();
    // A real click arrives as a press followed by its command, so both are given the same id and
    // pixel. The drags and the release then continue that gesture.
    scene.selection.mousePress(cx(0), cy(0), 0, 0, 9010, false);
    run(9010, cx(0), cy(0));
    scene.selection.mouseDrag(cx(0) + 1, cy(0));
    scene.selection.mouseDrag(cx(0) + 2, cy(0) + 1);
    scene.selection.mouseRelease(cx(0) + 2, cy(0) + 1);
    // How many faces the drag covers depends on the projection, so only the step count below is
    // exact.
    EXPECT_GT(selectedFaces(), 0);
    EXPECT_EQ(historySteps(), before + 1);

    // A single undo has to take back the click and everything the drag added, leaving no face
    // selected.
    run(233);
    EXPECT_EQ(selectedFaces(), 0);
}

TEST_F(SelectionRoutes, TweakSelectsUntilTheRelease)
{
    picker.scriptElements = true;
    picker.elements.append(cube->faces[2]);
    picker.elements.append(cube);
    const int before = historySteps();
    // The selection and the hidden manipulators last only while the button is down. The release
    // takes both back, so the history must end at the count it had before.
    run(9001, 10, 10);
    EXPECT_TRUE(cube->faces[2]->isSelected());
    EXPECT_TRUE(scene.tools.hideManipulators);
    scene.selection.mouseRelease(10, 10);
    EXPECT_EQ(selectedFaces(), 0);
    EXPECT_FALSE(scene.tools.hideManipulators);
    EXPECT_EQ(historySteps(), before) << "Tweak records nothing";
}
