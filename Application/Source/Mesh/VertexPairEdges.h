#pragma once
// The edge registered for each vertex pair during one rebuild-like pass: each vertex
// (numbered by its mark, which the table sets to its list position) heads a chain of
// (other vertex, edge) entries. A pair is registered at its first end and looked up from
// both, so a lookup costs the valence of two vertices. Vertices that are not in the list
// get numbers after the list's on first sight.

#include "Base/Edge.h"
#include "Base/InnerShape.h"

class VertexPairEdges {
public:
    explicit VertexPairEdges(InnerShape& mesh) : vertices(mesh.vertices)
    {
        mesh.numberVertexMarks();
        head.reserve(vertices.count);
        for (int i = 0; i < vertices.count; i++)
            head.append(-1);
    }

    // The slot holding the pair's edge (writable, to hand the pair to another edge); null
    // when the pair is not registered.
    Edge** find(Vertex* a, Vertex* b)
    {
        if (Edge** e = findAt(numberOf(a), b))
            return e;
        return findAt(numberOf(b), a);
    }

    // The caller has checked that the edge's pair is not registered yet.
    void add(Edge* edge)
    {
        const int n = numberOf(edge->end1);
        entries.append(Entry{edge->end2, edge, head.data[n]});
        head.data[n] = entries.count - 1;
    }

private:
    struct Entry {
        Vertex* other;
        Edge* edge;
        int next;
    };

    Edge** findAt(int n, const Vertex* other)
    {
        for (int i = head.data[n]; i >= 0; i = entries.data[i].next)
            if (entries.data[i].other == other)
                return &entries.data[i].edge;
        return nullptr;
    }

    int numberOf(Vertex* v)
    {
        const int listed = vertices.count;
        if (v) {
            const int m = v->mark;
            if (m >= 0 && m < listed && vertices.data[m] == v)
                return m;
            if (m >= listed && m < head.count && extras.data[m - listed] == v)
                return m;
        } else if (nullNumber >= 0) {
            return nullNumber;
        }
        const int n = head.count;
        head.append(-1);
        extras.append(v);
        if (v)
            v->mark = n;
        else
            nullNumber = n;
        return n;
    }

    const PointerArray<Vertex>& vertices;
    GrowArray<int> head;
    GrowArray<Entry> entries;
    PointerArray<Vertex> extras;
    int nullNumber = -1;
};
