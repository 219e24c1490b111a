// Display refresh: level-vertex positions from their stencils plus displacement, and
// face and vertex normals, for the whole mesh or for a list of faces.
//
// A vertex with an empty stencil is not a computed level vertex: it keeps its position
// (and no displacement is added), so a refresh that asks for positions on a base mesh
// leaves it where the user put it.
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/UnitVector.h"

namespace {

void addDisplacement(Vertex* v)
{
    if (const FloatTriple* d = v->displacement) {
        v->x += d->x;
        v->y += d->y;
        v->z += d->z;
    }
}

void addToNormal(Vertex* v, const Point3D& n)
{
    v->normal.x += n.x;
    v->normal.y += n.y;
    v->normal.z += n.z;
}

// The normal becomes its unit vector; a zero sum stays zero.
void normalizeNormal(Vertex* v) { setUnitVector(v->normal, v->normal.x, v->normal.y, v->normal.z); }

// Adds each face's normal into its corners' vertices, whose normals start at zero, and
// makes the sums unit; the face normals are computed on the way when asked.
void sumIntoVertexNormals(InnerShape& mesh, bool computeFaceNormals)
{
    for (Face* face : mesh.faces) {
        if (computeFaceNormals)
            face->computeNormal();
        for (const FaceCorner& c : face->corners)
            addToNormal(c.vertex, face->normal);
    }
    for (Vertex* v : mesh.vertices)
        normalizeNormal(v);
}

// Room for 1.5 vertices a face: the usual share of a region's vertices.
int vertexRoomFor(int faceCount) { return int(faceCount * 1.5); }

} // namespace

Point3D InnerShape::stencilPosition(const Vertex& vertex)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const StencilEntry& entry : vertex.stencil) {
        const Vertex* source = entry.vertex();
        if (!source)
            continue;
        if (entry.isNested() && source->stencil.count > 0) {
            for (const StencilEntry& inner : source->stencil) {
                const Vertex* innerSource = inner.vertex();
                if (!innerSource)
                    continue;
                float w = inner.weight * entry.weight;
                x += w * innerSource->x;
                y += w * innerSource->y;
                z += w * innerSource->z;
            }
        } else {
            x += entry.weight * source->x;
            y += entry.weight * source->y;
            z += entry.weight * source->z;
        }
    }
    return Point3D(x, y, z);
}

void InnerShape::refresh(bool normals, bool positions, int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();
    const bool smooth = isSmoothMode(mode);

    if (positions) {
        const bool zeroNormals = normals && smooth;
        for (Vertex* v : vertices) {
            if (zeroNormals)
                v->normal.set(0.0f, 0.0f, 0.0f);
            if (v->stencil.count > 0)
                v->set(stencilPosition(*v));
        }
        for (Vertex* v : vertices)
            if (v->stencil.count > 0)
                addDisplacement(v);
    }

    if (!normals)
        return;
    if (!positions)
        for (Vertex* v : vertices)
            v->normal.set(0.0f, 0.0f, 0.0f);

    if (!smooth) {
        for (Face* face : faces)
            face->computeNormal();
        return;
    }
    sumIntoVertexNormals(*this, true);
}

void InnerShape::refreshVertexNormals(int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();
    for (Vertex* v : vertices)
        v->normal.set(0.0f, 0.0f, 0.0f);
    if (isSmoothMode(mode))
        sumIntoVertexNormals(*this, false);
}

void InnerShape::refreshFaces(const GrowArray<Face*>& list, bool normals, bool positions, int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();

    if (positions) {
        const int stamp = getUniqueLargeInt();
        PointerArray<Vertex> moved;
        moved.reserve(vertexRoomFor(list.count));
        for (Face* face : list) {
            for (const FaceCorner& c : face->corners) {
                Vertex* v = c.vertex;
                if (v->mark == stamp)
                    continue;
                v->mark = stamp;
                if (v->stencil.count == 0)
                    continue;
                v->set(stencilPosition(*v));
                moved.append(v);
            }
        }
        for (Vertex* v : moved)
            addDisplacement(v);
    }

    if (!normals)
        return;
    if (isSmoothMode(mode)) {
        refreshRegionNormals(list);
    } else {
        for (Face* face : list)
            face->computeNormal();
    }
}

void InnerShape::refreshRegionNormals(const GrowArray<Face*>& list)
{
    dropQuadGroupArrays();
    // A: listed faces and the vertices whose normals are being summed; B: unlisted faces
    // across an edge of the region, and the vertices they hold, which keep their normals.
    // One pass over the region does both: a vertex summed before an unlisted neighbour
    // shows it to be B gets its old normal back at the end, so it ends as if it had never
    // been summed.
    const int stampA = getUniqueLargeInt();
    const int stampB = getUniqueLargeInt();
    for (Face* face : list)
        face->mark = stampA;

    PointerArray<Vertex> summed;
    GrowArray<FloatTriple> before;
    summed.reserve(vertexRoomFor(list.count));
    before.reserve(vertexRoomFor(list.count));
    bool restore = false;
    for (Face* face : list) {
        face->computeNormal();
        for (const FaceCorner& c : face->corners) {
            const Edge* edge = c.edge;
            if (!edge || edge->faces.count != 2)
                continue;
            Face* other = edge->faces.data[0]->mark == stampA ? edge->faces.data[1] : edge->faces.data[0];
            if (other->mark == stampA || other->mark == stampB)
                continue;
            other->mark = stampB;
            for (const FaceCorner& o : other->corners) {
                restore = restore || o.vertex->mark == stampA;
                o.vertex->mark = stampB;
            }
        }
        for (const FaceCorner& c : face->corners) {
            Vertex* v = c.vertex;
            if (v->mark == stampB)
                continue;
            if (v->mark != stampA) {
                before.append(v->normal);
                v->normal.set(0.0f, 0.0f, 0.0f);
                v->mark = stampA;
                summed.append(v);
            }
            addToNormal(v, face->normal);
        }
    }
    for (int i = 0; i < summed.count; i++) {
        Vertex* v = summed.data[i];
        if (restore && v->mark == stampB)
            v->normal = before.data[i];
        else
            normalizeNormal(v);
    }
}
