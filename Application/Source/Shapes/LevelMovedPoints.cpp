#include "Shapes/LevelMovedPoints.h"

#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/LevelUpdateState.h"
#include "Shapes/SubdivisionLevels.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstring>
#include <utility>
#include <vector>

namespace {

BasePointRecord recordOf(Vertex* v) { return BasePointRecord{v, v->x, v->y, v->z}; }

// Bit for bit: a NaN that stays a NaN has not moved.
bool samePlace(const BasePointRecord& r, const Vertex* v)
{
    const float now[3] = {v->x, v->y, v->z};
    return std::memcmp(&r.x, &now[0], sizeof(float)) == 0 && std::memcmp(&r.y, &now[1], sizeof(float)) == 0 &&
           std::memcmp(&r.z, &now[2], sizeof(float)) == 0;
}

bool hasCornerMarked(const Face* f, int stamp)
{
    for (const FaceCorner& c : f->corners)
        if (c.vertex->mark == stamp)
            return true;
    for (const Face& hole : f->holes)
        for (const FaceCorner& c : hole.corners)
            if (c.vertex->mark == stamp)
                return true;
    return false;
}

void markCorners(const Face* f, int stamp)
{
    for (const FaceCorner& c : f->corners)
        c.vertex->mark = stamp;
    for (const Face& hole : f->holes)
        for (const FaceCorner& c : hole.corners)
            c.vertex->mark = stamp;
}

} // namespace

void retakeBasePoints(SubdivisionLevels& stack)
{
    GrowArray<BasePointRecord>& points = levelUpdateState(stack).basePoints;
    const PointerArray<Vertex>& vertices = stack.baseMesh->vertices;
    points.count = 0;
    if (points.room() < vertices.count)
        points.reserveExactly(vertices.count + vertices.count / 16 + 16);
    for (Vertex* v : vertices)
        points.data[points.count++] = recordOf(v);
}

bool followBasePoints(SubdivisionLevels& stack, GrowArray<Vertex*>& moved, int mark,
                      GrowArray<RemovedBasePoint>* removed, GrowArray<Vertex*>* added)
{
    GrowArray<BasePointRecord>& points = levelUpdateState(stack).basePoints;
    const PointerArray<Vertex>& vertices = stack.baseMesh->vertices;
    if (points.count == 0 && vertices.count > 0) {
        retakeBasePoints(stack);
        for (int i = 0; i < vertices.count; i++) {
            vertices.data[i]->mark = mark;
            vertices.data[i]->index = i;
        }
        return false;
    }
    // The edits keep the order of the points they leave and add new ones after them: the
    // records are met in the same order, those of removed points skipped. What that walk
    // does not pair (a new point, or one met out of order) is paired by pointer afterwards.
    // The new records go to the spare array, which then changes places with the old one:
    // no fresh memory per update.
    // While the records and the points pair place by place, the records are brought up
    // where they stand: most edits remove no point, and then nothing else is written.
    int i = 0;
    const int lockstep = std::min(vertices.count, points.count);
    for (; i < lockstep; i++) {
        Vertex* v = vertices.data[i];
        BasePointRecord& r = points.data[i];
        if (r.vertex != v)
            break;
        v->mark = mark;
        v->index = i;
        if (!samePlace(r, v)) {
            moved.append(v);
            r = recordOf(v);
        }
    }
    if (i == vertices.count) {
        // The records after them were of removed points.
        for (int r = vertices.count; removed && r < points.count; r++)
            removed->append(RemovedBasePoint{points.data[r].vertex, r});
        points.count = vertices.count;
        return true;
    }
    GrowArray<BasePointRecord>& fresh = levelUpdateState(stack).spareBasePoints;
    fresh.count = 0;
    if (fresh.room() < vertices.count)
        fresh.reserveExactly(vertices.count + vertices.count / 16 + 16);
    for (int r = 0; r < i; r++)
        fresh.data[r] = points.data[r];
    fresh.count = i;
    GrowArray<Vertex*> unpaired;
    GrowArray<int> skipped; // records the walk passed over: removed points, or reordered
    // A point not found ahead is looked for once to the end; the budget keeps many of them
    // from costing a pass each.
    int64_t budget = 4 * int64_t(points.count) + 1024;
    int j = i;
    for (; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        v->mark = mark;
        v->index = i;
        fresh.data[fresh.count++] = recordOf(v);
        int k = j;
        while (k < points.count && points.data[k].vertex != v && budget > 0) {
            k++;
            budget--;
        }
        if (k < points.count && points.data[k].vertex == v) {
            if (!samePlace(points.data[k], v))
                moved.append(v);
            for (int r = j; r < k; r++)
                skipped.append(r);
            j = k + 1;
        } else {
            unpaired.append(v);
        }
    }
    for (int r = j; r < points.count; r++)
        skipped.append(r);
    // A skipped record whose point is still in the cage, met out of order, is no removal.
    std::vector<char> reordered;
    if (unpaired.count > 0) {
        // Records are compared by pointer only: a removed point is never read.
        std::sort(skipped.begin(), skipped.end(),
                  [&](int a, int b) { return std::less<const Vertex*>()(points.data[a].vertex, points.data[b].vertex); });
        reordered.assign(size_t(skipped.count), 0);
        for (Vertex* v : unpaired) {
            const int* at = std::lower_bound(skipped.begin(), skipped.end(), v, [&](int r, const Vertex* p) {
                return std::less<const Vertex*>()(points.data[r].vertex, p);
            });
            // A point no record knows is new: every face using it is new or changed, and the
            // update refreshes what those reach.
            if (at != skipped.end() && points.data[*at].vertex == v) {
                reordered[size_t(at - skipped.begin())] = 1;
                if (!samePlace(points.data[*at], v))
                    moved.append(v);
            } else if (added) {
                added->append(v);
            }
        }
    }
    for (int k = 0; removed && k < skipped.count; k++)
        if (reordered.empty() || !reordered[size_t(k)])
            removed->append(RemovedBasePoint{points.data[skipped.data[k]].vertex, skipped.data[k]});
    std::swap(points, fresh);
    return true;
}

void addFacesReachedByPoints(InnerShape& base, const GrowArray<Vertex*>& moved, GrowArray<Face*>& list)
{
    if (moved.count == 0)
        return;
    const int listed = getUniqueLargeInt();
    const int movedStamp = getUniqueLargeInt();
    const int ringStamp = getUniqueLargeInt();
    for (Face* f : list)
        f->mark = listed;
    for (Vertex* v : moved)
        v->mark = movedStamp;
    GrowArray<Face*> touching;
    for (Face* f : base.faces)
        if (hasCornerMarked(f, movedStamp))
            touching.append(f);
    for (const Face* f : touching)
        markCorners(f, ringStamp);
    for (Face* f : base.faces)
        if (f->mark != listed && hasCornerMarked(f, ringStamp)) {
            f->mark = listed;
            list.append(f);
        }
}
