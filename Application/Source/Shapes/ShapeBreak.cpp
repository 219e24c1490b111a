// Tearing the cage apart without moving anything: cutting along edges and splitting
// vertices into one vertex per face (and per wire edge) that uses them.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Marks of breakEdges.
enum : int {
    CutNotOnCut = -2,  // vertex off the cut; edge kept
    CutSplitOrDrop = -1, // vertex to split (later: the split original); listed edge
    CutInnerEnd = 0,   // vertex where the cut ends inside the surface, and every copy
    CutNewEdge = 1,
};

// True when every face of the edge holds it in its outer ring: the cut rebuilds outer
// rings only, so an edge on a hole ring is left alone.
bool edgeOnOuterRings(const Edge* e)
{
    for (const Face* f : e->faces)
        if (f->edgeIndex(e) < 0)
            return false;
    return true;
}

// Faces of a cut edge that share a fan at both ends get copies of the same two vertices,
// and so new edges on one pair: two make a slit, but three or more cannot be told apart,
// and those faces keep one edge between them, the first made (the later ones were never
// seen outside this cut and go back to their pool). The new edges from firstNew on.
void joinWhatTheCutCouldNotPart(PointerArray<Edge>& edges, int firstNew)
{
    struct PairHash {
        size_t operator()(const std::pair<const Vertex*, const Vertex*>& p) const
        {
            return std::hash<const void*>()(p.first) * 31u + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const Vertex*, const Vertex*>, std::vector<int>, PairHash> onPair;
    for (int i = firstNew; i < edges.count; i++) {
        const Vertex* a = edges.data[i]->end1;
        const Vertex* b = edges.data[i]->end2;
        onPair[a < b ? std::make_pair(a, b) : std::make_pair(b, a)].push_back(i);
    }
    bool joined = false;
    // In the order the edges were made, so that the same cut recycles the same way.
    for (int i = firstNew; i < edges.count; i++) {
        if (!edges.data[i])
            continue;
        const Vertex* a = edges.data[i]->end1;
        const Vertex* b = edges.data[i]->end2;
        const std::vector<int>& same = onPair[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
        if (same.size() < 3)
            continue;
        Edge* kept = edges.data[same.front()];
        for (size_t k = 1; k < same.size(); k++) {
            Edge* other = edges.data[same[k]];
            for (Face* f : other->faces) {
                for (FaceCorner& c : f->corners)
                    if (c.edge == other)
                        c.edge = kept;
                kept->addFace(f);
            }
            edges.data[same[k]] = nullptr;
            other->recycle();
        }
        kept->setBoundary(false);
        joined = true;
    }
    if (joined)
        edges.compact([](Edge* e) { return e != nullptr; });
}

} // namespace

int Shape::breakEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();

    // The listed edges of this shape, each once. Edges of other shapes (the command hands
    // every shape the same list) would pull their elements into this one; wire edges have
    // no fan to cut and stay as they are.
    const int own = getUniqueLargeInt();
    const int taken = getUniqueLargeInt();
    PointerArray<Edge> cut;
    auto collect = [&](const GrowArray<Edge*>& from) {
        for (Edge* e : edges)
            e->mark = own;
        cut.count = 0;
        for (Edge* e : from) {
            if (!e || e->mark != own)
                continue;
            e->mark = taken;
            if (e->faces.count > 0 && edgeOnOuterRings(e))
                cut.append(e);
        }
    };
    collect(list);
    if (isSymmetryOn() && cut.count > 0) {
        PointerArray<Edge> mirrored(cut);
        addSymmetryPartnerEdges(mirrored);
        collect(mirrored);
    }
    if (cut.count == 0)
        return 0;

    fillVertexMarks(CutNotOnCut);
    fillEdgeMarks(CutNotOnCut);

    // Detach: the corner of each face that runs along a cut edge loses its edge.
    for (Edge* e : cut) {
        e->mark = CutSplitOrDrop;
        for (Face* f : e->faces) {
            for (FaceCorner& c : f->corners) {
                if (c.edge == e) {
                    c.edge = nullptr;
                    break;
                }
            }
        }
        e->end1->mark = CutSplitOrDrop;
        e->end2->mark = CutSplitOrDrop;
    }
    // A vertex's mark becomes (number of cut edges at it) - 1.
    for (Edge* e : cut) {
        e->end1->mark++;
        e->end2->mark++;
    }
    // Two or more cut edges: split.
    for (Edge* e : cut) {
        if (e->end1->mark > 0)
            e->end1->mark = CutSplitOrDrop;
        if (e->end2->mark > 0)
            e->end2->mark = CutSplitOrDrop;
    }
    // One cut edge on the border: split too (the cut runs out of the surface there).
    for (Edge* e : edges) {
        if (e->faces.count >= 2)
            continue;
        if (e->end1->mark == CutInnerEnd)
            e->end1->mark = CutSplitOrDrop;
        if (e->end2->mark == CutInnerEnd)
            e->end2->mark = CutSplitOrDrop;
    }
    // A cut edge with more than two faces lies inside no one surface, so no cut ends inside
    // one there: its ends split too, each fan taking its own copy. Kept shared, they would
    // be joined by one new edge per face, three or more on one pair.
    for (Edge* e : cut) {
        if (e->faces.count <= 2)
            continue;
        e->end1->mark = CutSplitOrDrop;
        e->end2->mark = CutSplitOrDrop;
    }

    // Rebuild the cut: every detached corner gets a new edge of its own, and each fan of
    // faces round a vertex to split, reached through a detached corner, gets its own copy.
    //
    //   before:  F1 | F2  share edge a-b     after:  F1 |  | F2   edges a1-b1 and a2-b2
    //            a--b                                a1-b1  a2-b2  (b shared at an inner end)
    auto splitFor = [&](Face* f, Vertex* v) -> Vertex* {
        if (v->mark != CutSplitOrDrop)
            return v;
        Vertex* copy = new Vertex(*v);
        copy->mark = CutInnerEnd;
        replaceVertexAcrossFaces(f, v, copy);
        vertices.append(copy);
        return copy;
    };
    const int firstNew = edges.count;
    bool manyFaces = false;
    for (Edge* e : cut) {
        manyFaces = manyFaces || e->faces.count > 2;
        for (Face* f : e->faces) {
            const int n = f->corners.count;
            for (int j = 0; j < n; j++) {
                if (f->corners.data[j].edge)
                    continue;
                Edge* fresh = new Edge();
                fresh->mark = CutNewEdge;
                edges.append(fresh);
                Vertex* a = splitFor(f, f->corners.data[j].vertex);
                Vertex* b = splitFor(f, f->corners.data[(j + 1) % n].vertex);
                fresh->end1 = a;
                fresh->end2 = b;
                f->corners.data[j].vertex = a;
                f->corners.data[(j + 1) % n].vertex = b;
                f->corners.data[j].edge = fresh;
                fresh->addFace(f);
                fresh->setBoundary(true);
            }
        }
    }
    if (manyFaces)
        joinWhatTheCutCouldNotPart(edges, firstNew);

    // The split originals leave the mesh, except where something the cut did not reach
    // still uses them (a wire edge, or a second fan that touches no cut edge).
    const int unused = getUniqueLargeInt();
    for (Vertex* v : vertices)
        if (v->mark == CutSplitOrDrop)
            v->mark = unused;
    edges.compact([](Edge* e) { return e->mark != CutSplitOrDrop; });
    for (Edge* e : edges) {
        if (e->end1->mark == unused)
            e->end1->mark = CutNotOnCut;
        if (e->end2->mark == unused)
            e->end2->mark = CutNotOnCut;
    }
    for (Face* f : faces) {
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == unused)
                c.vertex->mark = CutNotOnCut;
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                if (c.vertex->mark == unused)
                    c.vertex->mark = CutNotOnCut;
    }
    vertices.compact([unused](Vertex* v) { return v->mark != unused; });

    rebuildLevels();
    if (isSymmetryOn())
        reapplySymmetry();
    return 0;
}

