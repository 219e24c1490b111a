#include "Tools/MouseXYDecider.h"

#include <cstdlib>

MouseXYDecider::MouseXYDecider(float divisorValue, float deadZoneValue)
    : divisor(divisorValue), deadZone(static_cast<int>(deadZoneValue))
{
}

void MouseXYDecider::start(int x, int y)
{
    startX = x;
    startY = y;
    largestDistance = 0;
    horizontal = true;
}

int MouseXYDecider::decide(int x, int y)
{
    const int dx = x - startX;
    const int dy = y - startY;
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int m = ax > ay ? ax : ay;
    // The axis may only change while the drag reaches further than before, so a drag
    // that wanders back toward the start keeps the axis it chose.
    if (m > largestDistance) {
        largestDistance = m;
        horizontal = ax > ay;
    }
    const int v = horizontal ? dx : -dy;
    if (std::abs(v) <= deadZone)
        return 0;
    const float beyond = v > 0 ? static_cast<float>(v - deadZone) : static_cast<float>(v + deadZone);
    return static_cast<int>(beyond / divisor);
}
