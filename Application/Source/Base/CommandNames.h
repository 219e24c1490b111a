#pragma once
// The command vocabulary: every user action is a command id (comID) with a display name,
// a menu label, a button label and a one-sentence description. Settings store commands
// by display name, so the names are unique and must never change.
//
// Id ranges: 0-305 the commands of menus, shortcuts, mouse bindings and buttons (306 names
// nothing); 307 and 308 test commands; 9001-9014 mouse-only commands; 100000-100146 (with
// gaps) options dialogs, menu titles and four further commands; 200000-299999 entries of
// the custom files menu, which have no texts here.

#include "Base/GrowArray.h"

using comID = int;

// Texts are constant and live for the whole run; an id without a text of a kind gives "",
// never a null pointer.
const char* commandName(int id);
// The id's own menu label, else its display name.
const char* commandMenuLabel(int id);
// The id's own button label, else its display name.
const char* commandButtonLabel(int id);
const char* commandDescription(int id);

// The id whose display name equals name exactly (case counts), searching 0-305 and then
// 9000-9016 only; -1 when none matches. A null or empty name gives -1.
int commandIdFromName(const char* name);

// The named ids of 0-305 (and of 9001-9016 with withMouseCommands) in strcmp order of
// their display names.
GrowArray<int> sortedCommandIds(bool withMouseCommands);

// True exactly for 0-305.
bool isCommandId(int id);
// True exactly for 9011-9014 (pan, zoom, rotate and three-button view manipulation).
bool isViewNavigationCommand(int id);
// True exactly for 248, 276, 277 and 278.
bool isRecreateUVsCommand(int id);
// True for Array (2), the primitives 102-112 and Add Light (192).
bool isCreationCommand(int id);
// False for the creation commands and the commands that change topology; true otherwise.
bool isAllowedInUVSpace(int id);
// False above 306 and for Undo, Redo, No Function and Repeat; true otherwise.
bool isRepeatableCommand(int id);
