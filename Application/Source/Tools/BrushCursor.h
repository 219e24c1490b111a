#pragma once
// The brush outline: a translucent circle drawn straight into the front buffer over a
// saved copy of the pixels beneath it, so that hovering never redraws the scene. Each new
// outline first puts back the pixels under the previous one; a full redraw makes the
// saved pixels stale, so they are then forgotten without being put back.
//
// The drawing needs a current GL context with a readable front buffer; where there is
// none (set drawsIntoFrontBuffer false) draw only remembers the outline and asks for a
// normal repaint, and the frame's screen pass draws it with drawShown over the picture.

#include "Base/GrowString.h"
#include "Tools/FrontBufferOverlay.h"

class BrushCursor : public FrontBufferOverlay {
public:
    // RGBA of the outline over the surface and off it.
    static float color_activeBrush[4];
    static float color_inactiveBrush[4];

    int savedX = -1, savedY = -1, savedWidth = -1, savedHeight = -1;
    int largestSquare = 1000;
    int margin = 10;
    int windowWidth = 0, windowHeight = 0;
    bool active = false;
    // 1020 x 1020 RGB pixels; owned.
    unsigned char* pixels = nullptr;
    // The outline the next frame shows when it is not drawn into the front buffer.
    bool shown = false;
    int shownX = 0, shownY = 0, shownRadius = 0;
    GrowString shownLabel;

    BrushCursor();
    ~BrushCursor() override;
    BrushCursor(const BrushCursor&) = delete;
    BrushCursor& operator=(const BrushCursor&) = delete;

    // The square to save around (x, y) for a circle of diameter d, without reading it.
    void placeSquare(int x, int y, int diameter, int windowWidth, int windowHeight);
    void saveUnder(int x, int y, int diameter, int windowWidth, int windowHeight);
    void restore();
    void forget(bool restoreFirst);
    // label: drawn left of the centre when not empty.
    void draw(int x, int y, int radius, const GrowString& label, int windowWidth, int windowHeight);
    // The remembered outline over the frame, in window pixels (the screen pass's
    // projection); nothing when none is remembered.
    void drawShown() const;
    void setActive(bool on) { active = on; }
    int maxRadius() const { return largestSquare / 2; }
    // A closed loop through 30 points of the unit circle.
    static void drawUnitCircle();
};
