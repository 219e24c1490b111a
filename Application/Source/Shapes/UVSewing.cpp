// Move and Sew: for each chosen UV border whose mesh edge is shared, the island on the
// other side of the seam is moved rigidly onto it, then the seam is dropped and the layout
// rebuilt, joining the two sides.
#include "Shapes/TextureProxy.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"

namespace {

Point3D unitDirection(const Edge* e) { return Point3D::normalized(*e->end2 - *e->end1); }

const Vertex* meshVertexOf(const Vertex* v) { return v->isProxy() ? static_cast<const ProxyVertex*>(v)->sourceVertex : nullptr; }

} // namespace

void alignIslandToEdge(TextureProxy*, const GrowArray<Face*>& island, Edge* a, Face* fa, Edge* b, Face* fb)
{
    GrowArray<Vertex*> points;
    collectFaceVertices(island, points);
    rotatePointsOnto(points, Point3D::normalized(fa->normal), Point3D::normalized(fb->normal));
    const Point3D da = unitDirection(a);
    Point3D db = unitDirection(b);
    const Vertex* anchor = b->end2;
    // Second ends standing for different mesh vertices: the edges run opposite ways.
    const Vertex* ma = meshVertexOf(a->end2);
    const Vertex* mb = meshVertexOf(b->end2);
    if (a->end2->isProxy() && b->end2->isProxy() && ma != mb) {
        anchor = b->end1;
        db = -db;
    }
    rotatePointsOnto(points, da, db);
    translatePoints(points, *anchor - *a->end2);
}

void TextureProxy::moveAndSewEdges(const GrowArray<Edge*>& list)
{
    // The rebuild at the end joins across every unmarked edge: the borders shown now are
    // marked first, so only the chosen ones are sewn.
    markSourceSeams();
    renumberElements();
    if (source)
        source->renumberElements();
    for (Edge* e : list)
        e->mark = 0;
    for (Edge* e : edges)
        e->mark = 1;
    struct SeamSide {
        Edge* proxyEdge;
        Edge* sourceEdge;
    };
    GrowArray<SeamSide> sides;
    for (Edge* e : list)
        if (e->mark == 1)
            if (Edge* s = sourceEdgeOf(e->index))
                sides.append(SeamSide{e, s});

    // The first two proxy edges standing for each source edge, in proxy edge order: the
    // other side of a seam without a search per edge.
    const int sourceEdgeCount = source ? source->edges.count : 0;
    GrowArray<Edge*> firstSide, secondSide;
    for (int i = 0; i < sourceEdgeCount; i++) {
        firstSide.append(nullptr);
        secondSide.append(nullptr);
    }
    for (int i = 0; i < edges.count; i++) {
        const Edge* s = sourceEdgeOf(i);
        if (!s || s->index < 0 || s->index >= sourceEdgeCount || source->edges.data[s->index] != s)
            continue;
        if (!firstSide.data[s->index])
            firstSide.data[s->index] = edges.data[i];
        else if (!secondSide.data[s->index])
            secondSide.data[s->index] = edges.data[i];
    }

    // Islands and the island of every proxy face (by face index); a merged island's faces
    // are relabelled to the island they joined.
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(faces, islands);
    GrowArray<int> islandOf;
    for (int i = 0; i < faces.count; i++)
        islandOf.append(-1);
    for (int k = 0; k < islands.count; k++)
        for (Face* f : islands.data[k])
            islandOf.data[f->index] = k;

    for (const SeamSide& side : sides) {
        Edge* e = side.proxyEdge;
        Edge* s = side.sourceEdge;
        if (e->faces.count >= s->faces.count)
            continue;
        s->setSeam(false);
        if (s->index < 0 || s->index >= sourceEdgeCount || source->edges.data[s->index] != s)
            continue;
        Edge* r = firstSide.data[s->index] != e ? firstSide.data[s->index] : secondSide.data[s->index];
        if (!r || e->faces.count == 0 || r->faces.count == 0)
            continue;
        const int k = islandOf.data[e->faces.data[0]->index];
        const int l = islandOf.data[r->faces.data[0]->index];
        // Two sides of a seam inside one island are not moved, only joined by the rebuild.
        if (k < 0 || l < 0 || k == l)
            continue;
        alignIslandToEdge(this, islands.data[l], r, r->faces.data[0], e, e->faces.data[0]);
        for (Face* f : islands.data[l]) {
            islands.data[k].append(f);
            islandOf.data[f->index] = k;
        }
        islands.data[l].clear();
    }
    applyUVsToSource();
    rebuildFromSource(nullptr, true, true);
}
