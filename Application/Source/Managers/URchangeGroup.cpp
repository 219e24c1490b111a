/*
 * Holds two full states of one group, which read takes before and after the change and apply
 * writes back for undo and redo. Both commit and apply update groupOut from the state's list
 * index, and the destructor relies on it to decide whether the group is the record's to delete.
 */
#include "Managers/URchangeGroup.h"

#include "Base/Group.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"

namespace {

// Order counts: the same members in another order are a change.
template <typename T>
bool sameList(const GrowArray<T*>& a, const GrowArray<T*>& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

URchangeGroup::URchangeGroup(SceneObjectManager* manager, Group* changed) : objects(manager), group(changed)
{
    before = read();
}

URchangeGroup::~URchangeGroup()
{
    if (groupOut)
        delete group;
}

URchangeGroup::State URchangeGroup::read() const
{
    State state;
    state.listIndex = objects->groups.indexOf(group);
    state.type = group->type;
    state.members = group->members;
    state.shapes = group->shapes;
    return state;
}

void URchangeGroup::apply(const State& state)
{
    group->type = state.type;
    group->members = state.members;
    group->shapes = state.shapes;
    const int now = objects->groups.indexOf(group);
    // The list is touched only when the group's presence differs from the state's, so it is not
    // inserted twice. A saved place past the end is clamped: place 5 in a list of 3 becomes 3, an
    // append.
    if (now >= 0 && state.listIndex < 0)
        objects->removeGroup(group);
    else if (now < 0 && state.listIndex >= 0)
        objects->groups.insertAt(state.listIndex < objects->groups.count ? state.listIndex : objects->groups.count,
                               group);
    groupOut = state.listIndex < 0;
    if (objects->managers && objects->managers->applicationManager)
        objects->managers->applicationManager->requestObjectWindowsUpdate();
}

bool URchangeGroup::commit()
{
    after = read();
    groupOut = after.listIndex < 0;
    // Only being in or out of the list is compared, so a mere shift from place 4 to 2 is not a
    // change.
    return (before.listIndex < 0) != (after.listIndex < 0) || before.type != after.type ||
           !sameList(before.members, after.members) || !sameList(before.shapes, after.shapes);
}

bool URchangeGroup::undo()
{
    apply(before);
    return true;
}

bool URchangeGroup::redo()
{
    apply(after);
    return true;
}
