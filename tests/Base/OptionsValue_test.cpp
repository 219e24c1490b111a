// Preference values: every kind held and bound, the limits and flags, and the lifetime of
// what a value points to.
#include "Base/OptionsValue.h"
#include "Base/Point3D.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order matters to the tests: index 1 is "Framed Selection", index 2 is "Origin", and 3 is the
// first index out of range.
GrowArray<GrowString> threeNames()
{
    GrowArray<GrowString> names;
    for (const char* n : {"Selection", "Framed Selection", "Origin"})
        names.append(GrowString(n));
    return names;
}

GrowArray<int> threeIds()
{
    GrowArray<int> ids;
    for (int id : {102, 108, 192})
        ids.append(id);
    return ids;
}

// Expects a value with no limits and only the visible flag set. Each getter must return false and
// also write 0, so the variable is set to -1 before each call to show that the write took place. A
// value whose label is an image fails the flag check.
void expectNoLimits(OptionsValue& v)
{
    float out = -1.0f;
    EXPECT_FALSE(v.getMinimum(&out));
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    EXPECT_FALSE(v.getMaximum(&out));
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    EXPECT_FALSE(v.getStep(&out));
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    EXPECT_FALSE(v.getRelativeStep(&out));
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    EXPECT_FALSE(v.getSmallestMagnitude(&out));
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.usesUnits());
    EXPECT_EQ(v.flagBits(), OptionsValue::FlagVisible);
}

} // namespace

TEST(OptionsValue, EveryConstructorGivesItsTagAndAFreshValue)
{
    // The bound values below keep pointers to these variables, so they are declared before the
    // table and outlive it.
    int i = 0;
    bool b = false;
    float f = 0.0f;
    float rgb[3] = {0.1f, 0.2f, 0.3f};
    GrowString s("text");
    Point3D p(1, 2, 3);

    struct Case {
        std::unique_ptr<OptionsValue> value;
        int tag;
        int valueType;
    };
    // A held value has an even tag and its bound form the next odd one, while valueType() gives
    // the even tag for both. Strings and file names differ: held and bound forms share 8 or 12.
    // The string kind 5 is not a tag of its own and ends up as 8.
    Case cases[] = {
        {std::make_unique<OptionsValue>(5, "Int"), 0, 0},
        {std::make_unique<OptionsValue>(&i, "IntBound"), 1, 0},
        {std::make_unique<OptionsValue>(true, "Bool"), 2, 2},
        {std::make_unique<OptionsValue>(&b, "BoolBound"), 3, 2},
        {std::make_unique<OptionsValue>(0.5f, "Float"), 4, 4},
        {std::make_unique<OptionsValue>(&f, "FloatBound"), 5, 4},
        {std::make_unique<OptionsValue>(1, threeNames(), "Choice"), 6, 6},
        {std::make_unique<OptionsValue>(&i, threeNames(), "ChoiceBound"), 7, 6},
        {std::make_unique<OptionsValue>(GrowString("abc"), "String", 8), 8, 8},
        {std::make_unique<OptionsValue>(GrowString("abc"), "StringKind5", 5), 8, 8},
        {std::make_unique<OptionsValue>(&s, "StringBound", 8), 8, 8},
        {std::make_unique<OptionsValue>(rgb, "Color", false), 10, 10},
        {std::make_unique<OptionsValue>(rgb, "ColorBound", true), 11, 10},
        {std::make_unique<OptionsValue>(GrowString("/a.tnb"), "File", 12), 12, 12},
        {std::make_unique<OptionsValue>(&s, "FileBound", 12), 12, 12},
        {std::make_unique<OptionsValue>(68, "Undo", "Button", false), 14, 14},
        {std::make_unique<OptionsValue>(&i, "Undo", "ButtonBound", true), 15, 14},
        {std::make_unique<OptionsValue>(p, "Point"), 16, 16},
        {std::make_unique<OptionsValue>(&p, "PointBound"), 17, 16},
        {std::make_unique<OptionsValue>(2, threeIds(), "CommandChoice"), 18, 18},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.value->name().cStr());
        EXPECT_EQ(c.value->type(), c.tag);
        EXPECT_EQ(c.value->valueType(), c.valueType);
        // The bound button in the table is made with an image label, so it carries an extra flag
        // that expectNoLimits() does not accept.
        if (c.tag != 15)
            expectNoLimits(*c.value);
        EXPECT_EQ(c.value->labelIsImage(), c.tag == 15);
    }
}

