// Preparing the one-value drags that move a selection along its normals and scale each
// connected part of it about its own centre. Neither changes the mesh: both hand the
// frame moving points with directions scaled so that the dragged amount means a distance
// from the face planes, or the scale factor minus 1.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <cmath>

namespace {

// Two face normals closer than this (in either sense) count as one plane.
constexpr float ParallelDot = 0.999f;
// Three slot normals whose triple product is below this lie (nearly) in one plane: their
// planes meet in no single point worth using.
constexpr float CoplanarDeterminant = 1e-4f;

// The direction that offsets two face planes of normals a and b by the same distance.
Point3D twoPlaneDirection(const Point3D& a, const Point3D& b)
{
    double c = Point3D::dot(a, b);
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    float k = float(std::cos(std::acos(c) * 0.5));
    if (k == 0.0f || std::isnan(k))
        k = 0.001f;
    return Point3D::normalized(a + b) * (1.0f / k);
}

} // namespace

void Shape::normalMove(const GrowArray<Face*>& faceList, const GrowArray<Edge*>& edgeList,
                       const GrowArray<Vertex*>& vertexList, EditFrame* adjuster)
{
    // The moving vertices: everything the lists name that belongs to this shape, each once,
    // in vertex-list order.
    PointerArray<Vertex> moving;
    const bool anyCandidate = vertexList.count > 0 || faceList.count > 0 || edgeList.count > 0;
    if (anyCandidate) {
        fillVertexMarks(-1);
        for (Vertex* v : vertexList)
            v->mark = 1;
        for (Face* f : faceList)
            for (const FaceCorner& c : f->corners)
                c.vertex->mark = 1;
        for (Edge* e : edgeList) {
            e->end1->mark = 1;
            e->end2->mark = 1;
        }
        for (Vertex* v : vertices)
            if (v->mark == 1)
                moving.append(v);
    }

    if (faceList.count == 0) {
        // Vertex normals as smooth shading has them, whatever the shape's own mode.
        refresh(true, false, ShadingSmooth);
        for (Vertex* v : moving)
            adjuster->addMovingPoint(v, Point3D(v->normal));
        adjuster->addEditedShape(this);
        return;
    }

    // Up to three selected faces per moving vertex, pairwise not parallel, in face order.
    GrowArray<Face*> slots;
    slots.reserve(moving.count * 3);
    slots.count = moving.count * 3;
    for (int i = 0; i < slots.count; i++)
        slots.data[i] = nullptr;
    fillVertexMarks(-1);
    fillFaceMarks(0);
    for (int i = 0; i < moving.count; i++)
        moving.data[i]->mark = i;
    for (Face* f : faceList)
        f->mark = 1;
    auto offerFace = [&](Face* f, const FaceCorner& c) {
        if (c.vertex->mark < 0)
            return;
        Face** s = slots.data + 3 * c.vertex->mark;
        const Point3D& n = f->normal;
        if (!s[0]) {
            s[0] = f;
        } else if (!s[1]) {
            if (std::fabs(Point3D::dot(s[0]->normal, n)) < ParallelDot)
                s[1] = f;
        } else if (!s[2]) {
            if (std::fabs(Point3D::dot(s[0]->normal, n)) < ParallelDot &&
                std::fabs(Point3D::dot(s[1]->normal, n)) < ParallelDot)
                s[2] = f;
        }
    };
    for (Face* f : faces) {
        if (f->mark != 1)
            continue;
        for (const FaceCorner& c : f->corners)
            offerFace(f, c);
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                offerFace(f, c);
    }

    for (int i = 0; i < moving.count; i++) {
        Vertex* v = moving.data[i];
        Face** s = slots.data + 3 * i;
        if (!s[0])
            continue;
        Point3D direction;
        if (s[2]) {
            for (int k = 0; k < 3; k++)
                s[k]->computeNormal();
            const float det = Point3D::determinant(s[0]->normal, s[1]->normal, s[2]->normal);
            if (std::fabs(det) < CoplanarDeterminant) {
                // The three planes share a line, not a point: offset the first two.
                direction = twoPlaneDirection(s[0]->normal, s[1]->normal);
            } else {
                FloatTriple meet;
                intersectThreeFacePlanes(meet, s[0], s[1], s[2], 1.0f);
                direction = Point3D(meet) - *v;
            }
        } else if (s[1]) {
            direction = twoPlaneDirection(s[0]->normal, s[1]->normal);
        } else {
            direction = s[0]->normal;
        }
        adjuster->addMovingPoint(v, direction);
    }
    adjuster->addEditedShape(this);
}

