// Triangulating many faces of a mesh (the Triangulate command, the exporters, the boolean
// operation). The faces taken out stay in the face list, marked, until one compaction at
// the end, so the work is linear in the number of faces.
#include "Base/InnerShape.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"

#include <utility>

namespace {

// Takes the listed faces out of the mesh and appends their triangles, whose corners hold
// no edge yet; work receives the faces taken out, in face-list order.
void replaceByTriangles(InnerShape& mesh, const GrowArray<Face*>& list, PointerArray<Face>& work)
{
    mesh.bumpChangeCount();

    // The work list: the listed faces of this mesh, once each, in face-list order. The list
    // is read only here (it may be this mesh's own face list, which changes below).
    for (Face* f : mesh.faces)
        f->mark = 0;
    for (Face* f : list)
        if (f)
            f->mark = 1;
    // Lists of a large mesh's size are sized once: growing by doubling would clear and
    // copy every smaller size first.
    work.reserveExactly(list.count < mesh.faces.count ? list.count : mesh.faces.count);
    for (Face* f : mesh.faces)
        if (f->mark == 1)
            work.append(f);

    // A face taken out carries the stamp, whether it was triangulated itself or as the
    // partner of an earlier face (under live symmetry the partner goes with its face).
    const int removed = getUniqueLargeInt();
    const bool symmetry = mesh.isSymmetryOn();
    // Most faces are quads: room for two triangles each up front, and the triangles taken
    // from the pool a batch at a time.
    const int room = mesh.faces.count + 2 * work.count;
    if (mesh.faces.room() < room) {
        PointerArray<Face> grown;
        grown.reserveExactly(room);
        for (Face* f : mesh.faces)
            grown.append(f);
        mesh.faces = std::move(grown);
    }
    PoolBatch<Face> batch(Face::facePool);
    for (Face* f : work) {
        if (f->mark == removed)
            continue;
        // The triangles are turned to face the way the face does: its normal must be current.
        f->computeNormal();
        if (symmetry && f->partner && f->partner != f)
            f->partner->computeNormal();
        mesh.triangulateFaceDeferred(f, removed, &batch);
    }
    // Out of the list, not recycled: the geometry undo record holds them.
    mesh.faces.compact([removed](Face* f) { return f->mark != removed; });
}

bool ringIs(const Face* tri, const Vertex* a, const Vertex* b, const Vertex* c)
{
    return tri->holes.count == 0 && tri->corners.count == 3 && tri->corners.data[0].vertex == a &&
           tri->corners.data[1].vertex == b && tri->corners.data[2].vertex == c;
}

// Walks the faces taken out beside the triangles that replaced them, when every one of them
// was a triangle or a quad split from its corner 0 (0 1 2, 0 2 3) and every side's corner
// edge is a listed edge (stamped `listed`) joining its two corners: visit(face, first
// triangle) for each. False, having visited nothing, otherwise.
template <class Visit>
bool forEachSplitFace(const InnerShape& mesh, const PointerArray<Face>& taken, int listed, Visit visit)
{
    int t = 0;
    for (int pass = 0; pass < 2; pass++) {
        t = 0;
        for (Face* f : taken) {
            const int n = f->corners.count;
            if (pass == 0) {
                if (f->holes.count > 0 || n < 3 || n > 4 || t + n - 2 > mesh.faces.count)
                    return false;
                const FaceCorner* c = f->corners.data;
                for (int k = 0; k < n; k++) {
                    const Edge* e = c[k].edge;
                    if (!e || e->mark != listed || !e->joins(c[k].vertex, c[(k + 1) % n].vertex))
                        return false;
                }
                if (!ringIs(mesh.faces.data[t], c[0].vertex, c[1].vertex, c[2].vertex))
                    return false;
                if (n == 4 && !ringIs(mesh.faces.data[t + 1], c[0].vertex, c[2].vertex, c[3].vertex))
                    return false;
            } else {
                visit(f, t);
            }
            t += n - 2;
        }
        if (t != mesh.faces.count)
            return false;
    }
    return true;
}

// Whether no vertex pair is joined twice among the listed edges and the quads' new
// diagonals (corner 0 to corner 2). Each pair is filed once, under its lower-numbered
// vertex, and each vertex's filed partners are checked with a stamp. Vertex marks must be
// list positions.
bool pairsJoinedOnce(const InnerShape& mesh, const PointerArray<Face>& taken)
{
    const int count = mesh.vertices.count;
    auto number = [&mesh, count](const Vertex* v) {
        const int k = v ? v->mark : -1;
        return k >= 0 && k < count && mesh.vertices.data[k] == v ? k : -1;
    };
    // The pairs as (lower, higher) numbers, read off the elements once; start[lower + 1]
    // counts them.
    GrowArray<int> start;
    start.reserveExactly(count + 1);
    start.count = count + 1;
    GrowArray<int> pairs;
    pairs.reserveExactly(2 * (mesh.edges.count + taken.count));
    // A pair of one vertex, or with a vertex outside the list, is left to the full rebuild.
    auto file = [&](const Vertex* v, const Vertex* w) {
        const int a = number(v), b = number(w);
        if (a < 0 || b < 0 || a == b)
            return false;
        const int low = a < b ? a : b;
        pairs.data[pairs.count++] = low;
        pairs.data[pairs.count++] = a < b ? b : a;
        start.data[low + 1]++;
        return true;
    };
    for (const Edge* e : mesh.edges)
        if (!file(e->end1, e->end2))
            return false;
    for (const Face* f : taken)
        if (f->corners.count == 4 && !file(f->corners.data[0].vertex, f->corners.data[2].vertex))
            return false;

    for (int i = 0; i < count; i++)
        start.data[i + 1] += start.data[i];
    GrowArray<int> higher;
    higher.reserveExactly(pairs.count / 2);
    higher.count = pairs.count / 2;
    // Filled through start[low], which then stands at the end of low's partners.
    for (int k = 0; k < pairs.count; k += 2)
        higher.data[start.data[pairs.data[k]]++] = pairs.data[k + 1];
    GrowArray<int> seen;
    seen.reserveExactly(count);
    seen.count = count;
    for (int& s : seen)
        s = -1;
    for (int a = 0, k = 0; a < count; a++) {
        for (; k < start.data[a]; k++) {
            const int b = higher.data[k];
            if (seen.data[b] == a)
                return false;
            seen.data[b] = a;
        }
    }
    return true;
}

// The edge rebuild after triangulating, done face by face where every pair has one edge and
// every face taken out was split from its corner 0: the triangles take their face's side
// edges, and each quad's diagonal is a new edge its two triangles share.
//
//   3 ---- 2        3 ---- 2
//   |      |        |    / |    the new edge runs 2 -> 0, as the first triangle's
//   |      |   ->   |  /   |    last corner meets it: the same edges, order and face
//   0 ---- 1        0 ---- 1    lists as the rebuild over all pairs makes
//
// False, with nothing changed, when the mesh is not of that kind.
bool giveTrianglesTheirEdges(InnerShape& mesh, const PointerArray<Face>& taken, int listed)
{
    if (!forEachSplitFace(mesh, taken, listed, [](Face*, int) {}))
        return false;
    mesh.numberVertexMarks();
    if (!pairsJoinedOnce(mesh, taken))
        return false;

    mesh.bumpChangeCount();
    for (Edge* e : mesh.edges)
        e->faces.count = 0; // refilled below; the buffer is reused
    PoolBatch<Edge> batch(Edge::edgePool);
    auto take = [](Face* tri, int k, Edge* e) {
        tri->corners.data[k].edge = e;
        e->faces.append(tri);
    };
    forEachSplitFace(mesh, taken, listed, [&](Face* f, int t) {
        const FaceCorner* c = f->corners.data;
        Face* first = mesh.faces.data[t];
        take(first, 0, c[0].edge);
        take(first, 1, c[1].edge);
        if (f->corners.count == 3) {
            take(first, 2, c[2].edge);
            return;
        }
        Edge* diagonal = batch.make(c[2].vertex, c[0].vertex);
        lendExactly(diagonal->faces, 2);
        mesh.edges.append(diagonal);
        take(first, 2, diagonal);
        Face* second = mesh.faces.data[t + 1];
        take(second, 0, diagonal);
        take(second, 1, c[2].edge);
        take(second, 2, c[3].edge);
    });
    for (Edge* e : mesh.edges)
        e->setBoundary(e->faces.count <= 1);
    mesh.renumberElements();
    return true;
}

} // namespace