TEST(OptionsValue, HeldValuesLiveInTheValue)
{
    OptionsValue i(5, "Count");
    EXPECT_EQ(i.intValue(), 5);
    i.setInt(-7);
    EXPECT_EQ(i.intValue(), -7);
    EXPECT_STREQ(i.name().cStr(), "Count");
    EXPECT_TRUE(i.label().isEmpty());

    OptionsValue b(true, "On");
    EXPECT_TRUE(b.boolValue());
    b.setBool(false);
    EXPECT_FALSE(b.boolValue());

    OptionsValue f(0.25f, "Size");
    EXPECT_EQ(f.floatValue(), 0.25f);
    f.setFloat(3.5f);
    EXPECT_EQ(*f.floatPtr(), 3.5f);
    // A double argument makes a float value, and 0.5 has an exact float form, so the comparison
    // needs no tolerance.
    OptionsValue fromDouble(0.5, "Half");
    EXPECT_EQ(fromDouble.type(), OptionsValue::TypeFloat);
    EXPECT_EQ(fromDouble.floatValue(), 0.5f);

    float rgb[3] = {0.1f, 0.2f, 0.3f};
    // The last argument chooses between copying the three floats and binding to the array.
    OptionsValue c(rgb, "Colour", false);
    rgb[0] = 9.0f; // copied, not bound
    EXPECT_EQ(c.colorPtr()[0], 0.1f);
    c.setColor(0.4f, 0.5f, 0.6f);
    EXPECT_EQ(c.colorPtr()[2], 0.6f);
    const float other[3] = {1, 0, 1};
    c.setColorFrom(other);
    EXPECT_EQ(c.colorPtr()[0], 1.0f);
    EXPECT_EQ(c.colorPtr()[1], 0.0f);
    // The array still has its own 9, so neither colour setter wrote back to the source.
    EXPECT_EQ(rgb[0], 9.0f);

    OptionsValue button(68, "Undo", "Undo Button", false);
    EXPECT_EQ(button.commandId(), 68);
    EXPECT_STREQ(button.label().cStr(), "Undo");
    EXPECT_FALSE(button.labelIsImage());
    OptionsValue image(69, "redo.png", "Redo Button", true);
    EXPECT_TRUE(image.labelIsImage());
    EXPECT_EQ(image.flagBits(), OptionsValue::FlagVisible | OptionsValue::FlagLabelIsImage);
}

TEST(OptionsValue, BoundValuesReadAndWriteTheOutsideVariable)
{
    int count = 3;
    OptionsValue i(&count, "Count");
    EXPECT_EQ(i.intPtr(), &count);
    EXPECT_EQ(i.intValue(), 3);
    i.setInt(11);
    EXPECT_EQ(count, 11);
    // The variable is changed behind the value's back. A bound value must read through its pointer
    // each time and not keep a copy.
    count = 12;
    EXPECT_EQ(i.intValue(), 12);

    bool on = false;
    OptionsValue b(&on, "On");
    b.setBool(true);
    EXPECT_TRUE(on);

    float size = 1.0f;
    OptionsValue f(&size, "Size");
    f.setFloat(2.0f);
    EXPECT_EQ(size, 2.0f);

    float rgb[3] = {0.1f, 0.2f, 0.3f};
    OptionsValue c(rgb, "Colour", true);
    // A bound colour hands out the caller's own array, which must therefore hold three floats and
    // outlive the value.
    EXPECT_EQ(c.colorPtr(), rgb);
    c.setColor(0.7f, 0.8f, 0.9f);
    EXPECT_EQ(rgb[1], 0.8f);

    int index = 1;
    // Only the index is bound. The names are passed as a list, and choiceName() looks up whatever
    // index the outside variable holds at the moment.
    OptionsValue choice(&index, threeNames(), "Rotate Camera Around");
    EXPECT_STREQ(choice.choiceName().cStr(), "Framed Selection");
    choice.setChoiceIndex(2);
    EXPECT_EQ(index, 2);

    int command = 95;
    OptionsValue button(&command, "New", "New Button", false);
    EXPECT_EQ(button.commandIdPtr(), &command);
    *button.commandIdPtr() = 97;
    EXPECT_EQ(command, 97);

    Point3D origin(1, 2, 3);
    OptionsValue point(&origin, "Origin");
    EXPECT_EQ(point.pointPtr(), &origin);
    point.setPoint(Point3D(4, 5, 6));
    EXPECT_EQ(origin.x, 4.0f);
    EXPECT_EQ(origin.z, 6.0f);
    // pointValue() gives a copy, so changing it leaves the bound point alone. Writing through
    // pointPtr() would change the original.
    Point3D copy = point.pointValue();
    copy.x = 100;
    EXPECT_EQ(origin.x, 4.0f);
}

