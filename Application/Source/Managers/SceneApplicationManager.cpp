/*
 * Ties the managers to the main window and the tool windows: it sets up and saves the window
 * geometry and preferences, forwards messages and commands, and decides after each change what has
 * to be refreshed. Changes arrive as flags on the managers. refreshManagers reads them, lets the
 * managers react, redraws the view and clears them, while drawSceneOverlay does the same for three
 * groups of tool windows. The constructor leaves the tool window table null, so setToolWindows has
 * to run before the window accessors and option dialogs have anything to work on. Calls that need
 * the application window check for it and do nothing, or return a fixed value, when it is null.
 */
#include "Managers/SceneApplicationManager.h"

#include "Base/Face.h"
#include "Base/PrefGroup.h"
#include "Base/QtFileNames.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/TarnDialog.h"
#include "Base/UnitConverter.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Managers/ToolWindowTable.h"
#include "Tools/SceneToolManager.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

float SceneApplicationManager::color_window[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float SceneApplicationManager::color_window_light[4] = {0.6f, 0.6f, 0.6f, 1.0f};
float SceneApplicationManager::color_window_dark[4] = {0.4f, 0.4f, 0.4f, 1.0f};
float SceneApplicationManager::color_text[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float SceneApplicationManager::color_highlight[4] = {0.7f, 0.7f, 0.7f, 1.0f};
float SceneApplicationManager::color_window_titlebar[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float SceneApplicationManager::color_window_titletext[4] = {0.7f, 0.7f, 0.7f, 1.0f};
// One converter for the whole class, made during static initialisation and so present before main
// builds a manager. Static initialisers in other source files cannot count on it, because C++
// leaves the order between files open.
UnitConverter* SceneApplicationManager::unitConverter = new UnitConverter;
const char* const SceneApplicationManager::settingsFileName = "tarndata.tnp";
const char* const SceneApplicationManager::layoutFileName = "windowdata.dat";

namespace {

// Begins with a slash because it is joined straight onto a home folder, and ends with one so that
// a file name can be added directly: "/home/user" becomes "/home/user/.tarn/2.3-x64/".
const char* const userSubfolder = "/.tarn/2.3-x64/";
const char* const manualPage = "Help/Internal/index.html";
// Lower limit for both width and height, applied by startUp after the window has been fitted to
// the screen.
constexpr int minimumWindowSide = 100;

// The home folder of the user running the program, from the password database; empty
// when it has no entry.
GrowString homeFromPasswordDatabase()
{
    // sysconf returns -1 when the system sets no fixed limit, so a size of zero or less is
    // replaced by a buffer of 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry and reports that only by leaving found
    // null, so both have to be tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return GrowString();
    // pw_dir points into buffer, which ends with this function, so the raw pointer must not be
    // handed out.
    return GrowString(found->pw_dir);
}

} // namespace

SceneApplicationManager::SceneApplicationManager(TarnApplicationWindow* window, const GrowString& startFolder)
{
    startUpFolder = startFolder;
    Face::createTessellator();
    // The autosave interval counts from program start; left at zero, the clock would seem to have
    // run for a very long time already.
    lastAutosaveTime = autosaveClock();
    currentFileName = "";
    objectWindowsNeedUpdate = false;
    numericalWindowNeedsUpdate = false;
    selectionWindowsNeedUpdate = false;
    userFolder = userFolderFor(std::getenv("HOME"));
    toolWindows = nullptr;
    applicationWindow = window;
    bindings = new InputBindings;
}

SceneApplicationManager::~SceneApplicationManager() = default;

// Tries three bases in turn: the given home, the password database, then the temporary folder. The
// last keeps the result from being a bare "/.tarn/2.3-x64/" at the root of the file system when
// the first two are empty.
GrowString SceneApplicationManager::userFolderFor(const char* home)
{
    GrowString base(home);
    if (base.isEmpty())
        base = homeFromPasswordDatabase();
    if (base.isEmpty())
        base = pathFromQString(QDir::tempPath());
    return base + userSubfolder;
}

// Sorts the table's windows into the lists that drawSceneOverlay refreshes. The lists are appended
// to, not replaced, so a second table would add its windows to those of the first. A null table
// makes the accessors return null but leaves the lists as they are.
void SceneApplicationManager::setToolWindows(ToolWindowTable* table)
{
    toolWindows = table;
    if (!table)
        return;
    for (TarnWindow* window : table->inOrder())
        allWindows.append(window);
    numericalWindows.append(table->numericalEditor);
    selectionWindows.append(table->sceneInfo);
    selectionWindows.append(table->objectProperties);
    selectionWindows.append(table->sceneEditor);
    // The scene editor is in both the selection and the object list, since either kind of change
    // affects it; with both flags set it is refreshed twice in one pass.
    objectWindows.append(table->sceneEditor);
    objectWindows.append(table->materialEditor);
}

// Expects the window geometry fields to be filled in already: they are fitted to the screen and
// applied before the preferences are loaded.
void SceneApplicationManager::startUp()
{
    windowWidth = std::abs(windowWidth);
    windowHeight = std::abs(windowHeight);
    int screenWidth = 0, screenHeight = 0;
    if (applicationWindow)
        applicationWindow->screenSize(&screenWidth, &screenHeight);
    // A window that would not show at all on this screen goes back to the corner.
    if (!(windowX < screenWidth && windowY < screenHeight && windowX + windowWidth > 0 && windowY + windowHeight > 0)) {
        windowX = 0;
        windowY = 0;
    }
    // Only the size gives way here, never the position. On a screen 1920 wide, a window at x 1800
    // with width 800 is cut to 120; at x 1900 it would be cut to 20, and the minimum below raises
    // that to 100, letting it run past the edge.
    if (windowX + windowWidth > screenWidth)
        windowWidth = screenWidth - windowX;
    if (windowY + windowHeight > screenHeight)
        windowHeight = screenHeight - windowY;
    // After the fit, so that a usable size wins on a tiny screen.
    if (windowWidth < minimumWindowSide)
        windowWidth = minimumWindowSide;
    if (windowHeight < minimumWindowSide)
        windowHeight = minimumWindowSide;
    if (applicationWindow)
        applicationWindow->setWindowGeometry(windowX, windowY, windowWidth, windowHeight, windowMaximized);
    loadPreferences();
    // Read after loadPreferences, so the saved layout is applied on top of the window states
    // loaded there.
    readWindowLayout(preferencesFolder() + layoutFileName);
}

void SceneApplicationManager::shutDown()
{
    storePreferences();
    // The size of a maximised or minimised window is not one to restore to, so in those states the
    // fields keep the values they had before.
    if (applicationWindow && !applicationWindow->isMaximized() && !applicationWindow->isMinimized()) {
        applicationWindow->windowSize(&windowWidth, &windowHeight);
        applicationWindow->windowPosition(&windowX, &windowY);
    }
    redrawRequested = true;
    // A maximised window keeps the last normal geometry beside the flag.
    windowMaximized = applicationWindow && applicationWindow->isMaximized();
}

void SceneApplicationManager::storePreferences()
{
    storeRecentFiles();
    storeShortcuts();
    storeButtonPages();
    storeWindowStates();
    storeDialogFolders();
    storeDefaultMaterial();
    storeUnitSettings();
}

// Follows storePreferences step for step in the same order. The colours are the exception: they
// are applied first and have no store step there.
void SceneApplicationManager::loadPreferences()
{
    applyColorSettings(false);
    loadRecentFiles();
    loadShortcuts();
    readButtonPages(GrowString(""));
    readWindowStates();
    loadDialogFolders();
    readDefaultMaterial();
    applyUnitSettings();
}

// Null entries are allowed, and closed windows are skipped; they are not remembered for a later
// refresh.
void SceneApplicationManager::refreshOpen(const GrowArray<TarnWindow*>& windows)
{
    for (TarnWindow* window : windows)
        if (window && window->isOpen())
            window->refresh();
}

void SceneApplicationManager::drawSceneOverlay()
{
    if (numericalWindowNeedsUpdate)
        refreshOpen(numericalWindows);
    if (objectWindowsNeedUpdate)
        refreshOpen(objectWindows);
    if (selectionWindowsNeedUpdate)
        refreshOpen(selectionWindows);
    // Cleared whether or not a window was open, and after the refreshes, so a request raised by a
    // refresh itself is dropped and cannot cause another pass.
    numericalWindowNeedsUpdate = false;
    objectWindowsNeedUpdate = false;
    selectionWindowsNeedUpdate = false;
}

// False also when there is no application window to take the command.
bool SceneApplicationManager::sendCommand(int commandId, const char* text, int sourceKind, int x, int y)
{
    return applicationWindow && applicationWindow->sendCommand(commandId, text, sourceKind, x, y);
}

void SceneApplicationManager::showCommandHelp(int commandId)
{
    if (applicationWindow)
        applicationWindow->showCommandHelp(commandId);
}

void SceneApplicationManager::openOnlineManual()
{
    if (applicationWindow)
        applicationWindow->openLink(userFolder + manualPage);
}

void SceneApplicationManager::closeMainWindow()
{
    if (applicationWindow)
        applicationWindow->close();
}

void SceneApplicationManager::setCursorShape(int kind)
{
    if (applicationWindow)
        applicationWindow->setCursorShape(kind);
}

void SceneApplicationManager::showContextMenu()
{
    if (applicationWindow)
        applicationWindow->showContextMenu();
}

int SceneApplicationManager::messageBox(const GrowString& text, bool okOnly)
{
    // The box covers the view: it must be drawn again afterwards.
    redrawRequested = true;
    // Without a window nobody can answer, so callers get the fixed result 2 and must be able to
    // handle it.
    if (!applicationWindow)
        return 2;
    return applicationWindow->messageBox(text, okOnly);
}

// Kind 0 goes to the status line and kind 3 to a box that waits for OK, whose result is ignored.
// Any other kind is dropped without notice.
void SceneApplicationManager::showMessage(const GrowString& text, int kind)
{
    if (kind == 0) {
        if (applicationWindow)
            applicationWindow->showStatusMessage(text);
    } else if (kind == 3) {
        messageBox(text, true);
    }
}

void SceneApplicationManager::setCurrentFileName(const GrowString& fileName)
{
    currentFileName = fileName;
    updateWindowTitle();
}

// The title is built only when this is called, so it must be called again after the modified state
// changes; recreateUVs does so once its undo group has closed.
void SceneApplicationManager::updateWindowTitle()
{
    if (!applicationWindow)
        return;
    GrowString title = currentFileName.fileNamePart();
    // The mark of changes not yet saved.
    if (managers && managers->commandManager && managers->commandManager->isModified())
        title += "*";
    applicationWindow->setTitle(title);
}

void SceneApplicationManager::clearAllNeedsRedraw()
{
    for (SceneManager* manager : managerList)
        if (manager)
            manager->clearNeedsRedraw();
}

// The result is true in every case, even with no object manager, so it does not tell whether a
// face was removed.
bool SceneApplicationManager::removeDegenerateFaces()
{
    SceneObjectManager* scene = managers ? managers->objectManager : nullptr;
    if (!scene)
        return true;
    // The removed faces are not recycled: undo records may still name them.
    GrowArray<Face*> removed;
    for (Shape* shape : scene->collectAllShapes(true, true))
        shape->removeDegenerateFaces(removed);
    return true;
}

// Brings the display manager up to date and draws at once, without asking whether anything
// changed. The sceneChanged flags stay set, so a pending change still gets its full pass in
// refreshManagers.
void SceneApplicationManager::refreshScene()
{
    if (managers && managers->displayManager)
        static_cast<SceneManager*>(managers->displayManager)->handleSceneChange();
    if (applicationWindow)
        applicationWindow->redrawNow();
    clearAllNeedsRedraw();
}

void SceneApplicationManager::redrawViewport()
{
    if (applicationWindow)
        applicationWindow->redrawNow();
    // Runs after the draw, so redraw requests raised while drawing are dropped as well and do not
    // lead to endless redrawing.
    clearAllNeedsRedraw();
}

// One pass over the flags. If any manager reports a scene change, all of them are told, since one
// manager's edit can affect the others; otherwise a single redraw request is enough for one
// redraw. The layouts are updated before the managers are told, so that their handlers already see
// the new ones.
void SceneApplicationManager::refreshManagers()
{
    SceneManager* display = managers ? managers->displayManager : nullptr;
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    bool changed = false;
    for (SceneManager* manager : managerList) {
        if (manager && manager->sceneChanged()) {
            changed = true;
            break;
        }
    }
    if (changed) {
        // A change during a view drag (a key's command) may have edited any level that the
        // drag's imperfect draw packed.
        if (managers && managers->objectManager)
            for (Shape* object : managers->objectManager->objects)
                object->dropImperfectDrawArrays();
        // A tool's edit ends with Enter or a release, not a command, so the layouts on
        // screen follow it here once no tool holds their points; UV space would otherwise
        // edit a layout from before it, and write that layout back.
        if (managers && managers->commandManager && tools && !tools->isToolActive(nullptr) &&
            !tools->suspendsPickRefresh())
            managers->commandManager->updateTextureProxies(false);
        for (SceneManager* manager : managerList) {
            if (!manager)
                continue;
            // While a tool drags, re-rendering the picking buffer would only slow it down.
            if (!(manager == display && tools && tools->suspendsPickRefresh()))
                manager->handleSceneChange();
            // Cleared even when the display manager's handler was skipped during a drag, so its
            // picking buffer waits for a later change or for refreshScene. A change that a handler
            // raises on a manager earlier in the list stays set for the next pass.
            manager->clearSceneChanged();
        }
        // The counts change with edits that keep the selection too (subdivide, delete,
        // undo); the window's cache makes a pass without edits cheap.
        if (TarnWindow* info = sceneInfoWindow())
            if (info->isOpen())
                info->refresh();
        redrawViewport();
    } else {
        for (SceneManager* manager : managerList) {
            if (manager && manager->needsRedraw()) {
                redrawViewport();
                break;
            }
        }
    }
    clearAllNeedsRedraw();
}

void SceneApplicationManager::storeAllPreferences()
{
    for (SceneManager* manager : managerList)
        if (manager)
            manager->storePreferences();
}

void SceneApplicationManager::loadAllPreferences()
{
    for (SceneManager* manager : managerList)
        if (manager)
            manager->loadPreferences();
}

// Returns the live list, not a copy, so edits by the caller act on the groups themselves. With
// storeFirst the managers store their present values before the list is handed out.
GrowArray<PrefGroup*>& SceneApplicationManager::preferenceTree(bool storeFirst)
{
    if (storeFirst)
        storeAllPreferences();
    return preferenceGroups;
}

// Refills the dialog only if it is already open; openToolOptions is the call that opens it.
void SceneApplicationManager::updateToolProperties(int groupId)
{
    TarnDialog* window = toolPropertiesWindow();
    if (!window)
        return;
    PrefGroup* group = getPrefGroup(groupId);
    if (group && window->isOpen())
        window->fillFromGroup(group);
}

// Returns null for an unknown group. A group that was found is returned even when there is no
// dialog to show it in.
PrefGroup* SceneApplicationManager::openToolOptions(int groupId)
{
    PrefGroup* group = getPrefGroup(groupId);
    if (group)
        showInToolProperties(group);
    redrawRequested = true;
    return group;
}

PrefGroup* SceneApplicationManager::openCreateOptions(int groupId)
{
    PrefGroup* group = getPrefGroup(groupId);
    if (group)
        showInCreateProperties(group);
    redrawRequested = true;
    return group;
}

namespace {
void showInDialog(TarnDialog* window, PrefGroup* group)
{
    if (!window)
        return;
    // Filled before it is opened, so the dialog never appears with the previous group's contents.
    // One that is already open just changes its contents.
    window->fillFromGroup(group);
    if (!window->isOpen())
        window->open();
}
} // namespace

void SceneApplicationManager::showInToolProperties(PrefGroup* group)
{
    showInDialog(toolPropertiesWindow(), group);
    redrawRequested = true;
}

void SceneApplicationManager::showInCreateProperties(PrefGroup* group)
{
    showInDialog(createPropertiesWindow(), group);
    redrawRequested = true;
}

// This accessor and those below return null until setToolWindows has supplied a table, so callers
// have to test the result.
TarnDialog* SceneApplicationManager::toolPropertiesWindow() const { return toolWindows ? toolWindows->toolProperties : nullptr; }
TarnDialog* SceneApplicationManager::createPropertiesWindow() const { return toolWindows ? toolWindows->createProperties : nullptr; }
TarnWindow* SceneApplicationManager::brushWindow() const { return toolWindows ? toolWindows->brushEditor : nullptr; }
TarnWindow* SceneApplicationManager::materialsWindow() const { return toolWindows ? toolWindows->materialEditor : nullptr; }
TarnWindow* SceneApplicationManager::sceneEditorWindow() const { return toolWindows ? toolWindows->sceneEditor : nullptr; }
TarnWindow* SceneApplicationManager::numericalWindow() const { return toolWindows ? toolWindows->numericalEditor : nullptr; }
TarnWindow* SceneApplicationManager::sceneInfoWindow() const { return toolWindows ? toolWindows->sceneInfo : nullptr; }
TarnWindow* SceneApplicationManager::keyboardSettingsWindow() const { return toolWindows ? toolWindows->keyboardSettings : nullptr; }
TarnWindow* SceneApplicationManager::buttonSettingsWindow() const { return toolWindows ? toolWindows->buttonSettings : nullptr; }
TarnWindow* SceneApplicationManager::mouseSettingsWindow() const { return toolWindows ? toolWindows->mouseSettings : nullptr; }
TarnDialog* SceneApplicationManager::colorSettingsWindow() const { return toolWindows ? toolWindows->colorSettings : nullptr; }
TarnDialog* SceneApplicationManager::displaySettingsWindow() const { return toolWindows ? toolWindows->displaySettings : nullptr; }
TarnDialog* SceneApplicationManager::generalSettingsWindow() const { return toolWindows ? toolWindows->generalSettings : nullptr; }
TarnWindow* SceneApplicationManager::objectPropertiesWindow() const { return toolWindows ? toolWindows->objectProperties : nullptr; }
TarnWindow* SceneApplicationManager::contextHelpWindow() const { return toolWindows ? toolWindows->contextHelp : nullptr; }
TarnWindow* SceneApplicationManager::tutorialsWindow() const { return toolWindows ? toolWindows->tutorials : nullptr; }

GrowString SceneApplicationManager::imageFileFilter()
{
    return GrowString("Images (*.png *.jpg *jpeg *.bmp *.tga *.gif *.tif *tiff)");
}
