// One drag step of the move and turn manipulators as the viewport sends it: the tool
// manager's mouseDrag, the drag plane hit, the frame transform from the captured start and
// the finish step. Two selections: 100,000 selected vertices of a level-0 cage (a frame,
// 16 ms), and a 128 x 128 cage shown at level 3 (about a million level faces) selected as
// an object (33 ms). Beside them, OpenSubdiv's stencil table recomputing that cage's
// level-3 points, the cost of refreshing every level point from its stencils.
#include "OsdPoint.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/RotateManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#ifdef TARN_HAVE_OSD
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/stencilTable.h>
#include <opensubdiv/far/stencilTableFactory.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>
#endif

#include <memory>
#include <vector>

namespace {

// Arguments: 0 a 317 x 317 cage with every vertex selected, 1 the 128 x 128 cage at level
// 3 selected as an object; then 0 move (X arrow), 1 turn (X lever, about Z).
void BM_ManipulatorDragStep(benchmark::State& state)
{
    const bool object = state.range(0) == 1;
    const bool turn = state.range(1) == 1;
    auto scene = std::make_unique<DispatchScene>();
    Shape* shape = new Shape;
    const int cols = object ? 128 : 317;
    buildGrid(*shape, cols, cols);
    // Centred on the origin, in front of the view: a frame far off to the side would have
    // its better-seen drag plane turned away from every pixel's ray, and nothing would move.
    for (Vertex* v : shape->vertices)
        v->set(v->x - 0.5f * float(cols), v->y - 0.5f * float(cols), 0.0f);
    shape->renumberElements();
    if (object)
        shape->setDisplayLevel(3);
    shape->refresh(true, true, -1);
    scene->objects.addShape(shape);
    if (object) {
        scene->selectObject(shape);
    } else {
        scene->selection.setSelectionMode(0);
        shape->setSelected(true);
        for (Vertex* v : shape->vertices)
            v->flags |= GeomSelected;
        scene->selection.notifySelectionChanged(true);
    }
    SceneToolManager& tools = scene->tools;
    tools.toolStack.clear();
    tools.toolStack.append(turn ? static_cast<Tool*>(tools.rotateManipulator)
                                : static_cast<Tool*>(tools.translateManipulator));
    tools.setActiveHandle(0);
    tools.mouseDrag(500, 300);
    const Point3D corner = *shape->vertices[0];
    int k = 0;
    for (auto _ : state) {
        tools.mouseDrag(k % 2 ? 520 : 540, k % 2 ? 320 : 360);
        k++;
    }
    const bool moved = shape->vertices[0]->distanceTo(corner) > 0.0f;
    tools.mouseRelease(500, 300);
    if (!moved)
        state.SkipWithError("the drag moved nothing");
    state.counters["movingPoints"] = double(tools.shapeAdjuster->movingPoints.count);
    state.counters["levelFaces"] = double(shape->levelMesh(shape->highestLevel())->faces.count);
    tools.toolStack.clear();
    tools.shapeAdjuster->reset();
    scene.reset();
}
BENCHMARK(BM_ManipulatorDragStep)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

#ifdef TARN_HAVE_OSD

// The same 128 x 128 cage's level-3 points from a stencil table: every level point
// recomputed, as a refresh through all the stencils would.
void BM_StencilUpdateOfTheLevelThreeCage(benchmark::State& state)
{
    using namespace OpenSubdiv;
    Shape cage;
    buildGrid(cage, 128, 128);
    cage.renumberElements();
    std::vector<int> perFace, indices;
    for (Face* f : cage.faces) {
        perFace.push_back(f->corners.count);
        for (const FaceCorner& c : f->corners)
            indices.push_back(c.vertex->index);
    }
    Far::TopologyDescriptor desc;
    desc.numVertices = cage.vertices.count;
    desc.numFaces = cage.faces.count;
    desc.numVertsPerFace = perFace.data();
    desc.vertIndicesPerFace = indices.data();
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    std::unique_ptr<Far::TopologyRefiner> refiner(Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Create(
        desc, Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Options(Sdc::SCHEME_CATMARK, options)));
    refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(3));
    Far::StencilTableFactory::Options so;
    so.generateIntermediateLevels = false;
    so.generateOffsets = true;
    std::unique_ptr<const Far::StencilTable> table(Far::StencilTableFactory::Create(*refiner, so));
    std::vector<OsdPoint> source(size_t(cage.vertices.count));
    for (Vertex* v : cage.vertices)
        source[size_t(v->index)] = OsdPoint{v->x, v->y, v->z};
    std::vector<OsdPoint> level(size_t(table->GetNumStencils()));
    for (auto _ : state) {
        table->UpdateValues(source.data(), level.data());
        benchmark::DoNotOptimize(level.data());
    }
    state.counters["levelPoints"] = double(level.size());
}
BENCHMARK(BM_StencilUpdateOfTheLevelThreeCage)->Unit(benchmark::kMillisecond);
#endif

} // namespace
