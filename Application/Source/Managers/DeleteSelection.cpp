// Delete: the target faces, else edges, else vertices leave their shapes; in object mode the
// selected objects leave the scene, held by the undo record.
#include "Managers/EditCommandSupport.h"

#include "Managers/URdeleteShapes.h"

// Faces, edges or vertices are removed through recordEachShape, while whole objects go through a
// removal record of their own. Both ways end in the same announcement and redraw flags, even when
// nothing was targeted.
void SceneCommandManager::deleteSelection()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (c.space() != 0) {
        c.say("UV components cannot be deleted.");
        return;
    }
    if (c.mode() != 4) {
        const GrowArray<Face*> faces = c.selection->targetFaces();
        // Only one kind is deleted per call: with 2 faces and 5 edges targeted, the edge list
        // stays empty and just the faces go.
        const GrowArray<Edge*> edges = faces.count > 0 ? GrowArray<Edge*>() : c.selection->targetEdges();
        const GrowArray<Vertex*> points =
            faces.count > 0 || edges.count > 0 ? GrowArray<Vertex*>() : c.selection->targetVertices(false);
        const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
        UndoStep step(*this);
        if (faces.count > 0)
            recordEachShape(*this, shapes, true, [&](Shape* shape) {
                shape->deleteFaces(faces);
                shape->refreshAfterEdit(true);
            });
        else if (edges.count > 0)
            recordEachShape(*this, shapes, true, [&](Shape* shape) {
                shape->deleteEdges(edges);
                shape->refreshAfterEdit(true);
            });
        else if (points.count > 0)
            recordEachShape(*this, shapes, true, [&](Shape* shape) {
                shape->dissolveVertices(points);
                shape->refreshAfterEdit(true);
            });
    } else if (c.selection->selectedObjects.count > 0) {
        GrowArray<Shape*> objects;
        objects.assign(c.selection->selectedObjects);
        // The record is built while the objects are still in the scene. Passing false to
        // removeShapes keeps them from being recycled, because the record holds them for undo.
        URdeleteShapes* removal = new URdeleteShapes(c.objects, true);
        c.objects->removeShapes(objects, false);
        addUndo(removal);
    }
    c.announce();
    redrawRequested = true;
    sceneWasChanged = true;
}
