// Inserting points into an edge, and under live symmetry the mirrored points into the
// mirror edge, each new point linked to its mirror image.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

void Shape::splitEdgeWithMirror(Edge* edge, const GrowArray<Vertex*>& points)
{
    if (isSymmetryOn()) {
        GrowArray<Edge*> pair;
        pair.append(edge);
        addSymmetryPartnerEdges(pair);
        Edge* mirrorEdge = nullptr;
        for (int i = pair.count - 1; i >= 0 && !mirrorEdge; i--)
            if (pair.data[i] != edge)
                mirrorEdge = pair.data[i];
        splitEdgeAtPoints(edge, points);
        if (mirrorEdge) {
            const MirrorPlane& plane = mirrorPlane();
            GrowArray<Vertex*> mirrored;
            for (Vertex* p : points) {
                Vertex* image = new Vertex(plane.reflectPoint(*p));
                image->partner = p;
                p->partner = image;
                mirrored.append(image);
            }
            splitEdgeAtPoints(mirrorEdge, mirrored);
            rebuildLevels();
            return;
        }
    } else {
        splitEdgeAtPoints(edge, points);
    }
    // No mirror edge (or no symmetry): each point stands for its own mirror image.
    for (Vertex* p : points)
        p->partner = p;
    rebuildLevels();
}
