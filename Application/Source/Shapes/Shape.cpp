/*
 * Lifetime and level lookup of a shape. The constructors and the pool share one set of initial
 * values, and the destructor and recycle share one release routine. The lookups go through the
 * level records and fall back to the shape itself or the spare record, so callers need not test
 * the level number first.
 */
#include "Shapes/Shape.h"
#include "Shapes/ShapeHandOff.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/ShapeInstance.h"

GeometryPool<Shape> Shape::shapePool;
TARN_POOLED_NEW_IMPL(Shape, Shape::shapePool)

int Shape::max_subdivisions = 10;
bool Shape::updateLevelsFromDisp = true;
bool Shape::updateBaseFromDisp = false;
int Shape::smoothShadeSubDLevel = 0;
float Shape::vertexMergeTolerance = 0.01f;
float Shape::instanceMirrorTolerance = 0.0f;

Shape::Shape() : InnerShape(), levels(this) { initShapeMembers(); }

Shape::Shape(const InnerShape& mesh) : InnerShape(mesh), levels(this)
{
    initShapeMembers();
    // Runs last because the override walks the levels as well as the cage, so both must already be
    // set up.
    renumberElements();
}

void Shape::initShapeMembers()
{
    // Overwritten without recycling: in fresh storage the old value means nothing.
    instanceMirror = nullptr;
    instanceMirrorAxis = 0;
    instanceMirrorPlane.set(Point3D(0.0f, 0.0f, 0.0f), Point3D(1.0f, 0.0f, 0.0f));
    dirtyFaces.clear();
    forgetHandOffState(this);
    drawImperfect = false;
    toggleLevel = 1;
    fastPositions.clear();
    fastNormals.clear();
    fastQuadIndices.clear();
}

Shape::~Shape() { freeMeshAndLevels(); }

void Shape::recycle()
{
    // The pool takes the object back without its destructor running, so what it owns has to be
    // released here first.
    freeMeshAndLevels();
    shapePool.giveBack(this);
}

void Shape::freeMeshAndLevels()
{
    bumpChangeCount();
    // Must precede the release of the levels, since it reaches the packed arrays through the level
    // meshes.
    dropImperfectDrawArrays();
    // The live mirror instance is owned by the shape.
    if (instanceMirror) {
        instanceMirror->recycle();
        instanceMirror = nullptr;
    }
    clearElements();
    levels.reset();
    // The level-0 record holds this shape as its mesh; it is deleted without releasing it.
    levels.freeSpareLevel();
    levels.levels.clear();
    levels.clearBaseFaceRecords();
    dirtyFaces.clear();
    forgetHandOffState(this);
    fastPositions.clear();
    fastNormals.clear();
    fastQuadIndices.clear();
}

void Shape::freeVertexData()
{
    InnerShape::freeVertexData();
    // Starts at 1 because the level-0 record names this shape: calling the virtual method on it
    // would recurse without end.
    for (int level = 1; level < levels.levelCount(); level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->freeVertexData();
}

bool Shape::hasDisplacement() const
{
    for (int level = 1; level < levels.levelCount(); level++) {
        const InnerShape* mesh = levels.levels.data[level]->mesh;
        if (mesh && mesh->hasDisplacement())
            return true;
    }
    return false;
}

InnerShape* Shape::displayLevelMesh() { return levelMesh(levels.displayLevel); }

InnerShape* Shape::levelMesh(int level)
{
    const SubdivisionLevel* r = levels.record(level);
    return r && r->mesh ? r->mesh : this;
}

SubdivisionLevel* Shape::level(int level)
{
    SubdivisionLevel* r = levels.record(level);
    return r ? r : levels.spareLevel;
}

void Shape::collectLevelMeshes(GrowArray<InnerShape*>& out)
{
    // The caller's list may already hold other shapes' meshes, so growth is compared rather than
    // emptiness.
    const int before = out.count;
    levels.collectLevelMeshes(out);
    if (out.count == before)
        out.append(this);
}

int Shape::effectiveShadingMode() const
{
    const int mode = shadingMode();
    // With a threshold of 2, a flat shape stays flat at levels 0 and 1 and turns smooth from 2 up.
    // Without the test above 0, a threshold of 0 would match every level.
    if (mode == ShadingFlat && smoothShadeSubDLevel > 0 && levels.displayLevel >= smoothShadeSubDLevel)
        return ShadingSmooth;
    return mode;
}