void InnerShape::triangulateFaces(const GrowArray<Face*>& list)
{
    PointerArray<Face> work;
    replaceByTriangles(*this, list, work);
    rebuildEdges(false);
    refresh(true, false, -1);
}

void InnerShape::triangulateAll()
{
    bumpChangeCount();

    // The edges there are now, between vertices of this mesh, carry a stamp. The edge
    // rebuild keeps every one of them and makes a new edge only for a pair none of them
    // joins, so afterwards the unstamped edges are exactly the ones triangulating added.
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = i;
    auto listed = [this](const Vertex* v) {
        const int k = v ? v->mark : -1;
        return k >= 0 && k < vertices.count && vertices.data[k] == v;
    };
    const int before = getUniqueLargeInt();
    for (Edge* e : edges)
        if (listed(e->end1) && listed(e->end2))
            e->mark = before;

    // Under live symmetry partner faces are replaced by mirror images; those meshes take
    // the rebuild over all pairs.
    PointerArray<Face> taken;
    const bool local = !isSymmetryOn();
    replaceByTriangles(*this, faces, taken);
    if (!local || !giveTrianglesTheirEdges(*this, taken, before))
        rebuildEdges(false);
    refresh(true, false, -1);

    for (Edge* e : edges)
        e->setDiagonal(e->mark != before);
}
