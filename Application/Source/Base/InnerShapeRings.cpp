// Edge rings: runs of edges that cross quads from side to opposite side.
#include "Base/InnerShape.h"

#include "Base/Face.h"

void InnerShape::collectFullEdgeRings(const GrowArray<Edge*>& list, GrowArray<Edge*>& out)
{
    fillEdgeMarks(0);
    for (Edge* e : list)
        e->mark = 1;
    PointerArray<Edge> ring;
    for (Edge* e : edges)
        if (e->mark == 1)
            ring.append(e);

    // The ring grows while it is walked.
    for (int r = 0; r < ring.count; r++) {
        Edge* e = ring.data[r];
        for (int fi = 0; fi < e->faces.count; fi++) {
            Face* f = e->faces.data[fi];
            if (f->corners.count != 4)
                continue;
            int marked = 0;
            for (const FaceCorner& c : f->corners)
                marked += c.edge && c.edge->mark == 1;
            if (marked != 1)
                continue;
            int k = f->edgeIndex(e);
            if (k < 0)
                continue;
            Edge* opposite = f->corners.data[(k + 2) % 4].edge;
            if (!opposite)
                continue;
            opposite->mark = 1;
            ring.append(opposite);
        }
    }
    for (Edge* e : ring)
        out.append(e);
}

void InnerShape::selectEdgeRing(const GrowArray<Edge*>& list, GrowArray<Edge*>& out, bool wholeRings)
{
    PointerArray<Edge> own;
    collectOwnEdges(list, own);
    if (own.count < 2 || wholeRings) {
        collectFullEdgeRings(own, out);
        return;
    }

    // The shortest ring path from S to T, searched from T in layers of faces. Edge tags:
    // -2 unreached, -1 T, else the position of the edge it was reached from.
    Edge* s = own.data[own.count - 2];
    Edge* t = own.data[own.count - 1];
    numberEdgeMarks();
    fillEdgeTags(-2);
    fillFaceMarks(0);
    t->tag = -1;
    for (Face* f : t->faces)
        f->mark = 1;

    bool found = false;
    for (int layer = 1; !found; layer++) {
        bool any = false;
        for (int fi = 0; fi < faces.count && !found; fi++) {
            Face* f = faces.data[fi];
            if (f->mark != layer)
                continue;
            any = true;
            f->mark = -1;
            // The entry edge: the last corner edge already reached (or T).
            Edge* entry = nullptr;
            for (const FaceCorner& c : f->corners)
                if (c.edge && c.edge->tag >= -1)
                    entry = c.edge;
            if (!entry)
                continue;
            for (const FaceCorner& c : f->corners) {
                Edge* e = c.edge;
                if (!e || e->sharesEndWith(*entry))
                    continue;
                if (e == s) {
                    s->tag = entry->mark;
                    found = true;
                    break;
                }
                if (e->tag != -2)
                    continue;
                e->tag = entry->mark;
                if (Face* across = f->neighbourAcross(e))
                    across->mark = layer + 1;
            }
        }
        if (!any)
            break;
    }
    if (!found) {
        collectFullEdgeRings(list, out);
        return;
    }

    // T, S, then back along the tags until T would come again.
    out.append(t);
    Edge* e = s;
    for (int steps = 0; steps <= edges.count; steps++) {
        out.append(e);
        int way = e->tag;
        if (way < 0 || way >= edges.count)
            break;
        e = edges.data[way];
        if (e == t)
            break;
    }
}
