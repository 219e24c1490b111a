/*
 * Builds, edits and measures a mesh face, held as an outer ring of corners plus hole rings that
 * are faces themselves. A corner pairs a vertex with the edge leading to the next corner, so edits
 * that change one often have to keep the other in step. The normal is a stored value: moving or
 * replacing vertices leaves it stale until computeNormal runs, while reversing the winding and the
 * point test refresh it themselves. The averaging functions read the stored normals of the faces
 * they are given. Ring helpers local to the file serve outer and hole rings alike.
 */
#include "Base/Face.h"

#include "Base/FormatString.h"
#include "Base/Material.h"
#include "Base/Matrix4D.h"
#include "Base/UnitVector.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

// The pool first, then the default material: both live for the whole run.
GeometryPool<Face> Face::facePool;
namespace {
const float defaultFaceColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
}
Material* Face::defaultMaterial = new Material(defaultFaceColour);
TARN_POOLED_NEW_IMPL(Face, Face::facePool)

namespace {

void appendCornerTo(GrowArray<FaceCorner>& ring, Vertex* vertex, Edge* edge, float u, float v)
{
    FaceCorner c;
    c.vertex = vertex;
    c.edge = edge;
    c.u = u;
    c.v = v;
    ring.append(c);
}

// Corner j takes the vertex and texture coordinates of corner n − 1 − j and the edge
// that now leads to corner j + 1.
void reverseRing(GrowArray<FaceCorner>& ring)
{
    const int n = ring.count;
    if (n < 2)
        return;
    // The reversal reads from a copy because the loop overwrites corners it would still need.
    GrowArray<FaceCorner> copy;
    copy.reserve(n);
    for (int j = 0; j < n; j++)
        copy.append(ring.data[n - 1 - j]);
    for (int j = 0; j < n; j++) {
        FaceCorner& c = ring.data[j];
        const FaceCorner& from = copy.data[j];
        c.vertex = from.vertex;
        c.u = from.u;
        c.v = from.v;
        c.w = from.w;
        // A corner's edge leads to the next corner, so edges shift by one against the vertices.
        // The ring A, B, C with edges ab, bc, ca becomes C, B, A with bc, ab, ca.
        c.edge = copy.data[(j + 1) % n].edge;
    }
}

int firstVertexIndex(const GrowArray<FaceCorner>& ring, const Vertex* vertex)
{
    for (int i = 0; i < ring.count; i++)
        if (ring.data[i].vertex == vertex)
            return i;
    return -1;
}

int firstEdgeIndex(const GrowArray<FaceCorner>& ring, const Edge* edge)
{
    for (int i = 0; i < ring.count; i++)
        if (ring.data[i].edge == edge)
            return i;
    return -1;
}

// Compares position by position, so the same loop begun at another corner counts as different.
// Texture coordinates play no part.
bool sameRing(const GrowArray<FaceCorner>& a, const GrowArray<FaceCorner>& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; i++)
        if (a.data[i].vertex != b.data[i].vertex || a.data[i].edge != b.data[i].edge)
            return false;
    return true;
}

// Crossing count of a ray from the point towards +b, in the plane that the normal's
// dominant axis picks; the half-open straddle test counts a ring vertex on the ray once
// when the ring passes through it and zero or two times at a turning point.
bool ringContains(const GrowArray<FaceCorner>& ring, const Point3D& normal, const Point3D& point)
{
    // Dropping the axis where the normal is largest keeps the projected ring from collapsing into
    // a line. A normal of (0, 0, 1) leaves x and y.
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    int axisA, axisB;
    if (nx >= ny && nx >= nz) {
        axisA = 1;
        axisB = 2;
    } else if (ny >= nx && ny >= nz) {
        axisA = 0;
        axisB = 2;
    } else {
        axisA = 0;
        axisB = 1;
    }
    auto coord = [](const Point3D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    const float pa = coord(point, axisA), pb = coord(point, axisB);
    const int n = ring.count;
    int crossings = 0;
    for (int i = 0; i < n; i++) {
        const Vertex* P = ring.data[i].vertex;
        const Vertex* Q = ring.data[(i + 1) % n].vertex;
        const float Pa = coord(*P, axisA), Pb = coord(*P, axisB);
        const float Qa = coord(*Q, axisA), Qb = coord(*Q, axisB);
        // Skips edges that lie wholly to one side of the ray or wholly below the point. With pa =
        // 2, an edge running from 0 to 2 along axis A is kept and the next, from 2 to 4, is
        // skipped, so the shared vertex counts once.
        if ((pa > Pa && pa > Qa) || (pa <= Pa && pa <= Qa) || (pb > Pb && pb > Qb))
            continue;
        // One end is below the point, so the edge's height at pa decides. For an edge from (0, 0)
        // to (4, 2) and the point (2, 0.5), that height is 1, above 0.5, and the crossing counts.
        // With both ends at or above the point the ray surely meets the edge.
        if (Pb < pb || Qb < pb) {
            float d = Qa - Pa;
            if (d == 0.0f)
                d = 0.001f;
            if (pb <= Pb + (Qb - Pb) / d * (pa - Pa))
                crossings++;
        } else {
            crossings++;
        }
    }
    // An odd number of crossings means inside.
    return crossings & 1;
}

} // namespace

