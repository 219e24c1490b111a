// Giving a whole shape thickness: the faces become the inner skin (reversed), a copy of
// them the outer skin, and every border edge a quad wall between the two. The copy starts
// on top of the source and the frame drags the thickness; each copied vertex moves along
// the offset line of its sharpest edge, corrected at corners so all three face planes
// there move by the same distance.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <cmath>

namespace {

// The copies are first placed this far out, where the corner intersections are well
// conditioned, then scaled back so one unit of the dragged value is 0.3 of thickness.
constexpr float FarOffset = 50.0f;
constexpr float ValueScale = 0.006f;

// Fills ring `to` with the copies of ring `from` run backwards: corner k takes the copy of
// from's corner n-1-k (with its texture coordinates) and the copy of the edge of corner
// n-2-k, which joins it to the next new corner.
void copyRingReversed(const GrowArray<FaceCorner>& from, GrowArray<FaceCorner>& to,
                      const GrowArray<Vertex*>& vertexCopies, const GrowArray<Edge*>& edgeCopies)
{
    const int n = from.count;
    for (int k = 0; k < n; k++) {
        const FaceCorner& src = from.data[n - 1 - k];
        const FaceCorner& edgeSrc = from.data[((n - 2 - k) % n + n) % n];
        FaceCorner c;
        c.vertex = vertexCopies.data[src.vertex->mark];
        c.edge = edgeSrc.edge ? edgeCopies.data[edgeSrc.edge->mark] : nullptr;
        c.u = src.u;
        c.v = src.v;
        c.w = src.w;
        to.append(c);
    }
}

} // namespace

