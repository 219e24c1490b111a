// Strings of level edges for the base edges without faces, kept in step by the incremental
// update. A base edge a-b without faces has at level L the string
//
//     VP(a) - EP - VP - EP - ... - VP(b)      2^L edges, first from VP(a)
//
// made level by level: each string edge (p, q) of level L-1 gives the halves (VP(p), EP)
// and (EP, VP(q)), EP the midpoint of p and q; an inner VP is 3/4 of p and 1/8 of each of
// p's string neighbours. A string end whose base vertex has faces uses the vertex point the
// faces have; one without faces gets the construction's rule for its edges (one: it stays
// put; two: 3/4 and 1/8 of each neighbour; more: it stays put).
#include "Shapes/LevelFacelessStrings.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/LevelEntryFinder.h"
#include "Shapes/SubdivisionLevels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

template <class T>
bool isListed(const PointerArray<T>& list, const T* element)
{
    return element && element->index >= 0 && element->index < list.count && list.data[element->index] == element;
}

// Removes the elements carrying mark from a numbered list, keeping the order, renumbering
// from the first one removed.
template <class T>
void dropMarkedFrom(PointerArray<T>& list, int mark, int first)
{
    int write = first;
    for (int i = first; i < list.count; i++) {
        T* t = list.data[i];
        if (t->mark == mark)
            continue;
        t->index = write;
        list.data[write++] = t;
    }
    list.count = write;
}

// The vertex a string edge shares with the next one.
Vertex* sharedEnd(const Edge* a, const Edge* b)
{
    if (a->end1 == b->end1 || a->end1 == b->end2)
        return a->end1;
    return a->end2;
}

// The run of child edges of base edge entry i at a level; null when the map or the list
// does not hold it.
Edge** stringRun(const SubdivisionLevel* record, int entry, const Edge* base, int count)
{
    if (entry < 0 || entry >= record->edgeMap.count || record->edgeMap.data[entry].base != base)
        return nullptr;
    const Edge* first = record->edgeMap.data[entry].child;
    const PointerArray<Edge>& list = record->mesh->edges;
    if (!isListed(list, first) || first->index + count > list.count)
        return nullptr;
    return list.data + first->index;
}

template <class T>
void appendNumbered(PointerArray<T>& list, T* element)
{
    element->index = list.count;
    list.append(element);
}

void place(Vertex* v)
{
    const Point3D p = InnerShape::stencilPosition(*v);
    v->set(p.x, p.y, p.z);
}

// The neighbour of a string end's point one level down (level L - 1, `below`) along the
// string of base edge e, whose map entry there is `entry`; null where the level holds no
// such string.
Vertex* neighbourBelow(const SubdivisionLevel* below, int L, const Edge* e, int entry, const Vertex* point)
{
    if (L == 1)
        return e->end1 == point ? e->end2 : e->end1;
    const int n = 1 << (L - 1);
    Edge** run = stringRun(below, entry, e, n);
    if (!run)
        return nullptr;
    const Edge* at = run[0]->end1 == point || run[0]->end2 == point ? run[0] : run[n - 1];
    return at->end1 == point ? at->end2 : at->end1;
}

// The rule of a string end's point from its parent and the edges without faces at its base
// vertex: with two, 3/4 of the parent and 1/8 of each neighbour (`neighbours` calls back
// with each it finds); with any other count, the parent alone.
template <class EachNeighbour>
void giveEndRule(Vertex* point, Vertex* parent, int valence, EachNeighbour neighbours)
{
    GrowArray<StencilEntry>& st = point->stencilToEdit();
    st.count = 0;
    if (valence != 2) {
        st.append(StencilEntry(parent, 1.0f, 0));
        return;
    }
    st.append(StencilEntry(parent, 0.75f, StencilEntry::OwnParent));
    neighbours([&](Vertex* far) {
        if (far)
            st.append(StencilEntry(far, 0.125f, 0));
    });
}

} // namespace