void Shape::breakVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    enum : int { NotListed = -1, ListedUnmet = 0, ListedUsed = 1 };
    enum : int { EdgeKept = -1, EdgeEmptied = 1 };

    fillVertexMarks(NotListed);
    for (Vertex* v : list)
        if (v)
            v->mark = ListedUnmet;

    // Wire edges: the first one at a listed vertex keeps it, every later one gets a copy.
    for (Edge* e : edges) {
        e->mark = EdgeKept;
        if (e->faces.count > 0)
            continue;
        for (Vertex** end : {&e->end1, &e->end2}) {
            Vertex* v = *end;
            if (v->mark == ListedUnmet) {
                v->mark = ListedUsed;
            } else if (v->mark == ListedUsed) {
                Vertex* copy = new Vertex(*v);
                copy->mark = NotListed;
                vertices.append(copy);
                *end = copy;
            }
        }
    }

    // Faces: the first face at a listed vertex keeps it; every later one gets a copy and
    // lets go of its two corner edges there, which the edge rebuild below replaces.
    const int faceCount = faces.count;
    auto detach = [&](Face* f, FaceCorner& c) {
        Edge* e = c.edge;
        if (!e)
            return;
        const int at = e->faces.indexOf(f);
        if (at >= 0)
            e->faces.removeAt(at);
        if (e->faces.count == 0)
            e->mark = EdgeEmptied;
        c.edge = nullptr;
    };
    for (int fi = 0; fi < faceCount; fi++) {
        Face* f = faces.data[fi];
        const int n = f->corners.count;
        for (int i = 0; i < n; i++) {
            Vertex* v = f->corners.data[i].vertex;
            if (v->mark == NotListed)
                continue;
            if (v->mark == ListedUnmet) {
                v->mark = ListedUsed;
                continue;
            }
            Vertex* copy = new Vertex(*v);
            copy->mark = NotListed;
            detach(f, f->corners.data[i]);
            detach(f, f->corners.data[(i - 1 + n) % n]);
            vertices.append(copy);
            f->corners.data[i].vertex = copy;
        }
    }

    edges.compact([](Edge* e) { return e->mark == EdgeKept; });
    rebuildEdges(false);
    rebuildLevels();
}
