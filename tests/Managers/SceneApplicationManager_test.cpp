// The application manager against a recording main window: construction, the user
// folder, the start-up fit of the saved geometry and its keeping at shutdown, messages,
// questions and the title, the per-frame refresh of the tool windows, the options windows,
// and the calls the display, object and selection managers make into it.
#include "Managers/SceneApplicationManager.h"

#include "Base/Face.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnDialog.h"
#include "Managers/Camera.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Shape.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingManagers.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <GL/glu.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// A tool window that counts its refreshes and fillings; open or closed as the test sets.
class CountingWindow : public TarnDialog {
public:
    bool shown = false;
    int refreshes = 0;
    int opens = 0;
    // Holds the group of the latest filling and stays null until there is one, so a test can show
    // that a window was left alone.
    PrefGroup* filledFrom = nullptr;

    void open() override
    {
        opens++;
        shown = true;
    }
    bool isOpen() const override { return shown; }
    void refresh() override { refreshes++; }
    void fillFromGroup(PrefGroup* group) override { filledFrom = group; }
};

// Sixteen counting windows and a table pointing at them. The table holds addresses inside this
// object, so a copy would still point at the original's windows.
struct SixteenWindows {
    CountingWindow windows[ToolWindowTable::windowCount];
    ToolWindowTable table;

    SixteenWindows()
    {
        // The index in this array is the window's place in the table. The tests compare by it and
        // the helpers below use it, so the order must stay the same in all three.
        TarnDialog* w[16];
        for (int i = 0; i < 16; i++)
            w[i] = &windows[i];
        table.toolProperties = w[0];
        table.createProperties = w[1];
        table.brushEditor = w[2];
        table.materialEditor = w[3];
        table.sceneEditor = w[4];
        table.numericalEditor = w[5];
        table.sceneInfo = w[6];
        table.keyboardSettings = w[7];
        table.buttonSettings = w[8];
        table.mouseSettings = w[9];
        table.colorSettings = w[10];
        table.displaySettings = w[11];
        table.generalSettings = w[12];
        table.objectProperties = w[13];
        table.contextHelp = w[14];
        table.tutorials = w[15];
    }
    CountingWindow& materialEditor() { return windows[3]; }
    CountingWindow& sceneEditor() { return windows[4]; }
    CountingWindow& numericalEditor() { return windows[5]; }
    CountingWindow& sceneInfo() { return windows[6]; }
    CountingWindow& objectProperties() { return windows[13]; }
};

class ApplicationManager : public ::testing::Test {
protected:
    // The manager keeps a pointer to the window, so the window is declared first and is destroyed
    // last.
    RecordingApplicationWindow window;
    SceneApplicationManager manager{&window, GrowString("/opt/tarn/")};
};

// Sets an environment variable for the test's span and restores it after.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name(name)
    {
        // The value is copied into a string because a later setenv or unsetenv may invalidate the
        // pointer from getenv. The flag keeps an unset variable apart from one set to an empty
        // string.
        const char* value = std::getenv(name);
        had = value != nullptr;
        if (had)
            saved = value;
    }
    ~EnvironmentGuard()
    {
        // A variable that was unset is removed again, since setting it to an empty string would
        // leave a different environment.
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Just the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* name;
    bool had = false;
    std::string saved;
};

std::string passwordHome()
{
    struct passwd* entry = getpwuid(getuid());
    // A missing entry or folder gives an empty string, because building a std::string from null is
    // undefined; the caller asserts that the result is not empty.
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

} // namespace

