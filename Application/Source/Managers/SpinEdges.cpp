// Spin Edge: every target edge turns one corner along its two faces. Two target edges on
// one face (under live symmetry, counting the mirror images the spin turns too) would spin
// into each other, so that is refused before anything is recorded.
#include "Managers/EditCommandSupport.h"

#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Mesh/SpinEdge.h"
#include "Shapes/Shape.h"

namespace {

// The edge the spin of edge turns with it: its mirror image in the shape holding it, when
// that shape has live symmetry on.
Edge* mirrorImageOf(Edge* edge, const GrowArray<Shape*>& shapes)
{
    for (Shape* shape : shapes) {
        const int at = edge->index;
        if (at < 0 || at >= shape->edges.count || shape->edges.data[at] != edge)
            continue;
        if (!shape->isSymmetryOn())
            return nullptr;
        Edge* image = shape->symmetryPartnerEdge(edge);
        return image != edge ? image : nullptr;
    }
    return nullptr;
}

} // namespace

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
    // Under live symmetry an edge turns its mirror image too: the images count in the check
    // below, and a listed edge that is the image of one listed before it is turned with that
    // one, not again.
    GrowArray<Edge*> turned, checked;
    const int seen = getUniqueLargeInt();
    for (Edge* edge : edges) {
        if (edge->mark == seen)
            continue;
        edge->mark = seen;
        turned.append(edge);
        checked.append(edge);
        Edge* image = mirrorImageOf(edge, shapes);
        if (image && image->mark != seen) {
            image->mark = seen;
            checked.append(image);
        }
    }
    const int stamp = getUniqueLargeInt();
    for (Edge* edge : checked)
        for (Face* face : edge->faces) {
            if (face->mark == stamp) {
                c.say("Cannot Spin Edge because more than one edge per face is selected.");
                return;
            }
            face->mark = stamp;
        }
    {
        UndoStep step(*this);
        // An edge of another shape is refused by the turn itself.
        recordEachShape(*this, shapes, true, [&](Shape* shape) { ::spinEdges(*shape, turned, true); });
    }
    c.announce();
}
