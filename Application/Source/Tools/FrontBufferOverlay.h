#pragma once
// Drawing straight into the window's front buffer between frames, so that a small change
// (the brush outline, the faces one sculpting sample moved, a stroke being drawn on the
// surface) shows without redrawing the scene. The next full frame draws into the back
// buffer again and covers it.
//
// Where the front buffer cannot be read back (no window: tests and headless runs), nothing
// is drawn: the begin calls answer false and ask for a normal repaint instead, which the
// owner passes on as its needs-redraw flag.

class Viewport;

class FrontBufferOverlay {
public:
    // The front-buffer form; false: the repaint fallback.
    bool drawsIntoFrontBuffer = true;
    bool repaintRequested = false;

    virtual ~FrontBufferOverlay() = default;

    // Into the front buffer with identity matrices, a GL viewport over the window and a
    // pixel projection (0 .. width, 0 .. height). False (and a repaint asked for) without a
    // front buffer; endWindowPixels only after a true answer.
    bool beginWindowPixels(int width, int height);
    void endWindowPixels();
    // Into the front buffer under the viewport's camera, both matrices pushed. False (and a
    // repaint asked for) without a front buffer or viewport; endScene only after a true
    // answer: it pops the matrices, flushes and draws into the back buffer again.
    bool beginScene(Viewport* viewport);
    void endScene();
    // The repaint request, cleared.
    bool takeRepaintRequest()
    {
        const bool asked = repaintRequested;
        repaintRequested = false;
        return asked;
    }
};
