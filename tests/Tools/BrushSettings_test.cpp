// The sculpt brushes in preference group 251: what storing writes, round trips through
// the group, importing beside the brushes there are, and hostile groups.
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/DispatchScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stores the tool's sculpt brushes in preference group 251 and loads them back, checking the item
// names written and the brushes rebuilt. The tests fill the group either through storeBrushes or
// by hand with add, then call loadBrushes with true to replace the brush list or false to append
// to it. The items form a sequence: a "Brush" item opens a brush, and the items after it apply to
// that brush until the next one opens. The scene owns both tool and group, so it is declared
// first, and TearDown empties the brush list after each test.
class BrushSettings : public ::testing::Test {
protected:
    DispatchScene scene;
    DisplacementTool& tool = *scene.tools.displacementTool;
    PrefGroup* group = scene.application.getPrefGroup(251);

    void TearDown() override { tool.deleteAllBrushes(); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (OptionsValue* item : group->items)
            out.push_back(item->name().cStr());
        return out;
    }
    void add(OptionsValue* item) { group->addItem(item); }
};

TEST_F(BrushSettings, StoringAnEmptyListWritesOneActiveDefaultBrush)
{
    tool.deleteAllBrushes();
    scene.tools.storeBrushes();
    // The first eleven items share the brush's number, while the curve points count on from it,
    // one number a point. "ActiveBrush" carries no number and follows the brush it marks. A brush
    // without a stamp writes no image item.
    const std::vector<std::string> expected = {
        "Brush 0",        "Operation 0",  "ScreenRadius 0", "WorldRadius 0", "RadiusType 0",
        "Strength 0",     "Focus 0",      "StrengthFlag 0", "RadiusFlag 0",  "FocusFlag 0",
        "ShortcutKey 0",  "CurvePoint 1", "CurvePoint 2",   "CurvePoint 3",  "CurvePoint 4",
        "ActiveBrush"};
    EXPECT_EQ(expected, names());
    EXPECT_EQ(1, tool.brushList().count);
}

TEST_F(BrushSettings, RoundTripKeepsEveryBrushAndTheActiveOne)
{
    tool.deleteAllBrushes();
    auto* a = new DisplacementBrush;
    a->name = "Clay";
    a->setScreenRadius(70.0f);
    a->setWorldRadius(0.25f);
    a->setRadiusType(1);
    // The radius type goes last because setting a radius also changes which radius leads: after
    // setWorldRadius alone the type reads 0.
    a->setStrength(0.8f);
    a->setFocus(0.2f);
    a->setOperation(4);
    a->strengthPressure = true;
    a->focusPressure = true;
    a->shortcutKey = 'K';
    a->falloffCurve->setControlPoint(1, 0.3f, 0.05f);
    auto* b = new DisplacementBrush;
    b->name = "Smooth";
    b->setOperation(1);
    // The test never deletes the two brushes itself; once added they are left to the tool's own
    // list handling.
    tool.addBrush(a);
    tool.addBrush(b);
    tool.setActiveBrush(b);
    scene.tools.storeBrushes();
    // Brush a is not active, so it writes no "ActiveBrush": 11 settings plus 4 curve points fill
    // indices 0 to 14, and b opens at 15. Its number is 5 because the curve points used 1 to 4.
    EXPECT_EQ("Brush 5", names()[15]) << "the second brush's items follow the curve's numbers";

    // Loading with true replaces the list, so the count stays 2 instead of growing to 4. The
    // pointers a and b are not used after this; the checks read the rebuilt brushes.
    scene.tools.loadBrushes(true);
    ASSERT_EQ(2, tool.brushList().count);
    DisplacementBrush* ra = tool.brushList()[0];
    DisplacementBrush* rb = tool.brushList()[1];
    EXPECT_STREQ("Clay", ra->name.cStr());
    EXPECT_FLOAT_EQ(70.0f, ra->screenRadius(nullptr, nullptr));
    EXPECT_FLOAT_EQ(0.25f, ra->worldRadius(nullptr, nullptr));
    EXPECT_EQ(1, ra->radiusType()) << "the stored type, after both radius setters";
    EXPECT_FLOAT_EQ(0.8f, ra->strength());
    EXPECT_FLOAT_EQ(0.2f, ra->focus());
    EXPECT_EQ(4, ra->operation());
    EXPECT_TRUE(ra->strengthPressure);
    EXPECT_FALSE(ra->radiusPressure);
    EXPECT_TRUE(ra->focusPressure);
    EXPECT_EQ('K', ra->shortcutKey);
    ASSERT_EQ(4, ra->falloffCurve->controlPoints().count);
    EXPECT_FLOAT_EQ(0.3f, ra->falloffCurve->controlPoints()[1].x);
    EXPECT_FALSE(ra->hasStamp);
    // The mark was stored behind the second brush, so the rebuilt second brush must be active, not
    // merely the first in the list.
    EXPECT_EQ(rb, tool.activeBrush());
    EXPECT_STREQ("Smooth", rb->name.cStr());
}

