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
struct PreferenceSource;
class QByteArray;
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
    // Live state into the tree: shortcuts, button pages, window states, dialog folders,
    // the default material, the units.
    void storePreferences() override;
    // The tree into the live state: colours, shortcuts, button pages, window states,
    // dialog folders, the default material, the units.
    void loadPreferences() override;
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
    // ==== File commands (Files/OpenScene.cpp, Files/SaveScene.cpp, Files/RecentFiles.cpp)
    // True when the scene may be given up: unmodified, No, or Yes and a save that worked.
    bool askSaveChanges();
    void newScene();
    // An empty path asks for one. The file is read aside first: a failed read leaves the
    // scene, the file name and the recent files as they were. A damaged file opens
    // untitled and modified. True when the whole file was opened and made current.
    bool openScene(const GrowString& path, bool addToRecentFiles);
    // Writes the current file in place; without one, or when that fails, the "Save Scene"
    // dialog. True when the scene is saved.
    bool saveScene();
    // An empty path asks for one ("Export Scene" for an export). A failure is told in the
    // status line and changes nothing; lastSaveFailure keeps the text.
    bool saveSceneAs(const GrowString& path, bool addToRecentFiles, bool makeCurrent, bool selectedOnly,
                     bool exportOnly, const GrowString& suggestedName);
    // Adds a chosen file's objects to the scene; the caller records them for undo.
    bool loadIntoScene();
    bool saveSelection();
    // Opens the newest autosave, untitled and modified, so a Save asks for a name.
    void revertToAutosave();
    void saveScreenshot();
    // Removes the entries equal to path, then puts it first.
    void addRecentFile(const GrowString& path);
    // The first five recent files into group 100010 and back.
    void storeRecentFiles();
    void loadRecentFiles();
    // The status text of the last failed saveSceneAs.
    GrowString lastSaveFailure;

    // ==== Autosave and incremental save (Files/Autosave.cpp, Files/IncrementalSave.cpp)
    // The clock autosave reads, in seconds; std::time unless a test sets its own.
    static std::time_t (*autosaveClock)();
    // Runs the autosave test after every command.
    void commandExecuted(int commandId, int commandType) override;
    // Writes save0.tnb in the user folder's "Autosaves/" when more than the set minutes
    // have passed since the last attempt; the older ones shift up, ten are kept.
    void autosaveIfDue();
    // Saves beside the current file under the next free number and makes that current.
    bool saveIncremental();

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

    // ==== The preference file and the layout file (PreferenceFile.cpp) ====
    // The kind code of a file's type word: "int" 0, "bool" 2, "float" 4, "choice" 6,
    // "string" 8, "point" 16, "color" 10; -1 for any other word (case matters).
    static int preferenceTypeCode(const GrowString& word);
    // Writes the groups that hold items, aside and then renamed into place. False (with
    // the reason when asked) when the file could not be written; the old file stays.
    bool writePreferenceFile(const GrowArray<PrefGroup*>& groups, const GrowString& path, GrowString* reason = nullptr);
    // The next element of the source as key and value tokens, two per word; false at the
    // end (an element the file ends inside is dropped).
    static bool readPreferenceElement(PreferenceSource& source, GrowArray<GrowString>& tokens);
    // Reads the file into the tree; only the allowed groups when the list is not empty.
    // False when the file cannot be opened or is refused (too large, not a regular file).
    bool readPreferenceFile(const GrowString& path, const GrowArray<PrefGroup*>& allowed);
    // The whole file, when it can be had: a regular file of at most 16 MB. Anything but a
    // missing file is told in the status line.
    bool readPreferenceBytes(const GrowString& path, QByteArray& bytes);
    // The same on text already in memory (the fuzz entry and the file reader share it).
    // The number of allowed groups the text named.
    int readPreferenceText(const char* text, int64_t length, const GrowArray<PrefGroup*>& allowed, const GrowString& origin);
    // Start-up: every mouse slot free, then the settings file. Always true.
    bool readPreferenceFiles();
    // Close: the whole tree into the settings file, then the layout file; true when both
    // were written. A file that could not be written gives false and the reason; a window
    // without a layout writes no layout file and gives false without a reason.
    bool writePreferenceFiles(GrowString* reason = nullptr);
    // The layout file's bytes to the main window; false for a missing or empty file.
    bool readWindowLayout(const GrowString& path);
    // The main window's layout bytes, written aside; false for an empty layout.
    bool writeWindowLayout(const GrowString& path, GrowString* reason = nullptr);
    // userFolder + "Preferences/".
    GrowString preferencesFolder() const;

    // ==== Presets (PreferencePresets.cpp) ====
    void saveKeyboardSettings();
    void saveButtonSettings();
    void saveMouseSettings();
    void saveGroupSettings(int groupId);
    // Every group but the tool-window states.
    void saveAllSettings();
    void loadKeyboardSettingsFile(const GrowString& path);
    void loadButtonSettingsFile(const GrowString& path);
    void loadMouseSettingsFile(const GrowString& path);
    void loadKeyboardSettings();
    void loadButtonSettings();
    void loadMouseSettings();
    bool loadGroupSettings(int groupId);
    void loadAllSettings();

    // ==== Keyboard shortcuts (KeyboardShortcuts.cpp) ====
    // The first shortcut of the command; false and nothing written when it has none.
    bool shortcutOfCommand(int commandId, int* key, int* modifierCode) const;
    // Gives the command the combination (key -1: removes the command's shortcut), asking
    // first when the combination is taken or is the command's own.
    void assignShortcut(int commandId, int key, int modifierCode);
    // Earlier entries win: no two share a combination, no command has two.
    void removeDuplicateShortcuts();
    // The shortcut list into group 116, one "KeyCommand <id>" item each.
    void storeShortcuts();
    // The shortcut list from group 116.
    void loadShortcuts();

    // ==== Interface state kept in the tree (InterfaceState.cpp) ====
    void storeWindowStates();
    void readWindowStates();
    void storeButtonPages();
    // Image files not found where stored are looked for in baseFolder, then in
    // "Preferences/Buttons/".
    void readButtonPages(const GrowString& baseFolder);
    void storeDefaultMaterial();
    void readDefaultMaterial();
    void applyColorSettings(bool materialOnly);
    void storeUnitSettings();
    void applyUnitSettings();

    // ==== File dialogs (FileDialogs.cpp) ====
    // The label of a scene file extension; "Not Found" for any other.
    static GrowString fileTypeLabel(const GrowString& extension);
    // Append (extension, label) pairs.
    static void sceneOpenFilters(GrowArray<GrowString>& list);
    static void sceneSaveFilters(GrowArray<GrowString>& list);
    static void imageOpenFilters(GrowArray<GrowString>& list);
    static void imageSaveFilters(GrowArray<GrowString>& list);
    // The chosen path, empty when cancelled; without a start folder the dialog starts
    // where the last one of the same title ended.
    GrowString askOpenFileName(const GrowString& title, const GrowArray<GrowString>& types, const GrowString& startFolder);
    GrowString askSaveFileName(const GrowString& title, const GrowArray<GrowString>& types, const GrowString& startFolder,
                               const GrowString& suggestedName);
    void storeDialogFolders();
    void loadDialogFolders();

private:
    // The item of an existing or newly made group; null when the group lacks it.
    OptionsValue* findOrCreate(int groupId, const char* name);
    void clearAllNeedsRedraw();
    static void refreshOpen(const GrowArray<TarnWindow*>& windows);
};
