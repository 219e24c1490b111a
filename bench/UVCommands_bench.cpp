// The UV commands, the texture proxy upkeep, the shape display commands and the UV export
// through the dispatcher on one object of about 100k quads (a 316 x 316 grid) and its
// layout. Floors: each UV command 100 ms (unwrap apart: the LSCM benchmark's floor); the
// unforced upkeep over 1000 shapes 1 ms with nothing changed, and with one changed 100k-quad
// shape its rebuild plus 5 ms; a display command 100 ms plus its refresh; the layout drawn
// into a 2048 x 2048 image 100 ms. Undo runs outside the clock.
#include "BenchHeld.h"
#include "Base/Face.h"
#include "Base/Image.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Shapes/UVImageExport.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const int side = caseSize(316, 60);

// A grid with coordinates from its positions, in the scene with its layout (one island).
struct LayoutScene {
    DispatchScene scene;
    Shape* grid = nullptr;
    TextureProxy* proxy = nullptr;

    // cuts > 0: seams along that many grid lines each way cut the layout into
    // (cuts + 1)^2 islands, each drawn at its own scale so that their ratios differ.
    explicit LayoutScene(int cuts = 0)
    {
        scene.application.buildPreferences();
        UndoManager::maxUndoLevel = 10;
        grid = new Shape;
        buildGrid(*grid, side, side);
        const int step = side / (cuts + 1);
        auto block = [step, cuts](float x) { return std::min(int(x) / step, cuts); };
        for (Face* f : grid->faces) {
            float cx = 0.0f, cy = 0.0f;
            for (const FaceCorner& c : f->corners) {
                cx += c.vertex->x / float(f->corners.count);
                cy += c.vertex->y / float(f->corners.count);
            }
            const float scale = 1.0f + 0.25f * float(block(cx) + block(cy));
            for (FaceCorner& c : f->corners) {
                c.u = c.vertex->x / side * scale;
                c.v = c.vertex->y / side * scale;
            }
        }
        if (cuts > 0) {
            for (Edge* e : grid->edges) {
                const bool alongX = e->end1->y == e->end2->y, alongY = e->end1->x == e->end2->x;
                const float at = alongX ? e->end1->y : e->end1->x;
                if ((alongX || alongY) && int(at) % step == 0 && at > 0 && at < side && int(at) / step <= cuts)
                    e->setSeam(true);
            }
            grid->setFlag2(EdgeSeam, true);
        }
        grid->refresh(true, true, -1);
        scene.objects.addShape(grid);
        scene.commands.updateTextureProxies(true);
        proxy = static_cast<TextureProxy*>(scene.objects.textureProxies[0]);
    }
    ~LayoutScene() { freePreferenceTree(scene.application); }

    // UV space, the layout selected whole (mode 4) or in the mode with all its elements of
    // that kind selected (a few for edges: Move and Sew and seams act on borders and lines).
    void select(int mode)
    {
        SceneSelectionManager& s = scene.selection;
        scene.objects.setSpace(mode == -1 ? 0 : 1);
        s.setSelectionMode(4);
        s.deselectAll();
        (mode == -1 ? static_cast<Shape*>(grid) : proxy)->setSelected(true);
        s.notifySelectionChanged(true);
        if (mode == 4 || mode == -1)
            return;
        s.setSelectionMode(mode);
        if (mode == 0)
            for (Vertex* v : proxy->vertices)
                v->setSelected(true);
        else if (mode == 1)
            for (int i = 0; i < 1000; i++)
                proxy->edges[i * 7]->setSelected(true);
        else
            for (Face* f : proxy->faces)
                f->setSelected(true);
        s.notifySelectionChanged(true);
    }
    void undoAll()
    {
        while (scene.commands.editHistory->undoStack.count > 0)
            scene.commands.undo();
        scene.commands.editHistory->clear();
        scene.commands.selectionHistory->clear();
        scene.window.log.clear();
    }
};

struct UVCase {
    int command;
    int mode; // selection mode in UV space; 4 the whole layout
    int cuts; // seam lines each way (LayoutScene)
};

// The last case: Scale Proportionally over 16 islands, each of which is measured.
const UVCase uvCases[] = {
    {287, 0, 0}, {291, 0, 0}, {294, 0, 0}, {281, 0, 0}, {281, 4, 0}, {282, 4, 0},
    {280, 4, 0}, {268, 1, 0}, {257, 0, 0}, {286, 2, 0}, {249, 4, 0}, {282, 4, 3},
};

void uvCommand(benchmark::State& state)
{
    const UVCase c = uvCases[state.range(0)];
    LayoutScene s(c.cuts);
    for (auto _ : state) {
        state.PauseTiming();
        s.select(c.mode);
        state.ResumeTiming();
        s.scene.commands.commandDispatch(c.command, "", 0, 0, 0);
        state.PauseTiming();
        s.undoAll();
        // The layout follows its source again before the next round.
        s.scene.commands.updateTextureProxies(true);
        state.ResumeTiming();
    }
    state.counters["faces"] = s.grid->faces.count;
    state.counters["command"] = c.command;
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(s.proxy->faces, islands);
    state.counters["islands"] = islands.count;
}

void uvCases_(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < int(sizeof(uvCases) / sizeof(uvCases[0])); i++)
        b->Arg(i);
}

// Arg 0: nothing changed; 1: one 100k-quad shape changed (its rebuild included).
void upkeep(benchmark::State& state)
{
    LayoutScene s;
    for (int i = 0; i < 999; i++) {
        Shape* small = new Shape;
        buildGrid(*small, 1, 1);
        small->refresh(true, true, -1);
        GrowArray<Shape*> one;
        one.append(small);
        s.scene.objects.addShapes(one);
    }
    s.scene.commands.updateTextureProxies(true);
    s.scene.display->setViewCamera(8);
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            s.grid->bumpChangeCount();
            state.ResumeTiming();
        }
        s.scene.commands.updateTextureProxies(false);
    }
    state.counters["shapes"] = s.scene.objects.objects.count;
}

// Rebuilding the big layout alone, the reference the changed case is held against.
void rebuildAlone(benchmark::State& state)
{
    LayoutScene s;
    for (auto _ : state)
        s.proxy->rebuildFromSource(nullptr, true, false);
}

void displayCommand(benchmark::State& state)
{
    LayoutScene s;
    s.select(-1);
    const int id = int(state.range(0));
    for (auto _ : state)
        s.scene.commands.commandDispatch(id, "", 0, 0, 0);
    state.counters["faces"] = s.grid->faces.count;
}

void exportImage(benchmark::State& state)
{
    LayoutScene s;
    GrowArray<Face*> faces(s.proxy->faces);
    const unsigned char grey[3] = {127, 127, 127};
    for (auto _ : state) {
        Image image(2048, 2048, 1);
        image.fill(255, 255, 255, 255);
        drawUVEdges(faces, &image, grey);
        benchmark::DoNotOptimize(image.data);
    }
}

} // namespace

BENCHMARK(uvCommand)->Apply(uvCases_)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(upkeep)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(upkeep)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));
BENCHMARK(rebuildAlone)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));
BENCHMARK(displayCommand)->Arg(82)->Arg(80)->Arg(219)->Arg(136)->Unit(benchmark::kMillisecond);
BENCHMARK(exportImage)->Unit(benchmark::kMillisecond);
