/*
 * Keeps the ordered stack of active tools and passes viewport events, keys, commands and draw
 * passes along it. Presses, drags, keys and undo go from the front of the stack until one tool
 * answers true, while notices and most draw passes reach the whole stack. A selection change
 * updates the shared ShapeAdjuster frame first and the tools after it, so they react to a frame
 * that is already current. A tool's end can call back into the manager and reshape the stack, so
 * the ending walks start again from index 0 after each end, and endingTools keeps a tool from
 * being ended twice.
 */
#include "Tools/SceneToolManager.h"

#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/AppendPolygonTool.h"
#include "Tools/DisplacementTool.h"
#include "Tools/BevelManipulator.h"
#include "Tools/InsetManipulator.h"
#include "Tools/LocalRotateManipulator.h"
#include "Tools/MergeTool.h"
#include "Tools/Manipulator.h"
#include "Tools/MultiManipulator.h"
#include "Tools/NormalMoveManipulator.h"
#include "Tools/NormalScaleManipulator.h"
#include "Tools/OrientManipulator.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/ShellManipulator.h"
#include "Tools/SlideManipulator.h"
#include "Tools/SnappingManipulator.h"
#include "Tools/SplitTool.h"
#include "Tools/SurfaceTool.h"
#include "Tools/Tool.h"
#include "Tools/TopologyBrush.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/UniversalManipulator.h"

#include <GL/gl.h>

// These settings are shared by the whole program and have constant initialisers, so they hold
// their values before any constructor runs.
bool SceneToolManager::showingManips = true;
int SceneToolManager::snappingStyle = 0;
float SceneToolManager::defaultBevelAmount = 0.1f;
float SceneToolManager::defaultExtrudeAmount = 0.1f;
bool SceneToolManager::extrudeFacesStayTogether = true;
float SceneToolManager::defaultInsetAmount = 0.1f;
float SceneToolManager::defaultLocalMoveAmount = 0.1f;
float SceneToolManager::defaultLocalScaleAmount = 0.1f;
float SceneToolManager::defaultShellAmount = 0.2f;
float SceneToolManager::defaultSlideAmount = 0.2f;

// Every tool class derives from Tool alone, so its Tool part starts at the object's own
// address; comparing addresses lets the stack be matched against slots whose classes are
// only declared here.
bool SceneToolManager::isSlot(const Tool* tool, const void* slot)
{
    return slot && static_cast<const void*>(tool) == slot;
}

bool SceneToolManager::slotOnStack(const void* slot) const
{
    for (int i = 0; i < toolStack.count; i++)
        if (isSlot(toolStack[i], slot))
            return true;
    return false;
}

