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
#include <utility>

Point3D DisplacementTool::referencePosition(const Vertex* v) const
{
    if (v->mark >= strokeId && v->tag >= 0 && v->tag < startPositions.count)
        return startPositions.data[v->tag];
    return Point3D(*v);
}

int DisplacementTool::recordVertex(Vertex* v, bool levelMesh)
{
    strokeVertices.append(v);
    v->tag = startPositions.append(Point3D(*v)) - 1;
    if (levelMesh && v->stencil().count > 0)
        savedValues.append(v->displacement ? Point3D(*v->displacement) : Point3D(0.0f, 0.0f, 0.0f));
    else
        savedValues.append(Point3D(*v));
    vertexEntries.append(StrokeVertexEntry());
    vertexStamps.append(0);
    vertexPositions.append(StrokePosition());
    // Listed in this sample right after: the mark says so at once, so the walk finds it
    // recorded when another face reaches it.
    v->mark = vertexStamp;
    return v->tag;
}

int DisplacementTool::recordFace(Face* f)
{
    strokeFaces.append(f);
    savedNormals.append(Point3D(f->normal));
    faceNormals.append(f->normal);
    faceStamps.append(0);
    f->mark = faceStamp;
    f->tag = faceEntries.append(StrokeFaceEntry()) - 1;
    return f->tag;
}

// A mark at or above the stroke id says the stroke met the element; the tag, checked
// against the record, says where.
int DisplacementTool::recordedVertexSlot(const Vertex* v) const
{
    const int t = v->tag;
    if (v->mark >= strokeId && t >= 0 && t < strokeVertices.count && strokeVertices.data[t] == v)
        return t;
    return -1;
}

int DisplacementTool::recordedFaceSlot(const Face* f) const
{
    const int t = f->tag;
    if (f->mark >= strokeId && t >= 0 && t < strokeFaces.count && strokeFaces.data[t] == f)
        return t;
    return -1;
}

int DisplacementTool::vertexSlot(Vertex* v, bool levelMesh)
{
    const int slot = recordedVertexSlot(v);
    return slot >= 0 ? slot : recordVertex(v, levelMesh);
}

