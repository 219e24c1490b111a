#pragma once
// The sculpting tool: a drag over a shape runs the active brush's operation once per
// mouse event on the vertices under the brush, changing the displacement of the displayed
// subdivision level (or moving the cage's own vertices on an unsubdivided shape). One
// stroke, press to release, is one undo step. A middle drag changes the brush's radius
// (sideways) or strength (up and down); shortcut keys switch brushes for good on a tap,
// or while held. The brush outline follows the pointer over the surface.

#include "Base/GrowArray.h"
#include "Base/Matrix4D.h"
#include "Base/Point3D.h"
#include "Tools/BrushCursor.h"
#include "Tools/DisplacementFunction.h"
#include "Tools/MouseXYDecider.h"
#include "Tools/Tool.h"

class DisplacementBrush;
class Face;
class InnerShape;
class Shape;
class Vertex;
class Viewport;

class DisplacementTool : public Tool {
public:
    // Divisor 1, no dead zone: every pixel of a middle drag counts.
    static MouseXYDecider xyDecider;

    int lastX = 0, lastY = 0;
    int pressX = 0, pressY = 0;
    float adjustStartRadius = 0.0f;
    float adjustStartStrength = 0.0f;
    // 2 primary, 1 secondary.
    int strokeMode = 2;
    bool stroking = false;
    bool adjusting = false;
    bool adjustingStrength = false;
    // Changed faces go straight into the front buffer (large meshes, shading mode 2).
    bool fastRedraw = false;
    bool firstSample = false;
    int savedSelectionMode = 4;
    bool pickBufferStale = true;
    Viewport* pickViewport = nullptr;
    BrushCursor cursor;
    // The surface point the hover outline was measured at; each frame measures it again
    // through the view drawn, so a zoom or orbit resizes a brush sized in the world before
    // the pointer moves. False while no hover outline stands on the surface.
    Point3D outlineCentre;
    bool outlineOnSurface = false;
    int faceStamp = 0, vertexStamp = 0;
    Point3D brushPosition_;
    InnerShape* hitMesh = nullptr;
    InnerShape* lastHitMesh = nullptr;
    Face* lastHitFace = nullptr;
    // World to brush-local: centre at the origin, normal along +z, screen up along +y.
    Matrix4D brushFrame;
    GrowArray<Shape*> sculptedShapes;
    float strokeRadius = 50.0f;
    float radiusScale = 1.0f;
    float strengthScale = 1.0f;
    Point3D brushNormal;
    // The region of one sample.
    GrowArray<Face*> faceQueue;
    GrowArray<Vertex*> regionVertices;
    GrowArray<float> regionWeights;
    GrowArray<Vertex*> partnerVertices;
    GrowArray<float> partnerWeights;
    GrowArray<Face*> visitedFaces;
    // The stroke record: every vertex and face the stroke touched, first-touch order.
    GrowArray<Vertex*> strokeVertices;
    GrowArray<Face*> strokeFaces;
    GrowArray<Point3D> savedNormals;
    GrowArray<Point3D> savedValues;
    GrowArray<Point3D> startPositions;
    int strokeId = 0;
    GrowArray<DisplacementBrush*> brushes; // owned
    DisplacementBrush* activeBrush_ = nullptr;
    DisplacementBrush* previousBrush = nullptr;
    int pickSearchHalfSize = 15;
    DisplacementFunction* currentFunction = nullptr;
    DisplacementPush push;
    DisplacementSmooth smooth;
    DisplacementFlatten flatten;
    DisplacementSmudge smudge;
    DisplacementMove move;
    DisplacementPinch pinch;
    bool heldRepeat = false;

    DisplacementTool();
    ~DisplacementTool() override;

    // ---- Tool operations
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool keyEvent(int keyCode, int modifierCode, int phase, int boundCommand) override;
    bool undo() override;
    bool redo() override;
    bool handleCommand(int commandId, int commandType) override;
    void commandExecuted(int commandId, int commandType) override;
    bool suspendsPickRefresh() override { return true; }
    bool takesPressFirst() override { return true; }
    bool allowsHighlight() override { return false; }
    void drawScreenOverlay() override;
    void draw() override {}
    void drawAfterSwap() override;
    bool mouseWheel(int steps) override;
    bool begin() override;
    void end() override;

