// Spin Edge: every target edge turns one corner along its two faces. Two target edges on
// one face would spin into each other, so that is refused before anything is recorded.
#include "Managers/EditCommandSupport.h"

#include "Base/Face.h"
#include "Base/Geometry.h"

void SceneCommandManager::spinEdges()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Edge*> edges = c.selection->targetEdges();
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (edges.count == 0 || shapes.count == 0) {
        c.say("You must select at least one edge to perform a spin edge command");
        return;
    }
    const int stamp = getUniqueLargeInt();
    for (Edge* edge : edges)
        for (Face* face : edge->faces) {
            if (face->mark == stamp) {
                c.say("Cannot Spin Edge because more than one edge per face is selected.");
                return;
            }
            face->mark = stamp;
        }
    {
        UndoStep step(*this);
        recordEachShape(*this, shapes, true, [&](Shape* shape) {
            for (Edge* edge : edges)
                shape->spinEdge(edge, true);
        });
    }
    c.announce();
}
