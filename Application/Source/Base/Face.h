#pragma once
// The polygon element of a mesh: an outer ring of corners (vertex, the edge to the next
// corner, texture coordinates), optional hole rings, a unit normal, a material and a
// symmetry partner. Faces come from Face::facePool and go back through recycle().
//
// Tessellation, triangulation and the drawing of one face live in FaceTessellation.cpp
// and FaceDrawing.cpp; the operations are declared here with the rest of the class.

#include "Base/Edge.h"
#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Base/RareArray.h"
#include "Base/Vertex.h"

#include <cstdint>

class Material;
class GLUtesselator;

// One corner of a ring, held by value. Corner rings are the largest part of a mesh's
// memory (four a quad, at every level), so a corner packs into 28 bytes on 4-byte
// alignment instead of being padded to 32: a quad's ring is 112 bytes, not 128. Its
// pointers may then sit at an address that is 4 mod 8, which x86 reads without fault;
// the compiler refuses a non-const reference bound to a field (copy it instead).
struct __attribute__((packed, aligned(4))) FaceCorner {
    Vertex* vertex = nullptr;
    // From this corner's vertex to the next corner's of the same ring (the last wraps to
    // the first); null until the mesh rebuilds its edges or createRingEdges fills it.
    Edge* edge = nullptr;
    float u = 0.0f;
    float v = 0.0f;
    // Carried and compared with u and v, never sent to GL.
    float w = 0.0f;

    // All five fields equal (pointers identical, floats equal).
    bool operator==(const FaceCorner& o) const
    {
        return vertex == o.vertex && edge == o.edge && u == o.u && v == o.v && w == o.w;
    }
    bool operator!=(const FaceCorner& o) const { return !(*this == o); }
};
static_assert(sizeof(FaceCorner) == 28 && alignof(FaceCorner) == 4, "a corner packs into seven words");

// Face flag bits (bits 0-2 and 7 of flags are Geometry's).
enum FaceFlag : uint8_t {
    FaceSubdivisionMark = 1 << 6, // set on the faces a level was subdivided from
};

class Face : public Geometry {
public:
    TARN_POOLED_CLASS(Face)
    static GeometryPool<Face> facePool;
    // Light grey (0.8, 0.8, 0.8, 1); what a face without a material is drawn with.
    static Material* defaultMaterial;
    // The GLU tessellator every face drawing shares; null until createTessellator.
    static GLUtesselator* polyTessObject;
    // When set, hole-free quads go through the tessellator in draw and drawSmooth.
    static bool tess_quads;

    // Scratch int for algorithms (indices, stamps); 0 after reset.
    int32_t mark = 0;
    // The outer ring, in order.
    GrowArray<FaceCorner> corners;
    // One inner face per hole ring; only its corners (and, for containsPoint, its
    // normal) are used. Out of line: almost no face has a hole, and the 12 bytes it
    // leaves here pack with the normal.
    RareArray<Face> holes;
    // Unit normal, (0, 0, 0) for a degenerate ring; as current as the last computeNormal.
    // Reading it is the face's normal query. Three packed floats rather than a Point3D,
    // which would add a Geometry header for nothing.
    FloatTriple normal;
    // Null means none (the drawing then writes in defaultMaterial).
    Material* material = nullptr;
    // Mirror image under live symmetry; the face itself when it straddles the plane.
    Face* partner = nullptr;

    // ---- Construction and lifetime (constructors never throw; see Point3D)
    Face() noexcept;
    // The same face without room for corners yet, for a caller that gives the ring room of
    // its own (subdivision levels).
    struct WithoutRoom {};
    explicit Face(WithoutRoom) noexcept;
    // One corner per vertex in list order, all texture coordinates 0.
    explicit Face(const GrowArray<Vertex*>& vertices) noexcept;
    // Texture coordinates (0, 0), (0, 1), (1, 1).
    Face(Vertex* a, Vertex* b, Vertex* c) noexcept;
    // Texture coordinates (0, 0), (0, 1), (1, 1), (1, 0).
    Face(Vertex* a, Vertex* b, Vertex* c, Vertex* d) noexcept;
    // Corners, hole rings, material and subdivision mark; no partner, no other flags.
    // Normal and mark are those of a new face.
    Face(const Face& other) noexcept;
    // Takes material, subdivision mark, corners and hole rings; normal, mark, partner and
    // the other flags stay.
    Face& operator=(const Face& other);
    // The same as assignment, taking over the other's lists instead of copying them.
    Face& operator=(Face&& other) noexcept;
    ~Face() override;

    // Clears selected, hidden and the subdivision mark; no partner, the default material,
    // mark 0, normal (0, 0, 0).
    void reset();
    // From another face: corners, hole rings and material; flags, normal, mark and
    // partner stay.
    void copyFrom(const Geometry* other) override;
    // Frees the lists, drops material and partner; a pooled face goes back to facePool.
    void recycle() override;
    int geometryType() const override { return GeometryFace; }

