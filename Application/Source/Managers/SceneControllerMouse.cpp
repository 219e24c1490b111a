// The controller's routing of viewport mouse and wheel events: which managers see an
// event, in what order, and when the command bound to the button runs.
#include "Managers/SceneController.h"

#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Tools/SceneToolManager.h"

namespace {

// Pan, Zoom, Rotate View and View Manipulation Mode run at the press, before the tools and
// the selection see it.
bool isViewNavigation(int commandId) { return commandId >= 9011 && commandId <= 9014; }

} // namespace

// The display sees every press first (on-screen buttons, dividers, the current viewport),
// then the tools that take presses first, then a view-navigation binding, then the other
// tools and the selection, each told whether an earlier one took it; any other binding
// runs only when nobody did.
void SceneController::mousePress(int x, int y, int buttonCode, int modifierCode)
{
    // A message tells of what came before: once the user acts in the view again it would
    // only mislead, so it goes; whatever this press does may say something new.
    applicationManager->showMessage(GrowString(""), 0);
    int binding = applicationManager->findMouseBinding(buttonCode, modifierCode);
    mouseCommandPending = false;
    mouseDragged = false;

    SceneManager* display = displayManager;
    SceneManager* command = commandManager;
    SceneManager* selection = selectionManager;
    bool handled = display->mousePress(x, y, buttonCode, modifierCode, binding, false);
    if (toolManager->mousePressFirst(x, y, buttonCode, modifierCode, binding, handled))
        handled = true;
    if (isViewNavigation(binding)) {
        command->mousePress(x, y, buttonCode, modifierCode, binding, handled);
        handled = true;
    }
    if (toolManager->mousePress(x, y, buttonCode, modifierCode, binding, handled))
        handled = true;
    bool selectionTookIt = selection->mousePress(x, y, buttonCode, modifierCode, binding, handled);
    if (!selectionTookIt && !handled) {
        mouseCommandPending = true;
        pendingMouseCommand = binding;
        command->mousePress(x, y, buttonCode, modifierCode, binding, false);
    } else {
        command->mousePress(x, y, buttonCode, modifierCode, binding, true);
    }
    refresh();
}

void SceneController::mouseDrag(int x, int y)
{
    mouseDragged = true;
    SceneManager* display = displayManager;
    SceneManager* selection = selectionManager;
    if (!display->mouseDrag(x, y) && !toolManager->mouseDrag(x, y))
        selection->mouseDrag(x, y);
    refresh();
}

void SceneController::mouseMove(int x, int y)
{
    SceneManager* display = displayManager;
    SceneManager* selection = selectionManager;
    if (!display->mouseMove(x, y) && !toolManager->mouseMove(x, y))
        selection->mouseMove(x, y);
    refresh();
}

void SceneController::pointerLeft()
{
    if (selectionManager->highlightShape || selectionManager->highlightedComponent()) {
        selectionManager->clearHighlight();
        selectionManager->redrawRequested = true;
    }
    refresh();
}

// A press nobody took that was dragged ends with its binding once more (type 3, at the
// release point); a press with nothing bound sends nothing at either end.
void SceneController::mouseRelease(int x, int y)
{
    if (mouseCommandPending && mouseDragged) {
        mouseCommandPending = false;
        if (pendingMouseCommand >= 0)
            applicationManager->sendCommand(pendingMouseCommand, "", 3, x, y);
    }
    mouseDragged = false;
    SceneManager* display = displayManager;
    SceneManager* selection = selectionManager;
    if (!display->mouseRelease(x, y) && !toolManager->mouseRelease(x, y))
        selection->mouseRelease(x, y);
    refresh();
}

// Only the command manager sees the wheel: it sends the binding of the step.
void SceneController::mouseWheel(int x, int y, int wheelCode, int modifierCode)
{
    int binding = applicationManager->findMouseBinding(wheelCode, modifierCode);
    commandManager->mouseWheel(x, y, wheelCode, modifierCode, binding, false);
    refresh();
}
