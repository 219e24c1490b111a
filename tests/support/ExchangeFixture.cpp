/*
 * Writes given bytes to a temporary file, loads it into a scene, and reduces the result to rounded
 * positions and face totals.
 */
#include "support/ExchangeFixture.h"

#include "Base/InnerShape.h"
#include "Files/SceneFileDispatch.h"
#include "Shapes/Shape.h"
#include "support/DispatchTestHelpers.h"

#include <cmath>

ExchangeScene::ExchangeScene() { application.buildPreferences(); }

ExchangeScene::~ExchangeScene()
{
    freePreferenceTree(application);
}

SceneReadResult loadBytes(DispatchScene& scene, const TemporaryFolder& folder, const char* name,
                          const std::string& bytes)
{
    const std::string path = folder.file(name);
    writeFileBytes(path, bytes);
    return loadSceneFile(path.c_str(), scene.record);
}

Position roundedPosition(float x, float y, float z)
{
    // Adding 0.0f turns a negative zero into plain zero: -0.00003 scales to -0.3, rounds to -0,
    // ends as 0.
    auto r = [](float v) { return float(std::round(double(v) * 1e4) / 1e4) + 0.0f; };
    return Position(r(x), r(y), r(z));
}

std::set<Position> positionsOf(const InnerShape& mesh)
{
    std::set<Position> set;
    // Vertices that round to the same position merge, so the set can be smaller than the vertex
    // list.
    for (const Vertex* v : mesh.vertices)
        set.insert(roundedPosition(v->x, v->y, v->z));
    return set;
}

int sceneFaceCount(DispatchScene& scene)
{
    int n = 0;
    for (Shape* shape : scene.objects.objects)
        n += shape->faces.count;
    return n;
}
