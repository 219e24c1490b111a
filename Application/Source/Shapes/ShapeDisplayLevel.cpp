// Moving the display level through the subdivision stack, and the operations that change
// which levels exist: making sure levels exist, dropping the higher ones, turning the
// displayed level into the cage, and copying displacement between shapes.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/FaceBudget.h"

#include <algorithm>

int64_t Shape::levelFaceLimit = 0;

Shape::Shape(const Shape& source) : InnerShape(source), levels(this)
{
    initShapeMembers();
    renumberElements();
    if (source.shapeKind() != 1 || !source.hasDisplacement())
        return;
    // Copying carries the source's displacement down its own levels first (as paste does).
    Shape* from = const_cast<Shape*>(&source);
    GrowArray<Shape*> sourceShapes;
    sourceShapes.reserve(from->faces.count);
    for (int i = 0; i < from->faces.count; i++)
        sourceShapes.append(from);
    copyDisplacementFrom(from->faces, sourceShapes, faces);
}

bool Shape::subdivide()
{
    if (levels.displayLevel >= max_subdivisions)
        return false;
    if (levels.displayLevel + 1 >= levels.levelCount()) {
        // Each level has four times the faces of the last: refuse before building any.
        const int64_t made = nextShownLevelFaceCount(*this);
        if (!newLevelFits(made) || (levelFaceLimit > 0 && made > levelFaceLimit))
            return false;
    }
    // Every level's maps list the cage in the order the first level finds it, and a lookup
    // takes an element's number for its place there: a cage whose numbers are stale then (a
    // shape made of copied elements) would make each lookup a search of the whole map.
    if (levels.levelCount() == 1)
        InnerShape::renumberElements();
    levels.addLevel();
    carryAttributesToLevels();
    setShadingMode(shadingMode());
    return true;
}

int subdivideForFile(Shape& shape, int level)
{
    // A level that exists already was made within the same limit.
    const int64_t limit = fileLevelFaceLimit(shape.faces.count + facelessEdgeCount(shape));
    while (shape.displayLevel() < level && nextShownLevelFaceCount(shape) <= limit)
        if (!shape.subdivide())
            break;
    return shape.displayLevel();
}

int reachLevelForFile(Shape& shape, int level)
{
    if (level > shape.displayLevel())
        return subdivideForFile(shape, level);
    shape.setDisplayLevel(level);
    return shape.displayLevel();
}

void Shape::unsubdivide()
{
    const bool carry = updateLevelsFromDisp && (updateBaseFromDisp || levels.displayLevel != 1);
    levels.lowerDisplayLevel(carry);
    carryAttributesToLevels();
    setShadingMode(shadingMode());
}

void Shape::setDisplayLevel(int level)
{
    while (levels.displayLevel < level)
        if (!subdivide())
            break;
    for (int steps = levels.displayLevel - std::max(level, 0); steps > 0; steps--)
        unsubdivide();
}

void Shape::toggleCurrentSubdivision()
{
    if (levels.displayLevel == 0) {
        setDisplayLevel(toggleLevel);
        return;
    }
    toggleLevel = levels.displayLevel;
    setDisplayLevel(0);
}

void Shape::ensureLevelCount(int n)
{
    if (highestLevel() >= n)
        return;
    const int shown = levels.displayLevel;
    // Stops at max_subdivisions (which may have been lowered since the levels were made)
    // and at the face budget.
    while (levels.displayLevel < n)
        if (!subdivide())
            break;
    setDisplayLevel(shown);
}

void Shape::clearHigherSubdivision() { levels.removeLevelsAbove(levels.displayLevel); }

void Shape::propagateDisplacementToBase()
{
    if (hasDisplacement() && updateBaseFromDisp)
        levels.carryDisplacementDown(highestLevel(), 0);
}

