#pragma once
// The geometric tests of the boolean operation, decided exactly. The tool's copy is taken to
// be moved by an amount smaller than any distance in the input: first along each vertex's
// outward direction (out for subtract and combine, in for intersect), then along x, y and z
// by ever smaller amounts. No position changes; a test whose answer is exactly zero is
// answered by the first of those moves that separates its points. So every edge meets a
// triangle of the other copy inside it or not at all, coplanar faces fall consistently to
// one side, and the cut points are where those moves shrink to nothing: on both surfaces.

#include "Base/Point3D.h"

class Vertex;

// A point as the tests see it: where it is, and the direction of its first move when it
// belongs to the moved copy.
struct BooleanPoint {
    double at[3];
    double along[3];
    bool moves;

    BooleanPoint() : at{0, 0, 0}, along{0, 0, 0}, moves(false) {}
    BooleanPoint(const Point3D& p, const Point3D* direction)
        : at{p.x, p.y, p.z}, along{0, 0, 0}, moves(direction != nullptr)
    {
        if (direction) {
            along[0] = direction->x;
            along[1] = direction->y;
            along[2] = direction->z;
        }
    }
};

// The sign (-1, 0, 1) of ((b - a) x (c - a)) . (d - a) for the moved points; 0 only where
// no move separates them (a degenerate triangle, or two parallel edges in one plane).
int booleanOrientation(const BooleanPoint& a, const BooleanPoint& b, const BooleanPoint& c, const BooleanPoint& d);

// Whether the segment p-q passes through the inside of triangle a, b, c.
bool booleanSegmentCrossesTriangle(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint& a,
                                   const BooleanPoint& b, const BooleanPoint& c);

// Where along p-q (0 at p, 1 at q) it crosses the plane of a, b, c once the moves are gone.
double booleanCrossingParameter(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint& a,
                                const BooleanPoint& b, const BooleanPoint& c);

// Of two crossings of segment p-q, with triangles a1 b1 c1 and a2 b2 c2, which comes first
// from p: -1 the first, 1 the second, 0 when nothing tells them apart.
int booleanCompareCrossings(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint* first,
                            const BooleanPoint* second);
