/*
 * Keeps the reflection matrix in step with a stored point and normal, so that mirroring a point
 * later costs one matrix transform.
 */
#include "Base/MirrorPlane.h"

MirrorPlane::MirrorPlane() : point(0.0f, 0.0f, 0.0f), normal(1.0f, 0.0f, 0.0f)
{
    matrix.setReflection(normal);
}

MirrorPlane::MirrorPlane(const Point3D& planePoint, const Point3D& planeNormal) { set(planePoint, planeNormal); }

void MirrorPlane::copyFrom(const MirrorPlane& other)
{
    point = other.point;
    normal = other.normal;
    matrix.copyFrom(other.matrix);
}

void MirrorPlane::set(const Point3D& planePoint, const Point3D& planeNormal)
{
    point.set(planePoint);
    normal.set(planeNormal);
    rebuildMatrix();
}

void MirrorPlane::setBisector(const Point3D& a, const Point3D& b)
{
    // Equal points have a zero difference, which gives the normal no direction.
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return;
    point.set((a + b) * 0.5f);
    normal.set(Point3D::normalized(b - a));
    rebuildMatrix();
}

void MirrorPlane::rebuildMatrix()
{
    Matrix4D toPoint, reflection, fromPoint;
    toPoint.setTranslation(point);
    reflection.setReflection(normal);
    fromPoint.setTranslation(-point);
    // The rightmost factor acts first: the point moves to the origin, is reflected there, and is
    // moved back.
    reflection.multiply(fromPoint);
    toPoint.multiply(reflection);
    matrix.copyFrom(toPoint);
}

Point3D MirrorPlane::projectPoint(const Point3D& p) const
{
    Point3D q = reflectPoint(p);
    return q + (p - q) * 0.5f;
}

Point3D MirrorPlane::reflectVector(const Point3D& v) const
{
    // Adding and then removing point cancels the translation. For the plane x = 1, (2, 0, 0)
    // becomes (3, 0, 0), is mirrored to (-1, 0, 0) and ends as (-2, 0, 0).
    return matrix.transformPoint(v + point) - point;
}
