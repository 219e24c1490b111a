#pragma once
// An undo history: the undo and redo stacks of records, the group that collects the records
// of one command, and the modification count that tells whether the scene differs from its
// saved state.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class UndoCommand;
class URcombinedCommands;

class UndoManager {
public:
    // The most records the undo stack holds (a group counts as one). The preference item
    // keeps it at 1 or more; a lower value read from a file acts as 1.
    static int maxUndoLevel;

    // Done steps, oldest first; owned.
    GrowArray<UndoCommand*> undoStack;
    // Undone steps, the most recently undone last; owned. Unbounded: it only ever holds
    // records that came off the undo stack.
    GrowArray<UndoCommand*> redoStack;
    // Signed number of steps between the current state and the saved state.
    int modificationCount = 0;
    // Collects records while a group is open; owned.
    URcombinedCommands* openGroup = nullptr;
    int groupDepth = 0;
    // The name every new step takes (the command that runs, or the tool being dragged);
    // empty between them.
    GrowString stepName;

    UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;
    // Deletes every record of both stacks (as clear does) and a group left open.
    ~UndoManager();

    // Takes ownership of a record whose change has just been made, and commits it.
    void add(UndoCommand* record);
    // One step back or forward; nothing when the stack they take from is empty.
    void undo();
    void redo();
    // Bracket the records of one command; calls nest, the outermost endGroup closes.
    void beginGroup();
    void endGroup();
    // For a command that may end up changing nothing: closes like endGroup, but an
    // outermost group that gathered no record is dropped (no step, the redo stack kept),
    // and one that gathered a single record pushes that record itself.
    void endGroupIfUsed();
    // Records in the open group; 0 when none is open.
    int openGroupSize() const;
    // A command that gave up halfway: undoes and deletes, newest first, the open group's
    // records beyond its first keep.
    void rollBackGroup(int keep);
    // Deletes, newest first, the open group's records beyond its first keep without
    // running their undo: for records whose change was never made or was already put back.
    void discardGroupRecords(int keep);

    // The names of the steps undo and redo would take next; empty when there is none or
    // it has no name.
    GrowString undoName() const;
    GrowString redoName() const;

    bool isModified() const { return modificationCount != 0; }
    void clearModified() { modificationCount = 0; }
    // Deletes every record, undo stack oldest first, then the redo stack. The count, the
    // open group and the depth stay.
    void clear();
    void clearRedo();
    // Puts a record on the undo stack, dropping the oldest one when the stack is full.
    void push(UndoCommand* record);

    // The limit push applies: maxUndoLevel, at least 1.
    static int undoLimit();

private:
    // The open group's records beyond its first keep, newest first, undone first or not.
    void dropGroupRecords(int keep, bool undoFirst);
    // Counts a record just pushed as a new step; discardedRedo is how many redo records
    // the step threw away.
    void countNewStep(int discardedRedo);
};
