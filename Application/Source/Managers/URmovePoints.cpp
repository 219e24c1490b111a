#include "Managers/URmovePoints.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/DisplacementSnapshot.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <climits>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Place {
    Shape* shape = nullptr;
    int index = 0;
};

// The listed vertices sit one object each, scattered over a large mesh: every walk over
// them fetches a few entries ahead, so that the misses overlap instead of queueing.
constexpr int fetchAhead = 16;

// The shape and index of every listed vertex. With one listed shape (the usual case) a
// vertex numbered in its list (every rebuild numbers them) is found by its index, so the
// match costs in proportion to the list, not to the shape. Several shapes may share a
// vertex (mid-combine), and the later one must have it, which an index cannot tell: then,
// and for what is not found by its index, the vertices are looked for in one pass over the
// listed shapes' vertex lists: each such vertex carries a fresh stamp in its mark and its
// first list position in its tag, so a shape's vertex is told listed by its mark, not by a
// search of the list. A vertex held by two listed shapes gets the later one.
GrowArray<Place> matchToShapes(const GrowArray<Vertex*>& list, const GrowArray<Shape*>& shapes)
{
    GrowArray<Place> places;
    places.reserveExactly(list.count);
    places.count = list.count;
    bool unsure = shapes.count != 1;
    if (shapes.count == 1) {
        const PointerArray<Vertex>& vertices = shapes.data[0]->vertices;
        for (int i = 0; i < list.count; i++) {
            if (i + fetchAhead < list.count)
                __builtin_prefetch(&list.data[i + fetchAhead]->x);
            const Vertex* v = list.data[i];
            const int index = v->index;
            if (index >= 0 && index < vertices.count && vertices.data[index] == v)
                places.data[i] = Place{shapes.data[0], index};
            else
                unsure = true;
        }
    }
    if (!unsure)
        return places;
    const int stamp = getUniqueLargeInt();
    for (int i = list.count - 1; i >= 0; i--) {
        if (places.data[i].shape)
            continue;
        list.data[i]->mark = stamp;
        list.data[i]->tag = i;
    }
    for (Shape* shape : shapes) {
        const PointerArray<Vertex>& vertices = shape->vertices;
        for (int k = 0; k < vertices.count; k++) {
            Vertex* v = vertices.data[k];
            if (v->mark == stamp)
                places.data[v->tag] = Place{shape, k};
        }
    }
    // A vertex listed twice takes the place found for its first entry.
    for (int i = 0; i < list.count; i++)
        if (list.data[i]->mark == stamp)
            places.data[i] = places.data[list.data[i]->tag];
    return places;
}

// The points a mesh holds in itself, by number: an object move lists those of every level.
using MeshPoint = Vertex& (*)(InnerShape&);
const MeshPoint meshPoints[] = {
    [](InnerShape& m) -> Vertex& { return m.pivotPoint; },   [](InnerShape& m) -> Vertex& { return m.axisXPoint; },
    [](InnerShape& m) -> Vertex& { return m.axisYPoint; },   [](InnerShape& m) -> Vertex& { return m.axisZPoint; },
    [](InnerShape& m) -> Vertex& { return m.mirror.point; }, [](InnerShape& m) -> Vertex& { return m.mirror.normal; },
};

// The level and point number of a point held by a level mesh of one of the shapes, found
// by address alone (the point is not read); false for any other vertex.
bool findLevelMeshPoint(const Vertex* v, const GrowArray<Shape*>& shapes, SavedPoint& saved)
{
    for (Shape* shape : shapes)
        for (int level = 1; level <= shape->highestLevel(); level++) {
            InnerShape* mesh = shape->levelMesh(level);
            if (!mesh || mesh == shape)
                continue;
            for (int k = 0; k < int(std::size(meshPoints)); k++)
                if (&meshPoints[k](*mesh) == v) {
                    saved.shape = shape;
                    saved.level = short(level);
                    saved.member = short(k);
                    return true;
                }
        }
    return false;
}

