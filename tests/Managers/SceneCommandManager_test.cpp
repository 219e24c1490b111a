// The command manager's own work over six real managers: recording changes and the title's
// modification mark, Undo and Redo with and without a tool that keeps its own steps, the
// selection history, clearing, the bound-command presses, the one-pixel nudge, the light
// defaults and instance mirror toggles with their undo, the re-made primitive, and the
// render step after a save.
#include "Managers/SceneCommandManager.h"

#include "Base/Face.h"
#include "Base/OptionsValue.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URaddShapes.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Managers/Camera.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/MeshAssertions.h"
#include "support/PointAssertions.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingTool.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The main window whose send-command runs a hook in place of the dispatcher (the nested
// dispatch of a command that another command sends).
class SendingWindow : public RecordingApplicationWindow {
public:
    // Left empty, a sent command is only logged. A test that needs the command carried out sets
    // this hook.
    std::function<void(int commandId)> onSend;

    // Logs before running the hook, so the command's entry comes ahead of whatever the hook
    // causes. The answer is true whether or not a hook is set.
    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        RecordingApplicationWindow::sendCommand(commandId, text, sourceKind, px, py);
        if (onSend)
            onSend(commandId);
        return true;
    }
    // Picks the log entries of one kind, such as "command:", "status:" or "title:", in the order
    // they were written. An entry shorter than the prefix simply compares unequal, so no length
    // check is needed.
    std::vector<std::string> entries(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        return found;
    }
};

// Picking needs a GL context; what these tests look at is the view's projection.
class QuietDisplay : public SceneDisplayManager {
public:
    void handleSceneChange() override {}
};

// A record that counts its undo and redo and always stays.
class CountingRecord : public UndoCommand {
public:
    // The counts live in the test and not in the record, because the history may discard the
    // record before the test reads them.
    int* undone;
    int* redone;
    CountingRecord(int* u, int* r) : undone(u), redone(r) {}
    bool commit() override { return true; }
    bool undo() override
    {
        ++*undone;
        return true;
    }
    bool redo() override
    {
        ++*redone;
        return true;
    }
};

// Six real managers joined by one record, with only the window and the display's picking replaced.
// Tests change the selection by setting flags on elements and then calling notifySelectionChanged,
// which brings the selection manager's lists up to date.
class CommandScene : public ::testing::Test {
protected:
    // Declared before the application manager, which is given its address; members are built in
    // the order of declaration.
    SendingWindow window;
    SceneObjectManager objects;
    SceneSelectionManager selection;
    QuietDisplay display;
    SceneToolManager tools;
    SceneApplicationManager application{&window, GrowString("")};
    SceneCommandManager commands;
    SceneManagers record;
    std::vector<std::string> toolLog;
    // Stands for the resting manipulator, which lets the selection mode change.
    RecordingTool resting{"resting", &toolLog};

    void SetUp() override
    {
        // These are static and outlive a single test, so each test starts from known values
        // instead of those the previous one left.
        ShapeAdjuster::editMode = false;
        ShapeAdjuster::allowReposition = true;
        record.objectManager = &objects;
        record.toolManager = &tools;
        record.selectionManager = &selection;
        record.displayManager = &display;
        record.applicationManager = &application;
        record.commandManager = &commands;
        // Unlike the refresh tests, slot 1 holds a real command manager here, so the loop below
        // needs no null check.
        SceneManager* inOrder[6] = {&application, &commands, &display, &objects, &selection, &tools};
        for (int i = 0; i < 6; i++)
            record.inListOrder[i] = inOrder[i];
        for (SceneManager* manager : inOrder)
            manager->setManagers(&record);
        // The nudge tests project through the current viewport, so a layout is chosen and given a
        // definite size of 800 by 600.
        display.currentLayout = display.singleLayout;
        display.resize(800, 600);
        resting.persistent = true;
        tools.toolStack.append(&resting);
    }

    void TearDown() override
    {
        // The stack points at a member of the fixture, so it is emptied while that tool still
        // exists. The scene is cleared next, with all managers still alive.
        tools.toolStack.clear();
        objects.clearScene();
        ShapeAdjuster::editMode = false;
    }

    Shape* addSelectedObject(Shape* shape)
    {
        // The flag alone only marks the shape. The notification at the end carries the selection
        // on to the manager's lists and the tools, so it has to come after the shape is in the
        // scene.
        shape->setSelected(true);
        objects.addShape(shape);
        selection.notifySelectionChanged(true);
        return shape;
    }

