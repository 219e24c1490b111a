#pragma once
// The polygon mesh: vertex, edge and face lists with their adjacency, a pivot and local
// axes, a symmetry plane, a name, display mode bits and a change counter. Every shape
// derives from it; subdivision levels are plain InnerShape objects.
//
// The mesh owns the elements in its lists and recycles them when it is cleared. Edges and
// the edges' face lists are derived from the faces' corner rings by rebuildEdges (after an
// edit) or finishTopology (for a mesh assembled from faces alone). Element marks and tags
// are scratch space that the walks below overwrite freely.

#include "Base/ChangeStamp.h"
#include "Base/Edge.h"
#include "Base/Geometry.h"
#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/MirrorPlane.h"
#include "Base/Vertex.h"

#include <cstdint>

class Face;
class Image;
class InstanceSource;
class Material;
class EditFrame;
class QuadGroupArrays;
template <class T>
class PoolBatch;

// Bits of InnerShape::modeFlags. Bits 5-9 hold the shading mode and bits 10-14 the previous
// one, each a signed 5-bit number (read them through shadingMode / previousShadingMode).
enum InnerShapeMode : uint16_t {
    ModeShowNormals = 1 << 0,
    ModeShowWire = 1 << 1,
    ModeSubdividedQuads = 1 << 2, // a generated level whose faces are all quads
    ModeLocked = 1 << 3,
    ModeLiveSymmetry = 1 << 4,
    ModeShowTextures = 1 << 15,
};

// Shading modes (bits 5-9 of the mode word).
enum ShadingMode {
    ShadingFlat = 0,
    ShadingSmooth = 1,
    ShadingFast = 2,
    ShadingGhosted = 3,
    ShadingWireframe = 4,
};

// Comparison codes of the collections by count.
enum CountComparison {
    CountEqual = 0,
    CountNotEqual = 1,
    CountLess = 2,
    CountGreater = 3,
};

// Per-vertex edge tables: entry i lists the edges at the vertex whose mark is i.
using VertexEdgeTables = GrowArray<PointerArray<Edge>>;

class InnerShape : public Geometry {
public:
    TARN_POOLED_CLASS(InnerShape)
    // Serves subdivision level meshes and the temporary meshes of combine and booleans.
    static GeometryPool<InnerShape> innerShapePool;
    // The material whose settings the drawing code last put into GL; shared by all meshes.
    static Material* currentMaterial;
    // Bound to the preferences; not read by the mesh code.
    static float mirrorTolerance;

    PointerArray<Vertex> vertices;
    PointerArray<Edge> edges;
    PointerArray<Face> faces;
    GrowArray<ChangeStamp> changeStamps;
    // Only the positions are used; the axes are unit directions independent of the pivot.
    Vertex pivotPoint;
    Vertex axisXPoint;
    Vertex axisYPoint;
    Vertex axisZPoint;
    MirrorPlane mirror;
    int32_t changeCounter = 0;
    GrowString name;
    uint16_t modeFlags = 0;

    // An empty mesh, reset: name "Generic", flat shading, wire and textures shown.
    InnerShape();
    // The deep copy and the mesh made from an instance are declared with the copy
    // operations below. Assignment would leave two meshes listing the same elements.
    InnerShape& operator=(const InnerShape&) = delete;
    ~InnerShape() override;

    // ---- Virtual operations, in table order (Geometry's first) ----

    // Empties the mesh, then gives a pooled mesh back to innerShapePool.
    void recycle() override;
    // Takes over another mesh's element lists; see the copy operations below for the
    // contract this puts on the caller.
    void copyFrom(const Geometry* other) override;
    int geometryType() const override { return GeometryInnerShape; }
    // 0 for a plain mesh; shapes answer 1 (shape), 2 (instance), 3 (light), 4 (texture proxy).
    virtual int shapeKind() const;
    // Sets the index of every face, then every edge, then every vertex to its list position.
    virtual void renumberElements();

    // Drawing (GL context current).
    virtual void drawFlat();
    virtual void drawFacesInColor(const unsigned char* rgb);
    virtual void drawFacesInRgba(float r, float g, float b, float a);
    virtual void drawSmooth();
    virtual void drawSmoothBlended();
    virtual void drawWire();
    virtual void drawPoints();
    virtual void drawNormals();
    // The pre-selection highlight of one vertex, edge or face (index -1: search for it);
    // true when it drew.
    virtual bool drawHighlight(Geometry* element, int index);
    virtual void drawFaceId(int index, const unsigned char* rgb);
    // Every face in its own id colour (three bytes a face, in list order) in one pass.
    virtual void drawFaceIds(const unsigned char* rgbPerFace);
    virtual void drawEdgeId(int index, const unsigned char* rgb);
    virtual void drawVertexId(int index, const unsigned char* rgb);
    virtual void drawObjectId(const unsigned char* rgb);
    virtual void drawWireId(const unsigned char* rgb);

    // Nothing for a plain mesh; a shape rebuilds its subdivision levels after an edit.
    virtual void rebuildLevels();

    // Editing operations of the mesh operations.
    virtual bool bevelVertices(const GrowArray<Vertex*>& list, EditFrame* frame);
    // The output list, when given, receives the result of every face split.
    virtual void divideFaces(const GrowArray<Face*>& list, EditFrame* frame, GrowArray<Face*>* out);
    virtual void smooth(const GrowArray<Vertex*>& list, int iterations, float volumePreserve);
    // Adds a face through the vertices in list order (nothing when a face already has all
    // its outer corners among them), rebuilds the edges and orients the new face.
    virtual void appendPolygon(const GrowArray<Vertex*>& list);
    virtual void appendEdges(const GrowArray<Vertex*>& points);
    virtual void combine(const GrowArray<InnerShape*>& shapes);
    virtual bool bridgeFaces(Face* a, Face* b);
    virtual bool bridgeEdges(const GrowArray<Edge*>& list);

