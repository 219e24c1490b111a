// One stroke sample's region: where the brush sits on the surface, the vertices it
// reaches with their weights, their symmetry partners, and the stroke's record of every
// vertex and face it touched first. Within a stroke every measurement refers to the
// surface as it was when the stroke began, so vertices the stroke already moved keep
// their weights.
#include "Tools/DisplacementTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Managers/Viewport.h"
#include "Tools/DisplacementBrush.h"

#include <cmath>

Point3D DisplacementTool::referencePosition(const Vertex* v) const
{
    if (v->mark >= strokeId && v->tag >= 0 && v->tag < startPositions.count)
        return startPositions.data[v->tag];
    return Point3D(*v);
}

void DisplacementTool::recordVertex(Vertex* v, bool levelMesh)
{
    strokeVertices.append(v);
    v->tag = startPositions.append(Point3D(*v)) - 1;
    if (levelMesh && v->stencil.count > 0)
        savedValues.append(v->displacement ? Point3D(*v->displacement) : Point3D(0.0f, 0.0f, 0.0f));
    else
        savedValues.append(Point3D(*v));
}

void DisplacementTool::recordFace(Face* f)
{
    strokeFaces.append(f);
    savedNormals.append(Point3D(f->normal));
}

void DisplacementTool::collectRegion(Face* f0, int x, int y, Viewport* viewport)
{
    if (!hitMesh || !f0)
        return;
    DisplacementBrush* brush = activeBrush();

    // The centre: under the pixel on the plane of the face's stroke-start corners.
    setToFaceCenter(brushPosition_, f0);
    if (f0->corners.count > 2 && viewport) {
        const Point3D a = referencePosition(f0->corners[0].vertex);
        const Point3D b = referencePosition(f0->corners[1].vertex);
        const Point3D c = referencePosition(f0->corners[2].vertex);
        const Point3D hit = viewport->screenToPlane(x, y, a, b, c);
        // A ray parallel to the plane answers the origin; the centre then stays, unless the
        // origin really lies on the plane.
        const Point3D n = Point3D::cross(b - a, c - a);
        const bool origin = hit.x == 0.0f && hit.y == 0.0f && hit.z == 0.0f;
        if (!origin || std::fabs(Point3D::dot(a, n)) <= 1e-6f * (a.length() * n.length() + 1e-12f))
            brushPosition_ = hit;
    }

    brushNormal = Point3D(f0->normal);
    if (f0->mark >= strokeId)
        for (int i = strokeFaces.count - 1; i >= 0; i--)
            if (strokeFaces.data[i] == f0) {
                brushNormal = savedNormals.data[i];
                break;
            }

    // The frame: the normal onto +z, then the screen's up direction onto +y.
    Point3D up(0.0f, 1.0f, 0.0f);
    if (viewport)
        up = (viewport->unproject(1, 5, 0.0f) - viewport->unproject(1, 1, 0.0f)).normalized();
    Matrix4D rotation;
    if (!rotationOnto(brushNormal, Point3D(0.0f, 0.0f, 1.0f), rotation))
        rotation.setIdentity();
    Point3D upOnPlane = rotation.transformPoint(up);
    upOnPlane.z = 0.0f;
    if (upOnPlane.length() > 0.0f) {
        Matrix4D turn;
        if (rotationOnto(upOnPlane, Point3D(0.0f, 1.0f, 0.0f), turn)) {
            turn.multiply(rotation);
            rotation.copyFrom(turn);
        }
    }
    Matrix4D toCentre;
    toCentre.setTranslation(-brushPosition_);
    brushFrame.copyFrom(rotation);
    brushFrame.multiply(toCentre);

    emptyRegionLists();
    faceQueue.append(f0);

    const float m = currentFunction ? currentFunction->strengthScale(strokeRadius) * strengthScale : strengthScale;
    const bool symmetric = hitMesh->isSymmetryOn();
    const bool levelMesh = hitMesh->isLevelMesh();
    const float scale = radiusScale > 0.0f ? radiusScale : 1.0f;

    auto weigh = [&](Vertex* v, float& weight) {
        if (v->mark < strokeId)
            recordVertex(v, levelMesh);
        const Point3D p = referencePosition(v);
        const float d = brushPosition_.distanceTo(p) / scale;
        const Point3D local = brushFrame.transformPoint(p) * (1.0f / scale);
        weight = brush->falloffWeight(local, d);
        return d;
    };

    for (int qi = 0; qi < faceQueue.count; qi++) {
        Face* f = faceQueue.data[qi];
        if (f->mark == faceStamp || f->corners.count < 3)
            continue;
        bool inside = false;
        for (int ci = 0; ci < f->corners.count; ci++) {
            Vertex* v = f->corners.data[ci].vertex;
            if (v->mark == vertexStamp)
                continue;
            float w = 0.0f;
            const float d = weigh(v, w);
            if (d < strokeRadius)
                inside = true;
            regionVertices.append(v);
            regionWeights.append(w * m);
            v->mark = vertexStamp;
            Vertex* p = v->partner;
            if (symmetric && p && (p->mark != vertexStamp || p == v)) {
                float pw = 0.0f;
                weigh(p, pw);
                partnerVertices.append(p);
                partnerWeights.append(pw * m);
                p->mark = vertexStamp;
            }
        }
        if (f->mark < strokeId)
            recordFace(f);
        f->mark = faceStamp;
        visitedFaces.append(f);
        Face* g = f->partner;
        if (symmetric && g && g->mark != faceStamp) {
            if (g->mark < strokeId)
                recordFace(g);
            visitedFaces.append(g);
            g->mark = faceStamp;
        }
        if (!inside)
            continue;
        for (int ci = 0; ci < f->corners.count; ci++) {
            const Edge* e = f->corners.data[ci].edge;
            if (!e)
                continue;
            for (int k = 0; k < e->faces.count; k++) {
                Face* next = e->faces.data[k];
                if (next && next->mark != faceStamp)
                    faceQueue.append(next);
            }
        }
    }
}
