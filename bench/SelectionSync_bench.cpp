// An announcement in a scene with texture proxies also carries the selected bits over to
// the other editing space. Face mode, 1% of 100k faces selected: one announcement with one
// texture proxy must stay under 16 ms (one frame of a drag) and within 3x the same
// announcement without a proxy. Beside them, the linear floor: one pass over the same
// faces' selected status in an OpenMesh mesh.
#include "Base/Face.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

const int gridCols = 316;
const int gridRows = 317;

void announceWithOrWithoutProxy(benchmark::State& state, bool withProxy)
{
    SceneFixture scene;
    Shape* shape = new Shape;
    buildGrid(*shape, gridCols, gridRows);
    scene.objects.addShape(shape);
    if (withProxy) {
        GrowArray<Shape*> proxies;
        proxies.append(new TextureProxy(shape, ProxyProjectXYZ, nullptr));
        scene.objects.addShapes(proxies);
    }
    scene.selection.setSelectionMode(2);
    for (int i = 0; i < shape->faces.count; i += 100)
        shape->faces[i]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    for (auto _ : state) {
        scene.selection.notifySelectionChanged(true);
        benchmark::DoNotOptimize(scene.selection.selectedFaces.data);
    }
    state.counters["faces"] = shape->faces.count;
    state.counters["selected"] = scene.selection.selectedFaces.count;
    scene.objects.clearScene();
}

void BM_SelectionSyncFaceModeNoProxy(benchmark::State& state) { announceWithOrWithoutProxy(state, false); }

void BM_SelectionSyncFaceModeOneProxy(benchmark::State& state) { announceWithOrWithoutProxy(state, true); }

// The same grid in OpenMesh with the same faces selected; one pass collects them.
void BM_SelectionSyncOpenMeshStatusLoop(benchmark::State& state)
{
    using Mesh = OpenMesh::PolyMesh_ArrayKernelT<>;
    Mesh mesh;
    mesh.request_face_status();
    std::vector<Mesh::VertexHandle> vertices;
    for (int j = 0; j <= gridRows; j++)
        for (int i = 0; i <= gridCols; i++)
            vertices.push_back(mesh.add_vertex(Mesh::Point(float(i), float(j), 0.0f)));
    for (int j = 0; j < gridRows; j++)
        for (int i = 0; i < gridCols; i++) {
            const int a = j * (gridCols + 1) + i;
            mesh.add_face(vertices[size_t(a)], vertices[size_t(a + 1)], vertices[size_t(a + gridCols + 2)],
                          vertices[size_t(a + gridCols + 1)]);
        }
    int index = 0;
    for (Mesh::FaceHandle f : mesh.faces())
        mesh.status(f).set_selected(index++ % 100 == 0);
    std::vector<Mesh::FaceHandle> selected;
    for (auto _ : state) {
        selected.clear();
        for (Mesh::FaceHandle f : mesh.faces())
            if (mesh.status(f).selected())
                selected.push_back(f);
        benchmark::DoNotOptimize(selected.data());
    }
    state.counters["faces"] = double(mesh.n_faces());
    state.counters["selected"] = double(selected.size());
}

} // namespace

BENCHMARK(BM_SelectionSyncFaceModeNoProxy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionSyncFaceModeOneProxy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionSyncOpenMeshStatusLoop)->Unit(benchmark::kMillisecond);