TEST(ApplicationManagerConstruction, MakesTheSharedTessellatorAndStartsEmpty)
{
    GLUtesselator* before = Face::polyTessObject;
    // The tessellator is a static that an earlier test may have filled. Emptying it first means
    // that a non-null value afterwards came from this constructor.
    Face::polyTessObject = nullptr;
    RecordingApplicationWindow window;
    const std::time_t start = std::time(nullptr);
    SceneApplicationManager manager(&window, GrowString("/opt/tarn/"));
    EXPECT_NE(Face::polyTessObject, nullptr);
    // If there was a tessellator before, the new one is deleted and the old one put back. If there
    // was none, the new one stays for later tests.
    if (before) {
        gluDeleteTess(Face::polyTessObject);
        Face::polyTessObject = before;
    }

    EXPECT_STREQ(manager.startUpFolder.cStr(), "/opt/tarn/");
    EXPECT_EQ(manager.applicationWindow, &window);
    EXPECT_EQ(manager.toolWindows, nullptr);
    EXPECT_EQ(manager.preferenceGroups.count, 0) << "the tree waits for buildPreferences";
    EXPECT_TRUE(manager.currentFileName.isEmpty());
    EXPECT_FALSE(manager.objectWindowsNeedUpdate || manager.selectionWindowsNeedUpdate ||
                 manager.numericalWindowNeedsUpdate);
    // The time is bracketed by clock readings before and after construction, so the test does not
    // depend on both falling in the same second.
    EXPECT_GE(manager.lastAutosaveTime, start);
    EXPECT_LE(manager.lastAutosaveTime, std::time(nullptr));
    ASSERT_NE(manager.inputBindings(), nullptr);
    // Command 0 is a real command, so an empty slot has to hold -1 and not zero.
    for (int slot : manager.inputBindings()->mouseBindings)
        EXPECT_EQ(slot, -1) << "no click may run command 0 before the bindings are read";
    EXPECT_EQ(manager.inputBindings()->shortcuts.count, 0);
    // Before any preference file: the corner, 1024 x 768, not maximised.
    EXPECT_EQ(manager.windowX, 0);
    EXPECT_EQ(manager.windowY, 0);
    EXPECT_EQ(manager.windowWidth, 1024);
    EXPECT_EQ(manager.windowHeight, 768);
    EXPECT_FALSE(manager.windowMaximized);
}

TEST(ApplicationManagerConstruction, StaticsHoldTheirDefaults)
{
    EXPECT_STREQ(SceneApplicationManager::settingsFileName, "tarndata.tnp");
    EXPECT_STREQ(SceneApplicationManager::layoutFileName, "windowdata.dat");
    ASSERT_NE(SceneApplicationManager::unitConverter, nullptr);
    EXPECT_STREQ(SceneApplicationManager::imageFileFilter().cStr(),
                 "Images (*.png *.jpg *jpeg *.bmp *.tga *.gif *.tif *tiff)");
    EXPECT_FLOAT_EQ(SceneApplicationManager::color_window_titletext[0], 0.7f);
    EXPECT_FLOAT_EQ(SceneApplicationManager::color_window_dark[3], 1.0f);
}

TEST(ApplicationManagerConstruction, UserFolderComesFromHomeOrElseThePasswordDatabase)
{
    // The given home is used as it stands, with the program's own subfolder and a closing slash
    // added.
    EXPECT_STREQ(SceneApplicationManager::userFolderFor("/home/u").cStr(), "/home/u/.tarn/2.3-x64/");
    const std::string home = passwordHome();
    ASSERT_FALSE(home.empty()) << "the test user has a password entry";
    const std::string expected = home + "/.tarn/2.3-x64/";
    EXPECT_EQ(SceneApplicationManager::userFolderFor(nullptr).cStr(), expected);
    EXPECT_EQ(SceneApplicationManager::userFolderFor("").cStr(), expected) << "an empty HOME is no home";

    // The guard is made before HOME is touched and lives to the end of the test, so both changes
    // below are undone even if an assertion ends the test early.
    EnvironmentGuard guard("HOME");
    setenv("HOME", "/home/someone", 1);
    {
        RecordingApplicationWindow window;
        // The folder is worked out during construction, so a new manager is needed for each value
        // of HOME.
        SceneApplicationManager manager(&window, GrowString(""));
        EXPECT_STREQ(manager.userFolder.cStr(), "/home/someone/.tarn/2.3-x64/");
    }
    unsetenv("HOME");
    {
        RecordingApplicationWindow window;
        SceneApplicationManager manager(&window, GrowString(""));
        EXPECT_EQ(manager.userFolder.cStr(), expected);
        // Treating a missing HOME as an empty string would give "/.tarn/2.3-x64/", which this
        // rules out.
        EXPECT_FALSE(manager.userFolder.startsWith("/.tarn/")) << "never under the file system's root";
    }
}

