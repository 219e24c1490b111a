#pragma once
// The manipulation frame over the selection and the record of what a manipulation moves.
//
// A selection change resets the frame's lists, fills them from the selection, optionally
// moves and turns the frame onto it (FramePlacement.cpp) and works out which faces a drag
// of those points touches (EditFinishing.cpp). A manipulation then captures the start
// state once; every drag step recomputes the moving points from that state
// (FrameTransforms.cpp) and ends in finishEdit, which keeps live symmetry and the instance
// mirror seam consistent and refreshes only the faces that changed.
//
// Shape operations that build new geometry register the points they make, each with a
// direction, through the EditFrame interface; the value manipulators then drag the amount.

#include "Base/EditFrame.h"
#include "Base/GrowArray.h"
#include "Base/MirrorPlane.h"
#include "Base/Point3D.h"
#include "Base/Vertex.h"
#include "Tools/RigidLevelCarry.h"

class Edge;
class Face;
class Geometry;
class InnerShape;
class Matrix4D;
class Shape;
class TextureProxy;

class ShapeAdjuster : public EditFrame {
public:
    // ---- Settings and shared state ----

    // Whether handing over a selection moves the origin onto it.
    static bool allowReposition;
    // Transforms move only the frame and the finish step does nothing.
    static bool editMode;
    // What the frame getters answer when a frame vertex is missing.
    static const Point3D zeroReturner;

    // ---- Members ----

    // The points every transform moves, in capture order; each moves by its weight's share.
    GrowArray<Vertex*> movingPoints;
    // The vertex selection (vertex mode, or a single vertex element).
    GrowArray<Vertex*> selectedVertices;
    // Object selection: the pivot and the mirror-plane point of each level mesh. They are
    // moving points too, but left out of size measurement.
    GrowArray<Vertex*> auxiliaryPoints;
    // The meshes whose geometry the manipulation changes; the finish step refreshes them.
    GrowArray<InnerShape*> editedShapes;
    // Object selection: every level vertex of each selected object that has displacement.
    GrowArray<Vertex*> displacedVertices;
    GrowArray<Edge*> selectedEdges;
    GrowArray<Face*> selectedFaces;
    GrowArray<Shape*> selectedObjects;
    // Object selection: the points handed over with it, and per selected object its levels'
    // mesh stamp when the level points were gathered. Empty once an operation registers its
    // own points.
    GrowArray<Vertex*> objectPoints;
    GrowArray<unsigned> objectLevelStamps;
    // Vertices that only carry a direction and turn with an object selection: local axes
    // and mirror-plane normals.
    GrowArray<Vertex*> directionVertices;
    // The first edited shape's mirror plane at the last finish step; not owned.
    MirrorPlane* symmetryPlane = nullptr;
    // Per moving point, its position at the last capture.
    GrowArray<Point3D> startPositions;
    // Per displaced vertex at the last capture: its displacement vector when it has stencil
    // entries (zero without a record), else its position.
    GrowArray<Point3D> displacedStartValues;
    // Per moving point, the direction one-value operations move it along.
    GrowArray<Point3D> directions;
    // Per moving point, the direction for negative amounts while sliding.
    GrowArray<Point3D> secondDirections;
    // Position and normal of each direction vertex at the last capture.
    GrowArray<Vertex> directionCopies;
    // New faces whose texture coordinates every finish step refills from their surroundings.
    GrowArray<Face*> facesToRebuild;
    // The last amount of a one-value operation.
    float value = 0.0f;
    // Negative amounts use secondDirections.
    bool sliding = false;
    // How a new selection turns the frame: 0 standard, 1 world, 2 object, 3 normal, 4 off.
    int autoOrientMode = 0;
    // The frame, owned: the origin and three unit axis directions (not points relative to
    // the origin).
    Vertex* xAxisPoint = nullptr;
    Vertex* yAxisPoint = nullptr;
    Vertex* zAxisPoint = nullptr;
    Vertex* originPoint = nullptr;
    // The frame at the last capture or reset.
    Point3D startOriginPoint;
    Point3D startXAxis;
    Point3D startYAxis;
    Point3D startZAxis;

    // Worked out when the changed faces are prepared, so a drag step needs no search:
    // per moving point, the index of its edited shape (-1 when it belongs to none listed),
    // which gives it its own symmetry plane ...
    GrowArray<int> pointShapes;
    // ... and the moving points that end a border edge of a shape with a mirror instance.
    GrowArray<int> seamPoints;
    // A shape operation registered geometry since the faces were last prepared.
    bool preparePending = false;
    // The levels of objects moved whole, carried from step to step of a drag.
    RigidLevelCarry levelCarry;

