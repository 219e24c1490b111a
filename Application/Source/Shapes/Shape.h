#pragma once
// The editable object of the scene: a cage mesh (the InnerShape part, level 0) with its
// stack of Catmull-Clark subdivision levels, the level it is shown at, the dirty-face list
// of the partial refresh while dragging, and the arrays of the fast smooth drawing path.
// Every object a user models is a Shape or a subclass of it.
//
// Shapes come from Shape::shapePool and go back through recycle(); a recycled shape is not
// destroyed, and its next user runs a constructor on it again, so every member is set by
// the constructors.

#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Base/InnerShape.h"
#include "Base/MirrorPlane.h"
#include "Shapes/SubdivisionLevels.h"

class Face;
class ShapeInstance;
class Vertex;

class Shape : public InnerShape {
public:
    TARN_POOLED_CLASS(Shape)
    static GeometryPool<Shape> shapePool;

    // ---- Settings (bound to preferences) ----

    // Highest display level subdividing reaches ("Max Subdivision Level").
    static int max_subdivisions;
    // Unsubdividing carries displacement down to the lower levels.
    static bool updateLevelsFromDisp;
    // Displacement is carried down into the cage too.
    static bool updateBaseFromDisp;
    // A flat-shaded shape is drawn smooth at display levels at or above this; 0: never.
    static int smoothShadeSubDLevel;
    // Distance below which merging within distance merges points.
    static float vertexMergeTolerance;
    // Distance within which dragged border vertices keep to the instance mirror plane.
    static float instanceMirrorTolerance;

    // ---- Members ----

    // Level 0 is this shape; levels 1 and up are plain meshes built by subdivision.
    SubdivisionLevels levels;
    // The mirrored companion instance drawn with the shape; owned, null while off.
    ShapeInstance* instanceMirror;
    // 0, 1, 2: local X, Y, Z; 3, 4, 5: the negated axes.
    int instanceMirrorAxis;
    // Through the pivot with the chosen axis as normal (apart from the symmetry plane).
    MirrorPlane instanceMirrorPlane;
    // The faces a drag is changing.
    PointerArray<Face> dirtyFaces;
    // Subdivided quad levels are drawn the fast, imperfect way.
    bool drawImperfect;
    // The display level toggling returns to.
    int toggleLevel;
    // Vertex positions, vertex normals (three floats a vertex) and quad corner numbers
    // (four a face) of the display-level mesh, for the fast smooth drawing path.
    GrowArray<float> fastPositions;
    GrowArray<float> fastNormals;
    GrowArray<unsigned int> fastQuadIndices;

    // An empty shape holding level 0 only, shown at level 0.
    Shape();
    // A shape from a copy of mesh (elements, pivot, axes, symmetry plane); no displacement.
    // The mesh must have an edge on every corner.
    explicit Shape(const InnerShape& mesh);
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    ~Shape() override;

    // ---- Overrides of the mesh's virtual operations ----

    // freeMeshAndLevels, then back to shapePool when pooled.
    void recycle() override;
    int shapeKind() const override { return 1; }
    // The cage, then every level from 1 up.
    void renumberElements() override;
    // Mode -1 becomes effectiveShadingMode(). The cage with positions off, then levels 1 up
    // to the display level with the given flags; higher levels are left alone.
    void refresh(bool normals, bool positions, int mode) override;
    // True when some level above 0 carries a displacement; the cage is not asked.
    bool hasDisplacement() const override;
    // The cage's vertex face lists, then every level's.
    void freeVertexData() override;
    // The cage takes mode (keeping its previous one), every level the effective mode; then
    // a normals refresh.
    void setShadingMode(int mode) override;
    bool isLevelMesh() const override { return false; }

    // ---- Virtual operations a shape introduces ----

    virtual void emptyHook() {}
    // The mesh at the display level: the shape itself at level 0.
    virtual InnerShape* displayLevelMesh();
    virtual bool isEditable() const { return true; }

    // ---- Release ----

    // Recycles every cage element and every level above 0, frees the level records, the
    // base-face records, the dirty faces and the fast arrays. The shape is left without
    // elements or levels until a constructor runs on it again.
    void freeMeshAndLevels();

    // ---- Levels ----

    int displayLevel() const { return levels.displayLevel; }
    int highestLevel() const { return levels.highestLevel(); }
    // The mesh of a level; the shape itself for a level out of range.
    InnerShape* levelMesh(int level);
    // The record of a level; the level-0 record for a level out of range.
    SubdivisionLevel* level(int level);
    // The mesh of every level, this shape first.
    void collectLevelMeshes(GrowArray<InnerShape*>& out);
    // The vertex standing for a cage vertex at a level; null when there is none.
    Vertex* vertexAtLevel(Vertex* baseVertex, int level) const { return levels.levelVertexOf(baseVertex, level); }
    // Smooth (1) for a flat shape shown at or above smoothShadeSubDLevel (when that is
    // above 0); otherwise the shading mode.
    int effectiveShadingMode() const;

    // ---- Small settings ----

    void setDrawImperfect(bool on) { drawImperfect = on; }
    // Empties the list, keeping its storage.
    void clearDirtyFaces() { dirtyFaces.count = 0; }
    // Called by the local-rotate manipulator for every shape it edited; nothing to do.
    void onLocalRotate() {}

private:
    // The members a constructor gives a fresh shape, after the mesh part is made.
    void initShapeMembers();
};
