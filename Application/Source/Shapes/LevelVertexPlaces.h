#pragma once
// Names subdivision-level vertices so that the name outlives a rebuild of the levels: a
// crease, clearing the higher levels, a topology edit or its undo recycle every level
// vertex, but the vertex standing at the same place of the same base face's region comes
// back. A place is the base face, the level, and the position in the face's region at that
// level (Shape::collectChildFaceVertices order), as displacement snapshots name vertices.

#include "Base/GrowArray.h"

class Face;
class Shape;
class Vertex;

struct LevelVertexPlace {
    // Null when the vertex lies on no level above 0 of the listed shapes.
    Shape* shape = nullptr;
    Face* baseFace = nullptr;
    int level = 0;
    int position = 0;
    // The base face's corner count when named: a face whose count changed is another face.
    int sides = 0;
    // Places sharing a base face and level share a group number (0, 1, 2, ... in the order
    // the regions were walked): sorted by it, one region walk finds a group's vertices.
    int group = 0;
};

// One place per listed vertex, in list order. Each vertex is found through its first
// face (the level's vertex-face lists must be current), so the cost follows the list and
// the base faces it touches, not the size of the levels. Overwrites marks and tags.
void findLevelVertexPlaces(const GrowArray<Vertex*>& list, const GrowArray<Shape*>& shapes,
                           GrowArray<LevelVertexPlace>& places);

// Finds the vertex standing at a place now. Places of one base face in a row share one
// region walk.
class LevelVertexFinder {
public:
    // Null when the shape lost the base face or its level, the face's corner count
    // changed, or the region is shorter now.
    Vertex* find(const LevelVertexPlace& place);

private:
    Shape* shape = nullptr;
    Face* face = nullptr;
    int level = -1;
    bool faceFound = false;
    GrowArray<Vertex*> region;
};
