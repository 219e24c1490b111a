// The undo records around one small edit of a large mesh. The geometry record copies the
// whole shape when it is made, so construction follows the mesh size; its commit keeps only
// the differences, so what it holds in the history afterwards must be the same few objects
// at every size. The move record matches its points to shapes and partners by stamps, so
// its construction must grow linearly with points and vertices.
#include "BenchHeld.h"
#include "ColdCaches.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URmovePoints.h"
#include "Shapes/Shape.h"
#include "support/HandEdits.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

int facesInUse() { return int(Face::facePool.inUseCount()); }
int edgesInUse() { return int(Edge::edgePool.inUseCount()); }
int verticesInUse() { return int(Vertex::vertexPool.inUseCount()); }

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A near-square grid of about n quads, as a shape.
Shape* quadGridShape(int64_t n)
{
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    Shape* shape = new Shape;
    buildGrid(*shape, cols, rows);
    return shape;
}

// Record, spin one interior edge, commit; then undo and drop the record so every round
// starts from the same mesh. Timed: construction and commit.
void BM_ChangeGeometryAroundSpin(benchmark::State& state)
{
    Shape* shape = quadGridShape(state.range(0));
    Edge* edge = shape->faces[shape->faces.count / 2]->corners[1].edge;
    double construct = 0.0, commit = 0.0;
    int heldFaces = 0, heldEdges = 0, heldVertices = 0;
    for (auto _ : state) {
        const int faces = facesInUse(), edges = edgesInUse(), vertices = verticesInUse();
        auto start = std::chrono::steady_clock::now();
        auto* record = new URChangeGeometry(shape, true);
        construct += millisecondsSince(start);
        state.PauseTiming();
        if (!spinEdgeByHand(*shape, edge))
            state.SkipWithError("the edge could not be spun");
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        record->commit();
        commit += millisecondsSince(start);
        state.PauseTiming();
        heldFaces = facesInUse() - faces;
        heldEdges = edgesInUse() - edges;
        heldVertices = verticesInUse() - vertices;
        record->undo();
        delete record;
        state.ResumeTiming();
    }
    if (!checkMeshInvariants(*shape).empty())
        state.SkipWithError("the record left an unsound mesh");
    const double rounds = double(state.iterations());
    state.counters["construct_ms"] = construct / rounds;
    state.counters["commit_ms"] = commit / rounds;
    state.counters["held_faces"] = heldFaces;
    state.counters["held_edges"] = heldEdges;
    state.counters["held_vertices"] = heldVertices;
    state.SetComplexityN(shape->faces.count);
    shape->recycle();
}
BENCHMARK(BM_ChangeGeometryAroundSpin)->Arg(caseSize(100000, 10000))->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));

// Points: every tenth vertex of a grid of about n vertices mirrored across its middle
// column, with partners.
Shape* mirroredGridPoints(int64_t n, bool numbered, GrowArray<Vertex*>& points)
{
    const int side = int(std::sqrt(double(n)));
    Shape* shape = new Shape;
    buildGrid(*shape, side - 1, side - 1, false);
    if (numbered)
        shape->renumberElements();
    for (int j = 0; j < side; j++)
        for (int i = 0; i < side; i++) {
            Vertex* v = shape->vertices[j * side + i];
            v->partner = shape->vertices[j * side + (side - 1 - i)];
        }
    for (int k = 0; k < shape->vertices.count; k += 10)
        points.append(shape->vertices[k]);
    return shape;
}

// Numbered, as every topology rebuild leaves a shape, the record finds each point's place by
// its index; unnumbered, by a pass over the shape's vertices.
// Cold: each round starts with the caches emptied, as the larger size always does.
void movePointsWithPartners(benchmark::State& state, bool numbered, bool cold)
{
    GrowArray<Vertex*> points;
    Shape* shape = mirroredGridPoints(state.range(0), numbered, points);
    GrowArray<Shape*> shapes;
    shapes.append(shape);
    URmovePoints* record = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        delete record;
        if (cold)
            evictCaches();
        state.ResumeTiming();
        record = new URmovePoints(points, shapes, true, false);
        benchmark::DoNotOptimize(record->savedPoints.data);
    }
    delete record;
    state.counters["points"] = points.count;
    state.SetComplexityN(shape->vertices.count);
    shape->recycle();
}

// The yardstick of the move record: the same points read once (position and partner), then
// their partners once (position), and nothing else: what any record of them must fetch.
void movePointsReadOnly(benchmark::State& state, bool cold)
{
    GrowArray<Vertex*> points;
    Shape* shape = mirroredGridPoints(state.range(0), true, points);
    GrowArray<const Vertex*> partners;
    partners.reserveExactly(points.count);
    partners.count = points.count;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
        }
        float sum = 0.0f;
        for (int i = 0; i < points.count; i++) {
            const Vertex* p = points.data[i];
            sum += p->x + p->y + p->z;
            partners.data[i] = p->partner;
        }
        for (const Vertex* q : partners)
            sum += q->x + q->y + q->z;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = points.count;
    state.SetComplexityN(shape->vertices.count);
    shape->recycle();
}
void BM_MovePointsReadOnly(benchmark::State& state) { movePointsReadOnly(state, false); }
void BM_MovePointsReadOnlyCold(benchmark::State& state) { movePointsReadOnly(state, true); }
// 100k and 1M vertices: the larger well beyond the last-level cache.
void moveSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK(BM_MovePointsReadOnly)->Apply(moveSizes);
BENCHMARK(BM_MovePointsReadOnlyCold)->Apply(moveSizes);

void BM_MovePointsWithPartners(benchmark::State& state) { movePointsWithPartners(state, true, false); }
void BM_MovePointsWithPartnersUnnumbered(benchmark::State& state) { movePointsWithPartners(state, false, false); }
void BM_MovePointsWithPartnersCold(benchmark::State& state) { movePointsWithPartners(state, true, true); }
void BM_MovePointsWithPartnersUnnumberedCold(benchmark::State& state) { movePointsWithPartners(state, false, true); }

BENCHMARK(BM_MovePointsWithPartners)->Apply(moveSizes);
BENCHMARK(BM_MovePointsWithPartnersUnnumbered)->Apply(moveSizes);
BENCHMARK(BM_MovePointsWithPartnersUnnumberedCold)->Apply(moveSizes);
BENCHMARK(BM_MovePointsWithPartnersCold)->Apply(moveSizes);

} // namespace
