// The pivot and the local axes of a mesh.

#include "Base/InnerShape.h"

#include <cmath>

namespace {
void setAxis(Vertex& axis, float x, float y, float z)
{
    axis.set(x, y, z);
    axis.normal.set(0.0f, 0.0f, 0.0f);
}
} // namespace

void InnerShape::resetAxes()
{
    if (vertices.count == 0)
        return;
    Point3D lo(*vertices.data[0]);
    Point3D hi(*vertices.data[0]);
    for (const Vertex* v : vertices) {
        lo.set(minOf(lo.x, v->x), minOf(lo.y, v->y), minOf(lo.z, v->z));
        hi.set(maxOf(hi.x, v->x), maxOf(hi.y, v->y), maxOf(hi.z, v->z));
    }
    pivotPoint.set((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    setAxis(axisXPoint, 1.0f, 0.0f, 0.0f);
    setAxis(axisYPoint, 0.0f, 1.0f, 0.0f);
    setAxis(axisZPoint, 0.0f, 0.0f, 1.0f);
}

void InnerShape::setAxes(const Point3D& pivot, const Point3D& yDirection, const Point3D& referenceDirection)
{
    setPivotPosition(pivot);
    // Copies, so that a direction that is one of this mesh's own axes is read whole.
    Point3D y(yDirection);
    Point3D r(referenceDirection);
    computeAxes(y, r);
}

void InnerShape::computeAxes(const Point3D& yDirection, const Point3D& referenceDirection)
{
    Point3D y(yDirection);
    Point3D r(referenceDirection);
    Point3D axisY = Point3D::normalized(y);

    Point3D reference;
    bool zeroReference = r.x == 0.0f && r.y == 0.0f && r.z == 0.0f;
    bool sameAsY = r.x == y.x && r.y == y.y && r.z == y.z;
    if (!zeroReference && !sameAsY) {
        reference = Point3D::normalized(r);
    } else {
        // The world axis along the smallest component of Y; ties keep the earlier axis.
        int axis = std::fabs(axisY.x) > std::fabs(axisY.y) ? 1 : 0;
        float smallest = axis == 0 ? std::fabs(axisY.x) : std::fabs(axisY.y);
        if (smallest > std::fabs(axisY.z))
            axis = 2;
        reference.set(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    }
    Point3D axisX = Point3D::normalized(Point3D::cross(axisY, reference));
    Point3D axisZ = Point3D::normalized(Point3D::cross(axisX, axisY));
    axisYPoint.set(axisY);
    axisXPoint.set(axisX);
    axisZPoint.set(axisZ);
}
