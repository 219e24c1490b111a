/*
 * Checks the size, growth, copying, moving and removal of RareArray, a list that takes only twelve
 * bytes in its owner. The tests look past the elements at the buffer itself, through data, count
 * and room(), because the rules to keep are about when it is allocated, shrunk, handed over or
 * freed. Elements are strings, so a slot that was vacated but not reset can be recognised by its
 * text.
 */
#include "Base/RareArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Strings own heap memory, so the leak checker sees any slot the list forgets to destroy.
std::vector<std::string> contents(const RareArray<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}
} // namespace

TEST(RareArray, TakesTwelveBytesInItsOwner)
{
    // With 8-byte pointers, a plain pointer member would force an alignment of 8 and so a size of
    // 16. Both numbers must hold together.
    EXPECT_EQ(sizeof(RareArray<std::string>), 12u);
    EXPECT_EQ(alignof(RareArray<std::string>), 4u);
}

TEST(RareArray, GrowsAsGrowArrayDoes)
{
    RareArray<std::string> list;
    EXPECT_EQ(list.data, nullptr);
    EXPECT_EQ(list.room(), 0);
    // Room starts at 2 and doubles when an append finds it full: the third append makes it 4, the
    // fifth 8 and the ninth 16.
    const int expectedRoom[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(list.append(std::to_string(i)), i + 1);
        EXPECT_EQ(list.room(), expectedRoom[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(list.last(), "8");
    // An element of the list itself, appended while the buffer must move.
    RareArray<std::string> full;
    full.append("a");
    full.append("b");
    // Both slots are taken, so this append has to grow while its argument still refers into the
    // old buffer. The value must be copied before that buffer is freed.
    full.append(full[0]);
    EXPECT_EQ(contents(full), (std::vector<std::string>{"a", "b", "a"}));
}

TEST(RareArray, CopiesAreExactAndIndependent)
{
    RareArray<std::string> source;
    for (const char* s : {"a", "b", "c", "d", "e"})
        source.append(s);
    // Leaves 4 elements in a room of 8, so a copy sized to the count (4) can be told from one that
    // takes over the room (8).
    source.removeAt(4);
    ASSERT_EQ(source.room(), 8);

    RareArray<std::string> copy(source);
    EXPECT_EQ(copy.room(), 4);
    EXPECT_NE(copy.data, source.data);
    copy[0] = "changed";
    EXPECT_EQ(source[0], "a");

    RareArray<std::string> target;
    target.append("x");
    target = source;
    EXPECT_EQ(contents(target), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Assigning an empty list frees the buffer and leaves a null pointer, not just a count of 0.
    target.assign(RareArray<std::string>());
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.count, 0);

    // The source must end up with no buffer, or both destructors would free the same one.
    RareArray<std::string> moved(std::move(copy));
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(contents(moved), (std::vector<std::string>{"changed", "b", "c", "d"}));
    target = std::move(moved);
    EXPECT_EQ(moved.data, nullptr);
    EXPECT_EQ(target.count, 4);
}

TEST(RareArray, RemovalKeepsOrderAndResetsFreedSlots)
{
    struct Case {
        const char* name;
        int removeAt;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"first", 0, {"b", "c", "d"}},
        {"middle", 2, {"a", "b", "d"}},
        {"last", 3, {"a", "b", "c"}},
        {"below range", -1, {"a", "b", "c", "d"}},
        {"past the end", 4, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RareArray<std::string> list;
        for (const char* s : {"a", "b", "c", "d"})
            list.append(s);
        list.removeAt(c.removeAt);
        EXPECT_EQ(contents(list), c.expected);
        // Only a removal that took place leaves a freed slot to look at. In the two out-of-range
        // cases the count stays 4, which is also the room, and data[4] would lie past the buffer.
        if (list.count < 4) {
            EXPECT_TRUE(list.data[list.count].empty());
        }
    }

    RareArray<std::string> list;
    for (const char* s : {"a", "bb", "c", "dd", "e"})
        list.append(s);
    // The predicate names the elements to keep and the result counts the dropped ones, here "bb"
    // and "dd". The freed slots 3 and 4 still lie inside the room of 8.
    EXPECT_EQ(list.compact([](const std::string& s) { return s.size() == 1; }), 2);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_TRUE(list.data[3].empty());
    EXPECT_TRUE(list.data[4].empty());
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.room(), 0);
}
