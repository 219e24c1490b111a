#include "Base/GrowArray.h"
#include "Base/ListRoom.h"
#include "Base/MemoryChunks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Entry {
    void* source;
    float weight;
};

// An array of n entries on lent room, filled with 0 .. n-1.
GrowArray<Entry> lentArray(int n)
{
    GrowArray<Entry> list;
    void* room = ListRoom::take(size_t(n) * sizeof(Entry));
    EXPECT_NE(room, nullptr);
    list.adoptLentRoom(static_cast<Entry*>(room), n);
    for (int i = 0; i < n; i++)
        list.append(Entry{nullptr, float(i)});
    return list;
}

} // namespace

TEST(ListRoom, LentRoomFillsThenGrowsOntoTheHeapKeepingItsEntries)
{
    GrowArray<Entry> list = lentArray(3);
    EXPECT_TRUE(list.hasLentRoom());
    EXPECT_EQ(list.room(), 3);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.data) % 16, 0u);

    list.append(Entry{nullptr, 3.0f}); // past the room: copied to a heap buffer
    EXPECT_FALSE(list.hasLentRoom());
    EXPECT_EQ(list.room(), 6);
    ASSERT_EQ(list.count, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(list[i].weight, float(i));

    // Moving keeps lent room lent; copying gives the copy a heap buffer of its own.
    GrowArray<Entry> lent = lentArray(2);
    GrowArray<Entry> moved(std::move(lent));
    EXPECT_TRUE(moved.hasLentRoom());
    EXPECT_EQ(lent.data, nullptr);
    GrowArray<Entry> copy(moved);
    EXPECT_FALSE(copy.hasLentRoom());
    EXPECT_EQ(copy[1].weight, 1.0f);
}

TEST(ListRoom, RoomLargerThanAChunkHasABlockOfItsOwnThatIsReused)
{
    EXPECT_EQ(ListRoom::take(0), nullptr);
    const size_t heldBefore = ListRoom::bytesHeld();
    const int n = int(MemoryChunks::chunkBytes); // a level's list of pointers, say
    GrowArray<char> list;
    list.adoptLentRoom(static_cast<char*>(ListRoom::take(size_t(n))), n);
    ASSERT_NE(list.data, nullptr);
    EXPECT_GE(ListRoom::bytesHeld(), heldBefore + size_t(n));
    list.data[0] = 'a';
    list.data[n - 1] = 'z'; // the whole room is there
    char* first = list.data;
    list.clear();
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore);

    // The next list of about the same size takes the same block back.
    void* again = ListRoom::take(size_t(n) + 1000);
    EXPECT_EQ(again, first);
    releaseLentListRoom(again);
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore);
}

