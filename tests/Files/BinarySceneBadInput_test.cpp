// Damaged, hostile and oversized binary scene files: each gives a clear result, never a
// crash or an allocation beyond a small multiple of the file, and a failed read leaves the
// scene as it was.
#include "Files/BinaryScene.h"
#include "Files/SceneFileDispatch.h"

#include "Base/Material.h"
#include "Files/BinaryChunks.h"
#include "Files/BinaryObjectChunks.h"
#include "Files/SceneReferences.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/Shape.h"
#include "support/AllocationWatch.h"
#include "support/BinarySceneBytes.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFileAssertions.h"
#include "support/SceneFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string fixtureBytes(const TemporaryFolder& folder) { return savedFixtureBytes(folder, "fixture.tnb"); }

bool mentionsDamage(const SceneReadResult& result)
{
    return std::string(result.message.cStr()).find("damaged") != std::string::npos;
}

TEST(BinarySceneBadInput, everyPrefixOfTheFixtureReadsCleanly)
{
    TemporaryFolder folder;
    const std::string bytes = fixtureBytes(folder);
    ASSERT_GT(bytes.size(), 1000u);
    DispatchScene scene;
    for (size_t n = 0; n <= bytes.size(); n++) {
        std::istringstream in(bytes.substr(0, n));
        SceneAdditions additions;
        const SceneReadResult result =
            readBinaryScene(in, int64_t(n), GrowString((folder.path + "/").c_str()), scene.record, additions);
        // Only a file cut before its first tag and length holds nothing of the format.
        if (n < 8) {
            EXPECT_TRUE(result.failed()) << n;
            EXPECT_TRUE(additions.isEmpty()) << n;
        } else if (n < bytes.size()) {
            // A cut between two chunks leaves a whole, shorter file.
            const bool betweenChunks = result.status == SceneReadStatus::Complete;
            if (!betweenChunks) {
                EXPECT_EQ(result.status, SceneReadStatus::Partial) << n;
                EXPECT_TRUE(mentionsDamage(result)) << n << " " << result.message.cStr();
            }
        } else {
            EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        }
        if (result.failed()) {
            EXPECT_GT(result.message.length(), 0) << n;
        }
        // The mesh checks are the slow part: every eighth cut is enough to land in each chunk.
        if (n % 8 == 0) {
            EXPECT_EQ(checkShapeMeshes(additions.objects), "") << n;
        }
    }
    EXPECT_EQ(scene.objects.allShapes.count, 0);
}

TEST(BinarySceneBadInput, filesOfOtherKindsFailAndLeaveTheScene)
{
    TemporaryFolder folder;
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
    const std::string text = "-Version 1.0\n-Shape\n-vert 0 0 0\n-endShape\n";
    DispatchScene scene;
    Shape* cube = scene.addCube();
    expectRefusedFilesLeaveScene(scene, folder, cube,
                                 {{"picture.tnb", png}, {"text.tnb", text}, {"empty.tnb", ""}, {"short.tnb", "HEA"}});
    const std::string fifo = folder.file("pipe.tnb");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const SceneReadResult result = loadSceneFile(fifo.c_str(), scene.record);
    EXPECT_TRUE(result.failed());
    EXPECT_NE(std::string(result.message.cStr()).find("not a regular file"), std::string::npos);
}

// The offsets of every chunk header in bytes: the top level and, inside the object and
// light chunks, every sub-chunk down to DISL; in GRPS the first record.
void collectHeaders(const std::string& bytes, size_t base, bool nested, std::vector<size_t>& out)
{
    for (const RawChunk& c : splitChunks(bytes)) {
        out.push_back(base + c.offset);
        const bool container = c.tag == "SHAP" || c.tag == "TEXP" || c.tag == "INST" || c.tag == "LGHT" || c.tag == "DISP";
        if (container)
            collectHeaders(c.body, base + c.offset + 8, true, out);
        else if (c.tag == "GRPS" && !nested)
            out.push_back(base + c.offset + 8);
    }
}

TEST(BinarySceneBadInput, lengthsOfZeroAndAllOnesAtEveryLevel)
{
    TemporaryFolder folder;
    const std::string bytes = fixtureBytes(folder);
    std::vector<size_t> headers;
    collectHeaders(bytes, 0, false, headers);
    ASSERT_GT(headers.size(), 60u);
    DispatchScene scene;
    for (size_t at : headers)
        for (uint32_t length : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "header at " << at << " length " << length);
            std::string damaged = bytes;
            std::memcpy(&damaged[at + 4], &length, 4);
            std::istringstream in(damaged);
            SceneAdditions additions;
            const SceneReadResult result = readBinaryScene(in, int64_t(damaged.size()),
                                                           GrowString((folder.path + "/").c_str()), scene.record, additions);
            EXPECT_FALSE(result.failed()) << result.message.cStr();
            if (result.status == SceneReadStatus::Partial) {
                EXPECT_TRUE(mentionsDamage(result)) << result.message.cStr();
            }
            EXPECT_EQ(checkShapeMeshes(additions.objects), "");
        }
    EXPECT_EQ(scene.objects.allShapes.count, 0);
}

