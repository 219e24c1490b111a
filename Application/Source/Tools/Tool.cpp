/*
 * Supplies the answers a tool gives when its subclass overrides nothing: event handlers return
 * false, so the event is offered onward, and the draw and notification hooks do nothing. Return is
 * the exception, since it calls back into the tool manager to end the active tools. That call goes
 * through the managers record that setManagers shares with the manipulators.
 */
#include "Tools/Tool.h"

#include "Managers/SceneManager.h"
#include "Tools/Manipulator.h"
#include "Tools/SceneToolManager.h"

SceneManagers* Tool::managers = nullptr;
int Tool::snap_screen_tolerance = 5;
float Tool::color_appended_points[4] = {0.2f, 0.9f, 0.4f, 1.0f};
float Tool::color_appended_line[4] = {0.2f, 0.2f, 0.8f, 1.0f};
float Tool::color_appended_poly[4] = {0.2f, 0.5f, 0.2f, 1.0f};

Tool::Tool() = default;

void Tool::setManagers(SceneManagers* record)
{
    // The manipulators keep the record under their own name; both always agree.
    managers = record;
    Manipulator::managers = record;
}

Tool::~Tool() = default;

bool Tool::mousePress(int, int, int, int, int, Viewport*) { return false; }
bool Tool::mouseDrag(int, int, Viewport*) { return false; }
bool Tool::mouseMove(int, int, Viewport*) { return false; }
bool Tool::mouseRelease(int, int, Viewport*) { return false; }
bool Tool::keyEvent(int, int, int, int) { return false; }
bool Tool::stepBack() { return false; }

bool Tool::enterPressed()
{
    // A Return that arrives before setManagers has run finds a null record and ends nothing.
    if (managers && managers->toolManager)
        managers->toolManager->endActiveTools();
    return false;
}

bool Tool::undo() { return false; }
bool Tool::redo() { return false; }
// Null matches undo's false above: a subclass that takes undo steps of its own overrides both, or
// the status line disagrees with what undo does.
const char* Tool::ownUndoStep() { return nullptr; }
const char* Tool::nothingOwnToUndo() { return "Nothing to undo"; }
bool Tool::handleCommand(int, int) { return false; }
void Tool::commandExecuted(int, int) {}
bool Tool::suspendsPickRefresh() { return false; }
void Tool::refreshPickBuffer() {}
bool Tool::takesPressFirst() { return false; }
// Permissive, unlike the queries around them: a tool has to forbid mode changes or highlighting
// explicitly.
bool Tool::allowsSelectionModeChange() { return true; }
bool Tool::allowsHighlight() { return true; }
bool Tool::snapsWhileDragging() { return false; }
bool Tool::usesSnapTargets() { return false; }
bool Tool::snapToVertices() { return false; }
bool Tool::snapToEdges() { return false; }
void Tool::drawScreenOverlay() {}
void Tool::draw() {}
void Tool::drawAfterSwap() {}
void Tool::grabFreeHandle() {}
void Tool::setActiveHandle(int) {}
void Tool::selectionChanged() {}
bool Tool::isOverHandle() { return false; }
void Tool::clearNeedsRedraw() { needsRedraw = false; }
void Tool::clearSceneChanged() { sceneChanged = false; }
bool Tool::isPersistent() { return false; }
bool Tool::mouseWheel(int) { return false; }
Point3D Tool::snapPosition() { return Point3D(0.0f, 0.0f, 0.0f); }
bool Tool::collectSnapPoints(GrowArray<Vertex*>&) { return false; }
void Tool::holdKeyReleased() {}
// True lets the start go on; start steps that test this push the tool only after it.
bool Tool::begin() { return true; }
void Tool::end() {}
