#include "Shapes/PathExtrude.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Matrix4D.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"

#include <climits>
#include <cmath>

using namespace PrimitiveBuild;

static_assert(sizeof(PathExtrude) == sizeof(Shape), "primitives add no data");

namespace {
constexpr double degreesPerRadian = 57.29577951308232;
// A bend this close to straight (or to a full turn back) has no axis of its own.
constexpr double straightBend = 0.001;
constexpr double foldedBend = 3.1405926535897932;

// Turns the points about an axis; a zero axis (coincident path vertices) turns nothing,
// where the rotation matrix would otherwise scale the points by the cosine of the angle.
void turn(GrowArray<Vertex*>& points, const Point3D& axis, float degrees)
{
    if (Point3D::normalized(axis).length() == 0.0f)
        return;
    rotatePoints(points, axis, degrees);
}

struct PathChain {
    GrowArray<Vertex*> points; // P(0) .. P(m-1)
    GrowArray<Edge*> edges;    // E(0) .. in walking order
    bool closed = false;
};

// Walks the path edges into a chain: from the first path vertex that ends exactly one
// edge (or from the first edge's first end when every vertex ends two or more), taking at
// each vertex its other edge, until an end or an edge already walked. Uses the edges' marks
// and the vertices' index fields.
void walkPath(const GrowArray<Edge*>& pathEdges, PathChain& chain)
{
    GrowArray<Vertex*> distinct;
    for (Edge* e : pathEdges) {
        e->mark = -1;
        e->end1->index = -1;
        e->end2->index = -1;
    }
    for (Edge* e : pathEdges) {
        for (Vertex* v : {e->end1, e->end2}) {
            if (v->index == -1) {
                v->index = distinct.count;
                distinct.append(v);
            }
        }
    }
    GrowArray<GrowArray<Edge*>> touching;
    touching.reserve(distinct.count);
    touching.count = distinct.count;
    for (Edge* e : pathEdges) {
        touching.data[e->end1->index].append(e);
        if (e->end2 != e->end1)
            touching.data[e->end2->index].append(e);
    }

    Vertex* v = pathEdges.data[0]->end1;
    Edge* e = pathEdges.data[0];
    for (int i = 0; i < distinct.count; i++) {
        if (touching.data[i].count == 1) {
            v = distinct.data[i];
            e = touching.data[i].data[0];
            break;
        }
    }
    while (e->mark == -1) {
        chain.edges.append(e);
        chain.points.append(v);
        e->mark = 1;
        v = e->otherEnd(v);
        const GrowArray<Edge*>& at = touching.data[v->index];
        if (at.count == 1) {
            chain.points.append(v);
            break;
        }
        e = at.data[0] == e ? at.data[1] : at.data[0];
    }
    chain.closed = chain.points.count > 2 && chain.edges.last()->hasEnd(chain.points.data[0]);
}
} // namespace

