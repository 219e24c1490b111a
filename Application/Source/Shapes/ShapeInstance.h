#pragma once
// A shape that owns no geometry and draws another shape, its master, with a placement of
// its own: its own pivot and local axes and a scale matrix in its local frame (which may
// mirror). Editing the master changes every instance of it. A shape's live mirror is an
// instance too: it follows the master's own pivot and axes and differs from it only by a
// mirroring scale.
//
// A master point p is placed at
//     own pivot + axesMatrix × scaleMatrix × masterAxesInverse × (p − master's pivot):
// taken relative to the master's pivot, expressed in the master's local axes, scaled in
// the local frame, turned into the instance's axes and moved to the instance's pivot.
// The matrices are 16 floats in OpenGL (column-major) order.

#include "Base/InstanceSource.h"
#include "Shapes/Shape.h"

class ShapeInstance : public Shape, public InstanceSource {
public:
    TARN_POOLED_CLASS(ShapeInstance)
    static GeometryPool<ShapeInstance> shapeInstancePool;

    // Never an instance: every way of setting it follows instance links to a real shape.
    Shape* master;
    // The master's X, Y, Z axis points when masterAxesInverse was last computed.
    Point3D cachedMasterAxes[3];
    // The instance's own X, Y, Z axis points when axesMatrix was last computed.
    Point3D cachedOwnAxes[3];
    // The inverse of the master's axis matrix; the last good one while that is singular.
    float masterAxesInverse[16];
    float axesMatrix[16];
    // Scaling (and mirroring) in the instance's local frame.
    float scaleMatrix[16];
    // The scale matrix as it was when the current scaling axis was chosen.
    float baseScaleMatrix[16];
    // The axis of the last scaleAlongAxis; (0, 0, 0) at creation.
    Point3D lastScaleAxis;
    // The last known answer of isScaled.
    bool scaledFlag;
    // True for a shape's live mirror instance.
    bool mirrorInstance;

    // From scene data: master, 16 scale-matrix floats, pivot and X, Y, Z axis points.
    ShapeInstance(Shape* source, const float* scale, const Point3D& pivot, const Point3D& x, const Point3D& y,
                  const Point3D& z);
    // An instance of source (a shape or an instance) placed where source stands; mirror
    // marks a shape's live mirror.
    ShapeInstance(Shape* source, bool mirror);
    // Paste: the same master and placement, not a live mirror.
    ShapeInstance(const ShapeInstance& other);
    ShapeInstance& operator=(const ShapeInstance&) = delete;
    ~ShapeInstance() override;

    // ---- Overrides ----

    // Gives a pooled instance back to shapeInstancePool; it owns no elements.
    void recycle() override;
    int shapeKind() const override { return 2; }
    // The master's face normals, inside drawInstance's transform (no transform of its own).
    void drawNormals() override;
    // The master's display level in the pick colour, under the instance transform.
    void drawObjectId(const unsigned char* rgb) override;
    void drawWireId(const unsigned char* rgb) override;
    bool isEditable() const override { return false; }

    // The six selection-mode draws of a shape all draw the instance.
    void drawVertexMode() { drawInstance(); }
    void drawEdgeMode() { drawInstance(); }
    void drawFaceMode() { drawInstance(); }
    void drawUvMode() { drawInstance(); }
    void drawObjectMode() { drawInstance(); }
    void drawMultiMode() { drawInstance(); }

    // ---- InstanceSource ----

    InnerShape* instanceMaster() const override { return master; }
    const InnerShape& instanceShape() const override { return *this; }
    // (0, 0, 0) without a master.
    Point3D worldPoint(const Point3D& masterPoint) const override;

    // ---- Operations ----

    // The shape, followed through instance links; the shading mode becomes the master's.
    void setMaster(Shape* shape);
    // Takes the 16 floats; baseScaleMatrix is not changed.
    void setScaleMatrix(const float* m);
    // Element 0, 5 or 10 of the scale matrix differs from 1 (a NaN differs).
    bool isScaled() const;
    // The scale matrix turns space inside out: its upper 3 x 3 determinant is negative.
    bool isMirrored() const;
    // Recomputes the matrices when forced or when the master's or the own X or Y axis point
    // moved since the last time (the Z axes are not compared). Nothing without a master.
    void refreshTransform(bool force);
    // Multiplies the instance transform onto the current GL matrix.
    void applyTransform() const;
    // A master direction turned into the world (no pivots), then normalised; zero stays zero.
    Point3D worldDirection(const Point3D& direction) const;
    // Scales by factor along a world direction from the scaling reached when this axis was
    // first chosen: a repeated axis replaces its factor, a new axis builds on the last.
    void scaleAlongAxis(const Point3D& axis, float factor);
    // Scales by factor along a world direction on top of the current scaling.
    void applyScaleAlongAxis(const Point3D& axis, float factor);
    // Draws the master with this placement; a hidden master shows through its instances.
    void drawInstance();

    // Change the master's level, so the master and all its instances show the new level.
    virtual bool subdivide();
    virtual void unsubdivide();

private:
    void startTransform();
    void scaleWithBase(const float* base, const Point3D& axis, float factor);
};

// The shape an instance link ends at: source itself unless it is an instance; null for null.
Shape* resolveInstanceMaster(Shape* source);
