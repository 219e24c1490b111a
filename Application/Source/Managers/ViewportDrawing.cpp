// Viewport decoration: the background gradient, the reference image plane, the work grid,
// the border and current-viewport frames (drawn in window pixels through pixel centres)
// and the camera label.
#include "Managers/Viewport.h"

#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/TarnColors.h"
#include "Managers/Camera.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Shape.h"

#include <GL/gl.h>

#include <cmath>

void Viewport::drawBackgroundGradient() const
{
    if (!draw_bg_gradient || !hasArea())
        return;
    // The quad is drawn in world space, so the camera's matrices must already be on GL: they carry
    // these points back to the corners of the viewport. Depth 0.5 keeps the quad clear of both
    // clip planes.
    const Point3D corners[4] = {unproject(x, y, 0.5f), unproject(x + width, y, 0.5f),
                                unproject(x + width, y + height, 0.5f), unproject(x, y + height, 0.5f)};
    glBegin(GL_QUADS);
    // The first two corners are the bottom edge and the last two the top, so background_color_2
    // fades upwards into background_color under smooth shading.
    glColor3fv(background_color_2);
    glVertex3f(corners[0].x, corners[0].y, corners[0].z);
    glVertex3f(corners[1].x, corners[1].y, corners[1].z);
    glColor3fv(background_color);
    glVertex3f(corners[2].x, corners[2].y, corners[2].z);
    glVertex3f(corners[3].x, corners[3].y, corners[3].z);
    glEnd();
}

bool Viewport::fitReferenceCorners(float imageAspect, Point3D corners[4]) const
{
    // The area test also keeps h from being 0 in the division below. A NaN aspect fails the finite
    // test.
    if (!hasArea() || !camera || !std::isfinite(imageAspect) || !(imageAspect > 0.0f))
        return false;
    int x0, y0, x1, y1;
    getPixelBounds(&x0, &y0, &x1, &y1);
    const float w = float(std::abs(x1 - x0));
    const float h = float(std::abs(y1 - y0));
    const float a = w / h;
    // Full height at the image's own aspect, centred with equal bars.
    const int m = int((w - (imageAspect / a) * w) * 0.5f);
    // For a 400 by 200 viewport a is 2; an image of aspect 1 gives m = (400 - 200) / 2 = 100,
    // leaving 200 pixels of width for 200 of height. An image wider than the viewport makes m
    // negative, and the corners move outside the sides.
    x0 += m;
    x1 -= m;
    const Point3D o(0.0f, 0.0f, 0.0f);
    // All four corners share the window depth of the world origin. They run bottom left, top left,
    // top right, bottom right, and drawReferenceImage copies them to the plane's vertices in that
    // order.
    corners[0] = screenToWorld(o, x0, y0);
    corners[1] = screenToWorld(o, x0, y1);
    corners[2] = screenToWorld(o, x1, y1);
    corners[3] = screenToWorld(o, x1, y0);
    return true;
}

void Viewport::drawReferenceImage() const
{
    if (!camera || !camera->referencePlane)
        return;
    Shape* plane = camera->referencePlane;
    // The fit is repeated at every draw because it depends on the camera and the viewport size. It
    // moves the plane's own vertices; if it fails, they stay where they were.
    if (camera->viewKind == 7 && plane->vertices.count == 4 && camera->referenceMaterial) {
        Point3D corners[4];
        if (fitReferenceCorners(camera->referenceMaterial->aspect, corners))
            for (int k = 0; k < 4; k++)
                plane->vertices.data[k]->set(corners[k]);
    }
    plane->drawObjectMode();
}

void Viewport::drawGrid(bool show) const
{
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A half width of 0 selects the default extent of the grid's kind.
    if (camera && camera->grid && show)
        camera->grid->draw(0.0f);
    // The earlier state is not restored: lighting ends up on and blending off, even when no grid
    // was drawn.
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

namespace {

// Only emits vertices, so it must be called between glBegin(GL_LINES) and glEnd.
void segment(float ax, float ay, float bx, float by)
{
    glVertex2f(ax, ay);
    glVertex2f(bx, by);
}

} // namespace

void Viewport::drawBorder(const unsigned char* rgb) const
{
    const float fx = float(x), fy = float(y), w = float(width), h = float(height);
    glColor3ubv(rgb ? rgb : TarnColors::windowUI);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    // Coordinates are window pixels, so the matrices must map them one to one. GL leaves out the
    // last pixel of a line: with x = 10 and width = 100 this runs from 10.5 to 110.5 to fill
    // pixels 10 to 109.
    segment(fx + 0.5f, fy + 0.5f, fx + w + 0.5f, fy + 0.5f);
    segment(fx + w - 0.5f, fy + 0.5f, fx + w - 0.5f, fy + h + 0.5f);
    segment(fx + w + 0.5f, fy + h - 0.5f, fx + 0.5f, fy + h - 0.5f);
    segment(fx + 0.5f, fy + h + 0.5f, fx + 0.5f, fy + 0.5f);
    glEnd();
    // The pixels diagonally inside the corners, addressed through their centres.
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    glVertex2f(fx + 1.5f, fy + 1.5f);
    glVertex2f(fx + w - 1.5f, fy + 1.5f);
    glVertex2f(fx + 1.5f, fy + h - 1.5f);
    glVertex2f(fx + w - 1.5f, fy + h - 1.5f);
    glEnd();
}

void Viewport::drawCurrentFrame(const unsigned char* rgb) const
{
    const float fx = float(x), fy = float(y), w = float(width), h = float(height);
    // Unlike drawBorder there is no fallback colour, so rgb must not be null.
    glColor3ubv(rgb);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    // With x = 10 and width = 100 the frame's sides lie in columns 11 and 108, next to the
    // border's 10 and 109.
    segment(fx + 2.5f, fy + 1.5f, fx + w - 1.5f, fy + 1.5f);
    segment(fx + w - 1.5f, fy + 2.5f, fx + w - 1.5f, fy + h - 1.5f);
    segment(fx + w - 2.5f, fy + h - 1.5f, fx + 1.5f, fy + h - 1.5f);
    segment(fx + 1.5f, fy + h - 2.5f, fx + 1.5f, fy + 1.5f);
    glEnd();
    // No point size is set here; the points take whatever size is current, which drawBorder leaves
    // at 1.
    glBegin(GL_POINTS);
    glVertex2f(fx + 2.5f, fy + 2.5f);
    glVertex2f(fx + w - 2.5f, fy + 2.5f);
    glVertex2f(fx + 2.5f, fy + h - 2.5f);
    glVertex2f(fx + w - 2.5f, fy + h - 2.5f);
    glEnd();
}

void Viewport::drawLabel() const
{
    TarnApplicationWindow* window = StatusReporter::applicationWindow;
    if (!window || !camera)
        return;
    window->drawViewportText(labelX, labelY, camera->name, text_color);
}
