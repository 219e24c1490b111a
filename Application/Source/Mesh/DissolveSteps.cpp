// The two steps of dissolving edges: merging the faces on both sides of an edge, then the
// edges that need something else (border edges, hole-ring edges, islands in holes).
//
// Removed edges and faces are only reported; the driver takes them out of the lists and
// does not rebuild the edges, so every face list changed here is kept current, boundary
// bit included.
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// Writes to into every entry of the edge's face list that holds from.
void renameFace(Edge* edge, const Face* from, Face* to)
{
    if (!edge)
        return;
    for (Face*& f : edge->faces)
        if (f == from)
            f = to;
}

void renameInRing(const GrowArray<FaceCorner>& ring, const Face* from, Face* to)
{
    for (const FaceCorner& c : ring)
        renameFace(c.edge, from, to);
}

// Takes the first entry of face out of the edge's face list; the boundary bit follows.
void takeFaceOff(Edge* edge, const Face* face)
{
    for (int i = 0; i < edge->faces.count; i++) {
        if (edge->faces.data[i] == face) {
            edge->faces.removeAt(i);
            break;
        }
    }
    edge->setBoundary(edge->faces.count <= 1);
}

// Reports an edge as removed. No ring uses it any more, so its face list is emptied: an
// edge met again later finds nothing to do.
void retire(Edge* edge, GrowArray<Edge*>& removedEdges)
{
    edge->faces.count = 0;
    edge->setBoundary(true);
    removedEdges.append(edge);
}

// Sketch, the shared edge o from P to Q:
//   g  ... P -o-> Q ...        other  ... Q -o-> P ...  (opposite way: read forwards)
//                               other  ... P -o-> Q ...  (same way: read backwards)
//   merged  g from Q once round to P, then other from P round to Q; o is left out.
// base is the ring that keeps going (corner i of it holds o), other the ring that joins it
// (corner f holds o).
void mergeRings(GrowArray<FaceCorner>& merged, const GrowArray<FaceCorner>& base, int i,
                const GrowArray<FaceCorner>& other, int f)
{
    const int n = base.count;
    const int m = other.count;
    merged.reserve(n + m - 2);
    for (int k = 1; k < n; k++)
        merged.append(base.data[(i + k) % n]);
    if (other.data[f].vertex == base.data[i].vertex) {
        // Corner f downwards, each with the edge of the corner before it.
        for (int k = 0; k < m - 1; k++) {
            const int at = ((f - k) % m + m) % m;
            FaceCorner c = other.data[at];
            c.edge = other.data[(at - 1 + m) % m].edge;
            merged.append(c);
        }
    } else {
        for (int k = 1; k < m; k++)
            merged.append(other.data[(f + k) % m]);
    }
}

// count corners of the ring from position from on, cyclically.
void copyArc(GrowArray<FaceCorner>& out, const GrowArray<FaceCorner>& ring, int from, int count)
{
    for (int k = 0; k < count; k++)
        out.append(ring.data[(from + k) % ring.count]);
}

int edgePosition(const GrowArray<FaceCorner>& ring, const Edge* edge)
{
    for (int k = 0; k < ring.count; k++)
        if (ring.data[k].edge == edge)
            return k;
    return -1;
}

// A face runs along o at corners u and v (u < v, not adjacent). The ring splits into the
// corners between them and the corners after v up to u; the one that holds the other
// becomes the outer ring, the other a hole. Each part is a closed ring already, and the
// hole's part runs against the outer one, as a hole ring must for the faces beyond its
// edges to run them the other way; turning it round would break that. With o = a-b run at
// u (a to b) and at v (b to a):
//   ring  ... a b h1 h2 h3 b a o1 o2 ...   ->   hole  b h1 h2 h3   outer  a o1 o2 ...
void splitKeyhole(Face* face, int u, int v)
{
    const GrowArray<FaceCorner>& ring = face->corners;
    const int n = ring.count;
    Face first, second;
    copyArc(first.corners, ring, u + 1, v - u - 1);
    copyArc(second.corners, ring, v + 1, n - (v - u) - 1);
    first.computeNormal();
    second.computeNormal();
    Face* outer = &first;
    Face* inner = &second;
    if (first.corners.count > 0 && second.containsPoint(*first.corners.data[0].vertex)) {
        outer = &second;
        inner = &first;
    }
    face->corners = std::move(outer->corners);
    Face hole;
    hole.corners = std::move(inner->corners);
    face->holes.append(hole);
}

} // namespace

