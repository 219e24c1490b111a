#pragma once
// A stand-in for the shape instance of the shape layer, for the mesh tests: a mesh that
// answers shape kind 2 and shows another mesh (its master) through its own transform.

#include "Base/InnerShape.h"
#include "Base/InstanceSource.h"
#include "Base/Matrix4D.h"

class TestInstance : public InnerShape, public InstanceSource {
public:
    InnerShape* master = nullptr;
    // Applied to a master point (less the master's pivot) in this order: scale, rotate,
    // translate; then the instance's pivot is added.
    Matrix4D scale, rotate, translate;

    int shapeKind() const override { return 2; }
    InnerShape* instanceMaster() const override { return master; }
    const InnerShape& instanceShape() const override { return *this; }
    Point3D worldPoint(const Point3D& p) const override
    {
        Point3D q = p - master->pivot();
        q = scale.transformPoint(q);
        q = rotate.transformPoint(q);
        q = translate.transformPoint(q);
        return q + pivot();
    }
    // Chooses the mesh-from-instance constructor (a TestInstance is a mesh as well).
    const InstanceSource& asSource() const { return *this; }
};
