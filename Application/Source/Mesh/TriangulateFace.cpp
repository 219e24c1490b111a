// Replacing one face, holes included, by the triangles of its tessellation.
//
// The faces taken out are neither recycled nor changed: the geometry undo record still
// lists them and restores them as they were.

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/FaceTessellation.h"
#include "Base/InnerShape.h"

#include <cmath>

namespace {

// Whether the vertex is a corner of the face's outer ring or of one of its holes.
bool ringsHold(const Face* face, const Vertex* v)
{
    if (face->vertexIndex(v) >= 0)
        return true;
    for (const Face& hole : face->holes)
        if (hole.vertexIndex(v) >= 0)
            return true;
    return false;
}

// The corners a triangle may name: the outer ring as it is, then every hole ring's vertices
// with no edge and zero texture coordinates. Corner numbers are positions in this list.
void collectNumberedCorners(const Face* face, GrowArray<FaceCorner>& corners)
{
    int total = face->corners.count;
    for (const Face& hole : face->holes)
        total += hole.corners.count;
    corners.reserve(total);
    for (const FaceCorner& c : face->corners)
        corners.append(c);
    for (const Face& hole : face->holes) {
        for (const FaceCorner& c : hole.corners) {
            FaceCorner k;
            k.vertex = c.vertex;
            corners.append(k);
        }
    }
}

bool finitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Triangles and strictly convex quads without holes are split here: running the tessellator
// per face made triangulating a whole mesh several times dearer than building its edges. A
// convex quad splits along the diagonal from corner 0, as the tessellator splits every one.
// Anything else (holes, concave or folded quads, points at infinity, longer rings) is left
// to the tessellator: the answer is then 0, else the count of corner numbers written (3 or
// 6), no list needed. Convex means every corner turns the way corner 1 does, the way the
// face's normal points when it is current; the stored normal is not read.
int directTriangles(const Face* face, int (&triangles)[6])
{
    const int n = face->corners.count;
    if (face->holes.count > 0 || n < 3 || n > 4)
        return 0;
    const Point3D* p[4];
    for (int i = 0; i < n; i++) {
        p[i] = face->corners.data[i].vertex;
        if (!finitePoint(*p[i]))
            return 0;
    }
    if (n == 4) {
        float turn[4][3];
        for (int i = 0; i < 4; i++) {
            const Point3D &a = *p[(i + 3) % 4], &b = *p[i], &c = *p[(i + 1) % 4];
            const float ix = b.x - a.x, iy = b.y - a.y, iz = b.z - a.z;
            const float ox = c.x - b.x, oy = c.y - b.y, oz = c.z - b.z;
            turn[i][0] = iy * oz - iz * oy;
            turn[i][1] = iz * ox - ix * oz;
            turn[i][2] = ix * oy - iy * ox;
        }
        for (int i = 0; i < 4; i++)
            if (!(turn[i][0] * turn[1][0] + turn[i][1] * turn[1][1] + turn[i][2] * turn[1][2] > 0.0f))
                return 0;
    }
    static const int split[6] = {0, 1, 2, 0, 2, 3};
    const int count = n == 3 ? 3 : 6;
    for (int i = 0; i < count; i++)
        triangles[i] = split[i];
    return count;
}

// The triangles of a face directTriangles leaves, as corner-number triples in the
// face's winding.
void triangleCornerNumbers(const Face* face, const GrowArray<FaceCorner>& corners, GrowArray<int>& triangles)
{
    for (int i = 0; i < corners.count; i++)
        corners.data[i].vertex->mark = i;
    GrowArray<int> recording;
    face->recordTessellation(recording);
    appendTrianglesFromTessellation(recording, triangles);
    if (triangles.count == 0) {
        // A ring the tessellator cannot take (self-crossing, say) still keeps its surface: a
        // fan over the outer ring, as the face's own triangle list does.
        for (int i = 1; i + 1 < face->corners.count; i++) {
            triangles.append(0);
            triangles.append(i);
            triangles.append(i + 1);
        }
    }
}

// A triangle with the three corners' vertices and texture coordinates and no edges. From a
// batch its ring is lent room: triangulating a whole mesh makes no heap block per face.
Face* newTriangle(const FaceCorner* const from[3], PoolBatch<Face>* batch)
{
    Face* tri;
    if (batch) {
        tri = batch->make(Face::WithoutRoom{});
        lendExactly(tri->corners, 3);
    } else {
        tri = new Face(Face::WithoutRoom{});
        tri->corners.reserveExactly(3);
    }
    for (int k = 0; k < 3; k++) {
        FaceCorner c;
        c.vertex = from[k]->vertex;
        c.u = from[k]->u;
        c.v = from[k]->v;
        c.w = from[k]->w;
        tri->corners.append(c);
    }
    return tri;
}

} // namespace

