#pragma once
// One rectangle of the OpenGL widget showing the scene through one camera. The extent is
// kept in percent of the window, so every resize recomputes the pixel rectangle. All pixel
// positions are window pixels, x to the right and y upwards from the bottom-left corner.
//
// The conversions between world points and window pixels compute from the camera's
// matrices (Camera::viewMatrices), the same ones drawing multiplies onto GL, and touch no
// GL state, so they may run in the middle of a frame. On a view of zero size they answer
// (0, 0, 0).

#include "Base/Point3D.h"
#include "Base/Projection.h"

class Camera;

class Viewport {
public:
    float left = 0.0f, right = 100.0f;
    float bottom = 0.0f, top = 100.0f;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int labelX = 0, labelY = 0;
    Camera* camera = nullptr; // not owned

    static float background_color[4];
    static float background_color_2[4];
    static float text_color[4];
    static float color_selViewport[4];
    static bool draw_bg_gradient;

    // Stores the camera and the percentages, then resize(100, 100).
    Viewport(Camera* camera, float left, float right, float bottom, float top);
    // The camera is Camera::defaultCamera, the extent the whole window.
    Viewport();

    // Pixel rectangle and label position for a window of that size; a size never comes
    // out below 0.
    void resize(int windowWidth, int windowHeight);
    // Both edges inclusive.
    bool contains(int px, int py) const;
    void getPixelBounds(int* x0, int* y0, int* x1, int* y1) const;
    // vertical false: left (index 0) or right (1); true: bottom (0) or top (1).
    float percentBound(int vertical, int index) const;
    float* percentBoundCell(int vertical, int index);

    // glViewport(x, y, width, height) and the camera's matrices multiplied on.
    void apply() const;
    // glViewport(x0, y0, w, h) with the camera's matrices for this viewport's own size.
    void applyAt(int x0, int y0, int w, int h) const;

    // The camera's matrices for this viewport, with its pixel rectangle.
    ViewMatrices viewMatrices() const;
    // Window x, y and depth (0 to 1) of a world point.
    Point3D worldToScreen(const Point3D& point) const;
    // The world point at window (px, py) and window depth depth.
    Point3D unproject(int px, int py, float depth) const;
    // The world point under (px, py) at the window depth of the reference point.
    Point3D screenToWorld(const Point3D& reference, int px, int py) const;
    // Where the ray through pixel (px, py) meets the plane through a, b, c; (0, 0, 0) when
    // it is parallel to the plane.
    Point3D screenToPlane(int px, int py, const Point3D& a, const Point3D& b, const Point3D& c) const;
    // World length of a horizontal screen distance at the point's window depth.
    float pixelsToWorldLength(int pixels, const Point3D& point) const;
    // Screen length in whole pixels of a world length laid off at the point along the
    // screen's x direction.
    int worldLengthToPixels(const Point3D& point, float length) const;

    // Drawing (GL context current; the caller sets the state the frame needs).
    void drawBackgroundGradient() const;
    // The camera's image plane, fitted to the viewport first for a perspective camera.
    void drawReferenceImage() const;
    // The four corners of a perspective reference plane of image aspect imageAspect fitted
    // to this viewport (full height, centred): false on a view of zero size.
    bool fitReferenceCorners(float imageAspect, Point3D corners[4]) const;
    void drawGrid(bool show) const;
    // One-pixel frame along the edge, in rgb or the interface's window colour when null.
    void drawBorder(const unsigned char* rgb) const;
    // A second frame one pixel inside the border.
    void drawCurrentFrame(const unsigned char* rgb) const;
    // The camera's name at (labelX, labelY) through the main window.
    void drawLabel() const;

private:
    bool hasArea() const { return width > 0 && height > 0; }
};