TEST_F(ApplicationManager, StartUpFitsTheSavedGeometryToTheScreen)
{
    struct Case {
        const char* what;
        int x, y, width, height;
        int screenWidth, screenHeight;
        int expectX, expectY, expectWidth, expectHeight;
    };
    // The minimum of 100 wins over the cut at the screen edge. At x = 1800 a width of 400 is cut
    // to 1920 - 1800 = 120, but at y = 1000 just 80 rows are left, so the height becomes 100 and
    // runs 20 past the bottom. A window from -500 to -100 shows nothing and goes to x = 0.
    const Case cases[] = {
        {"off-screen position goes to the corner", 5000, 5000, 800, 600, 1920, 1080, 0, 0, 800, 600},
        {"negative width is used as positive", 10, 20, -800, 600, 1920, 1080, 10, 20, 800, 600},
        {"negative height too", 10, 20, 800, -600, 1920, 1080, 10, 20, 800, 600},
        {"too wide is cut at the screen edge", 1800, 0, 400, 300, 1920, 1080, 1800, 0, 120, 300},
        {"too narrow grows to 100", 1800, 0, 50, 300, 1920, 1080, 1800, 0, 100, 300},
        {"too tall is cut at the bottom", 0, 1000, 400, 300, 1920, 1080, 0, 1000, 400, 100},
        {"ending left of the screen goes to the corner", -500, 0, 400, 300, 1920, 1080, 0, 0, 400, 300},
        {"a tiny screen still gets 100 x 100", 0, 0, 400, 300, 50, 40, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One manager and one window serve all the cases, so the log and each field that startUp
        // reads are set afresh.
        window.log.clear();
        window.screenWidth = c.screenWidth;
        window.screenHeight = c.screenHeight;
        manager.windowX = c.x;
        manager.windowY = c.y;
        manager.windowWidth = c.width;
        manager.windowHeight = c.height;
        manager.windowMaximized = false;
        manager.startUp();
        EXPECT_EQ(manager.windowX, c.expectX);
        EXPECT_EQ(manager.windowY, c.expectY);
        EXPECT_EQ(manager.windowWidth, c.expectWidth);
        EXPECT_EQ(manager.windowHeight, c.expectHeight);
        // A single entry means that the geometry was applied once, after fitting, and that nothing
        // else was logged.
        ASSERT_EQ(window.log.size(), 1u);
        EXPECT_EQ(window.log[0], "geometry:" + std::to_string(c.expectX) + "," + std::to_string(c.expectY) + "," +
                                     std::to_string(c.expectWidth) + "," + std::to_string(c.expectHeight));
    }
    // The geometry fields still hold the last case's fitted values; the flag is the one thing
    // changed for this second part.
    manager.windowMaximized = true;
    manager.startUp();
    EXPECT_TRUE(window.maximized) << "the saved maximised flag is applied";
}

TEST_F(ApplicationManager, ShutDownKeepsTheLastNormalGeometryOfAMaximisedWindow)
{
    // The three shutdowns build on each other: this one stores a normal geometry, which the next
    // two must leave alone.
    window.x = 30;
    window.y = 40;
    window.width = 900;
    window.height = 700;
    manager.shutDown();
    EXPECT_EQ(manager.windowX, 30);
    EXPECT_EQ(manager.windowY, 40);
    EXPECT_EQ(manager.windowWidth, 900);
    EXPECT_EQ(manager.windowHeight, 700);
    EXPECT_FALSE(manager.windowMaximized);
    EXPECT_TRUE(manager.needsRedraw());

    // Maximised: the screen-filling shape is not what the next start should restore.
    window.maximized = true;
    // The window now reports the full screen. If shutDown copied it, the 900 x 700 stored above
    // would be lost, and a later restore would have no normal size to go back to.
    window.x = window.y = 0;
    window.width = 1920;
    window.height = 1080;
    manager.shutDown();
    EXPECT_EQ(manager.windowX, 30);
    EXPECT_EQ(manager.windowWidth, 900);
    EXPECT_EQ(manager.windowHeight, 700);
    EXPECT_TRUE(manager.windowMaximized);

    // Minimised likewise keeps the geometry, and is not maximised.
    window.maximized = false;
    // The stored flag is still true from the shutdown before, so this also shows that it is
    // written each time and not just set.
    window.minimized = true;
    window.width = 160;
    manager.shutDown();
    EXPECT_EQ(manager.windowWidth, 900);
    EXPECT_FALSE(manager.windowMaximized);
}

TEST_F(ApplicationManager, MessagesGoByKindAndQuestionsAnswerAsTheBox)
{
    // Kind 0 goes to the status line and kind 3 to a box with OK. Kinds 1 and 2 are sent last and
    // must leave no entry in the log.
    manager.showMessage(GrowString("saved"), 0);
    manager.showMessage(GrowString("failed"), 3);
    manager.showMessage(GrowString("kind one"), 1);
    manager.showMessage(GrowString("kind two"), 2);
    const std::vector<std::string> expected = {"status:saved", "message:failed:ok"};
    EXPECT_EQ(window.log, expected);

    for (int answer : {1, 0, 2}) {
        window.answer = answer;
        // The flag is cleared before each question, so a true value afterwards comes from that box
        // and not from an earlier one.
        manager.clearNeedsRedraw();
        EXPECT_EQ(manager.messageBox(GrowString("Save?"), false), answer);
        EXPECT_TRUE(manager.needsRedraw()) << "the view is drawn again after a box";
    }
    // A closed box answers as Cancel.
    window.answer = TarnApplicationWindow::messageBoxAnswer(-1, false);
    EXPECT_EQ(manager.messageBox(GrowString("Save?"), false), 2);
    // With true as the second argument the result is 1, although the window's answer is still 2
    // from above.
    EXPECT_EQ(manager.messageBox(GrowString("Note"), true), 1);
}

TEST_F(ApplicationManager, TitleIsTheFileNameOfTheCurrentScene)
{
    manager.setCurrentFileName(GrowString("/home/u/cube.tnb"));
    EXPECT_EQ(window.lastTitle, "cube.tnb");
    EXPECT_STREQ(manager.currentFileName.cStr(), "/home/u/cube.tnb");
    // The title starts after the last separator, and a backslash counts as one here even though
    // the test runs on a POSIX system.
    manager.setCurrentFileName(GrowString("\\home\\u\\cube.tnb"));
    EXPECT_EQ(window.lastTitle, "cube.tnb");
    // An empty name must give an empty title and not keep the one before.
    manager.setCurrentFileName(GrowString(""));
    EXPECT_EQ(window.lastTitle, "");
}

TEST_F(ApplicationManager, ServicesReachTheMainWindow)
{
    // The folder is replaced by a fixed one because the manual's link is built from it, which
    // makes the expected text independent of the user running the test.
    manager.userFolder = "/home/u/.tarn/2.3-x64/";
    EXPECT_TRUE(manager.sendCommand(95, "text", 2, 3, 4));
    manager.showCommandHelp(12);
    manager.openOnlineManual();
    manager.setCursorShape(3);
    manager.showContextMenu();
    manager.closeMainWindow();
    // The whole log is compared, so a call that reaches the window twice, or in another order,
    // fails as well.
    const std::vector<std::string> expected = {
        "command:95:text:2:3:4", "help:12", "link:/home/u/.tarn/2.3-x64/Help/Internal/index.html",
        "cursor:3", "contextMenu", "close"};
    EXPECT_EQ(window.log, expected);
}

TEST_F(ApplicationManager, AccessorsAreNullUntilTheTableIsSetThenListTheWindows)
{
    EXPECT_EQ(manager.toolPropertiesWindow(), nullptr);
    EXPECT_EQ(manager.createPropertiesWindow(), nullptr);
    EXPECT_EQ(manager.sceneEditorWindow(), nullptr);
    EXPECT_EQ(manager.tutorialsWindow(), nullptr);
    manager.updateToolProperties(218); // nothing to fill, nothing to fail
    // The overlay pass with no windows refreshes nothing and still clears the flags.
    manager.requestSelectionWindowsUpdate();
    manager.drawSceneOverlay();
    EXPECT_FALSE(manager.selectionWindowsNeedUpdate);

    SixteenWindows w;
    manager.setToolWindows(&w.table);
    // Listed in table order, so one index checks both the accessor and the manager's own list of
    // windows.
    TarnWindow* const expected[16] = {
        manager.toolPropertiesWindow(),  manager.createPropertiesWindow(), manager.brushWindow(),
        manager.materialsWindow(),       manager.sceneEditorWindow(),      manager.numericalWindow(),
        manager.sceneInfoWindow(),       manager.keyboardSettingsWindow(), manager.buttonSettingsWindow(),
        manager.mouseSettingsWindow(),   manager.colorSettingsWindow(),    manager.displaySettingsWindow(),
        manager.generalSettingsWindow(), manager.objectPropertiesWindow(), manager.contextHelpWindow(),
        manager.tutorialsWindow()};
    ASSERT_EQ(manager.allWindows.count, 16);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(expected[i], &w.windows[i]) << "accessor " << i;
        EXPECT_EQ(manager.allWindows[i], &w.windows[i]) << "table order " << i;
    }
    // These short lists decide which windows a request refreshes. The scene editor is in two of
    // them, so it reacts to selection requests and to object requests.
    ASSERT_EQ(manager.selectionWindows.count, 3);
    EXPECT_EQ(manager.selectionWindows[0], &w.sceneInfo());
    EXPECT_EQ(manager.selectionWindows[1], &w.objectProperties());
    EXPECT_EQ(manager.selectionWindows[2], &w.sceneEditor());
    ASSERT_EQ(manager.objectWindows.count, 2);
    EXPECT_EQ(manager.objectWindows[0], &w.sceneEditor());
    EXPECT_EQ(manager.objectWindows[1], &w.materialEditor());
    ASSERT_EQ(manager.numericalWindows.count, 1);
    EXPECT_EQ(manager.numericalWindows[0], &w.numericalEditor());
}

