// Picking the hidden sides to dissolve: the faces joined so far form regions, each kept
// as its boundary ring (the vertex after each vertex). A side joins two regions only when
// they are different, run along it in opposite directions, and share no vertex but its
// two ends; then the joined boundary is again one simple ring:
//   A  ... u -> v ...        B  ... v -> u -> b1 ... bk -> v
//   joined  ... u -> b1 ... bk -> v ...
#include "Files/HiddenSideJoin.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Ring = std::unordered_map<const Vertex*, const Vertex*>;

bool runs(const Ring& ring, const Vertex* from, const Vertex* to)
{
    const auto it = ring.find(from);
    return it != ring.end() && it->second == to;
}

} // namespace

GrowArray<Edge*> joinableHiddenEdges(InnerShape& mesh, const GrowArray<Edge*>& candidates)
{
    GrowArray<Edge*> picked;
    const int n = mesh.faces.count;
    std::vector<int> parent(std::size_t(n), -1);
    std::vector<Ring> rings(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) {
        Face* face = mesh.faces[i];
        face->mark = i;
        const GrowArray<FaceCorner>& corners = face->corners;
        Ring& ring = rings[std::size_t(i)];
        for (int k = 0; k < corners.count; k++)
            ring[corners[k].vertex] = corners[(k + 1) % corners.count].vertex;
        // A ring through a vertex twice, or a face with holes, is no simple polygon to
        // start from: it joins nothing.
        if (int(ring.size()) == corners.count && face->holes.count == 0)
            parent[std::size_t(i)] = i;
    }
    auto find = [&](int i) {
        while (parent[std::size_t(i)] != i) {
            parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
            i = parent[std::size_t(i)];
        }
        return i;
    };
    auto usable = [&](const Face* f) {
        return f->mark >= 0 && f->mark < n && mesh.faces[f->mark] == f && parent[std::size_t(f->mark)] >= 0;
    };
    for (Edge* e : candidates) {
        if (!e || e->faces.count != 2 || !usable(e->faces[0]) || !usable(e->faces[1]))
            continue;
        int a = find(e->faces[0]->mark);
        int b = find(e->faces[1]->mark);
        if (a == b)
            continue;
        const Vertex* u = e->end1;
        const Vertex* v = e->end2;
        if (runs(rings[std::size_t(a)], v, u))
            std::swap(u, v);
        // A runs u to v; B must run v to u, or one of the faces is turned over.
        if (!runs(rings[std::size_t(a)], u, v) || !runs(rings[std::size_t(b)], v, u))
            continue;
        if (rings[std::size_t(a)].size() < rings[std::size_t(b)].size()) {
            // The larger region takes the smaller one's ring in.
            std::swap(a, b);
            std::swap(u, v);
        }
        Ring& into = rings[std::size_t(a)];
        Ring& from = rings[std::size_t(b)];
        bool shared = false;
        for (const auto& step : from)
            if (step.first != u && step.first != v && into.count(step.first)) {
                shared = true;
                break;
            }
        if (shared)
            continue;
        // into runs u to v and from v to u (the roles swapped or not): u now goes on
        // along from's path, which ends at v; v keeps its step in into.
        const Vertex* afterU = from.at(u);
        for (const auto& step : from)
            if (step.first != u && step.first != v)
                into[step.first] = step.second;
        into[u] = afterU;
        Ring().swap(from);
        parent[std::size_t(b)] = a;
        picked.append(e);
    }
    return picked;
}
