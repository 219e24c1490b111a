// The shape's side of the imperfect draw while the view moves: the flag, the display-level
// wire packed into one line array, and dropping the packed arrays (this wire and the
// levels' InnerShape::drawQuadGroupsPacked arrays) whenever they may no longer show the
// levels. A view drag redraws the same unedited levels at every step; the packed arrays
// save walking the faces, edges and level maps again for each frame.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

#include <GL/gl.h>

#include <vector>

// The line ends drawLevelWire sends, three floats each, and what they were packed from.
struct PackedLevelWire {
    std::vector<float> ends;
    const InnerShape* level = nullptr;
    Edge* const* edgeData = nullptr;
    int edgeCount = -1;
    int levelEdgeCount = -1;
    int cageChanges = 0;
    int levelChanges = 0;

    bool matches(const Shape& shape, const InnerShape* levelMesh) const
    {
        return level == levelMesh && edgeData == shape.edges.data && edgeCount == shape.edges.count
               && levelEdgeCount == levelMesh->edges.count && cageChanges == shape.changeCount()
               && levelChanges == levelMesh->changeCount();
    }
};

void Shape::setDrawImperfect(bool on)
{
    // Each drag packs afresh, and its arrays are freed when it ends.
    dropImperfectDrawArrays();
    drawImperfect = on;
}

void Shape::dropImperfectDrawArrays()
{
    delete packedLevelWire;
    packedLevelWire = nullptr;
    dropQuadGroupArrays();
    for (int level = 1; level < levels.levelCount(); level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->dropQuadGroupArrays();
}

void Shape::drawLevelWirePacked()
{
    InnerShape* levelMesh = displayLevelMesh();
    if (!packedLevelWire)
        packedLevelWire = new PackedLevelWire;
    PackedLevelWire& wire = *packedLevelWire;
    if (!wire.matches(*this, levelMesh)) {
        // The same walk as drawLevelWire: the visible display-level children of every cage
        // edge, in cage-edge order.
        wire.ends.clear();
        for (int i = 0; i < edges.count; i++) {
            int n = 0;
            Edge** children = levels.childEdgesByIndex(i, levels.displayLevel, &n);
            for (int k = 0; k < n; k++) {
                if (children[k]->isHidden())
                    continue;
                for (const Vertex* end : {children[k]->end1, children[k]->end2}) {
                    wire.ends.push_back(end->x);
                    wire.ends.push_back(end->y);
                    wire.ends.push_back(end->z);
                }
            }
        }
        wire.ends.shrink_to_fit();
        wire.level = levelMesh;
        wire.edgeData = edges.data;
        wire.edgeCount = edges.count;
        wire.levelEdgeCount = levelMesh->edges.count;
        wire.cageChanges = changeCount();
        wire.levelChanges = levelMesh->changeCount();
    }
    drawBatchCount++;
    if (wire.ends.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, wire.ends.data());
    glDrawArrays(GL_LINES, 0, GLsizei(wire.ends.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}
