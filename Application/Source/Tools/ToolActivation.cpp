// What stands on the tool stack: starting a tool, switching the persistent manipulator,
// the start steps the value operations share, extruding, and the option groups' live
// amounts. Ending the tools is in SceneToolManager.cpp.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/GrowString.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/AppendPolygonTool.h"
#include "Tools/BevelManipulator.h"
#include "Tools/DisplacementTool.h"
#include "Tools/InsetManipulator.h"
#include "Tools/LocalRotateManipulator.h"
#include "Tools/MergeTool.h"
#include "Tools/NormalMoveManipulator.h"
#include "Tools/NormalScaleManipulator.h"
#include "Tools/OrientManipulator.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/ShellManipulator.h"
#include "Tools/SurfaceTool.h"
#include "Tools/TopologyBrush.h"
#include "Tools/SlideManipulator.h"
#include "Tools/SnappingManipulator.h"
#include "Tools/SplitTool.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/UniversalManipulator.h"
#include "Tools/Tool.h"
#include "Tools/URinitTool.h"

#include <cmath>

// ---- Replacing the stack

void SceneToolManager::replaceStackWith(Tool* tool)
{
    // The old tools leave before the new one enters, and the tool already stands on the stack when
    // its begin runs. The value operations further down mostly work the other way round and push
    // only after begin has accepted.
    clearStack();
    toolStack.append(tool);
    tool->begin();
}

void SceneToolManager::startTestTool()
{
    replaceStackWith(testTool);
}

void SceneToolManager::toggleDisplacementTool()
{
    // A second call while the tool is on the stack ends it, so one command both starts and stops
    // it.
    if (slotOnStack(displacementTool)) {
        endActiveTools();
        return;
    }
    replaceStackWith(displacementTool);
}

void SceneToolManager::startSplitTool()
{
    replaceStackWith(splitTool);
}

void SceneToolManager::startMergeTool()
{
    replaceStackWith(mergeTool);
}

void SceneToolManager::startSurfaceTool()
{
    replaceStackWith(surfaceTool);
}

void SceneToolManager::startTopologyBrush()
{
    // Here begin runs first, with the old tools still on the stack: if it refuses, they stay as
    // they were and only a redraw follows.
    if (topologyBrush && topologyBrush->begin()) {
        clearStack();
        toolStack.append(topologyBrush);
    }
    redrawRequested = true;
}

void SceneToolManager::startEdgeTool()
{
    replaceStackWith(appendEdgesTool);
}

void SceneToolManager::startPolygonTool()
{
    replaceStackWith(appendPolygonTool);
}

// ---- Appending through the selected vertices

namespace {

// The selected vertices the shape's mesh lists, in selection order: a vertex belongs to one
// mesh, so each shape is given only its own.
GrowArray<Vertex*> ownSelectedVertices(const Shape* shape, const GrowArray<Vertex*>& selected)
{
    // Finds the common vertices with marks in three linear passes instead of searching one list
    // for each entry of the other. With A, B, C selected and a shape listing B, C, D, the stamp
    // lands on B, C and D while A keeps 0, so the result is B, C.
    const int stamp = getUniqueLargeInt();
    // Clears leftovers first, so that a selected vertex outside this shape cannot carry a matching
    // mark.
    for (Vertex* v : selected)
        v->mark = 0;
    for (Vertex* v : shape->vertices)
        v->mark = stamp;
    GrowArray<Vertex*> own;
    // Walking the selection rather than the mesh keeps the selection order, which becomes the
    // order in which the points are joined.
    for (Vertex* v : selected)
        if (v->mark == stamp)
            own.append(v);
    return own;
}

} // namespace

