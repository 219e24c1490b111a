#pragma once
// The dispatcher's routing as data: one row per command id saying which handler runs with
// which arguments, and the small steps every handler of the main table may ask for around
// itself (record the selection, record the added shapes, a long operation, the Tool
// Properties group, a tool window to open, the redraw and scene-changed flags).
//
// Commands of type 0 and 1 use the main table; the first auto-repeat (2), the end of a
// drag or repeat (3) and a key release (4) each have a table of their own. An id without a
// row does nothing. Rows are sorted by id; lookups bisect.

class SceneApplicationManager;
class SceneCommandManager;
class TarnWindow;

// One command as it reached the dispatcher.
struct CommandCall {
    int id = 0;
    const char* text = "";
    int type = 0;
    int x = 0, y = 0;
};

// a and b are the row's own arguments (a view kind, a pixel offset, a group id...).
using CommandHandler = void (*)(SceneCommandManager& manager, const CommandCall& call, int a, int b);
// The application manager's getter of a tool window; null while no window table is set.
using ToolWindowGetter = TarnWindow* (*)(const SceneApplicationManager& application);

// Steps around a handler; a row combines them.
enum CommandMarker : unsigned {
    // Before the handler, the selection goes onto the selection history.
    MarkSelection = 1u << 0,
    // The shapes the handler adds are recorded as one step of the edit history.
    MarkAddShapes = 1u << 1,
    // The handler runs inside the application's long-operation bracket.
    MarkLong = 1u << 2,
    // Afterwards the command manager asks for a redraw.
    MarkRedraw = 1u << 3,
    // Afterwards the command manager reports a scene change.
    MarkChanged = 1u << 4,
};

struct CommandRow {
    int id;
    // Null for rows that only open a window or raise a flag.
    CommandHandler handler;
    int a, b;
    unsigned markers;
    // Shown in an open Tool Properties window before the handler runs; 0 none.
    int propertiesGroup;
    // Opened before the handler runs; null none.
    ToolWindowGetter window;
    // A bool setting the row inverts before its handler runs; null none.
    bool* toggledSetting;
};

struct CommandTable {
    const CommandRow* rows;
    int count;

    // The row of id; null when the table has none.
    const CommandRow* find(int id) const;
};

// Types 0 and 1 (and any type outside 0-4).
const CommandTable& mainCommandTable();
const CommandTable& repeatStartCommandTable(); // type 2
const CommandTable& dragEndCommandTable();     // type 3
const CommandTable& keyReleaseCommandTable();  // type 4

// Runs one row for the call on the dispatching manager, with the row's markers in this
// order: properties group, selection record, added-shapes record opened, long operation
// begun, window opened, setting inverted, handler, long operation ended, added shapes
// refreshed and recorded, redraw flag, scene-changed flag.
void runCommandRow(SceneCommandManager& manager, const CommandRow& row, const CommandCall& call);

// Whether the command only opens the options window of a tool or a primitive: such a
// command is never the one Repeat runs or a changed option remakes.
bool opensOptionsWindow(int id);

// What a row runs, as a short name: its handler's operation ("?" for a handler not named
// yet); for a row without a handler "open" when it opens a window, "toggle" when it
// inverts a setting, "" when it only raises flags.
const char* commandOperation(const CommandRow& row);
