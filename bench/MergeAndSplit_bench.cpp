// Welding points within a distance, and cutting on a large mesh. Pairwise welding must grow
// linearly with the points (a spatial grid, one compaction), and a small cut on a large mesh
// must cost no more than a few whole-mesh passes: connecting two vertices and a split loop
// around a ring of 1,000 edges are measured beside rebuildEdges of the same mesh.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/VertexPairTable.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace {

// A grid of about n vertices whose odd rows sit on the row before them: every vertex has a
// twin to weld and every odd row of faces collapses.
void buildGridWithDuplicatedRows(InnerShape& mesh, int64_t n)
{
    int cols = int(std::sqrt(double(n))) - 1;
    int rows = int(n / (cols + 1)) - 1;
    buildGrid(mesh, cols, rows, true);
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            mesh.vertices[j * (cols + 1) + i]->y = float(j / 2);
}

// The elements mergePoints took out of the mesh: out of it now, nothing else holds them, so
// they go back to their pools here (left alone, every round would keep its pool memory for
// the rest of the run).
template <class T>
void recycleDropped(const GrowArray<T*>& now, const GrowArray<T*>& before)
{
    const std::unordered_set<const T*> kept(now.data, now.data + now.count);
    for (T* x : before)
        if (!kept.count(x))
            x->recycle();
}

void BM_MergePointsPairwise(benchmark::State& state)
{
    int points = 0;
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        buildGridWithDuplicatedRows(*mesh, state.range(0));
        GrowArray<Vertex*> all = mesh->vertices;
        const GrowArray<Edge*> edgesBefore = mesh->edges;
        const GrowArray<Face*> facesBefore = mesh->faces;
        points = all.count;
        state.ResumeTiming();
        mesh->mergePoints(all, 0.01f);
        state.PauseTiming();
        sound = sound && mesh->vertices.count < points && checkMeshInvariants(*mesh).empty();
        recycleDropped(mesh->vertices, all);
        recycleDropped(mesh->edges, edgesBefore);
        recycleDropped(mesh->faces, facesBefore);
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("mergePoints left an unsound mesh");
    state.SetComplexityN(points);
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_MergePointsPairwise)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(caseIterations(3))
    ->Complexity(benchmark::oN);

// A tube of 1,000 segments by 1,000 rows: a million quads, each row a ring of 1,000 edges.
constexpr int kSegments = 1000;
constexpr int kRows = 1000;

InnerShape* buildMillionFaceTube()
{
    InnerShape* mesh = new InnerShape();
    buildCylinderStrip(*mesh, kSegments, kRows, true);
    return mesh;
}

Vertex* tubeVertex(InnerShape& mesh, int i, int j) { return mesh.vertices[j * kSegments + (i % kSegments)]; }

// What the cuts are measured against.
void BM_RebuildEdgesMillionFaces(benchmark::State& state)
{
    InnerShape* mesh = buildMillionFaceTube();
    for (auto _ : state)
        mesh->rebuildEdges(false);
    // The pair table's entries kept for the next rebuild (a million faces' are not).
    state.counters["spareTableMB"] = double(VertexPairTable::spareBytes()) / 1048576.0;
    mesh->recycle();
}
BENCHMARK(BM_RebuildEdgesMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

void BM_ConnectTwoVerticesMillionFaces(benchmark::State& state)
{
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = buildMillionFaceTube();
        GrowArray<Vertex*> pair;
        pair.append(tubeVertex(*mesh, 500, 500));
        pair.append(tubeVertex(*mesh, 501, 501));
        const int before = mesh->faces.count;
        state.ResumeTiming();
        mesh->connectVertices(pair);
        state.PauseTiming();
        sound = sound && mesh->faces.count == before + 1;
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("connectVertices did not cut the quad");
}
BENCHMARK(BM_ConnectTwoVerticesMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

void BM_SplitLoopAroundThousandEdgeRingMillionFaces(benchmark::State& state)
{
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = buildMillionFaceTube();
        // The edges between rows 500 and 501 of vertices, found in one pass (list positions).
        GrowArray<Edge*> ring;
        mesh->numberVertexMarks();
        for (Edge* e : mesh->edges) {
            const int a = e->end1->mark / kSegments, b = e->end2->mark / kSegments;
            if ((a == 500 && b == 501) || (a == 501 && b == 500))
                ring.append(e);
        }
        const int before = mesh->faces.count;
        GrowArray<Edge*> made;
        state.ResumeTiming();
        mesh->splitLoop(ring, &made, 1);
        state.PauseTiming();
        sound = sound && mesh->faces.count == before + kSegments && made.count == kSegments;
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("splitLoop did not cut the ring");
}
BENCHMARK(BM_SplitLoopAroundThousandEdgeRingMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

// A split loop across a symmetric mesh (live symmetry on): a 1,000-edge ring of a grid of
// 1,000 x 50 quads centred on the mirror plane. The links are updated once for the cut,
// not once per cut face.
void BM_SplitLoopThousandEdgeRingSymmetric(benchmark::State& state)
{
    const int cols = 999, rows = 50; // 1,000 edges across
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        buildMirroredGrid(*mesh, cols, rows);
        GrowArray<Edge*> ring;
        for (int i = 0; i <= cols; i++)
            ring.append(mesh->findEdge(mesh->vertices[25 * (cols + 1) + i], mesh->vertices[26 * (cols + 1) + i]));
        const int before = mesh->faces.count;
        GrowArray<Edge*> made;
        state.ResumeTiming();
        mesh->splitLoop(ring, &made, 1);
        state.PauseTiming();
        sound = sound && mesh->faces.count == before + cols && made.count == cols;
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("splitLoop did not cut the ring");
}
BENCHMARK(BM_SplitLoopThousandEdgeRingSymmetric)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

// Bridging two closed loops of n wire edges, listed in a random order: the grouping, the
// nearest pair and the band must grow linearly (or nearly) with n, 1,000 to 10,000.
void BM_BridgeTwoLoops(benchmark::State& state)
{
    const int n = int(state.range(0));
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        GrowArray<Edge*> work;
        for (int loop = 0; loop < 2; loop++) {
            const int first = mesh->vertices.count;
            for (int k = 0; k < n; k++) {
                const double angle = 2.0 * M_PI * double(k) / double(n);
                addVertex(*mesh, float(std::cos(angle)), float(std::sin(angle)), float(loop));
            }
            for (int k = 0; k < n; k++)
                work.append(addEdge(*mesh, mesh->vertices[first + k], mesh->vertices[first + (k + 1) % n]));
        }
        // A fixed shuffle, so every round bridges the same list.
        uint32_t seed = 48;
        for (int i = work.count - 1; i > 0; i--) {
            seed = seed * 1664525u + 1013904223u;
            work.swap(i, int(seed % uint32_t(i + 1)));
        }
        state.ResumeTiming();
        const bool built = mesh->bridgeEdges(work);
        state.PauseTiming();
        sound = sound && built && mesh->faces.count == n;
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("bridgeEdges did not close the band");
    state.SetComplexityN(n);
}
BENCHMARK(BM_BridgeTwoLoops)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
