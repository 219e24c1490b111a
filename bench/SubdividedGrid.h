#pragma once
// The drawing benchmarks' object: a grid cage of about displayFaces / 4 quads over the
// square from (-1, -1) to (1, 1) at z = 0, subdivided once, so its display level holds
// about displayFaces quads.

#include "BenchHeld.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <cmath>

inline Shape* makeSubdividedGrid(int displayFaces)
{
    const int n = int(std::lround(std::sqrt(double(displayFaces) / 4.0)));
    Shape* shape = new Shape;
    buildGrid(*shape, n, n);
    for (Vertex* v : shape->vertices)
        v->set(2.0f * v->x / float(n) - 1.0f, 2.0f * v->y / float(n) - 1.0f, 0.0f);
    shape->refresh(true, true, -1);
    shape->subdivide();
    return shape;
}

// A 250 x 400 grid cage (100,000 quads) shown at level 3, built once a case: building
// level 3 costs far more than any case that edits or refreshes it.
constexpr int levelThreeColumns = 250, levelThreeRows = 400;

inline Shape* levelThreeGrid()
{
    static Shape* shape = nullptr;
    return &heldForCase(shape, [] {
        Shape* made = new Shape;
        buildGrid(*made, levelThreeColumns, levelThreeRows);
        made->renumberElements();
        made->setDisplayLevel(3);
        return made;
    });
}
