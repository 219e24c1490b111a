#pragma once
// The group record UndoManager::beginGroup opens: the records of one command, undone and
// redone as one step. It owns its members.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class URcombinedCommands : public UndoCommand {
public:
    // In the order they were added.
    GrowArray<UndoCommand*> commands;

    // Each runs over every member (commit and redo in order, undo in reverse) and answers
    // true whatever the members answer: a member that answers false stays in the group.
    bool commit() override;
    bool undo() override;
    bool redo() override;
    // Deletes every member, in order.
    ~URcombinedCommands() override;
};
