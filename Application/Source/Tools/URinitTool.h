#pragma once
// Marks the start of a value operation in the edit history: undoing past it ends the
// running tool.

#include "Managers/UndoCommand.h"

class SceneToolManager;

class URinitTool : public UndoCommand {
public:
    SceneToolManager* manager = nullptr;

    explicit URinitTool(SceneToolManager* toolManager);
    bool commit() override;
    // Ends the tools that are not persistent.
    bool undo() override;
    bool redo() override;
};
