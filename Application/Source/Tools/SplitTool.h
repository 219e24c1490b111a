#pragma once
// Cuts new edges into a mesh interactively: an edge click inserts a vertex at once and a
// drag slides it along the edge; a vertex click takes that vertex; face clicks add points
// inside the face. A release that leaves a chain starting and ending on the mesh splits the
// face along it, and the chain goes on from its last point. A drag over empty space draws a
// knife line that cuts every selected object on release; a chain inside one face closed
// with Return becomes a hole in that face.

#include "Base/GrowArray.h"
#include "Tools/Tool.h"

class Edge;
class Face;
class Shape;
class UndoCommand;
class Vertex;
class Viewport;

// One entry of the chain.
struct SplitPoint {
    Vertex* point = nullptr;
    // An edge point: the edge that was split and its ends at the press.
    Edge* edge = nullptr;
    // A face point: the face it lies on.
    Face* face = nullptr;
    Vertex* edgeEnd0 = nullptr;
    Vertex* edgeEnd1 = nullptr;
    // An existing vertex or an edge point.
    bool onMesh = false;
    // One end of a knife line.
    bool free = false;
};

class SplitTool : public Tool {
public:
    GrowArray<SplitPoint> splitPoints;
    // The two knife-line vertices: the only ones clearPoints gives back to the pool.
    GrowArray<Vertex*> createdPoints;
    bool dragging = false;
    bool loopMode = false;
    bool lastOnFace = false;
    bool lockMode = false;
    int savedSelectionMode = 4;
    Vertex* splitEdgeEnd0 = nullptr;
    Vertex* splitEdgeEnd1 = nullptr;
    Shape* targetShape = nullptr;
    Face* loopFace = nullptr;
    Face* lastFace = nullptr;

    SplitTool();
    ~SplitTool() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool stepBack() override;
    bool enterPressed() override;
    bool undo() override;
    const char* ownUndoStep() override;
    bool allowsSelectionModeChange() override;
    bool usesSnapTargets() override;
    void draw() override;
    void grabFreeHandle() override;
    bool collectSnapPoints(GrowArray<Vertex*>& points) override;
    bool begin() override;
    void end() override;

    void clearPoints();
    void moveLastPoint(int x, int y, Viewport* viewport);

private:
    // The faces around a sliding edge point (and its mirror partner): a drag step refreshes
    // only these, not the whole target. Found once at the insert.
    GrowArray<Face*> slideFaces;
    void collectSlideFaces(Vertex* v);
    // Face points of chains that never reached the mesh: no mesh adopted them, so they go
    // back to the pool when the chain is dropped.
    void recycleLoosePoints();
    Viewport* viewportOr(Viewport* given) const;
    // To the edit history; without one (no command manager) the record is dropped.
    void addRecord(UndoCommand* record);
};
