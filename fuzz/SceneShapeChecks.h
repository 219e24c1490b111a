#pragma once
// What every shape a scene reader makes must hold, whatever its input: faces of at least
// three corners, each corner on a vertex and an edge of the shape itself, and edges whose
// ends are vertices of the shape.

#include "Base/Face.h"
#include "Shapes/Shape.h"

#include <unordered_set>

inline bool cornersStayInTheirShape(Shape* shape)
{
    const std::unordered_set<const Vertex*> vertices(shape->vertices.begin(), shape->vertices.end());
    const std::unordered_set<const Edge*> edges(shape->edges.begin(), shape->edges.end());
    for (const Face* face : shape->faces) {
        if (face->corners.count < 3)
            return false;
        for (const FaceCorner& c : face->corners)
            if (!vertices.count(c.vertex) || !edges.count(c.edge))
                return false;
    }
    for (const Edge* edge : shape->edges)
        if (!vertices.count(edge->end1) || !vertices.count(edge->end2))
            return false;
    return true;
}
