// Display refresh of a subdivision level of about 600,000 quads: the whole level after its
// cage moved, and the refresh of 100 dirty faces while a tool drags a few vertices.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The fixture grid of n × n quads, spaced out; vertex (i, j) is vertices[j * (n + 1) + i].
InnerShape* makeGrid(int n, float spacing)
{
    InnerShape* mesh = new InnerShape;
    buildGrid(*mesh, n, n);
    for (Vertex* v : mesh->vertices)
        v->scale(spacing, spacing, 1.0f);
    return mesh;
}

// The level: a fine grid of 2c × 2c quads over a coarse grid of c × c, each fine vertex with
// a stencil of the size subdivision gives it (4 entries for a face point, 6 for an edge
// point, 9 for a vertex point), weighted by the tensor-product masks.
struct LevelScene {
    const int coarseQuads = caseSize(388, 40); // 776² ≈ 602,000 fine quads (smoke: 6,400)
    InnerShape* coarse = nullptr;
    InnerShape* fine = nullptr;
    std::vector<Face*> scattered; // 100 faces anywhere on the level
    std::vector<Face*> block;     // a 10 × 10 patch, as under a brush

    LevelScene()
    {
        const int c = coarseQuads, n = 2 * c;
        coarse = makeGrid(c, 1.0f);
        fine = makeGrid(n, 0.5f);
        fine->setShadingMode(1);
        fine->setMode(ModeSubdividedQuads, true);
        auto coarseAt = [&](int i, int j) {
            i = std::max(0, std::min(c, i));
            j = std::max(0, std::min(c, j));
            return coarse->vertices.data[j * (c + 1) + i];
        };
        // 1D masks: an even fine index sits on a coarse vertex (1, 6, 1) / 8, an odd one
        // between two (1, 1) / 2.
        auto mask = [](int fineIndex, int* offsets, float* weights) {
            if (fineIndex % 2 == 0) {
                offsets[0] = fineIndex / 2 - 1, offsets[1] = fineIndex / 2, offsets[2] = fineIndex / 2 + 1;
                weights[0] = 0.125f, weights[1] = 0.75f, weights[2] = 0.125f;
                return 3;
            }
            offsets[0] = fineIndex / 2, offsets[1] = fineIndex / 2 + 1;
            weights[0] = 0.5f, weights[1] = 0.5f;
            return 2;
        };
        for (int j = 0; j <= n; j++) {
            int oj[3];
            float wj[3];
            int nj = mask(j, oj, wj);
            for (int i = 0; i <= n; i++) {
                int oi[3];
                float wi[3];
                int ni = mask(i, oi, wi);
                Vertex* v = fine->vertices.data[j * (n + 1) + i];
                v->stencilToEdit().reserve(ni * nj);
                for (int b = 0; b < nj; b++)
                    for (int a = 0; a < ni; a++) {
                        v->stencilToEdit().append(StencilEntry(coarseAt(oi[a], oj[b]), wi[a] * wj[b], 0));
                    }
            }
        }
        // Some sculpting.
        for (int k = 0; k < fine->vertices.count; k += 7)
            fine->vertices.data[k]->ensureDisplacement().set(0.0f, 0.0f, 0.01f);
        std::srand(7);
        for (int k = 0; k < 100; k++)
            scattered.push_back(fine->faces.data[std::rand() % fine->faces.count]);
        for (int j = 0; j < 10; j++)
            for (int i = 0; i < 10; i++)
                block.push_back(fine->faces.data[(n / 2 + j) * n + n / 2 + i]);
        fine->refresh(true, true, -1);
    }
    // Released when the case ends: the level first, its stencils name the cage's vertices.
    ~LevelScene()
    {
        fine->recycle();
        coarse->recycle();
    }
};

LevelScene& scene()
{
    static LevelScene* s = nullptr;
    return heldForCase(s, [] { return new LevelScene; });
}

void BM_RefreshLevelFull(benchmark::State& state)
{
    LevelScene& s = scene();
    for (auto _ : state) {
        s.coarse->vertices.data[1000]->z += 0.001f;
        s.fine->refresh(true, true, -1);
        benchmark::ClobberMemory();
    }
    state.counters["faces"] = double(s.fine->faces.count);
    state.SetItemsProcessed(state.iterations() * s.fine->faces.count);
}
BENCHMARK(BM_RefreshLevelFull)->Unit(benchmark::kMillisecond);

void BM_RefreshLevelNormalsOnly(benchmark::State& state)
{
    LevelScene& s = scene();
    for (auto _ : state) {
        s.fine->refresh(true, false, -1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * s.fine->faces.count);
}
BENCHMARK(BM_RefreshLevelNormalsOnly)->Unit(benchmark::kMillisecond);

void BM_RefreshDirtyFaces100(benchmark::State& state)
{
    LevelScene& s = scene();
    GrowArray<Face*> list;
    for (Face* f : state.range(0) ? s.block : s.scattered)
        list.append(f);
    for (auto _ : state) {
        s.fine->refreshFaces(list, true, true, -1);
        benchmark::ClobberMemory();
    }
    state.counters["faces"] = double(list.count);
    state.SetItemsProcessed(state.iterations() * list.count);
}
// Argument 0: scattered faces; 1: a 10 × 10 block.
BENCHMARK(BM_RefreshDirtyFaces100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