// ---- Construction and lifetime

Face::Face() noexcept
{
    corners.reserveExactly(4);
    reset();
}

// What reset gives a new face: its flags start clear (but the pooled bit) and its other
// fields at their defaults, so only the material is left to set.
Face::Face(WithoutRoom) noexcept : material(defaultMaterial) {}

Face::Face(const GrowArray<Vertex*>& vertices) noexcept
{
    corners.reserveExactly(vertices.count);
    reset();
    for (int i = 0; i < vertices.count; i++)
        appendCornerTo(corners, vertices.data[i], nullptr, 0.0f, 0.0f);
}

Face::Face(Vertex* a, Vertex* b, Vertex* c) noexcept
{
    corners.reserveExactly(3);
    reset();
    // Edges start null. The texture coordinates are corners of the unit square, in ring order; the
    // face of four vertices adds the remaining one, (1, 0).
    appendCornerTo(corners, a, nullptr, 0.0f, 0.0f);
    appendCornerTo(corners, b, nullptr, 0.0f, 1.0f);
    appendCornerTo(corners, c, nullptr, 1.0f, 1.0f);
}

Face::Face(Vertex* a, Vertex* b, Vertex* c, Vertex* d) noexcept
{
    corners.reserveExactly(4);
    reset();
    appendCornerTo(corners, a, nullptr, 0.0f, 0.0f);
    appendCornerTo(corners, b, nullptr, 0.0f, 1.0f);
    appendCornerTo(corners, c, nullptr, 1.0f, 1.0f);
    appendCornerTo(corners, d, nullptr, 1.0f, 0.0f);
}

Face::Face(const Face& other) noexcept : Geometry(other)
{
    // The Geometry copy leaves only the pooled bit; the normal starts at (0, 0, 0).
    corners.assign(other.corners);
    holes.assign(other.holes);
    material = other.material;
    // The partner is not inherited, or two faces would claim the same one.
    partner = nullptr;
    setSubdivisionMark(other.hasSubdivisionMark());
}

// Copies material, subdivision mark and both lists. The partner, the mark and the stored normal
// stay this face's own, so the normal has to be computed again if the new corners lie elsewhere.
Face& Face::operator=(const Face& other)
{
    if (this == &other)
        return *this;
    material = other.material;
    setSubdivisionMark(other.hasSubdivisionMark());
    // Equal counts are overwritten in place, which spares a new buffer.
    if (corners.count == other.corners.count) {
        for (int i = 0; i < corners.count; i++)
            corners.data[i] = other.corners.data[i];
    } else {
        corners.assign(other.corners);
    }
    if (holes.count == other.holes.count) {
        for (int i = 0; i < holes.count; i++)
            holes.data[i] = other.holes.data[i];
    } else {
        holes.assign(other.holes);
    }
    return *this;
}

Face& Face::operator=(Face&& other) noexcept
{
    if (this == &other)
        return *this;
    material = other.material;
    setSubdivisionMark(other.hasSubdivisionMark());
    corners = std::move(other.corners);
    holes = std::move(other.holes);
    return *this;
}

Face::~Face()
{
    releaseLists();
    material = nullptr;
    partner = nullptr;
}

void Face::releaseLists()
{
    corners.clear();
    holes.clear();
}

// Leaves the corner and hole lists alone, which lets the constructors reserve room before calling
// it.
void Face::reset()
{
    setFlag(GeomSelected, false);
    setFlag(GeomHidden, false);
    setFlag(FaceSubdivisionMark, false);
    partner = nullptr;
    material = defaultMaterial;
    mark = 0;
    normal.set(0.0f, 0.0f, 0.0f);
}

