// The boolean operation on two unit spheres of 99,224 triangles each (316 segments by 158
// rings) whose centres lie 0.5 apart along (1, 1, 1), and on two tori of 100,000 quads
// each (400 by 250) crossing at an angle. Each result is checked once, untimed: closed,
// consistently oriented, and its volume against the exact one of the solids (the lens the
// spheres share has volume 27 pi / 32) or, for the tori, against the reference's.
//
// Where the benchmark build finds the CGAL headers, the same inputs also go through CGAL's
// corefinement (on the triangles of the same meshes, copied before each timed call): the
// operation must stay within twice its time in the same run.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshMeasures.h"
#include "support/SphereFixture.h"
#include "support/TorusFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

#ifdef TARN_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <vector>
#endif

namespace {

const double pi = 3.14159265358979323846;

struct Operands {
    InnerShape base, tool;
    // The volume each operation (subtract, combine, intersect) must give; 0 where only the
    // reference can tell.
    double exact[3] = {0, 0, 0};

    void finish()
    {
        for (InnerShape* mesh : {&base, &tool}) {
            mesh->finishTopology();
            for (Face* f : mesh->faces)
                f->computeNormal();
        }
    }
};

Operands& spheres()
{
    static Operands* pair = nullptr;
    return heldForCase(pair, [] {
        Operands* p = new Operands;
        buildSphere(p->base, 316, 158, 1.0f, true);
        buildSphere(p->tool, 316, 158, 1.0f, true);
        const float along = 0.5f / std::sqrt(3.0f);
        for (Vertex* v : p->tool.vertices)
            v->set(v->x + along, v->y + along, v->z + along);
        p->finish();
        const double lens = 27.0 * pi / 32.0, ball = 4.0 * pi / 3.0;
        p->exact[0] = ball - lens;
        p->exact[1] = 2.0 * ball - lens;
        p->exact[2] = lens;
        return p;
    });
}

Operands& tori()
{
    static Operands* pair = nullptr;
    return heldForCase(pair, [] {
        Operands* p = new Operands;
        buildTorus(p->base, 400, 250, 1.0f, 0.35f);
        buildTorus(p->tool, 400, 250, 1.0f, 0.35f);
        // The tool stood up (about x) and moved along x so the tubes pass through each other.
        for (Vertex* v : p->tool.vertices)
            v->set(v->x + 0.5f, 0.05f - v->z, v->y);
        p->finish();
        return p;
    });
}

#ifdef TARN_HAVE_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Surface = CGAL::Surface_mesh<Kernel::Point_3>;

// The mesh's faces as triangles (fans of its planar quads).
Surface toSurface(InnerShape& mesh)
{
    Surface out;
    std::vector<Surface::Vertex_index> made(size_t(mesh.vertices.count));
    for (int i = 0; i < mesh.vertices.count; i++) {
        Vertex* v = mesh.vertices.data[i];
        v->mark = i;
        made[size_t(i)] = out.add_vertex(Kernel::Point_3(v->x, v->y, v->z));
    }
    for (const Face* f : mesh.faces)
        for (int k = 1; k + 1 < f->corners.count; k++)
            out.add_face(made[size_t(f->corners.data[0].vertex->mark)],
                         made[size_t(f->corners.data[k].vertex->mark)],
                         made[size_t(f->corners.data[k + 1].vertex->mark)]);
    return out;
}

bool referenceOperation(Surface& base, Surface& tool, int operation, Surface& out)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    switch (operation) {
    case 0:
        return PMP::corefine_and_compute_difference(base, tool, out);
    case 1:
        return PMP::corefine_and_compute_union(base, tool, out);
    default:
        return PMP::corefine_and_compute_intersection(base, tool, out);
    }
}

// The reference's volume of each operation on the operands, worked out once.
double referenceVolume(Operands& pair, int operation)
{
    static std::vector<std::pair<const Operands*, int>> asked;
    static std::vector<double> answers;
    for (size_t i = 0; i < asked.size(); i++)
        if (asked[i].first == &pair && asked[i].second == operation)
            return answers[i];
    Surface base = toSurface(pair.base), tool = toSurface(pair.tool), out;
    const double volume = referenceOperation(base, tool, operation, out)
                              ? CGAL::to_double(CGAL::Polygon_mesh_processing::volume(out))
                              : 0.0;
    asked.emplace_back(&pair, operation);
    answers.push_back(volume);
    return volume;
}
#endif

void runBoolean(benchmark::State& state, Operands& pair)
{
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
            const double volume = enclosedVolume(*result);
            if (pair.exact[operation] > 0.0)
                state.counters["volumeError"] = std::fabs(volume - pair.exact[operation]) / pair.exact[operation];
#ifdef TARN_HAVE_CGAL
            const double reference = referenceVolume(pair, operation);
            if (reference > 0.0)
                state.counters["fromReference"] = std::fabs(volume - reference) / reference;
#endif
            state.counters["faces"] = double(result->faces.count);
        }
        result->recycle();
        state.ResumeTiming();
    }
    state.counters["inputFaces"] = double(pair.base.faces.count);
}

void BM_BooleanSpheres(benchmark::State& state) { runBoolean(state, spheres()); }
void BM_BooleanTori(benchmark::State& state) { runBoolean(state, tori()); }

#ifdef TARN_HAVE_CGAL
// The reference on the same operands; the copies it refines are made outside the timing.
void runReference(benchmark::State& state, Operands& pair)
{
    const int operation = int(state.range(0));
    const Surface base = toSurface(pair.base), tool = toSurface(pair.tool);
    for (auto _ : state) {
        state.PauseTiming();
        Surface b = base, t = tool, out;
        state.ResumeTiming();
        if (!referenceOperation(b, t, operation, out)) {
            state.SkipWithError("the reference failed");
            break;
        }
        state.PauseTiming();
        // The refined copies go outside the timing too.
        {
            Surface gone1 = std::move(b), gone2 = std::move(t), gone3 = std::move(out);
        }
        state.ResumeTiming();
    }
}

void BM_ReferenceSpheres(benchmark::State& state) { runReference(state, spheres()); }
void BM_ReferenceTori(benchmark::State& state) { runReference(state, tori()); }
#endif

} // namespace

// 0 subtract, 1 combine, 2 intersect. Target: each at most twice the reference's time in the
// same run (and the spheres' combine at most 0.96 s).
BENCHMARK(BM_BooleanSpheres)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BooleanTori)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef TARN_HAVE_CGAL
BENCHMARK(BM_ReferenceSpheres)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceTori)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
