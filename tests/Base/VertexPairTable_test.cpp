// The per-vertex table of registered vertex pairs: found from either end, in the short
// chain or the hashed long one, for listed, unlisted and null vertices, and still right
// once more pairs are registered than the table was sized for.
#include "Base/Edge.h"
#include "Base/Vertex.h"
#include "Base/VertexPairTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pooled elements go back through recycle, never delete.
struct Owned {
    std::vector<Vertex*> vertices;
    std::vector<Edge*> edges;
    PointerArray<Vertex> list;

    ~Owned()
    {
        for (Edge* e : edges)
            e->recycle();
        for (Vertex* v : vertices)
            v->recycle();
    }
    Vertex* vertex(bool listed)
    {
        Vertex* v = new Vertex(float(vertices.size()), 0.0f, 0.0f);
        vertices.push_back(v);
        if (listed) {
            v->mark = list.count;
            list.append(v);
        } else {
            v->mark = -1;
        }
        return v;
    }
    Edge* edge(Vertex* a, Vertex* b)
    {
        edges.push_back(new Edge(a, b));
        return edges.back();
    }
};

} // namespace

TEST(VertexPairTable, FindsEveryPairFromEitherEndPastItsExpectedSize)
{
    struct Case {
        const char* name;
        int expectedPairs;
    };
    // Sized right, far too small (the entries grow), and not sized at all.
    for (const Case& c : {Case{"sized", 200}, Case{"small", 1}, Case{"none", 0}}) {
        Owned own;
        Vertex* poleA = own.vertex(true);
        Vertex* poleB = own.vertex(true);
        std::vector<Vertex*> rim;
        for (int i = 0; i < 80; i++)
            rim.push_back(own.vertex(i % 3 != 0)); // every third one not in the list
        Vertex* spare = own.vertex(true);

        VertexPairTable table(own.list, c.expectedPairs);
        std::vector<Edge*> added;
        // Two poles of 81 edges each (their chains get hashed), joined to each other, and a
        // rim chain of short ones; an edge with a null end too.
        for (Vertex* r : rim) {
            added.push_back(own.edge(poleA, r));
            added.push_back(own.edge(r, poleB));
        }
        for (size_t i = 0; i + 1 < rim.size(); i++)
            added.push_back(own.edge(rim[i], rim[i + 1]));
        added.push_back(own.edge(poleA, poleB));
        added.push_back(own.edge(spare, nullptr));
        for (Edge* e : added) {
            ASSERT_EQ(table.find(e->end1, e->end2), nullptr) << c.name;
            table.add(e);
        }
        for (Edge* e : added) {
            EXPECT_EQ(table.find(e->end1, e->end2), e) << c.name;
            EXPECT_EQ(table.find(e->end2, e->end1), e) << c.name;
        }
        EXPECT_EQ(table.find(spare, poleA), nullptr);
        EXPECT_EQ(table.find(rim[0], rim[2]), nullptr);
        EXPECT_EQ(table.find(poleA, poleA), nullptr);

        // A replacement answers for the pair from both ends, the pole pair included.
        Edge* other = own.edge(poleB, poleA);
        table.replace(other);
        EXPECT_EQ(table.find(poleA, poleB), other);
        EXPECT_EQ(table.find(poleB, poleA), other);
        Edge* rimOther = own.edge(rim[5], rim[4]);
        table.replace(rimOther);
        EXPECT_EQ(table.find(rim[4], rim[5]), rimOther);
    }
}

// The entry room of a large table is kept for the next one only up to 8 MB: a
// million-face mesh's table (tens of MB) is not held between its rebuilds.
TEST(VertexPairTable, OnlyAModestTablesRoomIsKeptForTheNext)
{
    PointerArray<Vertex> none;
    const size_t keptBefore = VertexPairTable::spareBytes();
    { VertexPairTable small(none, 100000); }
    const size_t keptSmall = VertexPairTable::spareBytes();
    EXPECT_GE(keptSmall, size_t(100000) * 16) << "a 100k-pair table's room waits for the next";
    { VertexPairTable large(none, 2000000); }
    EXPECT_EQ(VertexPairTable::spareBytes(), keptSmall) << "a 2M-pair table's room goes back";
    EXPECT_LE(VertexPairTable::spareBytes(), size_t(8) << 20);
    // The next modest table takes the kept room.
    { VertexPairTable again(none, 90000); }
    EXPECT_EQ(VertexPairTable::spareBytes(), keptSmall);
    (void)keptBefore;
}
