#pragma once
// A named, numbered group of preference values: the unit of the preference tree, of the
// preference and preset files and of an options window. The group does not own its items
// until deleteItems is called: the bound items of the preference tree live for the whole
// run, while the code that makes a short-lived group deletes its items when done.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class OptionsValue;

class PrefGroup {
public:
    // The values in display and file order.
    GrowArray<OptionsValue*> items;
    // The title: the display name of the command whose id the group carries.
    GrowString name;
    // Sent by an options window showing the group after any change and after a preset
    // was loaded into it; -1 for none.
    int changeCommandId;
    // The command id that names the group; the key in the preference tree and files.
    int groupId;

    PrefGroup(const GrowString& name, int groupId);
    // Frees the item list and the name; the items themselves are left alone.
    ~PrefGroup();

    PrefGroup(const PrefGroup&) = delete;
    PrefGroup& operator=(const PrefGroup&) = delete;

    // Appends the item (no duplicate check) and answers the new count.
    int addItem(OptionsValue* item);
    int itemCount() const { return items.count; }
    // The item at i; null when i is outside the list.
    OptionsValue* item(int i) const;
    // The first item whose name equals name; null when none.
    OptionsValue* findItem(const GrowString& name) const;

    // Set for groups made on demand for an id that had none: the preference reader may then
    // add items the group does not have.
    bool acceptsUnknownItems() const { return unknownItemsAccepted; }
    void setAcceptsUnknownItems(bool on) { unknownItemsAccepted = on; }

    // Destroys every item (one listed twice only once) and empties the list; the name and
    // ids stay.
    void deleteItems();

private:
    bool unknownItemsAccepted = false;
};
