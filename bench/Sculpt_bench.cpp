// Sculpting a 256 x 256 cage shown at level 3 (about 4.2 million level vertices) with a
// Push brush whose region holds about 50,000 vertices. One stroke sample (the face look-up,
// the region, Push and the new normals; drawing apart) has a floor of 8 ms; the release
// (the undo record and the pick buffer; the frame after it apart) 50 ms.
//
// There is no GL here, so the pick buffer's render costs only its walk over the displayed
// level, and the face look-up reads a table of the level's faces by their centres' cells,
// as the colour-id buffer is read by pixel.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SelectionPicker.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The smoke run's cage is smaller: the brush then covers about 800 level vertices.
const int cageSide = caseSize(256, 32);
const int cells = cageSide * 8;

// The level face whose centre lies in the pixel's cell of the z = 0 plane.
class CellPicker : public SelectionPicker {
public:
    Viewport* viewport = nullptr;
    InnerShape* mesh = nullptr;
    std::vector<Face*> table;

    void fill(InnerShape* level)
    {
        mesh = level;
        table.assign(size_t(cells) * cells, nullptr);
        for (Face* f : level->faces) {
            Point3D c;
            setToFaceCenter(c, f);
            table[size_t(cellOf(c.y)) * cells + size_t(cellOf(c.x))] = f;
        }
    }
    int pickAt(int x, int y, Geometry** element, InnerShape** shape) override
    {
        const Point3D p = viewport->screenToPlane(x, y, Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 1, 0));
        if (std::fabs(p.x) >= 1.0f || std::fabs(p.y) >= 1.0f)
            return 0;
        Face* f = table[size_t(cellOf(p.y)) * cells + size_t(cellOf(p.x))];
        if (!f)
            return 0;
        *element = f;
        *shape = mesh;
        return 1;
    }
    int pickNear(int x, int y, int, Geometry** element, InnerShape** shape, int) override
    {
        return pickAt(x, y, element, shape);
    }
    void pickElements(int, int, int, int, GrowArray<Geometry*>&, bool, bool) override {}
    bool pixelBounds(int*, int*, int*, int*) override { return false; }
    bool worldToScreen(const Point3D& p, Point3D* s) override
    {
        *s = viewport->worldToScreen(p);
        return true;
    }

private:
    static int cellOf(float v)
    {
        const int c = int((v + 1.0f) * 0.5f * float(cells));
        return c < 0 ? 0 : (c >= cells ? cells - 1 : c);
    }
};

struct SculptBenchScene {
    std::unique_ptr<DispatchScene> scene{new DispatchScene};
    CellPicker picker;
    Shape* grid = new Shape;
    DisplacementTool* tool = nullptr;

    SculptBenchScene()
    {
        buildGrid(*grid, cageSide, cageSide);
        for (Vertex* v : grid->vertices)
            v->set(2.0f * v->x / float(cageSide) - 1.0f, 2.0f * v->y / float(cageSide) - 1.0f, 0.0f);
        grid->refresh(true, true, -1);
        grid->setDisplayLevel(3);
        scene->objects.addShape(grid);
        picker.viewport = scene->display->currentViewport();
        picker.fill(grid->displayLevelMesh());
        scene->selection.picker = &picker;
        tool = scene->tools.displacementTool;
        scene->tools.toggleDisplacementTool();
        auto* brush = new DisplacementBrush;
        // About 50,000 level vertices within the radius (spacing 2 / 2048).
        brush->setWorldRadius(0.125f);
        brush->setStrength(0.5f);
        tool->setActiveBrush(brush);
    }
    Viewport* view() { return scene->display->currentViewport(); }
    void pixel(const Point3D& p, int& x, int& y)
    {
        const Point3D s = view()->worldToScreen(p);
        x = int(s.x);
        y = int(s.y);
    }
};

SculptBenchScene& benchScene()
{
    static SculptBenchScene* s = nullptr;
    return heldForCase(s, [] { return new SculptBenchScene; });
}

void BM_SculptSample(benchmark::State& state)
{
    SculptBenchScene& s = benchScene();
    int x0, y0, x1, y1;
    s.pixel(Point3D(0.02f, 0.03f, 0), x0, y0);
    s.pixel(Point3D(0.05f, 0.03f, 0), x1, y1);
    s.tool->mousePress(x0, y0, 0, 0, 0, s.view());
    bool other = false;
    for (auto _ : state) {
        s.tool->mouseDrag(other ? x1 : x0, other ? y1 : y0, s.view());
        other = !other;
    }
    state.counters["region"] = double(s.tool->regionVertices.count);
    s.tool->mouseRelease(x0, y0, s.view());
}
BENCHMARK(BM_SculptSample)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(20));

void BM_SculptRelease(benchmark::State& state)
{
    SculptBenchScene& s = benchScene();
    int x, y;
    s.pixel(Point3D(-0.3f, 0.2f, 0), x, y);
    for (auto _ : state) {
        state.PauseTiming();
        s.tool->mousePress(x, y, 0, 0, 0, s.view());
        s.tool->mouseDrag(x + 3, y, s.view());
        state.ResumeTiming();
        s.tool->mouseRelease(x + 3, y, s.view());
    }
}
BENCHMARK(BM_SculptRelease)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(10));

} // namespace
