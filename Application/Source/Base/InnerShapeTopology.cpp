// Deriving the edges from the faces' corner rings: the rebuild after an edit and the
// finishing pass of a mesh assembled from faces alone. Both find the edge of a vertex pair
// through per-vertex tables, never by searching the edge list, so they are linear in the
// mesh size whatever the vertices' valence.
#include "Base/BulkElements.h"
#include "Base/ElementLists.h"
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/VertexPairTable.h"

#include <functional>
#include <unordered_map>
#include <utility>

namespace {

// A new edge as Edge() makes one (no face, no crease, boundary, subdivision or diagonal
// bit) joining a to b.
Edge* newEdge(Vertex* a, Vertex* b)
{
    Edge* e = new Edge();
    e->end1 = a;
    e->end2 = b;
    return e;
}

// The edge registered for the pair; when there is none, a new one (make(a, b)), listed and
// registered.
template <class Make>
Edge* edgeForPair(VertexPairTable& table, PointerArray<Edge>& edges, Vertex* a, Vertex* b, Make&& make)
{
    Edge* e = table.find(a, b);
    if (!e) {
        e = make(a, b);
        edges.append(e);
        table.add(e);
    }
    return e;
}

Edge* edgeForPair(VertexPairTable& table, PointerArray<Edge>& edges, Vertex* a, Vertex* b)
{
    return edgeForPair(table, edges, a, b, newEdge);
}

// New edges made in bulk (a mesh assembled or read): from the pool a batch at a time, each
// with lent room for the two faces most will hold, so no lock and no heap block per edge.
// A corner makes at most one edge, so a small mesh takes no more than its corners from the
// pool (a full batch taken and handed back cost more than the small mesh itself).
class BatchedEdges {
public:
    explicit BatchedEdges(int corners) : batch(Edge::edgePool, corners) {}

    Edge* operator()(Vertex* a, Vertex* b)
    {
        Edge* e = batch.make(a, b);
        lendExactly(e->faces, 2);
        return e;
    }

private:
    PoolBatch<Edge> batch;
};

// The edges registered for vertex pairs while a mesh is finished, chained through the
// elements themselves: a vertex's mark is the list position of the newest edge registered
// at it (-1 for none) and an edge's mark the position of the next older one at the same
// vertex. A pair is registered at the end with the lower address and looked up there.
// Unlike VertexPairTable this takes no memory beside the mesh, so a large mesh read from a
// file peaks at the size of its elements instead of 44 bytes a face above it. Only for
// pairs of listed vertices (a mark of an unlisted vertex is not this mesh's to change); a
// chain that grows long (a pole) is hashed, as the table's are.
class EdgeChains {
public:
    EdgeChains(PointerArray<Vertex>& vertices, PointerArray<Edge>& edges) : edges(edges)
    {
        for (Vertex* v : vertices)
            v->mark = -1;
    }

    Edge* find(Vertex* a, Vertex* b)
    {
        Vertex* at = lower(a, b);
        Vertex* other = at == a ? b : a;
        int steps = 0;
        for (int i = at->mark; i >= 0; i = edges.data[i]->mark) {
            Edge* e = edges.data[i];
            if ((e->end1 == at && e->end2 == other) || (e->end1 == other && e->end2 == at))
                return e;
            if (++steps == LongChain)
                return findHashed(at, other);
        }
        return nullptr;
    }

    // The caller has checked that the pair is not registered; position is the edge's
    // place in the edge list.
    void add(Edge* edge, int position)
    {
        Vertex* at = lower(edge->end1, edge->end2);
        edge->mark = at->mark;
        at->mark = position;
        if (!hashes.empty()) {
            auto hashed = hashes.find(at);
            if (hashed != hashes.end())
                hashed->second.emplace(at == edge->end1 ? edge->end2 : edge->end1, edge);
        }
    }

private:
    static constexpr int LongChain = 32;
    using Hash = std::unordered_map<Vertex*, Edge*>;

    static Vertex* lower(Vertex* a, Vertex* b) { return std::less<Vertex*>()(b, a) ? b : a; }

    Edge* findHashed(Vertex* at, Vertex* other)
    {
        auto made = hashes.emplace(at, Hash());
        Hash& hash = made.first->second;
        if (made.second)
            for (int i = at->mark; i >= 0; i = edges.data[i]->mark) {
                Edge* e = edges.data[i];
                hash.emplace(e->end1 == at ? e->end2 : e->end1, e);
            }
        auto found = hash.find(other);
        return found != hash.end() ? found->second : nullptr;
    }

