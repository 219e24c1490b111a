// Loop selection over chains of edges, and putting a line's lists in chain order.
//
// A loop runs straight on through vertices of four edges (and through the three-edge
// corners of a loop whose first edge joins two of them, as round a cube):
//
//     --+--A--+-----+--      the loop through A leaves each end by the edge that shares
//       |     |     |        no face with the edge it arrived on
//     --+-----+--B--+--
#include "Base/InnerShape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

namespace {

// Edge marks of the path search: which side reached the edge.
constexpr int Unvisited = -1;
// Border walks on a mesh where the target is out of reach go round forever without this.
constexpr int BorderStepLimit = 10000;

// The table entry of a vertex of this mesh (vertex marks hold the entry numbers).
const PointerArray<Edge>* tableOf(const VertexEdgeTables& tables, const Vertex* v)
{
    if (!v || v->mark < 0 || v->mark >= tables.count)
        return nullptr;
    return &tables.data[v->mark];
}

// The first edge at v, other than skipA and skipB, with fewer than two faces.
Edge* nextBorderEdge(const VertexEdgeTables& tables, const Vertex* v, const Edge* skipA, const Edge* skipB)
{
    const PointerArray<Edge>* entry = tableOf(tables, v);
    if (!entry)
        return nullptr;
    for (Edge* e : *entry)
        if (e != skipA && e != skipB && e->faces.count < 2)
            return e;
    return nullptr;
}

// One side of the path search: where it stands, the edge it is on and its mark.
struct SearchSide {
    Vertex* vertex = nullptr;
    Edge* current = nullptr;
    int mark = 0;
};

} // namespace

void InnerShape::collectEdgeLoops(const GrowArray<Edge*>& list, GrowArray<Edge*>& out)
{
    GrowArray<Edge*> own;
    collectOwnEdges(list, own);
    fillEdgeMarks(0);
    fillVertexMarks(0);
    for (Edge* e : edges) {
        e->end1->mark++;
        e->end2->mark++;
    }

    GrowArray<Edge*> collected;
    GrowArray<Edge*> walk;
    for (Edge* e : own) {
        e->mark = 1;
        walk.count = 0;
        walk.append(e);
        const bool poles = e->end1->mark == 3 && e->end2->mark == 3;
        // The walk grows outwards from e in both directions at once.
        for (int i = 0; i < walk.count; i++) {
            Edge* q = walk.data[i];
            for (Vertex* v : {q->end1, q->end2}) {
                if (!(v->mark == 4 || (poles && v->mark <= 4)))
                    continue;
                Edge* f = loopEdgeAcrossVertex(q, v);
                if (f && f->mark == 0) {
                    f->mark = 1;
                    walk.append(f);
                }
            }
        }
        for (Edge* q : walk)
            collected.append(q);
    }

    for (Edge* e : collected)
        e->mark = 0;
    for (Edge* e : collected) {
        if (e->mark != 0)
            continue;
        e->mark = 1;
        out.append(e);
    }
}