PathExtrude::PathExtrude(InnerShape& profile, const GrowArray<Edge*>& pathEdgeList, bool capEnds, float scale,
                         float rotation)
{
    const char* title = "Path Extrusion";
    name = title;

    // The path edges that have two ends; the index fields of their vertices are put back
    // at the end, since the path object's look-ups by index read them.
    GrowArray<Edge*> pathEdges;
    for (Edge* e : pathEdgeList)
        if (e && e->end1 && e->end2)
            pathEdges.append(e);
    GrowArray<Vertex*> pathVertices;
    GrowArray<int> savedIndices;
    for (Edge* e : pathEdges)
        for (Vertex* v : {e->end1, e->end2}) {
            pathVertices.append(v);
            savedIndices.append(v->index);
        }
    auto restoreIndices = [&]() {
        for (int i = pathVertices.count - 1; i >= 0; i--)
            pathVertices.data[i]->index = savedIndices.data[i];
        profile.renumberElements();
    };
    auto refuse = [&]() {
        discard(*this, title);
        restoreIndices();
    };
    if (pathEdges.count == 0 || !allFinite({scale, rotation})) {
        refuse();
        return;
    }

    // 1. Path order.
    PathChain path;
    walkPath(pathEdges, path);
    const int m = path.points.count;
    const bool closed = path.closed;
    auto P = [&](int j) -> const Point3D& { return *path.points.data[((j % m) + m) % m]; };

    // 2. Border edges, border vertices (first appearance) and inner vertices (list order).
    GrowArray<Edge*> border;
    for (Edge* e : profile.edges)
        if (e->faces.count <= 1)
            border.append(e);
    for (Vertex* v : profile.vertices)
        v->index = INT_MIN;
    for (Edge* e : border) {
        e->end1->index = INT_MIN;
        e->end2->index = INT_MIN;
    }
    GrowArray<Vertex*> B, inner;
    for (Edge* e : border)
        for (Vertex* v : {e->end1, e->end2})
            if (v->index == INT_MIN) {
                v->index = B.count;
                B.append(v);
            }
    for (Vertex* v : profile.vertices)
        if (v->index == INT_MIN) {
            v->index = -1 - inner.count;
            inner.append(v);
        }
    const int n = B.count;
    const ProfileSlots slots{B, inner};

    // 5. Rates: the twist per path vertex and the scale factor between neighbours.
    const float r = rotation / float(m);
    const float f = m > 1 ? std::pow(scale, 1.0f / float(m - 1)) : 1.0f;
    const float fUsed = f == 0.0f ? 0.001f : f;
    const double faceCount = double(m) * border.count + 2.0 * profile.faces.count + 2.0;
    const double vertexCount = double(n) * (m + 1.0) + 2.0 * inner.count;
    // The frame reads B(0) and B(1).
    if (n < 2 || !std::isfinite(r) || !std::isfinite(f) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        refuse();
        return;
    }

    // 3. Profile frame.
    const Point3D c = centroidOfPoints(B);
    const Point3D N = Point3D::normalized(Point3D::cross(*B.data[0] - c, *B.data[1] - c));

    // 4. Attach vertex: the chain index of the crossing edge whose midpoint is nearest c.
    int i0 = 0;
    float nearest = 0.0f;
    bool found = false;
    for (int k = 0; k < path.edges.count; k++) {
        Edge* e = path.edges.data[k];
        e->mark = k;
        const float s1 = Point3D::dot(N, Point3D::normalized(*e->end1 - c));
        const float s2 = Point3D::dot(N, Point3D::normalized(*e->end2 - c));
        if (!(s1 * s2 < 0.0f))
            continue;
        const Point3D mid = (*e->end1 + *e->end2) * 0.5f;
        const float distance = mid.distanceTo(c);
        if (!found || distance < nearest) {
            found = true;
            nearest = distance;
            i0 = k;
        }
    }

    // 6. Inner copies for the caps: S at the start, T at the end.
    GrowArray<Vertex*> startInner, endInner;
    for (Vertex* v : inner) {
        startInner.append(new Vertex(*v));
        endInner.append(new Vertex(*v));
    }

    // 7. Starting rings: R0, then the backward pass's working ring.
    vertices.reserve(int(vertexCount));
    GrowArray<Vertex*> R0, second;
    for (Vertex* v : B)
        R0.append(addCopy(*this, v));
    for (Vertex* v : R0)
        second.append(addCopy(*this, v));
    GrowArray<Vertex*> startRing, endRing(R0);

    // 8. A pass places the working ring W at the path vertices first .. last (step +1 or -1).
    auto runPass = [&](bool backward, int first, int last, GrowArray<Vertex*> W, GrowArray<Vertex*>& G,
                       GrowArray<Vertex*>& remembered) {
        const int dir = backward ? -1 : 1;
        for (int j = first; backward ? j >= last : j <= last; j += dir) {
            const bool isFirst = j == first, isLast = j == last;
            const int from = j - dir, to = j + dir;
            // 8.1 To the path vertex.
            const Point3D move = isFirst ? P(j) - c : P(j) - P(j - dir);
            translatePoints(W, move);
            translatePoints(G, move);
            // 8.2 The bend at P(j).
            const Point3D u = Point3D::normalized(P(from) - P(j));
            const Point3D v = Point3D::normalized(P(to) - P(j));
            float cosine = Point3D::dot(u, v);
            if (cosine < -0.99999f)
                cosine = -1.0f;
            else if (cosine > 0.99999f)
                cosine = 1.0f;
            const double bend = M_PI - std::acos(double(cosine));
            Point3D axis = Point3D::normalized(Point3D::cross(u, v));
            const Point3D b = Point3D::normalized(u + v);
            const Point3D xAxis(1.0f, 0.0f, 0.0f);
            Point3D w = Point3D::cross(xAxis, b);
            const float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Point3D::dot(xAxis, b))));
            if (bend <= straightBend || bend >= foldedBend) {
                axis = Point3D(0.0f, 1.0f, 0.0f);
                w = xAxis;
            }
            const float bendDegrees = float(bend * degreesPerRadian);
            const float aDegrees = float(double(a) * degreesPerRadian);
            // 8.3 About the origin.
            translatePoints(W, -P(j));
            translatePoints(G, -P(j));
            // 8.4 The next ring starts as a copy, turned through the bend.
            GrowArray<Vertex*> next;
            if (!isLast) {
                for (Vertex* x : W)
                    next.append(addCopy(*this, x));
                turn(next, axis, bendDegrees);
                translatePoints(next, P(j));
            } else {
                remembered = W;
            }
            // 8.5 Twist and scale reached at this vertex.
            const Point3D travel = P(j) - P(j - dir);
            turn(W, travel, float(j - i0) * r);
            const float grown = backward ? std::pow(1.0f / fUsed, float(i0 - j)) : std::pow(fUsed, float(j - i0));
            scalePoints(W, grown, grown, grown);
            // 8.6 The cap copies follow the ring from vertex to vertex.
            if (backward) {
                if (j > 0) {
                    turn(G, travel, -r);
                    scalePoints(G, 1.0f / fUsed, 1.0f / fUsed, 1.0f / fUsed);
                    turn(G, axis, bendDegrees);
                    translatePoints(G, P(j));
                }
            } else {
                scalePoints(G, fUsed, fUsed, fUsed);
                turn(G, travel, r);
                if (j < m - 1) {
                    turn(G, axis, bendDegrees);
                    translatePoints(G, P(j));
                }
            }
            // 8.7 Mitre: stretched across the bisector so the tube keeps its width round it.
            if (!isLast || closed) {
                turn(W, axis, bendDegrees * 0.5f);
                turn(W, w, aDegrees);
                float half = float(std::cos(bend * 0.5));
                if (half == 0.0f)
                    half = 0.001f;
                scalePoints(W, 1.0f / half, 1.0f, 1.0f);
                turn(W, w, -aDegrees);
            }
            // 8.8 Back to the path vertex.
            translatePoints(W, P(j));
            if (isLast)
                translatePoints(G, P(j));
            if (!isLast)
                W = next;
        }
    };
    runPass(true, i0, 0, second, startInner, startRing);

    // 9. The rings made so far run from P(i0) back to P(0), then R0: put them in path order.
    {
        const int rings = vertices.count / n;
        GrowArray<Vertex*> ordered;
        ordered.reserve(vertices.count);
        for (int ringIndex = rings - 1; ringIndex >= 0; ringIndex--)
            for (int i = 0; i < n; i++)
                ordered.append(vertices.data[ringIndex * n + i]);
        for (int i = 0; i < ordered.count; i++)
            vertices.data[i] = ordered.data[i];
    }
    if (i0 + 1 <= m - 1)
        runPass(false, i0 + 1, m - 1, R0, endInner, endRing);

    // 10. Bands between consecutive rings (and from the last back to the first on a loop).
    const int K = vertices.count / n;
    auto band = [&](int earlier, int later) {
        Vertex** R = vertices.data + earlier * n;
        Vertex** Q = vertices.data + later * n;
        for (const Edge* e : border) {
            const int a = slots.borderSlot(e->end1), b = slots.borderSlot(e->end2);
            if (a < 0 || b < 0 || a == b)
                continue;
            addFace(*this, {Q[b], R[b], R[a], Q[a]});
        }
    };
    for (int k = 0; k + 1 < K; k++)
        band(k, k + 1);
    if (closed)
        band(K - 1, 0);

    // 12. Caps.
    bool capsUseInner = false;
    if (capEnds && !closed) {
        if (profile.faces.count == 0) {
            if (n >= 3) {
                Face* startCap = new Face();
                for (int i = n - 1; i >= 0; i--)
                    startCap->appendVertex(startRing.data[i]);
                faces.append(startCap);
                addFace(*this, endRing);
            }
        } else {
            capsUseInner = true;
            for (Vertex* v : startInner)
                vertices.append(v);
            for (Vertex* v : endInner)
                vertices.append(v);
            addProfileCaps(*this, profile, slots, startRing, startInner, endRing, endInner, false);
        }
    }
    if (!capsUseInner) {
        for (Vertex* v : startInner)
            v->recycle();
        for (Vertex* v : endInner)
            v->recycle();
    }
    restoreIndices();

    finishFromFaces(*this, title, true);
}

PathExtrude::~PathExtrude() = default;
