// Triangulating faces, as the exporters, the picking code and the map baking do for every
// face of a mesh. Reported as faces per second.
#include "BenchHeld.h"
#include "Base/Face.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {

const int faceCount = caseSize(100000, 10000);

// faceCount faces of the given corner count laid out on a grid, each a slightly irregular
// ring (pentagons with one reflex corner, so the tessellator does real work), their
// vertices numbered as a mesh would number them.
struct FaceSet {
    std::deque<Vertex> vertices;
    std::vector<Face> faces;

    explicit FaceSet(int cornerCount)
    {
        faces.reserve(faceCount);
        int id = 0;
        for (int i = 0; i < faceCount; i++) {
            const float ox = float(i % 300) * 2.0f, oy = float(i / 300) * 2.0f;
            GrowArray<Vertex*> ring;
            for (int k = 0; k < cornerCount; k++) {
                const double angle = 2.0 * M_PI * k / cornerCount;
                double r = 0.8 + 0.05 * ((i + k) % 3);
                if (cornerCount == 5 && k == 3)
                    r = 0.3; // a reflex corner
                vertices.emplace_back(ox + float(r * std::cos(angle)), oy + float(r * std::sin(angle)),
                                      0.01f * float(k % 2));
                vertices.back().mark = id++;
                ring.append(&vertices.back());
            }
            faces.emplace_back(ring);
        }
    }
};

void runTriangleIndices(benchmark::State& state, int cornerCount)
{
    FaceSet set(cornerCount);
    GrowArray<int> triangles;
    triangles.reserve(faceCount * 3 * (cornerCount - 2));
    for (auto _ : state) {
        triangles.count = 0;
        for (const Face& face : set.faces)
            face.triangleIndices(triangles);
        benchmark::DoNotOptimize(triangles.data);
    }
    state.SetItemsProcessed(state.iterations() * faceCount);
    state.counters["faces/s"] = benchmark::Counter(double(state.iterations()) * faceCount,
                                                   benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(triangles.count / 3);
}

void BM_TriangleIndicesQuads(benchmark::State& state) { runTriangleIndices(state, 4); }
void BM_TriangleIndicesPentagons(benchmark::State& state) { runTriangleIndices(state, 5); }

BENCHMARK(BM_TriangleIndicesQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleIndicesPentagons)->Unit(benchmark::kMillisecond);

} // namespace
