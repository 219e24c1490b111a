// Bringing the levels up to date after an edit of the base mesh: the full rebuild, and the
// incremental update that replaces only the descendants of the changed, new and removed
// base faces. The update subdivides the changed and new faces as a separate patch shape
// and sews the patch into every level along the region's border edges:
//
//     before stitching                      after
//     level   | patch                       level | patch faces
//     A (a0-a1) B (b0-b1), same base edge   A (a0-a1), B's faces now use A, a0, a1
//
// The update's stencils near the edit ignore creases and corners; it leaves the
// levels-dirty flag set so that a full rebuild restores the exact rules before a save.
#include "Shapes/SubdivisionLevels.h"

#include "Base/Edge.h"
#include "Base/Geometry.h"
#include "Base/GrowString.h"
#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/Vertex.h"
#include "Shapes/DisplacementSnapshot.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/LevelEntryFinder.h"
#include "Shapes/LevelFacelessStrings.h"
#include "Shapes/LevelMovedPoints.h"
#include "Shapes/LevelUpdateState.h"
#include "Shapes/LevelUpkeepClock.h"
#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevelsRegion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

template <class T>
void numberFrom(PointerArray<T>& list, int from)
{
    for (int i = from; i < list.count; i++)
        list.data[i]->index = i;
}

template <class T>
void appendIfAbsent(PointerArray<T>& list, T* element, int stamp)
{
    if (element->mark == stamp)
        return;
    element->mark = stamp;
    list.append(element);
}

using EdgeEntryFinder = LevelEntryFinder<EdgeMapEntry, Edge>;
using VertexEntryFinder = LevelEntryFinder<VertexMapEntry, Vertex>;

// Every use of the patch's level vertex b in the patch level mesh becomes the level's own
// vertex a, pair by pair (b = pairs[2k + 1], a = pairs[2k]). Border-edge stitching reaches
// only the fan around a shared edge; a corner met through no shared edge, or a second fan
// at the same corner, is sewn here.
void sewPatchCorners(InnerShape* patchLevel, const GrowArray<Vertex*>& pairs)
{
    if (pairs.count == 0)
        return;
    // Stitching already put some of the level's own vertices into the patch: every vertex
    // the patch names is cleared, not only the patch's own.
    for (Face* f : patchLevel->faces)
        for (FaceCorner& c : f->corners)
            c.vertex->mark = -1;
    for (Edge* e : patchLevel->edges) {
        e->end1->mark = -1;
        e->end2->mark = -1;
    }
    for (int k = 0; k < pairs.count; k += 2)
        pairs.data[k + 1]->mark = k;
    for (Face* f : patchLevel->faces)
        for (FaceCorner& c : f->corners)
            if (c.vertex->mark >= 0)
                c.vertex = pairs.data[c.vertex->mark];
    for (Edge* e : patchLevel->edges) {
        if (e->end1->mark >= 0)
            e->end1 = pairs.data[e->end1->mark];
        if (e->end2->mark >= 0)
            e->end2 = pairs.data[e->end2->mark];
    }
}

// The children of map entry i at a level: count edges from the entry's first child.
Edge** childEdgeRun(const SubdivisionLevel* record, int i, int count)
{
    if (!record || !record->mesh || i < 0 || i >= record->edgeMap.count)
        return nullptr;
    const Edge* first = record->edgeMap.data[i].child;
    if (!first)
        return nullptr;
    PointerArray<Edge>& list = record->mesh->edges;
    const int at = first->index;
    if (at < 0 || at + count > list.count || list.data[at] != first)
        return nullptr;
    return list.data + at;
}

// An edit that opens or closes a border (a face removed, a hole filled, a face added on
// the outside) may leave the base vertices' boundary bits behind their edges. The region's
// inner vertices take them from their edges again; a vertex on the region's outer border
// has edges outside the region and only gains the bit. So does a fixed corner (a region
// corner of no edited face): no edge of it changed, and faces outside the region may touch
// it at the vertex alone.
void refreshRegionBoundaryBits(const GrowArray<Face*>& region, const GrowArray<Vertex*>& fixedCorners)
{
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = 0;
            if (c.edge)
                c.edge->mark = 0;
        }
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                c.edge->mark++;
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->mark < c.edge->faces.count) {
                c.edge->end1->mark = 1;
                c.edge->end2->mark = 1;
            }
    for (Vertex* v : fixedCorners)
        v->mark = 1;
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 0)
                c.vertex->setBoundary(false);
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners)
            if (c.edge) {
                const bool open = c.edge->faces.count < 2;
                c.edge->setBoundary(open);
                if (open) {
                    c.edge->end1->setBoundary(true);
                    c.edge->end2->setBoundary(true);
                }
            }
}


// ---- Level upkeep in proportion to the edit

// Closes the gaps the listed elements leave in a numbered list, keeping the order, and
// renumbers from the first gap on. False (nothing changed) when an element's number does
// not name its place; the caller then filters the whole list.
template <class T>
bool closeGaps(PointerArray<T>& list, GrowArray<T*>& gone)
{
    if (gone.count == 0)
        return true;
    for (T* t : gone)
        if (t->index < 0 || t->index >= list.count || list.data[t->index] != t)
            return false;
    std::sort(gone.begin(), gone.end(), [](const T* a, const T* b) { return a->index < b->index; });
    const int first = gone.data[0]->index;
    int write = first;
    for (int k = 0; k < gone.count; k++) {
        const int from = gone.data[k]->index + 1;
        const int to = k + 1 < gone.count ? gone.data[k + 1]->index : list.count;
        if (to > from)
            std::memmove(list.data + write, list.data + from, size_t(to - from) * sizeof(T*));
        write += to - from;
    }
    list.count = write;
    numberFrom(list, first);
    return true;
}

template <class T>
void dropMarked(PointerArray<T>& list, int mark)
{
    int k = 0;
    for (int i = 0; i < list.count; i++)
        if (list.data[i]->mark != mark)
            list.data[k++] = list.data[i];
    list.count = k;
    numberFrom(list, 0);
}

// The level elements an update takes out of the lists: they go back to their pools once
// the maps no longer name them, carrying the stamp until then.
struct RemovedElements {
    int stamp = 0;
    GrowArray<Vertex*> vertices;
    GrowArray<Edge*> edges;
    GrowArray<Face*> faces;

    void recycle()
    {
        for (Vertex* v : vertices)
            v->recycle();
        for (Edge* e : edges)
            e->recycle();
        for (Face* f : faces)
            f->recycle();
        vertices.count = edges.count = faces.count = 0;
    }
};

// The elements an update takes out of one level, left in their places until the patch's
// new elements are merged (see mergeIntoGaps).
struct LevelGaps {
    GrowArray<Vertex*> vertices;
    GrowArray<Edge*> edges;
    GrowArray<Face*> faces;
};

// Removes the doomed faces of a numbered level mesh with the edges and vertices that only
// they use, touching only them and their neighbours: neighbours must hold every kept face
// that shares an element with a doomed one. The removed elements join removed with its
// stamp as their mark. The same result as deleteMarkedFaces, without its passes over the
// level.
void removeLevelFaces(InnerShape* mesh, const GrowArray<Face*>& doomed, const GrowArray<Face*>& neighbours,
                      const GrowArray<Vertex*>& keptPoints, RemovedElements& removed, LevelGaps& gaps)
{
    if (doomed.count == 0)
        return;
    const int gone = getUniqueLargeInt();
    const int kept = getUniqueLargeInt();
    const int goneListed = getUniqueLargeInt();
    const int keptListed = getUniqueLargeInt();
    for (Face* f : doomed)
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = gone;
            if (c.edge)
                c.edge->mark = gone;
        }
    for (Face* f : neighbours)
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = kept;
            if (c.edge)
                c.edge->mark = kept;
        }
    for (Vertex* v : keptPoints)
        if (v->mark == gone)
            v->mark = kept;
    for (Face* f : doomed)
        f->mark = gone;
    GrowArray<Vertex*> goneVertices, keptVertices;
    GrowArray<Edge*> goneEdges, keptEdges;
    for (Face* f : doomed)
        for (const FaceCorner& c : f->corners) {
            Vertex* v = c.vertex;
            if (v->mark == gone) {
                v->mark = goneListed;
                goneVertices.append(v);
            } else if (v->mark == kept) {
                v->mark = keptListed;
                keptVertices.append(v);
            }
            Edge* e = c.edge;
            if (!e)
                continue;
            if (e->mark == gone) {
                e->mark = goneListed;
                goneEdges.append(e);
            } else if (e->mark == kept) {
                e->mark = keptListed;
                keptEdges.append(e);
            }
        }
    for (Vertex* v : keptVertices) {
        if (v->faces().count == 0)
            continue;
        PointerArray<Face>& around = v->facesToEdit();
        int k = 0;
        for (int i = 0; i < around.count; i++)
            if (around.data[i]->mark != gone)
                around.data[k++] = around.data[i];
        around.count = k;
    }
    for (Edge* e : keptEdges) {
        int k = 0;
        for (int i = 0; i < e->faces.count; i++)
            if (e->faces.data[i]->mark != gone)
                e->faces.data[k++] = e->faces.data[i];
        e->faces.count = k;
    }
    (void)mesh;
    for (Vertex* v : goneVertices) {
        v->mark = removed.stamp;
        removed.vertices.append(v);
        gaps.vertices.append(v);
    }
    for (Edge* e : goneEdges) {
        e->mark = removed.stamp;
        removed.edges.append(e);
        gaps.edges.append(e);
    }
    for (Face* f : doomed) {
        f->mark = removed.stamp;
        removed.faces.append(f);
        gaps.faces.append(f);
    }
}