    // Refresh of positions and normals; mode -1 means the mesh's own shading mode.
    virtual void refresh(bool normals, bool positions, int mode);
    // Nothing for a plain mesh; a shape refreshes the faces of its dirty-face list.
    virtual void refreshDirtyFaces(bool normals, bool positions, int mode);
    virtual void refreshFaces(const GrowArray<Face*>& list, bool normals, bool positions, int mode);
    // refresh(true, false, mode) of this mesh alone, taking every face's normal as current:
    // for a step that has just made every face with its normal.
    void refreshVertexNormals(int mode);

    virtual void clearVertexChangedFlags();
    virtual void setVertexChangedFlags();
    // Nothing for a plain mesh; a shape gathers its changed faces into its dirty-face list.
    virtual void collectChangedFaces();
    // True when some vertex has a displacement with a component that is not 0.
    virtual bool hasDisplacement() const;
    // Reverses the winding of the listed faces of this mesh, each once; faces of other
    // meshes in the list are ignored.
    virtual void reverseNormals(const GrowArray<Face*>& list);
    // Frees every vertex's face list.
    virtual void freeVertexData();
    virtual int shadingMode() const;
    // The current mode moves to the previous-mode bits, then the low five bits of mode
    // become the shading mode.
    virtual void setShadingMode(int mode);
    // True for a plain mesh (a level); shapes answer false.
    virtual bool isLevelMesh() const;

    // ---- Life cycle ----

    // Name "Generic", mode bits as a new mesh has them, change count 0, selected and hidden
    // bits clear, pivot at the origin, axes on the world axes. Lists and stamps untouched.
    void reset();
    // Recycles every element, empties the lists and the change stamps, frees the name.
    // Mirror plane, pivot, axes and mode word stay.
    void clearElements();

    // ---- Accessors ----

    Vertex& pivot() { return pivotPoint; }
    const Vertex& pivot() const { return pivotPoint; }
    Vertex& axisX() { return axisXPoint; }
    const Vertex& axisX() const { return axisXPoint; }
    Vertex& axisY() { return axisYPoint; }
    const Vertex& axisY() const { return axisYPoint; }
    Vertex& axisZ() { return axisZPoint; }
    const Vertex& axisZ() const { return axisZPoint; }
    void setPivotPosition(const Point3D& p) { pivotPoint.set(p.x, p.y, p.z); }
    void setMirrorPlane(const MirrorPlane& plane) { mirror.copyFrom(plane); }
    // Rebuilds the plane's reflection matrix from its point and normal, then returns it.
    MirrorPlane& mirrorPlane();

    bool hasMode(uint16_t bit) const { return (modeFlags & bit) != 0; }
    void setMode(uint16_t bit, bool on) { modeFlags = on ? uint16_t(modeFlags | bit) : uint16_t(modeFlags & ~bit); }
    int previousShadingMode() const;
    static bool isSmoothMode(int mode) { return mode == 1 || mode == 2 || mode == 3; }
    bool isSmoothShaded() const { return isSmoothMode(shadingMode()); }
    bool isGhostOrWireframe() const
    {
        int m = shadingMode();
        return m == 3 || m == 4;
    }
    bool isSymmetryOn() const { return hasMode(ModeLiveSymmetry); }
    void setSymmetryOn(bool on) { setMode(ModeLiveSymmetry, on); }
    bool isSubdividedQuadMesh() const { return hasMode(ModeSubdividedQuads); }

    // ---- Change counting ----

    int changeCount() const { return changeCounter; }
    // Every operation that changes the mesh's elements or topology calls it first.
    void bumpChangeCount() { changeCounter++; }
    // Remembers the current count under key (every stamp of that key is updated).
    void stampChangeCount(int key);
    // True when no stamp exists for key or its count differs from the current one.
    bool hasChangedSinceStamp(int key) const;

    // ---- Marking and numbering ----

    void fillFaceMarks(int value);
    void fillEdgeMarks(int value);
    void fillVertexMarks(int value);
    void fillFaceTags(int value);
    void fillEdgeTags(int value);
    void fillVertexTags(int value);
    void numberFaceMarks();
    void numberEdgeMarks();
    void numberVertexMarks();
    void numberFaceTags();
    void numberEdgeTags();
    void numberVertexTags();
    void zeroVertexMarks() { fillVertexMarks(0); }
    void setFacesHidden(bool hidden);
    void setEdgesHidden(bool hidden);
    void setVerticesHidden(bool hidden);
    void deselectFaces();
    void deselectEdges();
    void deselectVertices();
    void setAllVertexWeights(float weight);

    // ---- Other operations of the mesh ----

    // Through the virtual reverseNormals over every face.
    void reverseAllNormals();
    // Every four-corner face gets (0,0), (0,1), (1,1), (1,0) on its corners in order.
    void setQuadUnitTextureCoordinates();
    // Every face whose material is oldMaterial gets newMaterial.
    void replaceMaterial(Material* oldMaterial, Material* newMaterial);

    // ---- Topology rebuild (InnerShapeTopology.cpp) ----

    // After an edit: every corner of every ring gets the edge joining its vertex to the next
    // corner's (the earliest edge of that vertex pair in the edge list wins; a new edge,
    // after the listed ones, only for a pair that has none), each vertex pair keeps one
    // edge, every edge's face list is refilled in face-list order and its boundary bit set
    // exactly when it has at most one face. The dropped edges leave the edge list and are recycled only with
    // recycleDuplicates (the mirror operation); otherwise an undo record may still hold
    // them. Linear in the mesh size.
    void rebuildEdges(bool recycleDuplicates);
    // For a mesh assembled from faces alone: the corner edges are made afresh, shared between
    // the corners that join the same two vertices; edges that no face ring holds (wire edges)
    // stay first in the list and are reused by a face that joins their vertices. Nothing for
    // a mesh without faces. Linear in the mesh size.
    void finishTopology();

    // ==== Copy, combine, triangulation and repairs ====
    // (InnerShapeCopy.cpp, InnerShapeCombine.cpp, InnerShapeTriangulate.cpp,
    // InnerShapeCleanup.cpp.) Each starts by bumping the change count; the constructors
    // count through the rebuild they end with.

