#pragma once
// The sixth scene manager and the core's one door to the main window and the tool
// windows: it sends commands, shows messages and questions, sets the window title, runs
// the refresh cycle after every command and event, refreshes the tool windows that asked
// for it once per frame, and owns the preference tree with its typed getters
// (PreferenceTree.cpp), the input bindings and the user folder.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Managers/SceneManager.h"

#include <ctime>

class OptionsValue;
class PrefGroup;
class TarnApplicationWindow;
class TarnDialog;
class TarnWindow;
class UnitConverter;
struct InputBindings;
struct ToolWindowTable;

// The last folder a file dialog of that title used.
struct DialogFolder {
    GrowString title;
    GrowString folder;
};

class SceneApplicationManager : public SceneManager {
public:
    TarnApplicationWindow* applicationWindow = nullptr; // not owned
    ToolWindowTable* toolWindows = nullptr;             // not owned; null until setToolWindows
    // Scene Info, Object Properties, Scene Editor.
    GrowArray<TarnWindow*> selectionWindows;
    // Numerical Editor.
    GrowArray<TarnWindow*> numericalWindows;
    // Scene Editor, Material Editor.
    GrowArray<TarnWindow*> objectWindows;
    // The sixteen tool windows in table order.
    GrowArray<TarnWindow*> allWindows;
    std::time_t lastAutosaveTime = 0;
    // The scene being edited; empty for a new scene.
    GrowString currentFileName;
    bool objectWindowsNeedUpdate = false;
    bool numericalWindowNeedsUpdate = false;
    bool selectionWindowsNeedUpdate = false;
    // The main window's saved geometry, bound to the items of "Window Options". Before a
    // preference file gives them values the window opens at the origin, 1024 x 768.
    int windowX = 0, windowY = 0;
    int windowWidth = 1024, windowHeight = 768;
    bool windowMaximized = false;
    // Newest first.
    GrowArray<GrowString> recentFiles;
    GrowArray<DialogFolder> dialogFolders;
    // Made by the constructor, never freed.
    InputBindings* bindings = nullptr;
    // The preference tree: groups appended, never removed or freed.
    GrowArray<PrefGroup*> preferenceGroups;
    // The user's home folder + "/.tarn/2.3-x64/".
    GrowString userFolder;
    // The folder the program started from.
    GrowString startUpFolder;

    // The base interface colours, r, g, b, a.
    static float color_window[4];
    static float color_window_light[4];
    static float color_window_dark[4];
    static float color_text[4];
    static float color_highlight[4];
    static float color_window_titlebar[4];
    static float color_window_titletext[4];
    // The program's one length converter (metres, scale 1 at start); the number fields of
    // the windows share it.
    static UnitConverter* unitConverter;
    // In the user folder's "Preferences/": the preference tree and the main window's layout.
    static const char* const settingsFileName;
    static const char* const layoutFileName;

    // Creates the shared polygon tessellator; the tree stays empty until buildPreferences.
    SceneApplicationManager(TarnApplicationWindow* window, const GrowString& startFolder);
    // Frees its own lists and strings; the groups, the bindings and the windows live on.
    ~SceneApplicationManager() override;

    // Keeps the table and builds the four window lists; once, before startUp.
    void setToolWindows(ToolWindowTable* table);

    // Fits the saved geometry to the screen, applies it, then loads the preferences.
    void startUp() override;
    // Stores the preferences and the main window's last normal geometry.
    void shutDown() override;
    // Refreshes, once per frame, the open tool windows whose update was asked for.
    void drawSceneOverlay() override;

    // ---- The main window's services
    bool sendCommand(int commandId, const char* text, int sourceKind, int x, int y);
    void showCommandHelp(int commandId);
    void openOnlineManual();
    void closeMainWindow();
    void setCursorShape(int kind);
    void showContextMenu();
    // 1 Yes (or OK), 0 No, 2 Cancel or a closed box; only 1 means consent.
    int messageBox(const GrowString& text, bool okOnly);
    // Kind 0 the status line, 3 a box with one "OK" button, any other kind nothing.
    void showMessage(const GrowString& text, int kind);
    void setCurrentFileName(const GrowString& fileName);
    // The file name of the scene behind the product title.
    void updateWindowTitle();