void swapValue(float& a, float& b)
{
    float t = a;
    a = b;
    b = t;
}

} // namespace

URmovePoints::URmovePoints(const GrowArray<Vertex*>& movedPoints, const GrowArray<Shape*>& editedShapes,
                           bool withPartners, bool withDisplacement, SceneObjectManager* scene)
    : points(movedPoints), shapes(editedShapes), objects(scene)
{
    // One snapshot per shape that stays listed (a layout has no levels), in list order.
    if (withDisplacement) {
        displacementSnapshots.reserve(shapes.count);
        for (Shape* shape : shapes) {
            if (shape->shapeKind() == 4)
                continue;
            auto* snapshot = new DisplacementSnapshot;
            snapshot->capture(shape);
            displacementSnapshots.append(snapshot);
        }
    }
    if (!withPartners)
        saveVertices(points, nullptr);
    else
        savePointsAndPartners();
    nameLayoutPointsByCorners();
    letGoOfLayouts();
}

URmovePoints::URmovePoints(const GrowArray<Vertex*>& movedPoints, const GrowArray<Point3D>& overwritten,
                           const GrowArray<Shape*>& editedShapes)
{
    if (movedPoints.count != overwritten.count)
        return;
    points = movedPoints;
    shapes = editedShapes;
    saveVertices(points, &overwritten);
    GrowArray<LevelVertexPlace> places;
    findLevelVertexPlaces(points, shapes, places);
    for (int i = 0; i < savedPoints.count && i < places.count; i++)
        if (places.data[i].shape)
            savedPoints.data[i]->place = i;
    // Entries of one base face's region in a row (a counting sort by group, keeping the
    // order within a group; unnamed entries first): undo walks each region once.
    int groups = 0;
    for (const LevelVertexPlace& place : places)
        if (place.shape && place.group + 1 > groups)
            groups = place.group + 1;
    if (groups == 0)
        return;
    std::vector<int> start(size_t(groups) + 2, 0);
    auto slot = [&places](int i) { return size_t(places.data[i].shape ? places.data[i].group + 1 : 0); };
    for (int i = 0; i < savedPoints.count; i++)
        start[slot(i) + 1]++;
    for (size_t k = 1; k < start.size(); k++)
        start[k] += start[k - 1];
    std::vector<SavedPoint*> ordered(size_t(savedPoints.count));
    for (int i = 0; i < savedPoints.count; i++)
        ordered[size_t(start[slot(i)]++)] = savedPoints.data[i];
    for (int i = 0; i < savedPoints.count; i++)
        savedPoints.data[i] = ordered[size_t(i)];
    levelPlaces = std::move(places);
}

