#include "Shapes/LevelVertexPlaces.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <vector>

namespace {

// One level of one shape: which base face each level face descends from. A base face's
// children are consecutive in the level's face list, so the runs' first indices, sorted,
// answer by bisection.
struct LevelRuns {
    Shape* shape = nullptr;
    int level = 0;
    InnerShape* mesh = nullptr;
    // (first child index, face-map entry), by first child index.
    std::vector<std::pair<int, int>> runs;
    int stamp = 0;

    void build()
    {
        const SubdivisionLevel* r = shape->levels.record(level);
        const PointerArray<Face>& faces = mesh->faces;
        bool numbered = true;
        for (const FaceMapEntry& e : r->faceMap)
            if (e.child && !(e.child->index >= 0 && e.child->index < faces.count && faces.data[e.child->index] == e.child))
                numbered = false;
        // Indices name positions; a list edited without renumbering is renumbered once.
        if (!numbered)
            for (int k = 0; k < faces.count; k++)
                faces.data[k]->index = k;
        runs.reserve(size_t(r->faceMap.count));
        for (int k = 0; k < r->faceMap.count; k++)
            if (r->faceMap.data[k].child)
                runs.emplace_back(r->faceMap.data[k].child->index, k);
        if (!std::is_sorted(runs.begin(), runs.end()))
            std::sort(runs.begin(), runs.end());
    }

    // The base face a face of this level descends from; null when none does.
    Face* baseOf(const Face* f) const
    {
        const int at = f->index;
        auto it = std::upper_bound(runs.begin(), runs.end(), std::make_pair(at, 0x7fffffff));
        if (it == runs.begin())
            return nullptr;
        --it;
        const int k = it->second;
        if (at >= it->first + shape->levels.childFaceCount(k, level))
            return nullptr;
        return shape->levels.record(level)->faceMap.data[k].base;
    }

    bool holds(const Face* f) const
    {
        return f->index >= 0 && f->index < mesh->faces.count && mesh->faces.data[f->index] == f;
    }
};

struct Touched {
    int runs;
    Face* base;
};

} // namespace

void findLevelVertexPlaces(const GrowArray<Vertex*>& list, const GrowArray<Shape*>& shapes,
                           GrowArray<LevelVertexPlace>& places)
{
    // One allocation, every place default (a vertex on no level).
    places.reserveExactly(list.count);
    places.count = list.count;

    std::vector<LevelRuns> levels;
    for (Shape* shape : shapes)
        for (int level = 1; level <= shape->highestLevel(); level++) {
            InnerShape* mesh = shape->levelMesh(level);
            if (mesh && mesh != shape) {
                LevelRuns runs;
                runs.shape = shape;
                runs.level = level;
                runs.mesh = mesh;
                levels.push_back(std::move(runs));
            }
        }
    if (levels.empty())
        return;

    // A listed vertex carries its first list position in its tag (the region walks below
    // use the marks).
    for (int i = list.count - 1; i >= 0; i--)
        list.data[i]->tag = i;
    auto listed = [&list](const Vertex* v) { return v->tag >= 0 && v->tag < list.count && list.data[v->tag] == v; };

    // The base faces the vertices' first faces descend from, each once per level.
    std::vector<Touched> touched;
    int last = 0;
    for (const Vertex* v : list) {
        if (v->faces().count == 0)
            continue;
        Face* f = v->faces().data[0];
        if (!levels[size_t(last)].holds(f)) {
            last = -1;
            for (size_t t = 0; t < levels.size(); t++)
                if (levels[t].holds(f)) {
                    last = int(t);
                    break;
                }
            if (last < 0) {
                last = 0;
                continue;
            }
        }
        LevelRuns& runs = levels[size_t(last)];
        if (runs.stamp == 0) {
            runs.build();
            runs.stamp = getUniqueLargeInt();
        }
        Face* base = runs.baseOf(f);
        if (!base || base->mark == runs.stamp)
            continue;
        base->mark = runs.stamp;
        touched.push_back(Touched{last, base});
    }

    GrowArray<Vertex*> region;
    for (int group = 0; group < int(touched.size()); group++) {
        const Touched& t = touched[size_t(group)];
        const LevelRuns& runs = levels[size_t(t.runs)];
        region.count = 0;
        runs.shape->collectChildFaceVertices(t.base, runs.level, region);
        for (int i = 0; i < region.count; i++) {
            Vertex* u = region.data[i];
            if (!listed(u))
                continue;
            LevelVertexPlace& place = places.data[u->tag];
            if (place.shape)
                continue;
            place.shape = runs.shape;
            place.baseFace = t.base;
            place.level = runs.level;
            place.position = i;
            place.sides = t.base->corners.count;
            place.group = group;
        }
    }
    // A vertex listed twice takes the place of its first entry.
    for (int i = 0; i < list.count; i++)
        if (list.data[i]->tag != i)
            places.data[i] = places.data[list.data[i]->tag];
}

Vertex* LevelVertexFinder::find(const LevelVertexPlace& place)
{
    if (!place.shape || !place.baseFace)
        return nullptr;
    if (place.shape != shape || place.baseFace != face || place.level != level) {
        shape = place.shape;
        face = place.baseFace;
        level = place.level;
        region.count = 0;
        // The base face must still be one of the shape's faces, with its corner count.
        const PointerArray<Face>& faces = shape->faces;
        faceFound = (face->index >= 0 && face->index < faces.count && faces.data[face->index] == face) ||
                    faces.indexOf(face) >= 0;
        faceFound = faceFound && face->corners.count == place.sides && level <= shape->highestLevel();
        if (faceFound)
            shape->collectChildFaceVertices(face, level, region);
    }
    if (!faceFound || place.position < 0 || place.position >= region.count)
        return nullptr;
    return region.data[place.position];
}