// A cage point on no edge has a vertex point at every level that no face or string holds
// (its stencil is the point alone), so removing faces and strings leaves it behind, naming
// the removed point. Such points go with their cage points, found through the maps (still
// in their old order); neither the removed cage point nor a child standing in for it is
// read. True when any went.
bool removeLonePoints(SubdivisionLevels& stack, const GrowArray<RemovedBasePoint>& gone, RemovedElements& removed,
                      GrowArray<LevelGaps>& gaps)
{
    bool any = false;
    for (int L = 1; gone.count > 0 && L <= stack.highestLevel(); L++) {
        SubdivisionLevel* record = stack.levels.data[L];
        if (!record || !record->mesh)
            continue;
        const PointerArray<Vertex>& list = record->mesh->vertices;
        LevelEntryFinder<VertexMapEntry, Vertex> finder(record->vertexMap);
        for (const RemovedBasePoint& p : gone) {
            const int at = finder.find(p.vertex, p.place);
            Vertex* point = at >= 0 ? record->vertexMap.data[at].child : nullptr;
            // An entry without a child of its own at this level names the level below's (at
            // level 1 the cage point itself).
            if (!point || point == p.vertex || point->mark == removed.stamp)
                continue;
            if (point->index < 0 || point->index >= list.count || list.data[point->index] != point ||
                point->faces().count > 0)
                continue;
            point->mark = removed.stamp;
            removed.vertices.append(point);
            gaps.data[L].vertices.append(point);
            any = true;
        }
    }
    return any;
}

// Whether a point new to the cage lies on no face and is no end of an edge without faces. Only
// new and changed faces can use a new point, and their corners no longer carry
// untouchedMark, the mark every cage point had before the faces were sorted.
bool hasNewLonePoint(const GrowArray<Vertex*>& added, const FacelessChange& faceless, int untouchedMark)
{
    GrowArray<const Vertex*> candidates;
    for (const Vertex* v : added)
        if (v->mark == untouchedMark)
            candidates.append(v);
    if (candidates.count == 0)
        return false;
    std::vector<const Vertex*> ends;
    for (const Edge* e : faceless.now) {
        ends.push_back(e->end1);
        ends.push_back(e->end2);
    }
    std::sort(ends.begin(), ends.end());
    for (const Vertex* v : candidates)
        if (!std::binary_search(ends.begin(), ends.end(), v))
            return true;
    return false;
}

// Elements to merge into a level list, in runs that must stay together (the children of one
// base face, or of one base edge) and single ones.
template <class T>
struct MergeRuns {
    GrowArray<T*> items;
    GrowArray<int> lengths;

    void add(T* const* run, int n)
    {
        for (int k = 0; k < n; k++)
            items.append(run[k]);
        lengths.append(n);
    }
};

// The runs that end a level list, so that places an edit left over can take them whole
// instead of every later element moving down: each known run by the place one past its end,
// and, for lists with elements that belong to no run, the test for such an element.
template <class T>
struct TailRuns {
    struct Run {
        T* first = nullptr;
        int length = 0;
    };
    std::unordered_map<int, Run> endingAt;
    bool (*single)(const T*) = nullptr;

    void add(T* first, int length)
    {
        if (first && length > 0)
            endingAt[first->index + length] = Run{first, length};
    }
    // The length of the run the list ends with; 0 when not known.
    int atEnd(const PointerArray<T>& list) const
    {
        if (list.count == 0)
            return 0;
        if (single && single(list.data[list.count - 1]))
            return 1;
        const auto it = endingAt.find(list.count);
        if (it == endingAt.end())
            return 0;
        const Run& r = it->second;
        const int from = list.count - r.length;
        return from >= 0 && list.data[from] == r.first ? r.length : 0;
    }
};

// Splits ascending places into stretches of consecutive values: where each starts and how
// long it is (both lists are refilled).
void splitIntoStretches(const GrowArray<int>& sorted, GrowArray<int>& start, GrowArray<int>& length)
{
    start.count = length.count = 0;
    for (int i = 0; i < sorted.count; i++) {
        if (i > 0 && sorted.data[i] == sorted.data[i - 1] + 1) {
            length.data[length.count - 1]++;
            continue;
        }
        start.append(sorted.data[i]);
        length.append(1);
    }
}

// Places in the list, ascending, kept as stretches of consecutive places. The first stretch
// at least n long and the count of places before a stretch are each found in logarithmic
// steps, and taking places from a stretch's front or the last place moves no other: so
// filling many places costs in proportion to them, not to their square.
class PlaceStretches {
public:
    explicit PlaceStretches(const GrowArray<int>& places)
    {
        splitIntoStretches(places, first, length);
        const int n = first.count;
        leaves = 1;
        while (leaves < n)
            leaves <<= 1;
        longest.assign(size_t(2 * leaves), 0);
        sums.assign(size_t(n + 1), 0);
        for (int s = 0; s < n; s++) {
            longest[size_t(leaves + s)] = length.data[s];
            for (int i = s + 1; i <= n; i += i & -i)
                sums[size_t(i)] += length.data[s];
        }
        for (int i = leaves - 1; i >= 1; i--)
            longest[size_t(i)] = std::max(longest[size_t(2 * i)], longest[size_t(2 * i + 1)]);
        total = places.count;
        last = n - 1;
    }

    int count() const { return total; }
    int start(int s) const { return first.data[s]; }
    // The highest place; count() must be above 0.
    int lastPlace()
    {
        while (length.data[last] == 0)
            last--;
        return first.data[last] + length.data[last] - 1;
    }
    // The first stretch holding at least n places, or -1.
    int firstAtLeast(int n) const
    {
        if (longest[1] < n)
            return -1;
        int i = 1;
        while (i < leaves)
            i = longest[size_t(2 * i)] >= n ? 2 * i : 2 * i + 1;
        return i - leaves;
    }
    // How many places the stretches before s hold.
    int before(int s) const
    {
        int sum = 0;
        for (int i = s; i > 0; i -= i & -i)
            sum += sums[size_t(i)];
        return sum;
    }
    // Takes the first n places of stretch s.
    void takeFront(int s, int n)
    {
        first.data[s] += n;
        shorten(s, n);
    }
    // Takes the highest place.
    void takeLast()
    {
        lastPlace();
        shorten(last, 1);
    }
    void writeBack(GrowArray<int>& places) const
    {
        places.count = 0;
        for (int s = 0; s < first.count; s++)
            for (int k = 0; k < length.data[s]; k++)
                places.append(first.data[s] + k);
    }

private:
    void shorten(int s, int n)
    {
        length.data[s] -= n;
        total -= n;
        for (int i = s + 1; i <= first.count; i += i & -i)
            sums[size_t(i)] -= n;
        int i = leaves + s;
        longest[size_t(i)] = length.data[s];
        for (i >>= 1; i >= 1; i >>= 1)
            longest[size_t(i)] = std::max(longest[size_t(2 * i)], longest[size_t(2 * i + 1)]);
    }

    GrowArray<int> first, length;
    std::vector<int> longest; // a tree of the longest stretch below each node
    std::vector<int> sums;    // a tree of prefix sums of the lengths
    int leaves = 1;
    int total = 0;
    int last = -1;
};

// Fills the places left over (ascending, each holding a gone element) with the runs that end
// the list, each moved whole into the first stretch of places long enough for it (its first
// places); gone elements at the end just leave. Stops at the first run it does not know or
// cannot place, or when the places before the stretch a run would take use up the search
// budget (the cost of a scan over them): the places still listed then hold their gone
// elements.
//
//     before: a b [x x] c d P P        after: a b P P c d
template <class T>
void fillPlacesFromTail(PointerArray<T>& list, GrowArray<int>& places, const TailRuns<T>& tail)
{
    int64_t budget = 64 * int64_t(places.count) + 1024;
    PlaceStretches stretches(places);
    for (;;) {
        while (stretches.count() > 0 && stretches.lastPlace() == list.count - 1) {
            list.count--;
            stretches.takeLast();
        }
        const int n = tail.atEnd(list);
        if (stretches.count() == 0 || n <= 0 || n > stretches.count())
            break;
        const int s = stretches.firstAtLeast(n);
        if (s < 0)
            break;
        const int skipped = stretches.before(s);
        if (skipped >= budget)
            break;
        budget -= skipped;
        const int from = list.count - n;
        for (int k = 0; k < n; k++) {
            T* t = list.data[from + k];
            const int place = stretches.start(s) + k;
            list.data[place] = t;
            t->index = place;
        }
        list.count = from;
        stretches.takeFront(s, n);
    }
    stretches.writeBack(places);
}

