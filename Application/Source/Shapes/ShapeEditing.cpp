// Small edits of the cage that other shape operations, the readers and the writers share.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/Vertex.h"

namespace {

// Every occurrence of face out of list, keeping the order of the rest.
template <class T>
void removeEvery(PointerArray<T>& list, const T* item)
{
    int kept = 0;
    for (int i = 0; i < list.count; i++)
        if (list.data[i] != item)
            list.data[kept++] = list.data[i];
    for (int i = kept; i < list.count; i++)
        list.data[i] = nullptr;
    list.count = kept;
}

// Drops the elements carrying stamp from list in one pass, keeping the order of the rest.
template <class T>
void compactWithout(PointerArray<T>& list, int stamp)
{
    int kept = 0;
    for (int i = 0; i < list.count; i++)
        if (list.data[i]->mark != stamp)
            list.data[kept++] = list.data[i];
    for (int i = kept; i < list.count; i++)
        list.data[i] = nullptr;
    list.count = kept;
}

} // namespace

bool Shape::removeDegenerateFaces(GrowArray<Face*>& out)
{
    bumpChangeCount();
    // Stamps in the marks: faces taken out, edges and vertices that may have lost their
    // last user, and those found still in use.
    const int removed = getUniqueLargeInt();
    const int orphan = getUniqueLargeInt();
    const int used = getUniqueLargeInt();
    GrowArray<Edge*> touched;
    const int before = out.count;
    for (Face* face : faces) {
        if (face->corners.count >= 3)
            continue;
        face->mark = removed;
        out.append(face);
        forEachCorner(face, [&](FaceCorner& c) {
            c.vertex->mark = orphan;
            if (c.vertex->faces().count > 0)
                removeEvery(c.vertex->facesToEdit(), face);
            if (c.edge) {
                removeEvery(c.edge->faces, face);
                touched.append(c.edge);
            }
        });
        // Links are kept only under live symmetry; with it off the partner may be stale.
        if (isSymmetryOn() && face->partner && face->partner != face && face->partner->partner == face)
            face->partner->partner = nullptr;
    }
    if (out.count == before) {
        renumberElements();
        return true;
    }
    for (Edge* e : touched) {
        if (e->faces.count == 0) {
            e->mark = removed;
        } else {
            e->setBoundary(e->faces.count <= 1);
        }
    }
    compactWithout(faces, removed);
    compactWithout(edges, removed);
    // A vertex stays while a remaining edge or face still reaches it.
    for (Edge* e : edges) {
        e->end1->mark = used;
        e->end2->mark = used;
    }
    for (Face* face : faces)
        forEachCorner(face, [&](FaceCorner& c) { c.vertex->mark = used; });
    compactWithout(vertices, orphan);
    renumberElements();
    rebuildLevels();
    return true;
}

void Shape::replaceVertexAcrossFaces(Face* face, Vertex* oldVertex, Vertex* newVertex)
{
    bumpChangeCount();
    if (!face || oldVertex == newVertex)
        return;
    // A work list instead of recursion: a long fan would otherwise exhaust the stack.
    PointerArray<Face> work;
    work.append(face);
    while (work.count > 0) {
        Face* f = work.data[--work.count];
        bool replaced = false;
        for (FaceCorner& c : f->corners) {
            if (c.vertex == oldVertex) {
                c.vertex = newVertex;
                replaced = true;
            }
            if (Edge* e = c.edge) {
                if (e->end1 == oldVertex) {
                    e->end1 = newVertex;
                    replaced = true;
                }
                if (e->end2 == oldVertex) {
                    e->end2 = newVertex;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            continue;
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                for (Face* g : c.edge->faces)
                    if (g != f)
                        work.append(g);
    }
}
