#pragma once
// Grids for the modelling tools' tests: a grid moved by (dx, dy) and added to a dispatch
// scene, and the vertex of a shape at a point of the z = 0 plane.

#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/SceneFixtures.h"

inline Shape* addShiftedGrid(DispatchScene& scene, int cols, int rows, float dx = 0.0f, float dy = 0.0f)
{
    Shape* grid = makeGridShape(cols, rows);
    for (Vertex* v : grid->vertices) {
        v->x += dx;
        v->y += dy;
    }
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    return grid;
}

// Null when the shape has no vertex there.
inline Vertex* vertexAt(Shape* shape, float x, float y)
{
    for (Vertex* v : shape->vertices)
        if (v->distanceTo(Point3D(x, y, 0)) < 1e-5f)
            return v;
    return nullptr;
}
