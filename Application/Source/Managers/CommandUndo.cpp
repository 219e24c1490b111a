// "Undo" and "Redo": a tool that keeps its own steps (a point-placing tool) takes the step
// first; otherwise the edit history steps. The selection history is left to its own
// commands.
#include "Managers/SceneCommandManager.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "Tools/SceneToolManager.h"

namespace {

// The view is refreshed inside the command and the flags raised again, so the refresh
// after the command draws once more.
void refreshAfterStep(SceneCommandManager& commands)
{
    commands.redrawRequested = true;
    commands.sceneWasChanged = true;
    if (commands.managers && commands.managers->applicationManager)
        commands.managers->applicationManager->refreshManagers();
    commands.redrawRequested = true;
    commands.sceneWasChanged = true;
}

void announceSelection(SceneCommandManager& commands)
{
    if (commands.managers && commands.managers->selectionManager)
        commands.managers->selectionManager->notifySelectionChanged(true);
}

// A step back to the saved state drops the title's modification mark, a step away from it
// shows the mark.
void updateTitleIfModifiedChanged(SceneCommandManager& commands, bool wasModified)
{
    if (commands.isModified() != wasModified && commands.managers && commands.managers->applicationManager)
        commands.managers->applicationManager->updateWindowTitle();
}

} // namespace

namespace {

// "Undone: Extrude", "Redone: Extrude"; a step nothing named is "the last change".
void sayStep(SceneCommandManager& commands, const char* done, const GrowString& name)
{
    if (commands.managers && commands.managers->applicationManager)
        commands.managers->applicationManager->showMessage(
            GrowString(done) + (name.isEmpty() ? GrowString("the last change") : name), 0);
}

void sayNothing(SceneCommandManager& commands, const char* text)
{
    if (commands.managers && commands.managers->applicationManager)
        commands.managers->applicationManager->showMessage(GrowString(text), 0);
}

} // namespace

void SceneCommandManager::undo()
{
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    const bool takenByTool = tools && tools->undoInTool();
    // A tool's own step: "Undone: the last point"; it may go with a step of the history
    // ("Undone: the drawing in progress and Extrude").
    const char* toolStep = tools ? tools->undoneToolStep : nullptr;
    if (takenByTool) {
        if (toolStep)
            sayStep(*this, "Undone: ", GrowString(toolStep));
        else
            sayNothing(*this, tools->toolUndoRefusal ? tools->toolUndoRefusal : "Nothing to undo");
    } else {
        const bool wasModified = isModified();
        if (editHistory->undoStack.count == 0) {
            if (toolStep)
                sayStep(*this, "Undone: ", GrowString(toolStep));
            else
                sayNothing(*this, "Nothing to undo");
        } else {
            const GrowString name = editHistory->undoName();
            editHistory->undo();
            GrowString both;
            if (toolStep) {
                both = GrowString(toolStep);
                both += " and ";
                both += name.isEmpty() ? GrowString("the last change") : name;
            }
            sayStep(*this, "Undone: ", toolStep ? both : name);
        }
        announceSelection(*this);
        updateTitleIfModifiedChanged(*this, wasModified);
    }
    refreshAfterStep(*this);
}

void SceneCommandManager::redo()
{
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    if (!(tools && tools->redoInTool())) {
        const bool wasModified = isModified();
        if (editHistory->redoStack.count == 0) {
            sayNothing(*this, "Nothing to redo");
        } else {
            const GrowString name = editHistory->redoName();
            editHistory->redo();
            sayStep(*this, "Redone: ", name);
        }
        updateTitleIfModifiedChanged(*this, wasModified);
    }
    // Also after a tool's own step: the tool may have changed what is selected.
    announceSelection(*this);
    refreshAfterStep(*this);
}
