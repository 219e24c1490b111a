// Viewport rectangle: percentages of the window turned into pixels on every resize, the
// label position, and setting the GL viewport with the camera's matrices.
#include "Managers/Viewport.h"

#include "Base/SaturatingInt.h"
#include "Managers/Camera.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstring>

// Shared by every viewport, so changing one of these values affects all of them at their next
// draw.
float Viewport::background_color[4] = {0.1f, 0.1f, 0.1f, 255.0f};
float Viewport::background_color_2[4] = {0.1f, 0.1f, 0.1f, 255.0f};
float Viewport::text_color[4] = {1.0f, 1.0f, 1.0f, 255.0f};
float Viewport::color_selViewport[4] = {0.2f, 0.2f, 0.2f, 255.0f};
bool Viewport::draw_bg_gradient = false;

Viewport::Viewport(Camera* cameraIn, float l, float r, float b, float t)
    : left(l), right(r), bottom(b), top(t), camera(cameraIn)
{
    // At 100 by 100 one percent is one pixel, so the rectangle and label already hold usable
    // values before the first real resize.
    resize(100, 100);
}

Viewport::Viewport() : Viewport(Camera::defaultCamera, 0.0f, 100.0f, 0.0f, 100.0f) {}

void Viewport::resize(int windowWidth, int windowHeight)
{
    const int w = windowWidth > 0 ? windowWidth : 0;
    const int h = windowHeight > 0 ? windowHeight : 0;
    x = saturatingInt(double(left * float(w)) / 100.0);
    y = saturatingInt(double(bottom * float(h)) / 100.0);
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // The right edge is a position, not a size, so x is taken off. With w = 200, left = 25 and
    // right = 75, x is 50 and width is 150 - 50 = 100.
    width = saturatingInt(double(right * float(w)) / 100.0 - x);
    height = saturatingInt(double(top * float(h)) / 100.0 - y);
    // An x beyond the window makes w - x negative here; the test against 0 further down turns that
    // into an empty rectangle.
    if (width > w - x)
        width = w - x;
    if (height > h - y)
        height = h - y;
    // right below left (a divider dragged past its neighbour) would give a negative size.
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;

    const int n = camera ? int(std::strlen(camera->name.cStr())) : 0;
    // Centres the name by allowing 5 pixels per character: 11 characters shift the start left by
    // 55 / 2 = 27 pixels. Without a camera the shift is a fixed 25.
    labelX = x + width / 2 - (camera ? (5 * n) / 2 : 25);
    labelY = y + height - 15;
}

bool Viewport::contains(int px, int py) const
{
    return px >= x && px <= x + width && py >= y && py <= y + height;
}

void Viewport::getPixelBounds(int* x0, int* y0, int* x1, int* y1) const
{
    *x0 = x;
    *y0 = y;
    *x1 = x + width;
    *y1 = y + height;
}

float Viewport::percentBound(int vertical, int index) const
{
    return *const_cast<Viewport*>(this)->percentBoundCell(vertical, index);
}

// Any index other than 0 picks the right or top edge. Writing through the pointer changes only the
// percentage; the pixel rectangle follows at the next resize.
float* Viewport::percentBoundCell(int vertical, int index)
{
    if (vertical)
        return index == 0 ? &bottom : &top;
    return index == 0 ? &left : &right;
}

void Viewport::apply() const { applyAt(x, y, width, height); }

void Viewport::applyAt(int x0, int y0, int w, int h) const
{
    glViewport(x0, y0, w, h);
    if (camera)
        camera->applyView(width, height);
}
