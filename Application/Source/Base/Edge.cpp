/*
 * Keeps an edge's links to its ends and faces, measures distances from points and other edges to
 * it, meets lines with planes and orders loose edges into chains. The segment distance first
 * solves for the closest points of the two infinite lines and falls back to four point-to-segment
 * distances when either point lies outside its segment. Both plane functions share one unit normal
 * and one parallel test. The chain sort is the only part that uses marks as working storage, on
 * the edges and their end vertices, so marks held from earlier work are lost there.
 */
#include "Base/Edge.h"

#include <cmath>

GeometryPool<Edge> Edge::edgePool;
TARN_POOLED_NEW_IMPL(Edge, Edge::edgePool)

Edge::~Edge()
{
    faces.clear();
    end1 = end2 = nullptr;
}

void Edge::recycle()
{
    faces.clear();
    end1 = end2 = nullptr;
    edgePool.giveBack(this);
}

void Edge::copyFrom(const Geometry* other)
{
    if (!other || other->geometryType() != GeometryEdge || other == this)
        return;
    const Edge* e = static_cast<const Edge*>(other);
    end1 = e->end1;
    end2 = e->end2;
    faces.clear();
    for (int i = 0; i < e->faces.count; i++)
        faces.append(e->faces.data[i]);
    mark = e->mark;
    // Only the one copied bit is replaced and the rest stay this edge's own: a seam edge (8) that
    // copies a diagonal one (1) ends with 9.
    flags2 = uint8_t((flags2 & ~EdgeDiagonal) | (e->flags2 & EdgeDiagonal));
    flags = uint8_t((flags & ~EdgeSubdivisionMark) | (e->flags & EdgeSubdivisionMark));
}

bool Edge::operator==(const Edge& other) const
{
    if (end1 != other.end1 || end2 != other.end2 || faces.count != other.faces.count)
        return false;
    for (int i = 0; i < faces.count; i++)
        if (faces.data[i] != other.faces.data[i])
            return false;
    return true;
}

bool Edge::hasSameEnds(const Edge& other) const
{
    return joins(other.end1, other.end2);
}

void Edge::replaceEnd(Vertex* oldEnd, Vertex* newEnd)
{
    if (end1 == oldEnd)
        end1 = newEnd;
    if (end2 == oldEnd)
        end2 = newEnd;
}

namespace {
// A plane normal made unit length: the sum of squares in float, the reciprocal root in
// double narrowed to float; (0, 0, 0) when the sum is not positive.
Point3D unitPlaneNormal(const Point3D& n)
{
    float sum = n.x * n.x + n.y * n.y + n.z * n.z;
    // Written as a negation so that a NaN sum also gives the zero vector.
    if (!(sum > 0.0f))
        return Point3D(0.0f, 0.0f, 0.0f);
    float f = float(1.0 / std::sqrt(double(sum)));
    return n * f;
}

// Parallel when |w| < 1e-9; a NaN w is not parallel.
bool isParallel(float w) { return double(std::fabs(w)) < 1e-9; }

float floatLength(const Point3D& v) { return std::sqrt(Point3D::dot(v, v)); }

// Squares summed and the root taken in double, narrowed to float.
float doubleLength(const Point3D& v)
{
    return float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
}
} // namespace

float pointToLineDistance(const Point3D& p, const Edge& edge)
{
    Point3D d = *edge.end2 - *edge.end1;
    Point3D w = p - *edge.end1;
    float dl = floatLength(d);
    if (dl == 0.0f)
        dl = 1e-9f;
    // The cross product's length is the area of the parallelogram on d and w, and dividing by the
    // base leaves its height: d (2, 0, 0) and w (1, 3, 0) give 6 / 2 = 3.
    return floatLength(Point3D::cross(d, w)) / dl;
}