TEST(OptionsValue, ChoicesOutOfRangeGiveEmptyOrZero)
{
    // The index is not limited when it is set, neither here nor in setChoiceIndex(). The range is
    // checked when the name is looked up, and an index outside it gives an empty string.
    OptionsValue names(3, threeNames(), "Choice");
    EXPECT_STREQ(names.choiceName().cStr(), ""); // one past the last name
    names.setChoiceIndex(-1);
    EXPECT_STREQ(names.choiceName().cStr(), "");
    names.setChoiceIndex(0);
    EXPECT_STREQ(names.choiceName().cStr(), "Selection");
    EXPECT_EQ(names.choiceNames().count, 3);

    OptionsValue commands(-1, threeIds(), "Commands");
    // For command lists, 0 is the answer when the index is out of range.
    EXPECT_EQ(commands.chosenCommandId(), 0);
    commands.setChoiceIndex(3);
    EXPECT_EQ(commands.chosenCommandId(), 0);
    commands.setChoiceIndex(2);
    EXPECT_EQ(commands.chosenCommandId(), 192);
    // commandIds() gives access to the value's own list, so the append makes index 3, which gave 0
    // a moment ago, valid.
    commands.commandIds().append(9001);
    commands.setChoiceIndex(3);
    EXPECT_EQ(commands.chosenCommandId(), 9001);
}

TEST(OptionsValue, StringsAndFileNames)
{
    // The last argument picks the kind: 8 is a plain string and 12 a file name. Both use the same
    // string functions.
    OptionsValue held(GrowString("hello"), "Greeting", 8);
    EXPECT_STREQ(held.stringValue().cStr(), "hello");
    held.setString("bye");
    EXPECT_STREQ(held.stringPtr()->cStr(), "bye");
    GrowString copy = held.stringValue();
    copy += "!";
    EXPECT_STREQ(held.stringValue().cStr(), "bye");

    GrowString outside("scene.tnb");
    {
        // The inner block ends the value's life before the outside string is checked again, so a
        // destructor that freed or cleared a string it does not own would show up.
        OptionsValue file(&outside, "Last File", 12);
        EXPECT_EQ(file.type(), OptionsValue::TypeFileName);
        EXPECT_EQ(file.stringPtr(), &outside);
        file.setString("other.tna");
        EXPECT_STREQ(outside.cStr(), "other.tna");
    }
    // Deleting the value leaves the outside string alone.
    EXPECT_STREQ(outside.cStr(), "other.tna");

    // A missing outside string does not leave the value pointing nowhere.
    OptionsValue orphan(static_cast<GrowString*>(nullptr), "Orphan", 8);
    // This is an ASSERT because the lines below use the string, which must now be one that the
    // value supplies itself.
    ASSERT_NE(orphan.stringPtr(), nullptr);
    orphan.setString("kept");
    EXPECT_STREQ(orphan.stringValue().cStr(), "kept");
}

TEST(OptionsValue, AskingForTheWrongKindIsHarmless)
{
    int count = 4;
    OptionsValue bound(&count, "Count");
    // An int value has neither a string nor a point, so these getters return null and a caller
    // must check the kind or the pointer first. stringValue() returns an empty string in the same
    // situation.
    EXPECT_EQ(bound.stringPtr(), nullptr);
    EXPECT_EQ(bound.pointPtr(), nullptr);
    EXPECT_TRUE(bound.stringValue().isEmpty());
    bound.setString("ignored");
    bound.setBool(true); // the value's own cell, never the int
    EXPECT_EQ(count, 4);
    EXPECT_NE(bound.boolPtr(), reinterpret_cast<bool*>(&count));

    // A bound value made without a variable falls back to its own cell.
    OptionsValue noTarget(static_cast<int*>(nullptr), "Nothing");
    noTarget.setInt(9);
    EXPECT_EQ(noTarget.intValue(), 9);
}