// Takes corners, holes and material only. Flags, partner, mark and normal keep their values, and a
// null, a non-face or the face itself changes nothing.
void Face::copyFrom(const Geometry* other)
{
    if (!other || other == this || other->geometryType() != GeometryFace)
        return;
    const Face* f = static_cast<const Face*>(other);
    // One buffer of the size needed (the one held when it is room enough), not one per
    // doubling: records copy every face of a mesh.
    const int n = f->corners.count;
    if (n > 0 && corners.room() >= n)
        corners.count = 0;
    else
        corners.reserveExactly(n);
    for (int i = 0; i < n; i++)
        corners.data[corners.count++] = f->corners.data[i];
    holes.clear();
    for (int h = 0; h < f->holes.count; h++) {
        holes.append(Face());
        // Each hole is a face, so the same copy fills it in place, with any holes of its own.
        holes.last().copyFrom(&f->holes.data[h]);
    }
    material = f->material;
}

void Face::recycle()
{
    releaseLists();
    material = nullptr;
    partner = nullptr;
    facePool.giveBack(this);
}

// ---- Normals

void Face::computeNormal()
{
    // Only the first three corners count, so the fourth of a bent quad has no say. For a (0, 0,
    // 0), b (1, 0, 0) and c (1, 1, 0) the result is (0, 0, 1): the normal points to the side from
    // which the ring runs anticlockwise.
    if (corners.count == 3 || corners.count == 4) {
        // (c − b) × (a − b), made unit.
        const Point3D& a = *corners.data[0].vertex;
        const Point3D& b = *corners.data[1].vertex;
        const Point3D& c = *corners.data[2].vertex;
        const float ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
        const float vx = a.x - b.x, vy = a.y - b.y, vz = a.z - b.z;
        setUnitVector(normal, uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    } else {
        computePolygonNormal();
    }
}

void Face::computePolygonNormal()
{
    const int n = corners.count;
    Point3D sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; i++) {
        const Point3D& p0 = *corners.data[i].vertex;
        const Point3D& p1 = *corners.data[(i + 1) % n].vertex;
        const Point3D& p2 = *corners.data[(i + 2) % n].vertex;
        Point3D a = p2 - p1;
        Point3D b = p0 - p1;
        // The weight is the cosine of the corner's angle plus 1: near 2 for a spike, 1 for a right
        // angle, near 0 for a nearly straight corner, whose cross product is unreliable. A reflex
        // corner counts against the rest: an L shape has five right-angled corners one way and one
        // the other, so the sum still points the right way.
        float weight = Point3D::dot(a.normalized(), b.normalized()) + 1.0f;
        sum = sum + Point3D::normalized(Point3D::cross(a, b)) * weight;
    }
    normal = sum.normalized();
}

void setAverageFaceNormal(Point3D& point, const GrowArray<Face*>& faces)
{
    if (faces.count == 0) {
        point.set(0.0f, 0.0f, 0.0f);
        return;
    }
    Point3D sum(0.0f, 0.0f, 0.0f);
    // Reads the stored normals, so computeNormal must have run on these faces since their vertices
    // last moved.
    for (int i = 0; i < faces.count; i++)
        sum = sum + faces.data[i]->normal;
    // Faces that cancel out (two sides of a sheet): lean on the last one.
    const Point3D& last = faces.last()->normal;
    int added = 0;
    // For (0, 0, 1) and (0, 0, -1) the sum is zero and one round gives (0, 0, -1). If the last
    // normal is itself zero, adding it never helps, so after 100 rounds the result is set to (0,
    // 1, 0).
    while (double(sum.length()) < 0.001) {
        if (added == 100) {
            sum.set(0.0f, 1.0f, 0.0f);
            break;
        }
        sum = sum + last;
        added++;
    }
    point = sum.normalized();
}

