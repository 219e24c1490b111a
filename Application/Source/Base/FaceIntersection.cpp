// Edge and face intersection tests: an edge against a face's plane, one triangle or the
// whole face, the distance between two faces' planes and the meeting point of three planes.
// Degenerate input gives false or (0, 0, 0); nothing is reported.

#include "Base/ExactArithmetic.h"
#include "Base/Face.h"
#include "Base/FaceTessellation.h"

#include <cmath>

namespace {

// n made unit: squares summed in float, factor 1/root taken in double and narrowed; (0, 0, 0)
// when the sum is not positive.
Point3D unitPlaneNormal(const Point3D& n)
{
    const float sum = n.x * n.x + n.y * n.y + n.z * n.z;
    if (!(sum > 0.0f))
        return Point3D(0.0f, 0.0f, 0.0f);
    const float factor = float(1.0 / std::sqrt(double(sum)));
    return n * factor;
}

// A NaN denominator is not parallel: the caller lets it through.
bool isParallel(float denominator) { return std::fabs(double(denominator)) < 1e-9; }

// The parameter along the edge where its line meets the plane of the face's first three
// corners; false for fewer corners or a parallel edge.
bool planeParameter(const Face& face, const Edge& edge, float& t)
{
    if (face.corners.count < 3)
        return false;
    const Point3D& p0 = *face.corners.data[0].vertex;
    const Point3D& p1 = *face.corners.data[1].vertex;
    const Point3D& p2 = *face.corners.data[2].vertex;
    const Point3D n = unitPlaneNormal(Point3D::cross(p1 - p0, p2 - p0));
    const float w = Point3D::dot(n, edge.direction());
    if (isParallel(w))
        return false;
    t = -(Point3D::dot(n, *edge.end1) - Point3D::dot(n, p0)) / w;
    return true;
}

} // namespace

bool Face::edgeCrossesPlane(const Edge& edge, Point3D& hit) const
{
    float t = 0.0f;
    if (!planeParameter(*this, edge, t))
        return false;
    if (t < 0.0f || t > 1.0f)
        return false;
    hit = *edge.end1 + edge.direction() * t;
    return true;
}

bool Face::edgeLineMeetsPlane(const Edge& edge, Point3D& hit) const
{
    float t = 0.0f;
    if (!planeParameter(*this, edge, t))
        return false;
    hit = *edge.end1 + edge.direction() * t;
    return true;
}

bool Face::edgeLineHitsTriangle(const Edge& edge, Vertex& hit) const
{
    if (corners.count < 3)
        return false;
    const Point3D& p0 = *corners.data[0].vertex;
    const Point3D& p1 = *corners.data[1].vertex;
    const Point3D& p2 = *corners.data[2].vertex;
    const Point3D& a = *edge.end1;
    const Point3D& b = *edge.end2;

    // Where the line meets the triangle's plane, from the ends' exact heights above it; a
    // line along the plane falls back on the stored normal (the meeting point is then only
    // a nominal one).
    const double ha = orientation3D(p0, p1, p2, a);
    const double hb = orientation3D(p0, p1, p2, b);
    double t;
    if (ha != hb) {
        t = ha / (ha - hb);
    } else {
        const Point3D d = edge.direction();
        float v = Point3D::dot(normal, d);
        if (v == 0.0f)
            v = 1e-9f;
        t = -(Point3D::dot(normal, a) - Point3D::dot(normal, p0)) / v;
    }
    hit.set(float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y)),
            float(a.z + t * (double(b.z) - a.z)));

    // The line passes a side of the triangle on the left or the right as the orientation of
    // the line with that side says, decided exactly: a line through a side or a corner is
    // never counted inside, so two triangles sharing that side never both count it.
    const int s0 = orientationSign(a, b, p0, p1);
    const int s1 = orientationSign(a, b, p1, p2);
    const int s2 = orientationSign(a, b, p2, p0);
    if (s0 == 0 && s1 * s2 > 0)
        hit.mark = 0;
    else if (s1 == 0 && s2 * s0 > 0)
        hit.mark = 1;
    else if (s2 == 0 && s0 * s1 > 0)
        hit.mark = 2;
    else
        hit.mark = -1;
    return s0 != 0 && s0 == s1 && s1 == s2;
}

bool Face::isPiercedByEdge(const Edge& edge, Vertex& hit)
{
    // Outer corners and hole corners share one numbering, the one the triangulation names.
    GrowArray<Vertex*> table;
    numberRingVertices(*this, table);
    GrowArray<int> triangles;
    triangleIndices(triangles);
    if (triangles.count < 3)
        return false;

    Face triangle;
    for (int k = 0; k < 3; k++)
        triangle.appendVertex(nullptr);
    for (int t = 0; t + 2 < triangles.count; t += 3) {
        const int ia = triangles.data[t], ib = triangles.data[t + 1], ic = triangles.data[t + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= table.count || ib >= table.count || ic >= table.count)
            continue;
        Vertex* a = table.data[ia];
        Vertex* b = table.data[ib];
        Vertex* c = table.data[ic];
        triangle.corners.data[0].vertex = a;
        triangle.corners.data[1].vertex = b;
        triangle.corners.data[2].vertex = c;
        triangle.normal = Point3D::normalized(Point3D::cross(*c - *b, *a - *b));
        const float da = Point3D::dot(*edge.end1 - *a, triangle.normal);
        const float db = Point3D::dot(*edge.end2 - *a, triangle.normal);
        // Both ends strictly on one side: this triangle cannot be crossed.
        if (da * db > 0.0f)
            continue;
        if (triangle.edgeLineHitsTriangle(edge, hit))
            return true;
    }
    return false;
}

float Face::planeDistanceTo(const Face& other) const
{
    Point3D c1, c2;
    setToFaceCenter(c1, this);
    setToFaceCenter(c2, &other);
    return std::fabs(Point3D::dot(normal, c2) - Point3D::dot(normal, c1));
}

void intersectThreeFacePlanes(FloatTriple& result, Face* fa, Face* fb, Face* fc, float offset)
{
    result.set(0.0f, 0.0f, 0.0f);
    Face* faces[3] = {fa, fb, fc};
    float d[3];
    for (int i = 0; i < 3; i++) {
        if (!faces[i] || faces[i]->corners.count == 0)
            return;
        faces[i]->computeNormal();
    }
    for (int i = 0; i < 3; i++) {
        const Point3D& n = faces[i]->normal;
        const Point3D& p = *faces[i]->corners.data[0].vertex;
        d[i] = offset != 0.0f ? Point3D::dot(n, p + n * offset) : Point3D::dot(n, p);
    }
    const Point3D& na = fa->normal;
    const Point3D& nb = fb->normal;
    const Point3D& nc = fc->normal;
    const Point3D bc = Point3D::cross(nb, nc);
    const float det = Point3D::dot(na, bc);
    if (det == 0.0f)
        return;
    const Point3D sum = bc * d[0] + Point3D::cross(nc, na) * d[1] + Point3D::cross(na, nb) * d[2];
    result.set(sum * (1.0f / det));
}
