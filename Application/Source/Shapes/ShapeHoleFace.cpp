// Closing a loop of points drawn inside a face: the loop becomes a new face and, at the
// same time, a hole ring of the face around it.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

void Shape::insertFaceAsHole(const GrowArray<Vertex*>& loop, Face* host)
{
    bumpChangeCount();
    const int n = loop.count;
    if (n < 3 || !host || !faces.contains(host))
        return;

    // Which loop vertices the shape already has.
    const int inShape = getUniqueLargeInt();
    for (Vertex* v : vertices)
        v->mark = inShape;
    GrowArray<bool> adopt;
    for (Vertex* v : loop) {
        if (!v)
            return;
        adopt.append(v->mark != inShape);
    }
    // Refused: a vertex twice in the loop, a vertex of the host's own rings, or two loop
    // vertices already joined by an edge (the new ring would touch or double the mesh).
    const int onLoop = getUniqueLargeInt();
    for (Vertex* v : loop) {
        if (v->mark == onLoop)
            return;
        v->mark = onLoop;
    }
    for (const FaceCorner& c : host->corners)
        if (c.vertex->mark == onLoop)
            return;
    for (const Face& hole : host->holes)
        for (const FaceCorner& c : hole.corners)
            if (c.vertex->mark == onLoop)
                return;
    for (const Edge* e : edges)
        if (e->end1->mark == onLoop && e->end2->mark == onLoop)
            return;

    Face ring;
    Face* filler = new Face();
    for (int i = 0; i < n; i++) {
        Vertex* v = loop.data[i];
        if (adopt.data[i])
            vertices.append(v);
        Edge* e = new Edge(v, loop.data[(i + 1) % n]);
        edges.append(e);
        ring.appendCorner(v, e);
        filler->appendCorner(v, e);
        e->addFace(host);
        e->addFace(filler);
        e->setBoundary(false);
    }
    host->computeNormal();
    filler->computeNormal();
    if (Point3D::dot(filler->normal, host->normal) < 0.0f)
        filler->reverseWinding();
    // The hole ring keeps the loop's order; only the filling face is turned.
    host->holes.append(ring);
    faces.append(filler);
    refresh(true, false, -1);
}
