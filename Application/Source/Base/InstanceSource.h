#pragma once
// What the mesh needs to know of a shape instance to turn it into a stand-alone mesh: the
// shape it draws, its own mesh settings and the transform that places the drawn shape in
// the world. The instance shape class implements it alongside being a shape, so the mesh
// code never depends on the shape layer.

#include "Base/Point3D.h"

class InnerShape;

class InstanceSource {
public:
    virtual ~InstanceSource() = default;

    // The shape the instance draws, resolved through instances of instances to a shape that
    // is not an instance; null when the instance has none. Only its marks are written.
    virtual InnerShape* instanceMaster() const = 0;
    // The instance itself as a mesh: its pivot, axes and mode bits are read.
    virtual const InnerShape& instanceShape() const = 0;
    // Where a point of the master lies in the world: the master's pivot subtracted, the
    // instance transform applied, the instance's pivot added.
    virtual Point3D worldPoint(const Point3D& masterPoint) const = 0;

protected:
    InstanceSource() = default;
    InstanceSource(const InstanceSource&) = default;
    InstanceSource& operator=(const InstanceSource&) = default;
};
