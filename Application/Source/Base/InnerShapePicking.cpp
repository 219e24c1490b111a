// Colour-id drawing for picking: one element, the whole object or its wire in a pick
// colour that the selection buffer reads back. No material, lighting or texture is
// switched here; the selection buffer sets up that state.
#include "Base/InnerShape.h"

#include "Base/ColorPrimitiveBatch.h"
#include "Base/Face.h"
#include "Base/QuadTriangles.h"

#include <GL/gl.h>

namespace {

void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

void vertexAt(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

} // namespace

// The element pick draws skip a hidden element but not a hidden mesh. An index outside
// the list (a pick colour decoded from a stale buffer) draws nothing.

void InnerShape::drawFaceId(int index, const unsigned char* rgb)
{
    if (index < 0 || index >= faces.count)
        return;
    const Face* face = faces.data[index];
    if (face->isHidden())
        return;
    face->drawInColor(rgb);
}

// Runs of triangles and plain quads (as their two triangles) share one batch; any other
// face is drawn on its own, in list order, so the picture is the one-face draws' picture.
void InnerShape::drawFaceIds(const unsigned char* rgbPerFace)
{
    const bool tessellateQuads = Face::tess_quads;
    ColorPrimitiveBatch::draw(GL_TRIANGLES, faces.count, [&](ColorPrimitiveBatch& batch) {
        const Vertex* points[3];
        for (int i = 0; i < faces.count; i++) {
            const Face* face = faces.data[i];
            if (face->isHidden())
                continue;
            const int n = face->corners.count;
            const unsigned char* rgb = rgbPerFace + 3 * i;
            if (!(n == 3 || (n == 4 && face->holes.count == 0 && !tessellateQuads))) {
                batch.onDrawingThread([face, rgb] { face->drawInColor(rgb); });
                continue;
            }
            for (int t = 0; t < n - 2; t++) {
                for (int k = 0; k < 3; k++)
                    points[k] = face->corners.data[n == 3 ? k : quadTriangleCorners[3 * t + k]].vertex;
                batch.add(points, 3, rgb);
            }
        }
    });
}

void InnerShape::drawEdgeId(int index, const unsigned char* rgb)
{
    if (index < 0 || index >= edges.count)
        return;
    const Edge* edge = edges.data[index];
    if (edge->isHidden())
        return;
    glColor3ubv(rgb);
    beginBatch(GL_LINES);
    vertexAt(edge->end1);
    vertexAt(edge->end2);
    glEnd();
}

void InnerShape::drawVertexId(int index, const unsigned char* rgb)
{
    if (index < 0 || index >= vertices.count)
        return;
    const Vertex* v = vertices.data[index];
    if (v->isHidden())
        return;
    glColor3ubv(rgb);
    beginBatch(GL_POINTS);
    vertexAt(v);
    glEnd();
}

void InnerShape::drawObjectId(const unsigned char* rgb) { drawFacesInColor(rgb); }

void InnerShape::drawWireId(const unsigned char* rgb)
{
    if (isHidden())
        return;
    glColor3ubv(rgb);
    if (edges.count == 0)
        return;
    beginBatch(GL_LINES);
    for (const Edge* edge : edges) {
        if (edge->isHidden())
            continue;
        vertexAt(edge->end1);
        vertexAt(edge->end2);
    }
    glEnd();
}

void InnerShape::drawQuadsInColor(const unsigned char* rgb)
{
    if (isHidden() || faces.count == 0)
        return;
    glShadeModel(GL_FLAT);
    glColor3ubv(rgb);
    beginBatch(GL_TRIANGLES);
    for (const Face* face : faces) {
        if (face->isHidden() || face->corners.count < 4)
            continue;
        for (int k : quadTriangleCorners) {
            const FaceCorner& c = face->corners.data[k];
            glTexCoord2f(c.u, c.v);
            vertexAt(c.vertex);
        }
    }
    glEnd();
}