void SceneToolManager::appendThroughSelection(bool polygon)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    // A polygon needs three corners, an edge two ends.
    const int fewest = polygon ? 3 : 2;
    // When the selection cannot supply the points, the matching interactive tool starts instead
    // and no geometry changes here.
    if (!selection || selection->selectionMode != 0 || selection->selectedVertices.count < fewest) {
        if (polygon)
            startPolygonTool();
        else
            startEdgeTool();
        redrawRequested = true;
        return;
    }
    // One group spans the records of all the shapes, so that the command is not split by shape in
    // the history.
    UndoManager* history = commands ? commands->editHistory : nullptr;
    if (history)
        history->beginGroup();
    // Loops over a copy, so the loop does not depend on the selection manager's list staying
    // unchanged while meshes are edited.
    GrowArray<Shape*> shapes;
    shapes.assign(selection->editableShapes);
    for (Shape* shape : shapes) {
        if (!shape || shape->shapeKind() != 1)
            continue;
        // The count tested above is for the whole selection, so it is tested again per shape. Five
        // vertices split three and two between two shapes give a polygon on the first and nothing
        // on the second.
        const GrowArray<Vertex*> own = ownSelectedVertices(shape, selection->selectedVertices);
        if (own.count < fewest)
            continue;
        // Constructed before the mesh changes and handed over afterwards. The command manager
        // takes ownership; without one the record is deleted here.
        URChangeGeometry* record = new URChangeGeometry(shape, true);
        if (polygon)
            shape->appendPolygon(own);
        else
            shape->appendEdges(own);
        if (commands)
            commands->addUndo(record);
        else
            delete record;
    }
    // Every shape may have been skipped, which leaves the group without a record.
    if (history)
        history->endGroupIfUsed();
    sceneWasChanged = true;
    redrawRequested = true;
}

void SceneToolManager::appendPolygon() { appendThroughSelection(true); }

void SceneToolManager::appendEdges() { appendThroughSelection(false); }

// ---- Persistent manipulators

void SceneToolManager::selectManipulator(int kind)
{
    // Read before the stack is altered, because the test near the end asks what stood there at the
    // start.
    const bool singlePersistent = toolStack.count == 1 && toolStack[0]->isPersistent();
    rememberPersistent();
    // A lone entry goes through clearStack. With several, each manipulator is sought from the top
    // down, so removing an entry does not shift those still to be checked.
    if (toolStack.count == 1) {
        clearStack();
    } else {
        // A running tool stays where it is; only the manipulators leave, without an end.
        for (const Manipulator* manipulator : persistentManipulators)
            for (int i = toolStack.count - 1; i >= 0; i--)
                if (isSlot(toolStack[i], manipulator))
                    toolStack.removeAt(i);
    }
    // Its begin is not called: a persistent manipulator has nothing to start.
    Tool* const byKind[6] = {translateManipulator, scaleManipulator,    rotateManipulator,
                             universalManipulator, snappingManipulator, noManipulator};
    // A kind outside 0 to 5, or a null entry, pushes nothing. Kind 2, for example, pushes the
    // rotate manipulator.
    if (kind >= 0 && kind < 6 && byKind[kind])
        toolStack.append(byKind[kind]);
    updateManipulatorKind();
    // Swapping one persistent manipulator for another sends no notification; coming from an empty
    // stack, a running tool or several entries does.
    if (!singlePersistent && managers && managers->selectionManager)
        managers->selectionManager->notifySelectionChanged(false);
    redrawRequested = true;
}

void SceneToolManager::resetToDefaultManipulator()
{
    // With no returnManipulator set, the stack is left empty.
    clearStack();
    if (returnManipulator)
        toolStack.append(returnManipulator);
    redrawRequested = true;
}

// ---- The value operations' start steps

void SceneToolManager::recordMoveUndo()
{
    // Records what the frame holds at this moment, so the frame must already be on the right
    // points and setValue must not have run yet.
    if (managers && managers->commandManager)
        managers->commandManager->addMovePointsUndo(shapeAdjuster->pointsToRecord(), shapeAdjuster->editedObjects(),
                                                    true, false);
}

// Zero and non-finite amounts return before the record is made, so the history gets no move step
// that moves nothing.
void SceneToolManager::applyDefaultWithUndo(float amount)
{
    // A default read from a damaged preference file must not scatter the points.
    if (amount == 0.0f || !std::isfinite(amount))
        return;
    recordMoveUndo();
    shapeAdjuster->setValue(amount);
}

bool SceneToolManager::startWithUndoMarker(Tool* manipulator, const float* defaultAmount)
{
    // A refusal leaves the stack and the history as this function found them.
    if (!manipulator->begin()) {
        redrawRequested = true;
        return false;
    }
    // Added ahead of the default's move record: stepping back therefore meets the move first and
    // the tool's start after it.
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(new URinitTool(this));
    // Called while the old stack still stands, since the next step clears it.
    rememberPersistent();
    clearStackForStartedManipulator();
    toolStack.append(manipulator);
    // A null pointer means that the operation has no default amount, which differs from a default
    // of 0 only in intent: neither moves or records anything.
    if (defaultAmount)
        applyDefaultWithUndo(*defaultAmount);
    redrawRequested = true;
    return true;
}