    // ---- Construction and frame access (ShapeAdjuster.cpp) ----

    // Frame vertices from the vertex pool at the given positions; every list empty.
    ShapeAdjuster(const Point3D& x, const Point3D& y, const Point3D& z, const Point3D& origin);
    // The world frame at the origin.
    ShapeAdjuster();
    ShapeAdjuster(const ShapeAdjuster&) = delete;
    ShapeAdjuster& operator=(const ShapeAdjuster&) = delete;
    ~ShapeAdjuster() override;

    const Point3D& origin() const { return originPoint ? *originPoint : zeroReturner; }
    const Point3D& xAxis() const { return xAxisPoint ? *xAxisPoint : zeroReturner; }
    const Point3D& yAxis() const { return yAxisPoint ? *yAxisPoint : zeroReturner; }
    const Point3D& zAxis() const { return zAxisPoint ? *zAxisPoint : zeroReturner; }
    void setOrigin(const Point3D& p);
    // Copied as given, not normalised.
    void setAxes(const Point3D& x, const Point3D& y, const Point3D& z);
    void getAxes(Point3D& x, Point3D& y, Point3D& z) const;
    Point3D startOrigin() const { return startOriginPoint; }
    bool hasMovingPoints() const { return movingPoints.count > 0; }
    // The edited meshes that are whole shapes, for the undo records, which restore a
    // shape's points and rebuild its levels from them.
    GrowArray<Shape*> editedObjects() const;

    // ---- Handing over a selection (ShapeAdjuster.cpp). Each of the first five resets
    // first; reposition runs repositionOrigin and orientByMode; each ends with
    // prepareChangedFaces.

    void setVertexSelection(const GrowArray<Vertex*>& vertices, const GrowArray<Shape*>& shapes, bool reposition);
    void setEdgeSelection(const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& points,
                          const GrowArray<Shape*>& shapes, bool reposition);
    void setFaceSelection(const GrowArray<Face*>& faces, const GrowArray<Vertex*>& points,
                          const GrowArray<Shape*>& shapes, bool reposition);
    // Moves the points, plus each level mesh's pivot (lights have none to move) and
    // mirror-plane point; the objects' axes and plane normals turn with them.
    void setObjectSelection(const GrowArray<Shape*>& objects, const GrowArray<Vertex*>& points, bool reposition);
    // One vertex, edge or face standing in for the selection.
    void setElementSelection(Geometry* element, const GrowArray<Shape*>& shapes, bool reposition);
    // Appends the given points that are not moving yet (soft selection).
    void addMovingPoints(const GrowArray<Vertex*>& points);

    // ---- List maintenance (ShapeAdjuster.cpp) ----

    // Empties every list; the start frame becomes the current frame.
    void reset();
    // Empties the moving points and their per-point data (before an operation registers
    // its points afresh).
    void clearMovingPoints();
    // Records the state the absolute transforms start from (after regatherIfLevelsReplaced).
    void captureStart();
    // Object selection: when a command made or released level meshes of a selected object
    // since the selection was handed over, its pivots, mirror points and level vertices are
    // gathered again from the levels as they are now (the frame stays where it is).
    void regatherIfLevelsReplaced();
    // Appended without any check.
    void appendMovingPoint(Vertex* point);
    void appendMovingPoints(const GrowArray<Vertex*>& points);

    // ---- Registration by shape operations (EditFrame; ShapeAdjuster.cpp) ----

    int addEditedShape(InnerShape* shape) override;
    void addEditedShapes(const GrowArray<InnerShape*>& shapes);
    void addMovingPoint(Vertex* point, const Point3D& direction) override;
    void addSlidingPoint(Vertex* point, const Point3D& positive, const Point3D& negative) override;
    void setFacesToRebuild(const GrowArray<Face*>& list) override;
    // The shapes, then each vertex not listed yet with a copy of its position.
    void addDirectionVertices(const GrowArray<InnerShape*>& shapes, const GrowArray<Vertex*>& vertices);

    // ---- Frame placement and orientation (FramePlacement.cpp) ----