    PointerArray<Edge>& edges;
    std::unordered_map<Vertex*, Hash> hashes;
};

// True when every corner's vertex and every end of the listed edges is one of the listed
// vertices (numberVertexMarks has numbered them).
bool onlyListedVertices(const PointerArray<Vertex>& vertices, const PointerArray<Edge>& edges,
                        GrowArray<Face*>& faces)
{
    auto listed = [&](const Vertex* v) {
        return v && v->mark >= 0 && v->mark < vertices.count && vertices.data[v->mark] == v;
    };
    for (const Edge* e : edges)
        if (!listed(e->end1) || !listed(e->end2))
            return false;
    bool all = true;
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (const FaceCorner& c : ring)
            all = all && listed(c.vertex);
    });
    return all;
}

// An edge list about to be filled from nothing, sized once for the edges of that many
// corners: about half of them (each inner edge serves two), with slack for borders.
void roomForEdgesOf(PointerArray<Edge>& edges, int corners)
{
    if (edges.count == 0)
        edges.reserveExactly(corners / 2 + corners / 16 + 8);
}

int countCorners(const GrowArray<Face*>& faces)
{
    int n = 0;
    for (const Face* f : faces) {
        n += f->corners.count;
        for (const Face& hole : f->holes)
            n += hole.corners.count;
    }
    return n;
}

bool ringHoldsNoEdge(const GrowArray<FaceCorner>& ring)
{
    for (const FaceCorner& c : ring)
        if (c.edge)
            return false;
    return true;
}

bool noCornerHoldsAnEdge(const GrowArray<Face*>& faces)
{
    for (const Face* f : faces) {
        if (!ringHoldsNoEdge(f->corners))
            return false;
        for (const Face& hole : f->holes)
            if (!ringHoldsNoEdge(hole.corners))
                return false;
    }
    return true;
}

void setBoundaryBits(GrowArray<Edge*>& edges)
{
    for (Edge* e : edges)
        e->setBoundary(e->faces.count <= 1);
}

// The merge pass of a rebuild: the first edge of each pair stays (find gives the edge a
// pair already has, keep(e, place) registers a kept one); a later edge of the same pair is
// a duplicate; the same edge listed again is simply dropped. The kept edges close up in
// place and their face lists are emptied for the refill (the buffers are reused).
template <class Find, class Keep>
void mergeListedEdges(PointerArray<Edge>& edges, PointerArray<Edge>& duplicates, Find find, Keep keep)
{
    int kept = 0;
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        Edge* registered = find(e->end1, e->end2);
        if (!registered) {
            e->faces.count = 0;
            edges.data[kept] = e;
            keep(e, kept++);
        } else if (registered != e) {
            e->faces.clear();
            duplicates.append(e);
        }
    }
    edges.count = kept;
}

// Every corner of every ring takes the edge edgeFor(vertex, next vertex) gives, and that
// edge lists the corner's face.
template <class EdgeFor>
void giveCornersEdges(GrowArray<Face*>& faces, EdgeFor edgeFor)
{
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            Edge* e = edgeFor(c.vertex, ring.data[(k + 1) % ring.count].vertex);
            e->faces.append(owner);
            c.edge = e;
        }
    });
}

// A corner of a face list: the face's place, its ring (0 the outer ring, h + 1 hole h) and
// the corner's place in that ring.
struct CornerPlace {
    int face = 0;
    int ring = 0;
    int corner = 0;
};

// Calls visit(ring, corner, owner) for every corner from the place from on, in face, ring
// and corner order (forEachRing's); stops at the first corner for which visit returns
// false and returns its place (the end, face count, when none did).
template <class Visit>
CornerPlace visitCornersFrom(GrowArray<Face*>& faces, CornerPlace from, Visit visit)
{
    for (int f = from.face; f < faces.count; f++) {
        Face* owner = faces.data[f];
        for (int r = f == from.face ? from.ring : 0; r <= owner->holes.count; r++) {
            GrowArray<FaceCorner>& ring = r == 0 ? owner->corners : owner->holes.data[r - 1].corners;
            for (int k = f == from.face && r == from.ring ? from.corner : 0; k < ring.count; k++)
                if (!visit(ring, k, owner))
                    return CornerPlace{f, r, k};
        }
    }
    return CornerPlace{faces.count, 0, 0};
}

