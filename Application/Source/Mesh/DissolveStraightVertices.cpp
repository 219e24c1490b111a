// Removing the vertices that cutting left in the middle of straight edge chains: a vertex
// with two edges whose neighbours along a ring lie straight on (or fold straight back) from
// it. Its two edges become one.
#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/InnerShape.h"

void InnerShape::dissolveStraightVertices()
{
    bumpChangeCount();
    numberVertexMarks();
    GrowArray<int> edgeCount;
    edgeCount.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++)
        edgeCount.append(0);
    auto numberOf = [this](const Vertex* v) {
        const int k = v ? v->mark : -1;
        return k >= 0 && k < vertices.count && vertices.data[k] == v ? k : -1;
    };
    for (const Edge* e : edges) {
        for (const Vertex* end : {e->end1, e->end2}) {
            const int k = numberOf(end);
            if (k >= 0)
                edgeCount.data[k]++;
        }
    }

    GrowArray<Vertex*> straight;
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        const int n = ring.count;
        for (int i = 0; i < n; i++) {
            Vertex* v = ring.data[i].vertex;
            const int k = numberOf(v);
            if (k < 0 || edgeCount.data[k] != 2)
                continue;
            const Vertex a = Vertex::normalized(*ring.data[(i + 1) % n].vertex - *v);
            const Vertex b = Vertex::normalized(*ring.data[(i + n - 1) % n].vertex - *v);
            const float c = Point3D::dot(a, b);
            if (double(c) > 0.999 || double(c) < -0.999)
                straight.append(v);
        }
    });
    if (straight.count > 0)
        dissolveVertices(straight);
}
