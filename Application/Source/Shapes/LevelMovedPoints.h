#pragma once
// Which cage points moved since the levels last took their positions. An edit that moves
// points and changes no face (or moves points outside the faces it changed) leaves the level
// positions those points reach behind; the level update refreshes only what they reach
// instead of every level.

#include "Base/GrowArray.h"

class Face;
class InnerShape;
class SubdivisionLevels;
class Vertex;

// A cage point as the levels last took it.
struct BasePointRecord {
    Vertex* vertex = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A cage point the levels knew that is no longer in the cage, with its place in the cage
// list when the levels last took the points (its map index at every level until the maps
// follow the edit). Named by pointer only: it may be back in its pool.
struct RemovedBasePoint {
    const Vertex* vertex = nullptr;
    int place = -1;
};

// Takes every cage point's position as the levels now stand for it.
void retakeBasePoints(SubdivisionLevels& stack);

// Appends to moved the cage points whose position is not the one taken last, and takes the
// positions again; every cage point's mark becomes mark on the way (the pass the caller's
// own marking would make). Points the records do not know are new and not listed: only new
// or changed faces use them. False when nothing was taken before: the caller cannot tell
// what moved. Every cage point also takes its place in the list as index. Records name points by pointer only; a point removed since is never read.
// removed, when given, receives the points the records knew that the cage no longer holds;
// added, when given, the points no record knows.
bool followBasePoints(SubdivisionLevels& stack, GrowArray<Vertex*>& moved, int mark,
                      GrowArray<RemovedBasePoint>* removed = nullptr, GrowArray<Vertex*>* added = nullptr);

// Appends to list the faces whose level positions follow the moved points: the faces
// touching a moved point and one ring around them, as a drag refreshes. Faces already in
// list are not added again. Uses the face and vertex marks.
void addFacesReachedByPoints(InnerShape& base, const GrowArray<Vertex*>& moved, GrowArray<Face*>& list);
