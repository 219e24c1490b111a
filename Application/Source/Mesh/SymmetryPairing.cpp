// The fallbacks of live symmetry for what the flood did not reach: vertices paired by
// position or by their linked neighbours, faces and edges matched by their vertices'
// partners. Faces and edges are found through a key, the sum of their vertices' numbers,
// where a vertex and its partner share one number: a sort and a binary search instead of
// comparing all pairs.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float pairingDistance = 0.002f;
constexpr int unsetMark = -1;
// No vertex index takes it.
constexpr int ambiguousMark = -2;

bool samePosition(const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

float distanceInDouble(const Point3D& a, const Point3D& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// True when the partner of every outer corner of face is an outer corner of other.
bool partnersAreCornersOf(const Face* face, const Face* other)
{
    for (const FaceCorner& c : face->corners)
        if (!c.vertex->partner || other->vertexIndex(c.vertex->partner) < 0)
            return false;
    return true;
}

// The sum of the corners' numbers, wrapping instead of overflowing.
int faceKey(const Face* face)
{
    uint32_t sum = 0;
    for (const FaceCorner& c : face->corners)
        sum += uint32_t(c.vertex->mark);
    return int(sum);
}

int edgeKey(const Edge* edge) { return int(uint32_t(edge->end1->mark) + uint32_t(edge->end2->mark)); }

// Vertex marks: a vertex and its partner share a number (the larger of their indices), an
// unlinked vertex has its own index. Vertex tags become -1.
void numberVertexPairs(PointerArray<Vertex>& vertices)
{
    for (int i = 0; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        v->mark = i;
        if (v->partner)
            v->partner->mark = i;
    }
    for (Vertex* v : vertices)
        v->tag = -1;
}

// Tag 1 on v and its partner: a mesh element made of such vertices is worth a lookup.
void tagWithPartner(Vertex* v)
{
    v->tag = 1;
    if (v->partner)
        v->partner->tag = 1;
}

} // namespace

void InnerShape::pairVerticesByPosition(const GrowArray<Vertex*>& list)
{
    // The vertices whose position no other listed vertex shares exactly.
    GrowArray<Vertex*> sorted(list);
    sortPointsByPosition(sorted);
    const int n = sorted.count;
    GrowArray<Vertex*> unique;
    for (int i = 0; i < n; i++) {
        const Vertex* before = sorted.data[(i + n - 1) % n];
        const Vertex* after = sorted.data[(i + 1) % n];
        if (!samePosition(*sorted.data[i], *before) && !samePosition(*sorted.data[i], *after))
            unique.append(sorted.data[i]);
    }
    const int m = unique.count;
    if (m == 0)
        return;

    // Fold onto the plane's positive side: copies of the positions carry the side (tag +1
    // kept, -1 folded) and the vertex's place in unique (index), so no vertex ever moves.
    const MirrorPlane& plane = mirrorPlane();
    GrowArray<Point3D> folded;
    folded.reserve(m);
    for (int i = 0; i < m; i++) {
        const Vertex& u = *unique.data[i];
        const bool behind = Point3D::dot(u - plane.projectPoint(u), plane.normal) <= 0.0f;
        folded.append(behind ? plane.reflectPoint(u) : Point3D(u));
        folded.data[i].tag = behind ? -1 : 1;
        folded.data[i].index = i;
    }
    GrowArray<Point3D*> order;
    order.reserve(m);
    for (int i = 0; i < m; i++)
        order.append(&folded.data[i]);
    sortPointsByPosition(order);

    // Each entry looks at the following ones while they lie within reach; the last entry
    // looks back at the first.
    for (int i = 0; i < m; i++) {
        const Point3D* a = order.data[i];
        const int last = i == m - 1 ? 0 : m - 1;
        for (int j = i == m - 1 ? 0 : i + 1; j <= last; j++) {
            const Point3D* b = order.data[j];
            if (a == b || !(distanceInDouble(*a, *b) < pairingDistance))
                break;
            Vertex* va = unique.data[a->index];
            Vertex* vb = unique.data[b->index];
            if (!va->partner && !vb->partner && !va->isOnMirrorPlane() && !vb->isOnMirrorPlane() &&
                a->tag + b->tag == 0) {
                va->partner = vb;
                vb->partner = va;
                break;
            }
        }
    }
}

void InnerShape::pairVerticesByNeighbours(const GrowArray<Vertex*>& list, bool clearPartners)
{
    const int listed = getUniqueLargeInt();
    for (Vertex* v : list) {
        v->mark = listed;
        if (clearPartners)
            v->partner = nullptr;
    }
    fillEdgeTags(-1);
    fillEdgeMarks(-1);
    // The edges touching a listed vertex, and their distinct ends (tagged as they join).
    GrowArray<Edge*> near;
    GrowArray<Vertex*> ends;
    for (Edge* e : edges) {
        if (e->end1->mark != listed && e->end2->mark != listed)
            continue;
        near.append(e);
        for (Vertex* v : {e->end1, e->end2}) {
            if (v->tag != listed) {
                v->tag = listed;
                ends.append(v);
            }
        }
    }
    if (ends.count == 0)
        return;

    // Tags: list positions. Each pass clears the marks it reads (the ends and their
    // partners; no other vertex is ever written) and records, on every linked end of an
    // edge whose other end is unlinked, that neighbour's position, or ambiguity when there
    // are several.
    numberVertexTags();
    bool linked = true;
    while (linked) {
        linked = false;
        for (Vertex* w : ends) {
            w->mark = unsetMark;
            if (w->partner)
                w->partner->mark = unsetMark;
        }
        for (Edge* e : near) {
            const bool p1 = e->end1->partner != nullptr;
            const bool p2 = e->end2->partner != nullptr;
            if (p1 == p2)
                continue;
            Vertex* w = p1 ? e->end1 : e->end2;
            Vertex* lone = p1 ? e->end2 : e->end1;
            w->mark = w->mark == unsetMark ? lone->tag : ambiguousMark;
        }
        // Two partners with one lone neighbour each: those neighbours mirror each other.
        for (Vertex* w : ends) {
            const int i = w->mark;
            Vertex* mate = w->partner;
            if (i < 0 || !mate)
                continue;
            const int j = mate->mark;
            // An end outside the vertex list has no position to be found by.
            if (j < 0 || i == j || i >= vertices.count || j >= vertices.count)
                continue;
            w->mark = ambiguousMark;
            mate->mark = ambiguousMark;
            Vertex* a = vertices.data[i];
            Vertex* b = vertices.data[j];
            // Both were lone when the pass began: one linked since, by another pair of this
            // pass, keeps that link, or its first partner would name it one way only.
            if (a->partner || b->partner)
                continue;
            a->partner = b;
            b->partner = a;
            linked = true;
        }
    }
}

void InnerShape::findPartnerFaces(const GrowArray<Face*>& list, GrowArray<Face*>& result)
{
    numberVertexPairs(vertices);
    fillFaceTags(-1);
    // Listed faces: mark = list position, tag = key; their corners and the corners' partners
    // get tag 1, so that only mesh faces made of such vertices are looked up.
    PointerArray<Face> sorted;
    sorted.reserve(list.count);
    for (int k = 0; k < list.count; k++) {
        Face* h = list.data[k];
        for (const FaceCorner& c : h->corners)
            tagWithPartner(c.vertex);
        h->mark = k;
        h->tag = faceKey(h);
        sorted.append(h);
    }
    sorted.sortByTag();
    result.count = 0;
    result.reserve(list.count);
    for (int k = 0; k < list.count; k++)
        result.append(nullptr);

    for (Face* g : faces) {
        bool candidate = g->corners.count > 0;
        for (const FaceCorner& c : g->corners)
            if (c.vertex->tag != 1)
                candidate = false;
        if (!candidate)
            continue;
        const int key = faceKey(g);
        int j = sorted.findByTag(key);
        if (j < 0)
            j = 0;
        bool seen = false, matched = false;
        for (; j < sorted.count && sorted.data[j]->tag == key; j++) {
            Face* h = sorted.data[j];
            if (h == g) {
                seen = true;
                continue;
            }
            if (h->corners.count == g->corners.count && partnersAreCornersOf(h, g)) {
                result.data[h->mark] = g;
                matched = true;
                break;
            }
        }
        // A listed face mirrored onto itself.
        if (!matched && seen && partnersAreCornersOf(g, g))
            result.data[g->mark] = g;
    }
}

void InnerShape::pairFacesByVertexPartners(const GrowArray<Face*>& list)
{
    GrowArray<Face*> found;
    findPartnerFaces(list, found);
    for (int k = 0; k < list.count; k++)
        list.data[k]->partner = found.data[k];
}

void InnerShape::findPartnerEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& result)
{
    numberVertexPairs(vertices);
    fillEdgeTags(-1);
    fillEdgeMarks(-1);
    PointerArray<Edge> sorted;
    sorted.reserve(list.count);
    for (int k = 0; k < list.count; k++) {
        Edge* h = list.data[k];
        h->mark = k;
        h->tag = edgeKey(h);
        tagWithPartner(h->end1);
        tagWithPartner(h->end2);
        sorted.append(h);
    }
    sorted.sortByTag();
    result.count = 0;
    result.reserve(list.count);
    for (int k = 0; k < list.count; k++)
        result.append(nullptr);

    for (Edge* g : edges) {
        if (g->end1->tag != 1 || g->end2->tag != 1)
            continue;
        const int key = edgeKey(g);
        int j = sorted.findByTag(key);
        if (j < 0)
            j = 0;
        for (; j < sorted.count && sorted.data[j]->tag == key; j++) {
            const Edge* h = sorted.data[j];
            Vertex* a = h->end1->partner;
            Vertex* b = h->end2->partner;
            if (a && b && g->joins(a, b)) {
                result.data[h->mark] = g;
                break;
            }
        }
    }
}
