#pragma once
// What the incremental level update of one stack leaves for the steps after it, kept beside
// the stack: the region of base faces whose descendants it made or re-stencilled (the rest
// of every level stayed as it was), and the base edges without faces as the levels know
// them. Scene thread only.

#include "Base/GrowArray.h"
#include "Shapes/LevelMovedPoints.h"
#include "Shapes/SubdivisionLevels.h"

class Edge;
class Face;
class SubdivisionLevels;
class Vertex;

// A base edge without faces as the levels last knew it, with its ends then: at level L its
// descendants are 2^L child edges without faces, a string of edge points between the vertex
// points of its ends.
struct FacelessEdgeRecord {
    Edge* edge = nullptr;
    Vertex* end1 = nullptr;
    Vertex* end2 = nullptr;
    int entry = -1; // its place in the base edge list then, and so in every level's edge map
};

struct LevelUpdateState {
    GrowArray<Face*> region;
    // Set by an incremental update that left everything outside the region's descendants
    // as it was; cleared by the full rebuild.
    bool onlyRegion = false;
    // Set by an incremental update whose region held a creased edge: its stencils there
    // follow the smooth rules until the full rebuild, which clears it.
    bool regionIgnoredCreases = false;
    GrowArray<FacelessEdgeRecord> facelessEdges;
    // The cage points' positions when the levels last took them (LevelMovedPoints.h).
    GrowArray<BasePointRecord> basePoints;
    GrowArray<BasePointRecord> spareBasePoints;
    // Storage the maps an update replaced left behind, taken by the next update's maps.
    GrowArray<FaceMapEntry> spareFaceMap;
    GrowArray<EdgeMapEntry> spareEdgeMap;
    GrowArray<VertexMapEntry> spareVertexMap;
};

// The stack's state, empty on first use.
LevelUpdateState& levelUpdateState(const SubdivisionLevels& stack);
// Drops the stack's state (a stack made or freed at the same address starts afresh).
void forgetLevelUpdateState(const SubdivisionLevels& stack);
