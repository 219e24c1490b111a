// Walks that leave their results in the elements' marks and partner links. The depth-first
// ones keep their visiting order with an explicit stack, so a large connected region cannot
// overflow the call stack.
#include "Base/InnerShape.h"

#include <initializer_list>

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
    // The result is that of passes along the edges and over the faces repeated until
    // nothing changes, reached here in one flood over per-vertex incidence lists so that
    // the cost stays linear however the lists are ordered.
    fillFaceMarks(m - 1);
    fillEdgeMarks(m - 1);

    // Number every vertex the edges and faces reach (list vertices first, then any others),
    // keeping the marks they had: the seeds are those that carry m.
    PointerArray<Vertex> numbered;
    GrowArray<int> saved;
    numbered.reserve(vertices.count);
    saved.reserve(vertices.count);
    auto number = [&](Vertex* v) {
        numbered.append(v);
        saved.append(v->mark);
    };
    for (Vertex* v : vertices)
        number(v);
    for (int i = 0; i < numbered.count; i++)
        numbered.data[i]->mark = i;
    auto numberOf = [&](Vertex* v) {
        int k = v->mark;
        if (k >= 0 && k < numbered.count && numbered.data[k] == v)
            return k;
        number(v);
        v->mark = numbered.count - 1;
        return numbered.count - 1;
    };
    auto forEachCorner = [](Face* f, auto visit) {
        for (FaceCorner& c : f->corners)
            if (c.vertex)
                visit(c.vertex);
        for (Face& hole : f->holes)
            for (FaceCorner& c : hole.corners)
                if (c.vertex)
                    visit(c.vertex);
    };
    for (Edge* e : edges) {
        if (e->end1 && e->end2) {
            numberOf(e->end1);
            numberOf(e->end2);
        }
    }
    for (Face* f : faces)
        forEachCorner(f, [&](Vertex* v) { numberOf(v); });

    // Incidence lists in one block: the edges, then the faces, at each vertex number.
    const int n = numbered.count;
    GrowArray<int> start, fill;
    start.reserve(n + 1);
    for (int i = 0; i <= n; i++)
        start.append(0);
    for (Edge* e : edges) {
        if (e->end1 && e->end2) {
            start.data[e->end1->mark + 1]++;
            start.data[e->end2->mark + 1]++;
        }
    }
    for (Face* f : faces)
        forEachCorner(f, [&](Vertex* v) { start.data[v->mark + 1]++; });
    for (int i = 0; i < n; i++)
        start.data[i + 1] += start.data[i];
    fill.assign(start);
    GrowArray<Geometry*> incident;
    incident.reserve(start.data[n]);
    incident.count = start.data[n];
    for (Edge* e : edges) {
        if (e->end1 && e->end2) {
            incident.data[fill.data[e->end1->mark]++] = e;
            incident.data[fill.data[e->end2->mark]++] = e;
        }
    }
    for (Face* f : faces)
        forEachCorner(f, [&](Vertex* v) { incident.data[fill.data[v->mark]++] = f; });

    // The flood from the seeds. reached[k]: vertex k carries m.
    GrowArray<char> reached;
    reached.reserve(n);
    GrowArray<int> queue;
    for (int k = 0; k < n; k++) {
        bool seed = saved.data[k] == m;
        reached.append(seed);
        if (seed)
            queue.append(k);
    }
    auto reach = [&](Vertex* v) {
        int k = v->mark;
        if (reached.data[k])
            return false;
        reached.data[k] = 1;
        queue.append(k);
        return true;
    };
    for (int q = 0; q < queue.count; q++) {
        const int k = queue.data[q];
        Vertex* v = numbered.data[k];
        for (int i = start.data[k]; i < start.data[k + 1]; i++) {
            Geometry* g = incident.data[i];
            if (g->geometryType() == GeometryEdge) {
                Edge* e = static_cast<Edge*>(g);
                // An edge carries m when the mark ran along it from its first end.
                if (reach(e->otherEnd(v)) && e->end1 == v)
                    e->mark = m;
            } else {
                Face* f = static_cast<Face*>(g);
                if (f->mark != m) {
                    f->mark = m;
                    forEachCorner(f, [&](Vertex* c) { reach(c); });
                }
            }
        }
    }

    // Reached vertices carry m; the others get their own marks back.
    for (int k = 0; k < n; k++)
        numbered.data[k]->mark = reached.data[k] ? m : saved.data[k];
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

namespace {

// Makes a and b each other's partner. A vertex linked before to a third one lets go of it
// both ways: a link is always mutual, so that a list completed with the partners of its
// vertices holds the partners of those partners too.
void linkPartners(Vertex* a, Vertex* b)
{
    for (Vertex* v : {a, b}) {
        Vertex* old = v->partner;
        if (old && old != a && old != b && old->partner == v)
            old->partner = nullptr;
    }
    a->partner = b;
    b->partner = a;
}

} // namespace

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
        linkPartners(c, cc);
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
