/*
 * Replaces the recent-file entries in a fixed order: find the old ones by command id, take them
 * out of the menu, delete them, then append new ones.
 */
#include "QtWindows/RecentFileEntries.h"

#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"

namespace {

bool isRecentFileEntry(QAction* action)
{
    qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
    if (!command)
        return false;
    int id = command->commandId;
    return (id >= firstRecentFileId && id < firstRecentFileId + recentFileEntryCount) || id == clearFileHistoryId;
}

} // namespace

void rebuildRecentFileEntries(qnCustomMenu* fileMenu, const GrowArray<GrowString>& recentFiles, QObject* owner)
{
    if (!fileMenu)
        return;
    // Every showing makes six entries at most; without deleting the old ones the program
    // would grow by that much each time the File menu opens.
    GrowArray<QAction*> previous;
    // The pointers are gathered before removal, because afterwards the menu's entries no longer
    // lead to the old objects. Deletion comes last, so the menu is not left holding a deleted
    // action.
    for (const MenuEntry& entry : fileMenu->entries)
        if (isRecentFileEntry(entry.action))
            previous.append(entry.action);
    for (int i = 0; i < recentFileEntryCount; i++)
        fileMenu->removeItemsWithId(firstRecentFileId + i);
    fileMenu->removeItemsWithId(clearFileHistoryId);
    for (QAction* action : previous)
        delete action;

    // Eight recent files give five entries and two give two; an empty list adds nothing, not even
    // the clearing entry.
    int shown = recentFiles.count < recentFileEntryCount ? recentFiles.count : recentFileEntryCount;
    for (int i = 0; i < shown; i++) {
        GrowString label = recentFiles[i].elidedPath(30);
        fileMenu->addAction(new qnMenuAction(firstRecentFileId + i, label.cStr(), owner), nullptr);
    }
    if (recentFiles.count > 0)
        fileMenu->addAction(new qnMenuAction(clearFileHistoryId, owner), nullptr);
}