int DisplacementTool::partnerSlot(int slot, bool levelMesh)
{
    if (!vertexEntries.data[slot].partnerRead) {
        Vertex* p = strokeVertices.data[slot]->partner;
        const int at = p ? vertexSlot(p, levelMesh) : -1;
        vertexEntries.data[slot].partner = at;
        vertexEntries.data[slot].partnerRead = true;
    }
    return vertexEntries.data[slot].partner;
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
    const int hitSlot = recordedFaceSlot(f0);
    if (hitSlot >= 0)
        brushNormal = savedNormals.data[hitSlot];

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
    queueSlots.append(hitSlot);

    const float m = currentFunction ? currentFunction->strengthScale(strokeRadius) * strengthScale : strengthScale;
    const bool symmetric = hitMesh->isSymmetryOn();
    const bool levelMesh = hitMesh->isLevelMesh();
    const float scale = radiusScale > 0.0f ? radiusScale : 1.0f;
    const float inverseScale = 1.0f / scale;

    // Every vertex reached is recorded before it is weighed, so its reference position is
    // its start position.
    auto weigh = [&](int slot) {
        const Point3D& p = startPositions.data[slot];
        const float d = brushPosition_.distanceTo(p) / scale;
        const Point3D local = brushFrame.transformPoint(p) * inverseScale;
        return std::pair<float, float>(d, brush->falloffWeight(local, d) * m);
    };
    auto listVertex = [&](int slot, bool& inside) {
        if (vertexStamps.data[slot] == vertexStamp)
            return;
        Vertex* v = strokeVertices.data[slot];
        const std::pair<float, float> dw = weigh(slot);
        if (dw.first < strokeRadius)
            inside = true;
        regionVertices.append(v);
        regionSlots.append(slot);
        regionWeights.append(dw.second);
        vertexStamps.data[slot] = vertexStamp;
        if (!symmetric)
            return;
        const int ps = partnerSlot(slot, levelMesh);
        if (ps < 0 || (vertexStamps.data[ps] == vertexStamp && ps != slot))
            return;
        partnerVertices.append(strokeVertices.data[ps]);
        partnerSlots.append(ps);
        partnerWeights.append(weigh(ps).second);
        vertexStamps.data[ps] = vertexStamp;
    };
    auto visit = [&](Face* f, int slot) {
        faceStamps.data[slot] = faceStamp;
        visitedFaces.append(f);
        visitedSlots.append(slot);
    };

    // The record's copies are in record order, the queue in walk order: a queued face's
    // entry is asked for two strides ahead, its corner and neighbour runs one stride ahead.
    constexpr int ahead = 8;
    for (int qi = 0; qi < faceQueue.count; qi++) {
        if (qi + 2 * ahead < queueSlots.count && queueSlots.data[qi + 2 * ahead] >= 0)
            __builtin_prefetch(faceEntries.data + queueSlots.data[qi + 2 * ahead]);
        if (qi + ahead < queueSlots.count && queueSlots.data[qi + ahead] >= 0) {
            const StrokeFaceEntry& next = faceEntries.data[queueSlots.data[qi + ahead]];
            if (next.cornerStart >= 0)
                __builtin_prefetch(cornerSlots.data + next.cornerStart);
            if (next.neighbourStart >= 0) {
                __builtin_prefetch(neighbourLinks.data + next.neighbourStart);
                __builtin_prefetch(neighbourLinks.data + next.neighbourStart + 4);
            }
        }
        Face* f = faceQueue.data[qi];
        int slot = queueSlots.data[qi];
        if (slot < 0)
            slot = recordedFaceSlot(f);
        if (slot >= 0 && faceStamps.data[slot] == faceStamp)
            continue;
        bool inside = false;
        if (slot >= 0 && faceEntries.data[slot].cornerStart >= 0) {
            const int first = faceEntries.data[slot].cornerStart;
            const int end = first + faceEntries.data[slot].cornerCount;
            for (int ci = first; ci < end; ci++)
                listVertex(cornerSlots.data[ci], inside);
        } else {
            // The first walk over this face in the stroke reads its corners from the mesh.
            if (f->corners.count < 3)
                continue;
            const int first = cornerSlots.count;
            for (int ci = 0; ci < f->corners.count; ci++) {
                const int vs = vertexSlot(f->corners.data[ci].vertex, levelMesh);
                cornerSlots.append(vs);
                listVertex(vs, inside);
            }
            if (slot < 0)
                slot = recordFace(f);
            faceEntries.data[slot].cornerStart = first;
            faceEntries.data[slot].cornerCount = f->corners.count;
        }
        visit(f, slot);
        if (symmetric) {
            StrokeFaceEntry& entry = faceEntries.data[slot];
            if (!entry.partnerRead) {
                entry.partner.face = f->partner;
                entry.partnerRead = true;
            }
            if (Face* g = entry.partner.face) {
                int gs = entry.partner.slot;
                if (gs < 0)
                    gs = recordedFaceSlot(g);
                if (gs < 0 || faceStamps.data[gs] != faceStamp) {
                    if (gs < 0)
                        gs = recordFace(g);
                    faceEntries.data[slot].partner.slot = gs;
                    visit(g, gs);
                }
            }
        }
        if (!inside)
            continue;
        if (faceEntries.data[slot].neighbourStart < 0) {
            const int first = neighbourLinks.count;
            for (int ci = 0; ci < f->corners.count; ci++) {
                const Edge* e = f->corners.data[ci].edge;
                if (!e)
                    continue;
                // The face itself carries the face stamp by now: it is never queued.
                for (int k = 0; k < e->faces.count; k++)
                    if (Face* next = e->faces.data[k]; next && next != f) {
                        StrokeLink link;
                        link.face = next;
                        link.slot = recordedFaceSlot(next);
                        neighbourLinks.append(link);
                    }
            }
            faceEntries.data[slot].neighbourStart = first;
            faceEntries.data[slot].neighbourCount = neighbourLinks.count - first;
        }
        const int first = faceEntries.data[slot].neighbourStart;
        const int end = first + faceEntries.data[slot].neighbourCount;
        for (int k = first; k < end; k++) {
            StrokeLink& link = neighbourLinks.data[k];
            if (link.slot < 0)
                link.slot = recordedFaceSlot(link.face);
            // An unrecorded face carries a mark below the stroke id, never the face stamp.
            if (link.slot < 0 || faceStamps.data[link.slot] != faceStamp) {
                faceQueue.append(link.face);
                queueSlots.append(link.slot);
            }
        }
    }
}

namespace {

// Point3D::normalized, step for step (so the same bits), without the call.
inline void setUnit(FloatTriple& out, float x, float y, float z)
{
    const float squared = x * x + y * y + z * z;
    const double length = std::sqrt(double(squared));
    if (length == 0.0)
        out.set(0.0f, 0.0f, 0.0f);
    else
        out.set(float(double(x) / length), float(double(y) / length), float(double(z) / length));
}

// Both cache lines of a mesh element, whose fields the passes below read or write.
inline void prefetchElement(const void* element, bool forWrite)
{
    if (forWrite) {
        __builtin_prefetch(element, 1);
        __builtin_prefetch(static_cast<const char*>(element) + 64, 1);
    } else {
        __builtin_prefetch(element);
        __builtin_prefetch(static_cast<const char*>(element) + 64);
    }
}

inline FloatTriple tripleOf(const Point3D& p)
{
    FloatTriple t;
    t.set(p.x, p.y, p.z);
    return t;
}

} // namespace

