// Carrying sculpted displacement down the levels: the vertex points of the top level pass
// their positions to the vertices they stand for, down to the bottom level, and every level
// from the bottom up re-expresses its positions as stencil plus displacement, so levels
// above the bottom keep their shape while the bottom takes the detail.
#include "Shapes/SubdivisionLevels.h"

#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <algorithm>

namespace {

const StencilEntry* ownParentEntry(const Vertex* v)
{
    for (const StencilEntry& e : v->stencil())
        if (e.isOwnParent() && e.vertex())
            return &e;
    return nullptr;
}

} // namespace

void SubdivisionLevels::carryDisplacementDown(int fromLevel, int toLevel)
{
    if (!Shape::updateLevelsFromDisp)
        return;
    const int highest = highestLevel();
    if (fromLevel <= 0 || fromLevel > highest)
        fromLevel = highest;
    if (toLevel <= 0)
        toLevel = Shape::updateBaseFromDisp ? 0 : 1;
    const int top = std::max(fromLevel, toLevel);
    const int bottom = std::min(fromLevel, toLevel);
    if (top > highest || (bottom == 0 && !Shape::updateBaseFromDisp))
        return;

    for (int i = top; i > bottom; i--) {
        for (Vertex* v : levels.data[i]->mesh->vertices) {
            if (!(v->flags2 & VertexIsVertexPoint))
                continue;
            if (const StencilEntry* own = ownParentEntry(v)) {
                own->vertex()->set(v->x, v->y, v->z);
                own->vertex()->normal = v->normal;
            }
        }
    }
    for (int i = std::max(bottom, 1); i <= top; i++) {
        for (Vertex* v : levels.data[i]->mesh->vertices) {
            if (v->stencil().count == 0)
                continue;
            const Point3D s = InnerShape::stencilPosition(*v);
            const float dx = v->x - s.x, dy = v->y - s.y, dz = v->z - s.z;
            // Vectors are made only where there is something to hold.
            if (v->displacement || dx != 0.0f || dy != 0.0f || dz != 0.0f)
                v->ensureDisplacement().set(dx, dy, dz);
            if (const FloatTriple* d = v->displacement)
                v->set(s.x + d->x, s.y + d->y, s.z + d->z);
            else
                v->set(s.x, s.y, s.z);
        }
    }
}

void SubdivisionLevels::lowerDisplayLevel(bool carry)
{
    if (displayLevel == 0)
        return;
    if (carry) {
        bool displaced = false;
        for (const SubdivisionLevel* record : levels)
            if (record && record->mesh && record->mesh->InnerShape::hasDisplacement())
                displaced = true;
        if (displaced) {
            if (Shape::updateBaseFromDisp)
                carryDisplacementDown(displayLevel, 0);
            else if (Shape::updateLevelsFromDisp)
                carryDisplacementDown(displayLevel, 1);
        }
    }
    displayLevel--;
    baseMesh->refresh(true, false, -1);
}
