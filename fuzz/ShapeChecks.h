#pragma once
// What every reader's fuzz entry point asks of the shapes it made: each face has three
// corners or more, every corner, corner edge and edge end lies in the shape itself, and
// every position and texture coordinate read is finite.
#include "Base/Face.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>

// The level face cap of the entries that read scenes: a file may still ask for levels,
// and the cap and its message are still met (a cube reaches level 2, a quad level 4, with
// displacement on each), but no input spends the run building large levels. At 20000 the
// scene entries spent half their time there; at 2000 the text scene campaign still fell
// from 1,200 to 120 runs a second as its corpus filled with inputs asking for levels, and
// building, carrying attributes to and lowering levels took most of each run.
constexpr int64_t fuzzLevelFaceLimit = 256;

// A shape's own vertices (a layout's are its UV points).
inline bool positionsAreFinite(const Shape* shape)
{
    for (const Vertex* v : shape->vertices)
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    return true;
}

// Every corner's texture coordinates, outer rings and holes.
inline bool cornerCoordinatesAreFinite(const Shape* shape)
{
    auto ringIsFinite = [](const GrowArray<FaceCorner>& ring) {
        for (const FaceCorner& c : ring)
            if (!std::isfinite(c.u) || !std::isfinite(c.v))
                return false;
        return true;
    };
    for (const Face* face : shape->faces) {
        if (!ringIsFinite(face->corners))
            return false;
        for (const Face& hole : face->holes)
            if (!ringIsFinite(hole.corners))
                return false;
    }
    return true;
}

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
