// Triangulating many faces of a mesh (the Triangulate command, the exporters, the boolean
// operation). The faces taken out stay in the face list, marked, until one compaction at
// the end, so the work is linear in the number of faces.
#include "Base/InnerShape.h"

#include "Base/Face.h"

void InnerShape::triangulateFaces(const GrowArray<Face*>& list)
{
    bumpChangeCount();

    // The work list: the listed faces of this mesh, once each, in face-list order. The list
    // is read only here (it may be this mesh's own face list, which changes below).
    for (Face* f : faces)
        f->mark = 0;
    for (Face* f : list)
        if (f)
            f->mark = 1;
    PointerArray<Face> work;
    for (Face* f : faces)
        if (f->mark == 1)
            work.append(f);

    // A face taken out carries the stamp, whether it was triangulated itself or as the
    // partner of an earlier face (under live symmetry the partner goes with its face).
    const int removed = getUniqueLargeInt();
    const bool symmetry = isSymmetryOn();
    for (Face* f : work) {
        if (f->mark == removed)
            continue;
        // The triangles are turned to face the way the face does: its normal must be current.
        f->computeNormal();
        if (symmetry && f->partner && f->partner != f)
            f->partner->computeNormal();
        triangulateFaceDeferred(f, removed);
    }
    // Out of the list, not recycled: the geometry undo record holds them.
    faces.compact([removed](Face* f) { return f->mark != removed; });

    rebuildEdges(false);
    refresh(true, false, -1);
}

void InnerShape::triangulateAll()
{
    bumpChangeCount();

    // Which vertices were joined before: a compact neighbour table indexed by the vertices'
    // positions in a copy of the vertex list (triangulation makes no vertices).
    PointerArray<Vertex> numbered;
    numbered.assign(vertices);
    for (int i = 0; i < numbered.count; i++)
        numbered.data[i]->mark = i;
    auto numberOf = [&numbered](const Vertex* v) {
        int k = v ? v->mark : -1;
        return k >= 0 && k < numbered.count && numbered.data[k] == v ? k : -1;
    };
    GrowArray<int> start; // neighbours of vertex i: neighbours[start[i] .. start[i + 1])
    start.reserve(numbered.count + 1);
    for (int i = 0; i <= numbered.count; i++)
        start.append(0);
    for (const Edge* e : edges) {
        int a = numberOf(e->end1), b = numberOf(e->end2);
        if (a >= 0 && b >= 0) {
            start.data[a + 1]++;
            start.data[b + 1]++;
        }
    }
    for (int i = 0; i < numbered.count; i++)
        start.data[i + 1] += start.data[i];
    GrowArray<int> fill;
    fill.assign(start);
    GrowArray<Vertex*> neighbours;
    neighbours.reserve(start.data[numbered.count]);
    neighbours.count = start.data[numbered.count];
    for (const Edge* e : edges) {
        int a = numberOf(e->end1), b = numberOf(e->end2);
        if (a >= 0 && b >= 0) {
            neighbours.data[fill.data[a]++] = e->end2;
            neighbours.data[fill.data[b]++] = e->end1;
        }
    }

    triangulateFaces(faces);

    for (int i = 0; i < numbered.count; i++)
        numbered.data[i]->mark = i;
    for (Edge* e : edges) {
        bool joinedBefore = false;
        int a = numberOf(e->end1);
        if (a >= 0)
            for (int k = start.data[a]; k < start.data[a + 1] && !joinedBefore; k++)
                joinedBefore = neighbours.data[k] == e->end2;
        e->setDiagonal(!joinedBefore);
    }
}
