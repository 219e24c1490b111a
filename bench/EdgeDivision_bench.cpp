// Dividing every edge of a grid of quads, and dissolving the vertices that made again.
// Both must grow linearly with the mesh: no vertex-list search per split point, no
// edge-list search or list removal per dissolved vertex. The reported complexity shows it.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_set>

namespace {

// A near-square grid of about n quads.
void buildQuads(InnerShape& mesh, int64_t n)
{
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    buildGrid(mesh, cols, rows, true);
}

// One untimed division of a grid of the size measured, so that the pools already hold
// every element a timed round takes: the first touch of fresh pool memory is not the
// operation's cost.
void warmPools(int64_t n)
{
    InnerShape* mesh = new InnerShape();
    buildQuads(*mesh, n);
    GrowArray<Face*> all = mesh->faces;
    mesh->divideEdges(all, 1);
    mesh->recycle();
}

// The edges and faces an operation took out of the mesh: out of it now, nothing else holds
// them, so they go back to their pools here (left alone, every round would keep its pool
// memory for the rest of the run).
void recycleDropped(const InnerShape& mesh, const GrowArray<Edge*>& edgesBefore, const GrowArray<Face*>& facesBefore)
{
    const std::unordered_set<const Edge*> edges(mesh.edges.data, mesh.edges.data + mesh.edges.count);
    const std::unordered_set<const Face*> faces(mesh.faces.data, mesh.faces.data + mesh.faces.count);
    for (Edge* e : edgesBefore)
        if (!edges.count(e))
            e->recycle();
    for (Face* f : facesBefore)
        if (!faces.count(f))
            f->recycle();
}

void BM_DivideEdges(benchmark::State& state)
{
    int faces = 0;
    bool sound = true;
    warmPools(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape(); // pooled: goes back through recycle
        buildQuads(*mesh, state.range(0));
        GrowArray<Face*> all = mesh->faces;
        state.ResumeTiming();
        mesh->divideEdges(all, 1);
        state.PauseTiming();
        faces = mesh->faces.count;
        sound = sound && checkMeshInvariants(*mesh).empty();
        mesh->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("divideEdges left an unsound mesh");
    state.SetComplexityN(faces);
    state.SetItemsProcessed(state.iterations() * faces);
}
BENCHMARK(BM_DivideEdges)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DissolveMidEdgeVertices(benchmark::State& state)
{
    int faces = 0;
    bool sound = true;
    warmPools(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape(); // pooled: goes back through recycle
        buildQuads(*mesh, state.range(0));
        const int before = mesh->vertices.count;
        GrowArray<Face*> all = mesh->faces;
        mesh->divideEdges(all, 1);
        GrowArray<Vertex*> made;
        made.reserve(mesh->vertices.count - before);
        for (int i = before; i < mesh->vertices.count; i++)
            made.append(mesh->vertices[i]);
        const GrowArray<Edge*> edgesBefore = mesh->edges;
        const GrowArray<Face*> facesBefore = mesh->faces;
        state.ResumeTiming();
        mesh->dissolveSimpleVertices(made);
        state.PauseTiming();
        faces = mesh->faces.count;
        sound = sound && mesh->vertices.count == before && checkMeshInvariants(*mesh).empty();
        recycleDropped(*mesh, edgesBefore, facesBefore);
        mesh->recycle();
        for (Vertex* v : made) // out of the mesh now; nothing else holds them
            v->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("dissolveSimpleVertices left an unsound mesh");
    state.SetComplexityN(faces);
    state.SetItemsProcessed(state.iterations() * faces);
}
BENCHMARK(BM_DissolveMidEdgeVertices)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One face of n corners round a circle, every other corner dissolved: each vertex leaves
// a ring of thousands of corners, which must cost no scan of the ring per vertex.
void BM_DissolveCornersOfOneLargeFace(benchmark::State& state)
{
    const int n = int(state.range(0));
    bool sound = true;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        Face* face = addFace(*mesh, {});
        for (int k = 0; k < n; k++) {
            const double angle = 2.0 * M_PI * double(k) / double(n);
            face->appendVertex(addVertex(*mesh, float(std::cos(angle)), float(std::sin(angle)), 0.0f));
        }
        mesh->finishTopology();
        GrowArray<Vertex*> every;
        every.reserve(n / 2);
        for (int k = 1; k < n; k += 2)
            every.append(mesh->vertices[k]);
        const GrowArray<Edge*> edgesBefore = mesh->edges;
        const GrowArray<Face*> facesBefore = mesh->faces;
        state.ResumeTiming();
        mesh->dissolveSimpleVertices(every);
        state.PauseTiming();
        sound = sound && face->corners.count == n - every.count && checkMeshInvariants(*mesh).empty();
        recycleDropped(*mesh, edgesBefore, facesBefore);
        mesh->recycle();
        for (Vertex* v : every)
            v->recycle();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("dissolveSimpleVertices left an unsound face");
    state.SetComplexityN(n);
}
BENCHMARK(BM_DissolveCornersOfOneLargeFace)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