    // The creation command's own recording, as the dispatcher wraps every creation.
    Shape* createRecordedCube(const Point3D& at)
    {
        // The record is made before the cube goes in and is handed to the history only after the
        // refresh, so the whole addition lies between the two. Making it later would leave the
        // addition outside the record.
        URaddShapes* added = new URaddShapes(&objects, true);
        Shape* cube = addSelectedObject(makeCubeShape(at));
        application.refreshScene();
        commands.addUndo(added);
        return cube;
    }

    // How often the tool named was told of a selection change.
    long announced(const std::string& tool) const
    {
        // Compares whole log entries, so other calls logged by the same tool are not counted.
        return std::count(toolLog.begin(), toolLog.end(), tool + ":selectionChanged()");
    }

    // Both lists must hold the shape: an undo or redo that restored it to only one of them would
    // leave the scene half updated.
    bool inScene(Shape* shape) const { return objects.allShapes.contains(shape) && objects.objects.contains(shape); }
};

} // namespace

// ---- Construction

TEST_F(CommandScene, StartsWithEmptyClipboardTwoEmptyHistoriesAndNoRepeatableCommand)
{
    EXPECT_EQ(commands.clipboardElements, nullptr);
    EXPECT_EQ(commands.clipboardObjects.count, 0);
    ASSERT_NE(commands.editHistory, nullptr);
    // The two histories must be separate objects. With a shared one, a recorded selection would
    // count as a change of the scene and show the modification mark.
    ASSERT_NE(commands.selectionHistory, nullptr);
    EXPECT_NE(commands.editHistory, commands.selectionHistory);
    EXPECT_EQ(commands.editUndoManager(), commands.editHistory);
    EXPECT_EQ(commands.selectionUndoManager(), commands.selectionHistory);
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
    EXPECT_FALSE(commands.isModified());
    EXPECT_EQ(commands.lastRepeatableCommand, 150) << "\"No Function\": an early Repeat does nothing";
}

// ---- Presses, wheel steps and Delete

TEST_F(CommandScene, ABoundPressOrWheelStepSendsItsCommandOnlyWhenNobodyTookItAndSomethingIsBound)
{
    // An expected entry such as "command:14::1:30:40" reads as command 14, empty text, source kind
    // 1 and the pointer position 30, 40. A bound value of -1 means that nothing is bound.
    struct Case {
        const char* name;
        bool wheel;
        int bound;
        bool alreadyHandled;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"press", false, 14, false, {"command:14::1:30:40"}},
        {"press taken by another manager", false, 14, true, {}},
        {"press with nothing bound", false, -1, false, {}},
        {"wheel step", true, 9013, false, {"command:9013::1:30:40"}},
        {"wheel step with nothing bound", true, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.log.clear();
        const bool handled = c.wheel ? commands.mouseWheel(30, 40, 5, 0, c.bound, c.alreadyHandled)
                                     : commands.mousePress(30, 40, 0, 0, c.bound, c.alreadyHandled);
        EXPECT_TRUE(handled) << "the command manager always answers handled";
        EXPECT_EQ(window.entries("command:"), c.sent);
        EXPECT_TRUE(window.entries("status:").empty()) << "an unbound press leaves the status line alone";
    }
}

TEST_F(CommandScene, DeleteThatNoToolTookRunsTheDeleteCommandAsADirectInvocation)
{
    EXPECT_TRUE(commands.deletePressed());
    // In contrast to a bound press, the source kind is 0 and the position is 0, 0, since no
    // pointer position belongs to a Delete.
    EXPECT_EQ(window.entries("command:"), std::vector<std::string>({"command:10::0:0:0"}));
}

// ---- Recording and the window title

TEST_F(CommandScene, OnlyTheFirstChangeOfAnUnmodifiedSceneRefreshesTheTitleWhichShowsTheMark)
{
    // The folder part must not reach the title: "/home/u/cube.tnb" is shown as "cube.tnb" followed
    // by the mark.
    application.currentFileName = "/home/u/cube.tnb";
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    EXPECT_EQ(window.entries("title:"), std::vector<std::string>({"title:cube.tnb*"}));
    commands.addUndo(new CountingRecord(&undone, &redone));
    EXPECT_EQ(window.entries("title:").size(), 1u) << "the mark is already shown";
    EXPECT_TRUE(commands.isModified());
    EXPECT_EQ(commands.editHistory->undoStack.count, 2);
}