void setAverageEdgeNormal(Point3D& point, const GrowArray<Edge*>& edges)
{
    Point3D sum(0.0f, 0.0f, 0.0f);
    for (const Edge* e : edges)
        if (e->faces.count == 2)
            sum = sum + e->faces.data[0]->normal + e->faces.data[1]->normal;
    // Border and wire edges: each later one crossed with the first of them.
    const Edge* first = nullptr;
    Point3D lastCross(0.0f, 0.0f, 0.0f);
    for (const Edge* e : edges) {
        if (e->faces.count == 2)
            continue;
        // One direction alone gives no normal, so the first such edge only serves as the partner
        // of the later ones.
        if (!first) {
            first = e;
            continue;
        }
        // The sign follows the stored directions of both edges: (0, 1, 0) crossed with a first
        // edge of (1, 0, 0) gives (0, 0, -1), and turning either edge round flips it.
        lastCross = Point3D::cross(e->direction(), first->direction());
        sum = sum + Point3D::normalized(lastCross);
    }
    // Crossings that cancel (a closed border): lean on the last one.
    const double x = sum.x, y = sum.y, z = sum.z;
    if (float(std::sqrt(x * x + y * y + z * z)) < 0.001f)
        sum = sum + lastCross;
    point = Point3D::normalized(sum);
}

// ---- Lookup

int Face::vertexIndex(const Vertex* vertex) const { return firstVertexIndex(corners, vertex); }

int Face::edgeIndex(const Edge* edge) const { return firstEdgeIndex(corners, edge); }

int Face::nthEdgeIndex(const Edge* edge, int n) const
{
    // n counts from 1, for an edge that the ring passes more than once.
    if (n < 1)
        return -1;
    int found = 0;
    for (int i = 0; i < corners.count; i++)
        if (corners.data[i].edge == edge && ++found == n)
            return i;
    return -1;
}

int Face::holeIndexOfVertex(const Vertex* vertex) const
{
    for (int h = 0; h < holes.count; h++)
        if (firstVertexIndex(holes.data[h].corners, vertex) >= 0)
            return h;
    return -1;
}

int Face::holeIndexOfEdge(const Edge* edge) const
{
    for (int h = 0; h < holes.count; h++)
        if (firstEdgeIndex(holes.data[h].corners, edge) >= 0)
            return h;
    return -1;
}

Edge* Face::edgeAtOffset(Edge* edge, int offset) const
{
    const int k = edgeIndex(edge);
    // An edge outside the outer ring is returned unchanged, not as null.
    if (k < 0)
        return edge;
    const int n = corners.count;
    // Brings a negative offset into 1..n before the sum. With five corners, k = 1 and offset -7,
    // this gives 5 - 2 = 3, and (3 + 1) % 5 is 4, the same as six steps back from 0. The 64-bit
    // sum keeps a large offset from overflowing.
    if (offset < 0)
        offset = n + offset % n;
    return corners.data[int((int64_t(offset) + k) % n)].edge;
}

Face* Face::neighbourAcross(const Edge* edge) const
{
    for (Face* f : edge->faces)
        if (f != this)
            return f;
    return nullptr;
}

Face* Face::neighbourAtCorner(int i) const
{
    if (i < 0 || i >= corners.count)
        return nullptr;
    const Edge* edge = corners.data[i].edge;
    if (!edge || edge->faces.count < 2)
        return nullptr;
    // Looks at the first two faces of the edge only; where more meet, the others are never
    // returned.
    return edge->faces.data[0] == this ? edge->faces.data[1] : edge->faces.data[0];
}

bool Face::hasSameCorners(const Face& other) const
{
    if (holes.count != other.holes.count || !sameRing(corners, other.corners))
        return false;
    for (int h = 0; h < holes.count; h++)
        if (!sameRing(holes.data[h].corners, other.holes.data[h].corners))
            return false;
    return true;
}

// ---- Editing

int Face::appendVertex(Vertex* vertex)
{
    appendCornerTo(corners, vertex, nullptr, 0.0f, 0.0f);
    // The new number of corners, one more than the index of the corner just added.
    return corners.count;
}

int Face::appendCorner(Vertex* vertex, Edge* edge)
{
    appendCornerTo(corners, vertex, edge, 0.0f, 0.0f);
    return corners.count;
}

// Changes the first match in the outer ring and in each hole ring; further repeats within a ring
// stay. The edges still end at the old vertex, so the caller has to update those.
void Face::replaceVertex(Vertex* oldVertex, Vertex* newVertex)
{
    int i = firstVertexIndex(corners, oldVertex);
    if (i >= 0)
        corners.data[i].vertex = newVertex;
    for (int h = 0; h < holes.count; h++) {
        GrowArray<FaceCorner>& ring = holes.data[h].corners;
        i = firstVertexIndex(ring, oldVertex);
        if (i >= 0)
            ring.data[i].vertex = newVertex;
    }
}

