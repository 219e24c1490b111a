/*
 * Holds the housekeeping of the polygon mesh: setting default state, emptying and pooling, element
 * numbering, flag and scratch writes, the packed shading bits and change tracking. A mesh starts
 * through reset and ends through clearElements, which recycles the elements it lists before
 * emptying the lists. Edits raise changeCounter, and callers learn of them by stamping the count
 * under a key and comparing later. Steps that alter what the packed quad arrays stand for drop
 * those arrays first. The operations left empty here are hooks that derived shapes fill.
 */
#include "Base/ElementLists.h"
#include "Base/InnerShape.h"

#include "Base/DisplacementRecords.h"
#include "Base/Face.h"
#include "Base/Material.h"

// The pool first, then the shared drawing material (black until the drawing binds one).
GeometryPool<InnerShape> InnerShape::innerShapePool;
TARN_POOLED_NEW_IMPL(InnerShape, InnerShape::innerShapePool)
Material* InnerShape::currentMaterial = new Material(0.0f, 0.0f, 0.0f, 1.0f);
float InnerShape::mirrorTolerance = 0.002f;

namespace {
// Bits 5-9 and 10-14 of the mode word.
constexpr int ShadingShift = 5;
constexpr int PreviousShadingShift = 10;
constexpr uint16_t FiveBits = 31;

// Sign-extends a five-bit field, so the range is -16 to 15: a stored 4 reads as 4, while a stored
// 31 gives 31 - 32 = -1.
int signedFiveBits(uint16_t word, int shift)
{
    int value = (word >> shift) & FiveBits;
    return value >= 16 ? value - 32 : value;
}
} // namespace

// The member initializer has already set modeFlags to 0, so the previous-mode bits that reset
// keeps start as flat.
InnerShape::InnerShape() { reset(); }

InnerShape::~InnerShape() { clearElements(); }

void InnerShape::reset()
{
    name = "Generic";
    // Low byte: show wire only (shading bits 5-7 clear). High byte: shading bits 8-9 clear,
    // the previous mode (bits 10-14) kept, show textures set.
    modeFlags = uint16_t((modeFlags & 0x7C00) | ModeShowTextures | ModeShowWire);
    changeCounter = 0;
    setSelected(false);
    setHidden(false);
    pivotPoint.set(0, 0, 0);
    axisXPoint.set(1, 0, 0);
    axisYPoint.set(0, 1, 0);
    axisZPoint.set(0, 0, 1);
    pivotPoint.normal.set(0, 0, 0);
    axisXPoint.normal.set(0, 0, 0);
    axisYPoint.normal.set(0, 0, 0);
    axisZPoint.normal.set(0, 0, 0);
}

// The elements must be recycled while the lists still hold their pointers. Since the lists end
// empty, a second run, such as the destructor's, recycles no element twice.
void InnerShape::clearElements()
{
    bumpChangeCount();
    dropQuadGroupArrays();
    for (Vertex* v : vertices)
        v->recycle();
    for (Face* f : faces)
        f->recycle();
    for (Edge* e : edges)
        e->recycle();
    vertices.clear();
    edges.clear();
    faces.clear();
    changeStamps.clear();
    name.freeBuffer();
    // The pivot and axis points are members, which no vertex recycle reaches: what a tool
    // gave them (a light lists its pivot among its vertices) goes with the elements, or a
    // pooled shape handed back would keep it.
    for (Vertex* point : {&pivotPoint, &axisXPoint, &axisYPoint, &axisZPoint})
        point->releaseRecords();
}

// Nothing may use the mesh after giveBack. It goes back empty but not reset: its mode word and
// change count stay as they were.
void InnerShape::recycle()
{
    clearElements();
    innerShapePool.giveBack(this);
}

int InnerShape::shapeKind() const { return 0; }

// An index is right only until its list is reordered or loses an entry, so run this again after
// such an edit.
void InnerShape::renumberElements()
{
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->index = i;
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->index = i;
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->index = i;
}

void InnerShape::rebuildLevels() {}

void InnerShape::refreshDirtyFaces(bool, bool, int) {}

void InnerShape::clearVertexChangedFlags()
{
    for (Vertex* v : vertices)
        v->setChanged(false);
}

void InnerShape::setVertexChangedFlags()
{
    for (Vertex* v : vertices)
        v->setChanged(true);
}

void InnerShape::collectChangedFaces() {}

bool InnerShape::hasDisplacement() const
{
    // The count covers displacement records in general, not just this mesh's, so zero settles the
    // answer without a walk, while a non-zero count proves nothing about this mesh.
    if (DisplacementRecords::alive() == 0)
        return false;
    for (const Vertex* v : vertices) {
        const FloatTriple* d = v->displacement;
        // A NaN component compares unequal to 0 and so counts as displacement.
        if (d && (d->x != 0.0f || d->y != 0.0f || d->z != 0.0f))
            return true;
    }
    return false;
}

// The walk goes over the mesh's own faces and reads only marks, so the argument may be the mesh's
// own face list, as reverseAllNormals passes it. Face marks are overwritten.
void InnerShape::reverseNormals(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    // Marking first makes a repeated entry count once and drops faces of other meshes.
    markListedElements(faces, list);
    for (Face* f : faces)
        if (f->mark == 1)
            f->reverseWinding();
}