    // A deep copy with the same element order: new vertices (position and normal), new edges
    // (crease and seam bits kept), new faces (corners, holes, materials); name, shading mode,
    // show-wire bit, pivot, axes and mirror plane from source. Selection, hidden and changed
    // bits, partners, weights, displacement and change stamps are not copied. The source
    // must have an edge on every corner; its vertex and edge marks are overwritten.
    InnerShape(const InnerShape& source);
    // A stand-alone mesh of what the instance shows: its master's geometry moved into the
    // world by instance.worldPoint (vertex normals as they are), the instance's pivot, axes,
    // shading mode and show-wire bit. Empty when the instance has no master. The master's
    // vertex and edge marks are overwritten. (A shape instance is a mesh too: pass it as
    // its InstanceSource to choose this constructor.)
    explicit InnerShape(const InstanceSource& instance);

    // copyFrom(other mesh): this mesh's vertex, edge and face lists become copies of the
    // other's lists, holding the SAME element pointers; name, shading mode, show-textures
    // bit, pivot and axes are taken over too. The elements this mesh listed before are
    // neither released nor recycled. So two meshes list the same elements afterwards, and
    // only an undo record may be the mesh that does so: it must empty its three lists
    // (without recycling) before it is recycled or destroyed, otherwise it would recycle
    // elements that the live mesh still uses. A source that is not a mesh changes nothing
    // but the change count.

    // combine (declared with the virtual operations): appends the vertices, edges and faces
    // of every other listed shape (each once; this mesh itself and null entries are
    // skipped) to this mesh's lists and empties the other shapes' lists. A shape whose
    // shapeKind() is 2 and that implements InstanceSource contributes a world-space copy of
    // its master instead and is left unchanged. Then rebuildLevels and resetAxes. No edge
    // rebuild: edges of different shapes are never merged. The shapes' tags are overwritten.

    // Replaces the listed faces of this mesh (each once; faces of other meshes ignored) by
    // the triangles of their tessellation, appended at the end of the face list, then
    // rebuilds the edges and refreshes. The triangles face the way each face's ring winds
    // (its normal is recomputed where the tessellator needs it). The faces taken out are not
    // recycled (the undo
    // record holds them). Under live symmetry a face's partner is replaced together with it
    // (see triangulateFaceDeferred); a face that is its own partner is triangulated like
    // any other. The list is read before the face list changes, so it may be that list.
    // Linear in the number of faces.
    void triangulateFaces(const GrowArray<Face*>& list);
    // triangulateFaces over every face; afterwards exactly the edges the triangulation
    // added carry the diagonal bit.
    void triangulateAll();

    // Every edge end and every ring corner holding oldVertex gets newVertex. Edge face lists
    // are left for the caller's rebuild.
    void replaceVertex(Vertex* oldVertex, Vertex* newVertex);
    // Removes the spikes of face's outer ring, where the ring goes out along an edge and
    // comes straight back along it (needs current corner edges, as after a rebuild). A
    // spike's tip vertex and edge leave the mesh's lists only when nothing else uses them;
    // they are not recycled. Hole rings are not examined.
    void removeDanglingCorners(Face* face);

    // ---- Lookups (InnerShapeQueries.cpp) ----

    // The edge's second end when v is its first end, else its first end.
    static Vertex* otherEndOfEdge(const Edge* edge, const Vertex* v);
    // For an edge with exactly two faces, the one that is not face (the first when neither
    // is); null for any other face count.
    static Face* faceAcrossEdge(const Face* face, const Edge* edge);
    // The first edge of the edge list joining a and b in either direction; null when none.
    Edge* findEdge(const Vertex* a, const Vertex* b) const;
    // Fills tables with one edge list per vertex (vertex marks := list positions), each
    // edge listed at both ends in edge-list order.
    void buildVertexEdgeTables(VertexEdgeTables& tables);
    // At a vertex with exactly four edges in its table entry: the first of them that has no
    // face or shares no face with edge (the edge that continues a loop straight on).
    static Edge* loopEdgeThroughVertex(const VertexEdgeTables& tables, const Edge* edge, int vertexNumber);
    // The edge that continues a loop through v by going round it two faces at a time.
    static Edge* loopEdgeAcrossVertex(const Edge* edge, const Vertex* v);

    // ---- Counts ----

    int countFacesWithSides(int n) const;
    int countFacesWithAtLeastSides(int n) const;
    int countFacesWithAtMostSides(int n) const;
    int countEdgesWithFaces(int n) const;
    bool hasFacelessEdge() const;

    // ---- Collections: append to out without emptying it ----

