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
    // may grow along, with both ends selected, become pairs of numbers in edge-list order.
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
    GrowArray<int> pairs;
    pairs.reserveExactly(2 * (everyEdge ? edges.count : listedCorners));
    for (Edge* e : edges) {
        if (!everyEdge && e->mark != growStamp)
            continue;
        const int a = numberOf(e->end1), b = numberOf(e->end2);
        if (a < 0 || b < 0 || a == b)
            continue;
        pairs.append(a);
        pairs.append(b);
    }

    // Each group grows breadth first from its lowest number, over each vertex's neighbours
    // in edge-list order, and the groups follow one another by their lowest numbers. A group
    // may span the whole mesh (a column of faces crosses every row): grown over tables in
    // list order, it would reach a new cache line of every table, and of the vertices, at
    // every step. So the groups are found first, by joining the pairs (each set's root its
    // lowest number), and numbered anew group after group, each group in list order; each
    // group then grows over its own pairs, in small tables read again for the next group.
    // The vertices are reached in the same order as over list numbers.
    //   list numbers, two groups:  0 1 | 2 3      new numbers:  0 1 | 4 5
    //                              4 5 | 6 7                    2 3 | 6 7
    GrowArray<int> root;
    root.reserveExactly(n);
    root.count = n;
    for (int i = 0; i < n; i++)
        root.data[i] = i;
    auto find = [&root](int i) {
        while (root.data[i] != i) {
            root.data[i] = root.data[root.data[i]];
            i = root.data[i];
        }
        return i;
    };
    for (int k = 0; k + 1 < pairs.count; k += 2) {
        const int a = find(pairs.data[k]), b = find(pairs.data[k + 1]);
        if (a < b)
            root.data[b] = a;
        else if (b < a)
            root.data[a] = b;
    }
    // Every vertex but a root points below itself, so one ascending pass finishes the
    // roots. Then each root's slot in next holds its group's size, then its group's next
    // new number; groups gets each group's first new number, and the end.
    GrowArray<int> next;
    next.reserveExactly(n);
    next.count = n;
    for (int i = 0; i < n; i++) {
        root.data[i] = root.data[root.data[i]];
        next.data[root.data[i]]++;
    }
    GrowArray<int> groups;
    for (int i = 0, first = 0; i < n; i++)
        if (root.data[i] == i) {
            groups.append(first);
            const int size = next.data[i];
            next.data[i] = first;
            first += size;
        }
    groups.append(n);
    GrowArray<int> renumbered;
    renumbered.reserveExactly(n);
    renumbered.count = n;
    PointerArray<Vertex> member;
    member.reserveExactly(n);
    member.count = n;
    GrowArray<FloatTriple> position;
    position.reserveExactly(n);
    position.count = n;
    for (int i = 0; i < n; i++) {
        const int k = next.data[root.data[i]]++;
        renumbered.data[i] = k;
        Vertex* v = selected.data[i];
        member.data[k] = v;
        position.data[k].set(v->x, v->y, v->z);
    }
    // The pairs in new numbers, each group's in one stretch, in edge-list order: a root's
    // slot in next now counts, then places, its group's pairs.
    for (int i = 0; i < n; i++)
        if (root.data[i] == i)
            next.data[i] = 0;
    for (int k = 0; k + 1 < pairs.count; k += 2)
        next.data[root.data[pairs.data[k]]]++;
    for (int i = 0, first = 0; i < n; i++)
        if (root.data[i] == i) {
            const int size = next.data[i];
            next.data[i] = first;
            first += 2 * size;
        }
    GrowArray<int> grouping;
    grouping.reserveExactly(pairs.count);
    grouping.count = pairs.count;
    for (int k = 0; k + 1 < pairs.count; k += 2) {
        const int at = next.data[root.data[pairs.data[k]]];
        next.data[root.data[pairs.data[k]]] += 2;
        grouping.data[at] = renumbered.data[pairs.data[k]];
        grouping.data[at + 1] = renumbered.data[pairs.data[k + 1]];
    }

    // Each group: its vertices' neighbours as a flat table by number within the group, then
    // the growth, the centre and the points.
    GrowArray<int> start, neighbours, group;
    GrowArray<uint8_t> grouped;
    for (int g = 0, pair = 0; g + 1 < groups.count; g++) {
        const int first = groups.data[g], size = groups.data[g + 1] - first;
        int pairEnd = pair;
        while (pairEnd < grouping.count && grouping.data[pairEnd] < first + size)
            pairEnd += 2;
        start.count = 0;
        start.reserve(size + 1);
        start.count = size + 1;
        for (int i = 0; i <= size; i++)
            start.data[i] = 0;
        for (int k = pair; k < pairEnd; k++)
            start.data[grouping.data[k] - first + 1]++;
        for (int i = 0; i < size; i++)
            start.data[i + 1] += start.data[i];
        neighbours.count = 0;
        neighbours.reserve(pairEnd - pair);
        neighbours.count = pairEnd - pair;
        for (int k = pair; k < pairEnd; k += 2) {
            const int a = grouping.data[k] - first, b = grouping.data[k + 1] - first;
            neighbours.data[start.data[a]++] = b;
            neighbours.data[start.data[b]++] = a;
        }
        // Each slot of start has moved up to the next one's: shift back.
        for (int i = size; i > 0; i--)
            start.data[i] = start.data[i - 1];
        start.data[0] = 0;
        pair = pairEnd;

        grouped.count = 0;
        grouped.reserve(size);
        grouped.count = size;
        for (int i = 0; i < size; i++)
            grouped.data[i] = 0;
        group.count = 0;
        grouped.data[0] = 1;
        group.append(0);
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
            sum = sum + Point3D(position.data[first + i]);
        const Point3D centre = sum * float(1.0 / double(group.count));
        for (int i : group)
            adjuster->addMovingPoint(member.data[first + i], Point3D(position.data[first + i]) - centre);
    }
    adjuster->addEditedShape(this);
}
