// One small scene through every exchange writer, compared byte for byte with the files
// kept beside this test (tests/Files/golden). After a deliberate change of a format, run
// the test with TARN_UPDATE_GOLDEN=1 to write the new files, and review their diff.
#include "Files/RenderExports.h"
#include "Files/SceneFileDispatch.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string goldenFolder()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/golden/";
}

TEST(ExchangeGolden, aTriangleWithAMaterialWritesTheKeptFiles)
{
    DispatchScene scene;
    scene.application.buildPreferences();
    Camera* camera = scene.display->perspectiveCamera;
    camera->eye.set(0, 0, 10);
    camera->target.set(0, 0, 0);
    Shape* triangle = new Shape();
    addFace(*triangle, {addVertex(*triangle, 0, 0, 0), addVertex(*triangle, 1, 0, 0), addVertex(*triangle, 0, 1, 0)});
    triangle->rebuildEdges(true);
    triangle->refresh(true, true, -1);
    triangle->name = "Tri";
    triangle->faces[0]->corners[1].u = 1.0f;
    triangle->faces[0]->corners[2].v = 1.0f;
    scene.objects.addShape(triangle);
    Material* red = new Material(1.0f, 0.0f, 0.0f, 1.0f);
    red->name = "Red";
    GrowArray<Material*> materials;
    materials.append(red);
    scene.objects.addMaterials(materials);
    triangle->faces[0]->material = red;

    TemporaryFolder folder;
    const bool update = std::getenv("TARN_UPDATE_GOLDEN") != nullptr;
    for (const char* name : {"tri.3ds", "tri.fac", "tri.pov", "tri.rib", "tri.dae"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        GrowString reason;
        // No command reaches the COLLADA writer: it is called directly.
        const bool saved = std::string(name) == "tri.dae"
                               ? saveColladaFile(GrowString(path.c_str()), scene.record, &reason)
                               : saveSceneFile(path.c_str(), scene.record, false, &reason);
        ASSERT_TRUE(saved) << reason.cStr();
        const std::string golden = goldenFolder() + name;
        if (update)
            writeFileBytes(golden, readFileBytes(path));
        EXPECT_EQ(readFileBytes(path), readFileBytes(golden));
    }
    freePreferenceTree(scene.application);
}

} // namespace
