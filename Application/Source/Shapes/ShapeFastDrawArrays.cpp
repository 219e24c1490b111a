// The arrays of the fast smooth drawing path (shading mode 2): positions and normals of
// every vertex of the display level, and four vertex numbers per quad.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/QuadTriangles.h"
#include "Base/Vertex.h"

namespace {

// Empties an array for refilling with needed entries: storage far too small for them is
// replaced by one of exactly that size; otherwise it is kept (appending doubles it).
template <class T>
void startRefill(GrowArray<T>& array, int needed)
{
    array.count = 0;
    if (needed > 0 && needed >= 2 * array.capacity)
        array.reserveExactly(needed);
}

} // namespace

void Shape::rebuildFastDrawArrays()
{
    if (effectiveShadingMode() != ShadingFast)
        return;
    InnerShape* mesh = displayLevelMesh();
    if (levels.displayLevel == 0 || mesh == this || !mesh->isSubdividedQuadMesh())
        return;
    buildVertexArray();
    // Each quad as its two triangles, split as every other pass splits it.
    startRefill(fastQuadIndices, 6 * mesh->faces.count);
    for (const Face* face : mesh->faces)
        for (int k : quadTriangleCorners)
            fastQuadIndices.append(k < face->corners.count ? unsigned(face->corners.data[k].vertex->mark) : 0u);
    buildNormalArray();
}

void Shape::buildVertexArray()
{
    InnerShape* mesh = displayLevelMesh();
    if (levels.displayLevel == 0 || mesh == this || !mesh->isSubdividedQuadMesh())
        return;
    startRefill(fastPositions, 3 * mesh->vertices.count);
    for (int i = 0; i < mesh->vertices.count; i++) {
        Vertex* v = mesh->vertices.data[i];
        v->mark = i;
        // The index is the list position too; the in-place update finds entries through it.
        v->index = i;
        fastPositions.append(v->x);
        fastPositions.append(v->y);
        fastPositions.append(v->z);
    }
}

void Shape::buildNormalArray()
{
    InnerShape* mesh = displayLevelMesh();
    if (levels.displayLevel == 0 || mesh == this || !mesh->isSubdividedQuadMesh())
        return;
    startRefill(fastNormals, 3 * mesh->vertices.count);
    for (const Vertex* v : mesh->vertices) {
        fastNormals.append(v->normal.x);
        fastNormals.append(v->normal.y);
        fastNormals.append(v->normal.z);
    }
}

bool Shape::fastDrawArraysMatchDisplayLevel()
{
    if (effectiveShadingMode() != ShadingFast)
        return false;
    InnerShape* mesh = displayLevelMesh();
    if (levels.displayLevel == 0 || mesh == this || !mesh->isSubdividedQuadMesh())
        return false;
    return fastPositions.count == 3 * mesh->vertices.count && fastNormals.count == 3 * mesh->vertices.count &&
           fastQuadIndices.count == 6 * mesh->faces.count;
}

bool Shape::updateFastDrawArrays(const GrowArray<Vertex*>& list)
{
    if (!fastDrawArraysMatchDisplayLevel())
        return false;
    const PointerArray<Vertex>& own = displayLevelMesh()->vertices;
    for (const Vertex* v : list)
        if (v->index < 0 || v->index >= own.count || own.data[v->index] != v)
            return false;
    for (const Vertex* v : list) {
        float* p = fastPositions.data + 3 * v->index;
        p[0] = v->x;
        p[1] = v->y;
        p[2] = v->z;
        float* n = fastNormals.data + 3 * v->index;
        n[0] = v->normal.x;
        n[1] = v->normal.y;
        n[2] = v->normal.z;
    }
    return true;
}