// Builds the frame before the tools, because most of them take its pointer at construction. The
// stack and the current kind are set last, when the manipulators they refer to exist.
SceneToolManager::SceneToolManager()
{
    snapBuffer = new SelectionBuffer(500, 300);
    // The frame starts with the three unit axes and its origin at zero; the first selection
    // hand-off gives it real data.
    shapeAdjuster = new ShapeAdjuster(Point3D(1.0f, 0.0f, 0.0f), Point3D(0.0f, 1.0f, 0.0f),
                                      Point3D(0.0f, 0.0f, 1.0f), Point3D(0.0f, 0.0f, 0.0f));
    testTool = new TestTool;
    displacementTool = new DisplacementTool;
    appendPolygonTool = new AppendPolygonTool(shapeAdjuster);
    appendEdgesTool = new AppendEdgesTool(shapeAdjuster);
    surfaceTool = new SurfaceTool(shapeAdjuster);
    splitTool = new SplitTool;
    mergeTool = new MergeTool;
    topologyBrush = new TopologyBrush;
    penPressure = 0.0f;
    // The persistent manipulators, in the order selectManipulator and the kinds know them.
    translateManipulator = new TranslateManipulator(shapeAdjuster, false);
    persistentManipulators.append(translateManipulator);
    noManipulator = new TranslateManipulator(shapeAdjuster, true);
    persistentManipulators.append(noManipulator);
    scaleManipulator = new ScaleManipulator(shapeAdjuster);
    persistentManipulators.append(scaleManipulator);
    rotateManipulator = new RotateManipulator(shapeAdjuster);
    persistentManipulators.append(rotateManipulator);
    snappingManipulator = new SnappingManipulator(shapeAdjuster);
    persistentManipulators.append(snappingManipulator);
    universalManipulator = new UniversalManipulator(shapeAdjuster);
    persistentManipulators.append(universalManipulator);
    // The snapping drags' start marker, one for the run; made here rather than by a static
    // initialiser, which would run before the vertex pool its frame draws from.
    if (!Manipulator::referenceManip)
        Manipulator::referenceManip = new ReferenceManipulator;
    // The value manipulators, started by their commands.
    bevelManipulator = new BevelManipulator(shapeAdjuster);
    slideManipulator = new SlideManipulator(shapeAdjuster);
    insetManipulator = new InsetManipulator(shapeAdjuster);
    orientManipulatorTool = new OrientManipulator(shapeAdjuster);
    normalScaleManipulator = new NormalScaleManipulator(shapeAdjuster);
    shellManipulator = new ShellManipulator(shapeAdjuster);
    normalMoveManipulator = new NormalMoveManipulator(shapeAdjuster);
    localRotateManipulator = new LocalRotateManipulator(shapeAdjuster);
    multiManipulator = new MultiManipulator(shapeAdjuster);
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it. The members must already be built here, as their pointers are handed over. Bevel and
    // shell are not among them.
    for (Manipulator* member : {static_cast<Manipulator*>(normalMoveManipulator),
                                static_cast<Manipulator*>(normalScaleManipulator),
                                static_cast<Manipulator*>(localRotateManipulator),
                                static_cast<Manipulator*>(insetManipulator),
                                static_cast<Manipulator*>(slideManipulator),
                                static_cast<Manipulator*>(orientManipulatorTool)})
        multiManipulator->addManipulator(member);
    // Placed on the stack directly, with no start step. The stack and returnManipulator then
    // agree, and updateManipulatorKind has to follow the append to find the entry and set kind 0.
    toolStack.append(translateManipulator);
    hideManipulators = false;
    snapHighlightElement = nullptr;
    snapHighlightMesh = nullptr;
    returnManipulator = translateManipulator;
    updateManipulatorKind();
}

SceneToolManager::~SceneToolManager()
{
    // It holds what its strokes and brushes allocated since.
    delete displacementTool;
    delete snapBuffer;
    delete appendPolygonTool;
    delete appendEdgesTool;
    delete splitTool;
    delete mergeTool;
    delete topologyBrush;
    delete surfaceTool;
    delete bevelManipulator;
    delete slideManipulator;
    delete insetManipulator;
    delete orientManipulatorTool;
    delete shellManipulator;
    delete multiManipulator;
    delete localRotateManipulator;
    delete normalScaleManipulator;
    delete normalMoveManipulator;
    // Last: the tools above were made on it. Its points are pooled vertices, and one left
    // in the pool keeps a whole chunk from going back.
    delete shapeAdjuster;
}

void SceneToolManager::startUp()
{
    // The call is made on the class, so one call serves all the tools, and it comes before the
    // brushes are loaded.
    Tool::setManagers(managers);
    loadPreferences();
}

void SceneToolManager::shutDown()
{
    storePreferences();
}

// The sculpt brushes are the tool manager's only preferences.
void SceneToolManager::storePreferences() { storeBrushes(); }
// Passing true replaces the brushes already in the list, so loading a second time does not double
// them.
void SceneToolManager::loadPreferences() { loadBrushes(true); }

// Null until the managers and their display manager are set. The event methods pass the result on
// unchecked, so a tool can be handed a null viewport.
Viewport* SceneToolManager::currentViewport() const
{
    return managers && managers->displayManager ? managers->displayManager->currentViewport() : nullptr;
}