TEST_F(ApplicationManager, OverlayPassRefreshesEachOpenWindowConcernedOnce)
{
    SixteenWindows w;
    manager.setToolWindows(&w.table);
    // Three windows are open and two that also belong to the requested lists are closed, so the
    // test can tell being concerned from being open.
    w.sceneInfo().shown = true;
    w.sceneEditor().shown = true;
    w.numericalEditor().shown = true;
    w.materialEditor().shown = false;
    w.objectProperties().shown = false;

    // Many requests between two frames cost one refresh.
    for (int i = 0; i < 5; i++)
        manager.requestSelectionWindowsUpdate();
    manager.drawSceneOverlay();
    EXPECT_EQ(w.sceneInfo().refreshes, 1);
    EXPECT_EQ(w.sceneEditor().refreshes, 1);
    EXPECT_EQ(w.objectProperties().refreshes, 0) << "closed windows are not refreshed";
    EXPECT_EQ(w.numericalEditor().refreshes, 0) << "not asked for";
    EXPECT_FALSE(manager.selectionWindowsNeedUpdate);
    // A second pass with no new request must leave the counts alone.
    manager.drawSceneOverlay();
    EXPECT_EQ(w.sceneInfo().refreshes, 1) << "the flag was cleared";

    // Two kinds of request are now pending together. The scene editor goes from 1 to 2 through the
    // object list, the numerical editor from 0 to 1, and the scene info window stays at 1 because
    // no selection update was asked for.
    manager.requestObjectWindowsUpdate();
    manager.requestObjectWindowsUpdate();
    manager.requestNumericalWindowUpdate();
    manager.drawSceneOverlay();
    EXPECT_EQ(w.sceneEditor().refreshes, 2);
    EXPECT_EQ(w.materialEditor().refreshes, 0);
    EXPECT_EQ(w.numericalEditor().refreshes, 1);
    EXPECT_EQ(w.sceneInfo().refreshes, 1);
    EXPECT_FALSE(manager.objectWindowsNeedUpdate || manager.numericalWindowNeedsUpdate ||
                 manager.selectionWindowsNeedUpdate);
    // The three open windows were counted above; the rest are closed or belong to no requested
    // list and must still be at zero.
    for (CountingWindow& other : w.windows) {
        if (&other != &w.sceneEditor() && &other != &w.numericalEditor() && &other != &w.sceneInfo()) {
            EXPECT_EQ(other.refreshes, 0);
        }
    }
}