TEST_F(BrushSettings, ImportKeepsTheBrushesThereAndTakesTheActiveMark)
{
    tool.deleteAllBrushes();
    // Asking an empty list for its active brush puts one there, which is why the import below ends
    // with two brushes and finds this one first.
    DisplacementBrush* old = tool.activeBrush();
    group->deleteItems();
    add(new OptionsValue(GrowString("Imported"), GrowString("Brush 0"), OptionsValue::TypeString));
    // The mark has no number, so its place after "Brush 0" is what ties it to the imported brush.
    add(new OptionsValue(true, GrowString("ActiveBrush")));
    scene.tools.loadBrushes(false);
    ASSERT_EQ(2, tool.brushList().count);
    EXPECT_EQ(old, tool.brushList()[0]);
    EXPECT_STREQ("Imported", tool.activeBrush()->name.cStr());
}

TEST_F(BrushSettings, HostileGroupsGiveSaneBrushes)
{
    group->deleteItems();
    // Before any brush: nothing to act on.
    add(new OptionsValue(3, GrowString("Operation 0")));
    // With no brush opened yet, the mark has nothing to activate, and the curve point below has no
    // curve to join. None of these leading items may create a brush, hence the count of 2 at the
    // end.
    add(new OptionsValue(true, GrowString("ActiveBrush")));
    add(new OptionsValue(Point3D(9, 9, 9), GrowString("CurvePoint 1")));
    add(new OptionsValue(GrowString("First"), GrowString("Brush 0"), OptionsValue::TypeString));
    // Out-of-range values are pulled into range on loading: operation 9 becomes 0, screen radius
    // -5 becomes 1, strength -1 becomes 0 and focus 7 becomes 1. A world radius of 0 must come out
    // positive.
    add(new OptionsValue(9, GrowString("Operation 0")));
    add(new OptionsValue(-5.0f, GrowString("ScreenRadius 0")));
    add(new OptionsValue(0.0f, GrowString("WorldRadius 0")));
    add(new OptionsValue(-1.0f, GrowString("Strength 0")));
    add(new OptionsValue(7.0f, GrowString("Focus 0")));
    // A known name with a value of the wrong type: the strength must still read 0 after it.
    add(new OptionsValue(GrowString("x"), GrowString("Strength 0"), OptionsValue::TypeString));
    add(new OptionsValue(1, GrowString("Unknown 3")));
    // Three curve points only: the default curve.
    add(new OptionsValue(Point3D(0, 0, 0), GrowString("CurvePoint 1")));
    add(new OptionsValue(Point3D(1, 1, 0), GrowString("CurvePoint 2")));
    add(new OptionsValue(Point3D(1, 1, 0), GrowString("CurvePoint 3")));
    // Opening the second brush ends the first one's curve at three points, one short of the four a
    // curve needs.
    add(new OptionsValue(GrowString("Second"), GrowString("Brush 4"), OptionsValue::TypeString));
    // All four points carry the number 5, so they can only be told apart by their order in the
    // group. The 0.9 of the third one is checked below at index 2.
    const Point3D four[] = {{0, 0, 0}, {0.1f, 0.2f, 0}, {0.3f, 0.9f, 0}, {1, 1, 0}};
    for (const Point3D& p : four)
        add(new OptionsValue(p, GrowString("CurvePoint 5")));
    add(new OptionsValue(GrowString("/dev/null"), GrowString("ImageFile 9"), OptionsValue::TypeString));
    scene.tools.loadBrushes(true);

    ASSERT_EQ(2, tool.brushList().count);
    DisplacementBrush* first = tool.brushList()[0];
    EXPECT_EQ(0, first->operation());
    EXPECT_FLOAT_EQ(1.0f, first->screenRadius(nullptr, nullptr));
    EXPECT_GT(first->worldRadius(nullptr, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(0.0f, first->strength());
    EXPECT_FLOAT_EQ(1.0f, first->focus());
    GrowArray<Point3D> defaults;
    FalloffCurve::defaultPoints(defaults);
    ASSERT_EQ(defaults.count, first->falloffCurve->controlPoints().count);
    for (int i = 0; i < defaults.count; i++)
        EXPECT_FLOAT_EQ(defaults[i].x, first->falloffCurve->controlPoints()[i].x);
    DisplacementBrush* second = tool.brushList()[1];
    ASSERT_EQ(4, second->falloffCurve->controlPoints().count);
    EXPECT_FLOAT_EQ(0.9f, second->falloffCurve->controlPoints()[2].y);
    // A device is no stamp: the curve stays and the status line says why.
    EXPECT_FALSE(second->hasStamp);
    // The message may stand anywhere in the window's log, so each line is searched for the path.
    bool told = false;
    for (const std::string& line : scene.window.log)
        told = told || line.find("/dev/null") != std::string::npos;
    EXPECT_TRUE(told);
}

} // namespace