// ---- Flags ----

bool SceneToolManager::needsRedraw()
{
    // The loop stops at the first raised flag and does not ask the tools at all once the manager's
    // own flag is up. The answer is stored, so it outlasts the tool that raised it.
    for (int i = 0; !redrawRequested && i < toolStack.count; i++)
        if (toolStack[i]->needsRedraw)
            redrawRequested = true;
    return redrawRequested;
}

bool SceneToolManager::sceneChanged()
{
    // Latches in the same way as needsRedraw.
    for (int i = 0; !sceneWasChanged && i < toolStack.count; i++)
        if (toolStack[i]->sceneChanged)
            sceneWasChanged = true;
    return sceneWasChanged;
}

void SceneToolManager::clearNeedsRedraw()
{
    // Both levels have to be cleared: if a tool's flag stayed up, the next needsRedraw would raise
    // the manager's again. Tools off the stack are not reached and keep their flags.
    redrawRequested = false;
    eachTool([&](Tool* tool) { tool->clearNeedsRedraw(); });
}

void SceneToolManager::clearSceneChanged()
{
    sceneWasChanged = false;
    eachTool([&](Tool* tool) { tool->clearSceneChanged(); });
}

// ---- Events ----
// Every walk tests i against the live count: a tool may end tools, or announce the
// selection, from inside the call.

bool SceneToolManager::mousePressFirst(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                                       bool alreadyHandled)
{
    // A press that was consumed earlier still counts as handled, but no tool sees it.
    if (alreadyHandled)
        return true;
    if (modifierCode == 8)
        return false;
    Viewport* viewport = currentViewport();
    for (int i = 0; i < toolStack.count; i++) {
        Tool* tool = toolStack[i];
        // takesPressFirst splits the stack between this pass and mousePress, so a tool is offered
        // a given press in only one of them. Unlike mousePress, this pass starts no drag after an
        // accepted press.
        if (tool->takesPressFirst() && tool->mousePress(x, y, buttonCode, modifierCode, boundCommand, viewport)) {
            applySnapping(tool, x, y);
            return true;
        }
    }
    return false;
}

bool SceneToolManager::mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                                  bool alreadyHandled)
{
    if (alreadyHandled)
        return true;
    // In edit mode a click on a highlighted component places the frame there.
    if (ShapeAdjuster::editMode && managers && managers->selectionManager) {
        // This comes before the modifier test, so a click with code 8 still places the frame in
        // edit mode. The press ends here, and no tool gets it or the drag that would follow.
        Geometry* element = managers->selectionManager->highlightedComponent();
        if (element) {
            shapeAdjuster->placeFrameOnElement(element);
            redrawRequested = true;
            return true;
        }
    }
    if (modifierCode == 8)
        return false;
    Viewport* viewport = currentViewport();
    for (int i = 0; i < toolStack.count; i++) {
        Tool* tool = toolStack[i];
        if (!tool->takesPressFirst() && tool->mousePress(x, y, buttonCode, modifierCode, boundCommand, viewport)) {
            // The accepted press starts a drag at the same point, offered to the whole stack.
            mouseDrag(x, y);
            // mouseDrag snaps only for the tool that took the drag, which may be another one or
            // none, so the tool that took the press gets its own snapping here.
            applySnapping(tool, x, y);
            return true;
        }
    }
    return false;
}

bool SceneToolManager::mouseDrag(int x, int y)
{
    Viewport* viewport = currentViewport();
    for (int i = 0; i < toolStack.count; i++) {
        Tool* tool = toolStack[i];
        // Snapping follows the tool's own drag step, because it corrects the position that step
        // has just produced. The first tool to accept ends the walk.
        if (tool->mouseDrag(x, y, viewport)) {
            applySnapping(tool, x, y);
            return true;
        }
    }
    return false;
}

bool SceneToolManager::mouseMove(int x, int y)
{
    Viewport* viewport = currentViewport();
    return firstToolAnswers([&](Tool* tool) { return tool->mouseMove(x, y, viewport); });
}

