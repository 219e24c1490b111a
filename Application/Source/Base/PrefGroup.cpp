/*
 * Keeps an ordered list of pointers to preference values, appended by addItem and looked up by
 * index or by name. Destroying the group leaves the values alive, so an owner must call
 * deleteItems first.
 */
#include "Base/PrefGroup.h"

#include "Base/OptionsValue.h"

#include <algorithm>

PrefGroup::PrefGroup(const GrowString& groupName, int id)
    : name(groupName), changeCommandId(-1), groupId(id)
{
}

PrefGroup::~PrefGroup() = default;

int PrefGroup::addItem(OptionsValue* value)
{
    return items.append(value);
}

OptionsValue* PrefGroup::item(int i) const
{
    if (i < 0 || i >= items.count)
        return nullptr;
    return items[i];
}

OptionsValue* PrefGroup::findItem(const GrowString& itemName) const
{
    // Null entries are passed over; with equal names the earliest added wins.
    for (OptionsValue* value : items)
        if (value && value->name() == itemName)
            return value;
    return nullptr;
}

void PrefGroup::deleteItems()
{
    // An item added twice is listed twice but deleted once: sorted, the repeats lie together.
    GrowArray<OptionsValue*> distinct(items);
    std::sort(distinct.begin(), distinct.end());
    for (int i = 0; i < distinct.count; i++)
        if (i == 0 || distinct.data[i] != distinct.data[i - 1])
            delete distinct.data[i];
    // The list still holds the freed pointers until this point.
    items.clear();
}