TEST_F(CommandScene, AMovePointsRecordSavesThePositionsBeforeTheMove)
{
    Shape* cube = addSelectedObject(makeCubeShape());
    GrowArray<Vertex*> points;
    points.append(cube->vertices[0]);
    GrowArray<Shape*> shapes;
    shapes.append(cube);
    // A copy by value, since the vertex itself is about to move.
    const Point3D before(cube->vertices[0]->x, cube->vertices[0]->y, cube->vertices[0]->z);
    // Has to come before the move, because the record takes the positions as they are now. Called
    // after it, undo would restore the moved position.
    commands.addMovePointsUndo(points, shapes, true, false);
    cube->vertices[0]->set(before + Point3D(1, 2, 3));
    commands.undo();
    expectPoint(*cube->vertices[0], before.x, before.y, before.z);
    EXPECT_MESH_VALID(*cube);
}

// ---- Undo and Redo

TEST_F(CommandScene, UndoAndRedoStepTheEditHistoryAnnounceTheSelectionAndRefreshTwice)
{
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    // Restarted here so that only the draws made by undo and redo are counted.
    window.redraws = 0;

    commands.undo();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(announced("resting"), 1);
    EXPECT_EQ(window.redraws, 1) << "the refresh inside the command";
    // No outer refresh runs in this test, so the flags raised at the end of undo are still up and
    // the draw count is still 1. Redo then draws once inside the command and brings it to 2.
    EXPECT_TRUE(commands.needsRedraw() && commands.sceneChanged()) << "raised again for the refresh after it";
    EXPECT_FALSE(commands.isModified());

    commands.redo();
    EXPECT_EQ(redone, 1);
    EXPECT_TRUE(commands.isModified());
    EXPECT_EQ(window.redraws, 2);
}

TEST_F(CommandScene, AToolThatKeepsItsOwnStepsTakesUndoAndRedoButRedoStillAnnouncesTheSelection)
{
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    RecordingTool placing("place", &toolLog);
    // The tool claims both operations, so neither reaches the edit history: the counters stay at 0
    // and the one recorded step stays on the undo stack.
    placing.handles = {"undo", "redo"};
    tools.toolStack.append(&placing);

    commands.undo();
    EXPECT_EQ(undone, 0) << "the edit history is not touched";
    EXPECT_EQ(commands.editHistory->undoStack.count, 1);
    EXPECT_EQ(announced("place"), 0);

    // The two commands differ here. Undo ends once the tool has taken it, without an announcement,
    // whereas redo announces the selection whoever took the step.
    commands.redo();
    EXPECT_EQ(redone, 0);
    EXPECT_EQ(announced("place"), 1);
}

TEST_F(CommandScene, UndoAndRedoWithEmptyHistoriesRevertNothingButStillRefresh)
{
    window.redraws = 0;
    // With no step to take, each call still draws once, which makes 2 in all.
    commands.undo();
    commands.redo();
    EXPECT_EQ(window.redraws, 2);
    EXPECT_FALSE(commands.isModified());
}

TEST_F(CommandScene, UndoBackToTheSavedStateDropsTheTitleMark)
{
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    commands.undo();
    EXPECT_EQ(window.lastTitle, "");
    // Redo brings the mark back, so the title follows the state of the history in both directions
    // and not just the first change.
    commands.redo();
    EXPECT_EQ(window.lastTitle, "*");
}

// ---- The selection history

TEST_F(CommandScene, ARecordedSelectionComesBackWithUndoSelectionAndNeverMarksTheScene)
{
    Shape* cube = addSelectedObject(makeCubeShape());
    // Mode 2 is used here for faces; the vertex tests use mode 0.
    selection.setSelectionMode(2);
    cube->faces[0]->setSelected(true);
    cube->faces[3]->setSelected(true);
    selection.notifySelectionChanged(true);

    // Stores the selection as it stands, with faces 0 and 3. It goes to the selection history
    // alone, so the edit history stays empty and no title is written.
    commands.recordSelectionUndo();
    EXPECT_FALSE(commands.isModified());
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
    EXPECT_TRUE(window.entries("title:").empty());

    selection.deselectAll();
    selection.notifySelectionChanged(true);
    ASSERT_EQ(selection.selectedFaces.count, 0);
    commands.selectionHistory->undo();
    EXPECT_EQ(selection.selectedFaces.count, 2);
    EXPECT_TRUE(cube->faces[0]->isSelected());
    EXPECT_TRUE(cube->faces[3]->isSelected());
    // An unselected face is checked too, since restoring the whole cube's faces would also bring
    // faces 0 and 3 back.
    EXPECT_FALSE(cube->faces[1]->isSelected());
}

