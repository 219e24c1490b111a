// Relaxing a vertex set and making the faces of a mesh consistently oriented.

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/InnerShapeNormals.h"

#include <cmath>

// ---- Smoothing

void InnerShape::smooth(const GrowArray<Vertex*>& list, int iterations, float volumePreserve)
{
    smoothVertices(*this, list, iterations, volumePreserve,
                   [this](bool normals, bool positions) { refresh(normals, positions, -1); });
}

void smoothVertices(InnerShape& mesh, const GrowArray<Vertex*>& list, int iterations, float volumePreserve,
                    const std::function<void(bool normals, bool positions)>& refresh)
{
    PointerArray<Vertex>& vertices = mesh.vertices;
    PointerArray<Edge>& edges = mesh.edges;
    GrowArray<Vertex*> set(list);
    const bool symmetry = mesh.isSymmetryOn();
    if (symmetry)
        mesh.addSymmetryPartners(set);

    // One edge table for all iterations, in compressed rows indexed by vertex position:
    // the edges at vertex i are edgeAt[start[i] .. start[i + 1]).
    const int vertexCount = vertices.count;
    for (int i = 0; i < vertexCount; i++)
        vertices.data[i]->mark = i;
    auto numberOf = [&](const Vertex* v) {
        // An end that is not one of this mesh's vertices contributes no table entry.
        int m = v ? v->mark : -1;
        return (m >= 0 && m < vertexCount && vertices.data[m] == v) ? m : -1;
    };
    GrowArray<int> start;
    start.reserve(vertexCount + 1);
    for (int i = 0; i <= vertexCount; i++)
        start.append(0);
    for (const Edge* e : edges) {
        int a = numberOf(e->end1), b = numberOf(e->end2);
        if (a >= 0)
            start.data[a + 1]++;
        if (b >= 0)
            start.data[b + 1]++;
    }
    for (int i = 0; i < vertexCount; i++)
        start.data[i + 1] += start.data[i];
    GrowArray<Edge*> edgeAt;
    edgeAt.reserve(start.data[vertexCount]);
    for (int i = 0; i < start.data[vertexCount]; i++)
        edgeAt.append(nullptr);
    {
        GrowArray<int> fill(start);
        for (Edge* e : edges) {
            int a = numberOf(e->end1), b = numberOf(e->end2);
            if (a >= 0)
                edgeAt.data[fill.data[a]++] = e;
            if (b >= 0)
                edgeAt.data[fill.data[b]++] = e;
        }
    }

    GrowArray<Point3D> newPosition;
    GrowArray<float> moved;
    newPosition.reserve(vertexCount);
    moved.reserve(vertexCount);
    for (int i = 0; i < vertexCount; i++) {
        newPosition.append(Point3D(0.0f, 0.0f, 0.0f));
        moved.append(0.0f);
    }

    for (int pass = 0; pass < iterations; pass++) {
        for (Vertex* v : vertices)
            v->mark = -1;
        for (Vertex* v : set)
            v->mark = 1;

        // Every new position comes from the old ones before any is written.
        for (int i = 0; i < vertexCount; i++) {
            Vertex* v = vertices.data[i];
            if (v->mark < 0) {
                newPosition.data[i].set(0.0f, 0.0f, 0.0f);
                moved.data[i] = 0.0f;
                continue;
            }
            const int m = start.data[i + 1] - start.data[i];
            if (m == 0) {
                newPosition.data[i].set(*v);
                moved.data[i] = 0.0f;
                continue;
            }
            Point3D sum(0.0f, 0.0f, 0.0f);
            for (int k = start.data[i]; k < start.data[i + 1]; k++) {
                const Edge* e = edgeAt.data[k];
                // An edge whose both ends are v counts but adds nothing.
                if (e->end1 == v && e->end2 == v)
                    continue;
                sum = sum + *e->otherEnd(v);
            }
            Point3D average = sum * float(1.0 / double(m));
            Point3D blend = average * 0.2f + *v * 0.8f;
            float w = v->weight;
            if (symmetry && v->partner)
                w = maxOf(w, v->partner->weight);
            Point3D p = *v + (blend - *v) * w;
            newPosition.data[i] = p;
            double dx = double(p.x - v->x), dy = double(p.y - v->y), dz = double(p.z - v->z);
            moved.data[i] = float(std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        for (int i = 0; i < vertexCount; i++) {
            Vertex* v = vertices.data[i];
            if (v->mark > 0)
                v->set(newPosition.data[i]);
        }

        refresh(true, false);
        // Volume preservation pushes each moved vertex back out along its normal by a share
        // of how far it moved; flat-shaded meshes have zero vertex normals, so nothing moves.
        for (int i = 0; i < vertexCount; i++) {
            Vertex* v = vertices.data[i];
            if (v->mark > 0) {
                Point3D n(v->normal);
                v->set(*v + n * (volumePreserve * moved.data[i]));
            }
        }
        refresh(false, true);
    }
    refresh(true, true);
}

// ---- Orientation

namespace {

// One pending position of the depth-first orientation walk: which face, which of its rings
// (0 the outer ring, h + 1 hole h), which corner, which face of that corner's edge.
struct OrientFrame {
    Face* face;
    int ring;
    int corner;
    int neighbour;
    bool ringPrepared;
};

Face& ringOf(Face* face, int ring) { return ring == 0 ? *face : face->holes.data[ring - 1]; }

// The walk reads each face's corner edges and, through their face lists, the faces across:
// scattered objects of a large mesh. The edges still to be read of a ring are asked for
// together when the walk comes to (or back to) it, so that their loads overlap.
void prefetchRingEdges(const Face& ring, int from)
{
    for (int k = from; k < ring.corners.count; k++)
        if (const Edge* e = ring.corners.data[k].edge)
            __builtin_prefetch(e);
}

// Turns a hole ring to run against its owner's outer ring.
void turnHoleAgainstOwner(Face& hole, const Face& owner)
{
    hole.computeNormal();
    if (Point3D::dot(hole.normal, owner.normal) > 0.0f)
        hole.reverseWinding();
}

} // namespace

void InnerShape::orientNeighbourFaces(Face* start)
{
    if (!start)
        return;
    // The walk can run as deep as a connected region is large, so it keeps its own stack
    // instead of recursing; the visiting order is that of the plain recursive walk.
    GrowArray<OrientFrame> stack;
    stack.append(OrientFrame{start, 0, 0, 0, false});
    while (stack.count > 0) {
        OrientFrame& top = stack.last();
        Face* f = top.face;
        if (top.ring > f->holes.count) {
            stack.count--;
            if (stack.count > 0) {
                const OrientFrame& back = stack.last();
                if (back.ring <= back.face->holes.count)
                    prefetchRingEdges(ringOf(back.face, back.ring), back.corner);
            }
            continue;
        }
        Face& ring = ringOf(f, top.ring);
        if (!top.ringPrepared) {
            top.ringPrepared = true;
            if (top.ring > 0)
                turnHoleAgainstOwner(ring, *f);
            prefetchRingEdges(ring, 0);
        }
        if (top.corner >= ring.corners.count) {
            top.ring++;
            top.corner = 0;
            top.neighbour = 0;
            top.ringPrepared = false;
            continue;
        }
        Edge* e = ring.corners.data[top.corner].edge;
        if (!e || top.neighbour >= e->faces.count) {
            top.corner++;
            top.neighbour = 0;
            continue;
        }
        Face* g = e->faces.data[top.neighbour++];
        if (g == f || g->mark == 0)
            continue;

        int c = ring.edgeIndex(e);
        if (c < 0)
            continue;
        Vertex* d = ring.corners.data[c].vertex;

        // Find e in g: the outer ring, else the first hole ring that holds it (turned against
        // g's outer ring first).
        const FaceCorner* gCorner = nullptr;
        int gi = g->edgeIndex(e);
        if (gi >= 0) {
            gCorner = &g->corners.data[gi];
        } else {
            int h = g->holeIndexOfEdge(e);
            if (h >= 0) {
                Face& hole = g->holes.data[h];
                turnHoleAgainstOwner(hole, *g);
                int hi = hole.edgeIndex(e);
                if (hi >= 0)
                    gCorner = &hole.corners.data[hi];
            }
        }
        if (!gCorner)
            continue;
        // g runs e in f's direction: turn it round.
        if (gCorner->vertex == d)
            g->reverseWinding();
        g->mark = 0;
        stack.append(OrientFrame{g, 0, 0, 0, false}); // top is not used after this
    }
}

void orientFromFixedNeighbours(InnerShape& mesh, Face* q)
{
    for (int r = 0; r <= q->holes.count && q->mark == 1; r++) {
        const Face& ring = r == 0 ? *q : q->holes.data[r - 1];
        for (int i = 0; i < ring.corners.count && q->mark == 1; i++) {
            Edge* e = ring.corners.data[i].edge;
            if (!e)
                continue;
            for (int j = 0; j < e->faces.count && q->mark == 1; j++) {
                Face* p = e->faces.data[j];
                if (p->mark == 0)
                    mesh.orientNeighbourFaces(p);
            }
        }
    }
}

namespace {

// Every face across an edge of any ring of face (face itself too, on its own edges).
template <class Visit>
void forEachFaceAcrossEdges(Face* face, Visit visit)
{
    for (int r = 0; r <= face->holes.count; r++) {
        const Face& ring = r == 0 ? *face : face->holes.data[r - 1];
        for (const FaceCorner& c : ring.corners)
            if (c.edge)
                for (Face* g : c.edge->faces)
                    visit(g);
    }
}

} // namespace

void orientAppendedFace(InnerShape& mesh, Face* q)
{
    mesh.bumpChangeCount();
    if (mesh.faces.count < 2)
        return;
    GrowArray<Face*> near;
    forEachFaceAcrossEdges(q, [&](Face* p) { near.append(p); });
    for (Face* p : near)
        forEachFaceAcrossEdges(p, [](Face* g) { g->mark = 0; });
    q->mark = 1;
    orientFromFixedNeighbours(mesh, q);
}

void InnerShape::unifyNormals(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    if (faces.count < 2)
        return;

    // Mark 1: still to be oriented; 0: fixed. Faces of other meshes in the list take no part:
    // the work list holds this mesh's listed faces, in list order, so that marks another
    // operation left on another mesh cannot start a walk there.
    const int own = getUniqueLargeInt();
    for (Face* f : faces)
        f->mark = own;
    PointerArray<Face> work;
    for (Face* f : list) {
        if (f && f->mark == own) {
            f->mark = 1;
            work.append(f);
        }
    }
    int listed = 0;
    for (Face* f : faces) {
        if (f->mark == 1)
            listed++;
        else
            f->mark = 0;
    }
    // With every face listed, the first one keeps its orientation and the rest follow it.
    if (listed == faces.count)
        faces.data[0]->mark = 0;

    for (Face* q : work)
        orientFromFixedNeighbours(*this, q);
    refresh(true, false, -1);
}

void InnerShape::unifyAllNormals()
{
    bumpChangeCount();
    if (faces.count < 2)
        return;
    unifyNormals(faces);
    rebuildLevels();
    refresh(true, false, -1);
}
