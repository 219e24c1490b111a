// Walks that leave their results in the elements' marks and partner links. The depth-first
// ones keep their visiting order with an explicit stack, so a large connected region cannot
// overflow the call stack.
#include "Base/InnerShape.h"

#include "Base/Face.h"

namespace {

// Minus m without overflow trouble for the most negative int.
int negated(int m) { return int(0u - unsigned(m)); }

// The neighbour of p along face's corner edges that is not q: the last corner edge with p
// as an end and q not as its other end gives it. Null when there is none.
Vertex* nextAlongRing(const Face* face, const Vertex* p, const Vertex* q)
{
    Vertex* found = nullptr;
    for (const FaceCorner& c : face->corners) {
        const Edge* e = c.edge;
        if (!e || !e->hasEnd(p))
            continue;
        Vertex* other = e->otherEnd(p);
        if (other != q)
            found = other;
    }
    return found;
}

} // namespace

void InnerShape::markConnected(int m)
{
    fillFaceMarks(m - 1);
    fillEdgeMarks(m - 1);

    // One pass along the edges; true when it marked a vertex.
    auto edgePass = [&]() {
        bool changed = false;
        for (Edge* e : edges) {
            if (!e->end1 || !e->end2)
                continue;
            bool first = e->end1->mark == m;
            bool second = e->end2->mark == m;
            if (first && !second) {
                e->end2->mark = m;
                e->mark = m;
                changed = true;
            } else if (second && !first) {
                e->end1->mark = m;
                changed = true;
            }
        }
        return changed;
    };
    // One pass over the faces; reports whether it marked a face and whether it marked a
    // vertex (only a new vertex can spread further along the edges).
    auto facePass = [&](bool& vertexChanged) {
        bool changed = false;
        auto visitRings = [&](Face* f, auto visit) {
            for (FaceCorner& c : f->corners)
                visit(c.vertex);
            for (Face& hole : f->holes)
                for (FaceCorner& c : hole.corners)
                    visit(c.vertex);
        };
        for (Face* f : faces) {
            bool with = false, without = false;
            visitRings(f, [&](Vertex* v) {
                if (v && v->mark == m)
                    with = true;
                else if (v)
                    without = true;
            });
            if (!with)
                continue;
            if (f->mark != m) {
                f->mark = m;
                changed = true;
            }
            if (without) {
                visitRings(f, [&](Vertex* v) {
                    if (v)
                        v->mark = m;
                });
                changed = true;
                vertexChanged = true;
            }
        }
        return changed;
    };

    // Edge passes until one changes nothing, then face passes likewise; the alternation
    // ends when the face passes found no new vertex. The face passes always run once, so
    // the faces of seeds that need no spreading get the mark too.
    for (;;) {
        while (edgePass()) {
        }
        bool vertexChanged = false;
        while (facePass(vertexChanged)) {
        }
        if (!vertexChanged)
            break;
    }
}

void InnerShape::propagateEdgeSigns(Edge* start)
{
    // With mark 0 the walk would find its own edge again and again.
    if (!start || start->mark == 0)
        return;

    struct Frame {
        Edge* edge;
        int face; // next position in the edge's face list
    };
    GrowArray<Frame> stack;
    bumpChangeCount();
    stack.append(Frame{start, 0});
    while (stack.count > 0) {
        Frame& top = stack.last();
        Edge* e = top.edge;
        if (top.face >= e->faces.count) {
            stack.count--;
            continue;
        }
        Face* f = e->faces.data[top.face++];
        int k = f->edgeIndex(e);
        int j = -1;
        for (int i = 0; i < f->corners.count; i++) {
            Edge* x = f->corners.data[i].edge;
            if (x && x->mark == 0)
                j = i;
        }
        if (k < 0 || j < 0)
            continue;
        Edge* x = f->corners.data[j].edge;
        bool eForward = f->corners.data[k].vertex == e->end1;
        bool xForward = f->corners.data[j].vertex == x->end1;
        x->mark = eForward == xForward ? negated(e->mark) : e->mark;
        // The new edge's walk runs before this edge's next face, as a call would.
        bumpChangeCount();
        stack.append(Frame{x, 0});
    }
}

void InnerShape::pairSymmetricFaceVertices(Face* a, Face* b, Edge* edge)
{
    if (!a || !b || a == b || !edge || a->corners.count != b->corners.count)
        return;
    Vertex* p = edge->end1;
    Vertex* q = edge->end2;
    if (!p || !q)
        return;
    Vertex* pp = p->partner;
    Vertex* qq = q->partner;
    for (int n = 0; n < a->corners.count; n++) {
        Vertex* c = nextAlongRing(a, p, q);
        Vertex* cc = nextAlongRing(b, pp, qq);
        if (!c || !cc)
            return;
        c->partner = cc;
        cc->partner = c;
        q = p;
        p = c;
        qq = pp;
        pp = cc;
    }
}

bool InnerShape::findBoundaryPath(Vertex* from, Vertex* to, const VertexEdgeTables& tables,
                                  GrowArray<Vertex*>& out)
{
    bumpChangeCount();
    if (from == to)
        return true;
    if (!from || from->mark == -1)
        return false;

    struct Frame {
        Vertex* vertex;
        const PointerArray<Edge>* entry;
        int next; // next position in the entry
    };
    auto entryOf = [&](const Vertex* v) -> const PointerArray<Edge>* {
        return v->mark >= 0 && v->mark < tables.count ? &tables.data[v->mark] : nullptr;
    };
    GrowArray<Frame> stack;
    stack.append(Frame{from, entryOf(from), 0});
    from->mark = -1;
    while (stack.count > 0) {
        Frame& top = stack.last();
        if (!top.entry || top.next >= top.entry->count) {
            stack.count--; // this vertex leads nowhere: back to the one before
            continue;
        }
        Edge* e = top.entry->data[top.next++];
        if (e->faces.count > 1 || e->mark != 1)
            continue;
        e->mark = -1;
        Vertex* w = otherEndOfEdge(e, top.vertex);
        if (!w)
            continue;
        if (w == to) {
            // The path backwards: to, then every vertex on the stack but from.
            out.append(w);
            for (int i = stack.count - 1; i >= 1; i--)
                out.append(stack.data[i].vertex);
            return true;
        }
        if (w->mark == -1)
            continue;
        const PointerArray<Edge>* entry = entryOf(w);
        w->mark = -1;
        stack.append(Frame{w, entry, 0});
    }
    return false;
}