// With the reverseNormals above the count rises by two, which does no harm because stamps are
// compared for equality only.
void InnerShape::reverseAllNormals()
{
    bumpChangeCount();
    reverseNormals(faces);
}

void InnerShape::freeVertexData()
{
    for (Vertex* v : vertices)
        v->clearFaces();
}

int InnerShape::shadingMode() const { return signedFiveBits(modeFlags, ShadingShift); }

int InnerShape::previousShadingMode() const { return signedFiveBits(modeFlags, PreviousShadingShift); }

// Clears one five-bit field and writes the low five bits of mode there, leaving the other bits
// alone. For mode -1 at shift 5 the mask is 0x03E0 and the field becomes 31, which reads back as
// -1. A mode outside -16 to 15 comes back as a different number.
void InnerShape::setShadingBits(int shift, int mode)
{
    uint16_t mask = uint16_t(FiveBits << shift);
    modeFlags = uint16_t((modeFlags & ~mask) | ((uint16_t(mode) & FiveBits) << shift));
}

void InnerShape::setShadingMode(int mode)
{
    // The old mode must be saved before the next line overwrites it. Going from 1 to 3 leaves
    // previous 1 and current 3; setting 3 again makes both 3.
    setShadingBits(PreviousShadingShift, shadingMode());
    setShadingBits(ShadingShift, mode);
}

bool InnerShape::isLevelMesh() const { return true; }

// The matrix is rebuilt at each call, so changes made to the plane's point or normal since the
// last one are taken in. Reading the mirror field directly skips that.
MirrorPlane& InnerShape::mirrorPlane()
{
    mirror.rebuildMatrix();
    return mirror;
}

// The loop runs on after a match so that stamps sharing a key stay equal; hasChangedSinceStamp
// looks only at the first one it meets.
void InnerShape::stampChangeCount(int key)
{
    bool found = false;
    for (ChangeStamp& s : changeStamps) {
        if (s.key == key) {
            s.changeCount = changeCounter;
            found = true;
        }
    }
    if (!found)
        changeStamps.append(ChangeStamp{changeCounter, key});
}

bool InnerShape::hasChangedSinceStamp(int key) const
{
    for (const ChangeStamp& s : changeStamps)
        if (s.key == key)
            return s.changeCount != changeCounter;
    return true;
}

// ---- Marking and numbering

void InnerShape::fillFaceMarks(int value)
{
    for (Face* f : faces)
        f->mark = value;
}

void InnerShape::fillEdgeMarks(int value)
{
    for (Edge* e : edges)
        e->mark = value;
}

void InnerShape::fillVertexMarks(int value)
{
    for (Vertex* v : vertices)
        v->mark = value;
}

void InnerShape::fillFaceTags(int value)
{
    for (Face* f : faces)
        f->tag = value;
}

void InnerShape::fillEdgeTags(int value)
{
    for (Edge* e : edges)
        e->tag = value;
}

void InnerShape::fillVertexTags(int value)
{
    for (Vertex* v : vertices)
        v->tag = value;
}

// Afterwards a face pointer leads straight to its list position, without touching index. The
// numbers last only until another step uses the marks as scratch.
void InnerShape::numberFaceMarks()
{
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->mark = i;
}

void InnerShape::numberEdgeMarks()
{
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->mark = i;
}

void InnerShape::numberVertexMarks()
{
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = i;
}

void InnerShape::numberFaceTags()
{
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->tag = i;
}

void InnerShape::numberEdgeTags()
{
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->tag = i;
}

void InnerShape::numberVertexTags()
{
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->tag = i;
}

void InnerShape::setFacesHidden(bool hidden)
{
    // The packed arrays were built with the old visibility, where a group's first face decides for
    // all four.
    dropQuadGroupArrays();
    for (Face* f : faces)
        f->setHidden(hidden);
}

void InnerShape::setEdgesHidden(bool hidden)
{
    for (Edge* e : edges)
        e->setHidden(hidden);
}

void InnerShape::setVerticesHidden(bool hidden)
{
    for (Vertex* v : vertices)
        v->setHidden(hidden);
}

void InnerShape::deselectFaces()
{
    for (Face* f : faces)
        f->setSelected(false);
}

void InnerShape::deselectEdges()
{
    for (Edge* e : edges)
        e->setSelected(false);
}

void InnerShape::deselectVertices()
{
    for (Vertex* v : vertices)
        v->setSelected(false);
}

void InnerShape::setAllVertexWeights(float weight)
{
    for (Vertex* v : vertices)
        v->weight = weight;
}

// ---- Other operations

void InnerShape::setQuadUnitTextureCoordinates()
{
    static const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    dropQuadGroupArrays();
    for (Face* f : faces) {
        // Triangles and larger polygons keep the coordinates they have.
        if (f->corners.count != 4)
            continue;
        for (int i = 0; i < 4; i++) {
            f->corners.data[i].u = uv[i][0];
            f->corners.data[i].v = uv[i][1];
        }
    }
}

// Materials are compared by pointer, not by their settings. A null oldMaterial therefore picks out
// the faces that have no material yet.
void InnerShape::replaceMaterial(Material* oldMaterial, Material* newMaterial)
{
    dropQuadGroupArrays();
    for (Face* f : faces)
        if (f->material == oldMaterial)
            f->material = newMaterial;
}
