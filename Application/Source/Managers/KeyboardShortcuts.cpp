// Keyboard shortcuts: assigning them with their questions, keeping at most one per
// command and per key combination, and carrying them in group 116 of the preference tree
// as "KeyCommand <command id>" items holding "<key> <modifier code>".
#include "Base/CommandNames.h"
#include "Base/FormatString.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/SaturatingInt.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"


namespace {

// Works on one shared list, bindings->shortcuts, in which earlier entries take precedence. New
// assignments go to the front, and a clean-up pass drops later entries that clash with earlier
// ones. The pass runs after each assignment, before storing and after loading, so the list is free
// of clashes whenever one of these returns.
constexpr int keyboardGroup = 116;

// A decimal word of a stored shortcut, cut to an int; 0 when it is no number.
int wordNumber(const GrowString& word) { return saturatingInt(word.toDouble()); }

} // namespace

// Either pointer may be null when the caller does not need that value. When the command has no
// shortcut, the result is false and both targets are left untouched.
bool SceneApplicationManager::shortcutOfCommand(int commandId, int* key, int* modifierCode) const
{
    for (const KeyShortcut& shortcut : bindings->shortcuts) {
        if (shortcut.commandId == commandId) {
            if (key)
                *key = shortcut.key;
            if (modifierCode)
                *modifierCode = shortcut.modifierCode;
            return true;
        }
    }
    return false;
}

// Gives the command this combination after asking where something would be lost. Key -1 asks for
// removal, and so does a combination the command already holds, so assigning the same one twice
// offers to take it away. Any answer other than 1 keeps the existing assignments.
void SceneApplicationManager::assignShortcut(int commandId, int key, int modifierCode)
{
    GrowArray<KeyShortcut>& list = bindings->shortcuts;
    const KeyShortcut* holder = nullptr;
    for (const KeyShortcut& shortcut : list)
        if (shortcut.key == key && shortcut.modifierCode == modifierCode) {
            holder = &shortcut;
            break;
        }
    if (key == -1 || (holder && holder->commandId == commandId)) {
        const GrowString question = GrowString("Remove keyboard shortcut assigned to ") + commandName(commandId) + "?";
        if (messageBox(question, false) != 1) {
            removeDuplicateShortcuts();
            return;
        }
        // From here on -1 means that nothing is added; the command's entry still goes, because the
        // filter below also matches by command id.
        key = -1;
    } else if (holder && holder->commandId != -1) {
        const GrowString question =
            GrowString("That shortcut is already assigned to ") + commandName(holder->commandId) + ".  Overwrite?";
        if (messageBox(question, false) != 1) {
            removeDuplicateShortcuts();
            return;
        }
    }
    // The combination's holder goes (key -1 matches only a removal request's own entries,
    // none), and so does the command's old shortcut.
    const int askedKey = key;
    // Keeps the entries for which the function returns true. If command 12 holds key 65 with
    // modifier 0 and command 20 is given it, the entry of 12 goes along with whatever 20 had
    // before. holder points into this list and must not be used after this.
    list.compact([&](const KeyShortcut& s) {
        return !((s.key == askedKey && s.modifierCode == modifierCode) || s.commandId == commandId);
    });
    if (key != -1) {
        KeyShortcut added;
        added.key = key;
        added.modifierCode = modifierCode;
        added.commandId = commandId;
        // Newest first.
        list.append(added);
        // The append only made room: entries move one place back, overwriting the appended copy,
        // and the new one takes slot 0. From A, B plus X the list becomes A, B, X, then A, A, B,
        // then X, A, B.
        for (int i = list.count - 1; i > 0; i--)
            list[i] = list[i - 1];
        list[0] = added;
    }
    removeDuplicateShortcuts();
}

// Keeps the first of any entries that share a combination or a command. A dropped entry no longer
// counts against others: with 65/0 for command 12, 65/0 for 20 and 66/0 for 20, the second goes
// and the third stays.
void SceneApplicationManager::removeDuplicateShortcuts()
{
    GrowArray<KeyShortcut>& list = bindings->shortcuts;
    for (int i = 0; i < list.count; i++) {
        const KeyShortcut kept = list[i];
        // j advances only when nothing was removed, since a removal moves the next entry into
        // position j.
        for (int j = i + 1; j < list.count;) {
            const KeyShortcut& other = list[j];
            if ((other.key == kept.key && other.modifierCode == kept.modifierCode) || other.commandId == kept.commandId)
                list.removeAt(j);
            else
                j++;
        }
    }
}

void SceneApplicationManager::storeShortcuts()
{
    // Leaves one entry per command, so the item names, which carry the command id, are unique.
    removeDuplicateShortcuts();
    PrefGroup* group = getPrefGroup(keyboardGroup);
    group->deleteItems();
    for (const KeyShortcut& shortcut : bindings->shortcuts)
        group->addItem(new OptionsValue(formatString("%i %i", shortcut.key, shortcut.modifierCode),
                                        formatString("KeyCommand %i", shortcut.commandId), OptionsValue::TypeString));
}

void SceneApplicationManager::loadShortcuts()
{
    PrefGroup* group = nullptr;
    for (PrefGroup* g : preferenceGroups)
        if (g && g->groupId == keyboardGroup) {
            group = g;
            break;
        }
    if (group) {
        // Cleared only when the group exists; without one the present shortcuts stay, while an
        // empty group leaves none.
        bindings->shortcuts.clear();
        for (OptionsValue* item : group->items) {
            if (!item || item->valueType() != OptionsValue::TypeString)
                continue;
            // takeFirstWord consumes the word it returns, so name and value are local copies read
            // word by word: "KeyCommand 12" with "65 0" gives command 12, key 65, modifier code 0.
            GrowString name = item->name();
            if (name.takeFirstWord() != GrowString("KeyCommand"))
                continue;
            GrowString value = item->stringValue();
            KeyShortcut shortcut;
            shortcut.commandId = wordNumber(name.takeFirstWord());
            shortcut.key = wordNumber(value.takeFirstWord());
            shortcut.modifierCode = wordNumber(value.takeFirstWord());
            bindings->shortcuts.append(shortcut);
        }
    }
    removeDuplicateShortcuts();
}
