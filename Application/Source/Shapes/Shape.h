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

class Edge;
class Face;
class Image;
class Material;
struct PackedLevelWire;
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
    // Vertex positions, vertex normals (three floats a vertex) and the corner numbers of
    // each quad's two triangles (six a face, quadTriangleCorners) of the display-level
    // mesh, for the fast smooth drawing path.
    GrowArray<float> fastPositions;
    GrowArray<float> fastNormals;
    GrowArray<unsigned int> fastQuadIndices;

    // An empty shape holding level 0 only, shown at level 0.
    Shape();
    // A shape from a copy of mesh (elements, pivot, axes, symmetry plane); no displacement.
    // The mesh must have an edge on every corner.
    explicit Shape(const InnerShape& mesh);
    // A copy of the cage (as the mesh copy makes it) at display level 0; when the source
    // carries displacement, its levels are built and every level's displacement copied.
    // Instance mirroring is not copied.
    Shape(const Shape& source);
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

    void setDrawImperfect(bool on);
    // Empties the list, keeping its storage.
    void clearDirtyFaces() { dirtyFaces.count = 0; }
    // Called by the local-rotate manipulator for every shape it edited; nothing to do.
    void onLocalRotate() {}

    // ==== Refresh of the dirty faces and their children at the levels (ShapeDirtyFaces.cpp) ====

    // Mode -1 becomes effectiveShadingMode(). An empty dirty list, or one as long as the
    // face list, refreshes everything; otherwise only the dirty faces and their children
    // up to the display level.
    void refreshDirtyFaces(bool normals, bool positions, int mode) override;
    // The same for a given list of cage faces.
    void refreshFacesAndLevels(const GrowArray<Face*>& list, bool normals, bool positions, int mode);
    // Appends the children at level of every listed cage face, in list order.
    void collectChildFacesAtLevel(const GrowArray<Face*>& list, GrowArray<Face*>& out, int level) const;
    // The faces touching a changed cage vertex (the changed bit passed to partners under
    // live symmetry), then one ring of neighbours, into dirtyFaces.
    void collectChangedFaces() override;

    // ==== Fast draw arrays of the display level (ShapeFastDrawArrays.cpp) ====

    // Positions, quad corner numbers and normals of the display level, refilled in place;
    // only in shading mode 2 on a subdivided all-quad display level.
    void rebuildFastDrawArrays();
    void buildVertexArray();
    void buildNormalArray();
    // True when the arrays were built for the display level's current lists.
    bool fastDrawArraysMatchDisplayLevel();
    // Writes the listed display-level vertices' positions and normals into the arrays; false
    // (nothing written) when some vertex has no place in them.
    bool updateFastDrawArrays(const GrowArray<Vertex*>& list);

    // ==== The imperfect draw's packed arrays at the levels (ShapeImperfectDrawing.cpp) ====
    // The display-level wire of drawLevelWire as line ends, packed at its first draw while
    // drawImperfect is set; owned, null otherwise.
    PackedLevelWire* packedLevelWire = nullptr;
    // Frees the packed wire and the packed arrays of every level mesh: run when the drawing
    // flag changes, when the shape is freed and wherever the levels' geometry, visibility,
    // texture coordinates or materials may change.
    void dropImperfectDrawArrays();
    // drawLevelWire's lines from the packed wire, packing it first when it does not match.
    void drawLevelWirePacked();

    // ==== Hidden flags, texture coordinates and materials at the levels (ShapeLevelAttributes.cpp) ====

    void propagateHidden();
    void copyHiddenFlagsToLevel(int level);
    void propagateUVsToLevels();
    // Child k of parent gets parent's material and the corners A, M(k, k+1), c(k+1),
    // M(k+1, k+2) (A the corner average, M the midpoint).
    static void assignChildFaceUVs(const Face* parent, Face* const* children);
    void setShowTextures(bool on);
    void removeMaterial(Material* material);
    // Copies the listed faces' texture coordinates onto their symmetry partner faces.
    void mirrorUVs(const GrowArray<Face*>& list);

    // ==== Symmetry at the levels (ShapeSymmetry.cpp) ====

    void syncSymmetryToLevels();
    // Switching on pairs afresh where links leave the mesh (keepSymmetryLinksCurrent).
    void setSymmetryMode(bool on);
    void updateSymmetry(Vertex* point, Vertex* normal, Edge* seam, float tolerance);
    void reapplySymmetry();

    // ==== Small editing operations (ShapeEditing.cpp) ====

    // Takes faces of fewer than three corners out of the face list (appended to out) and out
    // of their edges' face lists; edges and vertices only they used leave their lists.
    // Nothing is recycled: undo records and level maps may still name them. True.
    bool removeDegenerateFaces(GrowArray<Face*>& out);
    // Replaces oldVertex by newVertex in face's corners and corner-edge ends, spreading to
    // the faces of its corner edges while anything changes.
    void replaceVertexAcrossFaces(Face* face, Vertex* oldVertex, Vertex* newVertex);
    Face** childFaces(Face* face, int level, int* count) const { return levels.childFaces(face, level, count); }
    Face** childFacesByIndex(int i, int level, int* count) const { return levels.childFacesByIndex(i, level, count); }
    Edge** childEdges(Edge* edge, int level, int* count) const { return levels.childEdges(edge, level, count); }

    // ==== Display level and level-changing operations (ShapeDisplayLevel.cpp) ====

    // Most faces one level may have; 0: only the machine's budget (FaceBudget.h) counts.
    static int64_t levelFaceLimit;
    // Shows the next level, building it when missing. False, with nothing built, at
    // max_subdivisions or when the new level would exceed the face budget.
    bool subdivide();
    void unsubdivide();
    void setDisplayLevel(int level);
    void toggleCurrentSubdivision();
    // Levels up to n exist afterwards when max_subdivisions and the face budget allow; the
    // display level is unchanged.
    void ensureLevelCount(int n);
    void clearHigherSubdivision();
    void propagateDisplacementToBase();
    // The display level becomes the new cage.
    void refineControlMesh();
    void copyDisplacementFrom(const GrowArray<Face*>& sourceFaces, const GrowArray<Shape*>& sourceShapes,
                              const GrowArray<Face*>& ownFaces);
    // The distinct corner vertices of face's children at level, in order of first appearance.
    void collectChildFaceVertices(Face* face, int level, GrowArray<Vertex*>& out) const;
    // The same for the base face of face-map entry `entry` at level (level >= 1), read
    // straight from the entry without looking the face up.
    void collectEntryChildVertices(int entry, int level, GrowArray<Vertex*>& out) const;

    // ==== Drawing in the selection modes and picking (ShapeDrawing.cpp, ShapePicking.cpp) ====

    // The six selection-mode draws the display manager calls for every visible shape.
    virtual void drawVertexMode();
    virtual void drawEdgeMode();
    virtual void drawFaceMode();
    virtual void drawUvMode();
    virtual void drawObjectMode();
    virtual void drawMultiMode();
    // Cage and level pieces of the mode draws; each draws nothing for a hidden shape.
    virtual void drawCageEdges();
    void drawIsoLines();
    void drawIsoLinesPlain();
    virtual void drawLevelWire();
    void drawCageVertices();
    void drawLevelVertices();
    void drawLevelPoints();
    void drawSelectedCageFaces();
    void drawSelectedLevelFaces();
    void drawSelectedFacesUv();
    void drawTextureSeams(bool skipSelected);
    // One point for every visible cage vertex whose mark equals stamp, coloured by weight.
    void drawSoftSelection(int stamp);
    void drawFastSmooth();
    bool drawHighlight(Geometry* element, int index) override;
    // Colour-id picking of one cage element, the object or its wire, at the display level.
    void drawFaceId(int index, const unsigned char* rgb) override;
    void drawFaceIds(const unsigned char* rgbPerFace) override;
    void drawEdgeId(int index, const unsigned char* rgb) override;
    void drawVertexId(int index, const unsigned char* rgb) override;
    void drawObjectId(const unsigned char* rgb) override;
    void drawWireId(const unsigned char* rgb) override;
    // GL selection-mode picking: each cage element under its index as name.
    void drawVertexNames();
    void drawEdgeNames();
    void drawFaceNames(bool centresOnly);
    virtual void drawCage();
    // The wire the modes draw: the cage edges at level 0, drawLevelWire when subdivided.
    void drawDisplayWire();
    bool isSubdividedForDisplay() const { return levels.displayLevel > 0; }

    // ==== Rebuilding the levels after an edit (ShapeRebuildLevels.cpp) ====

    // The incremental level update, then hidden flags, fast arrays, level UVs and (under
    // live symmetry) the level partners; no refresh.
    void rebuildLevels() override;
    // The full rebuild when an incremental update left the levels dirty.
    void rebuildLevelsIfDirty();
    // Hidden bits, fast arrays, level UVs and (under live symmetry) level partners, after
    // the level meshes changed; no refresh.
    void carryAttributesToLevels();
    // The normals refresh after a cage edit and rebuildLevels: the whole shape, unless the
    // incremental update has just refreshed the changed region on the cage and at every
    // shown level with the shading in effect (nothing outside the region changed).
    void refreshAfterEdit(bool positions);

    // ==== Live instance mirror (ShapeInstanceMirror.cpp) ====

    // On: makes the mirror instance across the plane through the pivot normal to the local
    // axis named (0-2: X, Y, Z; 3-5: the negated axes; anything else: 0); while one exists
    // nothing changes, so a caller turns mirroring off before changing the axis. Off:
    // recycles the mirror instance.
    void setInstanceMirror(bool on, int axis);
    // The plane through the pivot, normal to the local Y axis for axis 1 or 4, Z for 2 or 5,
    // X otherwise.
    void updateInstanceMirrorPlane();
    // A copy of instanceMirrorPlane with its matrix rebuilt from point and normal.
    MirrorPlane instanceMirrorPlaneCopy() const;

    // ==== Normal and displacement maps over the texture layout (ShapeMapGeneration.cpp) ====

    // Bakes normals from the source meshes into image (object space, or the tangent space
    // of the cage); with no sources, the shape's own highest level is painted, shown for
    // the bake and the display level put back after. Pixels outside the cage's layout end
    // black. False, image untouched, when there is nothing to paint from.
    bool generateNormalMap(Image* image, const GrowArray<InnerShape*>& sources, bool tangentSpace, int samples,
                           float rayLength);
    // Bakes displacement from the source meshes into image; with no sources, against the
    // shape's highest level, which must lie above the cage: otherwise false, image
    // untouched. tangentSpace is not read.
    bool generateDisplacementMap(Image* image, const GrowArray<InnerShape*>& sources, bool tangentSpace,
                                 int samples, float rayLength);

    // ==== Edit wrappers: a cage edit, then the levels brought back in step (ShapeEditWrappers.cpp) ====
    // Each bumps the change count once, runs the mesh operation of the same name, then
    // rebuilds the levels (incrementally unless said otherwise) and refreshes. The plain
    // ones hide the mesh operations: callers reach those through a Shape.

    void appendEdges(const GrowArray<Vertex*>& points) override;
    void appendPolygon(const GrowArray<Vertex*>& list) override;
    bool bridgeFaces(Face* a, Face* b) override;
    bool bridgeEdges(const GrowArray<Edge*>& list) override;
    // mergePoints over the listed points.
    virtual void mergeWithinDistance(const GrowArray<Vertex*>& points, float tolerance);
    // No rebuild: a frame, when given, gets this shape as edited and drives the rest.
    void divideFaces(const GrowArray<Face*>& list, EditFrame* frame, GrowArray<Face*>* out) override;
    // No rebuild after the mesh bevel; a frame, when given, gets this shape as edited.
    bool bevelVertices(const GrowArray<Vertex*>& list, EditFrame* frame) override;
    // The full rebuild when more than half the faces (face count / 2) are listed.
    void reverseNormals(const GrowArray<Face*>& list) override;
    // Keeps the displacement of every combined shape on this one.
    void combine(const GrowArray<InnerShape*>& shapes) override;
    void triangulateAll();
    void triangulateFaces(const GrowArray<Face*>& list);
    // The levels follow; no refresh (the caller refreshes).
    void deleteFaces(const GrowArray<Face*>& list);
    void dissolveVertices(const GrowArray<Vertex*>& list);
    // Neither rebuild nor refresh: the readers re-join triangles and rebuild afterwards.
    void dissolveEdges(const GrowArray<Edge*>& list);
    // Full rebuild, symmetry recomputed on the current plane, axes reset, refresh.
    void mirrorGeometry(int axis, float tolerance);
    // This shape is the tool and other the base: the Boolean of their display-level meshes
    // as a new one-level shape from shapePool; null, both shapes unchanged, on failure, and
    // then *failure (when given) holds the message for the status line.
    Shape* booleanWith(Shape* other, int operation, const char** failure = nullptr);
    // The shape takes over mesh's elements, pivot and axes (the mesh's lists end empty); its
    // levels are reset and its previous elements are not released.
    void adoptMeshContents(InnerShape* mesh);

    // ==== Edge bevel (ShapeBevelEdges.cpp) ====

    // Replaces every listed edge of this shape (edges of other shapes are skipped; under
    // live symmetry the mirror edges join) by a strip face at zero width, splitting its ends;
    // the frame, when given, gets every new vertex as a moving point whose direction makes
    // the dragged amount the bevel's distance from the old edges. False, with the topology
    // unchanged, when a listed edge lacks exactly two faces, an end lies on an edge with more
    // than two faces, or an end's faces form more than one fan.
    bool bevelEdges(const GrowArray<Edge*>& list, EditFrame* frame);

    // ==== Extrude (ShapeExtrude.cpp) ====
    // Nothing moves: every new vertex starts on the vertex it copies. Faces and edges of
    // other shapes in the lists take no part; under live symmetry the mirror elements join.

    // Lifts the listed faces as one region, joined to the rest by side quads along the
    // region's border (none along the open border of the mesh unless the region is the
    // whole open surface). The side quads take the material of the region face beside them.
    void extrudeFacesTogether(const GrowArray<Face*>& list);
    // Lifts every listed face on its own ring of side quads (default material).
    void extrudeFacesSeparately(const GrowArray<Face*>& list);
    // Joins every listed edge to a copy of itself by a quad; newEdges receives the copies of
    // the listed edges (not of the mirror edges added for live symmetry).
    void extrudeEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& newEdges);

    // ==== Inset (ShapeInset.cpp) ====

    // Registers with the frame every border vertex of the listed faces' region (faces of other
    // shapes take no part) as a moving point whose direction slides it within the surface so
    // that the amount is the distance each border edge line moves, out of the region; then
    // the shape as edited. Inner vertices do not move; the mesh is not changed.
    void insetFaces(const GrowArray<Face*>& list, EditFrame* frame);

    // ==== Breaking edges, vertices and faces (ShapeBreak.cpp, ShapeBreakFaces.cpp) ====
    // Virtual: a UV layout breaks its islands its own way.

    // Cuts the cage open along the listed edges of this shape that have faces (each once;
    // under live symmetry their mirror edges too): each gets one new edge per face, and a
    // vertex on the cut splits into one vertex per fan between cut edges, except where the
    // cut ends inside the surface. Other shapes' edges and wire edges take no part. Then
    // rebuildLevels (and live symmetry). Nothing moves. Returns 0.
    virtual int breakEdges(const GrowArray<Edge*>& list);
    // Splits each listed vertex of this shape into one vertex per face and per wire edge
    // using it (the first user keeps the original); edges rebuilt, then rebuildLevels.
    virtual void breakVertices(const GrowArray<Vertex*>& list);
    // Moves the listed faces of this shape (with their mirror partners under live symmetry)
    // into a new shape: elements only they use move, border ones are copied, displacement
    // stays on both, the new shape takes the display level, shading mode, wire bit, local
    // axes and symmetry. Faceless elements stay here. Null, with nothing changed but the
    // change count, when no face of this shape is listed. The caller adds the result.
    // copies, when given, gets the border copies: the elements only the new shape lists
    // even once the break is undone.
    virtual Shape* breakFaces(const GrowArray<Face*>& list, GrowArray<Geometry*>* copies = nullptr);

    // ==== Value operations dragged by a frame: shell, edge slide, normal move and local
    // scale (ShapeShell.cpp, ShapeSlideEdges.cpp, ShapeNormalMove.cpp) ====

    // Reverses every face into an inner skin, adds an outer skin of copies (former
    // orientation, default material) and a quad wall on every border edge. The copies sit
    // on their sources; each is registered with the frame (when given) along its shell
    // direction, 0.3 of thickness per unit of value. False, nothing changed, when an edge
    // has no face or more than two.
    bool shell(EditFrame* adjuster);
    // Registers every vertex of this shape's listed edges that have faces as a sliding
    // point along its rails on both sides of the edge set, all scaled so the amount is the
    // distance along the longest positive rail. Faces end unselected when any edge slides.
    // The shape is registered as edited whenever the list is not empty. adjuster not null.
    void slideEdges(const GrowArray<Edge*>& list, EditFrame* adjuster);
    // Registers the listed elements' vertices of this shape with directions that offset
    // their selected face planes by the amount (vertex normals when no face is listed),
    // then the shape as edited. adjuster not null.
    void normalMove(const GrowArray<Face*>& faceList, const GrowArray<Edge*>& edgeList,
                    const GrowArray<Vertex*>& vertexList, EditFrame* adjuster);
    // Registers every connected group of selected vertices for scaling about the group's
    // centroid (amount = factor - 1). A null adjuster registers nothing.
    void normalScale(const GrowArray<Face*>& faceList, const GrowArray<Edge*>& edgeList,
                     const GrowArray<Vertex*>& vertexList, EditFrame* adjuster);

    // ==== Merging, deleting edges, restoring symmetry, knife, hole and remaking a line
    // (ShapeMergeSelected.cpp, ShapeDeleteEdges.cpp, ShapeRestoreSymmetry.cpp,
    // ShapeKnife.cpp, ShapeSplitEdge.cpp, ShapeHoleFace.cpp, ShapeRemakeLine.cpp) ====

    // Collapses every connected group of this shape's listed edges (a listed face counts
    // as its ring edges) to one vertex at the group's average; then rebuildLevels and a
    // normals refresh.
    virtual void mergeSelected(const GrowArray<Edge*>& edgeList, const GrowArray<Face*>& faceList);
    // Dissolves this shape's listed edges (the faces on both sides join), then the ends
    // left with two edges or fewer; then rebuildLevels.
    void deleteEdges(const GrowArray<Edge*>& list);
    // Symmetrises the listed vertices on the cage, then the vertices over the faces around
    // them on every level as displacement; then a full refresh.
    void restoreSymmetry(const GrowArray<Vertex*>& list);
    // Splits edge at the points; under live symmetry the mirror edge at the mirrored points,
    // each pair linked as partners (points without a mirror edge are their own partners).
    void splitEdgeWithMirror(Edge* edge, const GrowArray<Vertex*>& points);
    // The knife: splits every edge crossing the quad p1-p4 at the crossing (an end met
    // within 1e-6 of the edge is used itself) and every face crossed exactly twice
    // between its two crossings; then rebuildLevels and a normals refresh.
    void cutAlongQuad(const Point3D& p1, const Point3D& p2, const Point3D& p3, const Point3D& p4);
    // The closed loop becomes a hole ring of host and a new face filling it, turned to face
    // the way host does; loop vertices not yet in the shape are adopted. Nothing but the
    // change count changes for fewer than 3 vertices, a host of another shape, a repeated
    // vertex, a vertex of host's rings, or two loop vertices already joined by an edge.
    // The levels are left for the caller to rebuild.
    void insertFaceAsHole(const GrowArray<Vertex*>& loop, Face* host);
    using InnerShape::insertFaceAsHole;
    // A new plain line shape through the points of the highest level's curve where it has
    // turned more than degreeTolerance since the last kept point (both ends always kept).
    // Never null; the caller adds it to the scene.
    Shape* remakeSubdividedLine(float degreeTolerance);

private:
    // The members a constructor gives a fresh shape, after the mesh part is made.
    void initShapeMembers();
};