// The gone elements still hold their places in the list: the new runs take those places
// where a stretch of them is long enough (first fit, in run order; with the tail known, first
// the stretches a run fills exactly, then the tail's runs, then first fit), the rest go to
// the end, and the places left over take the runs that end the list, so that an
// edit that makes about what it removed, or removes a few elements, renumbers no element it
// did not touch. Only places still left then are closed up. Where the order does not matter
// (anyOrder) the last elements fill the places left over instead.
//
//     before: a b [x x x x] c d [y y] e      runs: P P P P, Q Q, R
//     after:  a b  P P P P  c d  Q Q  e R
template <class T>
void mergeIntoGaps(PointerArray<T>& list, const GrowArray<T*>& gone, const MergeRuns<T>& runs, bool anyOrder,
                   int goneMark, TailRuns<T>* tail = nullptr)
{
    for (const T* t : gone)
        if (t->index < 0 || t->index >= list.count || list.data[t->index] != t) {
            // Not numbered by place: every new element goes to the end, one filtering pass.
            for (T* t2 : runs.items)
                list.append(t2);
            dropMarked(list, goneMark);
            return;
        }
    GrowArray<int> places;
    places.reserve(gone.count);
    for (const T* t : gone)
        places.append(t->index);
    std::sort(places.begin(), places.end());
    // Stretches of consecutive places: where each starts and how much of it is still free.
    GrowArray<int> start, free;
    splitIntoStretches(places, start, free);
    // Bounded search: a pathological edit takes the end of the list rather than long scans.
    int64_t budget = 64 * int64_t(runs.lengths.count + start.count) + 1024;
    // With the list's tail known, a run first takes only a stretch it fills exactly; the
    // others wait until the tail's runs have filled what they can, so that a face that
    // comes back with another corner count leaves no odd place behind, which would close
    // up (and renumber) the whole list after it.
    const bool tailFirst = tail && !anyOrder;
    int first = 0;
    auto place = [&](T* const* run, int n, bool exact) {
        while (first < start.count && free.data[first] == 0)
            first++;
        int b = first;
        for (; b < start.count && budget > 0; b++, budget--)
            if (exact ? free.data[b] == n : free.data[b] >= n)
                break;
        if (b >= start.count || budget <= 0)
            return false;
        for (int k = 0; k < n; k++) {
            const int at = start.data[b] + k;
            list.data[at] = run[k];
            run[k]->index = at;
        }
        start.data[b] += n;
        free.data[b] -= n;
        return true;
    };
    auto append = [&](T* const* run, int n) {
        for (int k = 0; k < n; k++) {
            run[k]->index = list.count;
            list.append(run[k]);
        }
        if (tail)
            tail->add(run[0], n);
    };
    GrowArray<int> waiting; // run number, start in the items
    for (int r = 0, at = 0; r < runs.lengths.count; r++) {
        const int n = runs.lengths.data[r];
        T* const* run = runs.items.data + at;
        at += n;
        if (place(run, n, tailFirst))
            continue;
        if (tailFirst) {
            waiting.append(r);
            waiting.append(at - n);
        } else {
            append(run, n);
        }
    }
    GrowArray<T*> left;
    if (tailFirst) {
        GrowArray<int> leftPlaces;
        auto gatherLeftPlaces = [&] {
            leftPlaces.count = 0;
            for (int b = 0; b < start.count; b++)
                for (int k = 0; k < free.data[b]; k++)
                    leftPlaces.append(start.data[b] + k);
        };
        gatherLeftPlaces();
        if (waiting.count > 0) {
            fillPlacesFromTail(list, leftPlaces, *tail);
            // The stretches still free after the tail's runs moved in.
            splitIntoStretches(leftPlaces, start, free);
            first = 0;
            for (int w = 0; w < waiting.count; w += 2) {
                const int n = runs.lengths.data[waiting.data[w]];
                T* const* run = runs.items.data + waiting.data[w + 1];
                if (!place(run, n, false))
                    append(run, n);
            }
            gatherLeftPlaces();
        }
        fillPlacesFromTail(list, leftPlaces, *tail);
        for (int at : leftPlaces)
            left.append(list.data[at]);
    } else {
        for (int b = 0; b < start.count; b++)
            for (int k = 0; k < free.data[b]; k++)
                left.append(list.data[start.data[b] + k]);
    }
    if (left.count == 0)
        return;
    if (!anyOrder) {
        if (!closeGaps(list, left))
            dropMarked(list, goneMark);
        return;
    }
    // From the highest place down: every gone element above has left already, so the last
    // element is never a gone one unless it is this one.
    for (int i = left.count - 1; i >= 0; i--) {
        const int place = left.data[i]->index;
        const int last = list.count - 1;
        if (place != last) {
            list.data[place] = list.data[last];
            list.data[place]->index = place;
        }
        list.count = last;
    }
}

// A level edge with no vertex point at either end is no child of a base edge (every piece of
// a base edge has one): it belongs to no run and may take any place.
bool isLoneLevelEdge(const Edge* e)
{
    return !(e->end1->flags2 & VertexIsVertexPoint) && !(e->end2->flags2 & VertexIsVertexPoint);
}

int childRunLength(const FaceMapEntry& e, int level) { return e.sides << (2 * (level - 1)); }
int childRunLength(const EdgeMapEntry&, int level) { return 1 << level; }

// The runs of the base elements last in a level's map (about as many as the places an edit
// left may take), whose children are still in the list.
// Also the runs of the listed entries: an update appends the children of the faces it
// changed or made that found no place, and moves the last runs into the places it fills, so
// after one update the list ends with runs of entries anywhere in the map.
template <class Entry, class T>
void addTailRuns(const GrowArray<Entry>& map, const PointerArray<T>& list, int places, int goneMark, int level,
                 TailRuns<T>& tail, const GrowArray<int>& alsoEntries = GrowArray<int>())
{
    auto addEntry = [&](int i) {
        T* child = map.data[i].child;
        if (!child || child->mark == goneMark)
            return;
        const int at = child->index;
        if (at >= 0 && at < list.count && list.data[at] == child)
            tail.add(child, childRunLength(map.data[i], level));
    };
    const int from = std::max(0, map.count - places - 256);
    for (int i = from; i < map.count; i++)
        addEntry(i);
    for (int i : alsoEntries)
        if (i >= 0 && i < from)
            addEntry(i);
}

} // namespace

namespace {

// The fast draw arrays number the display level's vertices by list position; once the
// level's lists change they are emptied (storage kept) until the next refill, since equal
// counts would let them pass for current.
void dropFastDrawArrays(Shape& shape)
{
    shape.fastPositions.count = 0;
    shape.fastNormals.count = 0;
    shape.fastQuadIndices.count = 0;
}

// Level 0's maps, filled by a re-sort, would name stale positions once the base changes
// without one; emptied, level 0 answers every index with itself again.
void clearBaseSelfMaps(SubdivisionLevel* record)
{
    if (!record)
        return;
    record->faceMap.clear();
    record->edgeMap.clear();
    record->vertexMap.clear();
}

// Pairs the records with the base faces where the edit kept the order of the faces it left:
// the records not met are those of removed faces (removedRecords, ascending), the faces no
// record meets are new (added, in mesh order). Reads the records' face pointers, and only
// where the lists part a face's index and the marks of the unpaired faces. False when the
// lists do not pair that way (a face moved within the list): the caller marks every face.
bool pairRecordsInOrder(const GrowArray<BaseFaceRecord>& records, const PointerArray<Face>& faces,
                        GrowArray<int>& removedRecords, GrowArray<Face*>& added)
{
    int j = 0;
    for (int i = 0; i < records.count; i++) {
        Face* f = records.data[i].face;
        if (j < faces.count && faces.data[j] == f) {
            j++;
            continue;
        }
        const int at = f->index;
        if (at > j && at < faces.count && faces.data[at] == f) {
            for (; j < at; j++)
                added.append(faces.data[j]);
            j++;
            continue;
        }
        removedRecords.append(i);
    }
    for (; j < faces.count; j++)
        added.append(faces.data[j]);
    // A record taken for removed whose face is still listed (out of order, or its index out
    // of date) is among the faces no record met.
    if (removedRecords.count > 0 && added.count > 0) {
        const int stamp = getUniqueLargeInt();
        for (Face* f : added)
            f->mark = stamp;
        for (int r : removedRecords)
            if (records.data[r].face->mark == stamp)
                return false;
    }
    return true;
}

} // namespace

// ---- Full rebuild

namespace {

// The check subdividing makes before it builds a level (Shape::subdivide), with the mesh's
// edges without faces already counted.
bool nextLevelFits(const InnerShape& mesh, int64_t facelessEdges)
{
    const int64_t made = nextLevelFaceCount(mesh, facelessEdges);
    return faceBudgetAllows(made) && (Shape::levelFaceLimit <= 0 || made <= Shape::levelFaceLimit);
}

void reportDroppedLevels(int kept)
{
    if (!StatusReporter::applicationWindow)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "Subdivision levels above level %d no longer fit in memory and were dropped",
                  kept);
    StatusReporter::applicationWindow->showStatusMessage(GrowString(text));
}

} // namespace

void SubdivisionLevels::rebuildAll()
{
    LevelUpkeepClock upkeep;
    // The new levels take again the list room the old ones let go.
    ListRoom::KeepSpare keepRoom;
    regionRefreshedAt = -1;
    levelUpdateState(*this).onlyRegion = false;
    levelUpdateState(*this).regionIgnoredCreases = false;
    levelUpdateState(*this).region.count = 0;
    Shape* shape = static_cast<Shape*>(baseMesh);
    DisplacementSnapshot snapshot;
    if (levels.count > 1)
        snapshot.capture(shape);
    const int count = levels.count;
    const int shown = displayLevel;
    // New level meshes: arrays numbering the old ones must not pass for theirs.
    dropFastDrawArrays(*shape);
    reset();
    clearBaseSelfMaps(spareLevel);
    // An edit that grew the cage may make the old level count too large: the levels that
    // no longer fit are not built, and the user is told.
    // A line's edges are counted on the cage: each has 2^level pieces at a level.
    const int64_t cageLines = facelessEdgeCount(*baseMesh);
    for (int i = 1; i < count; i++) {
        if (!nextLevelFits(*levels.last()->mesh, cageLines << (levels.count - 1))) {
            reportDroppedLevels(levels.count - 1);
            break;
        }
        addLevel();
    }
    if (snapshot.shape)
        snapshot.restore(nullptr);
    if (shown < levels.count)
        displayLevel = shown;
    levelsDirty = false;
    snapshot.clear();
}

void SubdivisionLevels::rebuildAllIfDirty()
{
    if (levelsDirty)
        rebuildAll();
}

// ---- Pieces of the update

