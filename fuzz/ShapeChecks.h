#pragma once
// What every reader's fuzz entry point asks of the shapes it made: each face has three
// corners or more, and every corner, corner edge and edge end lies in the shape itself.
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
