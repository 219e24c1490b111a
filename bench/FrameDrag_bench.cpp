// One drag step of the manipulation frame: the moving points recomputed from their start
// (translateFromStart, or setValue along per-point directions) and the finish step with
// the partial refresh of the changed faces, on level-0 grid cages of 1 and 4 million
// faces. The step should cost in proportion to the moving points, not to the cage, and
// stay under a frame (16 ms) at 100,000 points; also with the shape's live mirror
// instance on, where the finish step keeps the border points on the mirror plane.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Square cages of cols x cols quads, built once a case: a 4-million-face cage takes seconds.
Shape* cage(int cols)
{
    static Shape* cages[2] = {nullptr, nullptr};
    return &heldForCase(cages[cols > 1000 ? 1 : 0], [cols] {
        Shape* made = new Shape;
        buildGrid(*made, cols, cols);
        made->renumberElements();
        made->refresh(true, true, -1);
        return made;
    });
}

// A patch of about n vertices, n^0.5 on a side, on the cage's x = 0 border (the live
// mirror's plane) and half-way up.
GrowArray<Vertex*> patch(Shape* s, int cols, int n)
{
    const int side = int(std::lround(std::sqrt(double(n))));
    GrowArray<Vertex*> out;
    out.reserve(side * side);
    for (int j = cols / 2 - side / 2, jEnd = j + side; j < jEnd; j++)
        for (int i = 0; i < side; i++)
            out.append(s->vertices.data[j * (cols + 1) + i]);
    return out;
}

// Arguments: cage columns, moving points, 0 translateFromStart / 1 setValue, live mirror,
// shading mode (0 flat: face normals only; 1 smooth: vertex normals too).
void BM_FrameDragStep(benchmark::State& state)
{
    const int cols = int(state.range(0));
    const bool byValue = state.range(2) == 1;
    const bool mirrored = state.range(3) == 1;
    Shape* s = cage(cols);
    if (s->shadingMode() != int(state.range(4)))
        s->setShadingMode(int(state.range(4)));
    s->setInstanceMirror(mirrored, 0);
    GrowArray<Vertex*> points = patch(s, cols, int(state.range(1)));

    GrowArray<Shape*> shapes;
    shapes.append(s);
    ShapeAdjuster frame;
    frame.setVertexSelection(points, shapes, false);
    if (byValue) {
        frame.clearMovingPoints();
        for (Vertex* p : points)
            frame.addMovingPoint(p, Point3D(0.0f, 0.0f, 1.0f));
        frame.setValue(0.0f); // the registration's one-off preparation of the changed faces
    }
    frame.captureStart();

    float amount = 0.01f;
    for (auto _ : state) {
        if (byValue)
            frame.setValue(amount);
        else
            frame.translateFromStart(Point3D(0.005f, 0.0f, amount));
        amount = -amount;
    }
    if (byValue)
        frame.setValue(0.0f);
    else
        frame.translateFromStart(Point3D(0.0f, 0.0f, 0.0f));
    state.counters["points"] = double(frame.movingPoints.count);
    state.counters["dirtyFaces"] = double(s->dirtyFaces.count);
    state.counters["seamPoints"] = double(frame.seamPoints.count);
    state.SetItemsProcessed(int64_t(state.iterations()) * frame.movingPoints.count);
    s->setInstanceMirror(false, 0);
    s->clearDirtyFaces();
}

void dragArguments(benchmark::internal::Benchmark* b)
{
    for (int smooth : {0, 1})
        for (int mirrored : {0, 1})
            for (int byValue : {0, 1}) {
                // The same 100,000 points on a 1M- and a 4M-face cage.
                b->Args({1000, 100000, byValue, mirrored, smooth});
                b->Args({2000, 100000, byValue, mirrored, smooth});
                // Growing point counts on the 4M-face cage.
                b->Args({2000, 10000, byValue, mirrored, smooth});
                b->Args({2000, 1000000, byValue, mirrored, smooth});
            }
}
BENCHMARK(BM_FrameDragStep)->Apply(dragArguments)->Unit(benchmark::kMillisecond);

} // namespace