// A chunk goes back only when every list cut from it has let go, whichever order they go in
// and however long after the cutting moved on (lists outlive the level that made them).
TEST(ListRoom, AChunkIsReusedOnceItsLastListLetsGo)
{
    const size_t piece = 64 * 1024;
    // Lists made earlier in the process (an edge an earlier test dropped without recycling
    // keeps its face list) may sit in the chunk being cut: cutting moves on to a chunk this
    // test has to itself first, whose single filler piece lets go again at once.
    std::vector<GrowArray<char>> earlier(1);
    earlier.back().adoptLentRoom(static_cast<char*>(ListRoom::take(piece)), int(piece));
    void* earlierChunk = MemoryChunks::chunkOf(earlier.back().data);
    for (;;) {
        earlier.emplace_back();
        earlier.back().adoptLentRoom(static_cast<char*>(ListRoom::take(piece)), int(piece));
        if (MemoryChunks::chunkOf(earlier.back().data) != earlierChunk)
            break;
    }
    earlier.back().clear();
    const size_t heldBefore = ListRoom::bytesHeld();
    std::vector<GrowArray<char>> lists;
    // Fill more than one chunk's worth so that cutting moves on past the first chunk.
    while (ListRoom::bytesHeld() < heldBefore + 2 * MemoryChunks::chunkBytes) {
        lists.emplace_back();
        lists.back().adoptLentRoom(static_cast<char*>(ListRoom::take(piece)), int(piece));
        lists.back().append('x');
    }
    const size_t heldFull = ListRoom::bytesHeld();
    void* firstChunk = MemoryChunks::chunkOf(lists.front().data);
    size_t inFirst = 0;
    while (inFirst < lists.size() && MemoryChunks::chunkOf(lists[inFirst].data) == firstChunk)
        inFirst++;
    ASSERT_GT(inFirst, 1u);
    ASSERT_LT(inFirst, lists.size());

    // All but one list of the first chunk let go: the chunk stays, the last list is intact.
    for (size_t i = 1; i < inFirst; i++)
        lists[i].clear();
    EXPECT_EQ(ListRoom::bytesHeld(), heldFull);
    EXPECT_EQ(lists[0][0], 'x');
    lists[0].clear();
    EXPECT_EQ(ListRoom::bytesHeld(), heldFull - MemoryChunks::chunkBytes);

    // The chunk being cut stays held while it is cut from, even with no list in it.
    lists.clear();
    EXPECT_LE(ListRoom::bytesHeld(), heldBefore + MemoryChunks::chunkBytes);
    earlier.clear();
}

// Lists cut as a run, and room that a record and its entries share, each let go on their
// own, in any order: the chunk goes back with the last of them, not before. A run never spans
// two chunks: it holds fewer lists when the chunk being cut has room for fewer.
TEST(ListRoom, RunsAndSharedRoomLetGoListByList)
{
    // Cutting moves on to a chunk of this test's own (see AChunkIsReusedOnceItsLastListLetsGo).
    ListRoom::releaseSpare();
    const size_t heldBefore = ListRoom::bytesHeld();

    int got = 0;
    char* run = static_cast<char*>(ListRoom::takeRun(40, 1000, got)); // 48 bytes a list
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(got, 1000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(run) % 16, 0u);
    void* chunk = MemoryChunks::chunkOf(run);
    EXPECT_EQ(MemoryChunks::chunkOf(run + 999 * 48), chunk);
    // The next cut follows the run, as it would follow 1000 single cuts.
    char* shared = static_cast<char*>(ListRoom::takeShared(32 + 9 * 12, 2));
    ASSERT_EQ(shared, run + 1000 * 48);
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore + MemoryChunks::chunkBytes);

    // A run of large lists stops at the chunk's end.
    const size_t large = 64 * 1024;
    char* big = static_cast<char*>(ListRoom::takeRun(large, 100, got));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(MemoryChunks::chunkOf(big), chunk);
    EXPECT_EQ(got, int((MemoryChunks::chunkBytes - size_t(big - static_cast<char*>(chunk))) / large));
    for (int i = 0; i < got; i++)
        releaseLentListRoom(big + size_t(i) * large);
    ListRoom::releaseSpare(); // cutting leaves the chunk

    for (int i = 1; i < 1000; i++)
        releaseLentListRoom(run + i * 48);
    releaseLentListRoom(shared + 32); // the entries
    releaseLentListRoom(shared);      // the record
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore + MemoryChunks::chunkBytes);
    releaseLentListRoom(run);
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore);

    EXPECT_EQ(ListRoom::takeRun(0, 4, got), nullptr);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(ListRoom::takeShared(0, 2), nullptr);
}

// The peak counts room that was let go again (a step's working arrays), until it is reset.
TEST(ListRoom, PeakRemembersTheMostHeldUntilReset)
{
    ListRoom::resetPeak();
    const size_t heldBefore = ListRoom::bytesHeld();
    EXPECT_EQ(ListRoom::peakBytesHeld(), heldBefore);
    const size_t bytes = 3 * MemoryChunks::chunkBytes;
    void* working = ListRoom::take(bytes);
    ASSERT_NE(working, nullptr);
    releaseLentListRoom(working);
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore);
    EXPECT_GE(ListRoom::peakBytesHeld(), heldBefore + bytes);
    ListRoom::resetPeak();
    EXPECT_EQ(ListRoom::peakBytesHeld(), heldBefore);
}