TEST_F(ApplicationManager, EverySceneChangePassRefreshesAnOpenSceneInfoWindow)
{
    // Counts change with edits that keep the selection, which request no window update.
    SixteenWindows w;
    manager.setToolWindows(&w.table);
    // The manager is put in its own list so that refreshManagers reaches its refresh step without
    // a full set of managers.
    manager.managerList.append(&manager);
    manager.refreshManagers();
    EXPECT_EQ(w.sceneInfo().refreshes, 0) << "nothing changed";
    manager.sceneWasChanged = true;
    manager.refreshManagers();
    EXPECT_EQ(w.sceneInfo().refreshes, 0) << "closed windows are not refreshed";
    w.sceneInfo().shown = true;
    w.objectProperties().shown = true;
    // The flag is raised again for this pass, so the refresh that follows does not rest on the
    // change announced earlier.
    manager.sceneWasChanged = true;
    manager.refreshManagers();
    EXPECT_EQ(w.sceneInfo().refreshes, 1);
    // The properties window is open and in the selection list, yet a scene change without a
    // selection request must not refresh it.
    EXPECT_EQ(w.objectProperties().refreshes, 0);
    // The list holds the manager itself, so it is emptied before the manager is destroyed.
    manager.managerList.clear();
}

TEST_F(ApplicationManager, OptionsWindowsShowTheirGroups)
{
    // The preference tree is empty after construction, so it has to be built before a group can be
    // looked up by id.
    manager.buildPreferences();
    SixteenWindows w;
    manager.setToolWindows(&w.table);
    CountingWindow& toolProperties = w.windows[0];
    CountingWindow& createProperties = w.windows[1];

    // A closed Tool Properties window is not filled by an update.
    manager.updateToolProperties(273);
    EXPECT_EQ(toolProperties.filledFrom, nullptr);

    PrefGroup* group = manager.openToolOptions(273);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupId, 273);
    EXPECT_EQ(toolProperties.filledFrom, group);
    EXPECT_EQ(toolProperties.opens, 1);
    EXPECT_TRUE(manager.needsRedraw());
    manager.openToolOptions(273);
    // The second call finds the window open, so the open count stays at 1.
    EXPECT_EQ(toolProperties.opens, 1) << "an open window is not opened again";

    // Now that the window is open, the same call that did nothing at the start of the test has to
    // replace the group shown.
    manager.updateToolProperties(100000);
    EXPECT_EQ(toolProperties.filledFrom->groupId, 100000);

    // An id without a group still shows a dialog, for a group made now.
    const int groupsBefore = manager.preferenceGroups.count;
    PrefGroup* made = manager.openCreateOptions(999);
    // Exactly one group is added, and the window is filled from that same group, so what the user
    // edits is part of the tree and not a temporary copy.
    EXPECT_EQ(manager.preferenceGroups.count, groupsBefore + 1);
    EXPECT_EQ(createProperties.filledFrom, made);
    EXPECT_TRUE(createProperties.isOpen());
}

