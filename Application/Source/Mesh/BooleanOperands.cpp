// What a boolean operation needs of its operand meshes: the edge marks that seed the sorting
// of faces into inside and outside, and joining one operand's elements into the other.

#include "Base/ElementLists.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

void InnerShape::seedBooleanEdgeMarks(const GrowArray<Vertex*>& crossings, const GrowArray<Edge*>& seams,
                                      const GrowArray<Face*>& crossingEntries)
{
    fillEdgeMarks(-1);
    fillVertexMarks(-1);
    for (Edge* e : seams)
        e->mark = 2;
    for (int k = 0; k < crossings.count; k++)
        crossings.data[k]->mark = k;

    // The normal of the face crossing k lies on; null when the entries do not tell, and then
    // the edge gets no seed rather than a guess.
    auto crossedFaceNormal = [&](int k) -> const FloatTriple* {
        const int at = 4 * k + 1;
        if (k >= crossings.count || at >= crossingEntries.count || !crossingEntries.data[at])
            return nullptr;
        return &crossingEntries.data[at]->normal;
    };

    // The direction runs from the crossing vertex along the edge; with a crossing at both
    // ends the second end decides.
    for (Edge* e : edges) {
        if (e->mark == 2)
            continue;
        e->mark = -1;
        Vertex* a = e->end1;
        Vertex* b = e->end2;
        Vertex* crossing = b->mark >= 0 ? b : a->mark >= 0 ? a : nullptr;
        if (!crossing)
            continue;
        const FloatTriple* n = crossedFaceNormal(crossing->mark);
        if (!n)
            continue;
        const Point3D away = *e->otherEnd(crossing) - *crossing;
        e->mark = Point3D::dot(away, *n) > 0.0f ? 1 : 0;
    }
}

void InnerShape::absorbElements(InnerShape* other)
{
    if (!other || other == this)
        return;
    bumpChangeCount();
    // This mesh's elements first, then the other's that this mesh did not already hold.
    for (Vertex* v : other->vertices)
        vertices.append(v);
    removeRepeatedElements(vertices);
    other->vertices.clear();
    for (Edge* e : other->edges)
        edges.append(e);
    removeRepeatedElements(edges);
    other->edges.clear();
    for (Face* f : other->faces)
        faces.append(f);
    removeRepeatedElements(faces);
    other->faces.clear();
    // Its lists are empty now, so only the mesh object itself goes.
    other->recycle();
    rebuildEdges(false);
}
