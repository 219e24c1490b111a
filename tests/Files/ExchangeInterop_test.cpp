// The exchange files against an independent reader and writer (assimp), files written by
// other tools, and hostile input: every file Tarn writes reads back elsewhere with the
// same faces and positions, and no damaged file crashes, hangs, allocates without bound
// or costs the scene anything.
#include "Files/DxfFile.h"
#include "Files/ObjFile.h"
#include "Files/StlFile.h"

#include "Base/Face.h"
#include "Files/ExchangeFileOut.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/SweptPrimitives.h"
#include "support/AllocationWatch.h"
#include "support/ExchangeFixture.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an outside reader found, in a form that survives its way of storing meshes: faces are
// summed over the meshes, and a set of rounded positions hides how often a vertex was repeated.
struct ForeignCounts {
    int faces = 0;
    std::set<Position> positions;
};

// A null scene gives zero faces and no positions. The vertices are taken as the meshes hold them,
// without applying node transforms.
ForeignCounts readForeign(const aiScene* scene)
{
    ForeignCounts counts;
    for (unsigned m = 0; scene && m < scene->mNumMeshes; m++) {
        const aiMesh* mesh = scene->mMeshes[m];
        counts.faces += int(mesh->mNumFaces);
        for (unsigned i = 0; i < mesh->mNumVertices; i++)
            counts.positions.insert(roundedPosition(mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z));
    }
    return counts;
}

// The fixture scene: a cube and a pentagonal prism beside it.
void buildFixture(ExchangeScene& scene)
{
    scene.addCube();
    Shape* prism = new Cylinder(5, 1, false, 1.0f, 1.0f);
    // The shift keeps the prism's corners off the cube's. STL corners are merged by position on
    // reading, so the expected 18 vertices, 8 and 10, need the two solids apart.
    for (Vertex* v : prism->vertices)
        v->x += 3;
    prism->refresh(true, true, -1);
    scene.objects.addShape(prism);
}

// Collects the positions of all shapes after passing each vertex through map, which turns it into
// the frame of the file under test. Vertices that coincide count once, as in ForeignCounts.
std::set<Position> scenePositions(DispatchScene& scene, Position (*map)(const Vertex&))
{
    std::set<Position> set;
    for (Shape* shape : scene.objects.objects)
        for (const Vertex* v : shape->vertices)
            set.insert(map(*v));
    return set;
}

Position same(const Vertex& v) { return roundedPosition(v.x, v.y, v.z); }
// The inverse of the turn made on reading: the scene's (1, 3, -2) is (1, 2, 3) in DXF.
Position dxfFrame(const Vertex& v) { return roundedPosition(v.x, -v.z, v.y); }