void URmovePoints::savePointsAndPartners()
{
    // Each point, then each partner that is no point (a point on the mirror plane is its own
    // partner), is read once, in one walk each, and saved as it is read: on a mesh larger
    // than the caches every walk over scattered vertices costs a miss each. A vertex is
    // entered once (a stamp in its mark): two entries would swap it out and back in, and
    // redo would leave it where undo put it. With one listed shape (the usual case) a
    // vertex numbered in its list (every rebuild numbers them) is placed by its index in
    // the same walk; the others carry another stamp and their entry's position in their
    // tag, and are placed in one pass over the listed shapes' vertex lists, the later
    // shape when two hold one. What no shape holds may be a point of a level mesh.
    const int placedStamp = getUniqueLargeInt();
    const int unplacedStamp = getUniqueLargeInt();
    Shape* const only = shapes.count == 1 ? shapes.data[0] : nullptr;
    int entered = 0;
    bool unplaced = false;
    auto enter = [&](SavedPoint& saved, Vertex* v) {
        saved.vertex = v;
        saved.x = v->x;
        saved.y = v->y;
        saved.z = v->z;
        if (only) {
            const PointerArray<Vertex>& vertices = only->vertices;
            const int index = v->index;
            if (index >= 0 && index < vertices.count && vertices.data[index] == v) {
                saved.shape = only;
                saved.index = index;
                v->mark = placedStamp;
                entered++;
                return;
            }
        }
        v->mark = unplacedStamp;
        v->tag = entered++;
        unplaced = true;
    };
    auto isEntered = [placedStamp, unplacedStamp](const Vertex* v) {
        return v->mark == placedStamp || v->mark == unplacedStamp;
    };

    GrowArray<Vertex*> partnerOf;
    partnerOf.reserveExactly(points.count);
    partnerOf.count = points.count;
    int partnerCount = 0;
    std::unique_ptr<SavedPoint[]> block(points.count > 0 ? new SavedPoint[size_t(points.count)] : nullptr);
    int used = 0;
    for (int i = 0; i < points.count; i++) {
        if (i + fetchAhead < points.count)
            if (const Vertex* ahead = points.data[i + fetchAhead]) {
                __builtin_prefetch(&ahead->x, 1);
                __builtin_prefetch(&ahead->partner);
            }
        Vertex* p = points.data[i];
        if (!p || isEntered(p))
            continue;
        enter(block[size_t(used++)], p);
        partnerOf.data[i] = p->partner;
        partnerCount += p->partner != nullptr;
    }
    // The partners' entries in a second block, sized by the partners there are.
    std::unique_ptr<SavedPoint[]> partnerBlock(partnerCount > 0 ? new SavedPoint[size_t(partnerCount)] : nullptr);
    int partnersUsed = 0;
    for (int i = 0; i < points.count; i++) {
        if (i + fetchAhead < points.count)
            if (const Vertex* ahead = partnerOf.data[i + fetchAhead])
                __builtin_prefetch(&ahead->x, 1);
        Vertex* q = partnerOf.data[i];
        if (q && !isEntered(q))
            enter(partnerBlock[size_t(partnersUsed++)], q);
    }
    if (used + partnersUsed == 0)
        return;
    savedPoints.reserveExactly(used + partnersUsed);
    for (int i = 0; i < used; i++)
        savedPoints.append(&block[size_t(i)]);
    for (int i = 0; i < partnersUsed; i++)
        savedPoints.append(&partnerBlock[size_t(i)]);
    savedBlocks.emplace_back(std::move(block));
    if (partnerBlock)
        savedBlocks.emplace_back(std::move(partnerBlock));
    if (!unplaced)
        return;
    for (Shape* shape : shapes) {
        const PointerArray<Vertex>& vertices = shape->vertices;
        for (int k = 0; k < vertices.count; k++) {
            Vertex* v = vertices.data[k];
            if (v->mark == unplacedStamp) {
                SavedPoint* saved = savedPoints.data[v->tag];
                saved->shape = shape;
                saved->index = k;
            }
        }
    }
    for (SavedPoint* saved : savedPoints)
        if (!saved->shape)
            findLevelMeshPoint(saved->vertex, shapes, *saved);
}

void URmovePoints::saveVertices(const GrowArray<Vertex*>& given, const GrowArray<Point3D>* values)
{
    // A vertex listed twice would be saved twice: undo swaps its value out and back in
    // through the two entries, and redo then leaves the vertex where undo put it. Each
    // vertex is saved once (its first entry). The stroke's values stay one per point,
    // since its level places are matched by position in the list.
    GrowArray<Vertex*> unique;
    if (!values) {
        const int stamp = getUniqueLargeInt();
        for (Vertex* v : given)
            if (v && v->mark != stamp) {
                v->mark = stamp;
                unique.append(v);
            }
    }
    const GrowArray<Vertex*>& list = values ? given : unique;
    GrowArray<Place> places = matchToShapes(list, shapes);
    if (list.count == 0)
        return;
    if (savedPoints.count == 0)
        savedPoints.reserveExactly(list.count);
    else
        savedPoints.reserve(savedPoints.count + list.count);
    savedBlocks.emplace_back(new SavedPoint[size_t(list.count)]);
    SavedPoint* block = savedBlocks.back().get();
    for (int i = 0; i < list.count; i++) {
        if (i + fetchAhead < list.count)
            __builtin_prefetch(&list.data[i + fetchAhead]->x);
        SavedPoint* saved = block + i;
        saved->shape = places.data[i].shape;
        saved->vertex = list.data[i];
        saved->index = places.data[i].index;
        if (!saved->shape)
            findLevelMeshPoint(list.data[i], shapes, *saved);
        const Point3D& value = values ? values->data[i] : static_cast<const Point3D&>(*list.data[i]);
        saved->x = value.x;
        saved->y = value.y;
        saved->z = value.z;
        savedPoints.append(saved);
    }
}

