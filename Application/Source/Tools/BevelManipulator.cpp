/*
 * Turns the gathered targets into a bevel as soon as the tool begins, then leaves the width to the
 * drag handled by ValueManipulator. The edge list decides the kind of bevel: a filled list bevels
 * edges, an empty one with vertices present bevels vertices. Each shape registers its new points
 * with shapeAdjuster, and whether any were registered decides if the undo group is kept or rolled
 * back.
 */
#include "Tools/BevelManipulator.h"

#include "Base/CommandNames.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/URinitTool.h"

BevelManipulator::BevelManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(39)));
}

GrowArray<Edge*> BevelManipulator::edgesToBevel(const GrowArray<Shape*>& shapes, const GrowArray<Face*>& faces,
                                                const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices)
{
    GrowArray<Edge*> out;
    if (edges.count > 0) {
        out = edges;
    } else if (faces.count > 0) {
        for (Face* face : faces)
            for (const FaceCorner& corner : face->corners)
                if (corner.edge)
                    corner.edge->mark = 0;
        for (Face* face : faces)
            for (const FaceCorner& corner : face->corners)
                if (corner.edge && corner.edge->mark == 0) {
                    corner.edge->mark = 1;
                    out.append(corner.edge);
                }
    } else if (vertices.count == 0) {
        for (Shape* shape : shapes)
            for (Edge* edge : shape->edges)
                out.append(edge);
    }
    return out;
}

bool BevelManipulator::begin()
{
    Targets targets;
    if (!gatherTargets(false, targets))
        return false;
    SceneCommandManager* commands = managers->commandManager;
    if (!commands || !managers->toolManager)
        return false;
    if (targets.isEmpty() && targets.shapes.count == 0) {
        refuse("You must select vertices, edges, faces, or objects to bevel");
        return false;
    }
    const GrowArray<Edge*> list = edgesToBevel(targets.shapes, targets.faces, targets.edges, targets.vertices);
    shapeAdjuster->reset();
    ValueManipulator::begin();
    if (list.count == 0 && targets.vertices.count == 0)
        return false;

    // The marker and every shape's change are one step: undoing it ends the bevel and puts
    // the topology back.
    UndoManager* history = commands->editHistory;
    // The group may open inside one that already holds records, so its size is the index of the
    // marker. From 0, the marker is record 0 and the geometry records start at 1, which is why the
    // rollback begins one later than the discard.
    const int recordsBefore = history->openGroupSize();
    bool failed = false;
    history->beginGroup();
    commands->addUndo(new URinitTool(managers->toolManager));
    for (Shape* shape : targets.shapes) {
        // Made before the bevel, because it has to hold the geometry as it was.
        URChangeGeometry* record = new URChangeGeometry(shape, true);
        if (list.count == 0)
            shape->bevelVertices(targets.vertices, shapeAdjuster);
        else if (!shape->bevelEdges(list, shapeAdjuster))
            failed = true;
        commands->addUndo(record);
    }
    if (!shapeAdjuster->hasMovingPoints()) {
        // Nothing was bevelled: no step is left behind, so the next Undo undoes what came
        // before. The snapshots put back whatever a shape changed; the marker never acted.
        history->rollBackGroup(recordsBefore + 1);
        history->discardGroupRecords(recordsBefore);
        history->endGroupIfUsed();
        shapeAdjuster->reset();
        if (failed)
            refuse("One or more edges doesn't have two adjacent faces to perform the bevel operation.");
        return false;
    }
    history->endGroup();
    relistSelection();
    if (failed)
        refuse("One or more edges doesn't have two adjacent faces to perform the bevel operation.");

    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    needsRedraw = true;
    return true;
}

bool BevelManipulator::mouseMove(int x, int y, Viewport* viewport)
{
    ValueManipulator::mouseMove(x, y, viewport);
    currentHandleNumber = 0;
    return false;
}

bool BevelManipulator::allowsHighlight() { return false; }