bool classifyFacelessEdges(SubdivisionLevels& stack, FacelessChange& change)
{
    PointerArray<Edge>& edges = stack.baseMesh->edges;
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        e->index = i;
        e->tag = i;
        if (e->faces.count == 0) {
            if (e->end1 == e->end2)
                return false;
            change.now.append(e);
        }
    }
    const LevelUpdateState& state = levelUpdateState(stack);
    if (state.facelessEdges.count == 0) {
        change.added.assign(change.now);
        return true;
    }
    // A record's edge may have gone back to its pool: it is only compared until it is found
    // among the edges without faces now.
    std::vector<const Edge*> now(change.now.begin(), change.now.end());
    std::sort(now.begin(), now.end());
    const int kept = getUniqueLargeInt();
    for (const FacelessEdgeRecord& r : state.facelessEdges) {
        if (std::binary_search(now.begin(), now.end(), r.edge) && r.edge->end1 == r.end1 && r.edge->end2 == r.end2) {
            r.edge->mark = kept;
            change.kept.append(r);
        } else
            change.gone.append(r);
    }
    for (Edge* e : change.now)
        if (e->mark != kept)
            change.added.append(e);
    return true;
}

void collectKeptStringEnds(const SubdivisionLevels& stack, const FacelessChange& change, int level,
                           GrowArray<Vertex*>& out)
{
    const int n = 1 << level;
    for (const FacelessEdgeRecord& r : change.kept)
        if (Edge** run = stringRun(stack.levels.data[level], r.entry, r.edge, n)) {
            out.append(run[0]->end1);
            out.append(run[0]->end2);
            out.append(run[n - 1]->end1);
            out.append(run[n - 1]->end2);
        }
}

namespace {

// Gone strings' ends still in the base, on no face: their points stay, but the rule of each
// (and the neighbours it names, which may have gone with a string) follows the edges without
// faces left there. The strings that stay give the neighbours; an added edge's end has its
// rule given again when the new strings are made. True when any end was given its rule.
//
//   before:  a ==== Y ==== b     the point of Y: 3/4 Y, 1/8 each of its string neighbours
//   after:   a ==== Y            Y - b went: the point of Y stays put (all of Y)
bool ruleSurvivingEndsAgain(SubdivisionLevels& stack, const FacelessChange& change,
                            const std::vector<const Vertex*>& baseVertices)
{
    auto inBase = [&](const Vertex* v) { return std::binary_search(baseVertices.begin(), baseVertices.end(), v); };
    std::vector<Vertex*> ends;
    for (const FacelessEdgeRecord& r : change.gone)
        for (Vertex* end : {r.end1, r.end2})
            if (inBase(end))
                ends.push_back(end);
    if (ends.empty())
        return false;
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    auto endAt = [&](const Vertex* v) {
        auto it = std::lower_bound(ends.begin(), ends.end(), v);
        return it != ends.end() && *it == v ? int(it - ends.begin()) : -1;
    };
    // Ends on a face keep the vertex point their faces give them.
    std::vector<bool> onFace(ends.size(), false);
    for (const Face* f : stack.baseMesh->faces)
        for (const FaceCorner& c : f->corners)
            if (const int at = endAt(c.vertex); at >= 0)
                onFace[size_t(at)] = true;
    std::vector<int> valence(ends.size(), 0);
    for (const Edge* e : change.now)
        for (const Vertex* v : {e->end1, e->end2})
            if (const int at = endAt(v); at >= 0)
                valence[size_t(at)]++;

    bool ruled = false;
    std::vector<Vertex*> below(ends.begin(), ends.end()); // each end's point a level down
    for (int L = 1; L <= stack.highestLevel(); L++) {
        SubdivisionLevel* record = stack.levels.data[L];
        if (!record->mesh)
            break;
        const SubdivisionLevel* lower = stack.levels.data[L - 1];
        LevelEntryFinder<VertexMapEntry, Vertex> finder(record->vertexMap);
        for (size_t i = 0; i < ends.size(); i++) {
            Vertex* parent = below[i];
            below[i] = nullptr;
            if (!parent || onFace[i])
                continue;
            const int at = finder.find(ends[i], -1);
            Vertex* point = at >= 0 && record->vertexMap.data[at].base == ends[i] ? record->vertexMap.data[at].child
                                                                                  : nullptr;
            if (!point || !isListed(record->mesh->vertices, point))
                continue;
            below[i] = point;
            // The kept strings give the neighbours (their ends are the edges' ends now).
            giveEndRule(point, parent, valence[i], [&](auto add) {
                for (const FacelessEdgeRecord& r : change.kept)
                    if (r.end1 == ends[i] || r.end2 == ends[i])
                        add(neighbourBelow(lower, L, r.edge, r.entry, parent));
            });
            ruled = true;
        }
    }
    return ruled;
}

} // namespace