// The end of a rebuild: boundary bits, the dropped edges, the numbering.
void finishRebuild(InnerShape& mesh, PointerArray<Edge>& duplicates, bool recycleDuplicates)
{
    // The bit says "at most one face", both ways: an edge that gained its second face
    // (a hole closed) loses it. Set on the pass that numbers the edges.
    PointerArray<Edge>& edges = mesh.edges;
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        e->setBoundary(e->faces.count <= 1);
        e->index = i;
    }

    // Each duplicate once (all are collected before any goes back to the pool). The kept
    // edges are never among them. Only the caller knows whether something else (an undo
    // record) still holds the dropped edges, so they are recycled only when it asks.
    // Otherwise the list is not used again: the marks the dedupe would leave (1 on every
    // dropped edge) are all that is wanted, and one pass gives them.
    if (recycleDuplicates) {
        removeRepeatedElements(duplicates);
        for (Edge* d : duplicates)
            d->recycle();
    } else {
        for (Edge* d : duplicates)
            d->mark = 1;
    }

    // The rest of InnerShape::renumberElements: only the edges of this mesh changed, so a
    // shape's subdivision levels keep their numbers (renumbering them is most of the
    // rebuild's time on a shape at level 2). Most faces keep their places: their numbers
    // are written only where they change.
    for (int i = 0; i < mesh.faces.count; i++) {
        Face* f = mesh.faces.data[i];
        if (f->index != i)
            f->index = i;
    }
    for (int i = 0; i < mesh.vertices.count; i++)
        mesh.vertices.data[i]->index = i;
}

// rebuildEdges of a mesh whose corners hold no edge yet (one just read), every vertex
// listed: the edges' pairs chained through the elements instead of a table. The same
// edges, in the same order, with the same face lists and marks as the table's pass.
void rebuildCornerEdgesByChains(InnerShape& mesh, bool recycleDuplicates)
{
    PointerArray<Edge>& edges = mesh.edges;
    const int corners = countCorners(mesh.faces);
    PointerArray<Edge> duplicates;
    // The kept edges' own marks, given back once the chains are done with them.
    GrowArray<int32_t> keptMarks;
    keptMarks.reserveExactly(edges.count);
    EdgeChains chains(mesh.vertices, edges);
    mergeListedEdges(
        edges, duplicates, [&](Vertex* a, Vertex* b) { return chains.find(a, b); },
        [&](Edge* e, int place) {
            keptMarks.append(e->mark);
            chains.add(e, place);
        });
    const int kept = edges.count;
    BatchedEdges make(corners);
    roomForEdgesOf(edges, corners);
    forEachRing(mesh.faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            Vertex* next = ring.data[(k + 1) % ring.count].vertex;
            Edge* e = chains.find(c.vertex, next);
            if (!e) {
                e = make(c.vertex, next);
                edges.append(e);
                chains.add(e, edges.count - 1);
            }
            e->faces.append(owner);
            c.edge = e;
        }
    });
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->mark = i < kept ? keptMarks.data[i] : 0;
    mesh.numberVertexMarks();
    finishRebuild(mesh, duplicates, recycleDuplicates);
}

} // namespace

