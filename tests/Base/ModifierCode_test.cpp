// Every combination of the three keys has its own code, Ctrl+Alt+Shift included.
#include "Base/ModifierCode.h"

#include <gtest/gtest.h>

TEST(ModifierCode, EachCombinationHasItsCode)
{
    struct Case {
        bool ctrl, alt, shift;
        int code;
    };
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2}, {true, true, false, 3},
        {false, false, true, 4},  {true, false, true, 5},  {false, true, true, 6},  {true, true, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modifierCode(c.ctrl, c.alt, c.shift), c.code) << c.ctrl << c.alt << c.shift;
}
