/*
 * Turns command ids into their texts and names back into ids through one constant table, and sorts
 * ids into kinds by fixed numbers. Every text lookup bisects the table for its id; the two labels
 * fall back to the display name, and an id with no entry gives an empty string. The way back from
 * a name walks a range of ids and bisects for each. The kind tests at the end never read the
 * table, so an id can pass them without having any text.
 */
#include "Base/CommandNames.h"

#include <algorithm>
#include <cstring>

namespace {

struct CommandText {
    int id;
    const char* name;
    const char* menuLabel;   // null: the display name
    const char* buttonLabel; // null: the display name
    const char* description;
};

// Sorted by id, so lookups can bisect.
const CommandText commandTable[] = {
#include "Base/CommandTable.inc"
};

const int commandCount = int(sizeof(commandTable) / sizeof(commandTable[0]));

const CommandText* findCommand(int id)
{
    const CommandText* end = commandTable + commandCount;
    const CommandText* it = std::lower_bound(commandTable, end, id,
                                             [](const CommandText& c, int key) { return c.id < key; });
    // lower_bound stops at the first id not below the key, which need not be the key: with entries
    // 5 and 8, asking for 6 lands on 8. Hence the second comparison.
    return (it != end && it->id == id) ? it : nullptr;
}

int searchNames(int first, int last, const char* name)
{
    // Ids missing from the table are skipped. The walk goes upwards, so the lowest id would win if
    // two names were equal.
    for (int id = first; id <= last; id++) {
        const CommandText* c = findCommand(id);
        if (c && std::strcmp(c->name, name) == 0)
            return id;
    }
    return -1;
}

} // namespace

const char* commandName(int id)
{
    const CommandText* c = findCommand(id);
    return c ? c->name : "";
}

const char* commandMenuLabel(int id)
{
    const CommandText* c = findCommand(id);
    if (!c)
        return "";
    return c->menuLabel ? c->menuLabel : c->name;
}

const char* commandButtonLabel(int id)
{
    const CommandText* c = findCommand(id);
    if (!c)
        return "";
    return c->buttonLabel ? c->buttonLabel : c->name;
}

const char* commandDescription(int id)
{
    const CommandText* c = findCommand(id);
    return c ? c->description : "";
}

int commandIdFromName(const char* name)
{
    // An empty name would otherwise match the first unnamed id; a stored command that
    // lost its name must read as unknown, not as some other command.
    if (!name || !name[0])
        return -1;
    int id = searchNames(0, 305, name);
    if (id < 0)
        id = searchNames(9000, 9016, name);
    return id;
}

GrowArray<int> sortedCommandIds(bool withMouseCommands)
{
    GrowArray<int> named;
    // An id without an entry has the name "", so its first character can be read without a null
    // check and filters out the gaps.
    for (int id = 0; id <= 305; id++)
        if (commandName(id)[0])
            named.append(id);
    if (withMouseCommands)
        for (int id = 9001; id <= 9016; id++)
            if (commandName(id)[0])
                named.append(id);
    // Display names are unique, so the order is fully determined.
    std::sort(named.begin(), named.end(),
              [](int a, int b) { return std::strcmp(commandName(a), commandName(b)) < 0; });
    GrowArray<int> result;
    for (int id : named)
        result.append(id);
    return result;
}

bool isCommandId(int id)
{
    // The cast turns a negative id into a huge value, -1 into 4294967295, so one comparison checks
    // both ends of the range.
    return unsigned(id) <= 305u;
}

bool isViewNavigationCommand(int id)
{
    return id >= 9011 && id <= 9014;
}

bool isRecreateUVsCommand(int id)
{
    return id == 248 || id == 276 || id == 277 || id == 278;
}

bool isCreationCommand(int id)
{
    return id == 2 || (id >= 102 && id <= 112) || id == 192;
}

bool isAllowedInUVSpace(int id)
{
    // Refused first, so the list below need not repeat 2, 102-112 or 192.
    if (isCreationCommand(id))
        return false;
    switch (id) {
    case 3: case 37: case 39: case 41: case 44: case 45: case 46: case 47: case 48: case 50:
    case 59: case 60: case 61: case 62: case 66: case 67: case 71: case 72: case 88:
    case 143: case 178: case 231: case 239: case 245: case 275: case 100117:
        return false;
    default:
        return true;
    }
}

bool isRepeatableCommand(int id)
{
    if (id > 306)
        return false;
    return id != 68 && id != 69 && id != 150 && id != 181;
}
