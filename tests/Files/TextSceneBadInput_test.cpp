// Damaged, hostile and oversized text scene files: each gives a clear result, never a
// crash or an unbounded allocation, and a failed read leaves the scene as it was.
#include "Files/SceneFileDispatch.h"
#include "Files/TextScene.h"

#include "Shapes/FaceBudget.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/SceneFileAssertions.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string fixtureText(const TemporaryFolder& folder) { return savedFixtureBytes(folder, "fixture.tna"); }

TEST(TextSceneBadInput, everyPrefixOfTheFixtureReadsCleanly)
{
    TemporaryFolder folder;
    const std::string text = fixtureText(folder);
    // Guards the loop below, which would prove little if the fixture were nearly empty.
    ASSERT_GT(text.size(), 1000u);
    DispatchScene scene;
    int complete = 0;
    // Runs from the empty text up to and including the whole file, so each possible cut is tried
    // once.
    for (size_t n = 0; n <= text.size(); n++) {
        std::istringstream in(text.substr(0, n));
        SceneAdditions additions;
        // The reader puts what it finds into the additions and not into the scene. One scene can
        // therefore serve all rounds, and the check after the loop shows that no shape has reached
        // it. A failed read must also leave the additions empty.
        const SceneReadResult result = readTextScene(in, GrowString(folder.path.c_str()), scene.record, additions);
        if (result.failed()) {
            EXPECT_TRUE(additions.isEmpty()) << n;
            EXPECT_GT(result.message.length(), 0) << n;
        }
        if (result.status == SceneReadStatus::Complete)
            complete++;
        // Some prefixes end between blocks and are whole files in their own right; the
        // others must say that they were cut short.
        if (result.status == SceneReadStatus::Partial) {
            EXPECT_GT(result.message.length(), 0) << n;
        }
    }
    EXPECT_GT(complete, 0);
    EXPECT_EQ(scene.objects.allShapes.count, 0);
}

TEST(TextSceneBadInput, filesOfOtherKindsFailAndLeaveTheScene)
{
    TemporaryFolder folder;
    // Both texts contain zero bytes, so their lengths of 33 and 20 are given; built from the bare
    // literal they would stop at the first zero.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
    const std::string binary = std::string("TNBS\x10\0\0\0VERS\x04\0\0\0\x01\0\0\0", 20);
    DispatchScene scene;
    Shape* cube = scene.addCube();
    expectRefusedFilesLeaveScene(scene, folder, cube, {{"picture.tna", png}, {"binary.tna", binary}, {"empty.tna", ""}});
}

TEST(TextSceneBadInput, specialAndMissingFilesAreRefusedWithoutWaiting)
{
    TemporaryFolder folder;
    const std::string fifo = folder.file("pipe.tna");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The kind of
    // file has to be found out first, or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.file("folder.tna").c_str(), 0700), 0);
    struct Case {
        std::string path;
        const char* reasonPart;
    };
    // The paths all end in .tna, so they are refused for what lies at the path and not for their
    // extension. The last one names no device: /dev/null.tna simply does not exist.
    const Case cases[] = {
        {fifo, "not a regular file"},
        {folder.file("folder.tna"), "not a regular file"},
        {folder.file("missing.tna"), "was not found"},
        {"/dev/null.tna", "was not found"},
    };
    DispatchScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SceneReadResult result = loadSceneFile(c.path.c_str(), scene.record);
        EXPECT_TRUE(result.failed());
        EXPECT_NE(std::string(result.message.cStr()).find(c.reasonPart), std::string::npos) << result.message.cStr();
    }
    // An extension no reader takes fails too, and the clean-up pass still runs.
    Shape* cube = scene.addCube();
    // A face with two corners is not valid. The cube's count going from 6 to 5 shows that the pass
    // took it out, even though the file was never there.
    cube->faces[0]->corners.count = 2;
    EXPECT_TRUE(loadSceneFile(folder.file("x.fbx").c_str(), scene.record).failed());
    EXPECT_EQ(cube->faces.count, 5);
}