void SubdivisionLevels::deleteMarkedFaces(InnerShape* mesh, int mark, SubdivisionLevel* record)
{
    mesh->fillEdgeMarks(1);
    mesh->fillVertexMarks(1);
    GrowArray<Vertex*> touched;
    for (Face* f : mesh->faces) {
        if (f->mark != mark)
            continue;
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = -1;
            if (c.edge)
                c.edge->mark = -1;
            touched.append(c.vertex);
        }
    }
    for (Face* f : mesh->faces) {
        if (f->mark == mark)
            continue;
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = 1;
            if (c.edge)
                c.edge->mark = 1;
        }
    }
    // Map entries that name an element about to be recycled forget it.
    if (record) {
        for (FaceMapEntry& e : record->faceMap)
            if (e.child && e.child->mark == mark)
                e.child = nullptr;
        for (EdgeMapEntry& e : record->edgeMap)
            if (e.child && e.child->mark == -1)
                e.child = nullptr;
        for (VertexMapEntry& e : record->vertexMap)
            if (e.child && e.child->mark == -1)
                e.child = nullptr;
    }
    // Kept vertices next to a removed face lose it from their face lists.
    for (Vertex* v : touched) {
        if (v->mark != 1)
            continue;
        if (v->faces().count == 0)
            continue;
        PointerArray<Face>& around = v->facesToEdit();
        int k = 0;
        for (int i = 0; i < around.count; i++)
            if (around.data[i]->mark != mark)
                around.data[k++] = around.data[i];
        around.count = k;
    }

    GrowArray<Face*> removedFaces;
    GrowArray<Edge*> removedEdges;
    GrowArray<Vertex*> removedVertices;
    int k = 0;
    for (int i = 0; i < mesh->faces.count; i++) {
        Face* f = mesh->faces.data[i];
        if (f->mark == mark)
            removedFaces.append(f);
        else
            mesh->faces.data[k++] = f;
    }
    mesh->faces.count = k;
    k = 0;
    for (int i = 0; i < mesh->edges.count; i++) {
        Edge* e = mesh->edges.data[i];
        if (e->mark != 1) {
            removedEdges.append(e);
            continue;
        }
        int n = 0;
        for (int j = 0; j < e->faces.count; j++)
            if (e->faces.data[j]->mark != mark)
                e->faces.data[n++] = e->faces.data[j];
        e->faces.count = n;
        mesh->edges.data[k++] = e;
    }
    mesh->edges.count = k;
    k = 0;
    for (int i = 0; i < mesh->vertices.count; i++) {
        Vertex* v = mesh->vertices.data[i];
        if (v->mark != 1)
            removedVertices.append(v);
        else
            mesh->vertices.data[k++] = v;
    }
    mesh->vertices.count = k;
    mesh->renumberElements();
    for (Vertex* v : removedVertices)
        v->recycle();
    for (Edge* e : removedEdges)
        e->recycle();
    for (Face* f : removedFaces)
        f->recycle();
}

void SubdivisionLevels::stitchBorderEdges(InnerShape* mesh, Edge** levelEdges, InnerShape* patchMesh,
                                          Edge** patchEdges, int count)
{
    (void)mesh;
    (void)patchMesh;
    for (int i = 0; i < count; i++) {
        Edge* a = levelEdges[i];
        Edge* b = patchEdges[i];
        if (!a || !b || a == b)
            continue;
        Vertex* a0 = a->end1;
        Vertex* a1 = a->end2;
        for (int j = 0; j < b->faces.count; j++) {
            Face* f = b->faces.data[j];
            a->faces.append(f);
            f->replaceEdge(b, a);
            // b's ends may already be a's from stitching the neighbouring child edge.
            Vertex* b0 = b->end1;
            Vertex* b1 = b->end2;
            if (b0 != a0)
                f->replaceVertexInFan(b0, a0);
            if (b1 != a1)
                f->replaceVertexInFan(b1, a1);
        }
        b->end1 = a0;
        b->end2 = a1;
    }
}

void SubdivisionLevels::appendMaps(const SubdivisionLevel* from, SubdivisionLevel* to)
{
    for (const FaceMapEntry& e : from->faceMap)
        to->faceMap.append(e);
    for (const EdgeMapEntry& e : from->edgeMap)
        to->edgeMap.append(e);
    for (const VertexMapEntry& e : from->vertexMap)
        to->vertexMap.append(e);
}

namespace {

// Replaces a record's map by the fresh array, keeping (in the shared fresh array) the
// entries whose child still belongs to the level mesh. The mesh is numbered: a child is
// still in it when its place in the list holds it, so no pass over the whole level is needed.
template <class Entry, class T>
void resortMap(GrowArray<Entry>& map, PointerArray<T>& meshList, GrowArray<Entry>& fresh)
{
    for (const Entry& e : map) {
        if (!e.child)
            continue;
        const int place = e.child->index;
        if (place < 0 || place >= meshList.count || meshList.data[place] != e.child)
            continue;
        const int at = e.base->index;
        if (at < 0 || at >= fresh.count || fresh.data[at].base != e.base)
            continue;
        fresh.data[at] = e;
    }
    map.clear();
    map.reserve(fresh.count);
    for (const Entry& e : fresh)
        map.append(e);
}

} // namespace

void SubdivisionLevels::reindexMaps()
{
    GrowArray<FaceMapEntry> faceEntries;
    GrowArray<EdgeMapEntry> edgeEntries;
    GrowArray<VertexMapEntry> vertexEntries;
    faceEntries.reserve(baseMesh->faces.count);
    for (Face* f : baseMesh->faces)
        faceEntries.append(FaceMapEntry{f, f, f->corners.count});
    edgeEntries.reserve(baseMesh->edges.count);
    for (Edge* e : baseMesh->edges)
        edgeEntries.append(EdgeMapEntry{e, e});
    vertexEntries.reserve(baseMesh->vertices.count);
    for (Vertex* v : baseMesh->vertices)
        vertexEntries.append(VertexMapEntry{v, v});
    for (SubdivisionLevel* r : levels) {
        if (!r || !r->mesh)
            continue;
        // Level 0 maps every base element to itself: what its old maps named may have gone
        // back to the pools.
        if (r->mesh == baseMesh) {
            r->faceMap.assign(faceEntries);
            r->edgeMap.assign(edgeEntries);
            r->vertexMap.assign(vertexEntries);
            continue;
        }
        resortMap(r->faceMap, r->mesh->faces, faceEntries);
        resortMap(r->edgeMap, r->mesh->edges, edgeEntries);
        resortMap(r->vertexMap, r->mesh->vertices, vertexEntries);
    }
}

// ---- The incremental update