bool SceneToolManager::mouseRelease(int x, int y)
{
    // Cleared before the tools are asked, so the highlight goes away even when no tool takes the
    // release.
    snapHighlightElement = nullptr;
    snapHighlightMesh = nullptr;
    Viewport* viewport = currentViewport();
    return firstToolAnswers([&](Tool* tool) { return tool->mouseRelease(x, y, viewport); });
}

bool SceneToolManager::enterPressed()
{
    return firstToolAnswers([&](Tool* tool) { return tool->enterPressed(); });
}

bool SceneToolManager::escapePressed()
{
    // The answer stays false although tools may have ended, so the caller does not see the key as
    // used up.
    endActiveTools();
    return false;
}

bool SceneToolManager::deletePressed()
{
    return firstToolAnswers([&](Tool* tool) { return tool->stepBack(); });
}

bool SceneToolManager::keyEvent(int keyCode, int modifierCode, int phase, int boundCommand)
{
    return firstToolAnswers([&](Tool* tool) { return tool->keyEvent(keyCode, modifierCode, phase, boundCommand); });
}

// ---- Commands ----

bool SceneToolManager::handleCommand(int commandId, int commandType)
{
    return firstToolAnswers([&](Tool* tool) { return tool->handleCommand(commandId, commandType); });
}

void SceneToolManager::commandExecuted(int commandId, int commandType)
{
    // A command from a menu or a window ends any drag in progress.
    if (commandType == 0)
        mouseRelease(-1, -1);
    // This reaches the whole stack, whereas the release above stops at the first tool that takes
    // it.
    eachTool([&](Tool* tool) { tool->commandExecuted(commandId, commandType); });
}

bool SceneToolManager::undoInTool()
{
    // Reset first, so that an undo no tool takes leaves no text from an earlier one.
    undoneToolStep = nullptr;
    toolUndoRefusal = nullptr;
    return firstToolAnswers([&](Tool* tool) {
        // The step's name is asked for before undo runs, while the step is still there to be
        // named. A tool can name a step and still answer false; the walk then goes on, and a later
        // tool with a step of its own overwrites the name. The refusal text is set only when a
        // tool takes the undo without having named a step.
        const char* step = tool->ownUndoStep();
        const bool taken = tool->undo();
        if (step)
            undoneToolStep = step;
        else if (taken)
            toolUndoRefusal = tool->nothingOwnToUndo();
        return taken;
    });
}

bool SceneToolManager::redoInTool()
{
    return firstToolAnswers([&](Tool* tool) { return tool->redo(); });
}

void SceneToolManager::holdKeyReleased()
{
    eachTool([&](Tool* tool) { tool->holdKeyReleased(); });
}

void SceneToolManager::grabFreeHandle()
{
    // The whole stack is told and a redraw is requested in any case, since the tools give no
    // answer here.
    eachTool([&](Tool* tool) { tool->grabFreeHandle(); });
    redrawRequested = true;
}

void SceneToolManager::setActiveHandle(int handle)
{
    eachTool([&](Tool* tool) { tool->setActiveHandle(handle); });
    redrawRequested = true;
}

// ---- Queries ----

bool SceneToolManager::suspendsPickRefresh()
{
    return firstToolAnswers([&](Tool* tool) { return tool->suspendsPickRefresh(); });
}

void SceneToolManager::refreshToolPictures()
{
    eachTool([&](Tool* tool) {
        // Only tools that currently suspend the normal pick refresh are asked to render their
        // picture again.
        if (tool->suspendsPickRefresh())
            tool->refreshPickBuffer();
    });
}

bool SceneToolManager::allowsSelectionModeChange()
{
    return firstToolAnswers([&](Tool* tool) { return tool->allowsSelectionModeChange(); });
}

int SceneToolManager::allowsHighlight()
{
    // The order of the tests matters: edit mode answers 2 even while a manipulator is starting or
    // a tool refuses. With an empty stack and neither state set, the answer is 1.
    if (ShapeAdjuster::editMode)
        return 2;
    if (startingManipulator)
        return 0;
    for (int i = 0; i < toolStack.count; i++)
        if (!toolStack[i]->allowsHighlight())
            return 0;
    return 1;
}