void URmovePoints::nameLayoutPointsByCorners()
{
    GrowArray<const TextureProxy*> layouts;
    for (const Shape* shape : shapes)
        if (shape->shapeKind() == 4 && !layouts.contains(static_cast<const TextureProxy*>(shape)))
            layouts.append(static_cast<const TextureProxy*>(shape));
    if (layouts.count == 0)
        return;
    // The saved layout points carry a stamp and their entry's position; one walk over the
    // layouts' corners counts each point's corners, a second lists them, grouped by entry.
    const int stamp = getUniqueLargeInt();
    for (int i = 0; i < savedPoints.count; i++) {
        SavedPoint* saved = savedPoints.data[i];
        if (saved->shape && saved->shape->shapeKind() == 4 && saved->level == -1) {
            saved->vertex->mark = stamp;
            saved->vertex->tag = i;
        }
    }
    std::vector<int> start(size_t(savedPoints.count) + 1, 0);
    // Only pointers of the source faces are kept: a layout not rebuilt since an edit of its
    // source may name recycled ones, which undo passes over unread.
    auto walk = [&](auto visit) {
        for (const TextureProxy* layout : layouts)
            for (const FacePair& pair : layout->facePairs) {
                const Face* f = pair.proxyFace;
                if (!f)
                    continue;
                for (int r = -1; r < f->holes.count; r++) {
                    const GrowArray<FaceCorner>& ring = r < 0 ? f->corners : f->holes.data[r].corners;
                    for (int k = 0; k < ring.count; k++) {
                        const Vertex* v = ring.data[k].vertex;
                        if (v && v->mark == stamp && savedPoints.data[v->tag]->shape == layout)
                            visit(v->tag, LayoutCorner{pair.sourceFace, r, k});
                    }
                }
            }
    };
    walk([&](int entry, const LayoutCorner&) { start[size_t(entry) + 1]++; });
    for (size_t i = 1; i < start.size(); i++)
        start[i] += start[i - 1];
    if (start.back() == 0)
        return;
    layoutCorners.reserveExactly(start.back());
    layoutCorners.count = start.back();
    std::vector<int> next(start.begin(), start.end() - 1);
    walk([&](int entry, const LayoutCorner& c) { layoutCorners.data[next[size_t(entry)]++] = c; });
    for (int i = 0; i < savedPoints.count; i++) {
        const int n = start[size_t(i) + 1] - start[size_t(i)];
        // A point no face of its layout holds is named by nothing (see letGoOfLayouts).
        if (n == 0 || n > SHRT_MAX)
            continue;
        SavedPoint* saved = savedPoints.data[i];
        saved->level = layoutCornerLevel;
        saved->place = start[size_t(i)];
        saved->member = short(n);
    }
}

void URmovePoints::letGoOfLayouts()
{
    GrowArray<TextureProxy*> layouts;
    for (Shape* shape : shapes)
        if (shape->shapeKind() == 4 && !layouts.contains(static_cast<TextureProxy*>(shape))) {
            TextureProxy* layout = static_cast<TextureProxy*>(shape);
            layouts.append(layout);
            if (layout->source && !layoutSources.contains(layout->source))
                layoutSources.append(layout->source);
        }
    if (layouts.count == 0)
        return;
    for (SavedPoint* saved : savedPoints) {
        // The points a layout holds in itself, found by address alone.
        if (!saved->shape && saved->level == -1 && saved->place < 0)
            for (TextureProxy* layout : layouts)
                for (int k = 0; k < int(std::size(meshPoints)); k++)
                    if (&meshPoints[k](*layout) == saved->vertex) {
                        saved->shape = layout;
                        saved->level = layoutHeldLevel;
                        saved->member = short(k);
                    }
        if (!saved->shape || saved->shape->shapeKind() != 4)
            continue;
        Shape* source = static_cast<TextureProxy*>(saved->shape)->source;
        // A point named by no source corner stands for no coordinates: nothing to put back.
        if ((saved->level != layoutCornerLevel && saved->level != layoutHeldLevel) || !source) {
            saved->level = layoutCornerLevel;
            saved->member = 0;
        }
        saved->shape = source;
        saved->vertex = nullptr;
    }
    shapes.compact([](Shape* shape) { return shape->shapeKind() != 4; });
}