bool SceneToolManager::startWithOwnMarker(Tool* manipulator, float defaultAmount)
{
    // Adds neither a URinitTool marker nor a move record on this path, unlike startWithUndoMarker.
    if (!manipulator->begin()) {
        redrawRequested = true;
        return false;
    }
    rememberPersistent();
    clearStackForStartedManipulator();
    toolStack.append(manipulator);
    // Applied even at 0: the operation's geometry is built at its default width.
    if (std::isfinite(defaultAmount))
        shapeAdjuster->setValue(defaultAmount);
    redrawRequested = true;
    return true;
}

bool SceneToolManager::startWithMarkerAfterPush(Tool* manipulator, float defaultAmount, bool applyDefault,
                                                const std::function<void()>& accepted)
{
    if (!manipulator->begin()) {
        redrawRequested = true;
        return false;
    }
    // Runs only once begin has accepted and before any amount is applied, so options set here
    // already hold for the first setValue. An empty function is skipped.
    if (accepted)
        accepted();
    rememberPersistent();
    clearStackForStartedManipulator();
    toolStack.append(manipulator);
    // The marker is made with the manipulator already on the stack, where startWithUndoMarker
    // makes it beforehand. It still precedes the move record.
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(new URinitTool(this));
    if (applyDefault)
        applyDefaultWithUndo(defaultAmount);
    redrawRequested = true;
    return true;
}

void SceneToolManager::startOnHighlightedTarget(Tool* manipulator)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    // Without a highlighted target the frame keeps the elements it had. A non-null target implies
    // that managers is non-null, so the inner test needs no check of its own.
    if (Geometry* target = selection ? selection->highlightedTarget() : nullptr)
        if (managers->objectManager)
            shapeAdjuster->setElementSelection(target, managers->objectManager->collectObjects(false, false), true);
    rememberPersistent();
    clearStackForStartedManipulator();
    toolStack.append(manipulator);
    // Runs last, after the frame has been put on the target and the manipulator pushed; its answer
    // does not affect the stack.
    manipulator->begin();
    redrawRequested = true;
}

void SceneToolManager::startLocalScale() { startWithUndoMarker(normalScaleManipulator, &defaultLocalScaleAmount); }

void SceneToolManager::startLocalMove() { startWithUndoMarker(normalMoveManipulator, &defaultLocalMoveAmount); }

void SceneToolManager::startInset() { startWithUndoMarker(insetManipulator, &defaultInsetAmount); }

void SceneToolManager::startLocalRotate() { startOnHighlightedTarget(localRotateManipulator); }

void SceneToolManager::startBevel() { startWithOwnMarker(bevelManipulator, defaultBevelAmount); }

void SceneToolManager::startShell() { startWithOwnMarker(shellManipulator, defaultShellAmount); }

// Starts with the points where they are, as no default is passed.
void SceneToolManager::startOrient() { startWithUndoMarker(orientManipulatorTool, nullptr); }

void SceneToolManager::startSlide(bool splitLoop, bool applyDefault)
{
    // The local copy lets the lambda capture the manipulator itself instead of this. Setting
    // splitLoop inside it means that a refused start keeps the earlier setting.
    SlideManipulator* slide = slideManipulator;
    startWithMarkerAfterPush(slide, defaultSlideAmount, applyDefault, [slide, splitLoop] { slide->splitLoop = splitLoop; });
}

// ---- Extrude

namespace {

// Each vertex once, in order of first appearance.
GrowArray<Vertex*> cornerVertices(const GrowArray<Face*>& faces)
{
    // Clearing needs a pass of its own: done while collecting, it would reset a shared vertex
    // already listed and add it again. Two quads sharing an edge have 8 corners but give 6
    // vertices. The marks stay at 1 afterwards, so later users must clear them first.
    GrowArray<Vertex*> out;
    for (Face* face : faces)
        for (const FaceCorner& corner : face->corners)
            corner.vertex->mark = 0;
    for (Face* face : faces)
        for (const FaceCorner& corner : face->corners)
            if (corner.vertex->mark == 0) {
                corner.vertex->mark = 1;
                out.append(corner.vertex);
            }
    return out;
}

bool selectable(const Edge* edge)
{
    return !edge->isHidden() && !(edge->flags2 & GeomLocked);
}

} // namespace

