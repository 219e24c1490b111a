// A shape's live mirror: a companion instance scaled by -1 across a plane through the
// shape's pivot, drawn with the shape while mirroring is on.
#include "Shapes/ShapeInstance.h"

namespace {

// 0, 1, 2: local X, Y, Z; 3, 4, 5: the same axes negated. Scene files carry the number,
// so anything else is read as 0.
int checkedMirrorAxis(int axis) { return axis >= 0 && axis <= 5 ? axis : 0; }

} // namespace

void Shape::setInstanceMirror(bool on, int axis)
{
    if (!on) {
        if (instanceMirror) {
            instanceMirror->recycle();
            instanceMirror = nullptr;
        }
        return;
    }
    // To change the axis a caller turns mirroring off first.
    if (instanceMirror)
        return;
    axis = checkedMirrorAxis(axis);
    instanceMirror = new ShapeInstance(this, true);
    const Point3D* localAxes[3] = {&axisX(), &axisY(), &axisZ()};
    const Point3D& local = *localAxes[axis % 3];
    instanceMirror->applyScaleAlongAxis(axis < 3 ? local : -local, -1.0f);
    instanceMirrorAxis = axis;
    updateInstanceMirrorPlane();
}

void Shape::updateInstanceMirrorPlane()
{
    const int axis = instanceMirrorAxis;
    const Point3D& normal = (axis == 1 || axis == 4) ? axisY() : (axis == 2 || axis == 5) ? axisZ() : axisX();
    instanceMirrorPlane.set(pivot(), normal);
}

MirrorPlane Shape::instanceMirrorPlaneCopy() const
{
    MirrorPlane copy;
    copy.copyFrom(instanceMirrorPlane);
    copy.rebuildMatrix();
    return copy;
}
