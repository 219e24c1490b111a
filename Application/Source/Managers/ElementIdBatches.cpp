#include "Managers/ElementIdBatches.h"

#include "Base/Edge.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <GL/gl.h>

namespace {

void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

void vertexAt(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

// A shape's cage elements are drawn at its display level; a plain mesh's as they are. Like
// the one-element draws, a hidden shape draws nothing, a hidden plain mesh its elements.
Shape* displayedShape(InnerShape* shape) { return dynamic_cast<Shape*>(shape); }

} // namespace

void drawVertexIdBatch(InnerShape* shape, const unsigned char* rgbPerVertex)
{
    const int count = shape->vertices.count;
    Shape* cage = displayedShape(shape);
    if (count == 0 || (cage && cage->isHidden()))
        return;
    beginBatch(GL_POINTS);
    for (int i = 0; i < count; i++) {
        const Vertex* v = shape->vertices.data[i];
        if (v->isHidden())
            continue;
        if (cage && !(v = cage->levels.vertexAtDisplayLevel(i)))
            continue;
        glColor3ubv(rgbPerVertex + 3 * i);
        vertexAt(v);
    }
    glEnd();
}

void drawEdgeIdBatch(InnerShape* shape, const unsigned char* rgbPerEdge)
{
    const int count = shape->edges.count;
    Shape* cage = displayedShape(shape);
    if (count == 0 || (cage && cage->isHidden()))
        return;
    const bool children = cage && cage->isSubdividedForDisplay();
    beginBatch(GL_LINES);
    for (int i = 0; i < count; i++) {
        Edge* edge = shape->edges.data[i];
        if (edge->isHidden())
            continue;
        Edge** run = &edge;
        int n = 1;
        if (children && !(run = cage->levels.childEdgesByIndex(i, cage->levels.displayLevel, &n)))
            continue;
        if (n == 0)
            continue;
        glColor3ubv(rgbPerEdge + 3 * i);
        for (int k = 0; k < n; k++) {
            vertexAt(run[k]->end1);
            vertexAt(run[k]->end2);
        }
    }
    glEnd();
}