TEST_F(CommandScene, AVertexSelectionIsRecordedWithItsShapeVerticesEdgesAndFaces)
{
    Shape* cube = addSelectedObject(makeCubeShape());
    selection.setSelectionMode(0);
    for (Vertex* v : cube->vertices)
        v->setSelected(true);
    selection.notifySelectionChanged(true);
    ASSERT_EQ(selection.selectedVertices.count, 8);
    commands.recordSelectionUndo();
    ASSERT_EQ(commands.selectionHistory->undoStack.count, 1);
    selection.deselectAll();
    selection.notifySelectionChanged(true);
    commands.selectionHistory->undo();
    EXPECT_EQ(selection.selectedVertices.count, 8);
    // Redo gives the empty selection again, so undo must have kept the state it replaced: the
    // count goes from 8 to 0 by deselecting, to 8 by undo and back to 0 by redo.
    commands.selectionHistory->redo();
    EXPECT_EQ(selection.selectedVertices.count, 0);
}

// ---- Clearing

TEST_F(CommandScene, ClearingTheHistoryLeavesAnUnmodifiedSceneWhereNeitherUndoDoesAnything)
{
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    commands.addUndo(new CountingRecord(&undone, &redone));
    addSelectedObject(makeCubeShape());
    commands.recordSelectionUndo();
    // Clearing drops the records without running them, which is why the undo counter must still be
    // 0 at the end.
    commands.clearUndoHistory();
    EXPECT_FALSE(commands.isModified());
    EXPECT_FALSE(commands.selectionHistory->isModified());
    commands.undo();
    commands.selectionHistory->undo();
    EXPECT_EQ(undone, 0);
    // Both redo stacks are empty only if neither undo above moved a step across.
    EXPECT_EQ(commands.editHistory->redoStack.count + commands.selectionHistory->redoStack.count, 0);
}

TEST_F(CommandScene, ClearingTheSceneEmptiesTheClipboardAndBothHistoriesAndDropsTheTitleMark)
{
    Shape* cube = createRecordedCube(Point3D(0, 0, 0));
    commands.recordSelectionUndo();
    // The clipboard list refers to the very cube that is in the scene and in the creation's
    // record, while clipboardElements below is a separate copy. Clearing has to deal with both
    // kinds.
    commands.clipboardObjects.append(cube);
    commands.clipboardElements = new Shape(*cube);
    commands.clipboardElementKind = 1;
    ASSERT_TRUE(commands.isModified());
    // The call goes to the object manager, yet the clipboard and histories of the command manager
    // must be emptied by it as well.
    objects.clearScene();
    EXPECT_EQ(commands.clipboardObjects.count, 0);
    EXPECT_EQ(commands.clipboardElements, nullptr);
    EXPECT_EQ(commands.clipboardObjects.capacity, 0) << "storage released";
    EXPECT_EQ(commands.editHistory->undoStack.count + commands.selectionHistory->undoStack.count, 0);
    EXPECT_FALSE(commands.isModified());
    EXPECT_EQ(window.lastTitle, "") << "a new scene shows no mark";
}

// ---- Move Selection

