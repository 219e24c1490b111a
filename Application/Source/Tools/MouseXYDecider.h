#pragma once
// Turns a mouse drag into a signed step count along whichever axis the drag has gone
// furthest on, after a dead zone around the press. Sculpting radius and strength drags
// and number-field value drags both use one.

class MouseXYDecider {
public:
    int startX = 0;
    int startY = 0;
    int largestDistance = 0;
    bool horizontal = true;
    float divisor = 1.0f;
    int deadZone = 0;

    MouseXYDecider(float divisor, float deadZone);

    void start(int x, int y);
    // Steps for the pointer now at (x, y). Upward in widget coordinates (smaller y) is
    // positive on the vertical axis.
    int decide(int x, int y);
};
