// Triangulating many faces of a mesh (the Triangulate command, the exporters, the boolean
// operation). The faces taken out stay in the face list, marked, until one compaction at
// the end, so the work is linear in the number of faces.
#include "Base/InnerShape.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"

#include <cstring>
#include <utility>

namespace {

// Takes the listed faces out of the mesh and appends their triangles, whose corners hold
// no edge yet; work receives the faces taken out, in face-list order. True when every face
// taken out was split from its corner 0 on its own (see InnerShape::appendFaceTriangles):
// the triangles then stand in the face list in the work list's order.
bool replaceByTriangles(InnerShape& mesh, const GrowArray<Face*>& list, PointerArray<Face>& work)
{
    mesh.bumpChangeCount();

    // The work list: the listed faces of this mesh, once each, in face-list order. The list
    // is read only here (it may be this mesh's own face list, which changes below).
    // Lists of a large mesh's size are sized once: growing by doubling would clear and
    // copy every smaller size first.
    if (&list == &mesh.faces) {
        // Every face, as it stands: no marking passes over a large mesh.
        lendExactly(work, mesh.faces.count);
        for (Face* f : mesh.faces)
            work.append(f);
    } else {
        for (Face* f : mesh.faces)
            f->mark = 0;
        for (Face* f : list)
            if (f)
                f->mark = 1;
        work.reserveExactly(list.count < mesh.faces.count ? list.count : mesh.faces.count);
        for (Face* f : mesh.faces)
            if (f->mark == 1)
                work.append(f);
    }

    // A face taken out carries the stamp, whether it was triangulated itself or as the
    // partner of an earlier face (under live symmetry the partner goes with its face).
    const int removed = getUniqueLargeInt();
    const bool symmetry = mesh.isSymmetryOn();
    // Most faces are quads: room for two triangles each up front, and the triangles taken
    // from the pool a batch at a time.
    lendRoomKeeping(mesh.faces, mesh.faces.count + 2 * work.count);
    PoolBatch<Face> batch(Face::facePool);
    const int before = mesh.faces.count;
    bool split = true;
    for (Face* f : work) {
        if (f->mark == removed) {
            split = false;
            continue;
        }
        // The triangles face the way the face's ring winds, whatever normal it stored; a
        // partner's normal is compared with its mirror images'.
        if (symmetry && f->partner && f->partner != f)
            f->partner->computeNormal();
        split = mesh.triangulateFaceDeferred(f, removed, &batch, true) && split;
    }
    // Out of the list, not recycled: the geometry undo record holds them. Every face of
    // the whole list went (a partner with its face), so the triangles are the list's tail.
    if (&list == &mesh.faces) {
        const int made = mesh.faces.count - before;
        if (made > 0)
            std::memmove(mesh.faces.data, mesh.faces.data + before, size_t(made) * sizeof(Face*));
        mesh.faces.count = made;
    } else {
        mesh.faces.compact([removed](Face* f) { return f->mark != removed; });
    }
    return split;
}

// Working room for a list of ints about to be filled whole: lent, so a large one is the
// block the last call of about that size let go, not fresh memory faulted in page by page.
void takeIntRoom(GrowArray<int>& list, int n)
{
    lendExactly(list, n);
    list.count = n;
}

// The vertex pairs of a mesh's edges and new diagonals, filed as (lower, higher) list
// positions, to tell whether any pair is joined twice. Vertex marks must be list positions.
class PairFiling {
public:
    PairFiling(const InnerShape& mesh, int most) : mesh(mesh), count(mesh.vertices.count)
    {
        takeIntRoom(start, count + 1);
        for (int& s : start)
            s = 0;
        takeIntRoom(pairs, 2 * most);
    }

    // False for a pair of one vertex or with a vertex outside the list: that is left to
    // the rebuild over all pairs.
    bool file(const Vertex* v, const Vertex* w)
    {
        const int a = number(v), b = number(w);
        if (a < 0 || b < 0 || a == b)
            return false;
        const int low = a < b ? a : b;
        pairs.data[filed++] = low;
        pairs.data[filed++] = a < b ? b : a;
        start.data[low + 1]++;
        return true;
    }

