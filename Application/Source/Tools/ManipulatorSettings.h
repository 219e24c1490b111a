#pragma once
// Settings of the manipulators that the display reads too: the axis colours (RGBA, alpha
// used by the handles' blending) that also colour the work grid's axes, and the screen
// size of one frame unit; and the settings every manipulator draws and picks with.

struct ManipulatorSettings {
    static float color_manipX[4];
    static float color_manipY[4];
    static float color_manipZ[4];
    // Centre handles and reference markers; the handle under the cursor or being dragged.
    static float color_manipC[4];
    static float color_manipEdit[4];
    // Pixels that one frame unit covers on screen.
    static int manipSize;
    // Distance of the axis handles from the origin, in frame units.
    static float handleOffset;
    // Plane tabs and screen rings are drawn and picked.
    static bool usePlanarHandles;
    // The pick square is this many times 1.2 pixels wide.
    static int mouseSensitivity;
    // The snapping manipulator's steps: degrees per rotation step, world units per move step.
    static float rotationSnapDeg;
    static float distanceSnapDeg;

    // The values drawing and picking use: the settings come from the preference file, so a
    // size below 1 counts as 1 and an offset that is not a number as its default.
    static int effectiveManipSize();
    static float effectiveHandleOffset();
};
