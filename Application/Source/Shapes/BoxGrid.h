#pragma once
// The two rectangular primitives: a box standing on the ground plane and a grid, flat or
// folded into a zig-zag sheet by its height sections.
//
// Like every primitive they are Shapes with nothing of their own: the constructor builds
// the mesh, names it and is done. The order of vertices, faces and corners is kept as
// written below because texture coordinates, selection by index, the file writers and the
// display manager's image plane (Grid(1, 0, 1, 1, 0, 1)) depend on it.

#include "Shapes/Shape.h"

class Box : public Shape {
public:
    // "Cube": x from -width/2 to width/2, y from 0 to height, z from -depth/2 to depth/2.
    // Counts below 1 become 1. Vertices: the front grid (z = -depth/2, row by row from the
    // bottom), one ring per inner depth step, the back grid; quads: front, the inner side
    // bands, back, the last side band, all wound counter-clockwise seen from outside.
    Box(int widthSections, int heightSections, int depthSections, float width, float height, float depth);
    ~Box() override;
};

class Grid : public Shape {
public:
    // "Grid": vertex i + (nW+1)(j + (nD+1)k) at x step i, z step j, y step k from
    // (-width/2, 0, -depth/2). Negative counts become 0. Height sections stack layers
    // joined alternately along the front and the back row into one sheet; with no width
    // sections the sheet is a YZ wall at x = 0, with no depth sections it stands at z = 0.
    Grid(int widthSections, int depthSections, int heightSections, float width, float depth, float height);
    ~Grid() override;
};
