#pragma once
// Crease Edges and Uncrease Edges change no topology: a subdivided shape keeps its levels,
// whose stencils along the changed edges are made again, and refreshes the positions they
// reach.

#include "Base/GrowArray.h"

class Edge;
class Face;
class Shape;
class SubdivisionLevels;

// After the listed base edges were creased or uncreased: the stencils the changed sharp
// bits choose are made again at every level, as the construction makes them, and the
// halves take the crease bits; region gets the cage faces whose descendants' positions
// follow (those within two rings of the edges' ends). False when the stack cannot be kept
// (dirty, displaced, not in the construction's order, or a cage edge without faces);
// levels may then be partly changed, and the caller rebuilds them all.
bool restencilCreasedEdges(SubdivisionLevels& stack, const GrowArray<Edge*>& changed, GrowArray<Face*>& region);

// The shape's levels after the listed edges (those of other shapes are skipped) changed
// their crease bits: restencilled in place and the region refreshed, or rebuilt whole and
// the shape refreshed when they cannot be kept.
void refreshCreasedEdges(Shape& shape, const GrowArray<Edge*>& changed);
