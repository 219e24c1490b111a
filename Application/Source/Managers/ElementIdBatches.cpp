/*
 * Draws a shape's vertices or edges as one batch in which an element's colour is found by its
 * place in the list. Both passes walk the cage lists, skip hidden elements, and then swap each
 * cage element for what the display level shows in its place.
 */
#include "Managers/ElementIdBatches.h"

#include "Base/ColorPrimitiveBatch.h"
#include "Base/Edge.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <GL/gl.h>

namespace {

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
    ColorPrimitiveBatch::draw(GL_POINTS, count, [&](ColorPrimitiveBatch& batch) {
        for (int i = 0; i < count; i++) {
            const Vertex* v = shape->vertices.data[i];
            if (v->isHidden())
                continue;
            // The hidden test above reads the cage vertex; from here v is its display-level
            // counterpart, and a missing one is skipped.
            if (cage && !(v = cage->levels.vertexAtDisplayLevel(i)))
                continue;
            batch.add(&v, 1, rgbPerVertex + 3 * i);
        }
    });
}

void drawEdgeIdBatch(InnerShape* shape, const unsigned char* rgbPerEdge)
{
    const int count = shape->edges.count;
    Shape* cage = displayedShape(shape);
    if (count == 0 || (cage && cage->isHidden()))
        return;
    const bool children = cage && cage->isSubdividedForDisplay();
    const long lines = children ? cage->levels.displayedCount(count) : count;
    ColorPrimitiveBatch::draw(GL_LINES, lines, [&](ColorPrimitiveBatch& batch) {
        for (int i = 0; i < count; i++) {
            Edge* edge = shape->edges.data[i];
            if (edge->isHidden())
                continue;
            // An undivided edge is treated as a run of one, so the loop below serves both cases.
            Edge** run = &edge;
            int n = 1;
            if (children && !(run = cage->levels.childEdgesByIndex(i, cage->levels.displayLevel, &n)))
                continue;
            for (int k = 0; k < n; k++) {
                const Vertex* ends[2] = {run[k]->end1, run[k]->end2};
                // The colour goes by i, not k: four children of edge 5 all take bytes 15 to 17, so
                // each of them stands for the cage edge.
                batch.add(ends, 2, rgbPerEdge + 3 * i);
            }
        }
    });
}