std::string shapeBody(const std::string& subChunks) { return chunk("SHAP", subChunks); }

TEST(BinarySceneBadInput, hugeCountsAreBoundedByTheFile)
{
    std::string manyGroups = triangleChunk();
    std::string records;
    for (int i = 0; i < 1001; i++)
        records += chunk("VGRP", u32s({0, uint32_t(i % 3)})) + countedString("g");
    manyGroups += chunk("GRPS", records);
    struct Case {
        const char* name;
        std::string bytes;
        SceneReadStatus status;
        int shapes;
        int materials;
        int groups;
    };
    const Case cases[] = {
        {"a FACS count of 2^31",
         shapeBody(chunk("VRTS", f32s({0, 0, 0, 1, 0, 0, 0, 1, 0})) + chunk("FACS", u32s({3, 0, 1, 2, 0x80000000u, 0, 1}))),
         SceneReadStatus::Partial, 1, 0, 0},
        {"FAHS and FTVS counts beyond their chunk",
         triangleChunk(chunk("FAHS", u32s({0, 0x40000000u, 1})) + chunk("FTVS", u32s({0, 0xFFFFFFFFu, 0}))),
         SceneReadStatus::Partial, 1, 0, 0},
        {"a counted string claiming 4 GB",
         chunk("MATR", std::string(68, '\0') + u32s({0xFFFFFFFEu}) + "ab") + triangleChunk(), SceneReadStatus::Partial, 1,
         1, 0},
        {"1001 group records", manyGroups, SceneReadStatus::Complete, 1, 0, 1000},
        {"a nested length beyond its parent",
         chunk("SHAP", chunk("VRTS", f32s({0, 0, 0})) + "FACS" + u32s({5000, 3, 0, 0, 0})), SceneReadStatus::Partial, 1,
         0, 0},
        {"a record cut in half", triangleChunk(chunk("FAMA", u32s({0}))), SceneReadStatus::Partial, 1, 0, 0},
        {"a header cut short", triangleChunk() + "SHA", SceneReadStatus::Partial, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchScene scene;
        SceneReadResult result;
        size_t largest = 0;
        int64_t peak = 0;
        {
            AllocationWatch watch;
            result = loadBinary(scene, c.bytes);
            largest = watch.largestBlock();
            peak = watch.peakGrowth();
        }
        EXPECT_EQ(result.status, c.status) << result.message.cStr();
        if (c.status == SceneReadStatus::Partial) {
            EXPECT_TRUE(mentionsDamage(result)) << result.message.cStr();
        }
        EXPECT_EQ(scene.objects.allShapes.count, c.shapes);
        EXPECT_EQ(scene.objects.materials.count, c.materials);
        EXPECT_EQ(scene.objects.groups.count, c.groups);
        EXPECT_EQ(checkSceneMeshes(scene), "");
        if (AllocationWatch::available()) {
            // The pools take their elements two thousand at a time; nothing else is sized
            // from the file's claims.
            EXPECT_LT(largest, (size_t(1) << 20) + 16 * c.bytes.size());
            EXPECT_LT(peak, (int64_t(8) << 20) + 64 * int64_t(c.bytes.size()));
        }
    }
}

// Displacement asking for level 9 of a 4-face cage: beyond the file level budget of the
// cage (the floor made small here), so it is left out and no level past the budget is made.
TEST(BinarySceneBadInput, aLevelRequestIsHeldToTheFileLevelBudget)
{
    const int64_t floor = fileLevelFaceFloor;
    fileLevelFaceFloor = 1000;
    std::string bytes;
    {
        Shape* cage = makeGridShape(2, 2);
        ChunkWriter out;
        writeShapeChunk(out, cage, WrittenObjects());
        cage->recycle();
        bytes = chunk("SHAP", out.str().substr(8) + chunk("DISP", chunk("DISL", u32s({9, 0}) + f32s({1, 1, 1}))));
    }
    DispatchScene scene;
    const SceneReadResult result = loadBinary(scene, bytes);
    fileLevelFaceFloor = floor;
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_NE(std::string(result.message.cStr()).find("at level 9 was left out"), std::string::npos)
        << result.message.cStr();
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    Shape* shape = scene.objects.allShapes[0];
    EXPECT_EQ(shape->faces.count, 4);
    EXPECT_LE(shape->displayLevelMesh()->faces.count, 4 * 1024);
}

// The display level a shape was saved at is a level request too: a triangle saved at
// level 7 reopens at the most the file level budget allows for one face (the floor made
// small here: 1024 faces, so level 5 of 768).
TEST(BinarySceneBadInput, aSavedLevelIsHeldToTheFileLevelBudget)
{
    const int64_t floor = fileLevelFaceFloor;
    fileLevelFaceFloor = 1000;
    DispatchScene scene;
    const SceneReadResult result =
        loadBinary(scene, headChunk() + triangleChunk(chunk("PINF", u32s({0, 7, 0, 0, 0, 0, 0, 0}))));
    fileLevelFaceFloor = floor;
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_NE(std::string(result.message.cStr()).find("level 5 instead of 7"), std::string::npos)
        << result.message.cStr();
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    Shape* shape = scene.objects.allShapes[0];
    EXPECT_EQ(shape->displayLevel(), 5);
    EXPECT_EQ(shape->displayLevelMesh()->faces.count, 3 * 256);
    EXPECT_EQ(checkMeshInvariants(*shape), "");
}

TEST(BinarySceneBadInput, displacementForALevelBeyondTheBudgetIsLeftOut)
{
    const int64_t limit = Shape::levelFaceLimit;
    // The face budget stands in for the machine's memory: a level of 500k faces is the most.
    Shape::levelFaceLimit = 500000;
    std::string bytes;
    {
        Shape* cage = makeGridShape(316, 316);
        ChunkWriter out;
        writeShapeChunk(out, cage, WrittenObjects());
        cage->recycle();
        bytes = chunk("SHAP", out.str().substr(8) + chunk("DISP", chunk("DISL", u32s({10, 0}) + f32s({1, 1, 1}))));
    }
    DispatchScene scene;
    const SceneReadResult result = loadBinary(scene, bytes);
    Shape::levelFaceLimit = limit;
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_NE(std::string(result.message.cStr()).find("at level 10 was left out"), std::string::npos)
        << result.message.cStr();
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    Shape* shape = scene.objects.allShapes[0];
    EXPECT_EQ(shape->faces.count, 316 * 316);
    EXPECT_LE(shape->displayLevel(), 1);
    EXPECT_FALSE(shape->hasDisplacement());
}

// A NaN or infinity in a position (or a displacement that carries a position beyond the
// float range) reads as 0 and is named, as the exchange readers have it: one such number
// spreads through every subdivision level and every bound of the scene.
TEST(BinarySceneBadInput, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 3e38f;
    const float most = std::numeric_limits<float>::max();
    std::string displaced;
    for (uint32_t i = 0; i < 12; i++)
        displaced += u32s({i}) + f32s({most, most, most});
    struct Case {
        const char* name;
        std::string bytes;
        const char* note;
    };
    const Case cases[] = {
        {"positions", shapeBody(chunk("VRTS", f32s({inf, 0, 0, 1, nan, 0, 0, 1, -inf})) + chunk("FACS", u32s({3, 0, 1, 2}))),
         "Numbers that were not finite were read as 0 (3)"},
        {"a displacement beyond the float range",
         shapeBody(chunk("VRTS", f32s({big, 0, 0, 0, big, 0, 0, 0, big})) + chunk("FACS", u32s({3, 0, 1, 2})) +
                   chunk("DISP", chunk("DISL", u32s({1}) + displaced))),
         "Numbers that were not finite were read as 0"},
        {"finite numbers say nothing", triangleChunk(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchScene scene;
        const SceneReadResult result = loadBinary(scene, c.bytes);
        EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        const std::string message = result.message.cStr();
        if (c.note)
            EXPECT_NE(message.find(c.note), std::string::npos) << message;
        else
            EXPECT_EQ(message.find("not finite"), std::string::npos) << message;
        ASSERT_EQ(scene.objects.allShapes.count, 1);
        Shape* shape = scene.objects.allShapes[0];
        EXPECT_EQ(checkSceneMeshes(scene), "");
        const InnerShape* meshes[] = {shape, shape->displayLevelMesh()};
        for (const InnerShape* mesh : meshes)
            for (const Vertex* v : mesh->vertices)
                ASSERT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z))
                    << v->x << " " << v->y << " " << v->z;
    }
    // The NaN and the infinities are at 0, the finite numbers where they were, and the
    // levels made from them are finite.
    DispatchScene scene;
    loadBinary(scene, cases[0].bytes);
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    Shape* shape = scene.objects.allShapes[0];
    ASSERT_TRUE(shape->subdivide() && shape->subdivide());
    for (const Vertex* v : shape->displayLevelMesh()->vertices)
        ASSERT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
    const GrowArray<Vertex*>& read = shape->vertices;
    ASSERT_EQ(read.count, 3);
    const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(read[i]->x, expected[i][0]);
        EXPECT_EQ(read[i]->y, expected[i][1]);
        EXPECT_EQ(read[i]->z, expected[i][2]);
    }
}

} // namespace