float pointToEdgeDistance(const Point3D& p, const Edge& edge, Point3D* closest)
{
    float lineDistance = pointToLineDistance(p, edge);
    const Point3D& a = *edge.end1;
    const Point3D& b = *edge.end2;
    Point3D d = b - a;
    float m = Point3D::dot(d, d);
    Point3D u = unitPlaneNormal(d);
    // Since u has unit length, s is a distance along the edge and is compared with the edge's
    // length, not with 1. For an edge from (0, 0, 0) to (4, 0, 0) and p (6, 3, 0), s is 6, beyond
    // 4, so the nearer end decides.
    float s = Point3D::dot(u, p - a);
    if ((s >= 0.0f && s <= std::sqrt(m)) || std::isnan(s)) {
        if (closest)
            closest->set(a + u * s);
        return lineDistance;
    }
    float da = floatLength(p - a);
    float db = floatLength(p - b);
    if (da > db) {
        if (closest)
            closest->set(b);
        return db;
    }
    if (closest)
        closest->set(a);
    return da;
}

float Edge::distanceToEdge(const Edge& other, Point3D& direction, Point3D* closestThis,
                           Point3D* closestOther) const
{
    const Point3D& a1 = *end1;
    const Point3D& a2 = *end2;
    const Point3D& b1 = *other.end1;
    const Point3D& b2 = *other.end2;
    Point3D u = b2 - b1;
    Point3D v = a2 - a1;
    Point3D w0 = a1 - b1;
    if (doubleLength(u) == 0.0f || doubleLength(v) == 0.0f)
        return -1.0f;

    double a = Point3D::dot(u, u);
    double b = Point3D::dot(u, v);
    double c = Point3D::dot(v, v);
    double d = Point3D::dot(w0, u);
    double e = Point3D::dot(w0, v);
    double denominator = c * a - b * b;
    // s runs along this edge and t along the other. For this edge (0, 0, 0)-(2, 0, 0) and the
    // other (1, -1, 1)-(1, 1, 1), a = c = 4, b = 0, d = 2 and e = -2, so s = 8 / 16 and t = 2 / 4:
    // both midpoints, at distance 1. Parallel lines have no single solution; s = 1 then tries this
    // edge's end2.
    double s = denominator != 0.0 ? (d * b - e * a) / denominator : 1.0;

    if (s >= 0.0 && s <= 1.0) {
        // The length test above sums its squares in double, so a tiny edge can pass it while its
        // float dot product underflows to 0.
        double aa = a == 0.0 ? double(1e-9f) : a;
        double t = (d + b * s) / aa;
        if (t >= 0.0 && t <= 1.0) {
            Point3D p = a1 + v * float(s);
            Point3D q = b1 + u * float(t);
            direction = Point3D::normalized(q - p);
            if (closestThis)
                closestThis->set(p);
            if (closestOther)
                closestOther->set(q);
            return doubleLength(p - q);
        }
    }

    // The closest points are not inside both segments: an end point decides.
    // The first smallest of A1, A2 to the other edge and B1, B2 to this one wins.
    Point3D onOther, onThis;
    float best = pointToEdgeDistance(a1, other, &onOther);
    Point3D bestThis = a1, bestOther = onOther;
    float dist = pointToEdgeDistance(a2, other, &onOther);
    if (dist < best) {
        best = dist;
        bestThis = a2;
        bestOther = onOther;
    }
    dist = pointToEdgeDistance(b1, *this, &onThis);
    if (dist < best) {
        best = dist;
        bestThis = onThis;
        bestOther = b1;
    }
    dist = pointToEdgeDistance(b2, *this, &onThis);
    if (dist < best) {
        best = dist;
        bestThis = onThis;
        bestOther = b2;
    }
    if (closestThis)
        closestThis->set(bestThis);
    if (closestOther)
        closestOther->set(bestOther);
    return best;
}

bool intersectEdgeLineWithPlane(const Point3D& planeNormal, const Point3D& planePoint, const Edge& edge,
                                Point3D& hit)
{
    Point3D n = unitPlaneNormal(planeNormal);
    const Point3D& a = *edge.end1;
    Point3D d = *edge.end2 - a;
    float w = Point3D::dot(n, d);
    // With a unit normal, w is the edge's length times the cosine to the normal, so a very short
    // edge counts as parallel too. A zero normal gives w = 0 and is refused the same way.
    if (isParallel(w))
        return false;
    // t is not limited to 0..1, so the hit may lie beyond either end. For the plane z = 0 and an
    // edge from z = -1 to z = 3, t is 1 / 4.
    float t = -(Point3D::dot(n, a) - Point3D::dot(n, planePoint)) / w;
    hit.set(a + d * t);
    return true;
}