void SceneToolManager::extrude()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (!selection || !commands) {
        endActiveTools();
        return;
    }
    // These are local lists, so the steps below keep working on the original targets when the
    // selection changes.
    const GrowArray<Face*> faces = selection->targetFaces();
    const GrowArray<Edge*> edges = selection->targetEdges();
    const GrowArray<Shape*> shapes = selection->targetShapes();
    UndoManager* history = commands->editHistory;

    // Faces take precedence: when both lists have entries, the edges are ignored.
    if (faces.count > 0) {
        history->beginGroup();
        commands->addUndo(new URinitTool(this));
        // The corners are recorded before the extrusion because the amount set below moves points
        // without adding a move record of its own.
        commands->addMovePointsUndo(cornerVertices(faces), shapes, true, false);
        for (Shape* shape : shapes) {
            // Made before the shape is extruded and added after, as in appendThroughSelection.
            URChangeGeometry* record = new URChangeGeometry(shape, true);
            if (extrudeFacesStayTogether)
                shape->extrudeFacesTogether(faces);
            else
                shape->extrudeFacesSeparately(faces);
            commands->addUndo(record);
        }
        history->endGroup();
        // Sent once the group is closed and before the move manipulator takes the faces.
        selection->notifySelectionChanged(true);
        // The new faces' distance is dragged as a local move of them.
        if (normalMoveManipulator->beginWithElements(shapes, faces, GrowArray<Edge*>(), GrowArray<Vertex*>())) {
            // The old tools are cleared only after the manipulator has accepted. If it refuses,
            // they are ended instead, while the extrusion stays in the scene and in the history.
            rememberPersistent();
            clearStack();
            toolStack.append(normalMoveManipulator);
            if (std::isfinite(defaultExtrudeAmount))
                shapeAdjuster->setValue(defaultExtrudeAmount);
        } else {
            endActiveTools();
        }
    } else if (edges.count > 0) {
        history->beginGroup();
        // Collects the new edges of all the shapes, so the selection is switched once, after the
        // last shape is done.
        GrowArray<Edge*> made;
        for (Shape* shape : shapes) {
            URChangeGeometry* record = new URChangeGeometry(shape, true);
            GrowArray<Edge*> newEdges;
            shape->extrudeEdges(edges, newEdges);
            commands->addUndo(record);
            for (Edge* edge : newEdges)
                made.append(edge);
        }
        // Deselecting comes first, so an edge that is in both lists ends up selected.
        for (Edge* edge : edges)
            edge->flags &= ~GeomSelected;
        for (Edge* edge : made)
            if (selectable(edge))
                edge->flags |= GeomSelected;
        history->endGroup();
        // Edges get no follow-up drag: unlike faces, they are left selected with no manipulator
        // started on them.
        endActiveTools();
    } else {
        if (managers->applicationManager)
            managers->applicationManager->showMessage(
                GrowString("You must select edges or faces to perform an extrude"), 0);
        endActiveTools();
    }
    redrawRequested = true;
}

// ---- Live amounts of the option groups

namespace {

// An amount read from a damaged preference file must not scatter the points.
bool usable(float amount) { return std::isfinite(amount); }

} // namespace

void SceneToolManager::applyWhileOnStack(const void* slot, float amount)
{
    // The frame is shared by the manipulators, so the amount may reach it only while its own
    // operation is running. Changing the bevel amount during an inset would otherwise alter the
    // inset.
    if (usable(amount) && slotOnStack(slot))
        shapeAdjuster->setValue(amount);
    redrawRequested = true;
}

void SceneToolManager::applyBevelAmount(float amount) { applyWhileOnStack(bevelManipulator, amount); }
void SceneToolManager::applyInsetAmount(float amount) { applyWhileOnStack(insetManipulator, amount); }
void SceneToolManager::applyLocalMoveAmount(float amount) { applyWhileOnStack(normalMoveManipulator, amount); }
void SceneToolManager::applyLocalScaleAmount(float amount) { applyWhileOnStack(normalScaleManipulator, amount); }
void SceneToolManager::applyShellAmount(float amount) { applyWhileOnStack(shellManipulator, amount); }
void SceneToolManager::applySlideAmount(float amount) { applyWhileOnStack(slideManipulator, amount); }

// The extrusion's drag runs as a local move: the amount goes to the frame whatever stands
// on the stack.
void SceneToolManager::applyExtrudeAmount(float amount)
{
    // Only the finiteness of the amount is checked here; zero passes and sets the frame's value to
    // 0.
    if (usable(amount))
        shapeAdjuster->setValue(amount);
    redrawRequested = true;
}
