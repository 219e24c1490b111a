#pragma once
// The path extrusion: copies of a profile's border ring placed at every vertex of a path
// of edges, turned through the path's bends, mitred at its corners, twisted and scaled
// step by step, and joined into a tube, with optional caps made from the profile's faces.

#include "Base/GrowArray.h"
#include "Shapes/Shape.h"

class Edge;
class InnerShape;

class PathExtrude : public Shape {
public:
    // "Path Extrusion". The path edges are walked into a chain from an end (or round a
    // loop); the profile stays as it lies at the path vertex nearest to it where a path edge
    // crosses the profile's plane (the first path vertex when none does), and the tube runs
    // both ways from there. rotation (degrees) is spread evenly over the path vertices and
    // scale is reached at the far end geometrically. With capEnds and an open path the ends
    // are closed by copies of the profile's faces (or by one face through each end ring when
    // the profile has none). The vertex list holds one ring per path vertex in path order.
    //
    // An empty shape when the profile has no border edge or fewer than two border vertices,
    // the path has no edge, or scale and rotation give no finite rates (a negative scale
    // whose root is not a number). The index fields of the profile's and the path's
    // vertices are as they were before (the profile's: its list positions).
    PathExtrude(InnerShape& profile, const GrowArray<Edge*>& pathEdges, bool capEnds, float scale, float rotation);
    ~PathExtrude() override;
};