    // Whether no pair was filed twice: each lower vertex's partners, gathered by a counting
    // sort, are checked with a stamp.
    bool eachOnce()
    {
        for (int i = 0; i < count; i++)
            start.data[i + 1] += start.data[i];
        GrowArray<int> higher;
        takeIntRoom(higher, filed / 2);
        // Filled through start[low], which then stands at the end of low's partners.
        for (int k = 0; k < filed; k += 2)
            higher.data[start.data[pairs.data[k]]++] = pairs.data[k + 1];
        pairs.clear();
        GrowArray<int> seen;
        takeIntRoom(seen, count);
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

private:
    int number(const Vertex* v) const
    {
        const int k = v ? v->mark : -1;
        return k >= 0 && k < count && mesh.vertices.data[k] == v ? k : -1;
    }

    const InnerShape& mesh;
    const int count;
    GrowArray<int> start, pairs;
    int filed = 0;
};

// Whether the triangles of the faces taken out, split from their corner 0 and standing in
// the face list in the same order, can take their edges face by face: every side's corner
// edge is a listed edge (stamped `listed`) joining its two corners, and no vertex pair is
// joined twice among the listed edges and the new diagonals (corner 0 to corner 2). quads
// receives the count of quads. Vertex marks must be list positions. Readies the edges for
// the triangles.
bool edgesGoFaceByFace(InnerShape& mesh, const PointerArray<Face>& taken, int listed, int& quads)
{
    PairFiling filing(mesh, mesh.edges.count + taken.count);
    quads = 0;
    int t = 0;
    for (const Face* f : taken) {
        const int n = f->corners.count;
        const FaceCorner* c = f->corners.data;
        for (int k = 0; k < n; k++) {
            const Edge* e = c[k].edge;
            if (!e || e->mark != listed || !e->joins(c[k].vertex, c[(k + 1) % n].vertex))
                return false;
        }
        if (n == 4) {
            if (!filing.file(c[0].vertex, c[2].vertex))
                return false;
            quads++;
        }
        t += n - 2;
    }
    if (t != mesh.faces.count)
        return false;
    // On the way each edge is readied for the triangles, which fill its face list and so
    // set its boundary bit: it keeps its place and was there before, no diagonal. The full
    // rebuild, when it runs instead, sets all of that again.
    for (int i = 0; i < mesh.edges.count; i++) {
        Edge* e = mesh.edges.data[i];
        if (!filing.file(e->end1, e->end2))
            return false;
        e->faces.count = 0;
        e->setBoundary(true);
        e->setDiagonal(false);
        e->index = i;
    }
    return filing.eachOnce();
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
// The diagonal bit ends on exactly the edges added. False when the mesh is not of that
// kind: the edges and corners are as they were, but for face lists emptied, which the
// rebuild over all pairs then refills.
bool giveTrianglesTheirEdges(InnerShape& mesh, const PointerArray<Face>& taken, int listed)
{
    int quads = 0;
    if (!edgesGoFaceByFace(mesh, taken, listed, quads))
        return false;

    mesh.bumpChangeCount();
    lendRoomKeeping(mesh.edges, mesh.edges.count + quads);
    PoolBatch<Edge> batch(Edge::edgePool);
    auto take = [](Face* tri, int k, Edge* e) {
        tri->corners.data[k].edge = e;
        e->faces.append(tri);
        e->setBoundary(e->faces.count <= 1);
    };
    int t = 0;
    for (Face* f : taken) {
        const FaceCorner* c = f->corners.data;
        Face* first = mesh.faces.data[t];
        first->index = t;
        take(first, 0, c[0].edge);
        take(first, 1, c[1].edge);
        if (f->corners.count == 3) {
            take(first, 2, c[2].edge);
            t++;
            continue;
        }
        Edge* diagonal = batch.make(c[2].vertex, c[0].vertex);
        lendExactly(diagonal->faces, 2);
        diagonal->setDiagonal(true);
        diagonal->index = mesh.edges.count;
        mesh.edges.append(diagonal);
        take(first, 2, diagonal);
        Face* second = mesh.faces.data[t + 1];
        second->index = t + 1;
        take(second, 0, diagonal);
        take(second, 1, c[2].edge);
        take(second, 2, c[3].edge);
        t += 2;
    }
    return true;
}

} // namespace

void InnerShape::triangulateFaces(const GrowArray<Face*>& list)
{
    PointerArray<Face> work;
    replaceByTriangles(*this, list, work);
    rebuildEdges(false);
    // This mesh's own normals only: a shape's levels still stand for the faces taken out,
    // and the shape refreshes them with its level update.
    InnerShape::refresh(true, false, -1);
}

void InnerShape::triangulateAll()
{
    bumpChangeCount();

    // The edges there are now, between vertices of this mesh, carry a stamp. The edge
    // rebuild keeps every one of them and makes a new edge only for a pair none of them
    // joins, so afterwards the unstamped edges are exactly the ones triangulating added.
    // Marks and numbers are list positions; a direct split, the face-by-face edge check's
    // precondition, leaves the marks as they are.
    for (int i = 0; i < vertices.count; i++) {
        vertices.data[i]->mark = i;
        vertices.data[i]->index = i;
    }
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
    const bool split = replaceByTriangles(*this, faces, taken);
    const bool faceByFace = local && split && giveTrianglesTheirEdges(*this, taken, before);
    if (!faceByFace)
        rebuildEdges(false);
    // Every face is a new triangle with its normal (a shape brings its levels and drawing
    // arrays in step after this).
    refreshVertexNormals(-1);

    if (!faceByFace)
        for (Edge* e : edges)
            e->setDiagonal(e->mark != before);
}
