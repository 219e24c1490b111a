// The cost of deriving edges from faces: the finishing pass of a mesh assembled from faces
// (primitives, file readers) and the rebuild after an edit touched one face. Both must grow
// linearly with the mesh, also around a vertex of very high valence whichever way its edges
// run; the reported complexity shows it.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

// A near-square grid of about n quads.
void buildQuads(InnerShape& mesh, int64_t n, bool finish)
{
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    buildGrid(mesh, cols, rows, finish);
}

void BM_FinishTopology(benchmark::State& state)
{
    InnerShape mesh;
    // Built finished, so the edge pool already holds what every round takes again.
    buildQuads(mesh, state.range(0), true);
    for (auto _ : state) {
        state.PauseTiming();
        stripEdges(mesh); // a mesh of faces alone, as a reader hands it over
        state.ResumeTiming();
        mesh.finishTopology();
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("finishTopology left an unsound mesh");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK(BM_FinishTopology)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One face given a new ring (its corners lose their edges, as an edit leaves them), then
// the rebuild: new edges for that face's corners, merged into the existing ones.
void BM_RebuildEdgesAfterOneFace(benchmark::State& state)
{
    InnerShape mesh;
    buildQuads(mesh, state.range(0), true);
    Face* edited = mesh.faces[mesh.faces.count / 2];
    for (auto _ : state) {
        for (FaceCorner& c : edited->corners)
            c.edge = nullptr;
        mesh.rebuildEdges(false);
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("rebuildEdges left an unsound mesh");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK(BM_RebuildEdgesAfterOneFace)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A closed fan of n triangles around one centre vertex (a cone cap, a pole of a sphere).
// With spokesFromCentre the first face to use a spoke runs it centre first, so the centre
// is the first end of every spoke edge; otherwise every spoke starts at its rim vertex.
void buildFan(InnerShape& mesh, int64_t n, bool spokesFromCentre)
{
    Vertex* centre = addVertex(mesh, 0.0f, 0.0f, 1.0f);
    mesh.vertices.reserve(int(n) + 1);
    for (int64_t k = 0; k < n; k++) {
        const double angle = 2.0 * M_PI * double(k) / double(n);
        addVertex(mesh, float(std::cos(angle)), float(std::sin(angle)), 0.0f);
    }
    mesh.faces.reserve(int(n));
    for (int64_t k = 0; k < n; k++) {
        Vertex* a = mesh.vertices.data[1 + k];
        Vertex* b = mesh.vertices.data[1 + (k + 1) % n];
        // Face k meets spoke b first: centre, b, a runs it centre to rim; centre, a, b
        // runs it rim to centre (b, then back to the centre).
        if (spokesFromCentre)
            addFace(mesh, {centre, b, a});
        else
            addFace(mesh, {centre, a, b});
    }
}

// Two joined poles of about n edges each: a closed fan of n triangles round pole P whose
// rim runs through pole Q, and an open fan of n triangles round Q on the far side of P's
// rim, between Q's two rim neighbours. The edge P-Q is looked up between two chains of n.
//
//        b1 b2 ... bn           Q's fan: (Q, b(k+1), b(k)) from a1 round to a(n-1)
//     a1 ------Q------ a(n-1)
//          \   |   /           P's fan: (P, a(k), a(k+1)), a0 = Q
//              P
void buildTwoPoles(InnerShape& mesh, int64_t n)
{
    Vertex* p = addVertex(mesh, 0.0f, 0.0f, 1.0f);
    mesh.vertices.reserve(int(2 * n) + 2);
    GrowArray<Vertex*> rim;
    rim.reserve(int(n));
    for (int64_t k = 0; k < n; k++) {
        const double angle = 2.0 * M_PI * double(k) / double(n);
        rim.append(addVertex(mesh, float(std::cos(angle)), float(std::sin(angle)), 0.0f));
    }
    Vertex* q = rim.data[0];
    GrowArray<Vertex*> arc; // round Q, outside P's rim, from rim 1 to rim n - 1
    arc.reserve(int(n) + 1);
    arc.append(rim.data[1]);
    for (int64_t k = 1; k < n; k++) {
        const double angle = M_PI * double(k) / double(n) - 0.5 * M_PI;
        arc.append(addVertex(mesh, 1.0f + 0.5f * float(std::cos(angle)), 0.5f * float(std::sin(angle)), 0.0f));
    }
    arc.append(rim.data[n - 1]);
    mesh.faces.reserve(int(2 * n));
    for (int64_t k = 0; k < n; k++)
        addFace(mesh, {p, rim.data[k], rim.data[(k + 1) % n]});
    for (int k = 0; k + 1 < arc.count; k++)
        addFace(mesh, {q, arc.data[k + 1], arc.data[k]});
}

// Builds the mesh of a fan benchmark: 0 spokes from the centre, 1 from the rim, 2 two
// joined poles.
void buildFanCase(InnerShape& mesh, int64_t n, int shape)
{
    if (shape == 2)
        buildTwoPoles(mesh, n);
    else
        buildFan(mesh, n, shape == 0);
}

// 10k to 80k triangles round the pole (or each pole), timed in milliseconds.
void fanSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_FinishTopologyFan(benchmark::State& state, int shape)
{
    InnerShape mesh;
    buildFanCase(mesh, state.range(0), shape);
    mesh.finishTopology();
    for (auto _ : state) {
        state.PauseTiming();
        stripEdges(mesh);
        state.ResumeTiming();
        mesh.finishTopology();
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("finishTopology left an unsound fan");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK_CAPTURE(BM_FinishTopologyFan, spokesFromCentre, 0)
    ->Apply(fanSizes);
BENCHMARK_CAPTURE(BM_FinishTopologyFan, spokesFromRim, 1)
    ->Apply(fanSizes);
// Two joined poles of 10k to 80k edges each (the floor: 40k under 1 ms more than one fan).
BENCHMARK_CAPTURE(BM_FinishTopologyFan, twoJoinedPoles, 2)
    ->Apply(fanSizes);

// The rebuild after one face of the fan was edited: every kept edge and every corner is
// looked up once.
void BM_RebuildEdgesFan(benchmark::State& state, int shape)
{
    InnerShape mesh;
    buildFanCase(mesh, state.range(0), shape);
    mesh.finishTopology();
    // Of the two poles, a face on the edge between them.
    Face* edited = mesh.faces[shape == 2 ? 0 : mesh.faces.count / 2];
    for (auto _ : state) {
        for (FaceCorner& c : edited->corners)
            c.edge = nullptr;
        mesh.rebuildEdges(false);
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("rebuildEdges left an unsound fan");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK_CAPTURE(BM_RebuildEdgesFan, spokesFromCentre, 0)
    ->Apply(fanSizes);
BENCHMARK_CAPTURE(BM_RebuildEdgesFan, spokesFromRim, 1)
    ->Apply(fanSizes);
// Two joined poles of 10k to 80k edges each (the floor: 40k under 1 ms more than one fan).
BENCHMARK_CAPTURE(BM_RebuildEdgesFan, twoJoinedPoles, 2)
    ->Apply(fanSizes);

} // namespace
