#pragma once
// Undo record of renaming one scene object: the name before and after; undo and redo swap
// the saved name with the object's.

#include "Base/GrowString.h"
#include "Managers/UndoCommand.h"

class InnerShape;

class URrenameObject : public UndoCommand {
public:
    // Not owned: an object that leaves the scene is held by the record of its removal.
    InnerShape* object;
    GrowString saved;

    // Before the change: saves the object's name.
    explicit URrenameObject(InnerShape* renamed);

    // false when the name did not change.
    bool commit() override;
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    bool swap();
};
