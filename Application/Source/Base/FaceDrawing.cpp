// Immediate-mode drawing of one face. Triangles and hole-free quads, the faces of every
// subdivided mesh, go straight to GL; everything else through the shared tessellator with
// whatever callbacks the mesh drawing installed last.
#include "Base/Face.h"
#include "Base/QuadTriangles.h"
#include "Base/FaceTessellation.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

void sendPosition(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

void sendTexCoord(const FaceCorner& c) { glTexCoord2f(c.u, c.v); }

void drawThroughTessellator(const Face& face)
{
    // The first tessellated face creates the shared object, and createTessellator() gives it the
    // flat callbacks; on later calls whichever set was installed last stays in force.
    if (!Face::polyTessObject)
        Face::createTessellator();
    GLUtesselator* tess = Face::polyTessObject;
    // gluNewTess() can return null, in which case the face is left undrawn.
    if (!tess)
        return;
    gluTessBeginPolygon(tess, nullptr);
    tessellateFaceRings(tess, face);
    gluTessEndPolygon(tess);
}

// The normal of the face across the edge: its other face, or this face on an open edge.
const FloatTriple& normalAcross(const Face& face, const Edge* edge)
{
    if (!edge || edge->faces.count == 0)
        return face.normal;
    // With faces {A, B} on the edge, asking from A gives B's normal and asking from B gives A's.
    // Faces past the second are not considered.
    const Face* first = edge->faces.data[0];
    if (first != &face)
        return first->normal;
    return edge->faces.count > 1 ? edge->faces.data[1]->normal : face.normal;
}

} // namespace

void Face::draw() const
{
    if (isHidden())
        return;
    const int n = corners.count;
    // The corner loop runs 3 * (n - 2) times: 3 for a triangle, taken in ring order, and 6 for a
    // quad, taken through the index table as two triangles. Setting tess_quads sends quads to the
    // tessellator instead.
    if (n == 3 || (n == 4 && holes.count == 0 && !tess_quads)) {
        glBegin(GL_TRIANGLES);
        glNormal3f(normal.x, normal.y, normal.z);
        for (int k = 0; k < 3 * (n - 2); k++) {
            const FaceCorner& c = corners.data[n == 3 ? k : quadTriangleCorners[k]];
            sendTexCoord(c);
            sendPosition(c.vertex);
        }
        glEnd();
        return;
    }
    // The flat vertex callback sends no normal, so the face normal must be made current before the
    // tessellator starts emitting.
    glNormal3f(normal.x, normal.y, normal.z);
    drawThroughTessellator(*this);
}

void Face::drawSmooth() const
{
    if (isHidden())
        return;
    const int n = corners.count;
    if (n == 3 || (n == 4 && holes.count == 0 && !tess_quads)) {
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3 * (n - 2); k++) {
            const int i = n == 3 ? k : quadTriangleCorners[k];
            const Vertex* v = corners.data[i].vertex;
            sendTexCoord(corners.data[i]);
            glNormal3f(v->normal.x, v->normal.y, v->normal.z);
            sendPosition(v);
        }
        glEnd();
        return;
    }
    // No normal is set here: per-vertex normals on this path come from vertexWNormCallback, so
    // setSmoothTessCallbacks() has to be in force beforehand.
    drawThroughTessellator(*this);
}

// Mixes the normals across the two edges that meet at corner k with the face's own. The weights
// 0.4, 0.4 and 0.2 add up to 1, so where both edges are open the result is the face normal itself,
// apart from rounding.
void Face::sendBlendedCorner(int k) const
{
    const int n = corners.count;
    const FloatTriple& next = normalAcross(*this, corners.data[k].edge);
    // Adding n before the modulo keeps the index non-negative: corner 0 of a quad takes edge 3.
    const FloatTriple& previous = normalAcross(*this, corners.data[(k + n - 1) % n].edge);
    const double nx = 0.4 * next.x + 0.4 * previous.x + 0.2 * normal.x;
    const double ny = 0.4 * next.y + 0.4 * previous.y + 0.2 * normal.y;
    const double nz = 0.4 * next.z + 0.4 * previous.z + 0.2 * normal.z;
    sendTexCoord(corners.data[k]);
    glNormal3f(float(nx), float(ny), float(nz));
    sendPosition(corners.data[k].vertex);
}

void Face::drawSmoothBlended() const
{
    if (isHidden())
        return;
    const int n = corners.count;
    if (n == 3 || (n == 4 && holes.count == 0)) {
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3 * (n - 2); k++)
            sendBlendedCorner(n == 3 ? k : quadTriangleCorners[k]);
        glEnd();
        return;
    }
    drawThroughTessellator(*this);
}

void Face::drawPolygon() const
{
    if (isHidden())
        return;
    if (corners.count == 4) {
        glBegin(GL_TRIANGLES);
        for (int k : quadTriangleCorners)
            sendPosition(corners.data[k].vertex);
        glEnd();
        return;
    }
    glBegin(GL_POLYGON);
    for (int i = 0; i < corners.count; i++)
        sendPosition(corners.data[i].vertex);
    glEnd();
}

// The single-colour passes: a triangle straight to GL, anything else as draw() does.
void Face::drawInCurrentColor() const
{
    if (isHidden())
        return;
    if (corners.count == 3) {
        glBegin(GL_POLYGON);
        for (int i = 0; i < 3; i++)
            sendPosition(corners.data[i].vertex);
        glEnd();
        return;
    }
    // draw() sends normals and texture coordinates but no colour, so the caller's current colour
    // holds.
    draw();
}

void Face::drawInColor(const unsigned char* rgb) const
{
    if (isHidden())
        return;
    // Set after the hidden test, so a hidden face leaves GL's current colour as it was.
    glColor3ubv(rgb);
    drawInCurrentColor();
}

void Face::drawInRgb(const float* rgb) const
{
    if (isHidden())
        return;
    glColor3fv(rgb);
    drawInCurrentColor();
}

void Face::drawQuadInRgb(const float* rgb) const
{
    // The index table refers to four corners, so smaller faces must be turned away before it is
    // used.
    if (isHidden() || corners.count < 4)
        return;
    glColor3fv(rgb);
    glBegin(GL_TRIANGLES);
    for (int k : quadTriangleCorners)
        sendPosition(corners.data[k].vertex);
    glEnd();
}
