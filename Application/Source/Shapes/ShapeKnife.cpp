// The knife: a quad standing across the view (the drawn line pushed from the near to the
// far clipping plane) cuts every face it slices, splitting each crossed edge at the
// crossing and joining the two crossings inside each face.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <cmath>
#include <set>
#include <utility>

namespace {

// A crossing this close to an edge end (as a fraction of the edge) is the end itself:
// cutting there would leave a zero-length edge and a second vertex on the first.
constexpr double EndTolerance = 1e-6;

} // namespace

void Shape::cutAlongQuad(const Point3D& p1, const Point3D& p2, const Point3D& p3, const Point3D& p4)
{
    bumpChangeCount();
    Vertex q1(p1), q2(p2), q3(p3), q4(p4);
    Face quad;
    quad.appendVertex(&q1);
    quad.appendVertex(&q2);
    quad.appendVertex(&q3);
    quad.appendVertex(&q4);

    // Crossings: a new vertex where an edge passes through the quad, or the edge's end
    // when it passes there (each end once, however many edges meet at it).
    const int cutStamp = getUniqueLargeInt();
    PointerArray<Vertex> cutVertices;
    PointerArray<Edge> cutEdges; // parallel: the edge to split, null for an end vertex
    const int edgeCount = edges.count;
    for (int i = 0; i < edgeCount; i++) {
        Edge* e = edges.data[i];
        Point3D hit;
        if (!quad.edgeCrossesPlane(*e, hit) || !quad.containsPoint(hit))
            continue;
        const Point3D d = *e->end2 - *e->end1;
        const Point3D h = hit - *e->end1;
        const double lengthSquared = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
        const double t = lengthSquared > 0.0 ? (double(d.x) * h.x + double(d.y) * h.y + double(d.z) * h.z) / lengthSquared : 0.0;
        Vertex* end = t <= EndTolerance ? e->end1 : (t >= 1.0 - EndTolerance ? e->end2 : nullptr);
        if (end) {
            if (end->mark == cutStamp)
                continue;
            end->mark = cutStamp;
            cutVertices.append(end);
            cutEdges.append(nullptr);
            continue;
        }
        Vertex* v = new Vertex(hit);
        v->mark = cutStamp;
        cutVertices.append(v);
        cutEdges.append(e);
    }

    // The new vertices join the vertex list as their edges are split.
    GrowArray<Vertex*> one;
    for (int i = 0; i < cutVertices.count; i++) {
        if (!cutEdges.data[i])
            continue;
        one.count = 0;
        one.append(cutVertices.data[i]);
        splitEdgeAtPoints(cutEdges.data[i], one);
    }
    // The splits may have renumbered marks: stamp the cut vertices again.
    for (Vertex* v : cutVertices)
        v->mark = cutStamp;

    // Two crossings an edge already joins (a side of another face) are not joined again
    // inside a face that holds both: that would be a second edge between the same points.
    std::set<std::pair<const Vertex*, const Vertex*>> joined;
    auto pairKey = [](const Vertex* a, const Vertex* b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
    for (const Edge* e : edges)
        if (e->end1->mark == cutStamp && e->end2->mark == cutStamp)
            joined.insert(pairKey(e->end1, e->end2));

    // Faces crossed exactly twice are split between their two crossings; the faces the
    // splits append are visited too (a piece already cut has its two on adjacent corners).
    GrowArray<Vertex*> pair;
    for (int i = 0; i < faces.count; i++) {
        Face* f = faces.data[i];
        pair.count = 0;
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == cutStamp)
                pair.append(c.vertex);
        if (pair.count == 2 && !joined.count(pairKey(pair.data[0], pair.data[1]))) {
            if (splitFaceAtPoints(pair, f))
                joined.insert(pairKey(pair.data[0], pair.data[1]));
            for (Vertex* v : cutVertices)
                v->mark = cutStamp;
        }
    }
    rebuildLevels();
    refresh(true, false, -1);
}
