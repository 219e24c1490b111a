#include "Managers/UndoManager.h"

#include "Managers/URcombinedCommands.h"
#include "Managers/UndoCommand.h"

int UndoManager::maxUndoLevel = 10;

int UndoManager::undoLimit()
{
    // With 0 the stack would have to drop "the oldest record" of an empty stack, and a
    // negative limit means nothing: a history keeps at least the newest step.
    return maxUndoLevel < 1 ? 1 : maxUndoLevel;
}

UndoManager::~UndoManager()
{
    clear();
    delete openGroup;
    openGroup = nullptr;
}

void UndoManager::push(UndoCommand* record)
{
    // One record is dropped per push, so a stack longer than a newly lowered limit keeps
    // its length rather than losing several steps at once.
    if (undoStack.count >= undoLimit()) {
        UndoCommand* oldest = undoStack.data[0];
        undoStack.removeAt(0);
        delete oldest;
    }
    undoStack.append(record);
}

GrowString UndoManager::undoName() const { return undoStack.count ? undoStack.last()->stepName : GrowString(); }

GrowString UndoManager::redoName() const { return redoStack.count ? redoStack.last()->stepName : GrowString(); }

void UndoManager::countNewStep(int discardedRedo)
{
    // The record just pushed is the new step.
    if (undoStack.count > 0)
        undoStack.last()->stepName = stepName;
    // A negative count means the saved state lay among the undone steps just discarded: it
    // can no longer be reached, so the count moves to a value no undo or redo brings to 0.
    if (modificationCount < 0 && discardedRedo > 0)
        modificationCount = undoStack.count + discardedRedo + 1;
    else
        modificationCount++;
}

void UndoManager::add(UndoCommand* record)
{
    if (!record)
        return;
    if (groupDepth > 0 && openGroup) {
        // The group keeps the record whatever its commit answers; the redo stack and the
        // count change when the group closes.
        openGroup->commands.append(record);
        record->commit();
        return;
    }
    // The record compares the scene with its snapshot before the undone steps go: freeing
    // one may change the scene (a discarded object's layouts leave with it), and a record
    // committed after that would take those changes for its own.
    const bool kept = record->commit();
    int discarded = redoStack.count;
    clearRedo();
    if (!kept) {
        delete record;
        return;
    }
    push(record);
    countNewStep(discarded);
}

void UndoManager::undo()
{
    if (undoStack.count == 0)
        return;
    modificationCount--;
    UndoCommand* record = undoStack.last();
    undoStack.removeAt(undoStack.count - 1);
    if (record->undo())
        redoStack.append(record);
    else
        delete record;
}

void UndoManager::redo()
{
    if (redoStack.count == 0)
        return;
    modificationCount++;
    UndoCommand* record = redoStack.last();
    redoStack.removeAt(redoStack.count - 1);
    if (record->redo())
        push(record);
    else
        delete record;
}

void UndoManager::beginGroup()
{
    groupDepth++;
    if (!openGroup)
        openGroup = new URcombinedCommands;
}

void UndoManager::endGroup()
{
    groupDepth--;
    if (groupDepth > 0)
        return;
    groupDepth = 0;
    URcombinedCommands* group = openGroup;
    openGroup = nullptr;
    int discarded = redoStack.count;
    clearRedo();
    // The members were committed as they were added; the group is not committed again.
    // An empty group is still one step.
    if (group) {
        push(group);
        countNewStep(discarded);
    }
}

void UndoManager::endGroupIfUsed()
{
    if (groupDepth > 1 || !openGroup || openGroup->commands.count > 1) {
        endGroup();
        return;
    }
    groupDepth = 0;
    URcombinedCommands* group = openGroup;
    openGroup = nullptr;
    if (group->commands.count == 0) {
        delete group;
        return;
    }
    // The single member was committed when it joined; it becomes the step itself.
    UndoCommand* record = group->commands[0];
    group->commands.clear();
    delete group;
    int discarded = redoStack.count;
    clearRedo();
    push(record);
    countNewStep(discarded);
}

int UndoManager::openGroupSize() const { return openGroup ? openGroup->commands.count : 0; }

void UndoManager::rollBackGroup(int keep) { dropGroupRecords(keep, true); }

void UndoManager::discardGroupRecords(int keep) { dropGroupRecords(keep, false); }

void UndoManager::dropGroupRecords(int keep, bool undoFirst)
{
    if (!openGroup)
        return;
    GrowArray<UndoCommand*>& members = openGroup->commands;
    while (members.count > keep && members.count > 0) {
        UndoCommand* record = members.last();
        members.removeAt(members.count - 1);
        if (undoFirst)
            record->undo();
        delete record;
    }
}

void UndoManager::clear()
{
    for (UndoCommand* record : undoStack)
        delete record;
    undoStack.clear();
    clearRedo();
}

void UndoManager::clearRedo()
{
    for (UndoCommand* record : redoStack)
        delete record;
    redoStack.clear();
}