bool SceneToolManager::isOverHandle()
{
    // Handles that are not shown must not catch the cursor, so the tools are not even asked.
    if (!showingManips)
        return false;
    return firstToolAnswers([&](Tool* tool) { return tool->isOverHandle(); });
}

bool SceneToolManager::isToolActive(Tool* tool)
{
    for (int i = 0; i < toolStack.count; i++) {
        Tool* standing = toolStack[i];
        if (tool ? standing == tool : !standing->isPersistent())
            return true;
    }
    return false;
}

void SceneToolManager::setAllowReposition(bool allow)
{
    ShapeAdjuster::allowReposition = allow;
}

bool SceneToolManager::allowsReposition() const
{
    return ShapeAdjuster::allowReposition;
}

// ---- Selection hand-off ----

void SceneToolManager::notifyToolsOfSelection()
{
    // Callers update the frame before they come here. A tool that reads the frame in
    // selectionChanged would otherwise work with the previous selection.
    eachTool([&](Tool* tool) { tool->selectionChanged(); });
    // The numerical window shows the frame, which every hand-off has just moved.
    if (managers && managers->applicationManager)
        managers->applicationManager->requestNumericalWindowUpdate();
}

void SceneToolManager::objectSelectionChanged(const GrowArray<Shape*>& objects, const GrowArray<Vertex*>& points,
                                              const GrowArray<Shape*>&, bool reposition)
{
    shapeAdjuster->setObjectSelection(objects, points, reposition);
    notifyToolsOfSelection();
}

void SceneToolManager::faceSelectionChanged(const GrowArray<Face*>& faces, const GrowArray<Vertex*>& vertices,
                                            const GrowArray<Shape*>& shapes, bool reposition)
{
    shapeAdjuster->setFaceSelection(faces, vertices, shapes, reposition);
    notifyToolsOfSelection();
}

void SceneToolManager::edgeSelectionChanged(const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices,
                                            const GrowArray<Shape*>& shapes, bool reposition)
{
    shapeAdjuster->setEdgeSelection(edges, vertices, shapes, reposition);
    notifyToolsOfSelection();
}

void SceneToolManager::vertexSelectionChanged(const GrowArray<Vertex*>& vertices, const GrowArray<Vertex*>&,
                                              const GrowArray<Shape*>& shapes, bool reposition)
{
    shapeAdjuster->setVertexSelection(vertices, shapes, reposition);
    notifyToolsOfSelection();
}

void SceneToolManager::addSoftSelectedPoints(const GrowArray<Vertex*>& points)
{
    shapeAdjuster->addMovingPoints(points);
    notifyToolsOfSelection();
}

// ---- Draw passes ----

void SceneToolManager::drawScreenOverlay()
{
    eachTool([&](Tool* tool) { tool->drawScreenOverlay(); });
}

