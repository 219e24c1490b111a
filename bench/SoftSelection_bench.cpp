// One soft-selection computation on a 1000 x 1000-vertex grid, seeds a central block of 1k or
// 10k vertices, radius 10 or 200 grid spacings, both types (targets at 10k seeds: radius 10
// spherical under 50 ms and surface under 100 ms; radius 200 under 300 and 800 ms). The
// computation includes handing the weighted vertices to the manipulation frame.
//
// Beside them the same distances by two libraries: spherical by a nanoflann k-d tree over
// the seeds with a radius query per vertex that keeps the nearest seed, surface by
// Boost.Graph's Dijkstra from all seeds over the grid's edges, cut off at the same distance
// (radius plus the longest edge).
#include "BenchHeld.h"
#include "Base/Edge.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#if __has_include(<nanoflann.hpp>) && __has_include(<boost/graph/dijkstra_shortest_paths.hpp>)
#define TARN_SOFT_SELECTION_PEERS 1
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <nanoflann.hpp>
#endif

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const int side = caseSize(1000, 120);

// The grid and its seed blocks, made once a case.
struct GridScene {
    std::unique_ptr<DispatchScene> scene{new DispatchScene};
    Shape* grid = new Shape;

    GridScene()
    {
        scene->application.buildPreferences();
        buildGrid(*grid, side - 1, side - 1);
        scene->objects.addShape(grid);
        scene->selection.setSelectionMode(0);
    }

    // A square block of about count vertices around the centre.
    std::vector<Vertex*> block(int count) const
    {
        const int b = int(std::lround(std::sqrt(double(count))));
        const int lo = side / 2 - b / 2;
        std::vector<Vertex*> seeds;
        for (int j = lo; j < lo + b; j++)
            for (int i = lo; i < lo + b; i++)
                seeds.push_back(grid->vertices[j * side + i]);
        return seeds;
    }

    static GridScene& get()
    {
        static GridScene* made = nullptr;
        return heldForCase(made, [] { return new GridScene; });
    }
};

void BM_SoftSelection(benchmark::State& state)
{
    GridScene& g = GridScene::get();
    SceneSelectionManager& sel = g.scene->selection;
    const int seedCount = int(state.range(0));
    const float radius = float(state.range(1));
    const int type = int(state.range(2));
    *g.scene->application.getIntOptionPointer(161, "Type") = type;
    *g.scene->application.getFloatOptionPointer(161, "Radius") = radius;
    *g.scene->application.getFloatOptionPointer(161, "Falloff") = 1.0f;
    sel.deselectAll();
    for (Vertex* v : g.block(seedCount))
        v->setSelected(true);
    sel.notifySelectionChanged(true);
    const int seeds = sel.selectedVertices.count;
    int weighted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sel.selectedVertices.count = seeds;
        g.scene->tools.shapeAdjuster->setVertexSelection(sel.selectedVertices, sel.editableShapes, false);
        state.ResumeTiming();
        sel.computeSoftSelection();
        // The seeds and the vertices the run weighed beside them.
        weighted = sel.selectedVertices.count + sel.softSelectedVertices.count;
    }
    state.counters["seeds"] = seeds;
    state.counters["weighted"] = weighted;
    sel.selectedVertices.count = seeds;
    sel.deselectAll();
}

#ifdef TARN_SOFT_SELECTION_PEERS
// ---- nanoflann: the nearest seed within the radius, per vertex

