#pragma once
// A falloff profile: a cubic Bezier segment through four control points in the unit square
// that turns a normalised distance from a centre (0 at the centre, 1 at the radius) into a
// weight. Brushes and soft selection read it for every vertex they weigh, so it is sampled
// into a table whenever a point changes and read by table lookup.
//
// The table runs from the curve's right end to its left: entry k holds the height at
// x = (299 - k) / 300, so distance 0 reads the curve near x = 1 and distance 1 at x = 0.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class FalloffCurve {
public:
    static constexpr int tableSize = 300;

    // The control points (x and y used, z 0). Code that changes them directly calls
    // rebuildTable afterwards.
    GrowArray<Point3D> points;
    float table[tableSize] = {};

    // (0, 0), (0.5, 0), (0.5, 1), (1, 1): an S-shaped rise, then the table.
    FalloffCurve();

    GrowArray<Point3D>& controlPoints() { return points; }
    const GrowArray<Point3D>& controlPoints() const { return points; }
    // Sets x and y of the point at index when there is one; rebuilds the table in every case.
    void setControlPoint(int index, float x, float y);
    // Resamples the first four points into the table. Fewer than four points, or a point
    // that is not finite, give the default curve's table (the points stay as they are).
    void rebuildTable();
    // The weight at normalised distance d: entry 0 below 0, entry 299 from 1 on and for NaN,
    // linear between neighbouring entries otherwise. Constant time, no allocation.
    float value(float d) const;
    // The table as trace texts (never shown).
    void printValues() const;

    // The four default points.
    static void defaultPoints(GrowArray<Point3D>& out);
};
