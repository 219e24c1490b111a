#pragma once
// The symmetry plane of a mesh: a point, a normal and the reflection matrix built from
// them. Code that changes point or normal directly must call rebuildMatrix before mapping.

#include "Base/Matrix4D.h"
#include "Base/Vertex.h"

class MirrorPlane {
public:
    // Only the positions of these two are used; normal is given as a unit vector.
    Vertex point;
    Vertex normal;
    Matrix4D matrix;

    // The plane x = 0.
    MirrorPlane();
    MirrorPlane(const Point3D& planePoint, const Point3D& planeNormal);

    void copyFrom(const MirrorPlane& other);
    // Takes the two positions (the normal as given, not normalised) and rebuilds the matrix.
    void set(const Point3D& planePoint, const Point3D& planeNormal);
    // The plane that mirrors a onto b (through their midpoint, normal along b − a); two
    // equal points change nothing.
    void setBisector(const Point3D& a, const Point3D& b);
    // matrix = T(point) × reflection(normal) × T(−point).
    void rebuildMatrix();

    // The mirror image of p.
    Point3D reflectPoint(const Point3D& p) const { return matrix.transformPoint(p); }
    // The foot of p on the plane: the midpoint between p and its mirror image.
    Point3D projectPoint(const Point3D& p) const;
    // The mirror image of a direction.
    Point3D reflectVector(const Point3D& v) const;
};