TEST_F(ApplicationManager, PreferencesOfAllManagersRunInListOrder)
{
    // The manager walks its own list: here six recording doubles.
    RecordingManagerSet set;
    manager.setManagers(&set.record);
    manager.storeAllPreferences();
    manager.loadAllPreferences();
    // Storing runs through all six managers before loading starts, and both passes follow the list
    // order. Expected entries are therefore grouped by operation first and by manager second.
    std::vector<std::string> expected;
    for (const char* operation : {"storePreferences", "loadPreferences"})
        for (RecordingManager* m : set.all())
            expected.push_back(m->name + ":" + operation);
    EXPECT_EQ(set.log, expected);

    set.log.clear();
    // Addresses are compared because the caller must get the manager's own tree and not a copy.
    // With false, no manager may be asked to store.
    EXPECT_EQ(&manager.preferenceTree(false), &manager.preferenceGroups);
    EXPECT_TRUE(set.log.empty());
    EXPECT_EQ(&manager.preferenceTree(true), &manager.preferenceGroups);
    EXPECT_EQ(set.log.size(), 6u) << "stored first when asked";
}

TEST_F(ApplicationManager, ViewManipulationModeStartsAZoomAtThePointer)
{
    SceneDisplayManager display;
    SceneManagers record;
    // The two managers find each other through this record, so it must be complete before the
    // display is told to use it.
    record.applicationManager = &manager;
    record.displayManager = &display;
    display.setManagers(&record);
    display.lastMouseX = 120;
    display.lastMouseY = 45;
    display.enterViewManipulationMode();
    EXPECT_TRUE(display.viewManipulationMode);
    // The fields are the command id, an empty text, and three numbers: 1 and then the pointer's x
    // and y. The empty text is why two colons stand together.
    const std::vector<std::string> expected = {"command:9012::1:120:45"};
    EXPECT_EQ(window.log, expected);
}

