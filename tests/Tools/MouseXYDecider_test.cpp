// The drag decider: dead zone, divisor, and the axis fixed by the furthest point reached.
#include "Tools/MouseXYDecider.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct DragCase {
    const char* name;
    float divisor;
    float deadZone;
    std::vector<std::pair<int, int>> path; // pointer offsets from the start, in order
    int expected;                          // steps at the last point
    bool horizontal;
};

// The result is the distance along the axis less the whole-pixel dead zone, over the divisor,
// truncated: 9 right gives (9 - 5) / 2 = 2, and 12 up gives 3.5, so 3, positive because widget y
// grows downward. Cut to 5, a dead zone of 5.9 also gives 2; uncut it would give 1.
const DragCase dragCases[] = {
    {"at the start", 2.0f, 5.0f, {{0, 0}}, 0, true},
    {"inside the dead zone", 2.0f, 5.0f, {{5, 0}}, 0, true},
    {"right beyond the dead zone", 2.0f, 5.0f, {{9, 0}}, 2, true},
    {"left beyond the dead zone", 2.0f, 5.0f, {{-9, 0}}, -2, true},
    {"up in widget coordinates", 2.0f, 5.0f, {{0, -12}}, 3, false},
    {"every pixel counts", 1.0f, 0.0f, {{7, 0}}, 7, true},
    {"stays vertical coming back", 1.0f, 0.0f, {{0, -30}, {20, -10}}, 10, false},
    {"a tie is vertical", 1.0f, 0.0f, {{4, -4}}, 4, false},
    {"turns horizontal past the old furthest", 1.0f, 0.0f, {{0, -10}, {12, -3}}, 12, true},
    {"dead zone truncated", 2.0f, 5.9f, {{9, 0}}, 2, true},
};

class MouseXYDeciderDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(MouseXYDeciderDrag, GivesTheStepsOfTheDecidedAxis)
{
    const DragCase& c = GetParam();
    MouseXYDecider decider(c.divisor, c.deadZone);
    decider.start(100, 200);
    int steps = 0;
    // Every point is fed in, since the axis depends on the furthest one so far: after (0, -30),
    // the point (20, -10) is nearer and the drag stays vertical.
    for (const auto& point : c.path)
        steps = decider.decide(100 + point.first, 200 + point.second);
    EXPECT_EQ(steps, c.expected) << c.name;
    EXPECT_EQ(decider.horizontal, c.horizontal) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MouseXYDeciderDrag, ::testing::ValuesIn(dragCases));

TEST(MouseXYDecider, StartForgetsTheEarlierDrag)
{
    MouseXYDecider decider(1.0f, 0.0f);
    decider.start(0, 0);
    decider.decide(0, 50);
    decider.start(10, 10);
    EXPECT_EQ(decider.largestDistance, 0);
    EXPECT_TRUE(decider.horizontal);
    // 3 right and 1 down exceeds a cleared largest distance and gives 3; a leftover 50 would keep
    // the axis vertical.
    EXPECT_EQ(decider.decide(13, 11), 3);
}

} // namespace
