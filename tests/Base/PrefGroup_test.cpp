// Preference groups: item order, lookup by name, ownership only through deleteItems.
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"

#include <gtest/gtest.h>

TEST(PrefGroup, StartsEmptyWithNoChangeCommand)
{
    PrefGroup group("General Settings", 113);
    EXPECT_STREQ(group.name.cStr(), "General Settings");
    EXPECT_EQ(group.groupId, 113);
    // A command id of -1 stands for no command, so a new group reports none until the field is set
    // from outside.
    EXPECT_EQ(group.changeCommandId, -1);
    EXPECT_FALSE(group.acceptsUnknownItems());
    EXPECT_EQ(group.itemCount(), 0);
    // Index 0 is already out of range in an empty group. Both lookups answer null instead of
    // failing, so callers have to test the result.
    EXPECT_EQ(group.item(0), nullptr);
    EXPECT_EQ(group.findItem("Units"), nullptr);
    group.setAcceptsUnknownItems(true);
    EXPECT_TRUE(group.acceptsUnknownItems());
}

TEST(PrefGroup, ItemsKeepTheirOrderAndTheFirstNameWins)
{
    PrefGroup group("Keyboard Settings", 116);
    OptionsValue* first = new OptionsValue(1, "Ctrl+Z");
    OptionsValue* other = new OptionsValue(2, "Ctrl+Y");
    OptionsValue* second = new OptionsValue(3, "Ctrl+Z");
    EXPECT_EQ(group.addItem(first), 1);
    EXPECT_EQ(group.addItem(other), 2);
    EXPECT_EQ(group.addItem(second), 3);
    EXPECT_EQ(group.addItem(first), 4); // no duplicate check
    // Four entries leave no spare room, since the repeated pointer takes a slot of its own like
    // any other entry.
    EXPECT_EQ(group.items.capacity, 4);
    EXPECT_EQ(group.itemCount(), 4);
    EXPECT_EQ(group.item(0), first);
    EXPECT_EQ(group.item(2), second);
    EXPECT_EQ(group.item(4), nullptr); // index equal to the count
    EXPECT_EQ(group.item(-1), nullptr);
    // Two items carry this name, at index 0 and index 2. The search answers the earlier one, so
    // the later one is reached only by its index.
    EXPECT_EQ(group.findItem("Ctrl+Z"), first);
    EXPECT_EQ(group.findItem("Ctrl+Y"), other);
    EXPECT_EQ(group.findItem("ctrl+z"), nullptr);
    EXPECT_EQ(group.findItem(""), nullptr);
    group.deleteItems(); // first is listed twice and deleted once
    EXPECT_EQ(group.itemCount(), 0);
}

TEST(PrefGroup, DeleteItemsDestroysTheItemsButKeepsTheGroup)
{
    // The first two values are bound to variables of the test and the third holds its own text.
    // Deleting a bound value must leave its variable alone.
    int bound = 5;
    GrowString outside("kept");
    PrefGroup group("Tool Options", 253);
    group.changeCommandId = 100119;
    group.addItem(new OptionsValue(&bound, "Bound"));
    group.addItem(new OptionsValue(&outside, "Text", 8));
    group.addItem(new OptionsValue(GrowString("own"), "Own", 8));
    group.deleteItems();
    EXPECT_EQ(group.itemCount(), 0);
    // A capacity of 0 shows that the array's buffer is given up too, not just the count reset.
    EXPECT_EQ(group.items.capacity, 0);
    EXPECT_EQ(group.item(0), nullptr);
    EXPECT_STREQ(group.name.cStr(), "Tool Options");
    EXPECT_EQ(group.groupId, 253);
    EXPECT_EQ(group.changeCommandId, 100119);
    // Outside variables survive their values.
    EXPECT_EQ(bound, 5);
    EXPECT_STREQ(outside.cStr(), "kept");
    // The group can be filled again.
    EXPECT_EQ(group.addItem(new OptionsValue(true, "Again")), 1);
    // The group's destructor does not delete items, so a test that fills a group has to call this
    // before the group goes out of scope.
    group.deleteItems();
}

TEST(PrefGroup, DestroyingTheGroupLeavesItsItems)
{
    // Created outside the inner block so that it outlives the group. The test stays its owner and
    // deletes it at the end.
    OptionsValue* item = new OptionsValue(42, "Answer");
    {
        PrefGroup group("Short Lived", 1);
        group.addItem(item);
    }
    EXPECT_EQ(item->intValue(), 42); // still alive: the group never owned it
    delete item;
}
