// Making a set of vertices symmetric again across the mirror plane, on the cage and on
// every subdivision level, where the corrections are kept as displacement.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/SymmetryLinks.h"

void Shape::restoreSymmetry(const GrowArray<Vertex*>& list)
{
    keepSymmetryLinksCurrent(*this);
    GrowArray<Vertex*> cage(list);
    symmetrizeLevel(cage, false);

    GrowArray<Face*> around;
    collectFacesOfVertices(list, around);
    GrowArray<Vertex*> levelList;
    for (int level = highestLevel(); level >= 1; level--) {
        levelList.count = 0;
        // Each face's descendants once per face: a vertex on the border between two faces'
        // children is listed for each.
        for (Face* f : around)
            collectChildFaceVertices(f, level, levelList);
        levelMesh(level)->symmetrizeLevel(levelList, true);
    }
    refresh(true, true, -1);
}