void Shape::refineControlMesh()
{
    bumpChangeCount();
    if (levels.displayLevel == 0)
        return;
    InnerShape* shown = displayLevelMesh();
    // The old cage leaves the lists unrecycled: the command's undo record holds it.
    vertices = std::move(shown->vertices);
    edges = std::move(shown->edges);
    faces = std::move(shown->faces);
    for (Vertex* v : vertices) {
        v->clearStencil();
        v->clearDisplacement();
        v->setFlag2(VertexIsVertexPoint, false);
    }
    setMode(ModeSubdividedQuads, false);
    levels.reset();
    orderPolyline();
    renumberElements();
    if (isSymmetryOn())
        reapplySymmetry();
}

namespace {

// The distinct corner vertices of a run of faces, in order of first appearance.
void appendDistinctCorners(Face* const* children, int count, GrowArray<Vertex*>& out)
{
    const int stamp = getUniqueLargeInt();
    for (int i = 0; i < count; i++) {
        for (const FaceCorner& c : children[i]->corners) {
            Vertex* v = c.vertex;
            if (v->mark == stamp)
                continue;
            v->mark = stamp;
            out.append(v);
        }
    }
}

} // namespace

void Shape::collectChildFaceVertices(Face* face, int level, GrowArray<Vertex*>& out) const
{
    int count = 0;
    Face* const* children = nullptr;
    if (level == 0) {
        children = &face;
        count = face ? 1 : 0;
    } else {
        children = levels.childFaces(face, level, &count);
    }
    appendDistinctCorners(children, count, out);
}

void Shape::collectEntryChildVertices(int entry, int level, GrowArray<Vertex*>& out) const
{
    int count = 0;
    Face* const* children = levels.childFacesByIndex(entry, level, &count);
    appendDistinctCorners(children, count, out);
}

void Shape::copyDisplacementFrom(const GrowArray<Face*>& sourceFaces, const GrowArray<Shape*>& sourceShapes,
                                 const GrowArray<Face*>& ownFaces)
{
    const int n = sourceFaces.count;
    if (sourceShapes.count != n || ownFaces.count != n)
        return;
    GrowArray<Shape*> distinct;
    for (Shape* t : sourceShapes)
        if (t && !distinct.contains(t))
            distinct.append(t);
    int deepest = 0;
    for (Shape* t : distinct) {
        t->levels.carryDisplacementDown(t->highestLevel(), 0);
        deepest = std::max(deepest, t->highestLevel());
    }
    // Levels are built before the faces are stamped: building overwrites marks.
    if (highestLevel() < deepest)
        ensureLevelCount(deepest);
    const int own = getUniqueLargeInt();
    fillFaceMarks(own);

    // Level by level over all pairs, so that each level's stencils read the level below
    // once it is complete.
    GrowArray<Vertex*> from, to;
    for (int level = 0; level <= deepest; level++) {
        for (int j = 0; j < n; j++) {
            Face* o = ownFaces.data[j];
            Face* s = sourceFaces.data[j];
            Shape* t = sourceShapes.data[j];
            if (!o || !s || !t || o->mark != own || level > t->highestLevel())
                continue;
            from.count = 0;
            to.count = 0;
            t->collectChildFaceVertices(s, level, from);
            collectChildFaceVertices(o, level, to);
            if (from.count != to.count)
                continue;
            for (int k = 0; k < from.count; k++) {
                const Vertex* a = from.data[k];
                Vertex* b = to.data[k];
                Point3D value(a->x, a->y, a->z);
                if (a->stencil().count > 0) {
                    const FloatTriple* d = a->displacement;
                    value = d ? Point3D(d->x, d->y, d->z) : Point3D(0.0f, 0.0f, 0.0f);
                }
                if (b->stencil().count == 0) {
                    b->set(value.x, value.y, value.z);
                    continue;
                }
                b->ensureDisplacement().set(value.x, value.y, value.z);
                const Point3D p = InnerShape::stencilPosition(*b);
                b->set(p.x + value.x, p.y + value.y, p.z + value.z);
            }
        }
    }
}