void Face::replaceEdge(Edge* oldEdge, Edge* newEdge)
{
    int i = firstEdgeIndex(corners, oldEdge);
    if (i >= 0)
        corners.data[i].edge = newEdge;
    for (int h = 0; h < holes.count; h++) {
        GrowArray<FaceCorner>& ring = holes.data[h].corners;
        i = firstEdgeIndex(ring, oldEdge);
        if (i >= 0)
            ring.data[i].edge = newEdge;
    }
}

// Replaces the vertex here and in the faces reached from here across edges at that vertex. Faces
// that touch the vertex without being linked through such edges keep the old one.
void Face::replaceVertexInFan(Vertex* oldVertex, Vertex* newVertex)
{
    const int i = firstVertexIndex(corners, oldVertex);
    // Equal vertices must stop here: every face would go on holding the old vertex and the
    // recursion would not end.
    if (i < 0 || oldVertex == newVertex)
        return;
    const int n = corners.count;
    corners.data[i].vertex = newVertex;
    Edge* e1 = corners.data[i].edge;
    // The edge of the corner before leads into this vertex, so together with the corner's own edge
    // both ring edges that touch it are corrected.
    Edge* e0 = corners.data[(i + n - 1) % n].edge;
    if (e1)
        e1->replaceEnd(oldVertex, newVertex);
    if (e0)
        e0->replaceEnd(oldVertex, newVertex);
    // A face that no longer holds old stops at once, so the walk ends with the fan.
    for (Edge* e : {e1, e0}) {
        if (!e)
            continue;
        for (int f = 0; f < e->faces.count; f++)
            if (e->faces.data[f] != this)
                e->faces.data[f]->replaceVertexInFan(oldVertex, newVertex);
    }
}

// Changes this face and its two edges at the corner but does not go on to the neighbours. They
// still name the old vertex while the shared edges already end at the new one.
void Face::replaceCornerVertex(Vertex* oldVertex, Vertex* newVertex)
{
    const int i = firstVertexIndex(corners, oldVertex);
    if (i < 0)
        return;
    const int n = corners.count;
    corners.data[i].vertex = newVertex;
    if (Edge* e = corners.data[i].edge)
        e->replaceEnd(oldVertex, newVertex);
    if (Edge* e = corners.data[(i + n - 1) % n].edge)
        e->replaceEnd(oldVertex, newVertex);
}

void Face::reverseWinding()
{
    reverseRing(corners);
    for (int h = 0; h < holes.count; h++)
        reverseRing(holes.data[h].corners);
    // The stored normal points to the old side until it is worked out again from the turned ring.
    computeNormal();
}

// Makes one new edge per outer corner, listing this face alone, and hands them to the caller. Edge
// pointers already in the corners are overwritten without being freed or told, and hole rings get
// no edges.
PointerArray<Edge> Face::createRingEdges()
{
    PointerArray<Edge> edges;
    const int n = corners.count;
    for (int i = 0; i < n; i++) {
        Edge* e = new Edge(corners.data[i].vertex, corners.data[(i + 1) % n].vertex);
        e->faces.append(this);
        corners.data[i].edge = e;
        edges.append(e);
    }
    return edges;
}

void Face::markChanged()
{
    setChanged(true);
    for (int i = 0; i < corners.count; i++)
        corners.data[i].vertex->setChanged(true);
    for (int h = 0; h < holes.count; h++) {
        const GrowArray<FaceCorner>& ring = holes.data[h].corners;
        for (int i = 0; i < ring.count; i++)
            ring.data[i].vertex->setChanged(true);
    }
}

void Face::rotateAboutCenter(const Point3D& from, const Point3D& to)
{
    // Each vertex once: a ring that passes a vertex twice must not turn it twice.
    GrowArray<Vertex*> vertices;
    // A fresh stamp tells visited vertices apart without a pass to clear their marks first. The
    // vertices' earlier marks are lost.
    const int stamp = getUniqueLargeInt();
    auto gather = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++) {
            Vertex* v = ring.data[i].vertex;
            if (v->mark != stamp) {
                v->mark = stamp;
                vertices.append(v);
            }
        }
    };
    gather(corners);
    for (int h = 0; h < holes.count; h++)
        gather(holes.data[h].corners);
    Point3D center;
    // The center comes from the outer ring alone. It is moved to the origin for the turn and back
    // afterwards, so the face turns in place; the stored normal is not updated.
    setToFaceCenter(center, this);
    translatePoints(vertices, -center);
    rotatePointsOnto(vertices, from, to);
    translatePoints(vertices, center);
}