TEST(TextSceneBadInput, hugeCountsAndWordsAreBoundedByTheFile)
{
    // A triangle whose shape is left open, so that each case can add its own damage before closing
    // it.
    const std::string tri = "-Shape -vert 0 0 0 -vert 1 0 0 -vert 0 1 0 -edge 0 1 -edge 1 2 -edge 2 0 ";
    struct Case {
        const char* name;
        std::string text;
        SceneReadStatus status;
        int shapes;
    };
    // A count larger than the rest of the file cuts the read short but keeps the triangle, hence
    // Partial with 1 shape. Words of 10 << 20 characters are taken in stride, whether unknown or
    // quoted. The word among the colour numbers ends the read before the shape is reached, so 0
    // shapes remain. Indices out of range are passed over one by one, and the file still counts as
    // Complete.
    const Case cases[] = {
        {"face count far beyond the file", tri + "-face 2000000000 0 0 0 0 1 1 0 0 -endShape", SceneReadStatus::Partial,
         1},
        {"crease count far beyond the file", tri + "-creas 2000000000 0 1 -endShape", SceneReadStatus::Partial, 1},
        {"a ten-megabyte word is skipped", "-Version 1.0 " + std::string(10 << 20, 'w') + " " + tri + "-endShape",
         SceneReadStatus::Complete, 1},
        {"a ten-megabyte quoted name", tri + "-snam \"" + std::string(10 << 20, 'n') + "\" -endShape",
         SceneReadStatus::Complete, 1},
        {"garbled tokens", "-Version 1.0 -Mat -dif 1 2 three 4 -endMat " + tri + "-endShape",
         SceneReadStatus::Partial, 0},
        {"numbers out of every range",
         tri + "-edge -1 5 -mvrt 99 0 -mfac 0 7 -creas 2 -4 99 -fhid -face 3 9 9 0 0 9 9 0 0 9 9 0 0 "
               "-setmat 40 -texp 3 -texf 0 0 -subl -3 -endShape -Disp 12 -disl 1 1 0 0 0 0 -endDisp "
               "-Vgrp -mem 9 9 -mem 0 99 -endGrp -Sgrp -mem -1 -endGrp",
         SceneReadStatus::Complete, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchScene scene;
        const SceneReadResult result = loadText(scene, c.text);
        EXPECT_EQ(result.status, c.status) << result.message.cStr();
        EXPECT_EQ(scene.objects.allShapes.count, c.shapes);
        // Applied to the partial results too: what is kept of a damaged file must still be a
        // consistent mesh.
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
}

// A grid cage of n x n quads in the text format.
std::string gridCage(int n, const char* extra)
{
    std::string text = "-Version 1.0\n-Shape\n";
    char line[96];
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) {
            std::snprintf(line, sizeof line, "-vert %d 0 %d\n", i, j);
            text += line;
        }
    // Horizontal edges first, then vertical ones.
    auto h = [n](int i, int j) { return j * n + i; };
    // The vertical edges are numbered behind the n * (n + 1) horizontal ones, column by column.
    // Both lambdas must agree with the order in which the loops below write the edges. For n = 2
    // the horizontal edges are 0 to 5 and the first vertical one is 6.
    auto v = [n](int i, int j) { return n * (n + 1) + i * n + j; };
    for (int j = 0; j <= n; j++)
        for (int i = 0; i < n; i++) {
            std::snprintf(line, sizeof line, "-edge %d %d\n", j * (n + 1) + i, j * (n + 1) + i + 1);
            text += line;
        }
    for (int i = 0; i <= n; i++)
        for (int j = 0; j < n; j++) {
            std::snprintf(line, sizeof line, "-edge %d %d\n", j * (n + 1) + i, (j + 1) * (n + 1) + i);
            text += line;
        }
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            // The corner with the lowest index. Each corner is followed by the edge that leads to
            // the next one and by two zeros. For n = 2 the first face has the corners 0, 1, 4, 3
            // and the edges 0, 8, 2, 6.
            const int a = j * (n + 1) + i;
            std::snprintf(line, sizeof line, "-face 4 %d %d 0 0 %d %d 0 0 %d %d 0 0 %d %d 0 0\n", a, h(i, j), a + 1,
                          v(i + 1, j), a + n + 2, h(i, j + 1), a + n + 1, v(i, j));
            text += line;
        }
    // The extra text goes in before the shape is closed, so its words apply to this shape.
    text += extra;
    text += "-endShape\n";
    return text;
}

// A texture named by a material that is not there keeps its name for the next save and
// leaves a note.
TEST(TextSceneBadInput, aMissingTextureLeavesANote)
{
    DispatchScene scene;
    const SceneReadResult result =
        loadText(scene, "-Mat -name \"Wood\" -tex \"no-such-texture.png\" -endMat\n", "/nonexistent-folder/");
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_NE(std::string(result.message.cStr()).find("The texture no-such-texture.png of material \"Wood\" was not found"),
              std::string::npos)
        << result.message.cStr();
}

