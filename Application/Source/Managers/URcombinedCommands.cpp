/*
 * Forwards each history step to the member records, which the group owns and deletes with itself.
 */
#include "Managers/URcombinedCommands.h"

bool URcombinedCommands::commit()
{
    for (UndoCommand* command : commands)
        command->commit();
    return true;
}

bool URcombinedCommands::undo()
{
    // Later members may build on what earlier ones changed, so the last change is reversed first.
    for (int i = commands.count - 1; i >= 0; i--)
        commands.data[i]->undo();
    return true;
}

bool URcombinedCommands::redo()
{
    for (UndoCommand* command : commands)
        command->redo();
    return true;
}

URcombinedCommands::~URcombinedCommands()
{
    for (UndoCommand* command : commands)
        delete command;
    commands.clear();
}