namespace {

// What a level's map falls back on for an element without a child there: the entry of the
// level below, or at level 1 the base element itself.
template <class Entry>
struct MapBelow {
    const GrowArray<Entry>& map;
    bool covers(int n) const { return map.count == n; }
    Entry at(int i) const { return map.data[i]; }
};

template <class Entry, class T>
struct BaseSelf {
    const PointerArray<T>& list;
    bool covers(int n) const { return list.count == n; }
    Entry at(int i) const { return Entry{list.data[i], list.data[i]}; }
};

template <>
inline FaceMapEntry BaseSelf<FaceMapEntry, Face>::at(int i) const
{
    return FaceMapEntry{list.data[i], list.data[i], list.data[i]->corners.count};
}

// The patch's entries (from old on) whose child stands for a listed base element, each
// handed to use in order; true when every base element from `from` on is made by one of
// them or excused (an edge without faces and its ends, whose strings are made after the
// maps follow).
template <class Entry, class T, class Use>
bool patchMakesNewElements(const GrowArray<Entry>& map, int old, const PointerArray<T>& base, int from, int excused,
                           Use use)
{
    const int fresh = base.count - from;
    std::vector<char> made(size_t(fresh), 0);
    int madeCount = 0;
    for (int k = old; k < map.count; k++) {
        const Entry& e = map.data[k];
        if (!e.child)
            continue;
        const int at = e.base->index;
        if (at < 0 || at >= base.count || base.data[at] != e.base)
            continue;
        use(e);
        if (at >= from && !made[size_t(at - from)]) {
            made[size_t(at - from)] = 1;
            madeCount++;
        }
    }
    for (int k = from; madeCount != fresh && k < base.count; k++)
        if (!made[size_t(k - from)] && base.data[k]->mark == excused) {
            made[size_t(k - from)] = 1;
            madeCount++;
        }
    return madeCount == fresh;
}

// The close of a followed map: the entries from `from` on take the level below's, those past
// the base are cleared, and the patch's entries go to their elements' places.
template <class Entry, class T, class Below>
void closeFollowedMap(GrowArray<Entry>& map, int from, const PointerArray<T>& base, const Below& below,
                      const GrowArray<Entry>& patch)
{
    for (int i = from; i < base.count; i++)
        map.data[i] = below.at(i);
    for (int i = base.count; i < map.count; i++)
        map.data[i] = Entry();
    map.count = base.count;
    for (const Entry& e : patch)
        map.data[e.base->index] = e;
}

// followMap where the first old entries still name the base's first old elements in order:
// the entries for the elements after them take the level below's, then the patch's entries
// (from old on) are written where their base elements stand. Checked before anything is
// written; false, with the map untouched, when the map has no room for the base or a new
// element is neither made by the patch nor excused.
template <class Entry, class T, class Below>
bool followMapInPlace(GrowArray<Entry>& map, int old, const PointerArray<T>& base, const Below& below, int excused)
{
    if (map.room() < base.count)
        return false;
    GrowArray<Entry> patch; // the patch's entries with a child standing for a listed element
    if (!patchMakesNewElements(map, old, base, old, excused, [&patch](const Entry& e) { patch.append(e); }))
        return false;
    closeFollowedMap(map, old, base, below, patch);
    return true;
}

// followMap where the map has room for the base: the entries of the elements the edit kept
// move down over those of the elements it removed, a run at a time, so that an edit that
// removes a few elements writes no new map (nor takes fresh pages for one). 1 when
// followed; 0, with the map untouched, when the reading does not hold; -1, untouched, when
// the map has no room.
template <class Entry, class T, class Below>
int followMapOverRemoved(GrowArray<Entry>& map, int old, const PointerArray<T>& base, const Below& below, int excused,
                         int same)
{
    if (map.room() < base.count)
        return -1;
    // Where the old entries go: the places of those whose elements left, and the new
    // places of kept ones without a child, which take the level below's entry.
    GrowArray<int> gone;
    GrowArray<int> childless;
    int i = same;
    int j = same;
    for (; j < old && i < base.count; j++) {
        if (map.data[j].base == base.data[i]) {
            if (!map.data[j].child)
                childless.append(i);
            i++;
        } else {
            gone.append(j);
        }
    }
    const int known = i;
    const int read = j; // the entries from here to old are gone too
    GrowArray<Entry> patch;
    if (!patchMakesNewElements(map, old, base, known, excused, [&patch](const Entry& e) { patch.append(e); }))
        return 0;
    int write = same;
    int from = same;
    auto moveDown = [&](int to) {
        if (to > from && write != from)
            std::memmove(static_cast<void*>(map.data + write), map.data + from, size_t(to - from) * sizeof(Entry));
        write += to - from;
    };
    for (int g : gone) {
        moveDown(g);
        from = g + 1;
    }
    moveDown(read);
    for (int c : childless)
        map.data[c] = below.at(c);
    closeFollowedMap(map, known, base, below, patch);
    return 1;
}

// One map of a level brought to the base order after an update, in the order the edit left
// the base: the entries known before (old, in the base order of the last update) are met
// in the same order with those of removed elements left out; elements known before with
// no child left, and new ones, take the level below's entry; then the patch's appended
// entries (from old on) name the children made for changed and new elements. False, with
// nothing changed, when that reading does not hold (the edit reordered the base, or an
// element is neither known nor made by the patch): the caller re-sorts instead. No child or
// removed base element is read.
template <class Entry, class T, class Below>
bool followMap(GrowArray<Entry>& map, int old, const PointerArray<T>& base, const Below& below, GrowArray<Entry>& out,
               int excused)
{
    if (!below.covers(base.count) || old > map.count)
        return false;
    // The entries the edit left where they were, each with its child, stay as they are: a
    // map whose base lost and gained nothing is not written at all.
    int same = 0;
    const int limit = std::min(old, base.count);
    while (same < limit && map.data[same].base == base.data[same] && map.data[same].child)
        same++;
    if (same == base.count && old == map.count && old == base.count)
        return true;
    // The base lost nothing and kept its order (an edit that changed faces in place or put
    // new elements after the old): the map is brought up where it stands, only its end
    // and the patch's entries written.
    if (same == old && base.count >= old && followMapInPlace(map, old, base, below, excused))
        return true;
    const int overRemoved = followMapOverRemoved(map, old, base, below, excused, same);
    if (overRemoved >= 0)
        return overRemoved == 1;
    // The result becomes the map: room to spare for the next edit's appended entries.
    if (out.room() < base.count)
        out.reserveExactly(base.count + base.count / 16 + 16);
    if (same > 0)
        std::memcpy(static_cast<void*>(out.data), map.data, size_t(same) * sizeof(Entry));
    int i = same;
    for (int j = same; j < old && i < base.count; j++)
        if (map.data[j].base == base.data[i]) {
            out.data[i] = map.data[j].child ? map.data[j] : below.at(i);
            i++;
        }
    const int known = i;
    for (; i < base.count; i++)
        out.data[i] = below.at(i);
    out.count = base.count;
    if (!patchMakesNewElements(map, old, base, known, excused,
                               [&out](const Entry& e) { out.data[e.base->index] = e; }))
        return false;
    std::swap(map, out);
    return true;
}

// An entry whose child the update removed (the stamp its mark carries) takes the level
// below's instead. Only the entries of the changed and removed faces and of their corners
// can name such a child.
template <class Entry, class T, class Below>
void dropRemovedChild(GrowArray<Entry>& map, const PointerArray<T>& base, const Below& below, T* element, int stamp)
{
    const int at = element->index;
    if (at < 0 || at >= base.count || base.data[at] != element || at >= map.count)
        return;
    if (map.data[at].child && map.data[at].child->mark == stamp)
        map.data[at] = below.at(at);
}

// reindexMaps for the usual edit, in passes over the maps that read no level element but
// the few children the update may have removed. False when a map does not follow (see
// followMap); the maps already brought up are in order, and a re-sort finishes the rest.
bool followMapsAfterUpdate(SubdivisionLevels& stack, const GrowArray<int>& oldCounts,
                           const GrowArray<Face*>& changedAndNew, const GrowArray<Face*>& removed, int stamp,
                           const GrowArray<Edge*>& addedFaceless)
{
    InnerShape* base = stack.baseMesh;
    SubdivisionLevel* zero = stack.levels.data[0];
    if (!zero || oldCounts.count != 3 * stack.highestLevel())
        return false;
    // Level 0's maps are left empty, as the full rebuild leaves them: every base element is
    // its own child there, which level 1 reads without a table written per edit.
    zero->faceMap.count = 0;
    zero->edgeMap.count = 0;
    zero->vertexMap.count = 0;
    // The maps replaced at one level give their storage to the next; the spare arrays keep
    // it between updates, so no edit takes fresh memory for them.
    LevelUpdateState& state = levelUpdateState(stack);
    GrowArray<FaceMapEntry>& faceOut = state.spareFaceMap;
    GrowArray<EdgeMapEntry>& edgeOut = state.spareEdgeMap;
    GrowArray<VertexMapEntry>& vertexOut = state.spareVertexMap;
    const BaseSelf<FaceMapEntry, Face> faceSelf{base->faces};
    const BaseSelf<EdgeMapEntry, Edge> edgeSelf{base->edges};
    const BaseSelf<VertexMapEntry, Vertex> vertexSelf{base->vertices};
    // Edges without faces new to the levels, and their ends, have no patch entries.
    const int excused = getUniqueLargeInt();
    for (Edge* e : addedFaceless) {
        e->mark = excused;
        e->end1->mark = excused;
        e->end2->mark = excused;
    }
    const SubdivisionLevel* below = nullptr;
    for (int L = 1; L <= stack.highestLevel(); L++) {
        SubdivisionLevel* r = stack.levels.data[L];
        if (!r || !r->mesh)
            return false;
        const int* old = oldCounts.data + 3 * (L - 1);
        bool followed;
        if (below)
            followed =
                followMap(r->faceMap, old[0], base->faces, MapBelow<FaceMapEntry>{below->faceMap}, faceOut, excused) &&
                followMap(r->edgeMap, old[1], base->edges, MapBelow<EdgeMapEntry>{below->edgeMap}, edgeOut, excused) &&
                followMap(r->vertexMap, old[2], base->vertices, MapBelow<VertexMapEntry>{below->vertexMap}, vertexOut,
                          excused);
        else
            followed = followMap(r->faceMap, old[0], base->faces, faceSelf, faceOut, excused) &&
                       followMap(r->edgeMap, old[1], base->edges, edgeSelf, edgeOut, excused) &&
                       followMap(r->vertexMap, old[2], base->vertices, vertexSelf, vertexOut, excused);
        if (!followed)
            return false;
        auto dropAll = [&](const auto& faceBelow, const auto& edgeBelow, const auto& vertexBelow) {
            for (const GrowArray<Face*>* list : {&changedAndNew, &removed})
                for (Face* f : *list) {
                    dropRemovedChild(r->faceMap, base->faces, faceBelow, f, stamp);
                    for (const FaceCorner& c : f->corners) {
                        dropRemovedChild(r->vertexMap, base->vertices, vertexBelow, c.vertex, stamp);
                        if (c.edge)
                            dropRemovedChild(r->edgeMap, base->edges, edgeBelow, c.edge, stamp);
                    }
                }
            // An edge without faces that is new here may end at a vertex whose faces the edit
            // took (a merge that collapsed them): its vertex point went with them, and the
            // string made for the edge must not take it from the map.
            for (Edge* e : addedFaceless)
                for (Vertex* v : {e->end1, e->end2})
                    dropRemovedChild(r->vertexMap, base->vertices, vertexBelow, v, stamp);
        };
        if (below)
            dropAll(MapBelow<FaceMapEntry>{below->faceMap}, MapBelow<EdgeMapEntry>{below->edgeMap},
                    MapBelow<VertexMapEntry>{below->vertexMap});
        else
            dropAll(faceSelf, edgeSelf, vertexSelf);
        below = r;
    }
    return true;
}

// The records follow the edit: those of removed faces go (the rest keep their order), changed
// faces are copied again and new ones get records after them. That gives the base list
// whenever the edit kept the order of the faces it left and put new faces after them, as
// the edits do; otherwise every record is retaken. Base faces are numbered.
// keptInOrder: the caller paired the records with the faces and found every new face after
// the kept ones, so the kept records already follow the faces' order.
void followEditInRecords(SubdivisionLevels& stack, const GrowArray<int>& removedRecords,
                         const GrowArray<Face*>& changedAndNew, bool keptInOrder)
{
    GrowArray<BaseFaceRecord>& records = stack.baseFaceRecords;
    const PointerArray<Face>& faces = stack.baseMesh->faces;
    if (removedRecords.count > 0) {
        const int oldCount = records.count;
        int write = removedRecords.data[0];
        for (int i = write, r = 0; i < oldCount; i++) {
            if (r < removedRecords.count && removedRecords.data[r] == i) {
                r++;
                continue;
            }
            records.data[write++] = std::move(records.data[i]);
        }
        for (int i = write; i < oldCount; i++)
            records.data[i] = BaseFaceRecord();
        records.count = write;
    }
    const int kept = records.count;
    bool inOrder = kept <= faces.count;
    for (int i = 0; !keptInOrder && inOrder && i < kept; i++)
        inOrder = records.data[i].face == faces.data[i];
    if (!inOrder) {
        stack.retakeBaseFaceRecords();
        return;
    }
    for (int i = kept; i < faces.count; i++) {
        BaseFaceRecord r;
        r.face = faces.data[i];
        r.copy.copyFrom(r.face);
        records.append(std::move(r));
    }
    for (Face* f : changedAndNew)
        if (f->index >= 0 && f->index < kept)
            records.data[f->index].copy.copyFrom(f);
}

// A vertex a changed face let go of (Break gives the face a copy, a dissolve takes the
// corner out) may stay in the mesh through its other faces, and its level vertex point
// still names the changed face's old face point, which the update removes. Such a vertex
// is edited too (mark 2), so that its faces join the region and its stencils are rebuilt.
//
//   before: v corner of F (changed) and G     after: F has v' instead; v's level vertex
//           v's vertex point names F's fp            point must not keep F's old fp
//
// The record's copy may name vertices the edit has recycled: they are compared as
// pointers with the mesh's own vertices, never read.
void markLostCorners(InnerShape& base, const GrowArray<BaseFaceRecord>& records, const GrowArray<Face*>& changedAndNew)
{
    GrowArray<const Vertex*> lost;
    for (const Face* f : changedAndNew) {
        if (f->mark != 2 || f->tag < 0 || f->tag >= records.count)
            continue;
        const Face& old = records.data[f->tag].copy;
        for (const FaceCorner& was : old.corners) {
            bool kept = false;
            for (const FaceCorner& c : f->corners)
                kept = kept || c.vertex == was.vertex;
            if (!kept && was.vertex)
                lost.append(was.vertex);
        }
    }
    if (lost.count == 0)
        return;
    std::sort(lost.begin(), lost.end());
    for (Vertex* v : base.vertices)
        if (v->mark != 2 && std::binary_search(lost.begin(), lost.end(), static_cast<const Vertex*>(v)))
            v->mark = 2;
}

// Whether an edge of the face's outer ring lies on a hole ring of another face (the face
// fills a hole, as a shell's rim or a plug does). Only outer rings have children, so the
// children of such an edge belong to this face's children alone, though the edge stays
// with the holed face: taking this face's children out takes them too, and the border
// stitching would join the patch to them; a new face there meets level edges built from
// the holed face alone.
//
//   holed face H, hole ring h; plug P on h     P edited: h's level edges go with P's
//   children, yet h still has H, so the update counts them as kept
bool fillsHoleRing(const Face* f)
{
    for (const FaceCorner& c : f->corners) {
        if (!c.edge)
            continue;
        for (const Face* g : c.edge->faces) {
            if (g == f || g->holes.count == 0)
                continue;
            for (const Face& hole : g->holes)
                for (const FaceCorner& h : hole.corners)
                    if (h.edge == c.edge)
                        return true;
        }
    }
    return false;
}

// Whether a corner of one of the face's hole rings carries the mark.
//
//   holed face H, hole ring through e;         M edited: e's level point takes a new rule,
//   A and B on the ring at e, M between them    yet e's ring edges (A's and B's, with H
//   meeting the ring at e alone                 beside them) read as the region's border
bool holeRingHasMark(const Face& f, int mark)
{
    for (const Face& hole : f.holes)
        for (const FaceCorner& c : hole.corners)
            if (c.vertex->mark == mark)
                return true;
    return false;
}

// The edges of the faces' hole rings, sorted, to be looked up by pointer.
void collectHoleRingEdges(const PointerArray<Face>& faces, std::vector<const Edge*>& out)
{
    for (const Face* f : faces)
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                if (c.edge)
                    out.push_back(c.edge);
    std::sort(out.begin(), out.end());
}

// Whether a removed face lay on a hole ring of a face that stays, by its record's copy: Break
// gives the faces it moves away copies of the edges they shared with the faces that stay, so
// their own corners no longer reach the holed face.
//
//   holed face H, hole ring h; plug P on h     P broken off: P's corners name h', a copy;
//   the record's copy still names h            h still has H, and h's level edges go with P's
//
// The copy may name edges the edit has recycled: they are compared as pointers with the
// hole-ring edges of the faces that stay, never read (a reused address costs a full rebuild
// at worst).
bool filledHoleRing(const Face& copy, const std::vector<const Edge*>& holeRingEdges)
{
    for (const FaceCorner& c : copy.corners)
        if (c.edge && std::binary_search(holeRingEdges.begin(), holeRingEdges.end(), c.edge))
            return true;
    return false;
}

// Boundary bits of every level over the region's children, from their face counts. The
// level vertices on the children of the region's border edges have edges outside the
// region and keep what they have, gaining the bit only; so do the vertices standing for
// fixed corners, which faces outside the region may touch at the vertex alone.
void refreshLevelBoundaryBitsOver(const SubdivisionLevels& stack, const GrowArray<Face*>& region,
                                  const GrowArray<Vertex*>& fixedCorners)
{
    GrowArray<Edge*> border;
    SubdivisionLevels::regionBorderEdges(region, border);
    for (int L = 1; L <= stack.highestLevel(); L++) {
        const int edgeStamp = getUniqueLargeInt();
        const int keep = getUniqueLargeInt();
        GrowArray<Edge*> edges;
        for (const Face* f : region) {
            int n = 0;
            Face** children = stack.childFacesByIndex(f->index, L, &n);
            for (int k = 0; k < n; k++)
                for (const FaceCorner& c : children[k]->corners)
                    if (c.edge && c.edge->mark != edgeStamp) {
                        c.edge->mark = edgeStamp;
                        edges.append(c.edge);
                    }
        }
        for (const Edge* e : border) {
            int n = 0;
            Edge** children = stack.childEdgesByIndex(e->index, L, &n);
            for (int k = 0; k < n; k++) {
                children[k]->end1->mark = keep;
                children[k]->end2->mark = keep;
            }
        }
        for (Vertex* v : fixedCorners)
            if (Vertex* own = stack.levelVertexOf(v, L))
                own->mark = keep;
        for (Edge* e : edges) {
            e->setBoundary(e->faces.count < 2);
            if (e->end1->mark != keep)
                e->end1->setBoundary(false);
            if (e->end2->mark != keep)
                e->end2->setBoundary(false);
        }
        for (Edge* e : edges)
            if (e->faces.count < 2) {
                e->end1->setBoundary(true);
                e->end2->setBoundary(true);
            }
    }
}

// Strings of level edges stand for base edges without faces; no face refresh reaches them.
// A string that stays, with an end among the moved points or the corners of the refreshed
// faces (whose level points its own follow), asks for the whole refresh. Added strings are
// placed when they are made.
// The region stencils take creased edges for smooth ones.
bool holdsCreasedEdge(const GrowArray<Face*>& region)
{
    for (const Face* f : region) {
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->isCreased())
                return true;
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                if (c.edge && c.edge->isCreased())
                    return true;
    }
    return false;
}

