// Symmetry partners of level faces and vertices, derived from the base faces' partners
// alone. Mirrored faces run opposite ways: with g the partner of f and v0's partner at g's
// corner k, v(j)'s partner is g's corner (k - j) mod n. Level-1 child i of f sits at
// v(i+1); its mirror is the child of g at the partner of v(i+1). Deeper children of a quad
// mirror through the child quad order (2, 1, 0, 3):
//
//     f's children        g's children (mirrored)
//     +----+----+         +----+----+
//     | 3  | 2  |         | 2  | 3  |      child k of a quad pairs with child
//     +----+----+         +----+----+      quadOrder[k] of its partner
//     | 0  | 1  |         | 1  | 0  |
//     +----+----+         +----+----+
#include "Shapes/SubdivisionLevels.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <cmath>

namespace {

void pairVertices(Vertex* a, Vertex* b)
{
    if (!a || !b)
        return;
    a->partner = b;
    b->partner = a;
}

void pairFaces(Face* a, Face* b)
{
    a->partner = b;
    b->partner = a;
}

Vertex* cornerVertex(const Face* f, int corner)
{
    return corner >= 0 && corner < f->corners.count ? f->corners.data[corner].vertex : nullptr;
}

} // namespace

void ChildIndexMapper::reset()
{
    level = 0;
    digits.count = 0;
    rotation.count = 0;
}

void ChildIndexMapper::setFacePair(const Face* face, const Face* partner, int atLevel)
{
    reset();
    if (face->corners.count > 1 && partner->corners.count > 1) {
        const int n = face->corners.count;
        const Vertex* mirrored = face->corners.data[0].vertex->partner;
        int k = mirrored ? partner->vertexIndex(mirrored) : -1;
        if (k < 0)
            k = 0;
        const int s = (k - 2 + n) % n;
        for (int i = 0; i < n; i++)
            rotation.append((n + s - i) % n);
    }
    level = atLevel;
}

int ChildIndexMapper::partnerChildIndex(int childIndex)
{
    digits.count = 0;
    double x = childIndex;
    for (int p = level - 1; p >= 0; p--) {
        const double place = std::pow(4.0, double(p));
        const int t = int(x / place);
        digits.append(t);
        x -= double(t) * place;
    }
    if (digits.count == 0)
        return 0;
    const int first = digits.data[0];
    const int rotated = first >= 0 && first < rotation.count ? rotation.data[first] : 0;
    double index = double(rotated) * std::pow(4.0, double(level - 1));
    for (int i = 1; i < digits.count; i++) {
        const int t = digits.data[i];
        const int mirrored = t >= 0 && t < 4 ? quadOrder[t] : t;
        index += double(mirrored) * std::pow(4.0, double(level - 1 - i));
    }
    return int(index);
}

void SubdivisionLevels::pairFirstLevelChildren(Face* child, Face* partnerChild) const
{
    if (!child || !partnerChild)
        return;
    pairFaces(child, partnerChild);
    for (int c = 0; c < 4; c++)
        pairVertices(cornerVertex(child, c), cornerVertex(partnerChild, mirroredCornerOrder[c]));
}

void SubdivisionLevels::pairChildQuads(Face* const* children, Face* const* partnerChildren) const
{
    // The four siblings share corner 0, their parent's face point.
    pairVertices(cornerVertex(children[0], 0), cornerVertex(partnerChildren[0], 0));
    for (int k = 0; k < 4; k++) {
        Face* f = children[k];
        Face* g = partnerChildren[childQuadOrder[k]];
        // Corner 3 of f is corner 1 of its next sibling and is paired there.
        pairVertices(cornerVertex(f, 2), cornerVertex(g, 2));
        pairVertices(cornerVertex(f, 1), cornerVertex(g, 3));
        pairFaces(f, g);
    }
}

void SubdivisionLevels::propagateSymmetryPartners(const GrowArray<Face*>& baseFaces)
{
    if (levels.count < 2)
        return;
    // Every link is made again from the cage's pairs: one left from before may name a level
    // vertex or face that an update has since taken out and given back to its pool.
    for (int level = 1; level < levels.count; level++) {
        InnerShape* mesh = levels.data[level] ? levels.data[level]->mesh : nullptr;
        if (!mesh || mesh == baseMesh)
            continue;
        for (Vertex* v : mesh->vertices)
            v->partner = nullptr;
        for (Face* f : mesh->faces)
            f->partner = nullptr;
    }
    ChildIndexMapper mapper;
    for (Face* q : baseFaces) {
        Face* r = q ? q->partner : nullptr;
        if (!r)
            continue;
        mapper.setFacePair(q, r, 0);
        int cq = 0, cr = 0;
        Face** qc = childFaces(q, 1, &cq);
        Face** rc = childFaces(r, 1, &cr);
        if (!qc || !rc)
            continue;
        for (int i = 0; i < q->corners.count && i < cq; i++) {
            const int j = mapper.rotation.count == 0 ? 0 : mapper.rotation.data[i];
            if (j < cr)
                pairFirstLevelChildren(qc[i], rc[j]);
        }
        for (int level = 2; level < levels.count; level++) {
            mapper.setLevel(level);
            qc = childFaces(q, level, &cq);
            rc = childFaces(r, level, &cr);
            if (!qc || !rc)
                break;
            for (int o = 0; o + 3 < cq; o += 4) {
                const int a = mapper.partnerChildIndex(o);
                const int b = a - a % 4;
                if (b >= 0 && b + 3 < cr)
                    pairChildQuads(qc + o, rc + b);
            }
        }
    }
}