void SceneToolManager::drawSceneOverlay()
{
    // What snapping found shows through whatever stands in front of it.
    if (snapHighlightElement && snapHighlightMesh) {
        // The depth test would hide the element behind nearer surfaces, and lighting would shade
        // its highlight colour. Both are switched on again before the tools below draw.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        snapHighlightMesh->drawHighlight(snapHighlightElement, snapHighlightElement->index);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
    // Tools that are not persistent draw here and the persistent ones in drawManipulators, so
    // hiding the manipulators leaves a running tool's own drawing visible.
    for (int i = 0; i < toolStack.count; i++)
        if (!toolStack[i]->isPersistent())
            toolStack[i]->draw();
}

void SceneToolManager::drawManipulators()
{
    if (!showingManips || hideManipulators)
        return;
    for (int i = 0; i < toolStack.count; i++)
        if (toolStack[i]->isPersistent())
            toolStack[i]->draw();
}

void SceneToolManager::drawAfterSwap()
{
    eachTool([&](Tool* tool) { tool->drawAfterSwap(); });
}

// ---- The stack ----

void SceneToolManager::endAndRemove(Tool* tool)
{
    // The tool is listed while its end runs, so a nested walk started from that end passes over
    // it. If its end is already running, the tool is only taken off the stack.
    if (!endingTools.contains(tool)) {
        endingTools.append(tool);
        tool->end();
        endingTools.remove(tool);
    }
    // The end may have reshaped the stack: take off this tool, wherever it stands now.
    toolStack.remove(tool);
}

void SceneToolManager::clearStack()
{
    // A tool whose end is running further out is left for that walk to remove.
    int i = 0;
    // Say the stack is [A, B] and A's end calls this. A is skipped, B is ended and removed, the
    // walk restarts, skips A again and stops with [A] left. The outer endAndRemove then takes A
    // off. Without the skip the nested walk would restart on A without end.
    while (i < toolStack.count) {
        Tool* tool = toolStack[i];
        if (endingTools.contains(tool)) {
            i++;
            continue;
        }
        endAndRemove(tool);
        i = 0;
    }
    if (toolStack.count == 0)
        toolStack.clear();
}

void SceneToolManager::clearStackForStartedManipulator()
{
    // The flag covers the whole walk, so allowsHighlight answers 0 for anything that asks while
    // the old tools are ending.
    startingManipulator = true;
    clearStack();
    startingManipulator = false;
}

void SceneToolManager::rememberPersistent()
{
    // Call this before the stack is cleared. If no persistent tool is found, the earlier
    // returnManipulator stays, so there is still something to go back to.
    for (int i = 0; i < toolStack.count; i++)
        if (toolStack[i]->isPersistent()) {
            returnManipulator = toolStack[i];
            return;
        }
}

void SceneToolManager::updateManipulatorKind()
{
    // Tested in this order; the first kind found on the stack wins.
    const struct {
        const void* slot;
        int kind;
    } kinds[] = {
        {translateManipulator, 0}, {noManipulator, 5},    {rotateManipulator, 2},
        {snappingManipulator, 4},  {scaleManipulator, 1}, {universalManipulator, 3},
    };
    // The outer loop runs over the kinds, so the table's order decides and not the stack's: with
    // scale ahead of rotate on the stack, rotate is still found first and the kind is 2. The kinds
    // are not indices into persistentManipulators, where scale stands at 2 but has kind 1.
    for (const auto& entry : kinds)
        for (int i = 0; i < toolStack.count; i++)
            if (isSlot(toolStack[i], entry.slot)) {
                manipulatorKind = entry.kind;
                return;
            }
    // Reached when the stack holds none of the six, for instance with only a value tool on it.
    manipulatorKind = 5;
}

void SceneToolManager::endActiveTools()
{
    // After each end the walk starts over: the end may have reshaped the stack anywhere.
    int i = 0;
    while (i < toolStack.count) {
        Tool* tool = toolStack[i];
        // Persistent tools keep their place. A tool whose end is running is left to the outer
        // walk, which also keeps the count above zero, so a nested call does not add
        // returnManipulator too early.
        if (tool->isPersistent() || endingTools.contains(tool)) {
            i++;
            continue;
        }
        endAndRemove(tool);
        i = 0;
    }
    // Needed only when no persistent tool was left. The manipulator is appended as it is, and
    // manipulatorKind is not recomputed here.
    if (toolStack.count == 0 && returnManipulator)
        toolStack.append(returnManipulator);
    // Done even if no tool was ended, so a call on a stack of persistent tools alone still
    // redraws, marks the scene changed and announces the selection. The announcement comes last,
    // when the stack has its final shape and the ended tools are gone from it.
    redrawRequested = true;
    sceneWasChanged = true;
    snapHighlightElement = nullptr;
    snapHighlightMesh = nullptr;
    if (managers && managers->selectionManager)
        managers->selectionManager->notifySelectionChanged(true);
}