    // The origin onto the selection (objects: their mean pivot; points: the centre of the
    // box of the first point and every fully weighted one), when allowReposition is on.
    void repositionOrigin();
    // By autoOrientMode; mode 4 (and anything unknown) keeps the axes.
    void orientByMode();
    void orientStandard();
    void orientToWorld();
    void orientToObject();
    void orientToNormal();
    // (0, 1, 0) when nothing defines one.
    Point3D selectionNormal();
    // Y along normal; X and Z from the selection's own direction where it has one.
    void orientAxesToNormal(const Point3D& normal);
    // Places and turns the frame on one vertex, edge, face or object; the selection stays.
    void placeFrameOnElement(Geometry* element);
    // Leaving edit mode with one object selected gives that object the frame as pivot and
    // axes. Edit mode stays off while nothing is being edited.
    void setEditMode(bool on);

    // ---- Edit finishing (EditFinishing.cpp) ----

    // Fixes, per selection, which faces a drag refreshes, each moving point's shape and the
    // moving points on border edges of mirrored shapes.
    void prepareChangedFaces();
    // Ends every change: symmetry pass, instance-mirror seam weld, texture fill of new
    // faces, refresh of the edited shapes, and for a texture layout live unwrapping and
    // the write-back into its source.
    void finishEdit();
    // What an undo record of the coming change must save: the moving points, and while
    // live unwrapping is on every point of each edited layout, since the finish step solves
    // the dragged points' islands again and may move any of them.
    GrowArray<Vertex*> pointsToRecord() const;

    // ---- Frame transforms (FrameTransforms.cpp) ----

    // Incremental: every point += delta × weight.
    void translate(const Point3D& delta);
    // Absolute: every point := start + offset × weight.
    void translateFromStart(const Point3D& offset);
    void moveOriginTo(const Point3D& position);
    // The offset is given along the start frame's axes.
    void moveOriginToLocal(const Point3D& local);
    // Turns the selection about centre, each point by angle × weight from its start; the
    // axis may be one of the frame's own axis vertices.
    void rotate(const Point3D& centre, const Point3D& axis, bool captureFirst, float degrees);
    void rotateAboutOrigin(const Point3D& axis, float degrees);
    // About the frame's X, then Y, then Z axis, each turn on top of the one before.
    void rotateXYZ(float x, float y, float z);
    // Turns the selection so that start axis number index points along direction.
    void alignAxis(int index, const Point3D& direction);
    // Incremental: turns the points by the rotation carrying from onto to.
    void rotateBetween(const Point3D& centre, const Point3D& from, const Point3D& to);
    // About centre, by (factor − 1) × weight + 1 along the axis, or across it when planar.
    void scale(const Point3D& centre, const Point3D& axis, bool planar, float factor);
    void setValue(float amount) override;
    void addToValue(float amount);

    // Extent of the moving points along the axis, auxiliary points left out.
    float selectionSize(const Point3D& axis);
    // The extents along three axes, measured in one walk over the moving points.
    void selectionSizes(const Point3D axes[3], float sizes[3]);
    // Degrees between two edges at their shared vertex, at the middle of three moving
    // points, or between two faces (180 when coplanar); 0 otherwise.
    float selectionAngle();
    // Sum of the gaps between consecutive selected objects, faces, edges or vertices.
    float selectionDistance();
    void setSelectionSize(const Point3D& centre, const Point3D& axis, float size);
    void setSelectionAngle(float degrees);
    void setSelectionDistance(float distance);

private:
    // Appends the element to the selected list of its kind and its points to the moving
    // points; a vertex joins selectedVertices and an object selectedObjects only when asked.
    void listElement(Geometry* element, bool listVertex, bool listObject);
    // Extents along up to three axes in one walk (sizes 0 with fewer than two points).
    void measureExtents(const Point3D* axes, int axisCount, float* sizes);
    // Frame transforms' shared steps.
    void restoreStartPositions();
    void recaptureIfCountsDiffer();
    void resetAxesToStart();
    void transformDisplacedVertices(const Matrix4D& m);
    void turnMovingPoints(const Point3D& centre, const Point3D& axis, float degrees);
    void turnFrameAndSelection(const Point3D& centre, const Point3D& axis, float degrees);
    void turnDirectionVertices(const Point3D& axis, float degrees);
    // The three points of an angle measure; false when the selection has none.
    bool findAnglePoints(Vertex*& first, Vertex*& middle, Vertex*& third) const;
    // Edit finishing's passes.
    void symmetryPass(const GrowArray<MirrorPlane*>& planes);
    void seamWeld(int pointCount);
    // Live unwrapping: the islands holding moving points solved again around them.
    void unwrapAroundDraggedPoints(TextureProxy* proxy);
    void movePointsAlong(const GrowArray<Point3D>& list, float amount, bool fromStart);
    // Every point := start + delta × weight, then the finish step.
    void moveFromStart(const Point3D& delta);
};
