#include "Base/PrefGroup.h"

#include "Base/OptionsValue.h"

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
    for (OptionsValue* value : items)
        if (value && value->name() == itemName)
            return value;
    return nullptr;
}

void PrefGroup::deleteItems()
{
    for (OptionsValue* value : items)
        delete value;
    items.clear();
}