TextureProxy* URmovePoints::layoutOf(const Shape* source, bool current) const
{
    if (!objects || !source)
        return nullptr;
    for (Shape* shape : objects->allShapes)
        if (shape->shapeKind() == 4) {
            TextureProxy* layout = static_cast<TextureProxy*>(shape);
            if (layout->source == source && (!current || layout->isCurrent()))
                return layout;
        }
    return nullptr;
}

void URmovePoints::swapLayoutCorners()
{
    if (layoutCorners.count == 0)
        return;
    // Per layout: its source's faces, by address, so that a corner naming a face the
    // source no longer holds is passed over unread; and while the layout is built from
    // the source as it is, the layout face of each source face.
    struct Lookup {
        std::unordered_set<const Face*> sourceFaces;
        std::unordered_map<const Face*, Face*> layoutFaceOf;
        bool current = false;
    };
    std::unordered_map<const Shape*, Lookup> lookups;
    // A layout made again after the move may share one point between corners that the move
    // had put on one coordinate and that undo now gives different ones. Such a layout cannot
    // show them: its source counts a change, so the layout is no longer current and is made
    // again from the source's coordinates. Points written here carry the stamp.
    const int written = getUniqueLargeInt();
    GrowArray<Shape*> outgrown;
    auto ringOf = [](Face* f, int r) -> GrowArray<FaceCorner>* {
        if (r < 0)
            return &f->corners;
        return r < f->holes.count ? &f->holes.data[r].corners : nullptr;
    };
    for (SavedPoint* saved : savedPoints) {
        if (saved->level != layoutCornerLevel || saved->member == 0 || !saved->shape)
            continue;
        Shape* source = saved->shape;
        auto it = lookups.find(source);
        if (it == lookups.end()) {
            Lookup lookup;
            lookup.sourceFaces.reserve(size_t(source->faces.count));
            for (const Face* f : source->faces)
                lookup.sourceFaces.insert(f);
            if (TextureProxy* layout = layoutOf(source, true)) {
                lookup.current = true;
                for (const FacePair& pair : layout->facePairs)
                    if (pair.sourceFace && pair.proxyFace)
                        lookup.layoutFaceOf[pair.sourceFace] = pair.proxyFace;
            }
            it = lookups.emplace(source, std::move(lookup)).first;
        }
        Lookup& lookup = it->second;
        bool found = false;
        float u = 0.0f, v = 0.0f, w = 0.0f;
        for (int i = saved->place; i < saved->place + saved->member && i < layoutCorners.count; i++) {
            const LayoutCorner& c = layoutCorners.data[i];
            if (!lookup.sourceFaces.count(c.sourceFace))
                continue;
            GrowArray<FaceCorner>* ring = ringOf(c.sourceFace, c.ring);
            if (!ring || c.corner < 0 || c.corner >= ring->count)
                continue;
            FaceCorner& corner = ring->data[c.corner];
            if (!found) {
                u = corner.u;
                v = corner.v;
                w = corner.w;
                found = true;
            }
            corner.u = saved->x;
            corner.v = saved->y;
            corner.w = saved->z;
            if (!lookup.current)
                continue;
            auto layoutFace = lookup.layoutFaceOf.find(c.sourceFace);
            if (layoutFace == lookup.layoutFaceOf.end())
                continue;
            GrowArray<FaceCorner>* layoutRing = ringOf(layoutFace->second, c.ring);
            if (!layoutRing || c.corner >= layoutRing->count)
                continue;
            FaceCorner& point = layoutRing->data[c.corner];
            Vertex* p = point.vertex;
            const bool differs = p->x != saved->x || p->y != saved->y || p->z != saved->z;
            if (p->mark == written && differs && !outgrown.contains(source))
                outgrown.append(source);
            p->mark = written;
            point.u = saved->x;
            point.v = saved->y;
            point.w = saved->z;
            p->x = saved->x;
            p->y = saved->y;
            p->z = saved->z;
        }
        if (found) {
            saved->x = u;
            saved->y = v;
            saved->z = w;
        }
    }
    for (Shape* source : outgrown)
        source->bumpChangeCount();
}