void Shape::normalScale(const GrowArray<Face*>& faceList, const GrowArray<Edge*>& edgeList,
                        const GrowArray<Vertex*>& vertexList, EditFrame* adjuster)
{
    if (!adjuster)
        return;
    // Selected vertices carry a fresh stamp in their tag, and the edges a group may grow
    // along (the listed faces' edges; every edge without faces listed) one in their mark,
    // so nothing is cleared over the whole mesh first.
    const int selectedStamp = getUniqueLargeInt();
    const int growStamp = getUniqueLargeInt();
    int listedCorners = 0;
    for (Face* f : faceList)
        for (const FaceCorner& c : f->corners) {
            listedCorners++;
            c.vertex->tag = selectedStamp;
            if (c.edge)
                c.edge->mark = growStamp;
        }
    for (Edge* e : edgeList) {
        e->end1->tag = selectedStamp;
        e->end2->tag = selectedStamp;
    }
    for (Vertex* v : vertexList)
        v->tag = selectedStamp;
    const bool everyEdge = faceList.count == 0;

    // The selected vertices get numbers in list order (their marks), and the edges a group
    // may grow along, with both ends selected, become a flat table of neighbour numbers
    // (each vertex's neighbours in edge-list order). The groups then grow breadth first over
    // flat arrays: no list per vertex, and no vertex read but to add it to its group.
    PointerArray<Vertex> selected;
    for (Vertex* v : vertices)
        if (v->tag == selectedStamp) {
            v->mark = selected.count;
            selected.append(v);
        }
    const int n = selected.count;
    auto numberOf = [&](const Vertex* v) {
        const int i = v && v->tag == selectedStamp ? v->mark : -1;
        return i >= 0 && i < n && selected.data[i] == v ? i : -1;
    };
    // The growing edges as pairs of numbers, in edge-list order.
    GrowArray<int> pairs;
    pairs.reserveExactly(2 * (everyEdge ? edges.count : listedCorners));
    GrowArray<int> start;
    start.reserveExactly(n + 1);
    start.count = n + 1;
    for (Edge* e : edges) {
        if (!everyEdge && e->mark != growStamp)
            continue;
        const int a = numberOf(e->end1), b = numberOf(e->end2);
        if (a < 0 || b < 0 || a == b)
            continue;
        pairs.append(a);
        pairs.append(b);
        start.data[a + 1]++;
        start.data[b + 1]++;
    }
    for (int i = 0; i < n; i++)
        start.data[i + 1] += start.data[i];
    GrowArray<int> neighbours;
    neighbours.reserveExactly(start.data[n]);
    neighbours.count = start.data[n];
    {
        GrowArray<int> fill;
        fill.assign(start);
        for (int k = 0; k + 1 < pairs.count; k += 2) {
            const int a = pairs.data[k], b = pairs.data[k + 1];
            neighbours.data[fill.data[a]++] = b;
            neighbours.data[fill.data[b]++] = a;
        }
    }

    GrowArray<uint8_t> grouped;
    grouped.reserveExactly(n);
    grouped.count = n;
    GrowArray<int> group;
    for (int seed = 0; seed < n; seed++) {
        if (grouped.data[seed])
            continue;
        group.count = 0;
        grouped.data[seed] = 1;
        group.append(seed);
        for (int k = 0; k < group.count; k++) {
            const int v = group.data[k];
            for (int at = start.data[v]; at < start.data[v + 1]; at++) {
                const int other = neighbours.data[at];
                if (grouped.data[other])
                    continue;
                grouped.data[other] = 1;
                group.append(other);
            }
        }
        Point3D sum(0.0f, 0.0f, 0.0f);
        for (int i : group)
            sum = sum + *selected.data[i];
        const Point3D centre = sum * float(1.0 / double(group.count));
        for (int i : group) {
            Vertex* v = selected.data[i];
            adjuster->addMovingPoint(v, *v - centre);
        }
    }
    adjuster->addEditedShape(this);
}