    // ---- Redrawing and the refresh cycle
    // The display's scene change, then a redraw at once.
    void refreshScene();
    void redrawViewport();
    // After every command and viewport event: the managers' scene changes are handled in
    // list order and the view redrawn at most once.
    void refreshManagers();
    void requestObjectWindowsUpdate() { objectWindowsNeedUpdate = true; }
    void requestSelectionWindowsUpdate() { selectionWindowsNeedUpdate = true; }
    void requestNumericalWindowUpdate() { numericalWindowNeedsUpdate = true; }
    // Every shape of the scene (hidden, locked, instances, lights and texture shapes
    // included) loses its faces of fewer than three corners. Always true.
    bool removeDegenerateFaces();
    // An entry of a file-list menu: the file is added to the scene as one undoable step;
    // a failed or damaged read is told in the status line. (Built with the scene files.)
    void loadFileIntoScene(const GrowString& path);

    // Hooks around the subdivision commands; nothing to do yet.
    void beginLongOperation() {}
    void endLongOperation() {}

    // ---- Preferences of all managers
    void storeAllPreferences();
    void loadAllPreferences();
    // The tree, after storing every manager's state into it when asked.
    GrowArray<PrefGroup*>& preferenceTree(bool storeFirst);
    InputBindings* inputBindings() { return bindings; }

    // ---- Shortcut and mouse-binding look-ups (InputLookups.cpp)
    // The command of the first shortcut with that key and modifier code; -1 when none.
    int findShortcut(int key, int modifierCode) const;
    // The command bound to a button (0-4), wheel (5, 6) or double-click (7-11) code under
    // the viewport's modifier code; modifiers without a place of their own (7, 8) read the
    // place without modifiers; -1 for other codes and for a free slot.
    int findMouseBinding(int buttonCode, int modifierCode) const;

    // ---- Options windows
    // Fills the Tool Properties window from the group while it is open.
    void updateToolProperties(int groupId);
    PrefGroup* openToolOptions(int groupId);
    PrefGroup* openCreateOptions(int groupId);
    void showInToolProperties(PrefGroup* group);
    void showInCreateProperties(PrefGroup* group);

    // ---- The tool windows; each null while no table has been set
    TarnDialog* toolPropertiesWindow() const;
    TarnDialog* createPropertiesWindow() const;
    TarnWindow* brushWindow() const;
    TarnWindow* materialsWindow() const;
    TarnWindow* sceneEditorWindow() const;
    TarnWindow* numericalWindow() const;
    TarnWindow* sceneInfoWindow() const;
    TarnWindow* keyboardSettingsWindow() const;
    TarnWindow* buttonSettingsWindow() const;
    TarnWindow* mouseSettingsWindow() const;
    TarnDialog* colorSettingsWindow() const;
    TarnDialog* displaySettingsWindow() const;
    TarnDialog* generalSettingsWindow() const;
    TarnWindow* objectPropertiesWindow() const;
    TarnWindow* contextHelpWindow() const;
    TarnWindow* tutorialsWindow() const;

    // The filter of the image choosers of the brush, material and button windows.
    static GrowString imageFileFilter();
    // The user folder for a home folder: home + "/.tarn/2.3-x64/". Without a home (null or
    // empty) the password database's entry for the user gives it; failing that, the
    // temporary folder, so nothing is ever written under the file system's root.
    static GrowString userFolderFor(const char* home);

    // ==== The preference tree (PreferenceTree.cpp) ====
    // Creates the built-in groups with their items; once, before anything reads the tree.
    void buildPreferences();
    // The first group with the id; a new empty group (named by the id's display name,
    // accepting unknown items) at the end of the tree when there is none. Never null.
    PrefGroup* getPrefGroup(int groupId);
    // The item; OptionsValue::staticValue for an id without a group (nothing is created),
    // null for a name the group lacks.
    OptionsValue* getOption(int groupId, const char* name);
    // The getters never fail: a missing item answers 0, false, 0.0, "" or null. All but
    // getOption and getBoolOptionPointer create a missing group.
    bool* getBoolOptionPointer(int groupId, const char* name);
    float getFloatOption(int groupId, const char* name);
    // For a choice, the chosen index.
    int getIntOption(int groupId, const char* name);
    bool getBoolOption(int groupId, const char* name);
    GrowString getStringOption(int groupId, const char* name);
    // "" when the chosen index is outside the choices.
    GrowString getChoiceOptionText(int groupId, const char* name);
    int* getIntOptionPointer(int groupId, const char* name);
    float* getFloatOptionPointer(int groupId, const char* name);

private:
    // The item of an existing or newly made group; null when the group lacks it.
    OptionsValue* findOrCreate(int groupId, const char* name);
    void clearAllNeedsRedraw();
    static void refreshOpen(const GrowArray<TarnWindow*>& windows);
};