bool removeGoneStrings(SubdivisionLevels& stack, const FacelessChange& change, const GrowArray<Face*>& removedFaces)
{
    if (change.gone.count == 0)
        return false;
    // Base vertices now, for telling which string ends lost their base vertex (without
    // reading a vertex that may have gone back to its pool).
    std::vector<const Vertex*> baseVertices(stack.baseMesh->vertices.begin(), stack.baseMesh->vertices.end());
    std::sort(baseVertices.begin(), baseVertices.end());
    auto inBase = [&](const Vertex* v) { return std::binary_search(baseVertices.begin(), baseVertices.end(), v); };
    // A gone end that was a removed face's corner has its point on that face's children
    // too, which the update takes out of the levels after the strings: the point goes with
    // them (recycled here, the children would name it).
    std::vector<const Vertex*> removedCorners;
    for (const Face* f : removedFaces)
        for (const FaceCorner& c : f->corners)
            removedCorners.push_back(c.vertex);
    std::sort(removedCorners.begin(), removedCorners.end());
    auto onRemovedFace = [&](const Vertex* v) {
        return std::binary_search(removedCorners.begin(), removedCorners.end(), v);
    };
    for (int L = 1; L <= stack.highestLevel(); L++) {
        SubdivisionLevel* record = stack.levels.data[L];
        InnerShape* mesh = record->mesh;
        if (!mesh)
            continue;
        const int n = 1 << L;
        const int gone = getUniqueLargeInt();
        GrowArray<Edge*> edges;
        GrowArray<Vertex*> vertices;
        LevelEntryFinder<VertexMapEntry, Vertex> finder(record->vertexMap);
        auto dropEnd = [&](Vertex* point, const Vertex* baseEnd) {
            if (inBase(baseEnd) || onRemovedFace(baseEnd) || point->mark == gone)
                return;
            point->mark = gone;
            vertices.append(point);
            const int at = finder.find(baseEnd, -1);
            if (at >= 0 && record->vertexMap.data[at].child == point)
                record->vertexMap.data[at].child = nullptr;
        };
        for (const FacelessEdgeRecord& r : change.gone) {
            Edge** run = stringRun(record, r.entry, r.edge, n);
            if (!run)
                continue;
            bool faceless = true;
            for (int k = 0; k < n; k++)
                faceless = faceless && run[k]->faces.count == 0 && run[k]->mark != gone;
            if (!faceless)
                continue;
            record->edgeMap.data[r.entry].child = nullptr;
            for (int k = 0; k < n; k++) {
                run[k]->mark = gone;
                edges.append(run[k]);
            }
            for (int k = 0; k + 1 < n; k++) {
                Vertex* inner = sharedEnd(run[k], run[k + 1]);
                inner->mark = gone;
                vertices.append(inner);
            }
            Vertex* first = run[0]->end1 == sharedEnd(run[0], run[1]) ? run[0]->end2 : run[0]->end1;
            Vertex* last = run[n - 1]->end1 == sharedEnd(run[n - 2], run[n - 1]) ? run[n - 1]->end2 : run[n - 1]->end1;
            dropEnd(first, r.end1);
            dropEnd(last, r.end2);
        }
        if (edges.count == 0 && vertices.count == 0)
            continue;
        int firstEdge = mesh->edges.count, firstVertex = mesh->vertices.count;
        for (const Edge* e : edges)
            firstEdge = std::min(firstEdge, e->index);
        for (const Vertex* v : vertices)
            firstVertex = std::min(firstVertex, v->index);
        dropMarkedFrom(mesh->edges, gone, std::max(firstEdge, 0));
        dropMarkedFrom(mesh->vertices, gone, std::max(firstVertex, 0));
        for (Edge* e : edges)
            e->recycle();
        for (Vertex* v : vertices)
            v->recycle();
    }
    return ruleSurvivingEndsAgain(stack, change, baseVertices);
}