TEST_F(ApplicationManager, DisplayKeepsItsLayoutsAndLightsInTheTree)
{
    manager.buildPreferences();
    // The count after the build is the baseline: the display's groups are appended behind it, so
    // group i of the seven sits at index built + i.
    const int built = manager.preferenceGroups.count;
    SceneDisplayManager display;
    display.resize(1000, 800);
    SceneManagers record;
    record.applicationManager = &manager;
    record.displayManager = &display;
    display.setManagers(&record);

    Camera* stored = display.singleLayout->viewports[0]->camera;
    display.storePreferences();
    // The light group, then the layouts, made on demand in the order they were asked for.
    const int ids[7] = {51, 91, 93, 94, 255, 256, 92};
    ASSERT_EQ(manager.preferenceGroups.count, built + 7);
    for (int i = 0; i < 7; i++) {
        PrefGroup* group = manager.preferenceGroups[built + i];
        EXPECT_EQ(group->groupId, ids[i]);
        // The items are named while storing, as "CameraName 0" is, so the groups have to take
        // names that the tree does not know beforehand.
        EXPECT_TRUE(group->acceptsUnknownItems());
    }
    EXPECT_STREQ(manager.getPrefGroup(92)->name.cStr(), "Single View Layout");
    EXPECT_NE(manager.getOption(92, "CameraName 0"), nullptr);

    // The viewport gets a camera that is certain to differ from the stored one: the back camera if
    // the front was stored, else the front. The check below then passes only if loading really
    // changed it.
    display.singleLayout->viewports[0]->camera = display.frontCamera == stored ? display.backCamera : display.frontCamera;
    display.loadPreferences();
    EXPECT_EQ(display.singleLayout->viewports[0]->camera, stored);
    EXPECT_EQ(manager.preferenceGroups.count, built + 7) << "loading finds the same groups";

    // Without an application manager both forms do nothing.
    SceneDisplayManager alone;
    alone.storePreferences();
    alone.loadPreferences();
}

TEST(ApplicationManagerScene, ObjectAndSelectionChangesAskForTheirWindows)
{
    RecordingApplicationWindow window;
    SceneApplicationManager manager(&window, GrowString(""));
    SceneFixture scene;
    // The scene's managers reach the application manager through this record, so the changes below
    // set flags in the manager under test.
    scene.record.applicationManager = &manager;

    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    EXPECT_TRUE(manager.objectWindowsNeedUpdate);
    EXPECT_TRUE(manager.selectionWindowsNeedUpdate) << "adding deselects, which is announced";
    // The overlay pass serves as a reset here: there are no windows to refresh, but the flags
    // fall, so the next step has to raise them by itself.
    manager.drawSceneOverlay();

    GrowArray<Shape*> list;
    list.append(makeCubeShape(Point3D(3.0f, 0.0f, 0.0f)));
    scene.objects.addShapes(list);
    EXPECT_TRUE(manager.objectWindowsNeedUpdate);
    manager.drawSceneOverlay();

    scene.objects.removeShapes(list, true);
    EXPECT_TRUE(manager.objectWindowsNeedUpdate);
    EXPECT_TRUE(manager.selectionWindowsNeedUpdate);
    manager.drawSceneOverlay();

    scene.selection.notifySelectionChanged(true);
    EXPECT_TRUE(manager.selectionWindowsNeedUpdate);
    // A change of selection leaves the objects as they are, so the object windows must not be
    // refreshed for it.
    EXPECT_FALSE(manager.objectWindowsNeedUpdate);
    manager.drawSceneOverlay();

    // The name is assigned directly and not through setCurrentFileName, so the title has not been
    // set yet and must come from clearScene.
    manager.currentFileName = "/home/u/cube.tnb";
    window.log.clear();
    scene.objects.clearScene();
    EXPECT_TRUE(manager.objectWindowsNeedUpdate);
    EXPECT_EQ(window.lastTitle, "cube.tnb") << "the cleared scene sets the title";
}
