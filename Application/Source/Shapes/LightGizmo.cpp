// The light's wireframe gizmo (star, cone or open tube, with a line to the target and
// markers at both points) and the drawing and picking passes built on it.
#include "Shapes/Light.h"

#include "Shapes/SolidCone.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double degreesPerRadian = 57.29577951308232;

const float starEnds[12][3] = {
    {0.0f, 0.6f, 0.0f},    {0.0f, -0.6f, 0.0f},  {0.1f, 0.4f, 0.5f},   {0.1f, -0.4f, -0.5f},
    {0.1f, 0.4f, -0.5f},   {0.1f, -0.4f, 0.5f},  {-0.4f, -0.1f, 0.5f}, {0.4f, 0.5f, 0.1f},
    {-0.4f, 0.1f, -0.5f},  {0.6f, -0.1f, 0.0f},  {-0.6f, 0.1f, 0.0f},  {-0.5f, 0.4f, -0.1f},
};

// An open five-sided tube of height 0.6 standing on the origin.
const float tubeStrip[12][3] = {
    {-0.279f, 0.0f, -0.188f}, {-0.279f, 0.6f, -0.188f}, {0.077f, 0.0f, -0.304f}, {0.077f, 0.6f, -0.304f},
    {0.298f, 0.0f, 0.0f},     {0.298f, 0.6f, 0.0f},     {0.077f, 0.0f, 0.304f},  {0.077f, 0.6f, 0.304f},
    {-0.279f, 0.0f, 0.188f},  {-0.279f, 0.6f, 0.188f},  {-0.279f, 0.0f, -0.188f}, {-0.279f, 0.6f, -0.188f},
};

void drawMarkers(const Point3D* const* points, int count)
{
    GLfloat size = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    glPointSize(4.0f + InnerShape::point_size);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; i++)
        glVertex3f(points[i]->x, points[i]->y, points[i]->z);
    glEnd();
    glPointSize(size);
}

void drawLine(const Point3D& a, const Point3D& b)
{
    glBegin(GL_LINES);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
}

void rotateOnto(const Point3D& from, const Point3D& to)
{
    Point3D axis;
    float degrees = 0.0f;
    gizmoTurn(from, to, axis, degrees);
    if (degrees != 0.0f)
        glRotatef(degrees, axis.x, axis.y, axis.z);
}

// The cutoff the gizmo shows: 0 when not a number or negative, at most 89.999.
float shownCutoff(float cutoff)
{
    if (!(cutoff >= 0.0f))
        return 0.0f;
    return cutoff > 89.999f ? 89.999f : cutoff;
}

} // namespace

void gizmoTurn(const Point3D& from, const Point3D& to, Point3D& axis, float& degrees)
{
    axis.set(0.0f, 0.0f, 0.0f);
    degrees = 0.0f;
    if (to.x == 0.0f && to.y == 0.0f && to.z == 0.0f)
        return;
    const float cosine = Point3D::dot(to, from);
    degrees = float(std::acos(double(std::max(-1.0f, std::min(1.0f, cosine)))) * degreesPerRadian);
    // The turn carries from onto to: about from x to, counterclockwise as glRotate turns.
    axis = Point3D::cross(from, to);
    if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f)
        return;
    if (cosine > 0.0f) {
        degrees = 0.0f;
        return;
    }
    // Exactly opposite: half a turn about any axis perpendicular to from.
    const Point3D other = std::fabs(from.x) < 0.9f ? Point3D(1.0f, 0.0f, 0.0f) : Point3D(0.0f, 1.0f, 0.0f);
    axis = Point3D::cross(from, other).normalized();
    degrees = 180.0f;
}

void Light::spotConeSize(float& radius, float& height) const
{
    const float distance = target.distanceTo(pivotPoint);
    const float a = shownCutoff(spotCutoff) * 2.0f * float(M_PI) / 360.0f;
    height = std::cos(a) * distance * 0.8f;
    radius = std::tan(a) * height;
}

void Light::drawGizmo()
{
    if (!globalVisibility || isHidden())
        return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(isSelected() ? sel_line_width : line_width);
    const Point3D& p = pivotPoint;
    const Point3D& t = target;
    const Point3D* both[2] = {&p, &t};

    if (type == LightPoint) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glBegin(GL_LINES);
        for (const auto& end : starEnds) {
            glVertex3f(0.0f, 0.0f, 0.0f);
            glVertex3fv(end);
        }
        glEnd();
        glPopMatrix();
        drawMarkers(both, 1);
    } else if (type == LightDirectional) {
        const Point3D d = Point3D::normalized(p - t);
        const float scale = 0.3f * t.distanceTo(p);
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glScalef(scale, scale, scale);
        // The tube's axis (local y) turns onto the direction towards the light.
        rotateOnto(Point3D(0.0f, 1.0f, 0.0f), d);
        glBegin(GL_QUAD_STRIP);
        for (const auto& corner : tubeStrip)
            glVertex3fv(corner);
        glEnd();
        glPopMatrix();
        drawLine(p, t);
        drawMarkers(both, 2);
    } else {
        const Point3D s = -Point3D::normalized(p - t);
        float radius = 0.0f, height = 0.0f;
        spotConeSize(radius, height);
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        // The cone's local -z turns onto the spot direction; its tip sits at the light.
        rotateOnto(Point3D(0.0f, 0.0f, -1.0f), s);
        glTranslatef(0.0f, 0.0f, -height);
        drawGLSolidCone<8, 1>(radius, height);
        glPopMatrix();
        drawLine(p, t);
        drawMarkers(both, 2);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Light::drawObjectMode()
{
    if (!globalVisibility || isHidden())
        return;
    glDisable(GL_LIGHTING);
    if (isSelected())
        glColor3fv(color_selShape);
    else
        glColor3ubv(color_light_shape);
    drawGizmo();
    glEnable(GL_LIGHTING);
}

void Light::drawVertexMode()
{
    if (!globalVisibility || isHidden())
        return;
    if (!isSelected()) {
        drawObjectMode();
        return;
    }
    glDisable(GL_LIGHTING);
    drawWire();
    // The position and target as vertex points.
    drawCageVertices();
    glEnable(GL_LIGHTING);
}

void Light::drawWire()
{
    if (!globalVisibility || isHidden())
        return;
    InnerShape::drawWire();
    drawGizmo();
}

void Light::drawObjectId(const unsigned char* rgb)
{
    if (!globalVisibility || isHidden())
        return;
    glColor3ubv(rgb);
    drawGizmo();
}
