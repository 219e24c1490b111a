#pragma once
// The UV layout of one shape (its source) as a flat mesh of its own. Every vertex is a
// ProxyVertex whose position is a texture coordinate (x = u, y = v, z = w) and which links
// to the source vertex it stands for; every proxy face stands for one source face with the
// same corner order (FacePair); proxy edges with at most one face are island borders.
// A proxy is a Shape, so selection, manipulators, drawing and undo treat it as any other
// shape; every change of its positions is written back into the source's face corners.
//
// Index rule: the pair list runs in proxy face order, so after renumberElements the pair
// at position i holds the proxy face whose index is i; the lookups below rely on it.
//
// Proxies come from textureProxyPool and go back through recycle(), like every shape.

#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Shapes/Shape.h"

class Face;
class Image;
class Vertex;

// Bit of a proxy vertex's second flag byte: pinned, unwrapping keeps it in place.
enum ProxyVertexFlag2 : uint8_t {
    VertexPinned = 1 << 5,
};

// One proxy face and the source face it stands for.
struct FacePair {
    Face* proxyFace = nullptr;
    Face* sourceFace = nullptr;
};

// What the last whole rebuild split at seams was made from (TextureProxyRebuild.cpp), so
// that a later change of seams can be followed in place (TextureProxySeamFollow.cpp).
// sourceChange -1: no such rebuild, or one the in-place path cannot start from.
struct SeamSplitRecord {
    int sourceChange = -1;
    // The layout's own change count and element counts when it was made: an edit of the
    // layout itself makes the record stale.
    int proxyChange = -1;
    int vertexCount = 0;
    int edgeCount = 0;
    // The seam flag of every source edge, in edge order, as the rebuild split at them.
    GrowArray<uint8_t> seams;
};

// How the constructor makes the layout (what runs after initFromSource).
enum TextureProxyCreation {
    ProxyFromSourceUVs = 0,   // the source's stored coordinates (any unknown mode too)
    ProxyProjectXYZ = 1,      // planar projection onto the XZ plane
    ProxyProjectPerFace = 2,  // every face flattened on its own and packed
    ProxyPlanarRegions = 3,   // nearly planar regions flattened and packed
    ProxyFromNeighbors = 4,   // continue the mapping of the surrounding faces
};

class TextureProxy : public Shape {
public:
    TARN_POOLED_CLASS(TextureProxy)
    static GeometryPool<TextureProxy> textureProxyPool;

    // ---- Settings (bound to preferences) ----

    // Margin of every fit into the unit square and spacing of packed islands. Stored in
    // TextureLayoutSettings, which the shape code below the proxy reads.
    static float& uvLayoutSpacing;
    // Largest angle in degrees between a planar region's faces and its first face.
    static float uvPlanarRegionDegTol;
    // Steps of the nudge commands (rotation in degrees).
    static float nudgeUAmount;
    static float nudgeVAmount;
    static float nudgeRotateAmount;
    // "Export UVs To Image": size, background and line colours (RGBA).
    static int imageExportWidth;
    static int imageExportHeight;
    static float imageExportBG[4];
    static float imageExportFG[4];
    // Pinned UV vertices; UV borders on proxies and seams on shapes (the latter stored in
    // TextureLayoutSettings); the colour the display draws UV faces in.
    static float color_texPin[4];
    static float (&color_texSeam)[4];
    static float color_texFace[4];
    // Re-run unwrapping while UV points are dragged.
    static bool liveUnwrapping;

    // ---- Members ----

    // One record per proxy face, in proxy face order.
    GrowArray<FacePair> facePairs;
    // The shape whose texture coordinates this layout holds; not owned, null until linked.
    Shape* source;
    // The source's change count when this layout was last built from it (-1: never). A
    // layout whose source changed since may name faces an edit has recycled, and its
    // points may no longer show the source's coordinates.
    int builtAtChange;
    SeamSplitRecord seamSplitRecord;

    // An empty proxy without source (the scene readers fill it and call setSource).
    TextureProxy();
    // The layout of source made by the creation mode (TextureProxyCreation) over the faces
    // (null or empty: all of the source's faces); then the source's change count is bumped.
    TextureProxy(Shape* source, int mode, const GrowArray<Face*>* faces);
    TextureProxy(const TextureProxy&) = delete;
    TextureProxy& operator=(const TextureProxy&) = delete;
    ~TextureProxy() override;