    bool hasSubdivisionMark() const { return flags & FaceSubdivisionMark; }
    void setSubdivisionMark(bool on) { setFlag(FaceSubdivisionMark, on); }

    // ---- Normals
    // Triangles and quads: the unit (c − b) × (a − b) of the first three corners;
    // other rings: computePolygonNormal.
    void computeNormal();
    // Angle-weighted sum of the corner normals of the outer ring, made unit.
    void computePolygonNormal();

    // ---- Corner and edge lookup (outer ring; −1 when absent)
    int vertexIndex(const Vertex* vertex) const;
    int edgeIndex(const Edge* edge) const;
    // The n-th (from 1) corner whose edge is edge; −1 for fewer matches or n < 1.
    int nthEdgeIndex(const Edge* edge, int n) const;
    // The first hole ring with a corner holding the vertex / edge.
    int holeIndexOfVertex(const Vertex* vertex) const;
    int holeIndexOfEdge(const Edge* edge) const;
    // The corner edge offset places after edge around the outer ring; edge itself when it
    // is not a corner edge.
    Edge* edgeAtOffset(Edge* edge, int offset) const;
    // The other face of corner i's edge; null when that edge has fewer than two faces.
    Face* neighbourAtCorner(int i) const;
    // The first face in the edge's face list that is not this face; null when none.
    Face* neighbourAcross(const Edge* edge) const;
    // Same counts and the same vertex and edge pointers, in order, in every ring.
    bool hasSameCorners(const Face& other) const;

    // ---- Building and editing rings
    // Appends a corner (edge null, texture coordinates 0); returns the corner count.
    int appendVertex(Vertex* vertex);
    int appendCorner(Vertex* vertex, Edge* edge);
    // The first matching corner of the outer ring and of every hole ring.
    void replaceVertex(Vertex* oldVertex, Vertex* newVertex);
    void replaceEdge(Edge* oldEdge, Edge* newEdge);
    // Replaces the vertex in this face, the ends of its two edges there, and on through
    // every face reached across those edges. Needs the corner edges.
    void replaceVertexInFan(Vertex* oldVertex, Vertex* newVertex);
    // The first outer corner holding old gets new, and so do the ends of that corner's
    // edge and of the previous corner's edge. Needs the corner edges.
    void replaceCornerVertex(Vertex* oldVertex, Vertex* newVertex);
    // Reverses every ring, keeping each corner's edge leading to the next corner and each
    // corner's texture coordinates; recomputes the normal.
    void reverseWinding();
    // A new edge per outer corner (to the next corner, this face its only face), which
    // becomes that corner's edge. The edges are in no mesh yet.
    PointerArray<Edge> createRingEdges();
    // Sets the changed bit on the face and on every corner vertex of every ring.
    void markChanged();
    // Rotates every ring's vertices about the face centre by the rotation carrying
    // direction from onto direction to.
    void rotateAboutCenter(const Point3D& from, const Point3D& to);

    // ---- Collecting: appends (never clears), outer ring first, then the hole rings.
    // Without keepRepeats an entry already in the list is skipped.
    void collectVertices(GrowArray<Vertex*>& list, bool keepRepeats) const;
    void collectEdges(GrowArray<Edge*>& list, bool keepRepeats) const;
    void collectCorners(GrowArray<FaceCorner>& list, bool keepRepeats) const;
    // The outer ring's vertices, repeats kept.
    void appendOuterVertices(GrowArray<Vertex*>& list) const;

    // ---- Geometry queries
    // Inside the outer ring and inside no hole ring, seen along the normal's dominant
    // axis. Recomputes the normal (and each hole ring's) first.
    bool containsPoint(const Point3D& point);
    // Axis-aligned box of the outer-ring corners; a face without corners leaves both alone.
    void bounds(Point3D& min, Point3D& max) const;
    // Corner count and corner positions to the trace function.
    void dump() const;

    // ---- Edge and face intersection tests (FaceIntersection.cpp). The plane normals are
    // normalised in single precision; |n·d| < 1e-9 counts as parallel (NaN does not).
    // Where the segment from end1 to end2 meets the plane of the first three corners (t from
    // 0 to 1 inclusive; a NaN t passes); false for fewer than 3 corners or a parallel edge.
    bool edgeCrossesPlane(const Edge& edge, Point3D& hit) const;
    // The same for the infinite line through the edge.
    bool edgeLineMeetsPlane(const Edge& edge, Point3D& hit) const;
    // The line through the edge meets the plane of the stored normal through corner 0; the
    // hit takes that point (always, for 3 corners or more) and as mark the side of the first
    // triangle it lies on (0: corners 0-1, 1: 1-2, 2: 2-0, -1: none). True only strictly
    // inside that triangle.
    bool edgeLineHitsTriangle(const Edge& edge, Vertex& hit) const;
    // The segment passes through one of the face's triangles; the hit is that crossing (only
    // meaningful after true). Leaves the outer-ring vertices' marks 0 .. n - 1 and the hole
    // corners numbered on from n, as area does.
    bool isPiercedByEdge(const Edge& edge, Vertex& hit);
    // Distance of other's centre from the plane of the stored normal through this centre.
    float planeDistanceTo(const Face& other) const;

