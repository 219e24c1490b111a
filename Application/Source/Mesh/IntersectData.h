#pragma once
// The ray/triangle test behind the box tree's ray queries, and a count of how many such
// tests have run (a diagnostic the normal-map bake writes to the trace).

#include "Base/Point3D.h"

#include <atomic>

class Face;

namespace RayMath {

// Three floats without a Geometry header, for the tight loops of the ray queries.
struct Vec3 {
    float x, y, z;
};

inline Vec3 vec(const Point3D& p) { return Vec3{p.x, p.y, p.z}; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The Moeller-Trumbore test with the edges from corner 0 already formed (e1 = corner 1 -
// corner 0, e2 = corner 2 - corner 0). Every ray query goes through this one body, so a
// query that keeps its triangles in flat arrays gets bit for bit the answers of one that
// reads them from the faces. t is not checked for sign; t is in units of |direction|.
inline bool rayTriangleEdges(const Vec3& origin, const Vec3& direction, const Vec3& c0, const Vec3& e1,
                             const Vec3& e2, float& t, float& u, float& v)
{
    const Vec3 p = cross(direction, e2);
    const float det = dot(e1, p);
    if (double(det) > -1e-9 && double(det) < 1e-9)
        return false;
    const float inv = 1.0f / det;
    const Vec3 s = sub(origin, c0);
    const float uu = dot(s, p) * inv;
    if (uu < 0.0f || uu > 1.0f)
        return false;
    const Vec3 q = cross(s, e1);
    const float vv = dot(direction, q) * inv;
    if (vv < 0.0f || uu + vv > 1.0f)
        return false;
    t = dot(e2, q) * inv;
    u = uu;
    v = vv;
    return true;
}

} // namespace RayMath

class IntersectData {
public:
    // Ray/triangle tests run since the program started; never reset.
    static std::atomic<int> totalIntersections;

    // Where the ray origin + t * direction meets the triangle (corner 0, 1, 2): the point is
    // corner 0 + u * (corner 1 - corner 0) + v * (corner 2 - corner 0). Edges and corners
    // count as hits; a ray parallel to the plane (|det| < 1e-9) misses; t may be negative.
    // Adds 1 to totalIntersections, hit or miss.
    static bool rayTriangle(const Point3D& origin, const Point3D& direction, const Point3D& c0,
                            const Point3D& c1, const Point3D& c2, float& t, float& u, float& v);

    // The first fan triangle (corner 0, i, i + 1) of the face's outer ring that the ray
    // meets: point = origin + t * direction, normal = the corner vertex normals interpolated
    // by u and v (not normalised). False, outputs untouched, when none is met.
    static bool rayFace(const Point3D& origin, const Point3D& direction, const Face& face, Point3D& point,
                        Point3D& normal);

    // The vertex normal of fan triangle (corner 0, i, i + 1) at (u, v): N0 + (Ni - N0) * u +
    // (Ni+1 - N0) * v, not normalised.
    static Point3D interpolatedNormal(const Face& face, int i, float u, float v);
};
