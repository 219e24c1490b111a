// Drawing a UV layout: the shape's own drawing in each selection mode, then the island
// borders and the pinned vertices on top.
#include "Shapes/TextureProxy.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

#include <GL/gl.h>

namespace {

void colour(const float* c) { glColor4f(c[0], c[1], c[2], c[3]); }

void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

} // namespace

void TextureProxy::drawPins(bool skipSelected)
{
    if (isHidden())
        return;
    glPointSize(sel_point_size);
    glDisable(GL_LIGHTING);
    colour(color_texPin);
    beginBatch(GL_POINTS);
    for (const Vertex* v : vertices) {
        if (!(v->flags2 & VertexPinned) || v->isHidden() || (skipSelected && v->isSelected()))
            continue;
        glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glPointSize(point_size);
}

void TextureProxy::drawSeams(bool skipSelected)
{
    if (isHidden())
        return;
    glLineWidth(line_width);
    glDisable(GL_LIGHTING);
    colour(color_texSeam);
    beginBatch(GL_LINES);
    for (const Edge* e : edges) {
        if (e->faces.count > 1 || e->isHidden() || (skipSelected && e->isSelected()))
            continue;
        glVertex3f(e->end1->x, e->end1->y, e->end1->z);
        glVertex3f(e->end2->x, e->end2->y, e->end2->z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glLineWidth(line_width);
}

// Borders and pins after each mode's own drawing: the selection of the mode's own element
// kind is left visible by skipping those borders or pins.
void TextureProxy::drawVertexMode()
{
    Shape::drawVertexMode();
    drawSeams(false);
    drawPins(true);
}

void TextureProxy::drawEdgeMode()
{
    Shape::drawEdgeMode();
    drawSeams(true);
    drawPins(false);
}

void TextureProxy::drawFaceMode()
{
    Shape::drawFaceMode();
    drawSeams(false);
    drawPins(false);
}

void TextureProxy::drawUvMode()
{
    Shape::drawUvMode();
    drawSeams(false);
    drawPins(false);
}

void TextureProxy::drawObjectMode()
{
    Shape::drawObjectMode();
    // A selected layout shows its selection colour undisturbed.
    if (isSelected())
        return;
    drawSeams(false);
    drawPins(false);
}

void TextureProxy::drawMultiMode()
{
    Shape::drawMultiMode();
    drawSeams(false);
    drawPins(false);
}