bool addNewStrings(SubdivisionLevels& stack, const FacelessChange& change)
{
    InnerShape* base = stack.baseMesh;
    const int top = stack.highestLevel();
    if (change.added.count == 0 || top < 1) {
        // The edges without faces are those found before the update, which changed no base
        // edge: their records are retaken from that list, numbered as the base now is.
        GrowArray<FacelessEdgeRecord>& records = levelUpdateState(stack).facelessEdges;
        records.count = 0;
        for (Edge* e : change.now)
            records.append(FacelessEdgeRecord{e, e->end1, e->end2, e->index});
        return false;
    }
    // Base vertices with faces keep the vertex points their faces have.
    const int withFaces = getUniqueLargeInt();
    for (const Face* f : base->faces)
        for (const FaceCorner& c : f->corners)
            c.vertex->mark = withFaces;
    // The base edges without faces at each end of an added edge, in base edge order.
    const int listed = getUniqueLargeInt();
    GrowArray<Vertex*> ends;
    for (Edge* e : change.added) {
        e->setBoundary(true);
        for (Vertex* v : {e->end1, e->end2}) {
            v->setBoundary(true);
            if (v->mark != withFaces && v->mark != listed) {
                v->mark = listed;
                ends.append(v);
            }
        }
    }
    GrowArray<Edge*> endEdges; // per end: its edges without faces, found through the marks
    GrowArray<int> endFirst;
    for (Vertex* v : ends)
        v->tag = -1;
    for (int i = 0; i < ends.count; i++)
        ends.data[i]->tag = i;
    GrowArray<int> count;
    for (int i = 0; i < ends.count; i++)
        count.append(0);
    for (Edge* e : change.now)
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark == listed)
                count.data[v->tag]++;
    int total = 0;
    for (int i = 0; i < ends.count; i++) {
        endFirst.append(total);
        total += count.data[i];
        count.data[i] = 0;
    }
    endFirst.append(total);
    for (int i = 0; i < total; i++)
        endEdges.append(nullptr);
    for (Edge* e : change.now) // in base edge order, so each end's edges are too
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark == listed)
                endEdges.data[endFirst.data[v->tag] + count.data[v->tag]++] = e;

    // The string of every added edge, level by level: its vertices from a to b.
    std::vector<std::vector<Vertex*>> strings(size_t(change.added.count));
    for (int s = 0; s < change.added.count; s++)
        strings[size_t(s)] = {change.added.data[s]->end1, change.added.data[s]->end2};
    GrowArray<Vertex*> endPoints; // per end: its point at the level below, then at this one
    bool pointsAboveMoved = false;
    for (int L = 1; L <= top; L++) {
        SubdivisionLevel* record = stack.levels.data[L];
        SubdivisionLevel* below = stack.levels.data[L - 1];
        InnerShape* mesh = record->mesh;
        if (!mesh)
            break;
        // Points of the ends: the faces' own, else made (or, for an end that had strings
        // already, given its rule again).
        if (L == 1) {
            endPoints.assign(ends);
        }
        for (int i = 0; i < ends.count; i++) {
            Vertex* v = ends.data[i];
            Vertex* parent = endPoints.data[i]; // the end's point one level down
            VertexMapEntry& entry = record->vertexMap.data[v->index];
            Vertex* point = entry.base == v && isListed(mesh->vertices, entry.child) ? entry.child : nullptr;
            // A point that stays takes a new rule: what stands on it a level up moves too.
            if (point && L < top)
                pointsAboveMoved = true;
            if (!point) {
                point = new Vertex();
                point->setFlag2(VertexIsVertexPoint, true);
                appendNumbered(mesh->vertices, point);
                entry.base = v;
                entry.child = point;
            }
            point->setBoundary(true);
            giveEndRule(point, parent, endFirst.data[i + 1] - endFirst.data[i], [&](auto add) {
                for (int k = endFirst.data[i]; k < endFirst.data[i + 1]; k++)
                    add(neighbourBelow(below, L, endEdges.data[k], endEdges.data[k]->index, parent));
            });
            place(point);
            endPoints.data[i] = point;
        }
        // The added strings, one level finer.
        for (int s = 0; s < change.added.count; s++) {
            Edge* e = change.added.data[s];
            std::vector<Vertex*>& from = strings[size_t(s)];
            const int m = int(from.size()) - 1;
            std::vector<Vertex*> to;
            to.reserve(size_t(2 * m + 1));
            auto pointOfEnd = [&](Vertex* baseEnd) {
                VertexMapEntry& entry = record->vertexMap.data[baseEnd->index];
                return entry.child;
            };
            const uint8_t bits = uint8_t(EdgeBoundary | (e->flags & EdgeCreased));
            Edge* first = nullptr;
            for (int k = 0; k < m; k++) {
                Vertex* p = from[size_t(k)];
                Vertex* q = from[size_t(k) + 1];
                Vertex* vp;
                if (k == 0) {
                    vp = pointOfEnd(e->end1);
                } else {
                    vp = to.back();
                }
                if (k == 0)
                    to.push_back(vp);
                Vertex* ep = new Vertex();
                ep->setBoundary(true);
                ep->stencilToEdit().append(StencilEntry(p, 0.5f, 0));
                ep->stencilToEdit().append(StencilEntry(q, 0.5f, 0));
                place(ep);
                appendNumbered(mesh->vertices, ep);
                Vertex* next;
                if (k + 1 == m) {
                    next = pointOfEnd(e->end2);
                } else {
                    next = new Vertex();
                    next->setFlag2(VertexIsVertexPoint, true);
                    next->setBoundary(true);
                    next->stencilToEdit().append(StencilEntry(q, 0.75f, StencilEntry::OwnParent));
                    next->stencilToEdit().append(StencilEntry(p, 0.125f, 0));
                    next->stencilToEdit().append(StencilEntry(from[size_t(k) + 2], 0.125f, 0));
                    place(next);
                    appendNumbered(mesh->vertices, next);
                }
                Edge* h1 = new Edge(vp, ep);
                Edge* h2 = new Edge(ep, next);
                h1->flags |= bits;
                h2->flags |= bits;
                appendNumbered(mesh->edges, h1);
                appendNumbered(mesh->edges, h2);
                if (!first)
                    first = h1;
                to.push_back(ep);
                to.push_back(next);
            }
            EdgeMapEntry& entry = record->edgeMap.data[e->index];
            entry.base = e;
            entry.child = first;
            from.swap(to);
        }
    }
    retakeFacelessEdges(stack);
    return pointsAboveMoved;
}

void retakeFacelessEdges(SubdivisionLevels& stack)
{
    GrowArray<FacelessEdgeRecord>& records = levelUpdateState(stack).facelessEdges;
    records.count = 0;
    const PointerArray<Edge>& edges = stack.baseMesh->edges;
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        if (e->faces.count == 0)
            records.append(FacelessEdgeRecord{e, e->end1, e->end2, i});
    }
}