TEST_F(CommandScene, MoveSelectionRightMovesOnePixelAtTheCentresDepthAndUndoRestoresThePartnerToo)
{
    Shape* grid = new Shape;
    buildMirroredGrid(*grid, 2, 1);
    grid->refresh(true, true, -1);
    addSelectedObject(grid);
    Vertex* left = grid->vertices[0];  // (-1, 0, 0)
    Vertex* right = grid->vertices[2]; // (1, 0, 0)
    ASSERT_EQ(left->partner, right);
    selection.setSelectionMode(0);
    left->setSelected(true);
    selection.notifySelectionChanged(true);
    // Only the left vertex is in the moving list. Its partner is moved through the mirror link, so
    // undo has to restore a point that was never selected.
    ASSERT_EQ(tools.shapeAdjuster->movingPoints.count, 1);

    // A perspective view at an angle, so the pixel's world size depends on the depth.
    Viewport* view = display.currentViewport();
    ASSERT_NE(view, nullptr);
    Camera* camera = view->camera;
    camera->eye = Vertex(3, 4, 12);
    camera->target = Vertex(0, 0, 0);
    camera->up = Vertex(0, 1, 0);

    const Point3D leftStart(left->x, left->y, left->z), rightStart(right->x, right->y, right->z);
    // Taken before the nudge, as the expected position is worked out from where the vertex was on
    // screen.
    const Point3D screenBefore = view->worldToScreen(leftStart);

    commands.nudgeSelection(1, 0);

    const Point3D screenAfter = view->worldToScreen(Point3D(left->x, left->y, left->z));
    // The target is cut to whole pixels. A start at x 300.7 gives trunc(301.7) = 301, a step of
    // 0.3 pixel, and a start at 300.0 gives a full pixel. The height is cut as well, so a sideways
    // nudge can shift it by less than one pixel.
    EXPECT_NEAR(screenAfter.x, std::trunc(screenBefore.x + 1.0), 1e-2);
    EXPECT_NEAR(screenAfter.y, std::trunc(screenBefore.y), 1e-2);
    EXPECT_NEAR(screenAfter.z, screenBefore.z, 1e-5) << "at the centre's depth";
    // Guards against a nudge that does nothing: for a point on screen, trunc(x + 1) is greater
    // than x, so some movement must remain.
    EXPECT_GT((Point3D(left->x, left->y, left->z) - leftStart).length(), 0.0f);
    // The partner follows the mirror.
    EXPECT_NEAR(right->x, -left->x, 1e-5);
    EXPECT_NEAR(right->y, left->y, 1e-5);
    EXPECT_NEAR(right->z, left->z, 1e-5);
    EXPECT_TRUE(commands.isModified());
    EXPECT_MESH_VALID(*grid);

    // One undo must put back both vertices, which shows that the single recorded step covers the
    // partner too.
    commands.undo();
    expectPoint(*left, leftStart.x, leftStart.y, leftStart.z, 1e-6f);
    expectPoint(*right, rightStart.x, rightStart.y, rightStart.z, 1e-6f);
    EXPECT_MESH_VALID(*grid);
}

TEST_F(CommandScene, MoveSelectionUpInAFrontViewMovesOnePixelsWorldHeight)
{
    Shape* cube = addSelectedObject(makeCubeShape(Point3D(0, 0, 0)));
    Viewport* view = display.currentViewport();
    view->camera = display.frontCamera;
    // The centre of the selection, not each vertex, decides the step: one offset is found there
    // and applied to the whole cube.
    const Point3D centre = selection.selectionCenter();
    const float pixel = view->pixelsToWorldLength(1, centre);
    ASSERT_GT(pixel, 0.0f);
    const Point3D corner(cube->vertices[0]->x, cube->vertices[0]->y, cube->vertices[0]->z);
    const Point3D screen = view->worldToScreen(centre);
    commands.nudgeSelection(0, 1);
    const Point3D moved = Point3D(cube->vertices[0]->x, cube->vertices[0]->y, cube->vertices[0]->z) - corner;
    // Repeats the calculation independently: project the centre, add one to the screen height, cut
    // to whole pixels, project back at the same depth and take the difference from the centre.
    const Point3D expected = view->screenToWorld(centre, int(screen.x), int(screen.y + 1.0)) - centre;
    expectPoint(moved, expected.x, expected.y, expected.z, 1e-5f);
    EXPECT_NEAR(std::fabs(moved.x), 0.0, 1e-5) << "straight up in a front view";
    // Cutting to whole pixels changes each axis by at most one pixel, so the step is at most about
    // 1.41 pixels long and stays within this bound.
    EXPECT_LE(moved.length(), 2.0f * pixel);
}

TEST_F(CommandScene, ANudgeWithoutMovingPointsOrWithoutAViewportRecordsNothing)
{
    // Nothing is selected yet, so there are no moving points and the nudge must end before it
    // makes a record.
    commands.nudgeSelection(1, 0);
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
    EXPECT_FALSE(commands.isModified());

    addSelectedObject(makeCubeShape());
    ViewportLayout* layout = display.currentLayout;
    Viewport* current = layout->current;
    // Now there are points to move but no viewport to measure a pixel in. The pointer is put back
    // right after the call, before the check and before the scene is torn down.
    layout->current = nullptr;
    commands.nudgeSelection(1, 0);
    layout->current = current;
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
}

// ---- Light defaults