struct SeedCloud {
    std::vector<float> xyz;
    size_t kdtree_get_point_count() const { return xyz.size() / 3; }
    float kdtree_get_pt(size_t i, size_t d) const { return xyz[i * 3 + d]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const
    {
        return false;
    }
};

// A radius search that keeps only the nearest point found: it narrows as it finds closer ones.
struct NearestWithin {
    float best;
    size_t index = size_t(-1);
    explicit NearestWithin(float squaredRadius) : best(squaredRadius) {}
    size_t size() const { return index == size_t(-1) ? 0 : 1; }
    bool full() const { return true; }
    bool addPoint(float dist, size_t i)
    {
        if (dist < best) {
            best = dist;
            index = i;
        }
        return true;
    }
    float worstDist() const { return best; }
};

using SeedTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, SeedCloud>, SeedCloud, 3>;

void BM_SphericalNanoflann(benchmark::State& state)
{
    GridScene& g = GridScene::get();
    const float radius = float(state.range(1));
    const std::vector<Vertex*> seeds = g.block(int(state.range(0)));
    int weighted = 0;
    for (auto _ : state) {
        SeedCloud cloud;
        for (Vertex* s : seeds) {
            cloud.xyz.push_back(s->x);
            cloud.xyz.push_back(s->y);
            cloud.xyz.push_back(s->z);
        }
        SeedTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        std::vector<float> D(size_t(g.grid->vertices.count), -1.0f);
        weighted = 0;
        for (int j = 0; j < g.grid->vertices.count; j++) {
            const Vertex* v = g.grid->vertices[j];
            const float q[3] = {v->x, v->y, v->z};
            NearestWithin result(radius * radius);
            tree.findNeighbors(result, q, nanoflann::SearchParams());
            if (result.size()) {
                D[size_t(j)] = std::sqrt(result.best);
                weighted++;
            }
        }
        benchmark::DoNotOptimize(D.data());
    }
    state.counters["weighted"] = weighted;
}

// ---- Boost.Graph: Dijkstra from every seed over the edges, cut off

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

struct CutOff {};

struct StopBeyond : boost::default_dijkstra_visitor {
    const std::vector<float>* distances;
    float limit;
    template <class V, class G>
    void examine_vertex(V u, const G&)
    {
        if (!((*distances)[u] < limit))
            throw CutOff();
    }
};

void BM_SurfaceBoostDijkstra(benchmark::State& state)
{
    GridScene& g = GridScene::get();
    const float radius = float(state.range(1));
    const std::vector<Vertex*> seeds = g.block(int(state.range(0)));
    // The graph of the grid's edges plus one source joined to every seed, made once a case.
    static std::unique_ptr<Graph> graph;
    static float longest = 0.0f;
    const int n = g.grid->vertices.count;
    if (!graph) {
        releaseWhenCaseEnds([] { graph.reset(); });
        g.grid->renumberElements();
        graph.reset(new Graph(size_t(n + 1)));
        for (Edge* e : g.grid->edges) {
            const float length = SceneSelectionManager::pointDistance(*e->end1, *e->end2);
            longest = std::max(longest, length);
            boost::add_edge(size_t(e->end1->index), size_t(e->end2->index), length, *graph);
        }
    }
    g.grid->renumberElements();
    int weighted = 0;
    for (auto _ : state) {
        for (Vertex* s : seeds)
            boost::add_edge(size_t(n), size_t(s->index), 0.0f, *graph);
        std::vector<float> D(size_t(n + 1), std::numeric_limits<float>::max());
        StopBeyond visitor;
        visitor.distances = &D;
        visitor.limit = radius + longest;
        try {
            boost::dijkstra_shortest_paths(
                *graph, size_t(n),
                boost::distance_map(boost::make_iterator_property_map(D.begin(), boost::get(boost::vertex_index, *graph)))
                    .visitor(visitor));
        } catch (const CutOff&) {
        }
        weighted = 0;
        for (int j = 0; j < n; j++)
            weighted += D[size_t(j)] < radius;
        boost::clear_vertex(size_t(n), *graph);
        benchmark::DoNotOptimize(D.data());
    }
    state.counters["weighted"] = weighted;
}

#endif

// seeds, radius, type (0 spherical, 1 surface)
void cases(benchmark::internal::Benchmark* b)
{
    for (int seeds : {1000, 10000})
        for (int radius : {10, 200})
            for (int type : {0, 1})
                b->Args({seeds, radius, type});
}

void peerCases(benchmark::internal::Benchmark* b)
{
    for (int seeds : {1000, 10000})
        for (int radius : {10, 200})
            b->Args({seeds, radius});
}

BENCHMARK(BM_SoftSelection)->Apply(cases)->Unit(benchmark::kMillisecond)->MinTime(caseMinTime(0.5));
#ifdef TARN_SOFT_SELECTION_PEERS
BENCHMARK(BM_SphericalNanoflann)->Apply(peerCases)->Unit(benchmark::kMillisecond)->MinTime(caseMinTime(0.5));
BENCHMARK(BM_SurfaceBoostDijkstra)->Apply(peerCases)->Unit(benchmark::kMillisecond)->MinTime(caseMinTime(0.5));
#endif

} // namespace