bool intersectLineWithPlane(const Point3D& start, const Point3D& end, const Point3D& k1, const Point3D& k2,
                            const Point3D& k3, Point3D& hit)
{
    // Collinear points give a zero cross product, which stays zero here, so the parallel test
    // below refuses them as well.
    Point3D n = unitPlaneNormal(Point3D::cross(k2 - k1, k3 - k1));
    Point3D d = end - start;
    float w = Point3D::dot(n, d);
    if (isParallel(w))
        return false;
    float t = -(Point3D::dot(n, start) - Point3D::dot(n, k1)) / w;
    hit.set(start + d * t);
    return true;
}

void sortEdgesIntoChain(GrowArray<Edge*>& edges)
{
    const int n = edges.count;
    if (n == 0)
        return;

    // Distinct end vertices in order of first appearance; a vertex's mark is its position.
    for (int i = 0; i < n; i++)
        edges.data[i]->end1->mark = edges.data[i]->end2->mark = -1;
    GrowArray<Vertex*> vertices;
    for (int i = 0; i < n; i++) {
        Vertex* ends[2] = {edges.data[i]->end1, edges.data[i]->end2};
        for (Vertex* v : ends) {
            if (v->mark == -1) {
                v->mark = vertices.count;
                vertices.append(v);
            }
        }
        edges.data[i]->mark = -1;
    }

    // Per vertex: how many listed edges end there, and the first two of them.
    const int vertexCount = vertices.count;
    GrowArray<int> incidence; // count, first, second per vertex
    incidence.reserve(vertexCount * 3);
    for (int i = 0; i < vertexCount * 3; i++)
        incidence.append(i % 3 == 0 ? 0 : -1);
    auto enter = [&](Vertex* v, int edgeIndex) {
        int* slot = incidence.data + 3 * v->mark;
        // Only the first two edges are remembered, but the count goes on, so a branching vertex is
        // never taken for an open end.
        if (slot[0] < 2)
            slot[1 + slot[0]] = edgeIndex;
        slot[0]++;
    };
    for (int i = 0; i < n; i++) {
        enter(edges.data[i]->end1, i);
        enter(edges.data[i]->end2, i);
    }

    // Placement is tracked per list position as well as in the edge marks, so a list that
    // names an edge twice still ends.
    GrowArray<uint8_t> placed;
    placed.reserve(n);
    for (int i = 0; i < n; i++)
        placed.append(0);
    GrowArray<Edge*> chained;
    chained.reserve(n);
    int startVertex = 0; // vertices before it can no longer start a chain
    int lastUnplaced = n - 1;
    while (chained.count < n) {
        int current = -1;
        Vertex* at = nullptr;
        // A vertex passed over has another count than one, or its only edge is placed. Neither can
        // change later, so the scan never has to go back.
        for (; startVertex < vertexCount; startVertex++) {
            const int* slot = incidence.data + 3 * startVertex;
            if (slot[0] == 1 && !placed.data[slot[1]]) {
                current = slot[1];
                at = vertices.data[startVertex];
                break;
            }
        }
        if (current < 0) {
            // No open end is left, so what remains is loops or pieces between branching vertices.
            // Some position is still unplaced while chained is short of n, so the index cannot run
            // below 0.
            while (placed.data[lastUnplaced])
                lastUnplaced--;
            current = lastUnplaced;
            at = edges.data[current]->end1;
        }
        for (;;) {
            Edge* e = edges.data[current];
            chained.append(e);
            e->mark = 1;
            placed.data[current] = 1;
            // Stepping across the edge needs the vertex it was entered by, as edges may be stored
            // in either direction. From AB, CD, BC the walk starts at A, crosses AB to B, BC to C
            // and CD to D, giving AB, BC, CD.
            at = e->end1 == at ? e->end2 : e->end1;
            const int* slot = incidence.data + 3 * at->mark;
            if (slot[0] == 1)
                break;
            // The remembered edge that is not the current one. At a branching vertex reached by a
            // third edge this is the first one, and the walk ends if that is already placed.
            int next = slot[1] == current ? slot[2] : slot[1];
            if (next < 0 || placed.data[next])
                break;
            current = next;
        }
    }
    edges.assign(chained);
}