namespace {
// Saves the static light defaults when it is built and restores them when it goes out of scope, so
// a test can change them freely. This also works when an ASSERT leaves the test early. It must be
// declared before the first change.
struct LightDefaultsKeeper {
    int type = Light::defaultType;
    float diffuse[4], ambient[4], specular[4];
    float constant = Light::defaultConstantAttenuation, linear = Light::defaultLinearAttenuation,
          quadratic = Light::defaultQuadraticAttenuation, cutoff = Light::defaultSpotCutoff,
          exponent = Light::defaultSpotExponent;
    LightDefaultsKeeper()
    {
        // The scalar defaults are copied by the member initialisers above; the colour arrays
        // cannot be initialised from other arrays and are copied element by element.
        for (int k = 0; k < 4; k++) {
            diffuse[k] = Light::defaultDiffuse[k];
            ambient[k] = Light::defaultAmbient[k];
            specular[k] = Light::defaultSpecular[k];
        }
    }
    ~LightDefaultsKeeper()
    {
        Light::defaultType = type;
        for (int k = 0; k < 4; k++) {
            Light::defaultDiffuse[k] = diffuse[k];
            Light::defaultAmbient[k] = ambient[k];
            Light::defaultSpecular[k] = specular[k];
        }
        Light::defaultConstantAttenuation = constant;
        Light::defaultLinearAttenuation = linear;
        Light::defaultQuadraticAttenuation = quadratic;
        Light::defaultSpotCutoff = cutoff;
        Light::defaultSpotExponent = exponent;
    }
};
} // namespace

TEST_F(CommandScene, LightDefaultsReachEverySelectedLightAndUndoPutsTheFormerSettingsBack)
{
    LightDefaultsKeeper keep;
    Light* light = makePointLight(Point3D(0, 5, 0));
    // Distinct values, so that after undo the light's own former settings can be told apart from
    // the defaults.
    light->setDiffuse(0.1f, 0.2f, 0.3f, 1.0f);
    light->linearAttenuation = 0.25f;
    Shape* cube = makeCubeShape(Point3D(3, 0, 0));
    objects.addShape(light);
    objects.addShape(cube);
    light->setSelected(true);
    // The cube is selected along with the light, so applying the defaults has to pass over a
    // selected shape that is not a light.
    cube->setSelected(true);
    selection.notifySelectionChanged(true);
    ASSERT_EQ(selection.selectedObjects.count, 2);
    // The target is not among the settings changed below, but undo must still leave it where it
    // was.
    const Point3D targetBefore(light->target.x, light->target.y, light->target.z);

    Light::defaultType = LightSpot;
    Light::defaultDiffuse[0] = 0.9f;
    Light::defaultLinearAttenuation = 0.5f;
    Light::defaultSpotCutoff = 30.0f;
    commands.applyLightDefaults();
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_EQ(light->diffuse[0], 0.9f);
    EXPECT_EQ(light->linearAttenuation, 0.5f);
    EXPECT_EQ(light->spotCutoff, 30.0f);
    EXPECT_TRUE(commands.needsRedraw());
    EXPECT_TRUE(commands.isModified()) << "a change of saved data";
    EXPECT_EQ(window.lastTitle, "*");

    commands.undo();
    EXPECT_EQ(light->type, LightPoint);
    EXPECT_EQ(light->diffuse[0], 0.1f);
    EXPECT_EQ(light->diffuse[2], 0.3f);
    EXPECT_EQ(light->linearAttenuation, 0.25f);
    expectPoint(light->target, targetBefore.x, targetBefore.y, targetBefore.z);
    EXPECT_FALSE(commands.isModified());

    // Redo must bring back the applied values, after undo has shown the light's former ones.
    commands.redo();
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_EQ(light->diffuse[0], 0.9f);
    EXPECT_EQ(light->spotCutoff, 30.0f);
}

TEST_F(CommandScene, LightDefaultsWithoutASelectedLightOrWithoutAChangeRecordNothing)
{
    LightDefaultsKeeper keep;
    addSelectedObject(makeCubeShape());
    // The selection holds only a cube. A redraw is requested even so, but no step is recorded
    // because no light changed.
    commands.applyLightDefaults();
    EXPECT_TRUE(commands.needsRedraw());
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);

    objects.clearScene();
    Light* light = makePointLight(Point3D(0, 5, 0));
    // Half a unit away from the default, so the first application to the selected light is a real
    // change. The second finds equal values and must not add a step.
    light->linearAttenuation = Light::defaultLinearAttenuation + 0.5f;
    Light::defaultType = LightPoint;
    commands.applyLightDefaults(); // nothing selected yet
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
    addSelectedObject(light);
    commands.applyLightDefaults();
    ASSERT_TRUE(commands.isModified()) << "the light took the defaults";
    const int steps = commands.editHistory->undoStack.count;
    commands.applyLightDefaults();
    EXPECT_EQ(commands.editHistory->undoStack.count, steps) << "the same values again change nothing";
}

// ---- Instance mirror

