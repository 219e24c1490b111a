#pragma once
// What the surface tool turns on when it starts, kept apart from the tool so the options
// can be read and written before the tool exists.

struct SurfaceToolSettings {
    // Snap drawn points onto the surfaces under the cursor.
    static bool startupSurfaceSnapping;
    // Draw the objects that are not selected ghosted.
    static bool startupUnselectedToGhost;
};