// Small pieces come one after another from the chunk being cut, each 16-byte aligned and
// apart from the last, across the change to a new chunk.
TEST(ListRoom, PiecesFollowOneAnotherAcrossChunks)
{
    std::vector<char*> pieces;
    const size_t pieceBytes = 48;
    const size_t count = MemoryChunks::chunkBytes / pieceBytes + 10;
    for (size_t i = 0; i < count; i++) {
        char* p = static_cast<char*>(ListRoom::take(pieceBytes - 8)); // rounded up to 48
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        if (!pieces.empty() && MemoryChunks::chunkOf(p) == MemoryChunks::chunkOf(pieces.back())) {
            EXPECT_EQ(p, pieces.back() + pieceBytes);
        }
        p[0] = 1;
        p[pieceBytes - 1] = 2;
        pieces.push_back(p);
    }
    EXPECT_NE(MemoryChunks::chunkOf(pieces.front()), MemoryChunks::chunkOf(pieces.back()));
    for (char* p : pieces)
        releaseLentListRoom(p);
}

// Large blocks handed back stay for the next taker only while a rebuild of every level runs
// (KeepSpare); otherwise, and once it ends, at most a few MB of them are kept, so neither a
// level's working arrays nor a loaded file's body is held between runs.
TEST(ListRoom, LargeRoomHandedBackIsCutToAFewMBOnceNoRebuildRuns)
{
    ListRoom::releaseSpare();
    const size_t block = size_t(6) << 20;
    const size_t fewMB = size_t(4) << 20;
    auto takeThree = [&] {
        std::vector<void*> taken;
        for (int i = 0; i < 3; i++) {
            taken.push_back(ListRoom::take(block + size_t(i) * 4096));
            EXPECT_NE(taken.back(), nullptr);
        }
        return taken;
    };
    for (void* p : takeThree())
        releaseLentListRoom(p);
    EXPECT_LE(ListRoom::spareBytesHeld(), fewMB);

    {
        ListRoom::KeepSpare rebuild;
        for (void* p : takeThree())
            releaseLentListRoom(p);
        EXPECT_GE(ListRoom::spareBytesHeld(), 3 * block) << "kept for the levels taken next";
    }
    EXPECT_LE(ListRoom::spareBytesHeld(), fewMB);
    ListRoom::releaseSpare();
    EXPECT_EQ(ListRoom::spareBytesHeld(), size_t(0));
}

// A block of working room handed back with releaseBlock goes back to the system at once,
// unless every level is being built again (KeepSpare), when the next level takes it.
TEST(ListRoom, WorkingBlocksGoBackAtOnceOutsideARebuild)
{
    ListRoom::releaseSpare();
    const size_t block = size_t(3) << 20;
    const size_t heldBefore = ListRoom::bytesHeld();
    void* room = ListRoom::takeBlock(block);
    ASSERT_NE(room, nullptr);
    EXPECT_GE(ListRoom::bytesHeld(), heldBefore + block);
    ListRoom::releaseBlock(room);
    EXPECT_EQ(heldBefore, ListRoom::bytesHeld());
    EXPECT_EQ(size_t(0), ListRoom::spareBytesHeld());
    {
        ListRoom::KeepSpare rebuild;
        void* kept = ListRoom::takeBlock(block);
        ASSERT_NE(kept, nullptr);
        ListRoom::releaseBlock(kept);
        EXPECT_GE(ListRoom::spareBytesHeld(), block);
        void* again = ListRoom::takeBlock(block);
        EXPECT_EQ(kept, again) << "the level taken next reuses it";
        ListRoom::releaseBlock(again);
    }
    ListRoom::releaseSpare();
    EXPECT_EQ(size_t(0), ListRoom::spareBytesHeld());
}