TEST(OptionsValue, PointsComeFromThePoolAndGoBack)
{
    int freeBefore;
    {
        OptionsValue held(Point3D(1.5f, 2.5f, 3.5f), "Pivot");
        Point3D* p = held.pointPtr();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isPooled());
        EXPECT_EQ(p->y, 2.5f);
        held.setPoint(Point3D(7, 8, 9));
        EXPECT_EQ(held.pointValue().z, 9.0f);
        // Read last in the block, so that only the end of the held value lies between the two
        // counts. Its one pooled point going back makes the count rise by exactly 1.
        freeBefore = Point3D::point3DPool.freeCount();
    }
    EXPECT_EQ(Point3D::point3DPool.freeCount(), freeBefore + 1);
}

TEST(OptionsValue, LimitsStaySetOnceSet)
{
    OptionsValue v(1.0f, "Radius");
    v.setMinimum(0.0f);
    v.setMaximum(10.0f);
    v.setRelativeStep(0.1f);
    float out = 0.0f;
    EXPECT_TRUE(v.getMinimum(&out));
    // A minimum of 0 and no minimum at all both write 0. Only the return value tells them apart.
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(v.getMaximum(&out));
    EXPECT_EQ(out, 10.0f);
    EXPECT_FALSE(v.getStep(&out));
    // The variable held 10 from the call before, so this shows again that a missing limit
    // overwrites it.
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(v.getRelativeStep(&out));
    EXPECT_EQ(out, 0.1f);
    EXPECT_FALSE(v.getSmallestMagnitude(&out));
    v.setSmallestMagnitude(0.01f);
    v.setStep(0.5f);
    EXPECT_TRUE(v.getSmallestMagnitude(&out));
    EXPECT_EQ(out, 0.01f);
    EXPECT_TRUE(v.getStep(&out));
    EXPECT_EQ(out, 0.5f);
    v.setMinimum(-2.0f);
    EXPECT_TRUE(v.getMinimum(&out));
    EXPECT_EQ(out, -2.0f);

    v.setUsesUnits(true);
    v.setVisible(false);
    EXPECT_TRUE(v.usesUnits());
    EXPECT_FALSE(v.isVisible());
    // By now all five limits are set, one bit each, which makes 0x1F. The step and the relative
    // step can both be set at once, and hiding the value has cleared the visible bit.
    EXPECT_EQ(v.flagBits(), 0x1F | OptionsValue::FlagUsesUnits);
    v.setUsesUnits(false);
    EXPECT_FALSE(v.usesUnits());

    // Resetting does more than drop the five limits: the value was hidden above, and
    // expectNoLimits() requires it to be visible again.
    v.resetLimits();
    expectNoLimits(v);
    EXPECT_EQ(v.floatValue(), 1.0f); // the value itself stays
}

TEST(OptionsValue, ValueTypeFoldsEveryOddTag)
{
    int i = 0;
    GrowString s;
    EXPECT_EQ(OptionsValue(&i, "a", "b", false).valueType(), 14);
    EXPECT_EQ(OptionsValue(0, threeIds(), "c").valueType(), 18);
    // Kind 13 is not folded down to the file name kind 12. The constructor treats it as a plain
    // string, just as it does kind 5.
    EXPECT_EQ(OptionsValue(&s, "d", 13).valueType(), 8); // no odd string tag exists
}

TEST(OptionsValue, StaticValueIsAHeldZero)
{
    // This object is static and shared by the whole process, so the test only reads it. A write
    // here would be seen by later tests.
    EXPECT_EQ(OptionsValue::staticValue.type(), OptionsValue::TypeInt);
    EXPECT_EQ(OptionsValue::staticValue.intValue(), 0);
    EXPECT_TRUE(OptionsValue::staticValue.name().isEmpty());
}
