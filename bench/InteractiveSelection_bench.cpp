// The costs of selecting by mouse that a user feels, headless (picks scripted):
// - one paint-drag event on 100k faces with 1% selected: the pick's 10 x 10 px worth of
//   faces added and the selection announced (target: under 16 ms);
// - Select Path corner to corner on a 707 x 707 quad grid (about 1M edges), vertex and edge
//   path with the announcements (target: under 100 ms), beside Boost.Graph's
//   breadth_first_search building its own adjacency inside the timing (the walk within 3x);
// - the lasso test of a release over a 1000 x 1000-vertex grid filling the view:
//   projection, rows and spans for every candidate (target: under 50 ms), beside
//   Boost.Geometry's within on the same points, and the whole release with its add and
//   announcement (target: under 500 ms; here without the GL pick re-render).
#include "BenchHeld.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedPicker.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

#include <cmath>
#include <vector>

namespace {

void paintDragEvent(benchmark::State& state)
{
    SceneFixture scene;
    Shape* shape = new Shape;
    buildGrid(*shape, 316, 316);
    scene.objects.addShape(shape);
    scene.selection.setSelectionMode(2);
    for (int i = 0; i < shape->faces.count; i += 100)
        shape->faces[i]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // What a 10 x 10 pixel pick of a view filled by the grid finds: a few faces and the object.
    ScriptedPicker picker;
    picker.selection = &scene.selection;
    picker.scriptElements = true;
    for (int i = 0; i < 4; i++) {
        picker.elements.append(shape);
        picker.elements.append(shape->faces[50000 + i]);
    }
    scene.selection.picker = &picker;
    scene.selection.dragSelectionStyle = 1;
    scene.selection.dragOperation = 2;
    int x = 0;
    for (auto _ : state) {
        scene.selection.mouseDrag(x % 700, 10);
        x += 10;
    }
    state.counters["faces"] = shape->faces.count;
    scene.objects.clearScene();
}
BENCHMARK(paintDragEvent)->Unit(benchmark::kMillisecond);

void selectPathOnGrid(benchmark::State& state)
{
    const bool edges = state.range(0) != 0;
    const int n = caseSize(707, 100);
    SceneFixture scene;
    Shape* shape = new Shape;
    buildGrid(*shape, n, n);
    scene.objects.addShape(shape);
    scene.selection.setSelectionMode(edges ? 1 : 0);
    Vertex* first = shape->vertices[0];
    Vertex* last = shape->vertices[shape->vertices.count - 1];
    Edge* firstEdge = nullptr;
    Edge* lastEdge = nullptr;
    for (Edge* e : shape->edges) {
        if (e->hasEnd(first) && !firstEdge)
            firstEdge = e;
        if (e->hasEnd(last))
            lastEdge = e;
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.selection.deselectAll();
        if (edges) {
            firstEdge->setSelected(true);
            scene.selection.notifySelectionChanged(true);
            lastEdge->setSelected(true);
        } else {
            first->setSelected(true);
            scene.selection.notifySelectionChanged(true);
            last->setSelected(true);
        }
        scene.selection.notifySelectionChanged(true);
        state.ResumeTiming();
        scene.selection.selectPath();
    }
    state.counters["edges"] = shape->edges.count;
    scene.objects.clearScene();
}
BENCHMARK(selectPathOnGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void boostBreadthFirstOnGrid(benchmark::State& state)
{
    const int n = caseSize(707, 100);
    Shape* shape = new Shape;
    buildGrid(*shape, n, n);
    shape->numberVertexMarks();
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    for (auto _ : state) {
        Graph graph(size_t(shape->vertices.count));
        for (Edge* e : shape->edges)
            boost::add_edge(size_t(e->end1->mark), size_t(e->end2->mark), graph);
        std::vector<size_t> parent(size_t(shape->vertices.count));
        auto recorder = boost::record_predecessors(parent.data(), boost::on_tree_edge());
        boost::breadth_first_search(graph, boost::vertex(0, graph),
                                    boost::visitor(boost::make_bfs_visitor(recorder)));
        benchmark::DoNotOptimize(parent.data());
    }
    state.counters["edges"] = shape->edges.count;
    shape->recycle();
}
BENCHMARK(boostBreadthFirstOnGrid)->Unit(benchmark::kMillisecond);

// A lasso round the view: a 64-gon (no two neighbours on one row) filling 1000 x 1000 px.
void appendLasso(GrowArray<int>& points)
{
    for (int k = 0; k < 64; k++) {
        const double a = 2.0 * M_PI * k / 64.0 + 0.01;
        points.append(int(500 + 498 * std::cos(a)));
        points.append(int(500 + 498 * std::sin(a)));
    }
}

// Arg 0: the lasso test alone (candidates, projection, rows, spans, stamps; no operation
// applied). Arg 2: the whole release, adding what is inside and announcing it.
void lassoTestOnGrid(benchmark::State& state)
{
    const int operation = int(state.range(0));
    SceneFixture scene;
    Shape* shape = new Shape;
    const int n = caseSize(999, 150);
    buildGrid(*shape, n, n);
    scene.objects.addShape(shape);
    scene.selection.setSelectionMode(0);
    ScriptedPicker picker;
    picker.selection = &scene.selection;
    picker.scale = 1.0f;
    picker.offsetX = picker.offsetY = 0.0f;
    picker.bounds[2] = picker.bounds[3] = 1000;
    // The candidates a through pick of the box gives: every vertex.
    picker.scriptElements = true;
    for (Vertex* v : shape->vertices)
        picker.elements.append(v);
    scene.selection.picker = &picker;
    for (auto _ : state) {
        state.PauseTiming();
        scene.selection.deselectAll();
        scene.selection.lassoPoints.clear();
        appendLasso(scene.selection.lassoPoints);
        scene.selection.selectThrough = true;
        state.ResumeTiming();
        scene.selection.selectInDragRegion(operation, true);
    }
    state.counters["vertices"] = shape->vertices.count;
    state.counters["selected"] = scene.selection.selectedVertices.count;
    scene.objects.clearScene();
}
BENCHMARK(lassoTestOnGrid)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void boostWithinOnGrid(benchmark::State& state)
{
    namespace bg = boost::geometry;
    using Point = bg::model::d2::point_xy<double>;
    Shape* shape = new Shape;
    buildGrid(*shape, 999, 999);
    GrowArray<int> lasso;
    appendLasso(lasso);
    bg::model::polygon<Point> polygon;
    for (int i = 0; i + 1 < lasso.count; i += 2)
        bg::append(polygon.outer(), Point(lasso[i], lasso[i + 1]));
    bg::correct(polygon);
    for (auto _ : state) {
        int inside = 0;
        for (Vertex* v : shape->vertices)
            inside += bg::within(Point(v->x, v->y), polygon);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["vertices"] = shape->vertices.count;
    shape->recycle();
}
BENCHMARK(boostWithinOnGrid)->Unit(benchmark::kMillisecond);

} // namespace
