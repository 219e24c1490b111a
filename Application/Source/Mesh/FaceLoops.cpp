// Face loops: strips of quads entered across one edge and left across the opposite one
// (two corners further round), and the selection by side count.
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// Whether some corner edge of a is a corner edge of b.
bool shareAnEdge(const Face* a, const Face* b)
{
    for (const FaceCorner& c : a->corners)
        if (c.edge && b->edgeIndex(c.edge) >= 0)
            return true;
    return false;
}

} // namespace

void InnerShape::keepOwnFaces(const GrowArray<Face*>& list, GrowArray<Face*>& out)
{
    // A fresh stamp on this mesh's faces tells them from faces of other meshes.
    const int own = getUniqueLargeInt();
    fillFaceMarks(own);
    for (Face* f : list)
        if (f && f->mark == own)
            out.append(f);
    fillFaceMarks(1);
}

void InnerShape::collectFaceLoops(const GrowArray<Face*>& list, GrowArray<Face*>& out)
{
    fillFaceMarks(0);
    for (Face* f : list)
        if (f)
            f->mark = 1;

    // Inner edges: every face of theirs is listed (an edge without faces counts too).
    PointerArray<Edge> inner;
    for (Edge* e : edges) {
        bool allListed = true;
        for (const Face* f : e->faces)
            allListed = allListed && f->mark == 1;
        e->mark = 0;
        if (allListed)
            inner.append(e);
    }
    for (Edge* e : inner)
        e->mark = 1;

    // Faces collected get mark 2, so each is handed out once.
    PointerArray<Edge> walk;
    for (Edge* start : inner) {
        walk.count = 0;
        walk.append(start);
        for (int w = 0; w < walk.count; w++) {
            Edge* e = walk.data[w];
            if (e->faces.count != 2)
                continue;
            for (int k = 0; k < 2; k++) {
                Face* f = e->faces.data[k];
                if (f->corners.count != 4)
                    continue;
                if (f->mark != 2) {
                    f->mark = 2;
                    out.append(f);
                }
                Edge* opposite = f->edgeAtOffset(e, 2);
                if (opposite && opposite->mark == 0) {
                    opposite->mark = 1;
                    walk.append(opposite);
                }
            }
        }
    }
}

void InnerShape::selectFaceLoop(const GrowArray<Face*>& selected, GrowArray<Face*>& out, bool force)
{
    PointerArray<Face> own;
    keepOwnFaces(selected, own);
    if (own.count < 2)
        return;
    Face* a = own.data[own.count - 1];
    Face* b = own.data[own.count - 2];
    if (force || shareAnEdge(a, b)) {
        collectFaceLoops(own, out);
        return;
    }

    // The shortest straight strip from A to B, tried from each side of A. Every walk gets a
    // fresh stamp as the mark of the faces it has passed, instead of clearing every mark.
    PointerArray<Edge> best;
    bool found = false;
    PointerArray<Edge> walk;
    for (const FaceCorner& corner : a->corners) {
        if (!corner.edge)
            continue;
        const int passed = getUniqueLargeInt();
        a->mark = passed;
        walk.count = 0;
        walk.append(corner.edge);
        for (int w = 0; w < walk.count; w++) {
            Edge* e = walk.data[w];
            if (e->faces.count != 2)
                continue;
            Face* next = e->faces.data[0]->mark != passed ? e->faces.data[0] : e->faces.data[1];
            if (next->mark == passed)
                continue;
            if (next == b) {
                if (!found || walk.count < best.count) {
                    best = walk;
                    found = true;
                }
                break;
            }
            next->mark = passed;
            if (next->corners.count == 4)
                walk.append(next->edgeAtOffset(e, 2));
        }
    }
    if (!found) {
        collectFaceLoops(own, out);
        return;
    }

    // A, the quads between and B, taken from the path's edges; faces out already holds are
    // not added again.
    const int held = getUniqueLargeInt();
    for (Face* f : out)
        if (f)
            f->mark = held;
    for (Edge* e : best) {
        for (Face* f : e->faces) {
            if (f->mark == held)
                continue;
            f->mark = held;
            out.append(f);
        }
    }
}

void InnerShape::collectFacesBySideCount(int comparison, int count, GrowArray<Face*>& out)
{
    // By comparison code: equal, different, less, greater.
    using Compare = bool (*)(int sides, int count);
    static const Compare compares[] = {
        [](int sides, int n) { return sides == n; },
        [](int sides, int n) { return sides != n; },
        [](int sides, int n) { return sides < n; },
        [](int sides, int n) { return sides > n; },
    };
    if (comparison < CountEqual || comparison > CountGreater)
        return;
    const Compare compare = compares[comparison];
    for (Face* f : faces)
        if (compare(f->corners.count, count))
            out.append(f);
}
