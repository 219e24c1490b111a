// The main window's menus: building them from the menu table, and the slots that turn
// their signals into commands, check marks, recent files and shortcut assignments.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/CommandNames.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/MenuEntryStates.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/RecentFileEntries.h"
#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnCustomizedDialog.h"
#include "QtWindows/qnHelpWindow.h"
#include "QtWindows/qnMenuAction.h"

#include <QCursor>
#include <QMouseEvent>

// Works through a local MenuTree: createMenus makes the menus, the members then copy the pointers
// the tree holds, and fillMenus adds the entries last. The tree is gone when the method returns,
// so a menu that a slot needs later must be copied out here.
void qtApplicationWindow::buildMenus(qnCustomMenuBar* bar)
{
    SceneManagers* managers = sceneController ? sceneController->getManagers() : nullptr;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    MenuTree tree;
    // Without a controller or managers the menus are still made, with an empty folder here and
    // default bindings in fillMenus below.
    tree.createMenus(this, application ? application->userFolder : GrowString());
    allMenus = tree.allMenus;
    contextMenus = tree.contextMenus;
    fileMenu = tree.fileMenu;
    customPrimitivesMenu = tree.customPrimitivesMenu;
    objectPopup = tree.menu(ObjectPopup);
    multiPopup = tree.menu(MultiPopup);
    facePopup = tree.menu(FacePopup);
    edgePopup = tree.menu(EdgePopup);
    vertexPopup = tree.menu(VertexPopup);
    uvObjectPopup = tree.menu(UVObjectPopup);
    uvFacePopup = tree.menu(UVFacePopup);
    uvEdgePopup = tree.menu(UVEdgePopup);
    uvVertexPopup = tree.menu(UVVertexPopup);

    // Wired before any entry exists; entries added later report through the same signals.
    for (qnCustomMenu* menu : allMenus) {
        // These connections name signals and slots as text, which Qt matches at run time: a
        // changed signature still compiles, and the connection then fails with no more than a
        // warning.
        connect(menu, SIGNAL(triggered(QAction*)), this, SLOT(menuTriggered(QAction*)));
        connect(menu, SIGNAL(hovered(QAction*)), this, SLOT(menuHovered(QAction*)));
        connect(menu, SIGNAL(aboutToShowSelf(qnCustomMenu*)), this, SLOT(menuAboutToShow(qnCustomMenu*)));
        connect(menu, SIGNAL(assignShortcut(qnCustomMenu*, int, int, int)), this,
                SLOT(assignShortcut(qnCustomMenu*, int, int, int)));
        connect(menu, SIGNAL(menuClosed()), this, SLOT(menuClosed()));
    }
    if (bar)
        tree.addTopMenus(bar);
    tree.fillMenus(this, managers ? MenuBindings::ofManagers(*managers) : MenuBindings());
}

void qtApplicationWindow::menuTriggered(QAction* action)
{
    // qobject_cast gives null for an action that is not a qnMenuAction, so such an action runs no
    // command from here.
    qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
    if (command && sceneController)
        sceneController->doCommand(command->commandId, "", 0, 0, 0);
}

void qtApplicationWindow::menuHovered(QAction* action)
{
    qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
    if (command && contextHelpWindow)
        contextHelpWindow->showCommandHelp(command->commandId);
}

// Closing a menu changes nothing, but the slot has to exist because buildMenus connects to it by
// name.
void qtApplicationWindow::menuClosed() {}

void qtApplicationWindow::menuAboutToShow(qnCustomMenu* which)
{
    if (!which)
        return;
    refreshEntryStates(which);
    SceneManagers* shown = sceneController ? sceneController->getManagers() : nullptr;
    if (SceneApplicationManager* application = shown ? shown->applicationManager : nullptr) {
        for (QAction* action : which->actionList()) {
            qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
            int key = 0, modifiers = 0;
            if (command && application->shortcutOfCommand(command->commandId, &key, &modifiers))
                command->shortcutText = menuShortcutText(key, modifiers);
        }
    }
    // The argument is not null at this point, so a fileMenu or customPrimitivesMenu that is still
    // null cannot match it.
    if (which == fileMenu) {
        SceneManagers* managers = sceneController ? sceneController->getManagers() : nullptr;
        if (managers && managers->applicationManager)
            rebuildRecentFileEntries(fileMenu, managers->applicationManager->recentFiles, this);
    }
    if (which == customPrimitivesMenu)
        customPrimitivesMenu->rebuild();
}

void qtApplicationWindow::assignShortcut(qnCustomMenu* menuFrom, int comID, int key, int mod)
{
    // The menu shows its entries' current shortcut texts again, and shows itself again in
    // case a question about the key closed it.
    if (!menuFrom)
        return;
    SceneManagers* managers = sceneController ? sceneController->getManagers() : nullptr;
    // A key of -1 is passed on with modifier code 0, whatever mod holds; for other keys Qt's
    // modifier bits are first turned into the program's own code.
    if (managers && managers->applicationManager)
        managers->applicationManager->assignShortcut(comID, key, key == -1 ? 0 : modifierCodeFromQt(mod));
    menuAboutToShow(menuFrom);
    menuFrom->show();
}

void qtApplicationWindow::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit refreshDialogs();
}

void qtApplicationWindow::showContextMenu()
{
    qnCustomMenu* popup = multiPopup;
    SceneManagers* managers = sceneController ? sceneController->getManagers() : nullptr;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    // contextPopupRef gives a position in allMenus, which is used only when the list holds exactly
    // MenuCount menus. Otherwise, or without a selection manager, multiPopup stands; before
    // buildMenus that is null as well and nothing pops up.
    if (selection && allMenus.count == MenuCount)
        popup = allMenus[contextPopupRef(selection->currentSpace(), selection->selectionMode)];
    if (popup)
        popup->popupAt(QCursor::pos());
}

void qtApplicationWindow::enableMenus()
{
    enableMenuEntries(allMenus);
    SceneManagers* managers = sceneController ? sceneController->getManagers() : nullptr;
    if (managers && managers->applicationManager)
        managers->applicationManager->updateWindowTitle();
}

// Call it only once sceneController is set, since the managers and the preference group are both
// fetched through it. The dialog is built first and given its group afterwards; if the controller
// has no group for commandId, the dialog comes without one. The caller gets the adapter, not the
// dialog it wraps.
qnCustomizedDialogTarnWindow* qtApplicationWindow::createCustomizedDialog(int commandId, bool withPresets)
{
    qnCustomizedDialog* dialog =
        new qnCustomizedDialog(this, GrowString(commandName(commandId)), sceneController->getManagers(), withPresets);
    qnCustomizedDialogTarnWindow* adapter = new qnCustomizedDialogTarnWindow(dialog);
    if (PrefGroup* group = sceneController->getPrefGroup(commandId))
        dialog->setPrefGroup(group);
    return adapter;
}
