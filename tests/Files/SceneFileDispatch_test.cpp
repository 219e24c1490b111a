/*
 * Checks how scene files are saved and loaded by extension: the table lookup, the clean-up of
 * damaged faces around saving and loading, and the reasons given for failures. Loading is tested
 * both in one call and as two steps, where readSceneFile gathers shapes in a SceneAdditions and
 * commitSceneAdditions moves them into the scene. The files are real ones in a temporary folder,
 * apart from the full-disk test, which writes to a device.
 */
#include "Files/SceneFileDispatch.h"

#include "Base/Face.h"
#include "Base/SafeFileWrite.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TEST(SceneFileDispatch, formatsArePickedByTheWholeExtensionIgnoringCase)
{
    struct Case {
        const char* path;
        bool text;
    };
    // Only what follows the last dot of the file name counts: "scene.tna.bak" ends in bak, and the
    // dot in "/a/b.tna/name" belongs to a folder.
    const Case cases[] = {
        {"Scene.TNA", true},        {"scene.Tna", true},      {"/home/u/scene.tna", true},
        {"scene.tna.bak", false},   {"/a/b.tna/name", false}, {"scene", false},
        {"x.fbx", false},           {"scene.tn", false},      {"scene.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SceneWriterRow* writer = findSceneWriter(GrowString(c.path));
        const SceneReaderRow* reader = findSceneReader(GrowString(c.path));
        EXPECT_EQ(writer != nullptr, c.text);
        EXPECT_EQ(reader != nullptr, c.text);
        if (c.text) {
            EXPECT_STREQ(writer->extension, "tna");
            EXPECT_STREQ(reader->extension, "tna");
        }
    }
}

// A cube with one face cut down to two corners.
Shape* addDamagedCube(DispatchScene& scene)
{
    Shape* cube = scene.addCube();
    // Two corners enclose no area, so the clean-up drops this face and the cube goes from 6 faces
    // to 5.
    cube->faces[0]->corners.count = 2;
    return cube;
}

TEST(SceneFileDispatch, theCleanUpRunsBeforeEverySaveAndAfterEveryLoad)
{
    TemporaryFolder folder;
    DispatchScene scene;
    Shape* cube = addDamagedCube(scene);
    GrowString reason;
    const std::string unknown = folder.file("scene.xyz");
    EXPECT_FALSE(saveSceneFile(unknown.c_str(), scene.record, false, &reason));
    EXPECT_NE(std::string(reason.cStr()).find("xyz"), std::string::npos);
    // The save was refused for its extension, yet the face is gone: the clean-up comes before the
    // choice of writer.
    EXPECT_EQ(cube->faces.count, 5);
    EXPECT_EQ(access(unknown.c_str(), F_OK), -1);

    cube = addDamagedCube(scene);
    const std::string path = folder.file("scene.tna");
    EXPECT_TRUE(saveSceneFile(path.c_str(), scene.record, false, &reason)) << reason.cStr();
    EXPECT_EQ(cube->faces.count, 5);

    // Left damaged on purpose, and added after the save, so only the load can repair it.
    addDamagedCube(scene);
    const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    // Loading adds to the scene: three cubes were already there and the file holds the two that
    // existed when it was saved.
    ASSERT_EQ(scene.objects.allShapes.count, 5);
    for (Shape* shape : scene.objects.allShapes)
        EXPECT_EQ(shape->faces.count, 5);
}

TEST(SceneFileDispatch, aRelativeTargetIsReplacedInTheCurrentFolder)
{
    TemporaryFolder folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working folder belongs to the whole process. Only EXPECT checks follow, so a failure
    // still reaches the chdir that restores it.
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    writeFileBytes("scene.tna", "old");
    DispatchScene scene;
    scene.addCube();
    GrowString reason;
    EXPECT_TRUE(saveSceneFile("scene.tna", scene.record, false, &reason)) << reason.cStr();
    const std::string saved = readFileBytes("scene.tna");
    // 12 is the length of "-Version 1.0"; the old content must be gone from the start of the file.
    EXPECT_EQ(saved.compare(0, 12, "-Version 1.0"), 0);
    EXPECT_EQ(chdir(previous), 0);
}

TEST(SceneFileDispatch, readingStagesAndCommittingAddsLater)
{
    TemporaryFolder folder;
    const std::string path = folder.file("cube.tna");
    {
        DispatchScene source;
        source.addCube();
        ASSERT_TRUE(saveSceneFile(path.c_str(), source.record, false));
    }
    DispatchScene scene;
    SceneAdditions additions;
    const SceneReadResult result = readSceneFile(path.c_str(), scene.record, additions);
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_EQ(additions.objects.count, 1);
    // The scene may be cleared between the steps.
    EXPECT_EQ(scene.objects.allShapes.count, 0);
    // Committing empties the additions as it fills the scene.
    commitSceneAdditions(additions, scene.record);
    EXPECT_TRUE(additions.isEmpty());
    EXPECT_EQ(scene.objects.allShapes.count, 1);
}


// A full disk is named as such: every writer's reason carries the system's words for it.
TEST(SceneFileDispatch, aFullDiskIsNamedInEveryWritersReason)
{
    // Writes to this Linux device fail with ENOSPC, which imitates a full disk without filling
    // one.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    DispatchScene scene;
    scene.addCube();
    const std::string fullDisk = std::strerror(ENOSPC);
    for (const SceneWriterRow& row : sceneWriterTable()) {
        SCOPED_TRACE(row.extension);
        // OBJ is handed the layer itself, whose temporary lies on a real disk.
        if (row.companionWriter)
            continue;
        GrowString reason;
        // The row's writer is called directly, since the device path has no extension to look up.
        EXPECT_FALSE(row.writer(GrowString("/dev/full"), scene.record, false, &reason));
        EXPECT_NE(std::string(reason.cStr()).find(fullDisk), std::string::npos) << reason.cStr();
    }
}

} // namespace