bool reachesKeptString(const FacelessChange& faceless, const GrowArray<Vertex*>& moved,
                       const GrowArray<Face*>& refreshed)
{
    if (faceless.kept.count == 0 || (moved.count == 0 && refreshed.count == 0))
        return false;
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : moved)
        v->mark = stamp;
    for (const Face* f : refreshed)
        for (const FaceCorner& c : f->corners)
            c.vertex->mark = stamp;
    for (const FacelessEdgeRecord& r : faceless.kept)
        if (r.edge->end1->mark == stamp || r.edge->end2->mark == stamp)
            return true;
    return false;
}

} // namespace

void SubdivisionLevels::updateAfterEdit(const GrowArray<Vertex*>* touched)
{
    LevelUpkeepClock upkeep;
    regionRefreshedAt = -1;
    // The last update's region: the faces whose children it may have put at the ends of the
    // level lists. Every one was a base face then, so the records still name it.
    GrowArray<Face*> lastRegion;
    if (levelUpdateState(*this).onlyRegion)
        lastRegion.assign(levelUpdateState(*this).region);
    levelUpdateState(*this).onlyRegion = false;
    levelUpdateState(*this).region.count = 0;
    Shape* shape = static_cast<Shape*>(baseMesh);
    InnerShape* base = baseMesh;

    // 1. Levels above the display level without displacement go.
    if (displayLevel < highestLevel()) {
        int keep = -1;
        for (int L = highestLevel(); L > displayLevel; L--)
            if (levels.data[L]->mesh && levels.data[L]->mesh->hasDisplacement()) {
                keep = L;
                break;
            }
        if (keep < 0)
            removeLevelsAbove(displayLevel);
        else if (keep < highestLevel())
            removeLevelsAbove(keep);
    }
    // 2, 3.
    if (levels.count <= 1) {
        clearBaseSelfMaps(spareLevel);
        base->renumberElements();
        return;
    }
    // Base edges without faces keep their strings of level edges, or have them made or
    // removed below.
    FacelessChange faceless;
    if (!classifyFacelessEdges(*this, faceless)) {
        rebuildAll();
        return;
    }
    // 4.
    levelsDirty = true;
    const int top = highestLevel();

    // 5. Classify the base faces against their records. The records and the faces are
    // paired in order where the edit kept it; otherwise faces of the mesh carry a stamp until
    // their record finds them, and what keeps it is new. The records' corner copies lie all
    // over the heap, so those of the records a few places ahead are asked for early.
    // Every base vertex is marked 3 in the pass that finds the points the edit moved (no
    // vertex moves during the update: what they reach is refreshed at the end).
    GrowArray<Vertex*> moved;
    GrowArray<RemovedBasePoint> removedPoints;
    GrowArray<Vertex*> addedPoints;
    const bool pointsKnown = followBasePoints(*this, moved, 3, &removedPoints, &addedPoints);
    GrowArray<Face*> changedAndNew;
    GrowArray<Face*> removed;
    GrowArray<int> removedRecords;
    GrowArray<Face*> added;
    const bool paired = pairRecordsInOrder(baseFaceRecords, base->faces, removedRecords, added);
    // Every new face after the kept ones, in order: then it is the end of the list.
    const bool keptInOrder =
        paired && (added.count == 0 || added.data[0] == base->faces.data[base->faces.count - added.count]);
    const int present = getUniqueLargeInt();
    if (!paired) {
        removedRecords.count = 0;
        added.count = 0;
        base->fillFaceMarks(present);
    }
    int nextRemoved = 0;
    // Gathered at the first removed face, when there is one.
    std::vector<const Edge*> holeRingEdges;
    bool holeRingEdgesKnown = false;
    constexpr int ahead = 8;
    for (int i = 0; i < baseFaceRecords.count; i++) {
        if (i + ahead < baseFaceRecords.count) {
            const BaseFaceRecord& next = baseFaceRecords.data[i + ahead];
            __builtin_prefetch(next.face);
            __builtin_prefetch(next.copy.corners.data);
        }
        BaseFaceRecord& r = baseFaceRecords.data[i];
        Face* f = r.face;
        f->tag = i;
        const bool gone = paired ? nextRemoved < removedRecords.count && removedRecords.data[nextRemoved] == i
                                 : f->mark != present;
        // A face with hole rings: an edge of a hole ring that another face shares (a shell's
        // rim) has an edge point that names the face's face point, yet no child of the face
        // uses that point, so no region pass reaches it. Edited, such a face has every level
        // built again; so has a face on such a hole ring, edited or removed.
        const bool same = !gone && f->hasSameCorners(r.copy);
        if (gone && !holeRingEdgesKnown) {
            collectHoleRingEdges(base->faces, holeRingEdges);
            holeRingEdgesKnown = true;
        }
        if (!same && (r.copy.holes.count > 0 || fillsHoleRing(f) ||
                      (gone && filledHoleRing(r.copy, holeRingEdges)))) {
            rebuildAll();
            return;
        }
        if (gone) {
            // 6. Removed faces, in record order.
            if (paired)
                nextRemoved++;
            else
                removedRecords.append(i);
            f->mark = 0;
            removed.append(f);
            for (const FaceCorner& c : f->corners) {
                c.vertex->mark = 2;
                if (c.edge && c.edge->faces.count < 2) {
                    c.edge->setBoundary(true);
                    c.edge->end1->setBoundary(true);
                    c.edge->end2->setBoundary(true);
                }
            }
            continue;
        }
        // A face whose rings parted or joined (a dissolve that left one face on both sides
        // of an edge parts its ring into an outer ring and a hole, or makes a hole its outer
        // ring): the level vertices of the rings that moved follow no patch, so every level
        // is built again.
        if (f->holes.count != r.copy.holes.count) {
            rebuildAll();
            return;
        }
        if (same) {
            f->mark = 3;
            continue;
        }
        changedAndNew.append(f);
        f->mark = 2;
        for (const FaceCorner& c : f->corners)
            c.vertex->mark = 2;
    }
    auto addNew = [&](Face* f) {
        f->mark = 1;
        changedAndNew.append(f);
        for (const FaceCorner& c : f->corners)
            c.vertex->mark = 2;
    };
    if (paired) {
        for (Face* f : added)
            addNew(f);
    } else {
        for (Face* f : base->faces)
            if (f->mark == present)
                addNew(f);
    }
    // New faces with hole rings or on one, the same.
    for (int i = changedAndNew.count - 1; i >= 0 && changedAndNew.data[i]->mark == 1; i--)
        if (changedAndNew.data[i]->holes.count > 0 || fillsHoleRing(changedAndNew.data[i])) {
            rebuildAll();
            return;
        }
    // A new point on no face and no edge has a vertex point at every level that only the full
    // build makes (no face or string of the patch reaches it); such points are rare.
    if (hasNewLonePoint(addedPoints, faceless, 3)) {
        rebuildAll();
        return;
    }
    // Their map entries (a recorded face's tag is its entry), taken before the patch retags
    // the faces it shares.
    GrowArray<int> lastRegionEntries;
    for (const Face* f : lastRegion) {
        const int k = f->tag;
        if (k >= 0 && k < baseFaceRecords.count && baseFaceRecords.data[k].face == f)
            lastRegionEntries.append(k);
    }
    markLostCorners(*base, baseFaceRecords, changedAndNew);
    GrowArray<Face*> region;
    for (Face* f : changedAndNew)
        region.append(f);

    if (touched)
        for (Vertex* v : *touched)
            v->mark = 2;

    // 7. The region: changed and new faces, then every face touching a marked vertex.
    bool holeRingMeetsEdit = false;
    for (int i = 0; i < base->faces.count; i++) {
        if (i + 2 * ahead < base->faces.count)
            __builtin_prefetch(base->faces.data[i + 2 * ahead]);
        if (i + ahead < base->faces.count)
            __builtin_prefetch(base->faces.data[i + ahead]->corners.data);
        Face* f = base->faces.data[i];
        f->index = i; // the base is numbered on the way (the update reorders none of it)
        if (f->holes.count > 0 && !holeRingMeetsEdit)
            holeRingMeetsEdit = holeRingHasMark(*f, 2);
        if (f->mark == 1 || f->mark == 2 || f->corners.count == 0)
            continue;
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 2) {
                region.append(f);
                break;
            }
    }
    // A point the edit rebuilds on a hole ring: the region's border is found from outer
    // rings, so the ring's edges there look like border edges, and the level points at their
    // ends would keep rules naming the edit's old face points. Rare: every level is built
    // again.
    if (holeRingMeetsEdit) {
        rebuildAll();
        return;
    }

    // Fixed corners: region corners of no changed, new or removed face. Nothing at them
    // changed, and faces outside the region may meet them at the vertex alone (two cones
    // tip to tip), so their boundary bits and the stencils of the level vertices standing
    // for them stay as they are.
    GrowArray<Vertex*> fixedCorners;
    const int fixedStamp = 6;
    for (int i = changedAndNew.count; i < region.count; i++)
        for (const FaceCorner& c : region.data[i]->corners)
            if (c.vertex->mark == 3) {
                c.vertex->mark = fixedStamp;
                fixedCorners.append(c.vertex);
            }

    // 8. Border edges between edited and unchanged faces.
    // Only the edited faces' edges can be; listed in base order (the edges' tags were
    // numbered when the edges without faces were sorted).
    GrowArray<Edge*> border;
    const int looked = getUniqueLargeInt();
    auto lookAt = [&](Edge* e) {
        if (!e || e->mark == looked)
            return;
        e->mark = looked;
        bool edited = false, kept = false;
        for (const Face* f : e->faces) {
            edited = edited || f->mark == 1 || f->mark == 2;
            kept = kept || f->mark == 3;
        }
        if (edited && kept)
            border.append(e);
    };
    for (const Face* f : changedAndNew) {
        for (const FaceCorner& c : f->corners)
            lookAt(c.edge);
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                lookAt(c.edge);
    }
    std::sort(border.begin(), border.end(), [](const Edge* a, const Edge* b) { return a->tag < b->tag; });
    // The shape's map index of every border edge at every level, found before the patch
    // retags the base elements.
    GrowArray<int> borderEntry; // border.count entries per level, level 1 first
    for (int L = 1; L <= top; L++) {
        EdgeEntryFinder finder(levels.data[L]->edgeMap);
        for (Edge* e : border)
            borderEntry.append(finder.find(e, e->tag));
    }

    // Corners of edited faces that unchanged faces share: the level keeps their vertex
    // points, which the patch's must give way to.
    for (int i = changedAndNew.count; i < region.count; i++)
        if (region.data[i]->mark == 3)
            for (const FaceCorner& c : region.data[i]->corners)
                if (c.vertex->mark == 2)
                    c.vertex->mark = 4;
    GrowArray<Vertex*> sharedCorners;
    for (Face* f : changedAndNew)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 4) {
                c.vertex->mark = 5;
                sharedCorners.append(c.vertex);
            }
    GrowArray<int> sharedEntry; // sharedCorners.count entries per level, level 1 first
    for (int L = 1; L <= top; L++) {
        VertexEntryFinder finder(levels.data[L]->vertexMap);
        for (Vertex* v : sharedCorners)
            sharedEntry.append(finder.find(v, v->index));
    }

    const bool stringEndsRuled = removeGoneStrings(*this, faceless, removed);
    // 9. Old descendants of changed and removed faces leave every level.
    RemovedElements dropped;
    dropped.stamp = getUniqueLargeInt();
    GrowArray<LevelGaps> gaps;
    gaps.reserve(top + 1);
    for (int L = 0; L <= top; L++)
        gaps.append(LevelGaps());
    // The children of the region's unchanged faces are the only kept faces that can share
    // an element with them.
    for (int L = 1; L <= top; L++) {
        GrowArray<Face*> doomed, neighbours;
        auto collectChildren = [&](Face* f, GrowArray<Face*>& out) {
            int n = 0;
            Face** children = childFacesByIndex(f->tag, L, &n);
            for (int k = 0; k < n; k++)
                out.append(children[k]);
        };
        for (Face* f : changedAndNew)
            if (f->mark == 2)
                collectChildren(f, doomed);
        for (Face* f : removed)
            collectChildren(f, doomed);
        for (int i = changedAndNew.count; i < region.count; i++)
            collectChildren(region.data[i], neighbours);
        GrowArray<Vertex*> stringEnds;
        collectKeptStringEnds(*this, faceless, L, stringEnds);
        removeLevelFaces(levels.data[L]->mesh, doomed, neighbours, stringEnds, dropped, gaps.data[L]);
    }
    const bool lonePointsRemoved = removeLonePoints(*this, removedPoints, dropped, gaps);

    // 10. The patch: the changed and new faces subdivided on their own.
    Shape* patch = new Shape;
    const int stamp = -7;
    for (Face* f : changedAndNew) {
        patch->faces.append(f);
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = 0;
            if (c.edge)
                c.edge->mark = 0;
        }
    }
    for (Face* f : changedAndNew)
        for (const FaceCorner& c : f->corners) {
            appendIfAbsent(patch->vertices, c.vertex, stamp);
            if (c.edge)
                appendIfAbsent(patch->edges, c.edge, stamp);
        }
    // The patch build classifies the shared base elements by the patch alone (an edge on
    // the region's border would look open); they keep the classification of the whole mesh.
    GrowArray<uint8_t> vertexFlags, edgeFlags;
    for (const Vertex* v : patch->vertices)
        vertexFlags.append(v->flags);
    for (const Edge* e : patch->edges)
        edgeFlags.append(e->flags);
    for (int L = 1; L <= top; L++)
        patch->levels.addLevel();
    for (int i = 0; i < patch->vertices.count; i++)
        patch->vertices.data[i]->flags = vertexFlags.data[i];
    for (int i = 0; i < patch->edges.count; i++)
        patch->edges.data[i]->flags = edgeFlags.data[i];

    // 11, 12. Border pieces of the patch, stitched onto the level's own border edges.
    GrowArray<GrowArray<Vertex*>> borderVertices;
    GrowArray<GrowArray<Edge*>> borderEdges;
    borderVertices.reserve(top + 1);
    borderEdges.reserve(top + 1);
    for (int L = 0; L <= top; L++) {
        borderVertices.append(GrowArray<Vertex*>());
        borderEdges.append(GrowArray<Edge*>());
    }
    // Every piece is collected before any stitching: stitching moves the ends of the
    // neighbouring pieces onto the level's own vertices.
    GrowArray<Edge**> stitchPairs; // own run, patch run, per level and border edge
    for (int L = 1; L <= top; L++) {
        const int n = 1 << L;
        SubdivisionLevel* own = levels.data[L];
        SubdivisionLevel* theirs = patch->levels.record(L);
        for (int b = 0; b < border.count; b++) {
            Edge* e = border.data[b];
            // The patch numbered its base elements through their tags.
            Edge** patchChildren = childEdgeRun(theirs, e->tag, n);
            Edge** ownChildren = childEdgeRun(own, borderEntry.data[(L - 1) * border.count + b], n);
            stitchPairs.append(ownChildren);
            stitchPairs.append(patchChildren);
            if (!patchChildren || !ownChildren)
                continue;
            for (int k = 0; k < n; k++) {
                borderEdges.data[L].append(patchChildren[k]);
                borderVertices.data[L].append(patchChildren[k]->end1);
                borderVertices.data[L].append(patchChildren[k]->end2);
            }
        }
    }
    for (int L = 1, pair = 0; L <= top; L++)
        for (int b = 0; b < border.count; b++, pair += 2) {
            Edge** ownChildren = stitchPairs.data[pair];
            Edge** patchChildren = stitchPairs.data[pair + 1];
            if (ownChildren && patchChildren)
                stitchBorderEdges(levels.data[L]->mesh, ownChildren, patch->levels.record(L)->mesh, patchChildren,
                                  1 << L);
        }

    // Shared corners: the patch's vertex point of each gives way to the level's own, which
    // survived the removal of step 9 (its entry then still names it).
    for (int L = 1; L <= top; L++) {
        SubdivisionLevel* own = levels.data[L];
        SubdivisionLevel* theirs = patch->levels.record(L);
        GrowArray<Vertex*> pairs;
        for (int i = 0; i < sharedCorners.count; i++) {
            const int at = sharedEntry.data[(L - 1) * sharedCorners.count + i];
            Vertex* a = at >= 0 ? own->vertexMap.data[at].child : nullptr;
            const int t = sharedCorners.data[i]->tag;
            Vertex* b = t >= 0 && t < theirs->vertexMap.count ? theirs->vertexMap.data[t].child : nullptr;
            if (!a || !b || a == b)
                continue;
            pairs.append(a);
            pairs.append(b);
            borderVertices.data[L].append(b);
        }
        sewPatchCorners(theirs->mesh, pairs);
    }

    // 13. Merge the patch's levels into the shape's.
    GrowArray<int> oldMapCounts; // each level's face, edge and vertex map before the patch's

    for (int L = 1; L <= top; L++) {
        InnerShape* M = levels.data[L]->mesh;
        SubdivisionLevel* theirs = patch->levels.record(L);
        InnerShape* T = theirs->mesh;
        T->fillVertexMarks(0);
        T->fillEdgeMarks(0);
        for (Vertex* v : borderVertices.data[L])
            v->mark++;
        for (Edge* e : borderEdges.data[L])
            e->mark++;
        // The patch's new elements, as runs: the children of each patch face (the patch
        // builds them one face after another), the children of each patch edge not stitched
        // onto the level's border, then the single vertices and edges.
        MergeRuns<Vertex> newVertices;
        for (Vertex* v : T->vertices)
            if (v->mark == 0)
                newVertices.add(&v, 1);
        MergeRuns<Edge> newEdges;
        const int edgeRun = 1 << L;
        const int inRun = -5;
        // A patch edge's children are all stitched onto the level's border or all new; any
        // other reading keeps the patch's order whole, as one run.
        bool edgeRunsSound = true;
        for (Edge* e : patch->edges) {
            Edge** run = childEdgeRun(theirs, e->tag, edgeRun);
            int fresh = 0;
            for (int k = 0; run && k < edgeRun; k++)
                fresh += run[k]->mark == 0;
            if (run && fresh == 0)
                continue;
            if (!run || fresh != edgeRun) {
                edgeRunsSound = false;
                break;
            }
            newEdges.add(run, edgeRun);
            for (int k = 0; k < edgeRun; k++)
                run[k]->mark = inRun;
        }
        if (edgeRunsSound) {
            for (Edge* e : T->edges)
                if (e->mark == 0)
                    newEdges.add(&e, 1);
        } else {
            newEdges.items.count = newEdges.lengths.count = 0;
            for (Edge* e : T->edges)
                if (e->mark == 0 || e->mark == inRun) {
                    e->mark = 0;
                    newEdges.items.append(e);
                }
            newEdges.lengths.append(newEdges.items.count);
        }
        MergeRuns<Face> newFaces;
        int faceRunsTotal = 0;
        for (const Face* f : patch->faces)
            faceRunsTotal += f->corners.count << (2 * (L - 1));
        if (faceRunsTotal == T->faces.count) {
            int at = 0;
            for (const Face* f : patch->faces) {
                const int n = f->corners.count << (2 * (L - 1));
                newFaces.add(T->faces.data + at, n);
                at += n;
            }
        } else {
            newFaces.add(T->faces.data, T->faces.count);
        }
        // The runs that end the level's lists: the children of the base elements last in
        // the maps (the order a build leaves), and any element no run holds.
        TailRuns<Face> faceTail;
        TailRuns<Edge> edgeTail;
        edgeTail.single = isLoneLevelEdge;
        addTailRuns(levels.data[L]->faceMap, M->faces, gaps.data[L].faces.count, dropped.stamp, L, faceTail,
                    lastRegionEntries);
        addTailRuns(levels.data[L]->edgeMap, M->edges, gaps.data[L].edges.count, dropped.stamp, L, edgeTail);
        mergeIntoGaps(M->vertices, gaps.data[L].vertices, newVertices, true, dropped.stamp);
        mergeIntoGaps(M->edges, gaps.data[L].edges, newEdges, false, dropped.stamp, &edgeTail);
        mergeIntoGaps(M->faces, gaps.data[L].faces, newFaces, false, dropped.stamp, &faceTail);
        for (Edge* e : T->edges)
            if (e->mark == inRun)
                e->mark = 0;
        // The border pieces are recycled below: the patch's maps must not name them.
        for (EdgeMapEntry& e : theirs->edgeMap)
            if (e.child && e.child->mark > 0)
                e.child = nullptr;
        for (VertexMapEntry& e : theirs->vertexMap)
            if (e.child && e.child->mark > 0)
                e.child = nullptr;
        T->vertices.count = 0;
        T->edges.count = 0;
        T->faces.count = 0;
        oldMapCounts.append(levels.data[L]->faceMap.count);
        oldMapCounts.append(levels.data[L]->edgeMap.count);
        oldMapCounts.append(levels.data[L]->vertexMap.count);
        appendMaps(theirs, levels.data[L]);
    }

    // 14. The border pieces go back to their pools, each once: the distinct ones are
    // gathered first, as a recycled piece may not be read again.
    for (int L = 1; L <= top; L++) {
        GrowArray<Vertex*> vertices;
        GrowArray<Edge*> edges;
        for (Vertex* v : borderVertices.data[L])
            v->mark = 0;
        for (Edge* e : borderEdges.data[L])
            e->mark = 0;
        for (Vertex* v : borderVertices.data[L])
            if (v->mark == 0) {
                v->mark = 1;
                vertices.append(v);
            }
        for (Edge* e : borderEdges.data[L])
            if (e->mark == 0) {
                e->mark = 1;
                edges.append(e);
            }
        for (Vertex* v : vertices)
            v->recycle();
        for (Edge* e : edges)
            e->recycle();
    }

    // 16. Every level was numbered as it was merged, and the base on the way through its
    // lists (faces in the region's pass, edges and vertices as they were sorted).
    if (!followMapsAfterUpdate(*this, oldMapCounts, changedAndNew, removed, dropped.stamp, faceless.added))
        reindexMaps();
    dropped.recycle();

    // 15, after the re-sort that finds the region's children. Only edges of the region's
    // children changed their face lists.
    refreshLevelBoundaryBitsOver(*this, region, fixedCorners);

    // 17 - 19. The display level's lists are renumbered: the fast arrays' quad numbers are
    // stale even where the counts came out the same, so the refresh refills them. An edit
    // that changed no face and no edge without faces left the lists as they were.
    const bool listsChanged = region.count > 0 || removed.count > 0 || faceless.added.count > 0 ||
                              faceless.gone.count > 0 || lonePointsRemoved;
    if (listsChanged) {
        dropFastDrawArrays(*shape);
        // Level elements went back to their pools: whoever holds level vertices gathers
        // them again (the move frame of a displaced object holds them all).
        ++meshStamp;
    }
    refreshRegionBoundaryBits(region, fixedCorners);
    rebuildRegionStencilsKeeping(*this, region, fixedCorners);
    if (holdsCreasedEdge(region))
        levelUpdateState(*this).regionIgnoredCreases = true;
    // Points the edit moved outside the faces it changed (or a move alone: an empty region)
    // take their reach at every level along; the rest of every level stands as it was.
    GrowArray<Face*> refreshed;
    refreshed.assign(region);
    if (pointsKnown)
        addFacesReachedByPoints(*base, moved, refreshed);
    if (!pointsKnown || stringEndsRuled || reachesKeptString(faceless, moved, refreshed))
        shape->refresh(true, true, shape->shadingMode());
    else if (refreshed.count > 0)
        shape->refreshFacesAndLevels(refreshed, true, true, shape->shadingMode());
    // New strings place their own points; one that meets a kept string at its end gives that
    // end a new rule, which the kept string's points above follow.
    if (addNewStrings(*this, faceless))
        shape->refresh(true, true, shape->shadingMode());
    regionRefreshedAt = shape->changeCount();
    followEditInRecords(*this, removedRecords, changedAndNew, keptInOrder);
    LevelUpdateState& state = levelUpdateState(*this);
    state.region.assign(region);
    state.onlyRegion = true;

    // 20. The patch's lists name the shape's own elements: empty them before recycling.
    patch->vertices.count = 0;
    patch->edges.count = 0;
    patch->faces.count = 0;
    patch->recycle();
}
