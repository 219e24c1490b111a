// Merge: several selected objects become one; otherwise the target edges or faces
// collapse, or, in vertex mode, the target vertices within the merge distance weld. One
// undo step, a move record first so that the merged points come back where they were.
#include "Managers/EditCommandSupport.h"

#include "Tools/SceneToolManager.h"

void SceneCommandManager::merge()
{
    EditContext c(*this);
    // UV space merges layout points, model space geometry.
    if (c.space() == 1)
        mergeUVs();
    else
        mergeSelection();
}

void SceneCommandManager::mergeSelection()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (c.mode() == 4 && c.selection->selectedObjects.count > 1) {
        combineSelectedObjects();
        return;
    }
    GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    GrowArray<Face*> faces = c.selection->targetFaces();
    GrowArray<Edge*> edges = c.selection->targetEdges();
    GrowArray<Vertex*> points = c.selection->targetVertices(true);
    if (c.mode() == 0 && points.count <= 1) {
        // The points are picked with the merge tool.
        if (managers && managers->toolManager)
            managers->toolManager->startMergeTool();
        return;
    }
    {
        UndoStep step(*this);
        if (shapes.count > 1) {
            combineSelectedObjects();
            // The merged shapes left the scene: the lists are fetched again.
            shapes = meshShapes(c.selection->targetShapes());
            faces = c.selection->targetFaces();
            edges = c.selection->targetEdges();
            points = c.selection->targetVertices(true);
        }
        addMovePointsUndo(points, shapes, true, false);
        float tolerance = Shape::vertexMergeTolerance;
        if (!(tolerance >= 0.0f) || tolerance > 3.0e38f)
            tolerance = 0.0f;
        if (edges.count > 0 || faces.count > 0)
            recordEachShape(*this, shapes, true, [&](Shape* shape) { shape->mergeSelected(edges, faces); });
        else if (c.mode() == 0)
            recordEachShape(*this, shapes, true,
                            [&](Shape* shape) { shape->mergeWithinDistance(points, tolerance); });
    }
    c.announce();
    redrawRequested = true;
    sceneWasChanged = true;
}