    void collectEdgesByFaceCount(int comparison, int count, GrowArray<Edge*>& out) const;
    // Counts every vertex's edges in its mark, then appends the vertices whose count compares.
    void collectVerticesByValence(int comparison, int valence, GrowArray<Vertex*>& out);
    // The listed edges that belong to this mesh, in list order, repeats kept.
    void collectOwnEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& out);
    void collectEdgeVertices(const GrowArray<Edge*>& list, GrowArray<Vertex*>& out) const;
    void collectFaceVertices(const GrowArray<Face*>& list, GrowArray<Vertex*>& out) const;
    // Numbers the vertices' marks and appends each face's triangles as vertex-number triples.
    void triangleIndices(GrowArray<int>& out);

    // ---- Predicates over an edge list (reduced to the mesh's own edges first) ----

    // True when every listed edge has a face that holds another listed edge; an empty
    // reduced list gives true.
    bool edgesFormRing(const GrowArray<Edge*>& list);
    // True when every end vertex of the listed edges ends exactly two of them; an empty
    // reduced list gives false.
    bool edgesFormClosedLoops(const GrowArray<Edge*>& list);

    // ---- Marking walks (InnerShapeWalks.cpp) ----

    // Spreads mark m from the vertices that carry it over their connected regions (through
    // edges and shared faces): afterwards every connected vertex and every face with such a
    // vertex carries m, other faces and edges m - 1 (edges the mark ran along from their
    // first end carry m), and the other vertices keep their marks. Linear in the mesh size.
    void markConnected(int m);
    // Spreads plus or minus the edge's (non-zero) mark across a strip of faces to the last
    // mark-0 edge of each face, depth first. An edge with mark 0 starts nothing.
    void propagateEdgeSigns(Edge* edge);
    // Links the corners of two mirrored faces as symmetry partners, walking both rings from
    // edge (a corner edge of a) and the edge of b joining the partners of its ends.
    void pairSymmetricFaceVertices(Face* a, Face* b, Edge* edge);
    // Depth-first search along boundary edges (at most one face, mark 1) from one vertex to
    // another; out receives the path backwards without from. The tables come from
    // buildVertexEdgeTables (vertex marks are their entry numbers).
    bool findBoundaryPath(Vertex* from, Vertex* to, const VertexEdgeTables& tables, GrowArray<Vertex*>& out);

    // ---- Boolean sides (InnerShapeBoolean.cpp) ----

    // Edge marks in: 2 on seam edges, 0 or 1 where the side is known, -1 elsewhere. Faces
    // get the side of the region they are flooded in (-1 where none is known); edges between
    // faces of different sides end with mark 2.
    void classifyBooleanFaces();
    void floodBooleanRegion(Face* face);

    // ---- Searches that lead to an edit or a selection ----

    // Closes the hole bounded by edge with one face through the virtual appendPolygon: the
    // edge's second end, the boundary path back to its first end, the first end. False, and
    // nothing built, when no path exists among edges with at most one face or when limit > 0
    // and the face would have more than limit corners.
    bool fillHole(Edge* edge, int limit);
    // The corners fillHole would build, in its order, into polygon; false when it would
    // build nothing. Nothing in the mesh changes but its marks and tags.
    bool holePolygon(Edge* edge, int limit, PointerArray<Vertex>& polygon);
    // Ring selection: the shortest ring path between the list's last two edges, or whole
    // rings through the listed edges.
    void selectEdgeRing(const GrowArray<Edge*>& list, GrowArray<Edge*>& out, bool wholeRings);
    // The rings through the listed edges across opposite sides of quads.
    void collectFullEdgeRings(const GrowArray<Edge*>& list, GrowArray<Edge*>& out);

    // ---- Mesh operations built elsewhere ----

    // Splits a face along a vertex chain; the first new face, or null when nothing was split.
    Face* splitFaceAtPoints(const GrowArray<Vertex*>& chain, Face* face);
    void dissolveEdges(const GrowArray<Edge*>& list);
    void dissolveVertices(const GrowArray<Vertex*>& list);
    // A new mesh from copies of this mesh and other; null when it cannot be built.
    // When it returns null and failure is given, *failure says why in words for the user.
    InnerShape* booleanOperation(InnerShape* other, int operation, const char** failure = nullptr);
    // Boolean clean-up (Mesh/DissolveStraightVertices.cpp): dissolves every vertex with
    // exactly two edges whose ring neighbours lie straight on, or straight back, from it.
    void dissolveStraightVertices();

    // ==== Display: drawing settings, all-quad fast paths and refresh helpers ====
    // (InnerShapeDisplay.cpp, InnerShapeDrawing.cpp, InnerShapeQuadDrawing.cpp,
    // InnerShapePicking.cpp, InnerShapeRefresh.cpp)

    // Drawing settings read by the mesh, shape, display and tool drawing. Colours are four
    // floats; glColor3fv reads the first three. The preference tree binds all of them but
    // color_faceCenter, the three texture colours, face_halftone, showFaceCenters, the
    // polygon offsets and alwaysOffsetGL.
    static float color_highlight[4];     // pre-selection highlight
    static float face_alpha;             // alpha of a highlighted face
    static float sel_point_size;         // point size of a highlighted vertex
    static float sel_line_width;         // line width of a highlighted edge
    static float color_normals[4];       // drawn face normals
    static float normals_length;         // length of drawn face normals
    static float line_width;
    static float point_size;
    static float polyOffsetA;            // polygon offset factor under a wire overlay
    static float polyOffsetB;            // polygon offset units under a wire overlay
    static bool alwaysOffsetGL;
    static float edge_alpha;
    static unsigned char face_halftone[128]; // 32 x 32 checkerboard stipple (ghosted shading)
    static bool showFaceCenters;
    static bool showCages;
    static bool showCageSelection;
    static float color_shape[4];
    static float color_face[4];
    static float color_faceCenter[4];
    static float color_selShape[4];
    static float color_edge[4];
    static float color_selInstance[4];
    static float color_selFace[4];
    static float color_creaseEdge[4];
    static float color_selEdge[4];
    static float color_selCreaseEdge[4];
    static float color_vertex[4];
    static float color_vertexEdge[4];
    static float color_selVertex[4];
    static float color_texture[4];
    static float color_selTexture[4];
    static float color_textureCenter[4];
    static float color_multiEdge[4];
    static float color_softselNear[4];
    static float color_softselFar[4];

    // How many GL batches (glBegin) the mesh drawing has opened; never reset by the
    // drawing itself. Tests read it to check how a pass batches its primitives.
    static unsigned drawBatchCount;

    // The material step of the shaded passes: a face without material gets
    // Face::defaultMaterial written in; when the face's material is not the one in GL it
    // becomes currentMaterial and is applied. True when it applied a material.
    static bool useFaceMaterial(Face* face);

    // Fast paths for all-quad levels (mode bit ModeSubdividedQuads): one GL_QUADS batch of
    // corners 0-3 of every face, bypassing the tessellator; split only where the material
    // changes. A face with fewer than four corners is left out.
    void drawQuadsInColor(const unsigned char* rgb);
    // grouped: the imperfect draw (drawQuadGroupsSmooth / drawQuadGroupsFlat), which a shape
    // asks for while the view moves over a heavy scene (see ImperfectDrawing).
    void drawQuadsSmooth(bool grouped);
    void drawQuadsFlat(bool grouped);
    // One quad per group of four consecutive faces, through corner 2 of each: on a level
    // made from quads each group is one face of the level above. A trailing partial group
    // is not drawn; the group's first face decides material and visibility.
    void drawQuadGroupsSmooth();
    void drawQuadGroupsFlat();
    // As drawQuadsSmooth with the blended corner normals of Face::drawSmoothBlended.
    void drawQuadsSmoothBlended();

    // Face normals of the listed faces, and the vertex normals of the vertices that no
    // unlisted neighbour face (across a two-face edge) touches: those become the unit sum
    // of the listed faces' normals; the others keep theirs. Uses face and vertex marks.
    void refreshRegionNormals(const GrowArray<Face*>& list);
    // A level vertex's position from its stencil, without displacement. A nested entry
    // sums its vertex's own entries (one level deep), or takes that vertex's position
    // when its stencil is empty.
    static Point3D stencilPosition(const Vertex& vertex);

    // ---- The imperfect draw from packed arrays while the view moves (QuadGroupArrays.cpp) ----
    // Owned; made by drawQuadGroupsPacked, freed by dropQuadGroupArrays, which every refresh,
    // clearElements and copyFrom run. The arrays stand for the mesh as it was when packed.
    QuadGroupArrays* quadGroupArrays = nullptr;
    // Draws what drawQuadGroupsSmooth (smooth) or drawQuadGroupsFlat draws, from the arrays,
    // packing them first when there are none for these lists and this shading. For a
    // caller that drops them whenever the mesh may change (a shape during a view drag).
    void drawQuadGroupsPacked(bool smooth);
    void dropQuadGroupArrays();
    // ==== end of display block ====

    // ==== Normals, orientation, local axes and element collections ====
    // (InnerShapeNormals.cpp, InnerShapeAxes.cpp, InnerShapeCollections.cpp; the virtual
    // smooth above is built there too.) These overwrite the marks of vertices and faces.

    // Depth first from face over shared edges: every reachable face whose mark is not 0 is
    // turned to run each shared edge against its neighbour, then marked 0; hole rings are
    // turned against their outer ring on the way. Faces with mark 0 count as fixed.
    void orientNeighbourFaces(Face* face);
    // Orients the listed faces of this mesh consistently with each other and with their
    // unlisted neighbours (with every face listed, the first face of the mesh leads).
    // A mesh with fewer than two faces is left alone.
    void unifyNormals(const GrowArray<Face*>& list);
    // unifyNormals over every face, then rebuildLevels and a normals refresh.
    void unifyAllNormals();
    // Pivot at the centre of the vertices' bounding box, axes back on the world axes.
    // Nothing for a mesh without vertices.
    void resetAxes();
    // Pivot at pivot's position, then computeAxes.
    void setAxes(const Point3D& pivot, const Point3D& yDirection, const Point3D& referenceDirection);
    // Y along yDirection; X = Y x R and Z = X x Y (unit vectors), R the reference direction,
    // or the world axis along Y's smallest component when the reference is zero or equal
    // to yDirection.
    void computeAxes(const Point3D& yDirection, const Point3D& referenceDirection);

    // Every vertex's face list rebuilt from the outer rings, in face-list order.
    void rebuildVertexFaceLists();
    // Appends, in face-list order, each face whose outer ring holds a listed vertex (once per
    // face; faces already in out are not looked for).
    void collectFacesOfVertices(const GrowArray<Vertex*>& list, GrowArray<Face*>& out);
    // Appends each face whose outer ring holds the vertex, once per corner holding it.
    void collectFacesOfVertex(const Vertex* vertex, GrowArray<Face*>& out) const;
    // Appends the faces of the listed edges, each once, in order of first appearance.
    void collectFacesOfEdges(const GrowArray<Edge*>& list, GrowArray<Face*>& out);
    // Adds the symmetry partner of every listed face, then drops repeats (first occurrences
    // kept in order); the list ends with capacity equal to its count.
    void addSymmetryPartnerFaces(GrowArray<Face*>& list);
    // Lays the listed faces of this mesh out flat into their texture coordinates (u, v),
    // each edge-connected part unfolded from its first face. Uses the stored face normals.
    void unfoldFaces(const GrowArray<Face*>& list);
    // Lays face out from entryEdge (or from scratch when null), then every face with mark 1
    // reached over its edges, depth first.
    void unfoldFace(Face* face, Edge* entryEdge);

    // ==== Mesh operations: triangulation, region texture coordinates, planar regions and
    // symmetry partners (Mesh/) ====

    // Replaces face (in this mesh's face list, normal current) by the triangles of its
    // tessellation, appended to the face list; hole corners get texture coordinates 0.
    // Under live symmetry its partner face is replaced by the mirror images, linked as
    // partners, or triangulated on its own when some triangle has a corner without partner.
    // New corners hold no edges: the caller rebuilds them (rebuildEdges). The faces taken
    // out are neither changed nor recycled (the undo record holds them).
    void triangulateFace(Face* face);
    // The same, except that face (and its partner) stay in the face list with mark
    // removedMark (not 0): a caller triangulating many faces drops them all with one compact.
    // True when the face alone was split from its corner 0 (see appendFaceTriangles).
    bool triangulateFaceDeferred(Face* face, int removedMark, PoolBatch<Face>* batch = nullptr,
                                 bool normalFromRing = false);
    // Appends the triangles of face, each with its normal, to the face list and to made when
    // given (no symmetry). With a batch, the triangles come from it and their rings from
    // lent room. A triangle or strictly convex quad without holes is split from its corner 0
    // (0 1 2, then 0 2 3), other faces are tessellated; a triangle facing away from the
    // face's stored normal is turned. With normalFromRing the face's normal is taken to be
    // the one its ring gives: computed afresh where it is read (a tessellated face), and a
    // direct split is not checked against it. True when the triangles are that split, in
    // that order, none turned.
    bool appendFaceTriangles(Face* face, GrowArray<Face*>* made, PoolBatch<Face>* batch = nullptr,
                             bool normalFromRing = false);

    // Gives the outer-ring corners of the region's faces texture coordinates continuing the
    // mapping around them: copied at shared vertices, extrapolated through frames of known
    // corners, then mapped in the frame of the first outside face that spans a plane (zeros
    // when there is none). The steps below use the marks described in the source. A caller
    // that knows no face before position searchFrom spans a plane saves that walk.
    void fillRegionTextureCoordinates(const GrowArray<Face*>& region, int searchFrom = 0);
    // Appends the faces round vertex reached from face, depth first; faces already in
    // around are skipped (uses the faces' tags).
    void collectFacesAroundVertex(Vertex* vertex, Face* face, GrowArray<Face*>& around);
    // True when it settled any vertex.
    bool copySharedTextureCoordinates(GrowArray<Face*>& work, int stamp, bool zeroWhenUnshared);
    void mapCornersFromKnownCorners(GrowArray<Face*>& work, int stamp);
    void mapRegionInFaceFrame(Face* outside, GrowArray<Face*>& work, int stamp);
    void mapPendingCornersInFrame(Face* face, int stamp, const Point3D& origin, const Point3D& axisA,
                                  const Point3D& axisB, const Point3D& axisN, const Point3D& texOrigin,
                                  const Point3D& texA, const Point3D& texB, const Point3D& texC);
    // True when corners 0, 1 and 2 are three distinct vertices that span a plane.
    static bool hasUsableTextureFrame(const Face* face);

    // Appends seed (unless listed) and every edge-connected face whose stored normal lies
    // less than maxAngleDegrees from the seed's.
    void collectPlanarRegion(Face* seed, GrowArray<Face*>& region, float maxAngleDegrees);

    // Adds the symmetry partner of every listed vertex, then drops repeats (first
    // occurrences kept in order). Two names for one operation.
    void addSymmetryPartners(GrowArray<Vertex*>& list);
    void addSymmetryPartnersToList(GrowArray<Vertex*>& list);

    // ---- Live symmetry, mirroring and symmetrising (Mesh/LiveSymmetry.cpp,
    // SymmetryFlood.cpp, SymmetryPairing.cpp, SymmetryPartnerEdges.cpp, MirrorGeometry.cpp,
    // SymmetrizeLevel.cpp). The links are vertex and face partners; a vertex on the plane is
    // its own partner and carries VertexOnMirrorPlane. The link steps create, move and delete
    // nothing; they use the tags and marks of every kind of element as scratch.

    // Recomputes every link. With a seam edge the plane is fitted through it (tolerance
    // unused); otherwise the plane is set from point and normal when both are given, and
    // vertices whose mirror image lies closer than the tolerance (at least 0.0002) on every
    // axis count as on the plane.
    void updateSymmetry(Vertex* point, Vertex* normal, Edge* seam, float tolerance);
    // Under live symmetry (mode bit 4) the full update on the current plane; else nothing.
    void reapplySymmetry();
    // Local updates: the listed elements' vertices and the faces round them are paired
    // again, the rest of the links stay.
    void updateSymmetryForVertices(const GrowArray<Vertex*>& list);
    void updateSymmetryForFaces(const GrowArray<Face*>& list);
    void updateSymmetryForEdges(const GrowArray<Edge*>& list);
    // Appends the mirror edge of every listed edge that has one, in no defined order; an
    // edge that is its own mirror, or whose mirror is listed, ends up listed twice.
    void addSymmetryPartnerEdges(GrowArray<Edge*>& list);
    // The mirror edge of edge, found through its first face that has a partner face (null
    // when that face holds none), or by the search above when no face of it has one; null
    // when an end has no partner.
    Edge* symmetryPartnerEdge(Edge* edge);

    // The steps of the update.
    // Marks the listed vertices that lie on the plane and makes the faces round them whose
    // centre lies on it their own partners, then resolveInPlaneFaces over those faces' edges.
    void markOnPlaneElements(const GrowArray<Vertex*>& list, float tolerance);
    // Faces lying flat in the plane (three or more marked corners, next to a listed seam
    // edge) take the mark and the link from their corners; where such faces meet, the ends
    // of the last shared edge of each get them back.
    void resolveInPlaneFaces(const GrowArray<Edge*>& list);
    // The plane through the seam edge and its faces' average normal, or, without one, the
    // plane fitted to the marked vertices; nothing when no vertex is marked.
    void setMirrorPlaneFromSeam(Edge* seam);
    // Pairs the faces across seam edges, then floods over the face adjacency from every
    // paired face, pairing the neighbours across mirrored edges and their corners in ring
    // order. Without a seam edge, the listed faces that are their own partners seed it.
    void pairFacesAcrossPlane(const GrowArray<Face*>& list);
    // The same with the seam found already: seamEdges are every edge with both ends marked,
    // in list order, carrying seamStamp as their mark, and every other edge carries -1.
    void pairFacesAcrossPlane(const GrowArray<Face*>& list, const GrowArray<Edge*>& seamEdges, int seamStamp);
    // Pairs listed vertices whose positions, folded onto the plane's positive side, lie
    // closer than 0.002 (one folded, the other not, neither linked nor on the plane).
    // Positions are never changed.
    void pairVerticesByPosition(const GrowArray<Vertex*>& list);
    // Pairs the single unlinked neighbours of two linked vertices, repeated while it links
    // anything; with clearPartners the listed vertices lose their partners first.
    void pairVerticesByNeighbours(const GrowArray<Vertex*>& list, bool clearPartners);
    // result[k]: the mesh face whose corners are the partners of list[k]'s corners (the face
    // itself when it is its own mirror), null when none.
    void findPartnerFaces(const GrowArray<Face*>& list, GrowArray<Face*>& result);
    // Each listed face's partner becomes its findPartnerFaces entry, null included.
    void pairFacesByVertexPartners(const GrowArray<Face*>& list);
    // result[k]: the mesh edge joining the partners of list[k]'s ends, null when none.
    void findPartnerEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& result);
    // Appends the distinct outer-ring corner edges of the faces (see the free function).
    void collectFaceEdges(const GrowArray<Face*>& list, GrowArray<Edge*>& out) const;

    // Builds the mirror half across the world plane of axis % 3 through the origin: axis 0-2
    // keep the positive side, 3-5 the negative one. Vertices within tolerance (at least
    // 1e-6) of the plane are shared by both halves; straddling faces are closed across the
    // plane (texture coordinates 0). The dropped elements leave the lists and are not
    // recycled (an undo record may hold them). New faces' normals are not computed.
    void mirrorGeometry(int axis, float tolerance);
    // Makes the listed vertices mirror their partners: each pair meets halfway, the partner
    // too when not listed; a vertex that is its own partner goes onto the plane. With
    // useDisplacement a level vertex (non-empty stencil) takes the change
    // as its displacement vector and its position is recomputed from the stencil.
    void symmetrizeLevel(const GrowArray<Vertex*>& list, bool useDisplacement);
    // True when some vertex has a symmetry partner.
    bool hasSymmetryPartners() const;

    // ---- Loop selection and polyline ordering (Mesh/LoopSelection.cpp) ----

    // Appends to out the loops through the listed edges of this mesh (whole loops, or with
    // two or more edges and wholeLoops off, the path from the second-to-last to the last).
    void selectLoop(const GrowArray<Edge*>& list, GrowArray<Edge*>& out, int wholeLoops);
    // Appends the whole edge loop through each listed edge, each edge once.
    void collectEdgeLoops(const GrowArray<Edge*>& list, GrowArray<Edge*>& out);
    // A mesh without faces: vertex and edge lists put in chain order from one end.
    void orderPolyline();

    // ==== Mesh operations: bridging, faces from an edge network and boolean operands (Mesh/) ====

    // bridgeEdges (declared with the virtual operations): joins the first two connected
    // groups of the listed edges of this mesh by a band of quads, each as appendPolygon adds it;
    // false, with nothing built, when there are not two groups. Afterwards no edge of the
    // mesh is selected; every vertex's mark and tag and every edge's mark are overwritten.

    // Joins each listed edge of this mesh (each once) to a copy of itself by a quad; the
    // copied vertices sit on their originals and are joined to them by new edges.
    void extrudeEdgesInPlace(const GrowArray<Edge*>& list);
    // A face for every cycle of at least 3 and at most maxSides edges that a walk closes
    // when it turns at every vertex to the next edge counterclockwise about the vertex
    // normal, through corners no face occupies yet (so new faces wind clockwise about those
    // normals); a lone loop gets one on each side. New faces that touch faces already there
    // follow their orientation. The shading mode becomes flat; edges are rebuilt and the
    // mesh refreshed when faces were added. Leaves vertex marks and edge marks their list
    // positions, vertex tags -1 and edge tags 0.
    void makeFacesFromEdges(int maxSides);
    // Every vertex normal: the unit sum of its faces' normals, or for a vertex without faces
    // one from the fan of its edges; then turned to agree along the edges. Nothing with
    // fewer than two vertices.
    void computeEdgeNetworkNormals();
    // Its last step: the normals turned to agree with their neighbours', spreading from the
    // first vertex along the edges (another part starts from the last edge not reached).
    // Afterwards vertex marks are 1 where reached, -1 elsewhere; edge marks are positions.
    void agreeNormalsAlongEdges();
    // Edge marks: 2 on seam edges, 1 or 0 on an edge leaving crossing k toward or away from
    // the side the normal of its crossed face points to (entry 4k + 1 of crossingEntries),
    // -1 elsewhere; each crossing vertex's mark becomes its position, other vertices -1.
    void seedBooleanEdgeMarks(const GrowArray<Vertex*>& crossings, const GrowArray<Edge*>& seams,
                              const GrowArray<Face*>& crossingEntries);
    // Moves every element of other into this mesh (an element both hold is kept once, at
    // this mesh's position), recycles other and rebuilds the edges. Nothing for null or this.
    void absorbElements(InnerShape* other);

    // ==== Mesh operations: face loops, edge splitting, hole-ring splits and dissolving
    // steps (Mesh/FaceLoops.cpp, EdgeSplitting.cpp, CornerEdgeRepair.cpp, HoleRingSplits.cpp,
    // DissolveSteps.cpp, DissolveSimpleVertices.cpp) ====

    // Select Loop over faces: with force, or when the last two of the selection's faces of
    // this mesh share an edge, the loops through the selection (collectFaceLoops);
    // otherwise the quads on the shortest straight strip from the last face to the one
    // before it, or the loops when there is none. Nothing for fewer than two own faces.
    void selectFaceLoop(const GrowArray<Face*>& selected, GrowArray<Face*>& out, bool force);
    // The quads of the strips that run across the edges lying inside the listed faces, in
    // both directions up to a non-quad or an edge without exactly two faces; each once.
    void collectFaceLoops(const GrowArray<Face*>& list, GrowArray<Face*>& out);
    // The listed faces of this mesh, in list order; afterwards every face has mark 1.
    void keepOwnFaces(const GrowArray<Face*>& list, GrowArray<Face*>& out);
    // Every face whose corner count compares to count (CountComparison), in mesh order.
    void collectFacesBySideCount(int comparison, int count, GrowArray<Face*>& out);

    // Inserts the new vertices (lying on the edge, in any order) into the edge, ordered
    // from its first end: new edges from the first end up to the last point, the edge itself
    // from there to its second end; every ring along the edge gains the corners, each
    // point's coordinates halfway between its ring neighbours'. Points not yet listed join
    // the vertex list. A point counts as listed when its index names its place in the list
    // or it is among the last points.count vertices (where a caller appends new points).
    void splitEdgeAtPoints(Edge* edge, const GrowArray<Vertex*>& points);
    // Splits every outer-ring edge of the listed faces of this mesh into n + 1 equal parts.
    void divideEdges(const GrowArray<Face*>& list, int n);
    // Gives every ring corner whose edge is missing or joins the wrong vertices an edge of
    // its pair (made when none exists), then refills every face list and boundary bit.
    void repairCornerEdges();
    // rebuildEdges, except that of two edges joining one pair the one with the larger mark
    // stays, and nothing is renumbered. The first argument is not read.
    void rebuildEdgesByMark(int unused, bool recycleSurplus);

    // The chain runs from an outer-ring vertex to a hole ring's vertex (reversed in place
    // when given the other way); the hole opens into the outer ring along it. Returns the
    // face, or null with nothing changed when the ends do not lie on the two rings.
    Face* joinHoleToOuterRing(Face* face, GrowArray<Vertex*>& chain);
    // The chain runs between hole-ring vertices: on one ring it cuts off a new face (the
    // result) between itself and the ring; between two rings it merges them (null).
    Face* splitFaceAtHoles(Face* face, const GrowArray<Vertex*>& chain);
    // Makes the closed loop a hole ring of face, filled by a new face; both are turned to
    // face the way face does.
    void insertFaceAsHole(Face* face, const GrowArray<Vertex*>& loop);

    // The steps of dissolving edges. Removed edges and faces are reported, not taken out of
    // the lists; the edges' face lists and boundary bits are kept current.
    void mergeFacesAcrossEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& secondStep,
                               GrowArray<Edge*>& removedEdges, GrowArray<Face*>& removedFaces);
    void dissolveHoleAndBorderEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& removedEdges,
                                    GrowArray<Face*>& removedFaces);
    // Removes the listed vertices that have no edge, one edge without faces, or exactly two
    // edges (which become one); faces left with two corners or fewer leave the face list.
    // Ends with rebuildEdges.
    void dissolveSimpleVertices(const GrowArray<Vertex*>& list);

    // ==== Mesh operations: face splitting, connecting, dividing, merging points and split
    // loops (Mesh/FaceSplitting.cpp, DivideFaces.cpp, MergePoints.cpp, SplitLoop.cpp) ====

    // splitFaceAtPoints and divideFaces are declared above. divideFaces cuts a strip of
    // faces across its middle at the midpoints of its edges; a frame, when given, receives
    // the new points as moving points.

    // Inside every face, joins each pair of listed vertices that no edge of the face joins
    // yet; then rebuilds the edges, the levels and refreshes.
    void connectVertices(const GrowArray<Vertex*>& list);
    // Welds listed vertices of this mesh: tolerance 0 collapses them into one at their
    // average; two vertices with another tolerance merge the first into the second; more
    // merge each into the earliest listed one still present within the tolerance. Then the
    // faces are repaired (collapsed corners dropped, pinched faces split) and the edges rebuilt.
    void mergePoints(const GrowArray<Vertex*>& list, float tolerance);
    // Divides every listed edge by sections new vertices and cuts each face holding two
    // listed edges between them; the edges made by the cuts are appended to newEdges.
    void splitLoop(const GrowArray<Edge*>& list, GrowArray<Edge*>* newEdges, int sections);
    // splitLoop with one section over the edges inside the listed faces, extended to the
    // selection's border.
    void splitLoopInFaces(const GrowArray<Face*>& list, GrowArray<Edge*>* newEdges);

    // ---- Normal and displacement maps in this mesh's texture space (Mesh/MapBaking.cpp,
    // Mesh/SurfaceVectorImages.cpp). Row 0 of the image is v = 0.

    // Casts a ray along the interpolated vertex normal through every sampled texel, from
    // rayLength outside the surface to rayLength inside, and stores the signed distance to the
    // nearest source face as grey (128 for 0, clamped to 1..255 beyond +-rayLength / 2). An
    // image with more pixels than samples is baked smaller and scaled back up. Source meshes
    // that are not smooth shaded are left with zero vertex normals. An image without pixels
    // is left alone.
    void bakeDisplacementMap(Image* image, const GrowArray<InnerShape*>& sources, int samples, float rayLength);
    // The same rays; stores the source's interpolated vertex normal at the hit (its face
    // normal where the vertex normals are zero) as colour c * 127 + 128.
    void bakeNormalMap(Image* image, const GrowArray<InnerShape*>& sources, int samples, float rayLength);
    // Paints the vertex normals triangle by triangle over the image's content.
    void renderNormalsToImage(Image* image);
    // Paints, triangle by triangle, the unit direction in which u grows along the surface,
    // averaged at each corner over the faces that share its vertex and texture coordinates.
    void renderTangentsToImage(Image* image);

    // ==== Deleting, dissolving, appending edges, bridging faces and spinning an edge
    // (Mesh/DeleteAndDissolve.cpp, AppendEdges.cpp, BridgeFaces.cpp, SpinEdge.cpp). Removed
    // elements leave the lists only: an undo record may still hold them. ====

    // Takes the listed faces of this mesh (and, under live symmetry, their mirror faces) out
    // of the face list; edges left without a face go too, except those that had none before,
    // and so does every vertex that no remaining edge ends at.
    void deleteFaces(const GrowArray<Face*>& list);
    // deleteFaces, except that the ring edges of the deleted faces and their ends stay listed
    // even where they lose their last face; ringEdges receives those edges, each once.
    void deleteFacesKeepingRings(const GrowArray<Face*>& list, GrowArray<Edge*>& ringEdges);
    // The listed edges of this mesh without a face leave the edge list, then the ends of
    // theirs that no remaining edge reaches leave the vertex list.
    void dropFacelessEdges(const GrowArray<Edge*>& list);
    // Turns the edge between two faces one corner along both; with followSymmetry under live
    // symmetry the mirror edge is turned to match. Then rebuildLevels and refresh(true,
    // false, -1). False, with no rebuild or refresh, for an edge of another mesh or one
    // without exactly two faces.
    bool spinEdge(Edge* edge, bool followSymmetry);

    // ==== Edge sets of the UV break (Mesh/BorderEdges.cpp); overwrite face or vertex marks ====

    // The edges on the border of the listed faces, in edge-list order: a one-face edge whose
    // face is listed, or an edge of two or more faces with listed and unlisted faces.
    void borderEdgesOfFaces(const GrowArray<Face*>& list, GrowArray<Edge*>& out);
    // The edges with at least one end among the listed vertices, in edge-list order.
    void edgesTouchingVertices(const GrowArray<Vertex*>& list, GrowArray<Edge*>& out);

private:
    void setShadingBits(int shift, int mode);
};

// The distinct end vertices of the edges, first end before second, in first-appearance
// order; vertices already in out are not appended again. Uses the vertices' marks.
void collectEdgeVertices(const GrowArray<Edge*>& list, GrowArray<Vertex*>& out);
// The distinct corner vertices (outer and hole rings) of the faces, in first-appearance
// order; vertices already in out are not appended again. Uses the vertices' marks.
void collectFaceVertices(const GrowArray<Face*>& list, GrowArray<Vertex*>& out);
// The distinct outer-ring corner edges of the faces, in first-appearance order; edges
// already in out are not appended again. Every corner edge of the faces ends with mark 1.
void collectFaceEdges(const GrowArray<Face*>& list, GrowArray<Edge*>& out);

// One list per edge-connected island of the listed faces (faces outside the list never join
// or link islands), appended to islands: the seed, then the faces in the order reached.
void groupFacesIntoIslands(const GrowArray<Face*>& list, GrowArray<GrowArray<Face*>>& islands);
