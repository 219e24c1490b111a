// An export of the subdivision mesh writes the levels as a full rebuild makes them, even
// when a region update left them for one: each writer rebuilds them first.
#include "Base/Vertex.h"
#include "Files/SceneFileDispatch.h"
#include "Shapes/Shape.h"
#include "support/ExchangeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string exportTo(ExchangeScene& scene, const TemporaryFolder& folder, const std::string& name)
{
    const std::string path = folder.file(name.c_str());
    GrowString reason;
    EXPECT_TRUE(saveSceneFile(path.c_str(), scene.record, false, &reason)) << reason.cStr();
    return readFileBytes(path);
}

} // namespace

TEST(ExportDirtyLevels, EveryWriterRebuildsLevelsLeftForAFullRebuild)
{
    const struct {
        const char* file;
        int group;
    } writers[] = {{"a.obj", 100000}, {"a.dxf", 100002}, {"a.stl", 100004}, {"a.3ds", 100001},
                   {"a.fact", 100003}, {"a.pov", 100006}, {"a.rib", 100005}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.file);
        TemporaryFolder folder;
        ExchangeScene scene;
        Shape* cube = scene.addCube();
        cube->renumberElements();
        cube->refresh(true, true, -1);
        ASSERT_TRUE(cube->subdivide());
        bool* subdivisionMesh = scene.application.getBoolOptionPointer(w.group, "Export Subdivision Mesh");
        ASSERT_NE(subdivisionMesh, nullptr);
        *subdivisionMesh = true;
        const std::string clean = exportTo(scene, folder, w.file);
        ASSERT_FALSE(clean.empty());

        // A level left stale, as a region update leaves it until the full rebuild.
        Vertex* stale = cube->levelMesh(1)->vertices[0];
        stale->set(9.0f, 9.0f, 9.0f);
        cube->levels.levelsDirty = true;
        EXPECT_EQ(exportTo(scene, folder, w.file), clean);
        EXPECT_FALSE(cube->levels.levelsDirty);
    }
}
