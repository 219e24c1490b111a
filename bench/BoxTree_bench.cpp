// Ray casting for map baking: building the box tree over a closed million-triangle mesh,
// casting bake rays through it, and a whole normal-map bake.
#include "BenchHeld.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/InnerShape.h"
#include "Mesh/BoxTree.h"
#include "Mesh/IntersectData.h"
#include "support/SphereFixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A closed sphere of 2 * segments * (rings - 1) triangles, made once per size and case.
InnerShape& sphereOfTriangles(int segments, int rings)
{
    static std::vector<std::pair<std::pair<int, int>, InnerShape*>> made;
    for (auto& m : made)
        if (m.first == std::make_pair(segments, rings))
            return *m.second;
    InnerShape* mesh = new InnerShape;
    buildSphere(*mesh, segments, rings, 1.0f, true);
    if (made.empty())
        releaseWhenCaseEnds([] {
            for (auto& m : made)
                releaseHeld(m.second);
            made.clear();
        });
    made.push_back({{segments, rings}, mesh});
    return *mesh;
}

// About a million triangles: 2 * 1000 * 500.
InnerShape& millionTriangles() { return sphereOfTriangles(1000, 501); }

void BM_BoxTreeBuild(benchmark::State& state)
{
    InnerShape& mesh = millionTriangles();
    // One untimed build first: a session that has been working for a while has its memory
    // at hand, and the timed builds then measure the build, not the first touch of fresh
    // pages.
    BoxTree(10).build(mesh);
    for (auto _ : state) {
        std::unique_ptr<BoxTree> tree(new BoxTree(10));
        tree->build(mesh);
        benchmark::DoNotOptimize(tree->children.count);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(mesh.faces.count);
}

// The rays a bake casts: from 0.1 outside the surface through it along the interpolated
// normal, one at the centre of every face, in the surface's face order.
struct BakeRay {
    Vertex start, end;
    Point3D direction;
};

void BM_BoxTreeNearestHit(benchmark::State& state)
{
    InnerShape& mesh = millionTriangles();
    BoxTree tree(10);
    tree.build(mesh);
    std::vector<BakeRay> rays(size_t(mesh.faces.count));
    for (int i = 0; i < mesh.faces.count; i++) {
        const Face* f = mesh.faces.data[i];
        Point3D p(0, 0, 0), n(0, 0, 0);
        for (const FaceCorner& c : f->corners) {
            p = p + *c.vertex;
            n = n + Point3D(c.vertex->normal);
        }
        p = p * (1.0f / float(f->corners.count));
        n = n.normalized();
        BakeRay& r = rays[size_t(i)];
        r.start.set(p + n * 0.1f);
        r.end.set(p - n * 0.1f);
        r.direction = Point3D::normalized(r.end - r.start);
    }
    const size_t batch = size_t(state.range(0));
    size_t next = 0;
    int64_t cast = 0, hits = 0;
    const int testsBefore = IntersectData::totalIntersections.load();
    for (auto _ : state) {
        for (size_t k = 0; k < batch; k++) {
            BakeRay& r = rays[next];
            next = next + 1 == rays.size() ? 0 : next + 1;
            const Edge ray(&r.start, &r.end);
            Face* face = nullptr;
            Point3D point, normal;
            float best = -1.0f;
            hits += tree.nearestHit(ray, r.direction, face, point, normal, best);
        }
        cast += int64_t(batch);
    }
    state.SetItemsProcessed(cast);
    state.counters["hit fraction"] = cast ? double(hits) / double(cast) : 0.0;
    // Where the time goes: ray/triangle tests per ray (the count is a 32-bit total, so it is
    // read as a difference).
    state.counters["tests per ray"] =
        cast ? double(uint32_t(IntersectData::totalIntersections.load()) - uint32_t(testsBefore)) / double(cast) : 0.0;
}

// A 512 x 512 normal map of a 100k-triangle sphere onto a 1k-face sphere (quads and pole
// triangles) at the default budget of 1,000,000 samples.
void BM_NormalMapBake(benchmark::State& state)
{
    InnerShape& source = sphereOfTriangles(250, 201);
    source.setShadingMode(ShadingSmooth);
    static InnerShape* target = nullptr;
    heldForCase(target, [] {
        InnerShape* made = new InnerShape;
        buildSphere(*made, 32, 32, 1.0f, false);
        return made;
    });
    GrowArray<InnerShape*> sources;
    sources.append(&source);
    for (auto _ : state) {
        Image image(512, 512, 1);
        target->bakeNormalMap(&image, sources, 1000000, 0.1f);
        benchmark::DoNotOptimize(image.data);
    }
    state.counters["source faces"] = double(source.faces.count);
    state.counters["target faces"] = double(target->faces.count);
}

} // namespace

BENCHMARK(BM_BoxTreeBuild)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(BM_BoxTreeNearestHit)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalMapBake)->Unit(benchmark::kMillisecond);
