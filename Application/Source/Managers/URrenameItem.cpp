/*
 * Renames through name(), which picks the object if set and the group otherwise.
 */
#include "Managers/URrenameItem.h"

#include "Base/Group.h"
#include "Base/InnerShape.h"

URrenameItem::URrenameItem(InnerShape* renamed) : object(renamed), before(renamed->name) {}

URrenameItem::URrenameItem(Group* renamed) : group(renamed), before(renamed->name) {}

GrowString& URrenameItem::name() const { return object ? object->name : group->name; }

bool URrenameItem::commit()
{
    after = name();
    return after != before;
}

bool URrenameItem::undo()
{
    name() = before;
    return true;
}

// Needs an earlier commit: until then after is empty and would blank the name.
bool URrenameItem::redo()
{
    name() = after;
    return true;
}