void InnerShape::mergeFacesAcrossEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& secondStep,
                                       GrowArray<Edge*>& removedEdges, GrowArray<Face*>& removedFaces)
{
    bumpChangeCount();
    for (Edge* o : list) {
        if (!o)
            continue;
        if (o->faces.count == 0) {
            retire(o, removedEdges);
            continue;
        }
        if (o->faces.count == 1) {
            secondStep.append(o);
            continue;
        }
        if (o->faces.count != 2)
            continue;
        Face* g = o->faces.data[0];
        Face* q = o->faces.data[1];
        const int i = g->edgeIndex(o);
        const int f = q->edgeIndex(o);
        if (i < 0 || f < 0) {
            secondStep.append(o);
            continue;
        }

        if (g == q) {
            const int u = g->nthEdgeIndex(o, 1);
            const int v = g->nthEdgeIndex(o, 2);
            if (v < 0)
                continue;
            const int last = g->corners.count - 1;
            if (v == u + 1 || (u == 0 && v == last)) {
                // A spike: the ring goes out along o and straight back; its tip goes.
                g->corners.removeAt(v);
                g->corners.removeAt(u);
            } else {
                splitKeyhole(g, u, v);
            }
            retire(o, removedEdges);
            continue;
        }

        GrowArray<FaceCorner> merged;
        mergeRings(merged, g->corners, i, q->corners, f);
        g->corners = std::move(merged);
        renameInRing(g->corners, q, g);
        // q's holes become g's, and their edges name g from now on.
        for (const Face& hole : q->holes) {
            renameInRing(hole.corners, q, g);
            g->holes.append(hole);
        }
        retire(o, removedEdges);
        removedFaces.append(q);
    }
}

void InnerShape::dissolveHoleAndBorderEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& removedEdges,
                                            GrowArray<Face*>& removedFaces)
{
    bumpChangeCount();
    for (Edge* s : list) {
        if (!s || s->faces.count == 0)
            continue;
        Face* outerHolder = nullptr; // F: holds s in its outer ring
        Face* holeHolder = nullptr;  // H: holds s in a hole ring
        for (Face* f : s->faces) {
            if (f->edgeIndex(s) >= 0)
                outerHolder = f;
            if (f->holeIndexOfEdge(s) >= 0)
                holeHolder = f;
        }
        if (!outerHolder && !holeHolder)
            continue;

        if (!holeHolder) {
            // A border edge: its face goes, with the edges that bordered nothing else. The
            // face's hole rings are border too.
            Face* f = outerHolder;
            removedEdges.append(s);
            auto dropRing = [&](const GrowArray<FaceCorner>& ring) {
                for (const FaceCorner& c : ring) {
                    if (!c.edge)
                        continue;
                    takeFaceOff(c.edge, f);
                    if (c.edge->faces.count == 0)
                        removedEdges.append(c.edge);
                }
            };
            dropRing(f->corners);
            for (const Face& hole : f->holes)
                dropRing(hole.corners);
            removedFaces.append(f);
            continue;
        }

        Face* h = holeHolder;
        const int r = h->holeIndexOfEdge(s);
        GrowArray<FaceCorner>& ring = h->holes.data[r].corners;
        if (ring.count == 0) {
            h->holes.removeAt(r);
            continue;
        }
        bool allBorder = true;
        for (const FaceCorner& c : ring)
            allBorder = allBorder && c.edge && c.edge->faces.count == 1;
        if (allBorder) {
            // Nothing lies against the hole: it is filled.
            for (const FaceCorner& c : ring)
                retire(c.edge, removedEdges);
            h->holes.removeAt(r);
            continue;
        }
        if (s->faces.count < 2)
            continue;
        if (s->faces.data[0] == s->faces.data[1]) {
            // The ring runs along s twice: it parts into two rings there.
            GrowArray<FaceCorner> first, second;
            bool inFirst = true;
            for (const FaceCorner& c : ring) {
                if (c.edge == s)
                    inFirst = !inFirst;
                else
                    (inFirst ? first : second).append(c);
            }
            ring = std::move(first);
            Face split;
            split.corners = std::move(second);
            h->holes.append(split);
            retire(s, removedEdges);
            continue;
        }
        if (outerHolder && outerHolder != h) {
            // The island F inside the hole joins H: the hole ring runs round it instead.
            Face* f = outerHolder;
            const int p = edgePosition(ring, s);
            const int at = f->edgeIndex(s);
            GrowArray<FaceCorner> merged;
            mergeRings(merged, ring, p, f->corners, at);
            ring = std::move(merged);
            renameInRing(ring, f, h);
            // The island's own holes are holes of H now.
            for (const Face& hole : f->holes) {
                renameInRing(hole.corners, f, h);
                h->holes.append(hole);
            }
            retire(s, removedEdges);
            removedFaces.append(f);
        }
    }
}
