// The refresh cycle after a command or an event, over the six managers in list order: the
// application, display and tool managers as counting subclasses of the real ones, the
// object and selection managers as recording doubles, and no command manager.
#include "Managers/SceneApplicationManager.h"

#include "Managers/SceneDisplayManager.h"
#include "Tools/SceneToolManager.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingManagers.h"
#include "support/RecordingTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Wraps a real manager class: each override logs "name:operation" first and then runs the base
// version, so the log gives the order of calls while the real flags and work still take effect.
// Arguments after the name and the log go on to the base constructor.
template <class Base>
class Counting : public Base {
public:
    template <class... Args>
    Counting(const std::string& name, std::vector<std::string>* log, Args&&... args)
        : Base(std::forward<Args>(args)...), name(name), log(log)
    {
    }
    void handleSceneChange() override
    {
        log->push_back(name + ":handleSceneChange");
        Base::handleSceneChange();
    }
    void clearSceneChanged() override
    {
        log->push_back(name + ":clearSceneChanged");
        Base::clearSceneChanged();
    }

    std::string name;
    std::vector<std::string>* log;
};

class RefreshCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        record.applicationManager = &application;
        record.displayManager = &display;
        record.toolManager = &tools;
        // Slot 1 stays null, so a refresh has to step over an empty slot. The record is filled
        // completely before its address goes to the managers, which all share this one record.
        SceneManager* inOrder[6] = {&application, nullptr, &display, &object, &selection, &tools};
        for (int i = 0; i < 6; i++)
            record.inListOrder[i] = inOrder[i];
        for (SceneManager* manager : inOrder)
            if (manager)
                manager->setManagers(&record);
    }

    // Matches by ending, so one operation is gathered across managers in call order. For
    // "display:handleSceneChange" (25 characters) and ":handleSceneChange" (18) the comparison
    // starts at position 7. The size check comes first because the unsigned subtraction would wrap
    // on a shorter entry.
    std::vector<std::string> entries(const std::string& operation) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry.size() > operation.size() && entry.compare(entry.size() - operation.size(), operation.size(), operation) == 0)
                found.push_back(entry);
        return found;
    }

    std::vector<SceneManager*> listed() { return {&application, &display, &object, &selection, &tools}; }

    // Declared ahead of the managers that keep its address, so it is built before them and
    // destroyed after them.
    std::vector<std::string> log;
    RecordingApplicationWindow window;
    Counting<SceneApplicationManager> application{"application", &log, &window, GrowString("")};
    Counting<SceneDisplayManager> display{"display", &log};
    RecordingManager object{"object", &log};
    RecordingManager selection{"selection", &log};
    Counting<SceneToolManager> tools{"tool", &log};
    SceneManagers record;
};

} // namespace

TEST_F(RefreshCycle, ASceneChangeIsHandledByEveryManagerInListOrderThenDrawnOnce)
{
    // One raised change flag is enough to make all five managers handle the change, and the redraw
    // request of another manager must not add a second draw.
    object.sceneWasChanged = true;
    selection.redrawRequested = true;
    application.refreshManagers();
    const std::vector<std::string> handled = {"application:handleSceneChange", "display:handleSceneChange",
                                              "object:handleSceneChange", "selection:handleSceneChange",
                                              "tool:handleSceneChange"};
    EXPECT_EQ(entries(":handleSceneChange"), handled);
    EXPECT_EQ(entries(":clearSceneChanged").size(), 5u);
    EXPECT_EQ(window.redraws, 1);
    for (SceneManager* manager : listed()) {
        EXPECT_FALSE(manager->sceneChanged());
        EXPECT_FALSE(manager->needsRedraw());
    }
}

TEST_F(RefreshCycle, SuspendedPickRefreshSkipsTheDisplayButClearsItsFlagAndRedraws)
{
    RecordingTool dragging("drag", &log);
    dragging.suspendsRefresh = true;
    // The stack now points at a local tool, so it is emptied again before the test ends and the
    // tool goes out of scope.
    tools.toolStack.append(&dragging);
    display.sceneWasChanged = true;
    application.refreshManagers();
    const std::vector<std::string> handled = {"application:handleSceneChange", "object:handleSceneChange",
                                              "selection:handleSceneChange", "tool:handleSceneChange"};
    EXPECT_EQ(entries(":handleSceneChange"), handled);
    EXPECT_FALSE(display.sceneChanged()) << "its flag is cleared all the same";
    EXPECT_EQ(window.redraws, 1);
    tools.toolStack.clear();
}

TEST_F(RefreshCycle, NeedsRedrawAloneRedrawsOnceAndNothingRaisedDrawsNothing)
{
    // Two managers ask for a redraw, yet a single refresh answers both with one draw and calls no
    // change handler.
    display.redrawRequested = true;
    tools.redrawRequested = true;
    application.refreshManagers();
    EXPECT_TRUE(entries(":handleSceneChange").empty());
    EXPECT_EQ(window.redraws, 1);
    for (SceneManager* manager : listed())
        EXPECT_FALSE(manager->needsRedraw());

    application.refreshManagers();
    EXPECT_EQ(window.redraws, 1) << "nothing raised, nothing drawn";
    EXPECT_TRUE(entries(":handleSceneChange").empty());
}

TEST_F(RefreshCycle, RefreshSceneHandlesTheDisplayChangeAndDrawsAtOnce)
{
    // No change flag is raised here: refreshScene calls the display's handler regardless and no
    // other manager's. Its draw also settles the redraw requests that were already pending.
    object.redrawRequested = true;
    application.redrawRequested = true;
    application.refreshScene();
    const std::vector<std::string> handled = {"display:handleSceneChange"};
    EXPECT_EQ(entries(":handleSceneChange"), handled);
    EXPECT_EQ(window.redraws, 1);
    EXPECT_FALSE(object.needsRedraw());
    EXPECT_FALSE(application.needsRedraw());

    // redrawViewport draws directly as well, taking the count from 1 to 2, and drops the pending
    // request so that it cannot cause another draw.
    selection.redrawRequested = true;
    application.redrawViewport();
    EXPECT_EQ(window.redraws, 2);
    EXPECT_FALSE(selection.needsRedraw());
}

TEST_F(RefreshCycle, EverySelectionHandOffAsksForTheNumericalWindow)
{
    // All lists stay empty, so the hand-off itself must raise the flag, whatever it carries. The
    // lambdas below hold these lists by reference.
    GrowArray<Shape*> objects;
    GrowArray<Vertex*> points;
    GrowArray<Face*> faces;
    GrowArray<Edge*> edges;
    const std::vector<std::pair<const char*, std::function<void()>>> handOffs = {
        {"objects", [&] { tools.objectSelectionChanged(objects, points, objects, false); }},
        {"faces", [&] { tools.faceSelectionChanged(faces, points, objects, false); }},
        {"edges", [&] { tools.edgeSelectionChanged(edges, points, objects, false); }},
        {"vertices", [&] { tools.vertexSelectionChanged(points, points, objects, false); }},
        {"soft points", [&] { tools.addSoftSelectedPoints(points); }},
    };
    for (const auto& handOff : handOffs) {
        SCOPED_TRACE(handOff.first);
        // Lowered before each hand-off; otherwise the flag left by the previous one would satisfy
        // the check.
        application.numericalWindowNeedsUpdate = false;
        handOff.second();
        EXPECT_TRUE(application.numericalWindowNeedsUpdate);
    }
}
