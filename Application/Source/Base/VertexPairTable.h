#pragma once
// The edges registered for vertex pairs during one pass that derives or repairs edges, kept
// per vertex: each vertex (numbered by its mark, which the caller sets to its list position
// with numberVertexMarks) heads a chain of (other vertex, edge) entries. A pair is
// registered once, at the lower-numbered of its two vertices, and looked up there, so a
// look-up costs the same whichever way the edge runs and the table holds one entry per
// edge (a million-face mesh's pairs are 32 MB, not the 64 MB of an entry at either end).
// Entries made in face order stay close in memory. Vertices that are not in the list (or
// null) get numbers after the list's on first sight. A chain that grows long (a pole) also
// gets a hash of its entries, so a pole where thousands of edges meet costs no walk.

#include "Base/Edge.h"
#include "Base/GrowArray.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class VertexPairTable {
public:
    VertexPairTable(const PointerArray<Vertex>& meshVertices, int expectedPairs) : vertices(meshVertices)
    {
        // Each table sized in one allocation, and the entries left unwritten until used:
        // growing by doubling would allocate, clear and copy every smaller size first,
        // which for a million-face mesh costs more than the look-ups.
        rows.reserveExactly(vertices.count > 0 ? vertices.count : 1);
        for (int i = 0; i < vertices.count; i++)
            rows.append(Row{-1, 0, -1});
        // Callers count a pair per two corners, which misses the sides a single face
        // holds (an open mesh's border): an eighth more covers usual borders.
        const int room = expectedPairs > 0 && expectedPairs < INT32_MAX / 2 ? expectedPairs + expectedPairs / 8 + 8 : 8;
        // A large table takes the last large table's entries when they are room enough:
        // memory freed back to the system would be faulted in afresh, page by page, at
        // every rebuild of a big mesh.
        SpareEntries& spare = spareEntries();
        if (room >= SpareFrom && spare.room >= room) {
            entries = std::move(spare.entries);
            entryRoom = spare.room;
            spare.room = 0;
        } else {
            entries.reset(new Entry[size_t(room)]);
            entryRoom = room;
        }
    }

    ~VertexPairTable()
    {
        SpareEntries& spare = spareEntries();
        if (entryRoom >= SpareFrom && entryRoom <= SpareUpTo && entryRoom > spare.room) {
            spare.entries = std::move(entries);
            spare.room = entryRoom;
        }
    }
    VertexPairTable(const VertexPairTable&) = delete;
    VertexPairTable& operator=(const VertexPairTable&) = delete;

    // The pair's edge; null when the pair is not registered.
    Edge* find(Vertex* a, Vertex* b)
    {
        const int na = numberOf(a);
        const int nb = numberOf(b);
        return na <= nb ? findAt(na, nb) : findAt(nb, na);
    }

    // The caller has checked that the edge's pair is not registered yet.
    void add(Edge* edge)
    {
        const int n1 = numberOf(edge->end1);
        const int n2 = numberOf(edge->end2);
        if (n1 <= n2)
            link(n1, n2, edge);
        else
            link(n2, n1, edge);
    }

    // Hands the registered pair of edge's ends to edge.
    void replace(Edge* edge)
    {
        const int n1 = numberOf(edge->end1);
        const int n2 = numberOf(edge->end2);
        if (Entry* e = n1 <= n2 ? entryAt(n1, n2) : entryAt(n2, n1))
            e->edge = edge;
    }

    // Bytes of entry room kept on this thread for the next large table.
    static size_t spareBytes() { return size_t(spareEntries().room) * sizeof(Entry); }

private:
    // Chains this long are hashed as well.
    static constexpr int LongChain = 32;
    // Entry tables from this size on (1 MB, a mesh of some 40k faces) are kept for the next
    // table of the thread: a 100k-face copy's table is 4 MB that would be faulted in again.
    static constexpr int SpareFrom = 1 << 16;
    // Up to 8 MB: a million-face mesh's table (some 35 MB) is not held between its rebuilds.
    static constexpr int SpareUpTo = 1 << 19;

    struct Row {
        int head;
        int count;
        int hashed; // index into hashes, -1 while the chain is short
    };
    using EntryHash = std::unordered_map<int, int>;
    // The other vertex by its number: two ints and a pointer fill 16 bytes.
    struct Entry {
        int other;
        int next;
        Edge* edge;
    };

    struct SpareEntries {
        std::unique_ptr<Entry[]> entries;
        int room = 0;
    };
    static SpareEntries& spareEntries()
    {
        static thread_local SpareEntries spare;
        return spare;
    }

    void link(int n, int other, Edge* edge)
    {
        if (entryCount == entryRoom)
            growEntries();
        entries[size_t(entryCount)] = Entry{other, rows.data[n].head, edge};
        Row& row = rows.data[n];
        row.head = entryCount++;
        row.count++;
        if (row.hashed >= 0) {
            (*hashes[size_t(row.hashed)])[other] = row.head;
        } else if (row.count >= LongChain) {
            row.hashed = int(hashes.size());
            hashes.push_back(std::make_unique<EntryHash>());
            EntryHash& hash = *hashes.back();
            hash.reserve(size_t(2 * LongChain));
            // Walked newest first: an older entry for the same vertex does not replace it.
            for (int i = row.head; i >= 0; i = entries[size_t(i)].next)
                hash.emplace(entries[size_t(i)].other, i);
        }
    }

    void growEntries()
    {
        const int room = entryRoom <= INT32_MAX / 2 ? 2 * entryRoom : INT32_MAX;
        std::unique_ptr<Entry[]> grown(new Entry[size_t(room)]);
        std::copy(entries.get(), entries.get() + entryCount, grown.get());
        entries = std::move(grown);
        entryRoom = room;
    }

    Entry* entryAt(int n, int other)
    {
        const Row& row = rows.data[n];
        if (row.hashed >= 0) {
            const EntryHash& hash = *hashes[size_t(row.hashed)];
            auto found = hash.find(other);
            return found == hash.end() ? nullptr : &entries[size_t(found->second)];
        }
        for (int i = row.head; i >= 0; i = entries[size_t(i)].next)
            if (entries[size_t(i)].other == other)
                return &entries[size_t(i)];
        return nullptr;
    }

    Edge* findAt(int n, int other)
    {
        const Entry* e = entryAt(n, other);
        return e ? e->edge : nullptr;
    }

    int numberOf(Vertex* v)
    {
        const int listed = vertices.count;
        if (v) {
            int m = v->mark;
            if (m >= 0 && m < listed && vertices.data[m] == v)
                return m;
            if (m >= listed && m < rows.count && extras.data[m - listed] == v)
                return m;
        } else if (nullNumber >= 0) {
            return nullNumber;
        }
        int n = rows.count;
        rows.append(Row{-1, 0, -1});
        extras.append(v);
        if (v)
            v->mark = n;
        else
            nullNumber = n;
        return n;
    }

    const PointerArray<Vertex>& vertices;
    GrowArray<Row> rows;
    std::unique_ptr<Entry[]> entries;
    int entryCount = 0;
    int entryRoom = 0;
    PointerArray<Vertex> extras;
    std::vector<std::unique_ptr<EntryHash>> hashes;
    int nullNumber = -1;
};