TEST_F(CommandScene, InstanceMirrorToggleNeedsASelectedObject)
{
    commands.toggleInstanceMirror();
    // Without a selection the command stops at the message, before it records a step or asks for a
    // redraw.
    EXPECT_EQ(window.entries("status:"),
              std::vector<std::string>({"status:You must select at least one object to set instance mirroring"}));
    EXPECT_EQ(commands.editHistory->undoStack.count, 0);
    EXPECT_FALSE(commands.needsRedraw());
}

TEST_F(CommandScene, InstanceMirrorToggleFlipsEachObjectOnItsOwnAndUndoFlipsThemBack)
{
    Shape* plain = makeCubeShape(Point3D(0, 0, 0));
    Shape* mirrored = makeCubeShape(Point3D(4, 0, 0));
    // Starts with a mirror on axis 0, so the mixed selection shows that each object is toggled
    // from its own state instead of all being set alike. Undo has to restore the axis as well as
    // the mirror.
    mirrored->setInstanceMirror(true, 0);
    objects.addShape(plain);
    objects.addShape(mirrored);
    plain->setSelected(true);
    mirrored->setSelected(true);
    selection.notifySelectionChanged(true);
    ASSERT_EQ(selection.selectedObjects.count, 2);

    commands.toggleInstanceMirror();
    EXPECT_NE(plain->instanceMirror, nullptr);
    EXPECT_EQ(mirrored->instanceMirror, nullptr);
    EXPECT_TRUE(commands.needsRedraw());
    EXPECT_TRUE(commands.isModified()) << "a change of saved data";
    EXPECT_EQ(window.lastTitle, "*");

    commands.undo();
    EXPECT_EQ(plain->instanceMirror, nullptr);
    ASSERT_NE(mirrored->instanceMirror, nullptr);
    EXPECT_EQ(mirrored->instanceMirrorAxis, 0);
    EXPECT_FALSE(commands.isModified());

    commands.redo();
    EXPECT_NE(plain->instanceMirror, nullptr);
    EXPECT_EQ(mirrored->instanceMirror, nullptr);
}

// ---- Re-making a primitive after its options changed

TEST_F(CommandScene, ChangedCubeOptionsReplaceTheNewCubeAndUndoRedoSwapTheSameTwoObjects)
{
    Shape* made = nullptr;
    // The hook acts as the dispatcher: command 108 creates a cube and records it. Since it
    // captures by reference, made refers to the latest cube after each send.
    window.onSend = [&](int id) {
        if (id == 108)
            made = createRecordedCube(Point3D(0, 0, 0));
    };
    application.sendCommand(108, "", 0, 0, 0);
    Shape* first = made;
    ASSERT_NE(first, nullptr);
    // Re-making requires that the last repeatable command is the one whose options changed; the
    // next test shows that 105 here blocks it.
    commands.lastRepeatableCommand = 108;
    window.log.clear();

    commands.recreatePrimitive(108, 100051);
    Shape* second = made;
    ASSERT_NE(second, first);
    // The re-make does not build the cube itself. It sends command 108 again through the window,
    // and the hook creates the second cube.
    EXPECT_EQ(window.entries("command:"), std::vector<std::string>({"command:108::0:0:0"}));
    EXPECT_TRUE(inScene(second));
    EXPECT_FALSE(inScene(first));
    EXPECT_EQ(objects.objects.count, 1);
    if (recycledElementsDetectable()) {
        EXPECT_FALSE(elementIsRecycled(first)) << "its creation's record still refers to it";
    }
    // The hook records a creation of its own during the re-make, yet the removal of the first cube
    // and the arrival of the second must together count as one step: 1 + 1 = 2, not 3.
    EXPECT_EQ(commands.editHistory->undoStack.count, 2) << "the creation, then the replacement as one step";

    // Two rounds, because a step that rebuilt or released an object could pass once and fail on
    // the next swap. Comparing pointers shows that the same two cubes are exchanged.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        commands.undo();
        EXPECT_TRUE(inScene(first));
        EXPECT_FALSE(inScene(second));
        EXPECT_EQ(objects.objects.count, 1);
        EXPECT_MESH_VALID(*first);
        commands.redo();
        EXPECT_TRUE(inScene(second));
        EXPECT_FALSE(inScene(first));
        EXPECT_EQ(objects.objects.count, 1);
        EXPECT_MESH_VALID(*second);
    }

    // Back past the creation: the scene is empty; forward again: the same objects return.
    commands.undo();
    // The first undo takes back the replacement and the second the creation of the first cube, so
    // no shape remains in the scene.
    commands.undo();
    EXPECT_EQ(objects.allShapes.count, 0);
    commands.redo();
    EXPECT_TRUE(inScene(first));
    EXPECT_MESH_VALID(*first);
    commands.redo();
    EXPECT_TRUE(inScene(second));
    EXPECT_FALSE(inScene(first));

    // A new step discards nothing still in use: the held first cube goes when its record
    // goes, and clearing the scene recycles the second once.
    commands.undo();
    int undone = 0, redone = 0;
    commands.addUndo(new CountingRecord(&undone, &redone));
    EXPECT_TRUE(inScene(first));
    EXPECT_MESH_VALID(*first);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(second)) << "dropped with the discarded redo step";
    }
}