    // ---- Tessellation set-up (FaceTessellation.cpp)
    // Makes the shared drawing tessellator (once) and gives it the flat callbacks.
    static void createTessellator();
    static void setSmoothTessCallbacks();
    static void setFlatTessCallbacks();

    // ---- Drawing one face (FaceDrawing.cpp). A hidden face draws nothing; no colour or
    // material is set unless the name says so. Needs a current GL context.
    void draw() const;
    void drawSmooth() const;
    // Triangles and quads with corner normals blended from the faces across the edges.
    void drawSmoothBlended() const;
    // The outer ring as one GL_POLYGON of positions.
    void drawPolygon() const;
    void drawInColor(const unsigned char* rgb) const;
    void drawInRgb(const float* rgb) const;
    void drawQuadInRgb(const float* rgb) const;
    void drawInCurrentColor() const;
    // One GL vertex for corner k: its texture coordinates, a normal blended from the faces
    // across its two edges (0.4 each) and this face's own (0.2), then its position.
    void sendBlendedCorner(int k) const;

    // ---- Triangulation (FaceTessellation.cpp). Needs no GL context and draws nothing.
    // Appends the tessellation as primitive markers (−1 fan, −2 strip, −3 triangles,
    // −4 line loop) each followed by the vertex marks of that primitive. A ring the
    // tessellator cannot process (self-crossing, non-finite) records nothing.
    void recordTessellation(GrowArray<int>& list) const;
    // Appends the triangles as triples of corner-vertex marks in the face's winding; the
    // caller numbers the marks first. Falls back to a fan over the outer ring when the
    // tessellator gives nothing.
    void triangleIndices(GrowArray<int>& list) const;
    // Area of the face less its holes. Leaves the outer-ring vertices' marks 0 .. n − 1
    // and the hole-ring ones numbered on from n.
    float area();
    // Appends one three-vertex face per triangle (texture coordinates (0,0), (0,1), (1,1)).
    // Renumbers the corner vertices' marks as area does.
    void appendTriangleFaces(GrowArray<Face>& faces);
    bool isLargerThan(Face& other);
    // Adds normal × area to every outer corner vertex whose mark is stamp; keeps marks.
    void addAreaWeightedNormal(int stamp) const;
    // Each corner vertex's normal becomes the unit sum of normal × area of its faces.
    void recomputeCornerVertexNormals();
    // Flood fill from this face over faces met at corners whose vertex carries
    // vertexStamp; each face found gets faceStamp as its mark and goes into list.
    void collectFacesAtMarkedVertices(GrowArray<Face*>& list, int vertexStamp, int faceStamp);

private:
    void releaseLists();
    // Area from the face's own corners, marks untouched.
    float measureArea() const;
};

// Memory per subdivision level face depends on it: keep the face within 80 bytes.
static_assert(sizeof(Face) <= 80, "Face grew past 80 bytes");

// The average of the outer-ring corner positions; (0, 0, 0) without corners.
void setToFaceCenter(Point3D& point, const Face* face);
// The unit sum of the faces' stored normals, leaning on the last face while the sum is
// shorter than 0.001, (0, 1, 0) when that does not help; (0, 0, 0) for an empty list.
void setAverageFaceNormal(Point3D& point, const GrowArray<Face*>& faces);
// A unit direction standing for the edges' normal: the stored normals of both faces of every
// two-face edge, plus, for every other edge after the first edge with a face count not 2,
// the unit cross product of its direction with that first one's; the last such product is
// added when the sum is shorter than 0.001. (0, 0, 0) when nothing remains.
void setAverageEdgeNormal(Point3D& point, const GrowArray<Edge*>& edges);
// The point the three face planes share, each plane through its face's first corner and
// moved by offset along its freshly computed normal (the faces keep the new normals).
// (0, 0, 0) when the planes meet in no single point or a face has no corner.
void intersectThreeFacePlanes(FloatTriple& result, Face* a, Face* b, Face* c, float offset);
// Axis-aligned box of the outer-ring corners of every listed face, started from the first
// corner met; without any corner (an empty list) min and max are left alone.
void getFaceListBounds(const GrowArray<Face*>& faces, Point3D& min, Point3D& max);
// Sorts by increasing area (quicksort, random pivot).
void sortFacesByArea(GrowArray<Face*>& faces);
