#pragma once
// A closed torus of quads, for the boolean's tests and benchmark (no gtest here).

class InnerShape;

// A torus about the z axis through the origin: the tube's centre runs on a circle of radius
// major, the tube has radius minor; around * across quads (each planar, an isosceles
// trapezoid), counter-clockwise from outside. No edges are built.
void buildTorus(InnerShape& mesh, int around, int across, float major, float minor);
