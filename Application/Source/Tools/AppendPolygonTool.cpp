/*
 * Draws the chain of clicked points as a polygon while it grows, and on finishing passes it to the
 * base class's commitChain with a minimum of three points. Clicks and drags are handled by the
 * base class, which keeps previewFace in step with points, so drawing needs no geometry of its
 * own.
 */
#include "Tools/AppendPolygonTool.h"

#include "Base/InnerShape.h"

#include <GL/gl.h>

namespace {

// Three points make a polygon; the new object reads "Polygon Tool Options".
const int polygonToolOptions = 173;

} // namespace

AppendPolygonTool::AppendPolygonTool(ShapeAdjuster* adjuster) : AddPointsTool(adjuster) {}

AppendPolygonTool::~AppendPolygonTool() = default;

bool AppendPolygonTool::enterPressed() { return commitChain(Commit{3, true, polygonToolOptions}, allowModeChange); }

bool AppendPolygonTool::allowsSelectionModeChange() { return allowModeChange; }

void AppendPolygonTool::draw()
{
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glPointSize(InnerShape::point_size + 2.0f);
    glColor4fv(Tool::color_appended_points);
    glBegin(GL_POINTS);
    for (const Point3D* p : points)
        glVertex3f(p->x, p->y, p->z);
    glEnd();
    glColor4fv(Tool::color_appended_line);
    glBegin(GL_LINE_LOOP);
    for (const Point3D* p : points)
        glVertex3f(p->x, p->y, p->z);
    glEnd();
    if (previewFace.corners.count >= 3) {
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(InnerShape::face_halftone);
        glColor4fv(Tool::color_appended_poly);
        // A drag moves the last point in place without touching the face, so the normal is worked
        // out again on each draw before the face uses it.
        previewFace.computeNormal();
        Face::setFlatTessCallbacks();
        previewFace.draw();
        glDisable(GL_POLYGON_STIPPLE);
    }
    glEnable(GL_LIGHTING);
}

bool AppendPolygonTool::begin() { return beginDrawing(2, allowModeChange); }

void AppendPolygonTool::end()
{
    AddPointsTool::end();
    needsRedraw = true;
}
