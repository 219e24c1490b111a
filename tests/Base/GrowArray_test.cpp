/*
 * Checks a growable array and its pointer variant through their elements, counts and room, so the
 * growth policy is pinned as well as the contents. Room starts at 2 and doubles as elements are
 * added, while assign and the exact reserves take just what is needed. The table-driven tests
 * build a fresh array for each row, apply one operation and compare the result with the row. The
 * pointer tests keep their objects in a vector and list the addresses.
 */
#include "Base/GrowArray.h"
#include "Base/Geometry.h"

#include <gtest/gtest.h>

TEST(GrowArray, GrowsByDoublingAndAppendReturnsCount)
{
    GrowArray<int> a;
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
    // Room after each append: the first takes 2, the third finds 2 full and takes 4, the fifth
    // takes 8 and the ninth 16.
    const int expectedCapacity[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(a.append(i * 10), i + 1);
        EXPECT_EQ(a.capacity, expectedCapacity[i]) << "after append " << i + 1;
    }
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(a[i], i * 10);
}

// reserve reaches the room appends would double up to; reserveKeeping takes exactly what it
// is asked for; both keep the elements.
TEST(GrowArray, ReserveKeepsTheElementsAndTakesTheRoomAsked)
{
    struct Case {
        // With 3 held the room is already 4: asking 9 doubles it to 8 and then 16, or takes
        // exactly 9, and asking 4 changes nothing. With 5 held the room is 8, and asking 2 must
        // not shrink it.
        int held, asked, doubled, exact;
    };
    for (const Case& c : {Case{0, 5, 8, 5}, Case{3, 9, 16, 9}, Case{3, 4, 4, 4}, Case{5, 2, 8, 8}}) {
        GrowArray<int> a, b;
        for (int i = 0; i < c.held; i++) {
            a.append(i + 1);
            b.append(i + 1);
        }
        a.reserve(c.asked);
        b.reserveKeeping(c.asked);
        EXPECT_EQ(a.capacity, c.doubled) << c.held << " held, " << c.asked << " asked";
        EXPECT_EQ(b.capacity, c.exact) << c.held << " held, " << c.asked << " asked";
        ASSERT_EQ(a.count, c.held);
        ASSERT_EQ(b.count, c.held);
        for (int i = 0; i < c.held; i++) {
            EXPECT_EQ(a[i], i + 1);
            EXPECT_EQ(b[i], i + 1);
        }
    }
}

TEST(GrowArray, AssignMakesExactSizeCopy)
{
    GrowArray<int> empty, three, target;
    target.append(5);
    // An empty source drops the target's buffer: capacity falls from 2 to 0.
    target.assign(empty);
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.capacity, 0);
    EXPECT_EQ(target.count, 0);

    for (int i = 0; i < 5; i++)
        three.append(i);
    // Two removals leave 3 elements in room for 8, which shows below that assign sizes the copy by
    // the source's count, not its capacity.
    three.removeAt(4);
    three.removeAt(3);
    ASSERT_EQ(three.capacity, 8);
    target.assign(three);
    EXPECT_EQ(target.count, 3);
    EXPECT_EQ(target.capacity, 3);
    EXPECT_EQ(target[2], 2);
}

TEST(GrowArray, RemoveAndRemoveAt)
{
    struct Case {
        std::vector<int> start;
        const char* op;
        int arg;
        std::vector<int> expected;
    } cases[] = {
        {{1, 2, 3, 2}, "remove", 2, {1, 3, 2}},     // first occurrence only
        {{1, 2, 3}, "remove", 9, {1, 2, 3}},        // absent: unchanged
        {{1, 2, 3}, "removeAt", 3, {1, 2, 3}},      // index == count: unchanged
        {{1, 2, 3}, "removeAt", -1, {1, 2, 3}},     // negative index: unchanged
        {{1, 2, 3}, "removeAt", 0, {2, 3}},
    };
    for (const Case& c : cases) {
        GrowArray<int> a;
        for (int v : c.start)
            a.append(v);
        int capacity = a.capacity;
        // Wrapping op in std::string compares characters; == on two plain pointers would compare
        // addresses.
        if (std::string(c.op) == "remove")
            a.remove(c.arg);
        else
            a.removeAt(c.arg);
        std::vector<int> got(a.begin(), a.end());
        EXPECT_EQ(got, c.expected) << c.op << " " << c.arg;
        EXPECT_EQ(a.capacity, capacity) << "buffer never shrinks";
    }
}

TEST(GrowArray, AppendOfOwnElementSurvivesGrowth)
{
    GrowArray<std::string> a;
    // Two appends fill the first room of 2, so the third must grow while its argument refers into
    // the buffer being replaced.
    a.append("first");
    a.append("second");
    a.append(a[0]); // buffer moves during this append
    EXPECT_EQ(a[2], "first");
}

TEST(GrowArray, CompactKeepsOrder)
{
    GrowArray<int> a;
    for (int i = 0; i < 10; i++)
        a.append(i);
    // The predicate picks the elements that stay and the result counts those dropped: 0, 3, 6 and
    // 9 go, so 4 comes back.
    EXPECT_EQ(a.compact([](int v) { return v % 3 != 0; }), 4);
    std::vector<int> got(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 4, 5, 7, 8}));
}

