#pragma once
// The File menu's tail: the five newest recent files (ids 100010 to 100014, labelled with
// the path shortened to 30 characters) and "Clear File History" (100116), made afresh
// before every showing. The entries of the last showing are taken out and deleted, so the
// menu and its owner do not collect them.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class QObject;
class qnCustomMenu;

constexpr int firstRecentFileId = 100010;
constexpr int recentFileEntryCount = 5;
constexpr int clearFileHistoryId = 100116;

// recentFiles: newest first. The new entries are children of owner.
void rebuildRecentFileEntries(qnCustomMenu* fileMenu, const GrowArray<GrowString>& recentFiles, QObject* owner);
