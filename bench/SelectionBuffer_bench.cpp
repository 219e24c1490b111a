// Colour-id picking buffer: a full render in each mode (0 vertices, 1 edges, 2 faces,
// 3 multi, 4 objects) of a grid of about 100,000 and 1,000,000 quads filling the view, and
// the id pass of faces and vertices drawn element by element (one begin/end each, as the
// render does through the mesh's id draws) beside the same elements in one begin/end.
//
// Needs a display (the render reads the window's back buffer), e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tarnbench --benchmark_filter=SelectionBuffer
// Without one the cases are skipped.
#include "BenchHeld.h"
#include "BenchGLWindow.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Managers/Camera.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "support/MeshFixtures.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

const int windowW = 640, windowH = 480;

// One GL window and context for every case.
struct GLWindow : BenchGLWindow {
    GLWindow() : BenchGLWindow(windowW, windowH, false) {}
};

GLWindow& glWindow()
{
    static GLWindow instance;
    return instance;
}

// An n × n grid of unit quads seen from the front, filling the view.
struct GridScene {
    InnerShape& mesh = *new InnerShape; // pooled: goes back through recycle
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Viewport> viewport;
    GrowArray<InnerShape*> shapes;

    explicit GridScene(int n)
    {
        buildGrid(mesh, n, n);
        const float c = 0.5f * float(n);
        camera.reset(new Camera(Vertex(c, c, 10), Vertex(c, c, 0), Vertex(0, 1, 0), 0, true, 20, 0.5 * n, nullptr,
                                GrowString("Front"), 2));
        viewport.reset(new Viewport(camera.get(), 0, 100, 0, 100));
        viewport->resize(windowW, windowH);
        shapes.append(&mesh);
    }
    ~GridScene() { mesh.recycle(); }
};

GridScene& scene(int n)
{
    static std::map<int, std::unique_ptr<GridScene>> scenes;
    if (scenes.empty())
        releaseWhenCaseEnds([] { scenes.clear(); });
    auto& s = scenes[n];
    if (!s)
        s.reset(new GridScene(n));
    return *s;
}

bool ready(benchmark::State& state)
{
    if (!glWindow().ok) {
        state.SkipWithError("no display for a GL context");
        return false;
    }
    return true;
}

void BM_SelectionBufferRender(benchmark::State& state)
{
    if (!ready(state))
        return;
    const int mode = int(state.range(0));
    GridScene& s = scene(int(state.range(1)));
    SelectionBuffer buffer(500, 300);
    GrowArray<InnerShape*> none;
    // The first draw in a new state compiles the rasteriser's code for it: not timed.
    buffer.render(s.shapes, none, mode, s.viewport.get());
    for (auto _ : state) {
        buffer.render(s.shapes, none, mode, s.viewport.get());
        glFinish();
    }
    state.counters["quads"] = double(s.mesh.faces.count);
}
BENCHMARK(BM_SelectionBufferRender)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {316, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(caseIterations(3));

// The same matrices and state as the render's id pass, into the picture's corner.
void beginIdPass(GridScene& s)
{
    glDrawBuffer(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPointSize(3.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    s.viewport->applyAt(0, 0, 500, 300);
}

// kind 0: vertices, 2: faces; element by element through the mesh's id draws.
void BM_SelectionIdPassPerElement(benchmark::State& state)
{
    if (!ready(state))
        return;
    const int kind = int(state.range(0));
    GridScene& s = scene(int(state.range(1)));
    unsigned char rgb[3];
    auto pass = [&] {
        beginIdPass(s);
        if (kind == 0) {
            for (int i = 0; i < s.mesh.vertices.count; i++) {
                SelectionBuffer::idColor(i + 1, rgb);
                s.mesh.drawVertexId(i, rgb);
            }
        } else {
            for (int i = 0; i < s.mesh.faces.count; i++) {
                SelectionBuffer::idColor(i + 1, rgb);
                s.mesh.drawFaceId(i, rgb);
            }
        }
        glFinish();
    };
    pass(); // untimed: the rasteriser compiles its code for the state on first use
    for (auto _ : state)
        pass();
}
BENCHMARK(BM_SelectionIdPassPerElement)
    ->ArgsProduct({{0, 2}, {316, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(caseIterations(8));

// The same elements in the same colours in one begin/end.
void BM_SelectionIdPassOneBatch(benchmark::State& state)
{
    if (!ready(state))
        return;
    const int kind = int(state.range(0));
    GridScene& s = scene(int(state.range(1)));
    unsigned char rgb[3];
    auto pass = [&] {
        beginIdPass(s);
        if (kind == 0) {
            glBegin(GL_POINTS);
            for (int i = 0; i < s.mesh.vertices.count; i++) {
                const Vertex* v = s.mesh.vertices.data[i];
                SelectionBuffer::idColor(i + 1, rgb);
                glColor3ubv(rgb);
                glVertex3f(v->x, v->y, v->z);
            }
            glEnd();
        } else {
            glBegin(GL_QUADS);
            for (int i = 0; i < s.mesh.faces.count; i++) {
                const Face* f = s.mesh.faces.data[i];
                SelectionBuffer::idColor(i + 1, rgb);
                glColor3ubv(rgb);
                for (int k = 0; k < 4; k++) {
                    const Vertex* v = f->corners.data[k].vertex;
                    glVertex3f(v->x, v->y, v->z);
                }
            }
            glEnd();
        }
        glFinish();
    };
    pass();
    for (auto _ : state)
        pass();
}
BENCHMARK(BM_SelectionIdPassOneBatch)
    ->ArgsProduct({{0, 2}, {316, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(caseIterations(8));

} // namespace
