#pragma once
// The sculpt operations. Each moves the vertices a stroke sample collected, each vertex in
// proportion to its weight: on a subdivision level through the vertex's displacement
// vector, on a cage by moving the vertex itself. The secondary flag (right button or a
// modifier) turns an operation into its opposite or variant. Under live symmetry the
// partners follow, mirrored through the mesh's plane.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class Face;
class InnerShape;
class Vertex;
class Viewport;

// A level vertex (one with stencil entries) adds the offset to its displacement and its
// position; any other vertex moves by it.
void displaceVertex(Vertex* vertex, const Point3D& offset);
// A level vertex takes value as its displacement, its position following the stencil;
// any other vertex takes value as its position.
void setVertexValue(Vertex* vertex, const Point3D& value);
// The displacement of a level vertex ((0, 0, 0) without one), else the position.
Point3D vertexValue(const Vertex* vertex);

class DisplacementFunction {
public:
    virtual ~DisplacementFunction();
    // At every press, before the stroke's first sample.
    virtual void prepare();
    virtual void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                       GrowArray<float>& regionWeights, GrowArray<Vertex*>& partnerVertices, float radius,
                       GrowArray<float>& partnerWeights, GrowArray<Face*>& faceQueue, const Point3D& currentPoint,
                       const Point3D& delta, const Point3D& brushNormal, Viewport* viewport, bool secondary);
    // Factor of every vertex weight.
    virtual float strengthScale(float radius);
    // The region is collected again at every sample.
    virtual bool appliesAlongStroke();
    // A sample off the surface goes on with the last face hit.
    virtual bool keepsLastHit();
};

class DisplacementPush : public DisplacementFunction {
public:
    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
    float strengthScale(float radius) override;
};

class DisplacementSmooth : public DisplacementFunction {
public:
    // The noise's random numbers; the platform's rand unless a test puts its own.
    static int (*randomSource)();

    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
    float strengthScale(float radius) override;
};

class DisplacementPinch : public DisplacementFunction {
public:
    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
    float strengthScale(float radius) override;
};

class DisplacementSmudge : public DisplacementFunction {
public:
    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
};

class DisplacementFlatten : public DisplacementFunction {
public:
    Face* referenceFace = nullptr;

    void prepare() override;
    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
    float strengthScale(float radius) override;
};

class DisplacementMove : public DisplacementFunction {
public:
    GrowArray<Vertex*> grabbedVertices;
    GrowArray<Point3D> startValues;
    Point3D startPoint;

    void prepare() override;
    void apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices, GrowArray<float>& regionWeights,
               GrowArray<Vertex*>& partnerVertices, float radius, GrowArray<float>& partnerWeights,
               GrowArray<Face*>& faceQueue, const Point3D& currentPoint, const Point3D& delta,
               const Point3D& brushNormal, Viewport* viewport, bool secondary) override;
    float strengthScale(float radius) override;
    bool appliesAlongStroke() override;
    bool keepsLastHit() override;
};
