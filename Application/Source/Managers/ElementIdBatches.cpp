#include "Managers/ElementIdBatches.h"

#include "Base/Edge.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <GL/gl.h>

#include <vector>

namespace {

// Elements go to the GL from client-side arrays of positions and colours, at most this
// many points a draw, so the arrays stay bounded on any mesh.
constexpr size_t pointsPerDraw = 1 << 17;

// The arrays of one kind of primitive; a draw is sent when they fill and at the end.
class PointBatch {
public:
    explicit PointBatch(GLenum primitive) : mode(primitive)
    {
        positions.reserve(3 * pointsPerDraw);
        colors.reserve(3 * pointsPerDraw);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ~PointBatch()
    {
        send();
        glPopClientAttrib();
    }
    PointBatch(const PointBatch&) = delete;
    PointBatch& operator=(const PointBatch&) = delete;

    // A primitive's points, all in one colour; a primitive never straddles two draws.
    void add(const Vertex* const* points, int count, const unsigned char* rgb)
    {
        if (positions.size() / 3 + size_t(count) > pointsPerDraw)
            send();
        for (int k = 0; k < count; k++) {
            positions.push_back(points[k]->x);
            positions.push_back(points[k]->y);
            positions.push_back(points[k]->z);
            colors.push_back(rgb[0]);
            colors.push_back(rgb[1]);
            colors.push_back(rgb[2]);
        }
    }

private:
    void send()
    {
        if (positions.empty())
            return;
        InnerShape::drawBatchCount++;
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, colors.data());
        glDrawArrays(mode, 0, GLsizei(positions.size() / 3));
        positions.clear();
        colors.clear();
    }

    GLenum mode;
    std::vector<float> positions;
    std::vector<unsigned char> colors;
};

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
    PointBatch batch(GL_POINTS);
    for (int i = 0; i < count; i++) {
        const Vertex* v = shape->vertices.data[i];
        if (v->isHidden())
            continue;
        if (cage && !(v = cage->levels.vertexAtDisplayLevel(i)))
            continue;
        batch.add(&v, 1, rgbPerVertex + 3 * i);
    }
}

void drawEdgeIdBatch(InnerShape* shape, const unsigned char* rgbPerEdge)
{
    const int count = shape->edges.count;
    Shape* cage = displayedShape(shape);
    if (count == 0 || (cage && cage->isHidden()))
        return;
    const bool children = cage && cage->isSubdividedForDisplay();
    PointBatch batch(GL_LINES);
    for (int i = 0; i < count; i++) {
        Edge* edge = shape->edges.data[i];
        if (edge->isHidden())
            continue;
        Edge** run = &edge;
        int n = 1;
        if (children && !(run = cage->levels.childEdgesByIndex(i, cage->levels.displayLevel, &n)))
            continue;
        for (int k = 0; k < n; k++) {
            const Vertex* ends[2] = {run[k]->end1, run[k]->end2};
            batch.add(ends, 2, rgbPerEdge + 3 * i);
        }
    }
}
