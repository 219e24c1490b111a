#pragma once
// An undo record. It is constructed before its change (to capture the old state), the
// change is made, and the record is handed to an UndoManager, which owns it from then on.

#include "Base/GrowString.h"

class UndoCommand {
public:
    UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;

    // Called once when the record is handed over, after the change: the record takes its
    // after-state or drops what did not change. false: the history does not keep it.
    virtual bool commit() = 0;
    // Reverts the change. false: the record no longer fits the scene and is deleted.
    virtual bool undo() = 0;
    // Re-applies the change. false: the record is deleted.
    virtual bool redo() = 0;
    virtual ~UndoCommand() = default;

    // What the step was, for "Undone: ..." and "Redone: ..."; given by the history when
    // the record becomes a step of its own, empty when nothing named it.
    GrowString stepName;
};
