// Joining two faces by a tube: both faces go, and the edges of their outer rings, A's in
// corner order then B's, are handed to the mesh's bridgeEdges (a shape's own override).
//
// The faces' ring edges stay listed through the bridge even where they lost their last
// face (two faces without neighbours): the bridge's quads are built on them. Those that
// still have no face afterwards leave the mesh, as deleting the faces would have made them.
#include "Base/Face.h"
#include "Base/InnerShape.h"

bool InnerShape::bridgeFaces(Face* a, Face* b)
{
    bumpChangeCount();
    GrowArray<Face*> both;
    GrowArray<Edge*> loops;
    for (Face* f : {a, b}) {
        if (!f)
            continue;
        both.append(f);
        for (const FaceCorner& c : f->corners)
            loops.append(c.edge);
    }
    GrowArray<Edge*> ringEdges;
    deleteFacesKeepingRings(both, ringEdges);
    const bool built = bridgeEdges(loops);
    dropFacelessEdges(ringEdges);
    return built;
}
