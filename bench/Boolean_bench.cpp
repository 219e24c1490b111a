// The boolean operation on two unit spheres of 99,224 triangles each (316 segments by 158
// rings) whose centres lie 0.5 apart along (1, 1, 1). Each result is checked once, untimed:
// closed, consistently oriented, and its volume against the exact one of the solids (the
// lens they share has volume 27 pi / 32).
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshMeasures.h"
#include "support/SphereFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct SpherePair {
    InnerShape base, tool;
    SpherePair()
    {
        buildSphere(base, 316, 158, 1.0f, true);
        buildSphere(tool, 316, 158, 1.0f, true);
        const float along = 0.5f / std::sqrt(3.0f);
        for (Vertex* v : tool.vertices)
            v->set(v->x + along, v->y + along, v->z + along);
        for (InnerShape* mesh : {&base, &tool}) {
            mesh->finishTopology();
            for (Face* f : mesh->faces)
                f->computeNormal();
        }
    }
};

SpherePair& spheres()
{
    static SpherePair* pair = new SpherePair; // lives for the run, as the pools do
    return *pair;
}

double exactVolume(int operation)
{
    const double pi = 3.14159265358979323846;
    const double lens = 27.0 * pi / 32.0;
    const double ball = 4.0 * pi / 3.0;
    switch (operation) {
    case 0:
        return ball - lens;
    case 1:
        return 2.0 * ball - lens;
    default:
        return lens;
    }
}

void BM_BooleanSpheres(benchmark::State& state)
{
    SpherePair& pair = spheres();
    const int operation = int(state.range(0));
    // One untimed call first: the first boolean of a session grows the element pools (about
    // half a million new elements), and the timed calls then measure the operation, not the
    // first touch of fresh pages.
    if (InnerShape* warm = pair.tool.booleanOperation(&pair.base, operation))
        warm->recycle();
    bool checked = false;
    for (auto _ : state) {
        InnerShape* result = pair.tool.booleanOperation(&pair.base, operation);
        state.PauseTiming();
        if (!result) {
            state.SkipWithError("no result");
            break;
        }
        if (!checked) {
            checked = true;
            state.counters["closed"] = closednessFault(*result).empty() ? 1 : 0;
            state.counters["oriented"] = orientationFault(*result).empty() ? 1 : 0;
            const double exact = exactVolume(operation);
            state.counters["volumeError"] = std::fabs(enclosedVolume(*result) - exact) / exact;
            state.counters["faces"] = double(result->faces.count);
        }
        result->recycle();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(pair.base.faces.count);
}

} // namespace

// 0 subtract, 1 combine (target: at most 0.96 s), 2 intersect.
BENCHMARK(BM_BooleanSpheres)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
