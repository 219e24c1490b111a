// Closing holes along the edge list. holePolygon and appendPolygon each make passes over the
// whole mesh (a numbering of every edge, a search layer over every edge, the neighbourhood,
// the numbering and the normals of every face), so filling many holes one call at a time
// cost their number times the mesh. Here the search keeps, for every vertex, the edges at
// it, and walks out from the edge only; the faces go in through a PolygonBatch.
//
// The search gives holePolygon's answer exactly. holePolygon's layer L scans the whole edge
// list in order and takes, from each edge with one end reached in an earlier layer, the
// other end when it is not reached yet; every such edge starts at a vertex of layer L - 1
// (the first end of the edge for layer 0), since an edge from an older vertex would have
// been taken one layer before. So the edges at the last layer's vertices, in list order,
// are the only ones the scan can take, and they are taken in the same order.
#include "Mesh/FillHoles.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/AppendPolygons.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

class HoleSearch {
public:
    explicit HoleSearch(InnerShape& mesh) : mesh(mesh) { addEdges(0); }

    // The edges from position from on (appended since) join their ends' lists.
    void addEdges(int from)
    {
        for (int i = from; i < mesh.edges.count; i++) {
            const Edge* e = mesh.edges.data[i];
            // An edge missing an end is never walked.
            const int a = e->end1 && e->end2 ? idOf(e->end1) : -1;
            const int b = a >= 0 ? idOf(e->end2) : -1;
            ends.push_back({a, b});
            if (a < 0)
                continue;
            at[size_t(a)].push_back(i);
            if (b != a)
                at[size_t(b)].push_back(i);
        }
    }

    // holePolygon(edge at position start, limit, polygon).
    bool find(int start, int limit, GrowArray<Vertex*>& polygon)
    {
        polygon.count = 0;
        const Edge* edge = mesh.edges.data[start];
        const int a = ends[size_t(start)].first, b = ends[size_t(start)].second;
        // holePolygon finds nothing from an edge missing an end or joining a vertex to itself.
        if (a < 0 || a == b)
            return false;
        search++;
        reach(a, -1, -1);
        frontier.assign(1, a);
        int found = -1;
        for (int layer = 0; found < 0; layer++) {
            if (limit > 0 && layer + 2 > limit)
                return false;
            candidates.clear();
            for (int v : frontier)
                candidates.insert(candidates.end(), at[size_t(v)].begin(), at[size_t(v)].end());
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            next.clear();
            bool reachedAny = false;
            for (int i : candidates) {
                const Edge* e = mesh.edges.data[i];
                if (e == edge || e->faces.count > 1)
                    continue;
                const int p = ends[size_t(i)].first, q = ends[size_t(i)].second;
                int to;
                if (reachedBefore(p, layer) && !reached(q))
                    to = q;
                else if (reachedBefore(q, layer) && !reached(p))
                    to = p;
                else
                    continue;
                reachedAny = true;
                if (to == b) {
                    found = i;
                    break;
                }
                reach(to, i, layer);
                next.push_back(to);
            }
            if (found < 0 && !reachedAny)
                return false;
            frontier.swap(next);
        }

        // b, the way back, then a, with holePolygon's checks on the way.
        Vertex* const first = vertexOf[size_t(a)];
        Vertex* v = vertexOf[size_t(b)];
        int way = found;
        for (;;) {
            polygon.append(v);
            if (limit > 0 && polygon.count >= limit)
                return false;
            if (way < 0 || way >= mesh.edges.count || polygon.count > mesh.vertices.count + 1)
                return false;
            Vertex* after = InnerShape::otherEndOfEdge(mesh.edges.data[way], v);
            if (after == first)
                break;
            v = after;
            way = state[size_t(idOf(v))].way;
        }
        polygon.append(first);
        return true;
    }

private:
    struct State {
        int search = 0;
        int layer = -1;
        int way = -1;
    };

    int idOf(Vertex* v)
    {
        auto inserted = ids.emplace(v, int(vertexOf.size()));
        if (inserted.second) {
            vertexOf.push_back(v);
            at.emplace_back();
            state.emplace_back();
        }
        return inserted.first->second;
    }
    bool reached(int v) const { return state[size_t(v)].search == search; }
    bool reachedBefore(int v, int layer) const { return reached(v) && state[size_t(v)].layer != layer; }
    void reach(int v, int way, int layer) { state[size_t(v)] = {search, layer, way}; }

    InnerShape& mesh;
    std::unordered_map<const Vertex*, int> ids;
    std::vector<Vertex*> vertexOf;
    // By vertex: the positions of the edges at it, ascending.
    std::vector<std::vector<int>> at;
    std::vector<State> state;
    // By edge position: its ends' ids (-1, -1 when it misses one).
    std::vector<std::pair<int, int>> ends;
    int search = 0;
    std::vector<int> frontier, next, candidates;
};

// The calls themselves: a mirror ring may add vertices and faces anywhere in the lists.
void fillHolesOneByOne(InnerShape& mesh, int limit)
{
    PointerArray<Vertex> hole;
    while (mesh.edges.count > 0) {
        const int before = mesh.faces.count;
        for (int i = 0; i < mesh.edges.count; i++)
            if (mesh.edges[i]->faces.count < 2 && mesh.holePolygon(mesh.edges[i], limit, hole))
                mesh.InnerShape::appendPolygon(hole);
        if (mesh.faces.count == before)
            break;
    }
}

} // namespace

void fillHoles(InnerShape& mesh, int limit)
{
    if (mesh.isSymmetryOn()) {
        fillHolesOneByOne(mesh, limit);
        return;
    }
    HoleSearch search(mesh);
    // Until a face goes in the plain way the mesh may not be as the batch needs it.
    std::unique_ptr<PolygonBatch> batch;
    GrowArray<Vertex*> hole;
    while (mesh.edges.count > 0) {
        const int before = mesh.faces.count;
        for (int i = 0; i < mesh.edges.count; i++) {
            if (mesh.edges.data[i]->faces.count >= 2 || !search.find(i, limit, hole))
                continue;
            const int edgesBefore = mesh.edges.count;
            if (batch) {
                batch->append(hole);
            } else {
                const int facesBefore = mesh.faces.count;
                mesh.InnerShape::appendPolygon(hole);
                if (mesh.faces.count != facesBefore)
                    batch.reset(new PolygonBatch(mesh));
            }
            search.addEdges(edgesBefore);
        }
        if (mesh.faces.count == before)
            break;
    }
    if (batch)
        batch->finish();
}
