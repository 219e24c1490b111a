#pragma once
// One change of a group as the scene editor makes it: taking it out of the scene's group
// list (Remove Group) or refilling its members (Set Members). The record keeps the group's
// place in the list, type, members and shapes before and after, and puts either state back.
//
// While the record's state has the group out of the list, the record owns it: a removal
// that is never undone deletes the group with the record. Members are plain addresses and
// are never read here.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Geometry;
class Group;
class InnerShape;
class SceneObjectManager;

class URchangeGroup : public UndoCommand {
public:
    // Made before the change.
    URchangeGroup(SceneObjectManager* objects, Group* group);
    ~URchangeGroup() override;

    // Takes the state after the change; false when nothing changed.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    struct State {
        int listIndex = -1; // -1: out of the list
        int type = 0;
        GrowArray<Geometry*> members;
        GrowArray<InnerShape*> shapes;
    };
    State read() const;
    void apply(const State& state);

    SceneObjectManager* objects;
    Group* group;
    State before;
    State after;
    // The group is out of the scene's list in the state the record last applied.
    bool groupOut = false;
};