TEST_F(CommandScene, OptionsOfAnotherPrimitiveOrTwoSelectedObjectsReMakeNothing)
{
    window.onSend = [&](int id) {
        if (id == 108)
            createRecordedCube(Point3D(0, 0, 0));
    };
    application.sendCommand(108, "", 0, 0, 0);
    // The baseline for both cases: the cube added later for the second case is not recorded, so
    // the number of steps must stay as it is here.
    const int steps = commands.editHistory->undoStack.count;

    struct Case {
        const char* name;
        int lastRepeatable;
        bool secondSelected;
    };
    // Each case breaks one condition. In the first, the last command is 105 while options of 108
    // changed; in the second, the command matches but two objects are selected.
    const Case cases[] = {{"last command was Sphere", 105, false}, {"two objects selected", 108, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.secondSelected)
            addSelectedObject(makeCubeShape(Point3D(5, 0, 0)));
        for (Shape* object : objects.objects)
            object->setSelected(true);
        selection.notifySelectionChanged(true);
        // Read after the extra cube is added, so the comparison below sees only what the re-make
        // would change.
        const int count = objects.objects.count;
        window.log.clear();
        commands.lastRepeatableCommand = c.lastRepeatable;
        commands.recreatePrimitive(108, 100051);
        EXPECT_TRUE(window.entries("command:").empty());
        EXPECT_EQ(objects.objects.count, count);
        EXPECT_EQ(commands.editHistory->undoStack.count, steps);
    }
}

// ---- Render External after the save

TEST_F(CommandScene, TheRenderFileIsNamedAfterTheChosenFormat)
{
    // Creates the options first; the lookup by command number and label below depends on them.
    application.buildPreferences();
    OptionsValue* format = application.getOption(191, "File Format");
    ASSERT_NE(format, nullptr);
    format->setChoiceIndex(2);
    // Confirms that choice 2 is "obj" before the file name is checked, so a change in the order of
    // the choices fails here and not in the name.
    ASSERT_EQ(application.getChoiceOptionText(191, "File Format"), GrowString("obj"));
    EXPECT_EQ(commands.renderSceneFileName(), GrowString("RenderScene.obj"));
}

TEST_F(CommandScene, TheRenderStepClearsTheStatusLineThenReportsTheOutcome)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath("render.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its arguments, one per line, to argv.txt in its own folder and then exits
    // with status 3, so both the passed arguments and the reported failure can be checked.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\nexit 3\n");
    // Closed before it is run, so that buffered content is written out. The owner's execute
    // permission set next is needed to start the script directly.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    application.buildPreferences();
    application.getOption(191, "Render Command")->setString(GrowString(script.toUtf8().constData()));
    application.getOption(191, "Command Line Options")->setString(GrowString("+W640"));

    // The script does run, but its exit status is not 0, so the step must answer false and give
    // the status in its message.
    EXPECT_FALSE(commands.renderSavedScene(GrowString("RenderScene.pov")));
    const std::vector<std::string> status = window.entries("status:");
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], "status:");
    EXPECT_NE(status[1].find("exit status 3"), std::string::npos) << status[1];
    QFile written(folder.filePath("argv.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The scene's file name comes first and the command line options follow as a separate
    // argument, which is why the two stand on lines of their own.
    EXPECT_EQ(written.readAll().toStdString(), "RenderScene.pov\n+W640\n");

    // Dropped so that the two status entries expected below belong to the second call alone.
    window.log.clear();
    application.getOption(191, "Render Command")->setString(GrowString(""));
    EXPECT_FALSE(commands.renderSavedScene(GrowString("RenderScene.pov")));
    ASSERT_EQ(window.entries("status:").size(), 2u);
    // The message has to name the option concerned, so that the user knows which preference to
    // fill in.
    EXPECT_NE(window.entries("status:")[1].find("Render Command"), std::string::npos);
}