TEST(GrowArray, InsertAtShiftsLaterElementsAndDoubles)
{
    struct Case {
        std::vector<int> start;
        int index;
        std::vector<int> expected;
    } cases[] = {
        {{}, 0, {9}},
        {{1, 2}, 0, {9, 1, 2}}, // full: the buffer doubles
        {{1, 2, 3}, 1, {1, 9, 2, 3}},
        {{1, 2, 3}, 3, {1, 2, 3, 9}}, // at the end
        {{1, 2, 3}, 7, {1, 2, 3, 9}}, // past the end appends
        {{1, 2, 3}, -4, {9, 1, 2, 3}}, // below 0 counts as 0
    };
    for (const Case& c : cases) {
        GrowArray<int> a;
        for (int v : c.start)
            a.append(v);
        // The return value is the new count, hence the size of the expected list.
        EXPECT_EQ(a.insertAt(c.index, 9), int(c.expected.size()));
        std::vector<int> got(a.begin(), a.end());
        EXPECT_EQ(got, c.expected) << "at " << c.index;
        EXPECT_GE(a.capacity, a.count);
    }
    GrowArray<int> doubling;
    const int expectedCapacity[] = {2, 2, 4, 4, 8};
    for (int i = 0; i < 5; i++) {
        // Inserting at 0 pushes the earlier values back, so they end in falling order.
        doubling.insertAt(0, i);
        EXPECT_EQ(doubling.capacity, expectedCapacity[i]);
    }
    EXPECT_EQ(std::vector<int>(doubling.begin(), doubling.end()), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(GrowArray, InsertAtOfOwnElementSurvivesGrowth)
{
    // The insert at 0 also shifts its own argument, from index 1 to index 2, yet must store the
    // value it had before.
    GrowArray<std::string> a;
    a.append("first");
    a.append("second");
    a.insertAt(0, a[1]); // buffer moves and shifts during this insert
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()), (std::vector<std::string>{"second", "first", "second"}));
}

namespace {
// Every slot of the room, filled or not, after each way of making room.
template <class T>
void expectRoomValueInitialised(const T& filled, const char* type)
{
    // For n = 4 the fifth append takes the room to 8 and leaves slots 5 to 7 to check; for n = 1
    // the second append fills the room of 2 and no slot is left over. A failed ASSERT leaves only
    // this helper, so the caller goes on to the next type.
    for (int n : {1, 4, 5000, 1 << 20}) {
        GrowArray<T> exact;
        exact.reserveExactly(n);
        for (int i = 0; i < n; i++)
            ASSERT_TRUE(exact.data[i] == T()) << type << ": reserveExactly(" << n << ") slot " << i;

        GrowArray<T> grown;
        for (int i = 0; i < n; i++)
            grown.append(filled);
        grown.append(filled); // past a full room: it doubles (but for n = 1)
        for (int i = 0; i <= n; i++)
            ASSERT_TRUE(grown.data[i] == filled) << type << ": grown from " << n << " slot " << i;
        for (int i = n + 1; i < grown.room(); i++)
            ASSERT_TRUE(grown.data[i] == T()) << type << ": grown from " << n << " slot " << i;

        GrowArray<T> copy;
        copy.assign(grown);
        for (int i = 0; i <= n; i++)
            ASSERT_TRUE(copy.data[i] == filled) << type << ": copy of " << n + 1 << " slot " << i;
    }
}

// Value-initialised, this holds 7, so memory that was merely zeroed would not equal T().
struct WithDefault {
    int value = 7;
    bool operator==(const WithDefault& other) const { return value == other.value; }
};
} // namespace

TEST(GrowArray, RoomHoldsValueInitialisedElementsUntilFilled)
{
    int target = 0;
    expectRoomValueInitialised<int>(-1, "int");
    expectRoomValueInitialised<double>(2.5, "double");
    expectRoomValueInitialised<int*>(&target, "pointer");
    expectRoomValueInitialised<WithDefault>(WithDefault{3}, "member default");
}

namespace {
// A Geometry with a chosen tag; the test's vector owns the objects, so recycle does nothing.
struct Tagged : Geometry {
    explicit Tagged(int t) { tag = t; }
    void recycle() override {}
};
} // namespace

TEST(PointerArray, FindByTag)
{
    // expected is the index of the first item with the tag, or -1 for none. Each row's tags are in
    // ascending order.
    struct Case {
        std::vector<int> tags;
        int find;
        int expected;
    } cases[] = {
        {{1, 3, 3, 3, 7}, 3, 1},
        {{1, 3, 3, 3, 7}, 4, -1},
        {{}, 3, -1},
        {{3, 3, 3, 3}, 3, 0},
        {{1, 2, 5}, 5, 2},
        {{1, 2, 5}, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<Tagged> items;
        for (int t : c.tags)
            items.emplace_back(t);
        // Addresses are taken only after the last emplace_back, because a vector that grows moves
        // its elements and would leave earlier pointers dangling.
        PointerArray<Tagged> list;
        for (Tagged& t : items)
            list.append(&t);
        EXPECT_EQ(list.findByTag(c.find), c.expected);
    }
}

TEST(PointerArray, SortByTag)
{
    std::vector<Tagged> items;
    const int tags[] = {9, 3, 7, 3, 1, 8, 0, 3, 5, 2, 2};
    for (int t : tags)
        items.emplace_back(t);
    PointerArray<Tagged> list;
    for (Tagged& t : items)
        list.append(&t);
    list.sortByTag();
    ASSERT_EQ(list.count, 11);
    for (int i = 1; i < list.count; i++)
        EXPECT_LE(list[i - 1]->tag, list[i]->tag);
    // Sorted, the tags run 0, 1, 2, 2, 3, 3, 3, 5, so the first 3 is at index 4.
    EXPECT_EQ(list.findByTag(3), 4);
}

TEST(UniqueLargeInt, IncreasesByOne)
{
    int a = getUniqueLargeInt();
    int b = getUniqueLargeInt();
    EXPECT_GE(a, 100000000);
    EXPECT_EQ(b, a + 1);
}
