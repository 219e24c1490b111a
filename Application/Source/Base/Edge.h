#pragma once
// The mesh edge: two end vertices (direction end2 − end1) and the faces on either side,
// with the segment geometry that tools and shape operations measure edges with.

#include "Base/Vertex.h"

class Face;

// Edge flag bits in flags (bits 0-2 and 7 are Geometry's).
enum EdgeFlag : uint8_t {
    EdgeCreased = 1 << 3,         // sharp for the subdivision
    EdgeBoundary = 1 << 5,        // at most one face
    EdgeSubdivisionMark = 1 << 6, // marked by the subdivision, as faces are
};
// Edge flag bits in flags2.
enum EdgeFlag2 : uint8_t {
    EdgeDiagonal = 1 << 0, // made by triangulating a face
    EdgeSeam = 1 << 3,     // texture seam
};

class Edge : public Geometry {
public:
    TARN_POOLED_CLASS(Edge)
    static GeometryPool<Edge> edgePool;

    int32_t mark = 0;
    Vertex* end1 = nullptr;
    Vertex* end2 = nullptr;
    // Two faces for an interior edge, one on a boundary; not owned.
    PointerArray<Face> faces;

    Edge() noexcept {}
    Edge(Vertex* a, Vertex* b) noexcept : end1(a), end2(b) {}
    Edge(const Edge&) = delete;
    Edge& operator=(const Edge&) = delete;
    ~Edge() override;

    // Frees the face list; a pooled edge goes back to edgePool.
    void recycle() override;
    // From another edge: ends, faces (in order), mark, the diagonal bit and the subdivision
    // mark. Crease, boundary, seam, selected and hidden stay as they were.
    void copyFrom(const Geometry* other) override;
    int geometryType() const override { return GeometryEdge; }

    bool isCreased() const { return flags & EdgeCreased; }
    void setCreased(bool on) { setFlag(EdgeCreased, on); }
    bool isBoundary() const { return flags & EdgeBoundary; }
    void setBoundary(bool on) { setFlag(EdgeBoundary, on); }
    bool hasSubdivisionMark() const { return flags & EdgeSubdivisionMark; }
    void setSubdivisionMark(bool on) { setFlag(EdgeSubdivisionMark, on); }
    bool isDiagonal() const { return flags2 & EdgeDiagonal; }
    void setDiagonal(bool on) { setFlag2(EdgeDiagonal, on); }
    bool isSeam() const { return flags2 & EdgeSeam; }
    void setSeam(bool on) { setFlag2(EdgeSeam, on); }

    // Same ends in the same order and the same face pointers in the same order.
    bool operator==(const Edge& other) const;
    bool operator!=(const Edge& other) const { return !(*this == other); }
    // Joins the same two vertices, in either order.
    bool hasSameEnds(const Edge& other) const;
    // Whether v is one of the ends, and the end across from v (end1 for anything but end1).
    bool hasEnd(const Vertex* v) const { return end1 == v || end2 == v; }
    // True when the edge runs between a and b, in either direction.
    bool joins(const Vertex* a, const Vertex* b) const
    {
        return (end1 == a && end2 == b) || (end1 == b && end2 == a);
    }
    // True when the two edges have an end vertex in common.
    bool sharesEndWith(const Edge& other) const { return hasEnd(other.end1) || hasEnd(other.end2); }
    Vertex* otherEnd(const Vertex* v) const { return end1 == v ? end2 : end1; }
    // Each end equal to oldEnd becomes newEnd (both, when both were oldEnd).
    void replaceEnd(Vertex* oldEnd, Vertex* newEnd);
    // Appends face; no duplicate check.
    void addFace(Face* face) { faces.append(face); }

    // Direction end2 − end1.
    Point3D direction() const { return *end2 - *end1; }

    // Shortest distance between this segment and other, or −1 when either has zero length
    // (nothing is written then). The closest points are written when given; direction
    // gets the unit vector from this edge's point to the other's, but only when the closest
    // points lie inside both segments.
    float distanceToEdge(const Edge& other, Point3D& direction, Point3D* closestThis = nullptr,
                         Point3D* closestOther = nullptr) const;
};

// Distance from p to the infinite line through the edge.
float pointToLineDistance(const Point3D& p, const Edge& edge);
// Distance from p to the edge segment; the nearest point of the segment goes to closest
// when given.
float pointToEdgeDistance(const Point3D& p, const Edge& edge, Point3D* closest = nullptr);
// Where the line through the edge meets the plane (normal, point); false when parallel
// (hit is left alone then).
bool intersectEdgeLineWithPlane(const Point3D& planeNormal, const Point3D& planePoint, const Edge& edge,
                                Point3D& hit);
// Where the line through start and end meets the plane through k1, k2, k3; false when
// parallel or when the three points do not span a plane (hit is left alone then).
bool intersectLineWithPlane(const Point3D& start, const Point3D& end, const Point3D& k1, const Point3D& k2,
                            const Point3D& k3, Point3D& hit);

// Reorders the edges in place into connected chains: open chains first, each walked from
// an end, then closed loops. At a vertex with more than two listed edges the walk follows
// the first or second of them; the others start chains of their own. Uses the marks of the
// edges and of their end vertices (afterwards: edges 1, vertices their collection index).
void sortEdgesIntoChain(GrowArray<Edge*>& edges);
