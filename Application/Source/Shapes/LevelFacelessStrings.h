#pragma once
// Base edges without faces through the incremental level update. At level L such an edge has
// a string of 2^L child edges without faces: edge points between the vertex points of its
// ends, each a midpoint, each inner vertex point 3/4 of its parent and 1/8 of its two string
// neighbours. The update removes the strings of edges that went or took faces and makes
// strings for new ones, instead of building every level again.

#include "Base/GrowArray.h"
#include "Shapes/LevelUpdateState.h"

class Edge;
class Vertex;
class SubdivisionLevels;

struct FacelessChange {
    GrowArray<Edge*> now;                 // base edges without faces now
    GrowArray<FacelessEdgeRecord> gone;   // known strings whose edge went, took faces or moved its ends
    GrowArray<FacelessEdgeRecord> kept;   // known strings that stay
    GrowArray<Edge*> added;               // edges without faces that have no string yet
};

// Sorts the base edges without faces against the stack's records. False when the update
// cannot follow them (an edge whose ends are one vertex): the caller rebuilds every level.
// On the way every base edge takes its place in the list as index and tag.
bool classifyFacelessEdges(SubdivisionLevels& stack, FacelessChange& change);
// The end points at a level of the strings that stay (the levels' maps still in their old
// order): removing faces must not take them.
void collectKeptStringEnds(const SubdivisionLevels& stack, const FacelessChange& change, int level,
                           GrowArray<Vertex*>& out);
// The strings of the gone records leave every level (the levels' maps still in their old
// order); vertex points of base vertices that are no longer in the base go with them
// (except those of the removed faces' corners, which go with the faces' children), and
// those of the ends that stay take the rule of the edges without faces left at them. True
// when such a point was given its rule again: its position (and what stands on it above)
// is then out of date until the levels are refreshed.
bool removeGoneStrings(SubdivisionLevels& stack, const FacelessChange& change, const GrowArray<Face*>& removedFaces);
// Strings for the added edges at every level, with their positions, once the base and every
// level are numbered and the maps re-sorted; then the records are retaken. True when an
// added edge ends where a string that stays ends: that end's points take a new rule, and the
// points standing on them above are out of date until the levels are refreshed.
bool addNewStrings(SubdivisionLevels& stack, const FacelessChange& change);
// The records of the base edges without faces now.
void retakeFacelessEdges(SubdivisionLevels& stack);
