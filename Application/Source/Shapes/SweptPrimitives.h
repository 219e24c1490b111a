#pragma once
// The swept primitives: a column of vertices in the XY plane on the +x side is turned
// about the y axis in equal steps, quads join neighbouring columns, and the ends close
// with caps or with triangle fans to a centre or pole vertex.
//
// Vertices are numbered column by column (column c at the angle c x 360 / S, reached by c
// turns); faces come step by step, each step its side quads from the column's start to
// its end and then its triangles; caps follow all steps. A full turn of fewer than two
// sections would join a column to itself, so the section counts start at 2.

#include "Base/GrowArray.h"
#include "Shapes/Shape.h"

#include <functional>

class InnerShape;
class Vertex;

// The column sweep. column0 is already in the mesh's vertex list. For each of `sections`
// steps a new column is made (copies of the previous column, turned by 360 / sections
// about +y; in the last step column0 itself, so the surface closes); once entry m >= 1 of
// the new column exists, sideQuad(previous, next, m) runs; after the whole column,
// afterStep(previous, next). Counts below 2 are not for this sweep.
void sweepColumnAroundY(InnerShape& mesh, const GrowArray<Vertex*>& column0, int sections,
                        const std::function<void(Vertex** previous, Vertex** next, int m)>& sideQuad,
                        const std::function<void(Vertex** previous, Vertex** next)>& afterStep);

class Cylinder : public Shape {
public:
    // "Cylinder" of the given radius standing on the ground plane up to height. Without
    // spokes the top and bottom are one face each; with spokes triangle fans to a top and a
    // bottom centre, which come last in the vertex list.
    Cylinder(int sections, int heightSections, bool spokes, float radius, float height);
    ~Cylinder() override;
};

class Cone : public Shape {
public:
    // "Cone" from bottom radius at y = 0 to top radius at height. An end of radius exactly 0
    // is a fan of triangles to its centre (the apex), spokes or not; no profile point lies
    // on the axis at such an end.
    Cone(int sections, int heightSections, bool spokes, float topRadius, float bottomRadius, float height);
    ~Cone() override;
};

class Sphere : public Shape {
public:
    // "Sphere" of radius resting on the ground plane (centre (0, radius, 0)): height
    // sections bands from pole to pole, the poles last in the vertex list.
    Sphere(int sections, int heightSections, float radius);
    ~Sphere() override;
};