// ---- Collecting

void Face::collectVertices(GrowArray<Vertex*>& list, bool keepRepeats) const
{
    // The repeat check covers everything already in the list, entries from before the call
    // included, so several faces can gather into one list without doubles. It searches the list
    // for every corner, which grows slow on long lists.
    auto add = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++)
            if (keepRepeats || !list.contains(ring.data[i].vertex))
                list.append(ring.data[i].vertex);
    };
    add(corners);
    for (int h = 0; h < holes.count; h++)
        add(holes.data[h].corners);
}

void Face::collectEdges(GrowArray<Edge*>& list, bool keepRepeats) const
{
    auto add = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++)
            if (keepRepeats || !list.contains(ring.data[i].edge))
                list.append(ring.data[i].edge);
    };
    add(corners);
    for (int h = 0; h < holes.count; h++)
        add(holes.data[h].corners);
}

void Face::collectCorners(GrowArray<FaceCorner>& list, bool keepRepeats) const
{
    auto add = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++)
            if (keepRepeats || !list.contains(ring.data[i]))
                list.append(ring.data[i]);
    };
    add(corners);
    for (int h = 0; h < holes.count; h++)
        add(holes.data[h].corners);
}

void Face::appendOuterVertices(GrowArray<Vertex*>& list) const
{
    for (int i = 0; i < corners.count; i++)
        list.append(corners.data[i].vertex);
}

// ---- Geometry queries

void setToFaceCenter(Point3D& point, const Face* face)
{
    const int n = face->corners.count;
    if (n == 0) {
        point.set(0.0f, 0.0f, 0.0f);
        return;
    }
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (int i = 0; i < n; i++) {
        const Vertex* v = face->corners.data[i].vertex;
        sx += v->x;
        sy += v->y;
        sz += v->z;
    }
    // This is the mean of the corners, not the centroid of the area, so crowded corners pull it
    // towards them: a square from (0, 0) to (2, 2) with an extra corner at (1, 0) has its center
    // at y = 4 / 5, not 1.
    const float factor = float(1.0 / double(n));
    point.set(sx * factor, sy * factor, sz * factor);
}

// Inside the outer ring and outside every hole. The test works on a projection along one axis, so
// a point off the face's plane can count as contained. It overwrites the stored normals of the
// face and of the holes it tests.
bool Face::containsPoint(const Point3D& point)
{
    computeNormal();
    if (!ringContains(corners, normal, point))
        return false;
    for (int h = 0; h < holes.count; h++) {
        Face& ring = holes.data[h];
        ring.computeNormal();
        if (ringContains(ring.corners, ring.normal, point))
            return false;
    }
    return true;
}

namespace {
void growBox(const GrowArray<FaceCorner>& ring, Point3D& min, Point3D& max)
{
    for (int i = 0; i < ring.count; i++) {
        const Vertex* v = ring.data[i].vertex;
        min.set(minOf(min.x, v->x), minOf(min.y, v->y), minOf(min.z, v->z));
        max.set(maxOf(max.x, v->x), maxOf(max.y, v->y), maxOf(max.z, v->z));
    }
}
} // namespace

// Hole rings are not looked at. When no face has a corner, min and max keep what the caller put
// there.
void getFaceListBounds(const GrowArray<Face*>& faces, Point3D& min, Point3D& max)
{
    int first = 0;
    // The box has to start from a real vertex, so leading faces without corners are passed over;
    // later ones simply add nothing.
    while (first < faces.count && faces.data[first]->corners.count == 0)
        first++;
    if (first == faces.count)
        return;
    min.set(*faces.data[first]->corners.data[0].vertex);
    max.set(min);
    for (int f = first; f < faces.count; f++)
        growBox(faces.data[f]->corners, min, max);
}

void Face::bounds(Point3D& min, Point3D& max) const
{
    // With no corner to start from, min and max are left as they were, so the caller must set them
    // beforehand or check for corners.
    if (corners.count == 0)
        return;
    min.set(*corners.data[0].vertex);
    max.set(min);
    growBox(corners, min, max);
}

void Face::dump() const
{
    debugPrint("FACE: %i verts", corners.count);
    for (int i = 0; i < corners.count; i++) {
        const Vertex* v = corners.data[i].vertex;
        debugPrint("Vertex: %f, %f, %f", double(v->x), double(v->y), double(v->z));
    }
}