    // ---- Overrides ----

    // clear, then back to textureProxyPool when pooled.
    void recycle() override;
    int shapeKind() const override { return 4; }
    // The mesh's smoothing of the UV points, then the write-back.
    void smooth(const GrowArray<Vertex*>& list, int iterations, float volumePreserve) override;
    // The shape's drawing for the mode, then UV borders and pins.
    void drawVertexMode() override;
    void drawEdgeMode() override;
    void drawFaceMode() override;
    void drawUvMode() override;
    void drawObjectMode() override;
    void drawMultiMode() override;

    // ---- Construction and linking ----

    // Name (source's + " UV Proxy"), display bits, mirror plane and source link.
    void initFromSource(Shape* shape);
    void setSource(Shape* shape) { source = shape; }
    // No vertices, edges, faces, pairs or levels above 0; name, settings and source stay.
    void clear();

    // ---- Links between proxy and source ----

    // Built from the source as the source now is: its face pairs name the source's faces
    // and its points show their coordinates.
    bool isCurrent() const { return source && builtAtChange >= 0 && source->changeCount() == builtAtChange; }
    // A layout read from a file with its source: taken as built from the source as it is.
    void noteBuiltFromSource() { builtAtChange = source ? source->changeCount() : -1; }

    // The source face of the pair at index; null out of range.
    Face* sourceFaceOf(int index) const;
    // The source edge the proxy edge at that position of the edge list stands for; null
    // when the edge has no face or no matching source corner.
    Edge* sourceEdgeOf(int index) const;

    // ---- Writing back, seams and materials ----

    // Every proxy vertex position into the (u, v, w) of its proxy and source corners (rings
    // whose counts differ are skipped), then on to the source's levels.
    void applyUVsToSource();
    // Proxy borders become texture seams of the proxy's edges, the source's edges and the
    // source itself.
    void markSourceSeams();
    void copyMaterialsToSource();
    void copyMaterialsFromSource();

    // ---- Selection between model and UV space; set only where neither hidden nor locked ----

    void copyObjectSelectionToSource();
    void copyObjectSelectionFromSource();
    void copyFaceSelectionToSource();
    void copyFaceSelectionFromSource();
    void copyEdgeSelectionToSource();
    void copyEdgeSelectionFromSource();
    void copyVertexSelectionToSource();
    void copyVertexSelectionFromSource();

    // ---- Drawing (GL context current) ----

    void drawPins(bool skipSelected);
    void drawSeams(bool skipSelected);

    // ==== Rebuilding from the source's UVs and seams (TextureProxyRebuild.cpp) ====

    // Throws the mesh away and builds one proxy face per listed source face (null or empty:
    // all), sharing a proxy vertex wherever a mesh vertex's corners carry identical
    // coordinates. splitAtSeams keeps vertices on texture seams apart, then joins them again
    // across every edge that is neither border nor seam (joinAnyway: even where their
    // coordinates differ). Pins survive for every rebuilt face.
    void rebuildFromSource(const GrowArray<Face*>* faces, bool splitAtSeams, bool joinAnyway);

    // ==== Following seam changes in place (TextureProxySeamFollow.cpp) ====

    // Brings a layout made by a whole rebuild split at seams up to the source's seams as
    // they are now, with the result rebuildFromSource(nullptr, true, true) would give: only
    // the points and edges round the edges whose seam flag changed are made anew. False,
    // with nothing changed, when the layout or the change is beyond it (the record is
    // stale, the source has holes, an edge with more than two faces or a vertex with more
    // than one fan of faces is reached, or many edges changed); the caller rebuilds then.
    bool followSeamChanges();

    // ==== Projections (UVProjections.cpp); each starts from an empty proxy ====

    void projectXYZ(const GrowArray<Face*>* faces);
    void projectPerFace(const GrowArray<Face*>* faces);
    void projectPlanarRegions(const GrowArray<Face*>* faces);
    // Needs a list: null leaves the proxy empty.
    void projectFromNeighbors(const GrowArray<Face*>* faces);