    // ---- Brush list
    GrowArray<DisplacementBrush*>& brushList() { return brushes; }
    // The first listed brush when none is active; a fallback brush when the list is empty.
    DisplacementBrush* activeBrush();
    DisplacementBrush* createFallbackBrush();
    void setActiveBrush(DisplacementBrush* brush);
    void restorePreviousBrush();
    void addBrush(DisplacementBrush* brush);
    // Takes the brush out of the list without destroying it.
    void removeBrush(DisplacementBrush* brush);
    DisplacementBrush* duplicateBrush(DisplacementBrush* brush);
    void deleteAllBrushes();
    void selectFunction();
    void selectSmooth();
    Point3D brushPosition() const { return brushPosition_; }

    // ---- Picking and sampling
    void refreshPickBuffer() override;
    // The face under (x, y) (or near it) and its mesh; false when none.
    bool pickFace(int x, int y, Face** face, InnerShape** mesh);
    // The region of one sample around face (StrokeSampling.cpp).
    void collectRegion(Face* face, int x, int y, Viewport* viewport);
    // Draws the faces straight into the front buffer (BrushCursor.cpp).
    void redrawFaces(const GrowArray<Face*>& faces, Viewport* viewport);

private:
    void adjustingStep(int x, int y, Viewport* viewport);
    bool strokeSample(int x, int y, Viewport* viewport);
    void refreshBrushWindow();
    // From the face the pick buffer named to the face whose picture holds the pixel now.
    Face* nearestFaceUnder(Face* face, int x, int y) const;
    // The stroke-start position of a vertex the stroke recorded, else its position.
    Point3D referencePosition(const Vertex* v) const;
    // Appends to the stroke record; answers the element's place in it (its tag).
    int recordVertex(Vertex* v, bool levelMesh);
    int recordFace(Face* f);
    // The place of an element in the stroke record, -1 when the stroke has not met it.
    int recordedVertexSlot(const Vertex* v) const;
    int recordedFaceSlot(const Face* f) const;
    // The vertex's place in the stroke record, recording it first when it has none.
    int vertexSlot(Vertex* v, bool levelMesh);
    // The place of the vertex's symmetry partner, recorded on first asking; -1 for none.
    int partnerSlot(int slot, bool levelMesh);
    // New normals for the visited faces, then for the region's and partners' vertices.
    void refreshRegionNormals();
    // Emptied lists keep their room unless told otherwise: every sample fills them again
    // to about the same size (the tool's end frees them).
    void emptyRegionLists(bool keepRoom = true);
    void emptyStrokeRecord(bool keepRoom = true);
    // Drops the sculpted shapes that left the scene.
    void dropRemovedShapes();
    int displayedLevelStamp() const;
    int knownLevelStamp = 0;

    // What the walk and the normal pass read of each element the stroke recorded, kept
    // flat beside the record (an element's tag is its place in both). The first sample to
    // meet an element reads it from the mesh; later samples read these arrays instead of
    // elements that lie scattered over the level's memory.
    struct StrokeLink {
        Face* face = nullptr;
        int slot = -1; // the face's place in the record; -1 while unrecorded
    };
    struct StrokeVertexEntry {
        int partner = -1;    // place of the symmetry partner; -1 for none
        bool partnerRead = false;
        int faceStart = -1; // into vertexFaceLinks: its faces in list order; -1 until read
        int faceCount = 0;
    };
    struct StrokeFaceEntry {
        int cornerStart = -1; // into cornerSlots; -1 until walked once
        int cornerCount = 0;
        int neighbourStart = -1; // into neighbourLinks: its edges' other faces; -1 until read
        int neighbourCount = 0;
        StrokeLink partner;
        bool partnerRead = false;
    };
    // A listed vertex's position as the last normal pass read it.
    struct StrokePosition {
        FloatTriple at;
        int pass = 0; // the normal pass that read it
    };
    // The stamps of the last sample that listed each vertex, walked or visited each face:
    // apart from the entries, as the walk reads them for every neighbour it meets.
    GrowArray<int> vertexStamps;
    GrowArray<int> faceStamps;
    GrowArray<StrokeVertexEntry> vertexEntries;
    GrowArray<StrokeFaceEntry> faceEntries;
    GrowArray<StrokePosition> vertexPositions;
    // Each recorded face's normal, as current as the face's own.
    GrowArray<FloatTriple> faceNormals;
    int normalPass = 0;
    GrowArray<int> cornerSlots;
    GrowArray<StrokeLink> neighbourLinks;
    GrowArray<StrokeLink> vertexFaceLinks;
    // Places in the record, parallel to the face queue (-1: not known at queueing), the
    // visited faces, the region vertices and the partner vertices.
    GrowArray<int> queueSlots;
    GrowArray<int> visitedSlots;
    GrowArray<int> regionSlots;
    GrowArray<int> partnerSlots;
};
