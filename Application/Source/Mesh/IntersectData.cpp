/*
 * Tests rays against triangles and whole faces, cutting a face into a fan about corner 0 and
 * passing each triangle to the shared RayMath test.
 */
#include "Mesh/IntersectData.h"

#include "Base/Face.h"

std::atomic<int> IntersectData::totalIntersections{0};

bool IntersectData::rayTriangle(const Point3D& origin, const Point3D& direction, const Point3D& c0,
                                const Point3D& c1, const Point3D& c2, float& t, float& u, float& v)
{
    // Relaxed order still loses no increment when several threads test at once.
    totalIntersections.fetch_add(1, std::memory_order_relaxed);
    const RayMath::Vec3 a = RayMath::vec(c0);
    return RayMath::rayTriangleEdges(RayMath::vec(origin), RayMath::vec(direction), a,
                                     RayMath::sub(RayMath::vec(c1), a), RayMath::sub(RayMath::vec(c2), a), t,
                                     u, v);
}

Point3D IntersectData::interpolatedNormal(const Face& face, int i, float u, float v)
{
    const Point3D n0(face.corners.data[0].vertex->normal);
    const Point3D ni(face.corners.data[i].vertex->normal);
    const Point3D nj(face.corners.data[i + 1].vertex->normal);
    // Corner 0 keeps the weight 1 - u - v: u = 0.25, v = 0.5 weigh the three normals 0.25, 0.25
    // and 0.5.
    return n0 + (ni - n0) * u + (nj - n0) * v;
}

bool IntersectData::rayFace(const Point3D& origin, const Point3D& direction, const Face& face, Point3D& point,
                            Point3D& normal)
{
    const FaceCorner* c = face.corners.data;
    // Five corners give i = 1, 2, 3; fewer than three give no triangle, hence a miss.
    for (int i = 1; i + 1 < face.corners.count; i++) {
        float t, u, v;
        if (rayTriangle(origin, direction, *c[0].vertex, *c[i].vertex, *c[i + 1].vertex, t, u, v)) {
            point = origin + direction * t;
            normal = interpolatedNormal(face, i, u, v);
            // Fan order decides, so on a bent face this need not be the hit nearest the origin.
            return true;
        }
    }
    return false;
}