    // ==== Layout (UVLayout.cpp) ====

    // All vertices fitted into the unit square, axes reset, written back.
    void fitToUnitSquare();
    // Every island of the listed faces of this proxy gets the surface-to-UV area ratio of
    // the first; written back. Islands of zero area keep their size.
    void scaleUVsProportionally(const GrowArray<Face*>& faces);

    // ==== Editing (UVEditing.cpp, UVSewing.cpp) ====

    // Moves the listed points of this proxy along u or v (minus amount when !positive).
    void nudgeU(const GrowArray<Vertex*>& points, bool positive, float amount);
    void nudgeV(const GrowArray<Vertex*>& points, bool positive, float amount);
    // Rotates the points about the axis through centre.
    void rotateUVs(const GrowArray<Vertex*>& points, const Point3D& axis, const Point3D& centre, float degrees);
    // The listed edges of this proxy become texture seams of the source; rebuilt. Returns 0.
    int breakEdges(const GrowArray<Edge*>& edges) override;
    // The border of the listed faces becomes seams, so they form an island of their own.
    // No new shape is made: returns null.
    Shape* breakFaces(const GrowArray<Face*>& faces, GrowArray<Geometry*>* copies = nullptr) override;
    // Every edge at the listed vertices becomes a seam.
    void breakVertices(const GrowArray<Vertex*>& vertices) override;
    // Merges points within tolerance of each other (two points: the first onto the second);
    // seams at the merged points are dropped and the islands joined where they now meet.
    void mergeWithinDistance(const GrowArray<Vertex*>& points, float tolerance) override;
    // For every listed border edge whose mesh edge is shared, moves the island across the
    // seam onto it and sews the two.
    void moveAndSewEdges(const GrowArray<Edge*>& edges);

private:
    void initProxyMembers();
    // What every build from the source ends with once its elements are made: borders become
    // the source's seams, numbering, the write-back, refresh, the source's spare vertex data
    // freed, axes reset.
    void finishBuildFromSource();
    // The record of a whole split rebuild as this layout and its source now stand.
    void noteSeamSplit();
    // Creation modes as a table of operations over the face list.
    void buildFromSourceUVs(const GrowArray<Face*>* faces);
    // The given points that belong to this proxy (repeats kept), through the marks.
    void ownPoints(const GrowArray<Vertex*>& points, GrowArray<Vertex*>& out);

    // ==== LSCM unwrapping (UnwrapLSCM.cpp) ====
public:
    // Groups the listed faces of this proxy into edge-connected islands and unwraps each
    // (unwrapLSCM); iteration limit -1: five times an island's vertex count. Renumbers,
    // refreshes and writes back once for all islands.
    void unwrapIslands(const GrowArray<Face*>& faces, int limit);
    // unwrapIslands over every face.
    void unwrapAll(int limit);
    // Re-solves the faces around the vertices while every other vertex of those faces is
    // held in place (an island holding fewer than two of those gets its own two pins).
    void unwrapAroundVertices(const GrowArray<Vertex*>& vertices, int limit);
    // Unwraps every island that holds one of the points (live unwrapping passes 100).
    void unwrapIslandsWithPoints(const GrowArray<Vertex*>& points, int limit);
    // Whether unwrapIslands or unwrapIslandsWithPoints would meet a closed island: one
    // whose every edge joins two of its faces. Such an island has nowhere to be cut open,
    // and its solve folds it flat onto a sliver.
    bool hasClosedIsland(const GrowArray<Face*>& faces);
    bool hasClosedIslandWithPoints(const GrowArray<Vertex*>& points);
    // Creation mode 5: rebuilt from the source split at seams, every island unwrapped, the
    // islands packed and fitted into the unit square, written back.
    void unwrapSourceLayout(const GrowArray<Face*>* faces);
};

// Moves island (faces of proxy) rigidly so that its border edge a (with face fa) lies on the
// target border edge b (with face fb): normals, then edge directions aligned, then a's
// second end onto the matching end of b.
void alignIslandToEdge(TextureProxy* proxy, const GrowArray<Face*>& island, Edge* a, Face* fa, Edge* b, Face* fb);
