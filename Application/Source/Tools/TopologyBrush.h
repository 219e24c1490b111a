#pragma once
// Draws strokes over the visible objects and builds a new mesh from them: where strokes
// cross the mesh gets a vertex, consecutive crossings along a stroke an edge, and the cells
// the edges enclose faces. Return builds and adds the mesh; the strokes stay with the brush
// so they can be refined and built again, until Delete All Strokes clears them.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Tools/FrontBufferOverlay.h"
#include "Tools/Tool.h"
#include "Tools/TopologyBrushSettings.h"

class Face;
class Shape;
class Vertex;
class Viewport;

// The settings are the preference-bound statics of TopologyBrushSettings, reached as
// TopologyBrush::faceLimit and so on.
class TopologyBrush : public Tool, public TopologyBrushSettings {
public:
    // Each stroke's points in drawing order, owned (from the vertex pool). A closed stroke
    // holds its first point again as its last entry.
    GrowArray<GrowArray<Vertex*>> strokes;
    // The stroke drags extend and a step back deletes; -1 when none.
    int currentStroke = -1;
    // The next drag sample starts a new stroke (after every release).
    bool startNewStroke = true;
    // The face and surface point of the previous drag sample.
    Face* lastHitFace = nullptr;
    Point3D lastHitPoint;
    // Drags add points.
    bool drawing = false;
    // Draws the stroke being drawn straight into the front buffer during a drag.
    FrontBufferOverlay overlay;

    // Sets the face limit to 3, the merge tolerance to 0.01 and auto tolerance off; built
    // before the preference file is read, which replaces them.
    TopologyBrush();
    // Gives the strokes' points back to the pool.
    ~TopologyBrush() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    // Deletes the current stroke.
    bool stepBack() override;
    // Builds the mesh, adds it to the scene (one undoable step) and ends the tool.
    bool enterPressed() override;
    // As stepBack: the scene's own Undo never runs while the brush is active.
    bool undo() override;
    const char* ownUndoStep() override;
    const char* nothingOwnToUndo() override;
    bool suspendsPickRefresh() override;
    bool allowsSelectionModeChange() override;
    bool allowsHighlight() override;
    void draw() override;
    void clearNeedsRedraw() override;
    // Refused, with a message, when there is no visible object to draw on.
    bool begin() override;
    void end() override;

    void clearStrokes();
    // The surface point under (x, y) on the plane of face; a step from the previous sample's
    // face to a neighbour puts the point on the edge they share.
    bool hitPoint(Face* face, int x, int y, Viewport* viewport, Point3D& point);
    // The stroke whose end is nearest the surface point under (x, y) becomes current,
    // turned round when that end is its first point.
    void pickNearestStrokeEnd(int x, int y, Viewport* viewport);
    void drawCurrentStrokeNow(Viewport* viewport);
    // Renders the face buffer of the visible objects' displayed meshes.
    void refreshPickBuffer() override;

    // ---- The build (TopologyBuild.cpp)
    // A new shape from the strokes, not yet in the scene. Strokes of fewer than two points
    // are dropped; the other strokes keep exactly their points.
    Shape* buildShape();
    // Appends pairs (a point of a, the matching point of b) for each place the two point
    // lists cross or come within tol, inserting the crossing points it makes into them.
    void findCrossings(GrowArray<Vertex*>& a, GrowArray<Vertex*>& b, GrowArray<Vertex*>& crossings, float tol);
    // The box of the stroke's points; (0, 0, 0) twice for no points.
    static void strokeBounds(const GrowArray<Vertex*>& stroke, Point3D& minimum, Point3D& maximum);
    // Whether the boxes meet when both are grown by t.
    static bool boxesOverlap(const Point3D& minA, const Point3D& maxA, const Point3D& minB, const Point3D& maxB,
                             float t);
    // Settings read from a file brought into range: the face limit within 3 to 64, a merge
    // tolerance that is not a finite number of at least 0 reads 0.01, an offset that is
    // not finite 0.
    static void settleSettings();

    // The most comparisons (of two segments or of the boxes of two runs) one build makes:
    // strokes piled into one spot would otherwise compare every segment with every other.
    // Past it the build uses the crossings found so far. A weave of 50 strokes of 500
    // points needs about 28 thousand; a million keeps a piled-up build within a second or
    // so even in a checked build.
    static const long maxSegmentTests = 1000000;
    // The crossing list holds pairs; past this many the search stops, so that strokes piled
    // into one spot cannot fill memory with crossings.
    static constexpr int maxCrossingPairs = 20000;

private:
    // Segment pairs compared in the current build.
    long segmentTests = 0;
    void deleteStroke(int index);
    // The face under the cursor, or null.
    Face* faceUnder(int x, int y);
};
