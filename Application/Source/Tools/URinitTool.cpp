/*
 * A history entry that changes no values itself; only its undo acts, by ending the active tools.
 */
#include "Tools/URinitTool.h"

#include "Tools/SceneToolManager.h"

URinitTool::URinitTool(SceneToolManager* toolManager) : manager(toolManager) {}

bool URinitTool::commit()
{
    return true;
}

bool URinitTool::undo()
{
    if (manager)
        manager->endActiveTools();
    return true;
}

bool URinitTool::redo()
{
    return true;
}
