#pragma once
// The program's one main window. Its constructor builds and starts the whole system in a
// fixed order: image loader, platform window services, status bar, viewport widget, the
// scene controller with its managers, the file-open filter, the tool-window table, the
// user folder, the controller's start, cursors, menus and toolbar; last it opens the scene
// named on the command line. Afterwards it keeps what the Qt side needs later: the
// platform window services and the viewport widget reach the controller, the Custom
// Primitives menu, the context-help window and the context popups through it.
//
// The menu slots, the context popup and the enabling of the entries live in a source file
// of their own; the meta-object code is compiled into qtApplicationWindow.cpp.

#include "Base/GrowArray.h"
#include "QtWindows/UserFolderSeeding.h"
#include "QtWindows/qnCustomMenu.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QCloseEvent;
class QMouseEvent;
class QPaintEvent;
class QShowEvent;
class SceneController;
class qnCustomFilesMenu;
class qnCustomizedDialogTarnWindow;
class qnHelpWindow;
class qtTarnApplicationWindow;
class qtTarnGLWidget;
struct ToolWindowTable;

class qtApplicationWindow : public QMainWindow {
    Q_OBJECT
public:
    // The one main window; null until the constructor starts and after it is destroyed.
    static qtApplicationWindow* staticApplicationWindow;

    // programFolder is the folder of the running executable (never derived from argv[0],
    // which misleads when the program is started through a link or PATH): the shared data
    // are found from it and it is the controller's start path. argv[1] is opened when
    // argc is 2.
    // The folder as the system's bytes, so an installation under a name that is not valid
    // text finds its shared data; the QString form encodes with the file-name codec.
    qtApplicationWindow(int argc, char** argv, const QByteArray& programFolder);
    qtApplicationWindow(int argc, char** argv, const QString& programFolder);
    // Frees the buffers of the two menu lists and detaches the progress reporter and
    // staticApplicationWindow from the window; Qt deletes the child widgets.
    ~qtApplicationWindow() override;

    // Pops up the context popup of the current space and selection mode at the cursor.
    void showContextMenu();
    // Enables every entry of every menu and sets the window title; once, at start-up.
    void enableMenus();

    // One options window of the tool-window table, titled by the command's name and given
    // the preference group of that id; with presets it offers "Load", "Save" and a list of
    // preset files.
    qnCustomizedDialogTarnWindow* createCustomizedDialog(int commandId, bool withPresets);

    // ---- Menu building (qtApplicationWindowMenus.cpp)
    // The 41 menus in creation order into allMenus, contextMenus and the menu members,
    // each wired to the five menu slots; the ten top menus on the bar; then every entry,
    // bound to the managers' variables. Once, after the controller has started.
    void buildMenus(qnCustomMenuBar* bar);

    SceneController* sceneController = nullptr;     // owned, never freed
    qtTarnApplicationWindow* platformWindow = nullptr; // never freed
    qtTarnGLWidget* glWidget = nullptr;              // the central widget
    ToolWindowTable* toolWindows = nullptr;          // never freed
    qnHelpWindow* contextHelpWindow = nullptr;       // slot 14 of the table; null until it exists
    qnCustomMenu* fileMenu = nullptr;                // 100124 "File"
    qnCustomFilesMenu* customPrimitivesMenu = nullptr; // 100145 "Custom Primitives"
    qnCustomMenu* objectPopup = nullptr;   // 100135 model space, object mode
    qnCustomMenu* facePopup = nullptr;     // 100137 model space, face mode
    qnCustomMenu* edgePopup = nullptr;     // 100138 model space, edge mode
    qnCustomMenu* vertexPopup = nullptr;   // 100139 model space, vertex mode
    qnCustomMenu* multiPopup = nullptr;    // 100136 multi mode, and any other mode
    qnCustomMenu* uvObjectPopup = nullptr; // 100140 UV space, object mode
    qnCustomMenu* uvFacePopup = nullptr;   // 100141 UV space, face mode
    qnCustomMenu* uvEdgePopup = nullptr;   // 100142 UV space, edge mode
    qnCustomMenu* uvVertexPopup = nullptr; // 100143 UV space, vertex mode
    // The nine popups, 100135 to 100143.
    GrowArray<qnCustomMenu*> contextMenus;
    // Every custom menu in creation order (not owned through the list: Qt children).
    GrowArray<qnCustomMenu*> allMenus;

    // The folder of the executable, as given (the system's bytes).
    QByteArray programFolder;
    // What the user-folder seeding did; a failure is shown on the status bar.
    UserFolderSeeding seeding;

signals:
    // Emitted at every mouse release over the window; nothing connects to it.
    void refreshDialogs();

public slots:
    // Runs the entry's command (type 0, no text, position 0, 0).
    void menuTriggered(QAction* action);
    // Shows the entry's command in the context-help window.
    void menuHovered(QAction* action);
    void menuClosed();
    // Check marks, shortcut texts, and for the File menu the recent files.
    void menuAboutToShow(qnCustomMenu* which);
    // The key pressed over an entry becomes its command's shortcut.
    void assignShortcut(qnCustomMenu* menuFrom, int comID, int key, int mod);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Closes only when the controller agrees (it may ask to save the scene).
    void closeEvent(QCloseEvent* event) override;
    // Exposure of the window on the screen: the first showing starts watching for it.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes or completes the user folder from the seed beside the program.
    void seedTheUserFolder();

    bool watchesExposure = false;
};
