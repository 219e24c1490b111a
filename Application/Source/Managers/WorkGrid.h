#pragma once
// The reference grid of a view: a square grid of lines in one plane through two coloured
// axis lines. Model-space views use a universal grid centred on the origin; the UV views a
// texture grid over the UV square [0, 1] x [0, 1]. The line lists are built apart from the
// GL calls, so what a grid draws can be checked without a context.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

// One GL_LINES segment of a grid with its colour (alpha is the grid's) and line width.
struct GridLine {
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
    float rgba[4] = {0, 0, 0, 0};
    float width = 1.0f;
};

class WorkGrid {
public:
    Point3D origin;
    Point3D axisU;
    Point3D axisV;
    // RGBA colours of the positive half of each axis line; not owned.
    const float* axisUColor = nullptr;
    const float* axisVColor = nullptr;
    bool isTextureGrid = false;

    static float universalWidth;
    static float universalSpacing;
    static int heavyStep;
    static float universalAlpha;
    static float textureWidth;
    static float textureSpacing;
    static float textureAlpha;
    static float lineColor[4];
    static int lineWidth;

    // Lines a grid draws in each direction at most: a tiny spacing from the preferences
    // would otherwise ask for billions of lines (or, for a spacing of 0, loop for ever).
    static const int maxLinesPerDirection = 10000;

    // Origin at (0, 0, 0), or (0.5, 0.5, 0) for a texture grid; U takes the Y colour when it
    // is exactly (0, 1, 0), Z when (0, 0, 1), else X; V takes X for (1, 0, 0), Y for (0, 1, 0),
    // else Z.
    WorkGrid(const Point3D& axisU, const Point3D& axisV, bool isTextureGrid);

    // The caller has set the camera's matrices, lighting off and alpha blending on.
    // halfWidth <= 0 means the default extent of the grid's kind.
    void draw(float halfWidth);
    void drawUniversal(float halfWidth);
    void drawTexture(float halfWidth);

    // The segments the two draws send to GL, in drawing order (appended to out). A spacing
    // that is not positive and finite leaves the axes only; an extent that is not finite
    // leaves nothing.
    void universalLines(float halfWidth, GrowArray<GridLine>& out) const;
    void textureLines(float halfWidth, GrowArray<GridLine>& out) const;

    // Sends the segments as GL_LINES, one begin/end per run of equal width.
    static void drawLines(const GrowArray<GridLine>& lines);
};