// Writes the fixture with Tarn, reads it with assimp and compares face counts and positions.
// Positions are expected in the file's own frame, since assimp knows nothing of the turn or shift
// that Tarn applies.
TEST(ExchangeInterop, assimpReadsTarnsExportsWithTheSameFacesAndPositions)
{
    struct Case {
        const char* file;
        bool binaryStl;
        const char* dxfMode;
        int faces; // as the foreign reader counts them
    };
    // OBJ keeps polygons: 6 cube faces and 7 prism faces. STL splits them all: 12 for the cube, 5
    // * 2 for the sides and 2 * 3 for the caps, 28 together. DXF keeps quads and splits only the
    // caps, so both modes give 6 + 5 + 6 = 17; assimp does not join the pentagons again.
    const Case cases[] = {
        {"f.obj", false, nullptr, 6 + 7},
        {"a.stl", false, nullptr, 12 + 5 * 2 + 2 * 3},
        {"b.stl", true, nullptr, 12 + 5 * 2 + 2 * 3},
        {"p.dxf", false, "Polygon Mesh", 6 + 5 + 2 * 3},
        {"f.dxf", false, "Face", 6 + 5 + 2 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TemporaryFolder folder;
        ExchangeScene scene;
        buildFixture(scene);
        scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(c.binaryStl);
        // A dxfMode also selects the DXF frame for the expected positions further down, so it must
        // stay null for the other formats.
        if (c.dxfMode)
            scene.application.getOption(dxfOptionsGroup, "Face Export")
                ->setChoiceIndex(std::string(c.dxfMode) == "Face" ? 1 : 0);
        const std::string path = folder.file(c.file);
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
        // The importer owns the scene it returns, so it has to live as long as read is used. Flags
        // of 0 ask for no post-processing, which would change the counts by triangulating or
        // joining vertices.
        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(path, 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString();
        const ForeignCounts counts = readForeign(read);
        EXPECT_EQ(counts.faces, c.faces);
        std::set<Position> expected;
        if (c.dxfMode) {
            expected = scenePositions(scene, dxfFrame);
        } else if (std::string(c.file).find(".stl") != std::string::npos) {
            // STL moves everything by one offset into the positive octant.
            float low[3] = {1e9f, 1e9f, 1e9f};
            // The first pass finds the lowest corner over all shapes and the second subtracts it.
            // One offset for the whole scene keeps the distance between cube and prism; with a
            // lowest x of -1, a vertex at x = 3 is expected at 4.
            for (Shape* shape : scene.objects.objects)
                for (const Vertex* v : shape->vertices) {
                    low[0] = std::min(low[0], v->x);
                    low[1] = std::min(low[1], v->y);
                    low[2] = std::min(low[2], v->z);
                }
            for (Shape* shape : scene.objects.objects)
                for (const Vertex* v : shape->vertices)
                    expected.insert(roundedPosition(v->x - low[0], v->y - low[1], v->z - low[2]));
        } else {
            expected = scenePositions(scene, same);
        }
        EXPECT_EQ(counts.positions, expected);
    }
}

// The way round is Tarn's OBJ, assimp, assimp's export, Tarn again. OBJ is the source each time
// because it carries the polygons whole, so any triangles in the result come from the target
// format.
TEST(ExchangeInterop, tarnReadsAssimpsExportsWithTheSameCounts)
{
    struct Case {
        const char* format;
        const char* file;
        int faces;
        int vertices;
    };
    // Tarn's OBJ keeps the polygons; STL holds triangles, whose corners Tarn merges again.
    const Case cases[] = {{"obj", "x.obj", 13, 18}, {"stl", "x.stl", 28, 18}, {"stlb", "y.stl", 28, 18}};
    // "stl" and "stlb" are assimp's names for the text and binary forms. Both files end in .stl,
    // so Tarn has to tell them apart by content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TemporaryFolder folder;
        ExchangeScene scene;
        buildFixture(scene);
        const std::string ours = folder.file("ours.obj");
        ASSERT_TRUE(saveSceneFile(ours.c_str(), scene.record, false));
        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(ours, 0);
        ASSERT_NE(read, nullptr);
        Assimp::Exporter exporter;
        const std::string theirs = folder.file(c.file);
        ASSERT_EQ(exporter.Export(read, c.format, theirs), AI_SUCCESS) << exporter.GetErrorString();
        // A second scene, so that the counts hold only what was read and not the fixture.
        ExchangeScene back;
        const SceneReadResult result = loadSceneFile(theirs.c_str(), back.record);
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        EXPECT_EQ(sceneFaceCount(back), c.faces);
        int vertices = 0;
        for (Shape* shape : back.objects.objects) {
            vertices += shape->vertices.count;
            EXPECT_EQ(checkMeshInvariants(*shape), "");
        }
        EXPECT_EQ(vertices, c.vertices);
    }
}

// The choice ignores case and folders and looks at the last extension only: "plan.dxf.bak" finds
// neither a writer nor a reader, although .dxf is in the name.
TEST(ExchangeInterop, theDispatcherPicksTheFormatsByExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Model.OBJ", "obj"}, {"/a/b/part.Stl", "stl"}, {"plan.dxf", "dxf"}, {"plan.dxf.bak", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const SceneWriterRow* writer = findSceneWriter(GrowString(c.first));
        const SceneReaderRow* reader = findSceneReader(GrowString(c.first));
        // Both rows must be null or both set, as the case says; the ASSERTs end the test before a
        // missing row would be dereferenced.
        ASSERT_EQ(writer != nullptr, c.second != nullptr);
        ASSERT_EQ(reader != nullptr, c.second != nullptr);
        if (c.second) {
            EXPECT_STREQ(writer->extension, c.second);
            EXPECT_STREQ(reader->extension, c.second);
            // The OBJ writer alone writes a companion file.
            EXPECT_EQ(writer->companionWriter != nullptr, std::string(c.second) == "obj");
        }
    }
}