void InnerShape::selectLoop(const GrowArray<Edge*>& list, GrowArray<Edge*>& out, int wholeLoops)
{
    GrowArray<Edge*> own;
    collectOwnEdges(list, own);
    if (own.count < 2 || (wholeLoops & 0xFF)) {
        collectEdgeLoops(own, out);
        return;
    }
    Edge* a = own.data[own.count - 2];
    Edge* b = own.data[own.count - 1];
    const bool border = a->faces.count < 2;

    VertexEdgeTables tables;
    buildVertexEdgeTables(tables);
    fillEdgeMarks(Unvisited);
    for (const Vertex* end : {a->end1, a->end2}) {
        const PointerArray<Edge>* entry = tableOf(tables, end);
        if (entry && entry->contains(b)) {
            collectEdgeLoops(own, out);
            return;
        }
    }

    SearchSide sides[2];
    sides[0].vertex = a->end1;
    sides[1].vertex = a->end2;
    for (int s = 0; s < 2; s++) {
        sides[s].mark = s + 1;
        sides[s].current = loopEdgeThroughVertex(tables, a, sides[s].vertex->mark);
        if (sides[s].current)
            sides[s].current->mark = sides[s].mark;
    }
    if (border) {
        // The loop-through marks stay; the walk itself follows the border.
        sides[0].current = nextBorderEdge(tables, a->end1, a, nullptr);
        if (sides[0].current)
            sides[0].current->mark = 1;
        else
            sides[0].current = a;
        sides[1].current = nextBorderEdge(tables, a->end2, a, b);
        if (sides[1].current)
            sides[1].current->mark = 2;
        else
            sides[1].current = a; // a dangling end: this side walks back over A
    }

    bool found = false;
    for (int step = 1;; step++) {
        if (!sides[0].current && !sides[1].current)
            break;
        if (!border)
            for (SearchSide& side : sides)
                if (side.current == a)
                    side.current = nullptr; // its loop closed without meeting B
        if (sides[1].current == b || sides[0].current == b) {
            found = true;
            break;
        }
        for (SearchSide& side : sides) {
            if (!side.current)
                continue;
            side.vertex = otherEndOfEdge(side.current, side.vertex);
            if (!border) {
                Edge* next = loopEdgeThroughVertex(tables, side.current, side.vertex->mark);
                // A side back on an edge it marked is going round a loop without A or B.
                if (next && next->mark == side.mark)
                    next = nullptr;
                if (next)
                    next->mark = side.mark;
                side.current = next;
            } else if (Edge* next = nextBorderEdge(tables, side.vertex, side.current, nullptr)) {
                next->mark = side.mark;
                side.current = next;
            }
        }
        if (border && step > BorderStepLimit)
            break;
    }

    if (!found) {
        collectEdgeLoops(own, out);
        return;
    }
    const int reached = b->mark;
    for (Edge* e : edges)
        if (e->mark == reached)
            out.append(e);
}

void InnerShape::orderPolyline()
{
    bumpChangeCount();
    if (faces.count > 0 || edges.count == 0)
        return;

    numberVertexMarks();
    fillEdgeMarks(Unvisited);
    // Edge numbers per vertex, in edge-list order.
    GrowArray<GrowArray<int>> table;
    table.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++)
        table.append(GrowArray<int>());
    auto entryOf = [&](const Vertex* v) -> GrowArray<int>* {
        if (!v || v->mark < 0 || v->mark >= vertices.count || vertices.data[v->mark] != v)
            return nullptr;
        return &table.data[v->mark];
    };
    for (int i = 0; i < edges.count; i++) {
        const Edge* e = edges.data[i];
        if (GrowArray<int>* t = entryOf(e->end1))
            t->append(i);
        if (e->end2 != e->end1)
            if (GrowArray<int>* t = entryOf(e->end2))
                t->append(i);
    }

    Vertex* current = edges.data[0]->end1;
    int edgeNumber = 0;
    for (int i = 0; i < vertices.count; i++) {
        if (table.data[i].count == 1) {
            current = vertices.data[i];
            edgeNumber = table.data[i].data[0];
            break;
        }
    }

    PointerArray<Edge> edgeOrder;
    PointerArray<Vertex> vertexOrder;
    edgeOrder.reserve(edges.count);
    vertexOrder.reserve(vertices.count);
    // Vertices already placed carry this stamp in their tag until the lists are swapped.
    const int placed = getUniqueLargeInt();
    auto place = [&](Vertex* v) {
        if (v && v->tag != placed && entryOf(v)) {
            v->tag = placed;
            vertexOrder.append(v);
        }
    };
    while (edgeNumber >= 0 && edges.data[edgeNumber]->mark == Unvisited) {
        Edge* e = edges.data[edgeNumber];
        edgeOrder.append(e);
        place(current);
        e->mark = 1;
        Vertex* c = otherEndOfEdge(e, current);
        const GrowArray<int>* entry = entryOf(c);
        if (!entry || entry->count <= 1) {
            place(c);
            break;
        }
        edgeNumber = entry->data[0] == edgeNumber ? entry->data[1] : entry->data[0];
        current = c;
    }
    for (Edge* e : edges)
        if (e->mark == Unvisited)
            edgeOrder.append(e);
    for (Vertex* v : vertices)
        if (v->tag != placed)
            vertexOrder.append(v);

    for (int i = 0; i < edgeOrder.count; i++) {
        edges.data[i] = edgeOrder.data[i];
        edges.data[i]->mark = i;
    }
    for (int i = 0; i < vertexOrder.count; i++) {
        vertices.data[i] = vertexOrder.data[i];
        vertices.data[i]->mark = i;
    }
}
