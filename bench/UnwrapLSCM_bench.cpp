// Conformal unwrapping of one large island: a hemisphere of about 101,000 triangles laid out
// by planar projection, unwrapped with its two automatic pins. Timed: numbering, pins, row
// assembly, solve and write-back (unwrapLSCM). Counters: the mean and largest difference, in
// degrees, between every triangle corner's angle on the surface and in UV space.
// And many small islands: a per-face layout, whose cost must grow linearly with the faces.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/LeastSquaresSolver.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Shapes/UnwrapLSCM.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int hemisphereSegments = caseSize(256, 32);
const int hemisphereBands = caseSize(198, 24); // 256 + 197 * 512 = 101,120 triangles (smoke: 1,504)

// The upper half of the unit sphere: a pole and bands rings of segments vertices down to the
// equator; triangles counter-clockwise from outside, texture coordinates (x, z).
Shape* buildHemisphere()
{
    Shape* shape = new Shape;
    const double pi = std::acos(-1.0);
    Vertex* pole = addVertex(*shape, 0.0f, 1.0f, 0.0f);
    std::vector<std::vector<Vertex*>> rings(hemisphereBands);
    for (int r = 0; r < hemisphereBands; r++) {
        const double theta = 0.5 * pi * (r + 1) / hemisphereBands;
        for (int s = 0; s < hemisphereSegments; s++) {
            const double phi = 2.0 * pi * s / hemisphereSegments;
            rings[r].push_back(addVertex(*shape, float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                                         float(std::sin(theta) * std::sin(phi))));
        }
    }
    auto next = [](int s) { return (s + 1) % hemisphereSegments; };
    for (int s = 0; s < hemisphereSegments; s++)
        addFace(*shape, {pole, rings[0][next(s)], rings[0][s]});
    for (int r = 0; r + 1 < hemisphereBands; r++)
        for (int s = 0; s < hemisphereSegments; s++) {
            Vertex* a = rings[r][s];
            Vertex* b = rings[r][next(s)];
            Vertex* c = rings[r + 1][next(s)];
            Vertex* d = rings[r + 1][s];
            addFace(*shape, {a, b, c});
            addFace(*shape, {a, c, d});
        }
    for (Face* f : shape->faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->z;
            c.w = 0.0f;
        }
    shape->finishTopology();
    return shape;
}

struct HemisphereScene {
    Shape* source = nullptr;
    TextureProxy* proxy = nullptr;
    std::vector<Point3D> start;

    HemisphereScene()
    {
        source = buildHemisphere();
        proxy = new TextureProxy(source, 0, nullptr);
        for (const Vertex* v : proxy->vertices)
            start.push_back(Point3D(v->x, v->y, v->z));
    }

    void reset()
    {
        for (int i = 0; i < proxy->vertices.count; i++) {
            Vertex* v = proxy->vertices[i];
            v->set(start[size_t(i)].x, start[size_t(i)].y, start[size_t(i)].z);
            v->setFlag2(VertexPinned, false);
        }
    }
};

HemisphereScene& scene()
{
    static HemisphereScene* made = nullptr;
    return heldForCase(made, [] { return new HemisphereScene; });
}

double cornerAngle(double ax, double ay, double az, double bx, double by, double bz)
{
    const double dot = ax * bx + ay * by + az * bz;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
}

// Mean and largest |angle on the surface - angle in UV| over every triangle corner, degrees.
void angleDifferences(const HemisphereScene& s, double& mean, double& largest)
{
    const double toDegrees = 180.0 / std::acos(-1.0);
    double sum = 0.0;
    long count = 0;
    largest = 0.0;
    for (const FacePair& pair : s.proxy->facePairs) {
        const Face* p = pair.proxyFace;
        const Face* f = pair.sourceFace;
        if (p->corners.count != 3 || f->corners.count != 3)
            continue;
        for (int k = 0; k < 3; k++) {
            const Vertex* a = f->corners[k].vertex;
            const Vertex* b = f->corners[(k + 1) % 3].vertex;
            const Vertex* c = f->corners[(k + 2) % 3].vertex;
            const double surface = cornerAngle(double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z,
                                               double(c->x) - a->x, double(c->y) - a->y, double(c->z) - a->z);
            const Vertex* ua = p->corners[k].vertex;
            const Vertex* ub = p->corners[(k + 1) % 3].vertex;
            const Vertex* uc = p->corners[(k + 2) % 3].vertex;
            const double uv = cornerAngle(double(ub->x) - ua->x, double(ub->y) - ua->y, 0.0, double(uc->x) - ua->x,
                                          double(uc->y) - ua->y, 0.0);
            const double d = std::fabs(surface - uv) * toDegrees;
            sum += d;
            largest = std::max(largest, d);
            count++;
        }
    }
    mean = count ? sum / double(count) : 0.0;
}

void runUnwrap(benchmark::State& state, bool direct)
{
    HemisphereScene& s = scene();
    const bool wasEnabled = nlDirectSolverEnabled();
    nlSetDirectSolverEnabled(direct);
    GrowArray<Face*> island;
    island.assign(s.proxy->faces);
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        unwrapLSCM(s.proxy, island, -1);
    }
    nlSetDirectSolverEnabled(wasEnabled);

    double mean = 0.0, largest = 0.0;
    angleDifferences(s, mean, largest);
    int pins = 0;
    for (const Vertex* v : s.proxy->vertices)
        pins += (v->flags2 & VertexPinned) ? 1 : 0;
    const NLSolveReport& report = nlLastSolveReport();
    state.counters["triangles"] = double(s.source->faces.count);
    state.counters["pins"] = pins;
    state.counters["meanAngleDiffDeg"] = mean;
    state.counters["maxAngleDiffDeg"] = largest;
    state.counters["cgIterations"] = report.iterations;
    state.counters["converged"] = report.succeeded ? 1 : 0;
    state.counters["usedQR"] = report.usedQR ? 1 : 0;
}

// Target: at most 1.43 s.
void BM_UnwrapHemisphereDirect(benchmark::State& state) { runUnwrap(state, true); }
// The iterative branch at the default limit (five times the vertex count).
void BM_UnwrapHemisphereCG(benchmark::State& state) { runUnwrap(state, false); }

// A side x side grid whose every face has UVs of its own (its corners relative to its first
// corner), so every face is an island.
void BM_UnwrapPerFaceIslands(benchmark::State& state)
{
    const int side = int(state.range(0));
    Shape* source = new Shape;
    buildGrid(*source, side, side);
    for (Face* f : source->faces) {
        const Vertex* origin = f->corners[0].vertex;
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x - origin->x;
            c.v = c.vertex->y - origin->y;
        }
    }
    TextureProxy* proxy = new TextureProxy(source, 0, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (Vertex* v : proxy->vertices)
            v->setFlag2(VertexPinned, false);
        state.ResumeTiming();
        proxy->unwrapAll(-1);
    }
    state.SetComplexityN(int64_t(side) * side);
    state.counters["islands"] = double(proxy->faces.count);
    proxy->recycle();
    source->recycle();
}

} // namespace

BENCHMARK(BM_UnwrapPerFaceIslands)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(200)->Complexity(benchmark::oN);
BENCHMARK(BM_UnwrapHemisphereDirect)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(BM_UnwrapHemisphereCG)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(1));