void InnerShape::rebuildEdges(bool recycleDuplicates)
{
    bumpChangeCount();
    numberVertexMarks();
    if (noCornerHoldsAnEdge(faces) && onlyListedVertices(vertices, edges, faces)) {
        rebuildCornerEdgesByChains(*this, recycleDuplicates);
        return;
    }

    // Merge pass: the first edge of each pair stays; a later edge of the same pair is a
    // duplicate; the same edge listed again is simply dropped. Every face list is refilled
    // below, so every one is emptied here, the dropped edges' too.
    // Every pair is either listed already or, in a mesh of shared sides, one for two corners.
    const int corners = countCorners(faces);
    VertexPairTable table(vertices, edges.count > corners / 2 ? edges.count : corners / 2);
    PointerArray<Edge> duplicates;
    // The kept edges close up in place: a second list of a large mesh's size would be
    // fresh memory, faulted in page by page.
    mergeListedEdges(
        edges, duplicates, [&](Vertex* a, Vertex* b) { return table.find(a, b); },
        [&](Edge* e, int) { table.add(e); });

    // Corners that hold no edge at all (a mesh just read or assembled): one pass gives
    // each the edge of its pair, made when missing, and fills the face lists. The two
    // passes below come to the same edges, in the same order, with the same face lists.
    if (noCornerHoldsAnEdge(faces)) {
        BatchedEdges make(corners);
        roomForEdgesOf(edges, corners);
        forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
            for (int k = 0; k < ring.count; k++) {
                FaceCorner& c = ring.data[k];
                Vertex* next = ring.data[(k + 1) % ring.count].vertex;
                Edge* e = edgeForPair(table, edges, c.vertex, next, make);
                e->faces.append(owner);
                c.edge = e;
            }
        });
        finishRebuild(*this, duplicates, recycleDuplicates);
        return;
    }

    // Face pass: every corner takes the kept edge of its own vertex pair. A corner whose
    // edge does not join its vertex to the next one (left stale by an edit) is treated as a
    // corner without an edge, so afterwards every corner's edge joins the right vertices.
    // found is the table's edge for the pair (null when the pair has none yet).
    auto takeEdge = [&](FaceCorner& c, Vertex* next, Face* owner, Edge* found) {
        Edge* held = c.edge;
        Edge* edge = found;
        if (!edge) {
            // An edge outside the edge list that joins the pair joins it now; its old
            // face list means nothing here.
            if (held && held->joins(c.vertex, next)) {
                edge = held;
                edge->faces.count = 0;
            } else {
                edge = newEdge(c.vertex, next);
            }
            edges.append(edge);
            table.add(edge);
        }
        edge->faces.append(owner);
        if (held != edge) {
            c.edge = edge;
            if (held && held->joins(c.vertex, next))
                duplicates.append(held);
        }
    };

    // Missing edges: a corner without an edge takes the edge its pair already has, or else a
    // new one, in face, ring and corner order, before the face pass makes any edge. This
    // keeps the same edges, in the same order, as making an edge for every such corner and
    // merging afterwards would, without making (and then dropping) an edge for every side a
    // new face shares with the mesh: one table lookup per corner instead.
    //
    // The face pass runs first up to the first corner that holds no edge or whose pair has
    // no edge yet: until there the missing-edges pass would have found nothing and added
    // no pair those corners see, so the usual edit, whose corners all hold listed edges, reads
    // its corners once. From that corner on the two passes run as before.
    const CornerPlace stop = visitCornersFrom(faces, CornerPlace{}, [&](GrowArray<FaceCorner>& ring, int k, Face* owner) {
        FaceCorner& c = ring.data[k];
        if (!c.edge)
            return false;
        Vertex* next = ring.data[(k + 1) % ring.count].vertex;
        Edge* found = table.find(c.vertex, next);
        if (!found)
            return false;
        takeEdge(c, next, owner, found);
        return true;
    });
    visitCornersFrom(faces, CornerPlace{stop.face, 0, 0}, [&](GrowArray<FaceCorner>& ring, int k, Face*) {
        FaceCorner& c = ring.data[k];
        if (!c.edge)
            c.edge = edgeForPair(table, edges, c.vertex, ring.data[(k + 1) % ring.count].vertex);
        return true;
    });
    visitCornersFrom(faces, stop, [&](GrowArray<FaceCorner>& ring, int k, Face* owner) {
        FaceCorner& c = ring.data[k];
        Vertex* next = ring.data[(k + 1) % ring.count].vertex;
        takeEdge(c, next, owner, table.find(c.vertex, next));
        return true;
    });

    finishRebuild(*this, duplicates, recycleDuplicates);
}


void InnerShape::finishTopology()
{
    bumpChangeCount();
    if (faces.count == 0)
        return;
    numberVertexMarks();

    // Edges held by corners are made afresh; the others (wire edges) stay, in order.
    for (Edge* e : edges)
        e->mark = 1;
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (FaceCorner& c : ring)
            if (c.edge)
                c.edge->mark = 0;
    });
    edges.compact([](Edge* e) { return e->mark == 1; });

    // The kept wire edges are registered too, so a face that joins their vertices uses
    // them instead of making a second edge for the pair. The first of a repeated pair wins.
    const int corners = countCorners(faces);
    const int wireEdges = edges.count;
    if (onlyListedVertices(vertices, edges, faces)) {
        roomForEdgesOf(edges, corners);
        EdgeChains chains(vertices, edges);
        for (int i = 0; i < edges.count; i++) {
            Edge* e = edges.data[i];
            e->faces.count = 0;
            if (!chains.find(e->end1, e->end2))
                chains.add(e, i);
        }
        BatchedEdges make(corners);
        giveCornersEdges(faces, [&](Vertex* a, Vertex* b) {
            Edge* e = chains.find(a, b);
            if (!e) {
                e = make(a, b);
                edges.append(e);
                chains.add(e, edges.count - 1);
            }
            return e;
        });
        // The marks as the table leaves them: wire edges 1, new edges 0, vertices numbered.
        for (int i = 0; i < edges.count; i++)
            edges.data[i]->mark = i < wireEdges ? 1 : 0;
        numberVertexMarks();
    } else {
        VertexPairTable table(vertices, edges.count + corners / 2);
        roomForEdgesOf(edges, corners);
        for (Edge* e : edges) {
            e->faces.count = 0;
            if (!table.find(e->end1, e->end2))
                table.add(e);
        }

        BatchedEdges make(corners);
        giveCornersEdges(faces, [&](Vertex* a, Vertex* b) { return edgeForPair(table, edges, a, b, make); });
    }

    setBoundaryBits(edges);
    // This mesh's own numbering: a shape's level meshes did not change here.
    InnerShape::renumberElements();
}
