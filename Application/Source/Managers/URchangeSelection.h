#pragma once
// Undo record of the selection history: one selection (objects and components) with its
// selection mode. Undo and redo alike swap it with the current selection, so one record
// serves both directions.
//
// The record does not own its elements, and later edits may delete them: it never reads
// through a stored pointer, but selects the scene's own shapes and elements whose
// addresses it holds.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Geometry;
class SceneSelectionManager;

class URchangeSelection : public UndoCommand {
public:
    GrowArray<Geometry*> elements;
    int selectionMode;
    SceneSelectionManager* manager;

    // Copies the list and takes the manager's current selection mode.
    URchangeSelection(SceneSelectionManager* selectionManager, const GrowArray<Geometry*>& list);

    bool commit() override { return true; }
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    bool swap();
};
