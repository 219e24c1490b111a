// Triangulating many faces of a mesh (the Triangulate command, the exporters, the boolean
// operation). The faces taken out stay in the face list, marked, until one compaction at
// the end, so the work is linear in the number of faces.
#include "Base/InnerShape.h"

#include "Base/BulkElements.h"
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
    // Most faces are quads: room for two triangles each up front, and the triangles taken
    // from the pool a batch at a time.
    faces.reserve(faces.count + 2 * work.count);
    PoolBatch<Face> batch(Face::facePool);
    for (Face* f : work) {
        if (f->mark == removed)
            continue;
        // The triangles are turned to face the way the face does: its normal must be current.
        f->computeNormal();
        if (symmetry && f->partner && f->partner != f)
            f->partner->computeNormal();
        triangulateFaceDeferred(f, removed, &batch);
    }
    // Out of the list, not recycled: the geometry undo record holds them.
    faces.compact([removed](Face* f) { return f->mark != removed; });

    rebuildEdges(false);
    refresh(true, false, -1);
}

void InnerShape::triangulateAll()
{
    bumpChangeCount();

    // The edges there are now, between vertices of this mesh, carry a stamp. The edge
    // rebuild keeps every one of them and makes a new edge only for a pair none of them
    // joins, so afterwards the unstamped edges are exactly the ones triangulating added.
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = i;
    auto listed = [this](const Vertex* v) {
        const int k = v ? v->mark : -1;
        return k >= 0 && k < vertices.count && vertices.data[k] == v;
    };
    const int before = getUniqueLargeInt();
    for (Edge* e : edges)
        if (listed(e->end1) && listed(e->end2))
            e->mark = before;

    triangulateFaces(faces);

    for (Edge* e : edges)
        e->setDiagonal(e->mark != before);
}