// The passes run over flat copies wherever they can and touch each element once: the
// listed vertices are read once for their new positions and written once for their
// normals, the visited faces written once. The sample's marks go into the elements in
// those same writes, so the walk itself touches no element it has recorded.
void DisplacementTool::refreshRegionNormals()
{
    normalPass++;
    // Backwards: the operation has just moved the list's last vertices, still in cache.
    auto readPosition = [this](int slot) {
        StrokePosition& p = vertexPositions.data[slot];
        const Vertex* v = strokeVertices.data[slot];
        p.at.set(v->x, v->y, v->z);
        p.pass = normalPass;
    };
    // The vertices lie far apart in the pools: each is asked for well before its turn.
    constexpr int ahead = 16;
    auto readBackwards = [&](const GrowArray<int>& slots) {
        for (int i = slots.count - 1; i >= 0; i--) {
            if (i >= ahead)
                prefetchElement(strokeVertices.data[slots.data[i - ahead]], false);
            readPosition(slots.data[i]);
        }
    };
    readBackwards(partnerSlots);
    readBackwards(regionSlots);
    auto position = [this](int slot) {
        const StrokePosition& p = vertexPositions.data[slot];
        return p.pass == normalPass ? p.at : tripleOf(*strokeVertices.data[slot]);
    };

    // The faces' normals into the flat copies first, as the vertices read them from there.
    // The copies are in record order, the lists in walk order: an entry is asked for two
    // strides ahead, what it points to one stride ahead.
    for (int i = 0; i < visitedFaces.count; i++) {
        if (i + 2 * ahead < visitedSlots.count)
            __builtin_prefetch(faceEntries.data + visitedSlots.data[i + 2 * ahead]);
        if (i + ahead < visitedSlots.count) {
            const int start = faceEntries.data[visitedSlots.data[i + ahead]].cornerStart;
            if (start >= 0)
                __builtin_prefetch(cornerSlots.data + start);
        }
        Face* f = visitedFaces.data[i];
        const int slot = visitedSlots.data[i];
        const StrokeFaceEntry& entry = faceEntries.data[slot];
        const int n = entry.cornerStart >= 0 ? entry.cornerCount : f->corners.count;
        if (n != 3 && n != 4) {
            f->computePolygonNormal();
            faceNormals.data[slot] = f->normal;
            continue;
        }
        FloatTriple c0, c1, c2;
        if (entry.cornerStart >= 0) {
            const int* corner = cornerSlots.data + entry.cornerStart;
            c0 = position(corner[0]);
            c1 = position(corner[1]);
            c2 = position(corner[2]);
        } else {
            c0 = tripleOf(*f->corners.data[0].vertex);
            c1 = tripleOf(*f->corners.data[1].vertex);
            c2 = tripleOf(*f->corners.data[2].vertex);
        }
        // (c2 - c1) x (c0 - c1), as Point3D::cross forms it.
        const float ax = c2.x - c1.x, ay = c2.y - c1.y, az = c2.z - c1.z;
        const float bx = c0.x - c1.x, by = c0.y - c1.y, bz = c0.z - c1.z;
        setUnit(faceNormals.data[slot], ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
    }

    // Vertex::computeNormal over the flat copies: the stored normals of the vertex's faces,
    // summed in list order.
    auto refresh = [this](int slot) {
        Vertex* v = strokeVertices.data[slot];
        StrokeVertexEntry& entry = vertexEntries.data[slot];
        if (entry.faceStart < 0) {
            entry.faceStart = vertexFaceLinks.count;
            const PointerArray<Face>& around = v->faces();
            entry.faceCount = around.count;
            for (int k = 0; k < around.count; k++) {
                StrokeLink link;
                link.face = around.data[k];
                link.slot = recordedFaceSlot(link.face);
                vertexFaceLinks.append(link);
            }
        }
        float x = 0.0f, y = 0.0f, z = 0.0f;
        for (int k = entry.faceStart, end = entry.faceStart + entry.faceCount; k < end; k++) {
            StrokeLink& link = vertexFaceLinks.data[k];
            if (link.slot < 0)
                link.slot = recordedFaceSlot(link.face);
            const FloatTriple& n = link.slot >= 0 ? faceNormals.data[link.slot] : link.face->normal;
            x = x + n.x;
            y = y + n.y;
            z = z + n.z;
        }
        setUnit(v->normal, x, y, z);
        v->mark = vertexStamps.data[slot];
    };
    auto refreshAll = [&](const GrowArray<int>& slots) {
        for (int i = 0; i < slots.count; i++) {
            if (i + 2 * ahead < slots.count)
                __builtin_prefetch(vertexEntries.data + slots.data[i + 2 * ahead]);
            if (i + ahead < slots.count) {
                const int slot = slots.data[i + ahead];
                prefetchElement(strokeVertices.data[slot], true);
                const int start = vertexEntries.data[slot].faceStart;
                if (start >= 0)
                    prefetchElement(vertexFaceLinks.data + start, false);
            }
            refresh(slots.data[i]);
        }
    };
    refreshAll(regionSlots);
    refreshAll(partnerSlots);

    for (int i = 0; i < visitedFaces.count; i++) {
        if (i + ahead < visitedFaces.count)
            prefetchElement(visitedFaces.data[i + ahead], true);
        Face* f = visitedFaces.data[i];
        const int slot = visitedSlots.data[i];
        f->normal = faceNormals.data[slot];
        f->mark = faceStamps.data[slot];
    }
}