// A few hundred bytes asking for a level beyond the file level budget of a small cage,
// as the shape's level or as the level of its displacement, get the levels the budget
// allows for that cage (here the floor is made small: 4 faces x 1024 is the most).
TEST(TextSceneBadInput, aLevelRequestIsHeldToTheFileLevelBudget)
{
    struct Case {
        const char* what;
        std::string text;
        const char* note;
    };
    // A level has four times the faces of the one before. The 4 faces of the cage give 4 * 4^5 =
    // 4096 at level 5, while level 9 would need 1048576. The displacement for level 7 is left out,
    // but the shape is still shown at level 5.
    const Case cases[] = {
        {"the shape's level", gridCage(2, "-subl 9\n"), "level 5 instead of 9"},
        {"a displacement's level", gridCage(2, "") + "-Disp 0 -disl 7 1 0 1 1 1 -endDisp\n",
         "at level 7 was left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The floor is shared by the whole program. It is put back right after the load and before
        // the first fatal check, so a failing case cannot pass the small value on to other tests.
        const int64_t floor = fileLevelFaceFloor;
        fileLevelFaceFloor = 1000;
        DispatchScene scene;
        const SceneReadResult result = loadText(scene, c.text);
        fileLevelFaceFloor = floor;
        EXPECT_EQ(result.status, SceneReadStatus::Complete);
        ASSERT_EQ(scene.objects.allShapes.count, 1);
        Shape* shape = scene.objects.allShapes[0];
        EXPECT_EQ(shape->displayLevel(), 5);
        EXPECT_EQ(shape->displayLevelMesh()->faces.count, 4 * 1024);
        EXPECT_NE(std::string(result.message.cStr()).find(c.note), std::string::npos) << result.message.cStr();
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
}

TEST(TextSceneBadInput, fileDrivenSubdivisionStopsAtTheLimitsWithAWarning)
{
    const int64_t limit = Shape::levelFaceLimit;
    const int maxLevel = Shape::max_subdivisions;
    // The face budget stands in for the machine's memory: a level of 100k faces is the most.
    Shape::levelFaceLimit = 100000;
    {
        DispatchScene scene;
        // The cage has 100 x 100 = 10000 faces. Level 1 has 40000 and fits into the budget of
        // 100000, level 2 would have 160000. The cage itself keeps its 10000 faces.
        const SceneReadResult result = loadText(scene, gridCage(100, "-subl 10\n"));
        EXPECT_EQ(result.status, SceneReadStatus::Complete);
        ASSERT_EQ(scene.objects.allShapes.count, 1);
        EXPECT_EQ(scene.objects.allShapes[0]->faces.count, 10000);
        EXPECT_EQ(scene.objects.allShapes[0]->displayLevel(), 1);
        EXPECT_NE(std::string(result.message.cStr()).find("level 1 instead of 10"), std::string::npos)
            << result.message.cStr();
    }
    Shape::levelFaceLimit = limit;
    // Displacement for a level the shape cannot reach is left out, not put on another level.
    Shape::max_subdivisions = 1;
    {
        DispatchScene scene;
        // The offsets of 5 and 7 would be easy to see if either entry were applied. Vertex 0 must
        // keep its x of 0 and have no displacement, so the entry for level 0 has no effect here
        // either.
        const SceneReadResult result =
            loadText(scene, gridCage(2, "") + "-Disp 0 -disl 2 1 0 5 5 5 -disl 0 1 0 7 7 7 -endDisp\n");
        EXPECT_EQ(result.status, SceneReadStatus::Complete);
        Shape* shape = scene.objects.allShapes[0];
        EXPECT_FALSE(shape->hasDisplacement());
        EXPECT_EQ(shape->vertices[0]->x, 0.0f);
        EXPECT_EQ(shape->vertices[0]->displacement, nullptr);
        EXPECT_NE(std::string(result.message.cStr()).find("level 2 was left out"), std::string::npos);
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
    Shape::max_subdivisions = maxLevel;
}

TEST(TextSceneBadInput, notANumberAndInfinityEverywhere)
{
    TemporaryFolder folder;
    const std::string text = fixtureText(folder);
    for (const char* replacement : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(replacement);
        // Every word that is a number becomes the replacement.
        std::istringstream words(text);
        std::string word, poisoned;
        while (words >> word) {
            // A word is a number when strtod uses all of it. The comparison with the start rules
            // out words of which it could use nothing. Keywords are kept, so the structure of the
            // file survives while its values are spoiled.
            char* end = nullptr;
            std::strtod(word.c_str(), &end);
            poisoned += (end && *end == 0 && end != word.c_str()) ? replacement : word;
            poisoned += '\n';
        }
        DispatchScene scene;
        const SceneReadResult result = loadText(scene, poisoned, folder.path + "/");
        // Complete and Partial are both accepted; what matters is that the meshes hold together
        // and no coordinate that is NaN or infinite gets into the scene.
        EXPECT_NE(result.status, SceneReadStatus::Failed);
        EXPECT_EQ(checkSceneMeshes(scene), "");
        for (Shape* shape : scene.objects.allShapes)
            for (const Vertex* v : shape->vertices)
                EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
    }
}

} // namespace