// ---- Files from other tools

std::string dataFile(const char* name) { return std::string(TARN_TEST_DATA) + "/exchange/" + name; }

TEST(ExchangeInterop, filesFromOtherToolsRead)
{
    struct Case {
        const char* file;
        // name, vertices, faces per object of the scene
        std::vector<std::tuple<std::string, int, int>> shapes;
        const char* note; // part of the result's message, or ""
    };
    // wild.obj names a material library that is absent. The geometry must still load, with the
    // missing file named in the message. In wild_r12.dxf two empty "Generic" shapes precede the
    // layers, and "0" is a layer name like any other.
    const Case cases[] = {
        {"wild.obj", {{"front faces", 4, 2}, {"back", 4, 2}}, "missing_materials.mtl"},
        {"wild_crlf.stl", {{"Exported Part 7", 4, 2}}, ""},
        {"wild_r12.dxf", {{"Generic", 0, 0}, {"Generic", 0, 0}, {"Roof Panel", 5, 1}, {"0", 3, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExchangeScene scene;
        const SceneReadResult result = loadSceneFile(dataFile(c.file).c_str(), scene.record);
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        EXPECT_NE(std::string(result.message.cStr()).find(c.note), std::string::npos) << result.message.cStr();
        ASSERT_EQ(scene.objects.objects.count, int(c.shapes.size()));
        for (size_t i = 0; i < c.shapes.size(); i++) {
            Shape* shape = scene.objects.objects[int(i)];
            EXPECT_STREQ(shape->name.cStr(), std::get<0>(c.shapes[i]).c_str());
            EXPECT_EQ(shape->vertices.count, std::get<1>(c.shapes[i])) << i;
            EXPECT_EQ(shape->faces.count, std::get<2>(c.shapes[i])) << i;
            EXPECT_EQ(checkMeshInvariants(*shape), "") << i;
        }
    }
}

// ---- Hostile input

TEST(ExchangeInterop, everyPrefixOfEachFixtureReadsCleanly)
{
    // Three files from other tools and three of a plain cube, two for each format, so that cuts
    // fall in differing styles of text.
    const char* files[] = {"wild.obj", "wild_crlf.stl", "wild_r12.dxf", "cube.obj", "cube.stl", "cube.dxf"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string bytes = readFileBytes(dataFile(name));
        // Guards the loop below, which would prove next to nothing on an empty or tiny fixture.
        ASSERT_GT(bytes.size(), 100u);
        TemporaryFolder folder;
        ExchangeScene scene;
        // The cut file keeps the extension, because the reader is chosen by it.
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        const std::string path = folder.file(("cut" + extension).c_str());
        // Runs from the empty file to the whole one, both included, so a cut falls inside each
        // word, number and line break.
        for (size_t n = 0; n <= bytes.size(); n++) {
            writeFileBytes(path, bytes.substr(0, n));
            // Fresh for each prefix, so that what one read delivers is not mistaken for the result
            // of the next.
            SceneAdditions additions;
            const SceneReadResult result = readSceneFile(path.c_str(), scene.record, additions);
            // A cut file may fail or may read in part; both are accepted. A failure must deliver
            // no objects and must give a reason, while shapes that do arrive must be sound meshes.
            if (result.failed()) {
                EXPECT_TRUE(additions.isEmpty()) << n;
                EXPECT_GT(result.message.length(), 0) << n;
            }
            for (Shape* shape : additions.objects)
                ASSERT_EQ(checkMeshInvariants(*shape), "") << n;
        }
        // readSceneFile hands its shapes over in additions and leaves the scene alone, unlike
        // loadSceneFile, so the scene is still empty after all the reads.
        EXPECT_EQ(scene.objects.objects.count, 0);
    }
}

TEST(ExchangeInterop, otherKindsOfFileFailAndLeaveTheScene)
{
    // The lengths are given because the bytes contain zeros: built from the bare literal, the
    // string would end at the first of them.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
    const std::string tnb = std::string("TNBS\x10\0\0\0VERS\x04\0\0\0\x01\0\0\0", 20);
    for (const char* extension : {"obj", "stl", "dxf"})
        for (const std::string& bytes : {png, tnb}) {
            SCOPED_TRACE(extension);
            TemporaryFolder folder;
            ExchangeScene scene;
            // The cube is there to be lost: a count of 1 after the failed load shows that nothing
            // was added and nothing removed.
            scene.addCube();
            const SceneReadResult result = loadBytes(scene, folder, (std::string("x.") + extension).c_str(), bytes);
            EXPECT_TRUE(result.failed());
            EXPECT_GT(result.message.length(), 0);
            EXPECT_EQ(scene.objects.objects.count, 1);
        }
}

// Opening a FIFO for reading normally blocks until a writer opens it, and none does here. A reader
// that opened it that way would hang the test, so merely finishing is part of the check.
TEST(ExchangeInterop, aFifoIsRefusedWithoutWaiting)
{
    for (const char* name : {"p.obj", "p.stl", "p.dxf"}) {
        TemporaryFolder folder;
        const std::string path = folder.file(name);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ExchangeScene scene;
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        EXPECT_TRUE(result.failed());
        EXPECT_GT(result.message.length(), 0);
    }
}

TEST(ExchangeInterop, oversizedWordsAndCountsCostBoundedMemory)
{
    // 10 << 20 is 10 MiB in one word without a break, used below as an unknown keyword, a face
    // corner, a solid's name and a DXF value.
    const std::string word(10 << 20, 'w');
    // A binary STL whose count field after the 80-byte header claims 4294967295 triangles in a
    // file of 200 bytes. At 50 bytes a triangle, memory reserved on the strength of that count
    // would come to about 200 GiB.
    std::string claims = std::string(80, 'b') + std::string("\xff\xff\xff\xff", 4);
    claims.resize(200, '\0');
    // A polyface of three vertices with a single face record of 1000 indices. The codes cycle
    // through 71 to 74 and the values through 1 to 3, so each index is valid and only their number
    // is excessive.
    std::string record = "0\nSECTION\n0\nPOLYLINE\n8\nL\n";
    for (int i = 0; i < 3; i++)
        record += "0\nVERTEX\n8\nL\n10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n30\n0\n70\n192\n";
    record += "0\nVERTEX\n8\nL\n10\n0\n20\n0\n30\n0\n70\n128\n";
    for (int i = 0; i < 1000; i++)
        record += std::to_string(71 + i % 4) + "\n" + std::to_string(i % 3 + 1) + "\n";
    record += "0\nSEQEND\n0\nEOF\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The indices in i.obj sit on the edges of a 32-bit int: 2147483648 and -2147483649 are one
    // step outside it, while the other two are its limits. The last two cases put NaN and
    // infinities where coordinates belong.
    const Case cases[] = {
        {"w.obj", "v 0 0 0\n" + word + " 1 2 3\nf 1 2 3\n"},
        {"w2.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 " + word + "\n"},
        {"i.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 2147483648 -2147483648 2147483647 -2147483649\n"},
        {"w.stl", "solid " + word + "\nendsolid\n"},
        {"w.dxf", "0\nSECTION\n0\n" + word + "\n0\nEOF\n"},
        {"claims.stl", claims},
        {"record.dxf", record},
        {"nan.dxf", "0\nSECTION\n0\n3DFACE\n8\nA\n10\nnan\n20\ninf\n30\n-inf\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n"
                    "13\n0\n23\n1\n33\n0\n0\nEOF\n"},
        {"nan.stl", "solid x\nfacet normal nan 0 0 outer loop vertex nan 0 0 vertex 1 inf 0 vertex 0 1 -nan "
                    "endloop endfacet endsolid\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string path = folder.file(c.name);
        writeFileBytes(path, c.bytes);
        ExchangeScene scene;
        SceneAdditions additions;
        SceneReadResult result;
        {
            // The block limits the watch to the read itself; the input was built and written
            // before it. The bound of 40 MiB is four times the long word, which leaves room for a
            // few copies but not for growth with a claimed count.
            AllocationWatch watch;
            result = readSceneFile(path.c_str(), scene.record, additions);
            if (AllocationWatch::available()) {
                EXPECT_LT(watch.peakGrowth(), int64_t(40) << 20);
            }
        }
        // Refusing such a file is as good as reading it, provided a reason is given. Shapes that
        // are read go through the mesh and finiteness checks below.
        if (result.failed()) {
            EXPECT_GT(result.message.length(), 0);
            continue;
        }
        for (Shape* shape : additions.objects) {
            EXPECT_EQ(checkMeshInvariants(*shape), "");
            for (const Vertex* v : shape->vertices)
                EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
        }
    }
}

// The bad values are set in memory, past any reader, so the writers alone must deal with them. STL
// also derives its offset from the coordinates, where one NaN or infinity could spread to others,
// hence the search through the whole text.
TEST(ExchangeInterop, nonFiniteCoordinatesAreWrittenAsZero)
{
    for (const char* name : {"n.obj", "n.stl", "n.dxf"}) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        ExchangeScene scene;
        // The search below needs text, so the binary form is switched off.
        scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(false);
        Shape* cube = scene.addCube();
        cube->vertices[0]->x = std::nanf("");
        cube->vertices[1]->y = INFINITY;
        const std::string path = folder.file(name);
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
        const std::string text = readFileBytes(path);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

TEST(ExchangeInterop, theTextIsTheSameWhateverTheLocale)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(false);
    Shape* cube = scene.addCube();
    // A value with a fraction, so that a decimal comma would show: -0.25 must not become -0,25.
    cube->vertices[0]->x = -0.25f;
    std::vector<std::string> before;
    for (const char* name : {"l.obj", "l.stl", "l.dxf"}) {
        ASSERT_TRUE(saveSceneFile(folder.file(name).c_str(), scene.record, false));
        before.push_back(readFileBytes(folder.file(name)));
    }
    // Copied into a string at once, since a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The locale has two common spellings. Where neither is installed the comparison is skipped
    // and the test passes without it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) {
        int i = 0;
        for (const char* name : {"l.obj", "l.stl", "l.dxf"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(saveSceneFile(folder.file(name).c_str(), scene.record, false));
            // before was filled in the same order of names, so i steps through it alongside this
            // loop.
            EXPECT_EQ(readFileBytes(folder.file(name)), before[size_t(i++)]);
            ExchangeScene back;
            EXPECT_EQ(loadSceneFile(folder.file(name).c_str(), back.record).status, SceneReadStatus::Complete);
            bool found = false;
            // OBJ and DXF keep x as it is, so -0.25 must be found again. STL moves the lowest x to
            // 0, which is why 0 is accepted too.
            for (Shape* shape : back.objects.objects)
                for (const Vertex* v : shape->vertices)
                    found = found || v->x == -0.25f || v->x == 0.0f;
            EXPECT_TRUE(found);
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(ExchangeInterop, aWriteThatFailsIsReported)
{
    // Every write lands in the buffer; the device refuses it on the flush.
    ExchangeFileOut out;
    GrowString reason;
    // /dev/full can be opened like a file and refuses data only when it is written, so opening has
    // to succeed here.
    ASSERT_TRUE(out.open(GrowString("/dev/full"), &reason));
    out.text(std::string(1 << 20, 'x').c_str());
    // close is where the failure comes to light, so a writer that ignored its result would report
    // a lost file as saved. The reason has to name the path.
    EXPECT_FALSE(out.close(&reason));
    EXPECT_NE(std::string(reason.cStr()).find("/dev/full"), std::string::npos);
}

} // namespace