bool InnerShape::appendFaceTriangles(Face* face, GrowArray<Face*>* made, PoolBatch<Face>* batch,
                                     bool normalFromRing)
{
    // Without holes the numbered corners are the outer ring itself: a triangle or convex
    // quad (most faces of a mesh) needs no copy of it, no tessellation and no list.
    int direct[6];
    GrowArray<int> listed;
    GrowArray<FaceCorner> numbered;
    const GrowArray<FaceCorner>* corners = &face->corners;
    const int* triangles = direct;
    int count = directTriangles(face, direct);
    bool split = count > 0;
    // A direct split keeps the ring's winding, which a current normal agrees with: only a
    // stored normal the caller does not vouch for is checked against.
    const bool check = !split || !normalFromRing;
    if (!split) {
        if (normalFromRing)
            face->computeNormal();
        collectNumberedCorners(face, numbered);
        triangleCornerNumbers(face, numbered, listed);
        corners = &numbered;
        triangles = listed.data;
        count = listed.count;
    }

    for (int t = 0; t + 2 < count; t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const int n = corners->count;
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
            continue;
        const FaceCorner* from[3] = {&corners->data[a], &corners->data[b], &corners->data[c]};
        // A ring that visits a vertex twice (a keyhole) can give a triangle on both visits:
        // it covers nothing, and its side from the vertex to itself would be an edge with one end.
        if (from[0]->vertex == from[1]->vertex || from[1]->vertex == from[2]->vertex ||
            from[0]->vertex == from[2]->vertex)
            continue;
        Face* tri = newTriangle(from, batch);
        tri->material = face->material;
        tri->computeNormal();
        if (check && Point3D::dot(tri->normal, face->normal) < -0.001f) {
            tri->reverseWinding();
            tri->computeNormal();
            split = false;
        }
        faces.append(tri);
        if (made)
            made->append(tri);
    }
    return split;
}

bool InnerShape::triangulateFaceDeferred(Face* face, int removedMark, PoolBatch<Face>* batch,
                                         bool normalFromRing)
{
    bumpChangeCount();
    if (!face)
        return false;
    face->mark = removedMark;
    Face* partner = isSymmetryOn() ? face->partner : nullptr;
    // A partner already taken out has its triangles: links left over from edits can make
    // several faces name one partner that names none of them, and each laid a second set
    // of triangles (its own or mirror images) over it.
    if (!partner || partner == face || partner->mark == removedMark)
        return appendFaceTriangles(face, nullptr, batch, normalFromRing);
    GrowArray<Face*> made;
    appendFaceTriangles(face, &made, batch, normalFromRing);
    partner->mark = removedMark;

    // The partner is replaced by mirror images only when every triangle has one; otherwise
    // it is triangulated on its own, so the mirror half never loses surface.
    // The images must also sit on the partner's own corners: a partner link left over from
    // an edit (a Break gives the partner face a copy, which has no link) would join vertices
    // of another face and leave the partner's sides with no face.
    bool mirrorable = made.count > 0 && partner->corners.count == face->corners.count &&
                      partner->holes.count == face->holes.count;
    for (Face* tri : made) {
        for (const FaceCorner& c : tri->corners)
            if (!c.vertex->partner || !ringsHold(partner, c.vertex->partner))
                mirrorable = false;
        // Two corners linked to one vertex would give an image with that vertex twice.
        const Vertex* p[3] = {tri->corners.data[0].vertex->partner, tri->corners.data[1].vertex->partner,
                              tri->corners.data[2].vertex->partner};
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            mirrorable = false;
    }
    if (!mirrorable) {
        appendFaceTriangles(partner, nullptr, batch, normalFromRing);
        return false;
    }

    const bool partnerNormal = partner->normal.x != 0.0f || partner->normal.y != 0.0f || partner->normal.z != 0.0f;
    for (Face* tri : made) {
        // A reflection reverses the turning sense, so the mirror image runs the partners
        // the other way round to face the same side as the partner face.
        Vertex* v[3] = {tri->corners.data[0].vertex->partner, tri->corners.data[2].vertex->partner,
                        tri->corners.data[1].vertex->partner};
        Face* mirror = new Face(v[0], v[1], v[2]);
        mirror->material = face->material;
        // The partner face's own texture coordinates, where its outer ring holds the vertex.
        for (FaceCorner& c : mirror->corners) {
            int i = partner->vertexIndex(c.vertex);
            if (i >= 0) {
                c.u = partner->corners.data[i].u;
                c.v = partner->corners.data[i].v;
                c.w = partner->corners.data[i].w;
            } else {
                c.u = c.v = c.w = 0.0f;
            }
        }
        mirror->computeNormal();
        if (partnerNormal && Point3D::dot(mirror->normal, partner->normal) < -0.001f) {
            mirror->reverseWinding();
            mirror->computeNormal();
        }
        faces.append(mirror);
        mirror->partner = tri;
        tri->partner = mirror;
    }
    return false;
}

void InnerShape::triangulateFace(Face* face)
{
    const int removed = getUniqueLargeInt();
    triangulateFaceDeferred(face, removed);
    faces.compact([removed](Face* f) { return f->mark != removed; });
}