URmovePoints::~URmovePoints()
{
    for (DisplacementSnapshot* snapshot : displacementSnapshots) {
        snapshot->clear();
        delete snapshot;
    }
}

void URmovePoints::swapDisplacement()
{
    for (int i = 0; i < displacementSnapshots.count && i < shapes.count; i++) {
        Shape* shape = shapes.data[i];
        auto* current = new DisplacementSnapshot;
        current->capture(shape);
        // A snapshot writes back only the vertices that were displaced when it was taken, so
        // what the move displaced afresh is cleared first: the state comes back whole.
        clearLevelDisplacement(shape);
        DisplacementSnapshot* stored = displacementSnapshots.data[i];
        stored->restore(nullptr);
        stored->clear();
        delete stored;
        displacementSnapshots.data[i] = current;
    }
}

bool URmovePoints::undo()
{
    LevelVertexFinder finder;
    for (SavedPoint* saved : savedPoints) {
        Vertex* v = saved->vertex;
        if (saved->level == layoutCornerLevel)
            continue;
        if (saved->level == layoutHeldLevel) {
            TextureProxy* layout = layoutOf(saved->shape, false);
            v = layout ? &meshPoints[saved->member](*layout) : nullptr;
        } else if (saved->place >= 0 && saved->place < levelPlaces.count) {
            v = finder.find(levelPlaces.data[saved->place]);
            if (v && v->stencil().count > 0)
                v->ensureDisplacement();
        } else if (saved->level > 0) {
            InnerShape* mesh =
                saved->level <= saved->shape->highestLevel() ? saved->shape->levelMesh(saved->level) : nullptr;
            v = mesh && mesh != saved->shape ? &meshPoints[saved->member](*mesh) : nullptr;
        } else if (saved->shape) {
            const PointerArray<Vertex>& vertices = saved->shape->vertices;
            v = saved->index >= 0 && saved->index < vertices.count ? vertices.data[saved->index] : nullptr;
        }
        if (!v)
            continue;
        if (v->displacement && v->stencil().count > 0) {
            // A level vertex follows its stencil: the sculpted offset is what moved.
            FloatTriple& d = *v->displacement;
            swapValue(d.x, saved->x);
            swapValue(d.y, saved->y);
            swapValue(d.z, saved->z);
            v->set(InnerShape::stencilPosition(*v) + Point3D(d));
        } else {
            swapValue(v->x, saved->x);
            swapValue(v->y, saved->y);
            swapValue(v->z, saved->z);
        }
    }
    swapLayoutCorners();
    swapDisplacement();
    // A layout's moved points are texture coordinates of its source: written back, unless
    // the source changed since the layout was built (an undone UV command's record put the
    // source's coordinates back without the layout): the layout's points are then not the
    // source's, and only the corners above changed.
    for (Shape* source : layoutSources) {
        if (TextureProxy* layout = layoutOf(source, true)) {
            layout->applyUVsToSource();
            layout->refresh(true, true, -1);
        } else if (source->hasMode(ModeShowTextures) && source->shapeKind() == 1) {
            source->propagateUVsToLevels();
        }
    }
    for (Shape* shape : shapes)
        shape->refresh(true, true, -1);
    return true;
}
