#pragma once
// Settings of the manipulators that the display reads too: the axis colours (RGBA, alpha
// used by the handles' blending) that also colour the work grid's axes, and the screen
// size of one frame unit.

struct ManipulatorSettings {
    static float color_manipX[4];
    static float color_manipY[4];
    static float color_manipZ[4];
    // Pixels that one frame unit covers on screen.
    static int manipSize;
};
