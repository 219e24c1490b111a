#pragma once
// gtest checks shared by the scene format tests.

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Files/SceneFileDispatch.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/DispatchScene.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Each (file name, bytes) is written into folder and loaded into the scene, which holds
// the one shape kept: every load must fail with a reason and leave that shape alone in
// the scene, without materials.
inline void expectRefusedFilesLeaveScene(DispatchScene& scene, const TemporaryFolder& folder, Shape* kept,
                                         const std::vector<std::pair<const char*, std::string>>& files)
{
    for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        const std::string path = folder.file(file.first);
        writeFileBytes(path, file.second);
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        EXPECT_TRUE(result.failed());
        EXPECT_GT(result.message.length(), 0);
        ASSERT_EQ(scene.objects.allShapes.count, 1);
        EXPECT_EQ(scene.objects.allShapes[0], kept);
        EXPECT_EQ(scene.objects.materials.count, 0);
    }
}

// What both native formats must give back of the fixture scene (buildFixtureScene) after
// a save and a load into an empty scene; seams is the number of seam edges the cube had.
inline void expectFixtureModel(DispatchScene& loaded, const TemporaryFolder& folder, int seams)
{
    EXPECT_EQ(checkSceneMeshes(loaded), "");
    SceneObjectManager& objects = loaded.objects;
    ASSERT_EQ(objects.materials.count, 2);
    EXPECT_STREQ(objects.materials[1]->name.cStr(), "Wood grain");
    EXPECT_EQ(objects.materials[1]->specular[2], 0.125f);
    EXPECT_STREQ(objects.materials[1]->textureFileName.cStr(), folder.file("wood.png").c_str());
    EXPECT_EQ(objects.textureProxies.count, 1);
    EXPECT_EQ(objects.lights.count, 1);
    EXPECT_EQ(objects.groups.count, 4);

    Shape* cube = objectNamed(loaded, "Marked cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->vertices.count, 12);
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_EQ(countFlagged(cube->edges, &Edge::isCreased), 1);
    EXPECT_EQ(countFlagged(cube->edges, &Edge::isSeam), seams);
    EXPECT_EQ(cube->faces[0]->holes.count, 1);
    EXPECT_EQ(cube->faces[0]->material, objects.materials[0]);
    EXPECT_EQ(cube->faces[2]->material, Face::defaultMaterial);
    EXPECT_NE(cube->vertices[0]->partner, nullptr);
    EXPECT_NE(cube->faces[0]->partner, nullptr);
    EXPECT_TRUE(cube->isSymmetryOn());
    EXPECT_EQ(cube->shadingMode(), int(ShadingSmooth));
    TextureProxy* proxy = static_cast<TextureProxy*>(objects.textureProxies[0]);
    EXPECT_EQ(proxy->source, cube);
    EXPECT_EQ(proxy->facePairs.count, 6);

    Shape* sculpted = objectNamed(loaded, "Sculpted");
    ASSERT_NE(sculpted, nullptr);
    EXPECT_EQ(sculpted->displayLevel(), 2);
    EXPECT_TRUE(sculpted->hasDisplacement());
    const FloatTriple* d = sculpted->levelMesh(2)->vertices[6]->displacement;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x, 0.25f);
    ShapeInstance* instance = static_cast<ShapeInstance*>(objectNamed(loaded, "Copy"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->master, sculpted);
    EXPECT_EQ(instance->pivot().x, 3.0f);
    Light* light = static_cast<Light*>(objects.lights[0]);
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_EQ(light->spotCutoff, 30.0f);
    EXPECT_EQ(light->pivot().z, 3.0f);
    EXPECT_STREQ(objects.groups[3]->name.cStr(), "Cube and light");
    EXPECT_EQ(objects.groups[3]->members.count, 2);
}