bool Shape::shell(EditFrame* adjuster)
{
    for (const Edge* e : edges)
        if (e->faces.count == 0 || e->faces.count > 2)
            return false;

    bumpChangeCount();
    reverseAllNormals();
    refresh(true, false, -1);

    const int vertexCount = vertices.count;
    const int edgeCount = edges.count;
    const int faceCount = faces.count;

    // Copies of the vertices and edges, found by the source's list position (its mark).
    GrowArray<Vertex*> vertexCopies;
    vertexCopies.reserve(vertexCount);
    for (int i = 0; i < vertexCount; i++) {
        Vertex* v = vertices.data[i];
        v->mark = i;
        Vertex* copy = new Vertex(*v);
        copy->mark = i;
        vertexCopies.append(copy);
    }
    GrowArray<Edge*> edgeCopies;
    edgeCopies.reserve(edgeCount);
    for (int j = 0; j < edgeCount; j++) {
        Edge* e = edges.data[j];
        e->mark = j;
        Edge* copy = new Edge(vertexCopies.data[e->end1->mark], vertexCopies.data[e->end2->mark]);
        copy->mark = j;
        copy->setDiagonal(e->isDiagonal());
        edgeCopies.append(copy);
    }

    // The outer skin: each face copied with the orientation it had before the reversal.
    GrowArray<Face*> faceCopies;
    faceCopies.reserve(faceCount);
    for (int i = 0; i < faceCount; i++) {
        const Face* f = faces.data[i];
        Face* copy = new Face();
        copyRingReversed(f->corners, copy->corners, vertexCopies, edgeCopies);
        for (const Face& hole : f->holes) {
            copy->holes.append(Face());
            copyRingReversed(hole.corners, copy->holes.last().corners, vertexCopies, edgeCopies);
        }
        faceCopies.append(copy);
    }

    // Walls on the border edges: second end, first end, their copies.
    //
    //   copy(a) ---- copy(b)
    //      |   wall    |
    //      a ---------- b      (the border edge a-b of the inner skin)
    GrowArray<Face*> walls;
    GrowArray<Edge*> wallEdges;
    for (int j = 0; j < edgeCount; j++) {
        Edge* e = edges.data[j];
        if (e->faces.count != 1)
            continue;
        e->setSeam(false);
        Vertex* ring[4] = {e->end2, e->end1, vertexCopies.data[e->end1->mark], vertexCopies.data[e->end2->mark]};
        Face* wall = new Face();
        for (int k = 0; k < 4; k++) {
            Edge* side = new Edge(ring[k], ring[(k + 1) % 4]);
            wallEdges.append(side);
            wall->appendCorner(ring[k], side);
        }
        walls.append(wall);
    }

    // Offset lines: each copy goes out on the offset line of its sharpest edge.
    GrowArray<Point3D> sharpDirection;
    GrowArray<float> bestCosine;
    GrowArray<Face*> cornerFace;
    GrowArray<float> bestAlignment;
    for (int i = 0; i < vertexCount; i++) {
        sharpDirection.append(Point3D(0.0f, 0.0f, 0.0f));
        bestCosine.append(1.0f);
        cornerFace.append(nullptr);
        bestAlignment.append(0.05f);
    }
    for (int j = 0; j < edgeCount; j++) {
        Edge* e = edges.data[j];
        float c;
        Point3D offset;
        Point3D direction;
        if (e->faces.count == 2) {
            const Point3D& p = e->faces.data[0]->normal;
            const Point3D& q = e->faces.data[1]->normal;
            c = Point3D::dot(p, q);
            const Point3D a = Point3D::normalized(p + q);
            float along = Point3D::dot(p, a);
            if (along == 0.0f || std::isnan(along))
                along = 0.001f;
            offset = a * (1.0f / along);
            direction = Point3D::normalized(*e->end1 - *e->end2);
        } else {
            c = 1.0f;
            offset = e->faces.data[0]->normal;
            direction = Point3D::normalized(*e->end2 - *e->end1);
        }
        for (Vertex* v : {e->end1, e->end2}) {
            const int i = v->mark;
            if (c <= bestCosine.data[i]) {
                bestCosine.data[i] = c;
                vertexCopies.data[i]->set(*v - offset * FarOffset);
                sharpDirection.data[i] = direction;
            }
        }
    }

    // Corner faces: the face most across the sharp edge's direction at each end.
    for (int j = 0; j < edgeCount; j++) {
        Edge* e = edges.data[j];
        for (Vertex* v : {e->end1, e->end2}) {
            const int i = v->mark;
            const Point3D& d = sharpDirection.data[i];
            for (Face* f : e->faces) {
                const Point3D& n = f->normal;
                const float h = std::fabs(Point3D::dot(n, d));
                if (!(h > bestAlignment.data[i]))
                    continue;
                Point3D centre;
                setToFaceCenter(centre, f);
                Vertex from(*vertexCopies.data[i]);
                Vertex to(*vertexCopies.data[i] - d);
                Edge line(&from, &to);
                Point3D hit;
                if (intersectEdgeLineWithPlane(n, centre - n, line, hit)) {
                    bestAlignment.data[i] = h;
                    cornerFace.data[i] = f;
                }
            }
        }
    }
    for (int i = 0; i < vertexCount; i++) {
        Face* f = cornerFace.data[i];
        const Point3D& d = sharpDirection.data[i];
        if (!f || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f))
            continue;
        Point3D centre;
        setToFaceCenter(centre, f);
        Vertex from(*vertexCopies.data[i]);
        Vertex to(*vertexCopies.data[i] + d);
        Edge line(&from, &to);
        Point3D hit;
        if (intersectEdgeLineWithPlane(f->normal, centre - f->normal * FarOffset, line, hit))
            vertexCopies.data[i]->set(hit);
    }

    // Back to the value's scale; the copies start on their sources.
    for (int i = 0; i < vertexCount; i++) {
        const Vertex* v = vertices.data[i];
        Vertex* copy = vertexCopies.data[i];
        const Point3D shellDirection = (*copy - *v) * ValueScale;
        if (adjuster)
            adjuster->addMovingPoint(copy, shellDirection);
        *copy = *v;
    }

    for (Vertex* v : vertexCopies)
        vertices.append(v);
    for (Face* f : faceCopies)
        faces.append(f);
    for (Face* f : walls)
        faces.append(f);
    for (Edge* e : edgeCopies)
        edges.append(e);
    for (Edge* e : wallEdges)
        edges.append(e);

    // The wall edges coincide with the border edges, their copies and each other.
    rebuildEdges(false);
    // Wall edges the rebuild dropped were never part of any recorded state: give them back.
    const int kept = getUniqueLargeInt();
    for (Edge* e : edges)
        e->mark = kept;
    for (Edge* e : wallEdges)
        if (e->mark != kept)
            e->recycle();
    fillRegionTextureCoordinates(walls);
    unifyNormals(walls);
    rebuildLevels();
    refresh(true, false, -1);
    if (isSymmetryOn())
        reapplySymmetry();
    return true;
}
