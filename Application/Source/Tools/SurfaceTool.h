#pragma once
// Draws new geometry onto the surfaces of other objects, always into one object: the one
// selected at the start, or a new empty one it makes when not exactly one was selected.
// Surface snapping puts the points on the other objects and those are ghost-shaded while it
// runs. In vertex mode it builds a polygon point by point and lets mesh vertices be dragged;
// in edge and face modes it grows strips of quads from border edges (SurfaceStrips.cpp); in
// multi mode a press picks the mode from what is highlighted under the cursor.

#include "Base/Face.h"
#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Tools/SurfaceToolSettings.h"
#include "Tools/Tool.h"

class Edge;
class Shape;
class UndoCommand;
class Vertex;
class Viewport;

// The start-up options are the preference-bound statics of SurfaceToolSettings, reached as
// SurfaceTool::startupSurfaceSnapping and SurfaceTool::startupUnselectedToGhost.
class SurfaceTool : public Tool, public SurfaceToolSettings {
public:
    struct SavedShading {
        Shape* shape = nullptr;
        int mode = 0;
    };

    // Vertex mode: the polygon's points in click order. Edge and face modes: the quad in
    // progress, the base edge's ends b0, b1, then the new corners c1, c0.
    GrowArray<Point3D*> points;
    // Vertices taken from the pool since the last reset; owned until a mesh adopts them.
    GrowArray<Vertex*> createdPoints;
    // Its corners mirror points: the preview.
    Face previewFace;
    // The mouse moved with a button held since the last press.
    bool dragging = false;
    // The last point (vertex mode) or the new edge follows the cursor.
    bool placing = false;
    bool reuseAnyPoint = false;
    bool reuseFirstPoint = true;
    bool closeFinishes = true;
    // Open only around the tool's own changes of selection mode.
    bool allowModeChange = false;
    // The current press has recorded its move.
    bool moveRecorded = false;
    // A press left multi mode; the end goes back to it.
    bool revertToMulti = false;
    // The last point is a mesh vertex or a reused point: it moves through the frame.
    bool pickedExisting = false;
    bool snappingStarted = false;
    bool ghostingStarted = false;
    // Edges with at most one face of the selected objects.
    GrowArray<Edge*> borderEdges;
    // The empty object made at the start, or null.
    Shape* ownShape = nullptr;
    // The border edge the current quad grows from.
    Edge* baseEdge = nullptr;
    Edge* pressedEdge = nullptr;
    // The face whose border edge the strip grows from.
    Face* baseFace = nullptr;
    Face* pressedFace = nullptr;
    // The free corner of a quad welded at one corner.
    Vertex* grabVertex = nullptr;
    // 0 vertex, 1 edge, 2 face, 3 multi.
    int drawMode = 0;
    // The base edge's second end minus its midpoint.
    Point3D halfVector;
    // The pressed edge's midpoint (face's centre) minus the cursor's world point at the press.
    Point3D edgeGrabOffset;
    Point3D faceGrabOffset;
    int mouseX = 0, mouseY = 0;
    int pressX = 0, pressY = 0;
    // Pixels, as the sum of the x and y distances from the press.
    int dragThreshold = 2;
    // A strip was started by a release; the next press only clears it.
    bool firstEdge = false;
    // Mesh vertices and border edges the new quad closes against.
    Vertex* weldPrevVertex = nullptr;
    Vertex* weldLastVertex = nullptr;
    Edge* weldSideEdge = nullptr;
    Edge* weldEdge = nullptr;
    // The corners the last quad start made: the copies of b1 and b0.
    Vertex* newCorner1 = nullptr;
    Vertex* newCorner0 = nullptr;
    int savedSnappingStyle = 0;
    GrowArray<SavedShading> savedShadingModes;

    explicit SurfaceTool(ShapeAdjuster* adjuster);
    ~SurfaceTool() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    // Drops the drawing in progress; not handled, so the edit history's step back runs too.
    bool stepBack() override;
    bool enterPressed() override;
    bool undo() override;
    const char* ownUndoStep() override;
    bool suspendsPickRefresh() override;
    bool allowsSelectionModeChange() override;
    bool allowsHighlight() override;
    bool snapsWhileDragging() override;
    bool usesSnapTargets() override;
    void draw() override;
    void grabFreeHandle() override;
    void selectionChanged() override;
    bool collectSnapPoints(GrowArray<Vertex*>& points) override;
    bool begin() override;
    void end() override;
    bool beginWithOptions(bool reuseAny, bool reuseFirst, bool finishOnClose);

    void reset();
    void updateFrameSelection(bool clear);
    Point3D* findPointNear(int x, int y);
    // The frame on the points: the selected objects edited, origin at their centroid,
    // start captured.
    void setFrameOnPoints(const GrowArray<Vertex*>& list);
    void setFrameOnPoint(Vertex* point);
    void collectBorderEdges();
    void createOwnShape();
    void startGhosting();
    void revertShadingModes();
    void initSurfaceSnapping();
    void restoreSnappingStyle();
    // Nothing selected, multi mode.
    void resetSelectionMode();
    void placeVertexPoint(int x, int y);
    // Vertex mode: the polygon; edge and face modes: the quad. False when nothing was done.
    bool commitDrawing();

    // ---- Quad strips (SurfaceStrips.cpp)
    void selectEdge(Edge* edge);
    void selectFace(Face* face, Edge* edge);
    void startQuadFromEdge();
    void startQuadFromFace();
    void positionLastEdge(int x, int y);
    void positionLastFace(int x, int y);
    void dragEdge(int x, int y);
    void dragFace(int x, int y);

private:
    // Face mode's automatic commit is running.
    bool autoCommitting = false;
    Viewport* viewport() const;
    // Changes the selection mode with allowModeChange open around it.
    void setModeAllowed(int mode);
    void addRecord(UndoCommand* record);
    // The press and release of edge and face modes.
    void stripPress(bool faceMode);
    void stripRelease(bool faceMode);
    bool commitQuad();
    // The new corners follow the cursor; in face mode a long enough drag commits.
    void positionLast(int x, int y, bool faceMode);
    void dragPressed(int x, int y, bool faceMode);
    // The base edge's ends become the first two points; face: the strip's face.
    void startStrip(Edge* edge, Face* face);
    // The copies of b1 and b0 that follow the cursor.
    void addNewCorners();
    // Moves the frame's moving points so that its origin reaches target.
    void moveThroughFrame(Vertex* point, const Point3D& target);
    // The world point under (x, y) at the window depth of reference.
    Point3D cursorAt(const Point3D& reference, int x, int y) const;
    // Where the cursor ray meets the plane through a, b, c; false when parallel.
    bool cursorOnPlane(int x, int y, const Point3D& a, const Point3D& b, const Point3D& c, Point3D& hit) const;
    // Takes the shape out of the scene through the edit history, unless it already left.
    void removeOwnShape();
    int dragDistance() const;
    bool hasOneSelectedObject() const;
    Shape* selectedObject() const;
};
