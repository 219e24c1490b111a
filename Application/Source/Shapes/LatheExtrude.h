#pragma once
// The primitives built from another object's mesh, the profile: a lathe turns the
// profile's edges about an axis, a straight extrusion pushes the profile along a direction,
// walling its border edges and capping its faces.
//
// The profile is only read; its vertices' index fields serve as scratch while building and
// are left as the profile's list positions afterwards, as a renumbering leaves them.

#include "Shapes/Shape.h"

class InnerShape;
class Point3D;

class Lathe : public Shape {
public:
    // "Lathe": the profile's vertices (column 0, copies in list order) turned about the line
    // through axisA and axisB in `sections` equal steps of degrees (at most 360; 360 or more
    // closes the surface). Every profile edge makes one face per step, a triangle where an
    // end lies within mergeTolerance of the axis (such an end is one vertex shared by every
    // column); edges with both ends on the axis make nothing. With capEnds, the copies of
    // the first and of the last profile vertex close each end with a face.
    //
    // An empty shape for a profile of fewer than two vertices, a zero axis (A = B) or
    // non-finite numbers.
    Lathe(InnerShape& profile, int sections, const Point3D& axisA, const Point3D& axisB, bool capEnds,
          float degrees, float mergeTolerance);
    ~Lathe() override;
};

class StraightExtrude : public Shape {
public:
    // "Extrusion": the profile's border ring (the ends of edges with fewer than two faces,
    // in profile list order) copied `sections` times along axis (0 +x, 1 +y, 2 +z, 3 the
    // profile's normal) up to height, one quad per border edge and step; every profile face
    // gives a bottom cap and a top cap. Faces are then oriented consistently.
    //
    // An empty shape for another axis or a non-finite height.
    StraightExtrude(InnerShape& profile, int sections, int axis, float height);
    ~StraightExtrude() override;
};
