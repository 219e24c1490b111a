#pragma once
// Placing texture coordinates inside the unit square: a uniform fit with a margin, and a
// shelf packing of UV islands into a nearly square block. Positions only; no topology.

#include "Base/GrowArray.h"

class Face;
class Vertex;

// Centres the x/y box of the points on (0.5, 0.5) and scales x, y and z uniformly so that
// the larger side plus the layout margin spans 1. Fewer than two points, a set of zero
// extent or one with a non-finite coordinate stay where they are.
void fitPointsToUnitSquare(GrowArray<Vertex*>& points);
// Turns every island upright (height >= width), moves its box to the origin and packs the
// islands in rows, tallest first (equal heights in input order), searching for a row width
// that makes the block nearly square. Not scaled into the unit square.
void layoutIslands(GrowArray<GrowArray<Vertex*>>& islands);
// Packs the edge-connected islands of the faces and fits the result into the unit square.
// No write-back.
void arrangeUVsInBounds(const GrowArray<Face*>& faces);
