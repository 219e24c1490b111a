/*
 * Checks writing and reading of the Fact scene format at byte level. Scenes are written into a
 * string whose big-endian fields are compared at fixed offsets from chunk tags, then often read
 * into a second scene and compared with the source shape. Other tests assemble chunks by hand to
 * reach index widths, damage and non-finite numbers that a written cube would not contain. Reading
 * goes through a separate set of additions that is committed to the target scene only when the
 * read has not failed. A scene needs its preferences built before it is used here, and its
 * preference tree freed afterwards.
 */
#include "Files/FactFormat.h"
#include "Files/SceneFileDispatch.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Joins four bytes, highest first, so the result does not depend on the byte order of the machine.
// The caller must make sure that at + 3 lies inside the string.
uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    // The cast to uint8_t comes before the widening: where char is signed, a byte such as 0xFF
    // would otherwise become 0xFFFFFFFF and overwrite the higher bytes.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

float bigEndianFloat(const std::string& bytes, std::size_t at)
{
    const uint32_t bits = bigEndian32(bytes, at);
    float f;
    // Copying the bits keeps the float's exact pattern; a numeric conversion would turn 0x3F000000
    // into about 1.06e9 instead of 0.5.
    std::memcpy(&f, &bits, 4);
    return f;
}

// Where the first chunk with the tag starts; npos when none.
std::size_t findTag(const std::string& bytes, const char* tag, std::size_t from = 0) { return bytes.find(tag, from); }

// Holds the scene that gets written and the helpers around it. The members are public because the
// build functions in the case tables reach them through a plain FactFormat reference, which
// protected members would not allow.
class FactFormat : public ::testing::Test {
public:
    DispatchScene scene;
    // Builds the options for the fixture's own scene only. A test that reads into another
    // DispatchScene has to build and free that scene's preferences itself.
    void SetUp() override { scene.application.buildPreferences(); }
    void TearDown() override { freePreferenceTree(scene.application); }

    // The option pointer is dereferenced unchecked, so the item must be the exact name of a float
    // option in group 100003.
    void setScale(const char* item, float value) { *scene.application.getFloatOptionPointer(100003, item) = value; }

    std::string written(bool selectedOnly = false)
    {
        std::ostringstream out;
        EXPECT_TRUE(writeFactScene(out, scene.record, selectedOnly));
        return out.str();
    }

    // Reads bytes into a second scene's additions and commits them.
    SceneReadResult readInto(DispatchScene& target, const std::string& bytes)
    {
        // The reader gets the byte count as well as the stream, so chunk lengths can be held
        // against the real size of the data.
        std::istringstream in(bytes);
        SceneAdditions additions;
        SceneReadResult result = readFactScene(in, int64_t(bytes.size()), target.record, additions);
        if (!result.failed())
            commitSceneAdditions(additions, target.record);
        // A Partial result has been committed too, since only a failed one is held back; callers
        // look at the status to tell them apart.
        return result;
    }

    Shape* addShape(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
};

// The sizes nest: 8 header bytes + 92 = 100 for the outer FORM, and the inner one starts at 12, so
// 20 + 80 = 100 as well.
TEST_F(FactFormat, anEmptySceneWritesTheHundredByteFile)
{
    for (bool selectedOnly : {false, true}) {
        if (selectedOnly)
            addShape(makeCubeShape()); // not selected
        // With selectedOnly set, the scene holds one unselected cube, which must leave no trace:
        // the same 100 bytes are expected as for the empty scene.
        const std::string bytes = written(selectedOnly);
        ASSERT_EQ(bytes.size(), 100u);
        EXPECT_EQ(bytes.substr(0, 4), "FORM");
        EXPECT_EQ(bigEndian32(bytes, 4), 92u);
        EXPECT_EQ(bytes.substr(8, 8), "3DFLFORM");
        EXPECT_EQ(bigEndian32(bytes, 16), 80u);
        EXPECT_EQ(bytes.substr(20, 8), "FHDRTVER");
        EXPECT_EQ(bigEndian32(bytes, 32), 0xFFFFFFFFu);
        const std::size_t finf = findTag(bytes, "FINF");
        ASSERT_EQ(finf, 40u);
        // FINF at 40 has 8 bytes of tag and length, so its 52 bytes run from 48 to the end of the
        // file, and without geometry they are zero.
        EXPECT_EQ(bigEndian32(bytes, finf + 4), 52u);
        for (std::size_t at = finf + 8; at < 100; at++)
            EXPECT_EQ(bytes[at], 0) << "at " << at;
    }
}

TEST_F(FactFormat, aCubeWritesSixTenByteRecordsAndReadsBackAsTheSameQuads)
{
    Shape* cube = addShape(makeCubeShape(Point3D(0, 0, 0), 0.5f));
    const std::string bytes = written();
    const std::size_t elem = findTag(bytes, "ELEM");
    ASSERT_NE(elem, std::string::npos);
    // 60 bytes are 6 records of 10: two type bytes, a four-byte 0xFFFFFFFF and four indices of one
    // byte each. One byte is enough because the cube has fewer than 256 vertices.
    EXPECT_EQ(bigEndian32(bytes, elem + 4), 60u);
    for (int r = 0; r < 6; r++) {
        const std::size_t at = elem + 8 + 10 * r;
        EXPECT_EQ(bytes[at], 0);
        EXPECT_EQ(bytes[at + 1], 0);
        EXPECT_EQ(bigEndian32(bytes, at + 2), 0xFFFFFFFFu);
    }
    // The group summary: 6 records and the cube's own bounds (z flipped).
    const std::size_t ginf = findTag(bytes, "GINF");
    // Offsets count from the tag, so the first 8 bytes are the tag and length. The record count is
    // at 12 and the bounds begin at 20 with the lowest x, followed by the highest x at 32.
    EXPECT_EQ(bigEndian32(bytes, ginf + 12), 6u);
    EXPECT_FLOAT_EQ(bigEndianFloat(bytes, ginf + 20), -0.5f);
    EXPECT_FLOAT_EQ(bigEndianFloat(bytes, ginf + 32), 0.5f);

    DispatchScene loaded;
    loaded.application.buildPreferences();
    EXPECT_EQ(readInto(loaded, bytes).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.objects.count, 1);
    Shape* back = loaded.objects.objects[0];
    EXPECT_EQ(checkMeshInvariants(*back), "");
    ASSERT_EQ(back->faces.count, 6);
    for (int f = 0; f < 6; f++) {
        ASSERT_EQ(back->faces[f]->corners.count, 4);
        // Corners are compared at equal positions, so the winding and the starting corner must
        // survive the round trip, not just the set of points.
        for (int c = 0; c < 4; c++) {
            const Vertex* a = cube->faces[f]->corners[c].vertex;
            const Vertex* b = back->faces[f]->corners[c].vertex;
            EXPECT_FLOAT_EQ(a->x, b->x);
            EXPECT_FLOAT_EQ(a->y, b->y);
            EXPECT_FLOAT_EQ(a->z, b->z);
        }
    }
    freePreferenceTree(loaded.application);
}

TEST_F(FactFormat, aSeamSplitsVerticesAndEachCopyKeepsItsTextureCoordinate)
{
    // Two quads side by side have 6 vertices. On the shared side the second quad's u is 0.5
    // higher, so one vertex cannot carry both values.
    Shape* grid = addShape(makeGridShape(2, 1));
    // The two quads get coordinates that differ on their shared side.
    for (int f = 0; f < 2; f++)
        for (FaceCorner& c : grid->faces[f]->corners) {
            c.u = c.vertex->x / 4 + 0.5f * f;
            c.v = c.vertex->y;
        }
    const std::string bytes = written();
    const std::size_t ginf = findTag(bytes, "GINF");
    EXPECT_EQ(bigEndian32(bytes, ginf + 8), 8u); // 6 mesh vertices, the middle two twice
    DispatchScene loaded;
    loaded.application.buildPreferences();
    readInto(loaded, bytes);
    ASSERT_EQ(loaded.objects.objects.count, 1);
    Shape* back = loaded.objects.objects[0];
    // The copies stay separate after reading: 4 outer vertices and 2 shared ones twice make 8,
    // with no welding of equal positions.
    EXPECT_EQ(back->vertices.count, 8);
    ASSERT_EQ(back->faces.count, 2);
    for (int f = 0; f < 2; f++)
        for (const FaceCorner& c : back->faces[f]->corners)
            EXPECT_NEAR(c.u, c.vertex->x / 4 + 0.5f * f, 1e-6f);
    freePreferenceTree(loaded.application);
}

TEST(FactIndexWidth, switchesAtTheByteBoundaries)
{
    // Each pair straddles the largest value that fits a width: 255 is 0xFF and takes one byte, 256
    // needs two. Indices count from 1, so the highest index equals the vertex count and 255
    // vertices still fit.
    const struct {
        int64_t n;
        int width;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {16777215, 3}, {16777216, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(factIndexWidth(c.n), c.width) << c.n;
}

// One type 0 record with the indices n, n - 1, 1 (reversed on reading) in the width of n.
std::string typeZeroRecord(int n)
{
    const int width = factIndexWidth(n);
    std::ostringstream out;
    writeBigEndianByte(out, 0);
    writeBigEndianByte(out, 0);
    writeBigEndianUInt32(out, 0xFFFFFFFFu);
    // The final 0 says that there is no fourth corner. The inner loop puts the high byte first:
    // for n = 256 the width is 2 and the index 256 becomes 01 00.
    for (uint32_t index : {uint32_t(1), uint32_t(n - 1), uint32_t(n), uint32_t(0)})
        for (int b = width - 1; b >= 0; b--)
            writeBigEndianByte(out, uint8_t(index >> (8 * b)));
    return out.str();
}

TEST(FactElements, indexWidthsFollowTheVertexCountWhenReading)
{
    for (int n : {255, 256, 65535, 65536}) {
        Shape* shape = new Shape();
        for (int i = 0; i < n; i++)
            shape->vertices.append(new Vertex(float(i), 0, 0));
        // Two records in a row expose a wrong width: the reader would start the second one at the
        // wrong byte. For n = 256 a record has 6 + 4 * 2 = 14 bytes, so the body has 28.
        const std::string body = typeZeroRecord(n) + typeZeroRecord(n);
        std::istringstream in(body);
        EXPECT_TRUE(readFactElements(in, uint32_t(body.size()), shape, GrowArray<Point3D>()));
        ASSERT_EQ(shape->faces.count, 2) << n;
        const Face* face = shape->faces[1]; // the last record reads like the others
        ASSERT_EQ(face->corners.count, 3);
        // Index n names vertices[n - 1], as file indices start at 1, and the reversal brings the
        // index written third to the first corner.
        EXPECT_EQ(face->corners[0].vertex, shape->vertices[n - 1]);
        EXPECT_EQ(face->corners[1].vertex, shape->vertices[n - 2]);
        EXPECT_EQ(face->corners[2].vertex, shape->vertices[0]);
        // Without texture vertices a corner takes its vertex's position.
        EXPECT_FLOAT_EQ(face->corners[0].u, float(n - 1));
        shape->recycle();
    }
}

TEST_F(FactFormat, polygonsHolesInstancesAndLevelsAreWrittenAsTriangles)
{
    // A case builds a shape and names the number of records expected in the last group. The build
    // functions get the fixture as an argument, so the table needs no captures.
    struct Case {
        const char* what;
        std::function<void(FactFormat&)> build;
        uint32_t records;
    };
    const Case cases[] = {
        {"pentagon", [](FactFormat& t) {
             Shape* s = new Shape();
             std::vector<Vertex*> v;
             for (int i = 0; i < 5; i++)
                 v.push_back(addVertex(*s, std::cos(i * 1.2566f), std::sin(i * 1.2566f), 0));
             // A polygon of n corners gives n - 2 triangles, so this pentagon must come out as 3
             // records.
             addFace(*s, {v[0], v[1], v[2], v[3], v[4]});
             s->rebuildEdges(true);
             s->refresh(true, true, -1);
             t.addShape(s);
         }, 3},
        {"hole", [](FactFormat& t) { t.addShape(makeHoledGridShape()); }, 8 + 1},
        {"instance", [](FactFormat& t) {
             // The master is written as a group of its own, before the instance.
             Shape* cube = t.addShape(makeCubeShape());
             // The instance's 6 quads are split into two triangles each, giving 12 records, while
             // a plain cube is written as 6 quads.
             t.addShape(makeInstance(cube, Point3D(3, 0, 0)));
         }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.reset();
        c.build(*this);
        const std::string bytes = written();
        // The last group's summary and records.
        const std::size_t ginf = bytes.rfind("GINF");
        // Searching from the end matters for the instance case, where the first GINF belongs to
        // the master.
        ASSERT_NE(ginf, std::string::npos);
        EXPECT_EQ(bigEndian32(bytes, ginf + 12), c.records);
        // The records of the face written as triangles (the first face) have 0 in the
        // fourth index slot; the holed grid's second quad is written as it is.
        const std::size_t elem = bytes.rfind("ELEM");
        const uint32_t triangles = std::string(c.what) == "hole" ? 8 : c.records;
        // Byte 9 of a record is the fourth index: 2 type bytes, 4 more bytes and three one-byte
        // indices come before it. This holds only while the shape has at most 255 vertices.
        for (uint32_t r = 0; r < triangles; r++)
            EXPECT_EQ(bytes[elem + 8 + 10 * r + 9], 0);
    }
}

TEST_F(FactFormat, flatObjectsHaveNoNormalsAndScalingRoundTrips)
{
    Shape* cube = addShape(makeCubeShape(Point3D(1, 2, 3), 0.5f));
    // Shading mode 0 leaves out the NVRT chunk and gives 1 at offset 44 of GINF; mode 1 writes the
    // chunk and the value becomes 0x400001.
    cube->setShadingMode(0);
    std::string bytes = written();
    EXPECT_EQ(findTag(bytes, "NVRT"), std::string::npos);
    EXPECT_EQ(bigEndian32(bytes, findTag(bytes, "GINF") + 44), 1u);
    cube->setShadingMode(1);
    // The cube spans 0.5 to 1.5 in x and 1.5 to 2.5 in y. Doubled, that is 1 to 3 and 3 to 5,
    // which gives the group's lowest x of 1 and the scene's highest y of 5.
    setScale("Export Scale Factor", 2.0f);
    bytes = written();
    EXPECT_NE(findTag(bytes, "NVRT"), std::string::npos);
    EXPECT_EQ(bigEndian32(bytes, findTag(bytes, "GINF") + 44), 0x400001u);
    // The scene bounds include the origin, the group's do not.
    const std::size_t finf = findTag(bytes, "FINF");
    EXPECT_FLOAT_EQ(bigEndianFloat(bytes, finf + 20), 0.0f); // min x
    EXPECT_FLOAT_EQ(bigEndianFloat(bytes, finf + 36), 5.0f); // max y
    EXPECT_FLOAT_EQ(bigEndianFloat(bytes, findTag(bytes, "GINF") + 20), 1.0f); // group min x

    DispatchScene loaded;
    loaded.application.buildPreferences();
    *loaded.application.getFloatOptionPointer(100003, "Import Scale Factor") = 0.5f;
    readInto(loaded, bytes);
    ASSERT_EQ(loaded.objects.objects.count, 1);
    Shape* back = loaded.objects.objects[0];
    float lowZ = 1e9f, highZ = -1e9f;
    for (const Vertex* v : back->vertices) {
        lowZ = std::min(lowZ, v->z);
        highZ = std::max(highZ, v->z);
    }
    // Export doubled z to 5 and 7, and the import factor 0.5 brings back 2.5 and 3.5. The positive
    // sign also shows that the z flip in the file is undone on reading.
    EXPECT_FLOAT_EQ(lowZ, 2.5f);
    EXPECT_FLOAT_EQ(highZ, 3.5f);
    freePreferenceTree(loaded.application);
}

// A file of one group: CORD with the points, TVRT with uvCount entries, then the ELEM body.
std::string oneGroupFile(int points, int uvCount, const std::string& elemBody, bool oddChunk = false)
{
    std::ostringstream g;
    // The length counts the body alone, without the tag and the length field, and no padding is
    // added here.
    auto chunk = [](std::ostringstream& out, const char* tag, const std::string& body) {
        out.write(tag, 4);
        writeBigEndianUInt32(out, uint32_t(body.size()));
        out << body;
    };
    std::ostringstream cord, tvrt;
    // The points (i, i * i, 1) lie on a parabola, so no three are in line and a face over them has
    // an area.
    for (int i = 0; i < points; i++)
        for (float f : {float(i), float(i * i), 1.0f})
            writeBigEndianFloat(cord, f);
    for (int i = 0; i < uvCount; i++)
        for (float f : {0.25f, 0.5f, 0.0f})
            writeBigEndianFloat(tvrt, f);
    g << "GRUP";
    if (oddChunk) {
        // A body of 3 bytes is followed by one zero that its length does not count. A reader that
        // ignores this padding would look for the next tag one byte too early.
        chunk(g, "ABCD", "xyz");
        g << '\0';
    }
    chunk(g, "CORD", cord.str());
    chunk(g, "TVRT", tvrt.str());
    chunk(g, "ELEM", elemBody);
    std::ostringstream file, inner;
    // The 3DFL and GRUP names stand bare at the start of a FORM body, without a length of their
    // own.
    inner << "3DFL";
    chunk(inner, "FORM", g.str());
    chunk(file, "FORM", inner.str());
    return file.str();
}

TEST_F(FactFormat, texturesFromTheListOnlyWhenItMatchesAndOddChunksAreSkipped)
{
    for (int uvs : {4, 3}) {
        for (bool odd : {false, true}) {
            DispatchScene loaded;
            loaded.application.buildPreferences();
            // Bytes 6 to 9 are the four one-byte indices; replacing 1, 3, 4, 0 with 4, 3, 2, 1
            // turns the triangle into a quad. With 4 texture points for 4 vertices the corners get
            // u = 0.25, with 3 the list is ignored and u is the vertex's x, which is never 0.25.
            const std::string bytes = oneGroupFile(4, uvs, typeZeroRecord(4).replace(6, 4, "\x04\x03\x02\x01", 4), odd);
            EXPECT_EQ(readInto(loaded, bytes).status, SceneReadStatus::Complete);
            ASSERT_EQ(loaded.objects.objects.count, 1);
            const Face* face = loaded.objects.objects[0]->faces[0];
            ASSERT_EQ(face->corners.count, 4);
            for (const FaceCorner& c : face->corners)
                EXPECT_FLOAT_EQ(c.u, uvs == 4 ? 0.25f : c.vertex->x);
            freePreferenceTree(loaded.application);
        }
    }
}

// Big-endian bytes of a value as it stands, NaN included (the writers put 0 for a NaN).
template <class T>
std::string rawBigEndian(T value)
{
    // Reverses the value's bytes in memory, which gives big-endian order on a little-endian
    // machine.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return std::string(std::rbegin(bytes), std::rend(bytes));
}

TEST_F(FactFormat, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    const float nan = std::nanf(""), inf = HUGE_VALF;
    // Three points (0,0,0), (1,0,0), (0,1,0) with the damage named in each case.
    auto floats = [](std::initializer_list<float> values) {
        std::string out;
        for (float v : values)
            out += rawBigEndian(v);
        return out;
    };
    auto doubles = [](std::initializer_list<double> values) {
        std::string out;
        for (double v : values)
            out += rawBigEndian(v);
        return out;
    };
    const std::string triangle = typeZeroRecord(3);
    // The message carries the number of values replaced, so each case fixes the count as well as
    // the wording. The coordinates are chosen so that the points come out as the same triangle
    // once the bad values are 0.
    struct Case {
        const char* what;
        float scale;
        const char* coordinateTag;
        std::string coordinates, textureCoordinates;
        bool cutShort;
        const char* message;
    };
    // The second case is finite in the file: 2e38 doubled is 4e38, beyond the float limit of about
    // 3.4e38, so the check has to come after scaling. The 0.5 entries become 1 by the same factor.
    const Case cases[] = {
        {"nan and infinities", 1, "CORD", floats({0, 0, 0, 1, 0, nan, inf, 1, -inf}), "", false,
         "Numbers that were not finite were read as 0 (3)"},
        {"beyond the float range, once scaled", 2, "CORD", floats({0, 0, 0, 0.5f, 0, 2e38f, 3e38f, 0.5f, 0}), "",
         false, "Numbers that were not finite were read as 0 (2)"},
        {"doubles beyond the float range", 1, "DCOR", doubles({0, 0, 1e300, 1, 0, 0, 0, 1, -HUGE_VAL}), "", false,
         "Numbers that were not finite were read as 0 (2)"},
        {"texture coordinates", 1, "CORD", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}),
         floats({nan, 0.5f, 0, 0.5f, inf, 0, 0.5f, 0.5f, -inf}), false,
         "Numbers that were not finite were read as 0 (3)"},
        {"a damaged file says both", 1, "CORD", floats({0, 0, 0, 1, 0, 0, 0, 1, nan}), "", true,
         "The Fact file is damaged or cut short; what came before the damage was read; Numbers that were not "
         "finite were read as 0 (1)"},
    };
    auto chunk = [](const char* tag, const std::string& body) {
        std::ostringstream out;
        out.write(tag, 4);
        writeBigEndianUInt32(out, uint32_t(body.size()));
        return out.str() + body;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DispatchScene loaded;
        loaded.application.buildPreferences();
        *loaded.application.getFloatOptionPointer(100003, "Import Scale Factor") = c.scale;
        std::string group = "GRUP" + chunk(c.coordinateTag, c.coordinates);
        if (!c.textureCoordinates.empty())
            group += chunk("TVRT", c.textureCoordinates);
        group += chunk("ELEM", triangle);
        std::string bytes = chunk("FORM", "3DFL" + chunk("FORM", group));
        // A tag without a length after the complete outer FORM marks the file as cut short, while
        // the group before it is still read. Both messages must then appear, joined by a
        // semicolon.
        if (c.cutShort)
            bytes += "ELEM";
        const SceneReadResult result = readInto(loaded, bytes);
        EXPECT_STREQ(result.message.cStr(), c.message);
        ASSERT_EQ(loaded.objects.objects.count, 1);
        const Shape* shape = loaded.objects.objects[0];
        ASSERT_EQ(shape->vertices.count, 3);
        const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < 3; i++) {
            const Vertex* v = shape->vertices[i];
            EXPECT_EQ(v->x, expected[i][0]) << i;
            EXPECT_EQ(v->y, expected[i][1]) << i;
            EXPECT_EQ(v->z, expected[i][2]) << i;
        }
        // The texture case's points take (0, 0.5), (0.5, 0) and (0.5, 0.5); without texture
        // coordinates a corner takes its point's position.
        const float uv[3][2] = {{0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}};
        ASSERT_EQ(shape->faces.count, 1);
        for (const FaceCorner& corner : shape->faces[0]->corners) {
            // Reading reverses the corner order, so the texture coordinates are looked up by the
            // corner's point instead of by its place in the face.
            const int i = shape->vertices.indexOf(corner.vertex);
            ASSERT_GE(i, 0);
            EXPECT_EQ(corner.u, c.textureCoordinates.empty() ? corner.vertex->x : uv[i][0]);
            EXPECT_EQ(corner.v, c.textureCoordinates.empty() ? corner.vertex->y : uv[i][1]);
            EXPECT_EQ(corner.w, 0.0f);
        }
        EXPECT_EQ(checkSceneMeshes(loaded), "");
        freePreferenceTree(loaded.application);
    }
}

TEST_F(FactFormat, damagedFilesNeverCrashAndAFailedReadLeavesTheSceneAlone)
{
    addShape(makeCubeShape());
    const std::string good = written();
    std::ostringstream typeOne;
    writeBigEndianByte(typeOne, 0);
    writeBigEndianByte(typeOne, 1);
    writeBigEndianUInt32(typeOne, 0); // L = 0 ends the body
    std::ostringstream hugeExtra;
    writeBigEndianByte(hugeExtra, 0);
    writeBigEndianByte(hugeExtra, 1);
    // The length 11 matches what follows it: two four-byte numbers and three index bytes. Only the
    // second number is absurd, and one face is still expected.
    writeBigEndianUInt32(hugeExtra, 11);
    writeBigEndianUInt32(hugeExtra, 0);
    writeBigEndianUInt32(hugeExtra, 0xFFFFFFFFu); // X past the body
    hugeExtra << std::string("\x01\x02\x03", 3);
    std::string hugeCord = oneGroupFile(3, 0, "");
    // Overwrites the length after the CORD tag with 0xFFFFFFF0, far more than the file holds, so
    // the reader must not take it as an amount to read or reserve.
    hugeCord.replace(hugeCord.find("CORD") + 4, 4, "\xFF\xFF\xFF\xF0", 4);

    // A face count of -1 means that it is not checked, as for the prefixes, where it depends on
    // the place of the cut.
    struct Case {
        std::string what, bytes;
        SceneReadStatus status;
        int faces;
    };
    std::vector<Case> cases = {
        {"png", "\x89PNG\r\n\x1a\n" + std::string(24, '\0'), SceneReadStatus::Failed, 0},
        {"empty", "", SceneReadStatus::Failed, 0},
        {"type 1 with L = 0", oneGroupFile(4, 0, typeOne.str()), SceneReadStatus::Complete, 0},
        {"type 1 with X = 2^32-1", oneGroupFile(4, 0, hugeExtra.str()), SceneReadStatus::Complete, 1},
        {"CORD length past the file", hugeCord, SceneReadStatus::Partial, 0},
    };
    // Steps of 7 bytes let the cuts fall inside tags, lengths and records. Below 12 bytes the FORM
    // tag, its length and 3DFL are not complete, so the read must fail; from there on some result
    // is accepted.
    for (std::size_t n = 0; n < good.size(); n += 7)
        cases.push_back({"prefix " + std::to_string(n), good.substr(0, n),
                         n < 12 ? SceneReadStatus::Failed : SceneReadStatus::Partial, -1});
    // One scene for every case: a scene is costly to make.
    DispatchScene loaded;
    loaded.application.buildPreferences();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loaded.reset();
        // One cube stands in the scene before each read, so a failed read can be recognised by a
        // count that is still 1.
        loaded.addCube();
        const SceneReadResult result = readInto(loaded, c.bytes);
        // Partial in the table means only that the read must not fail; a Complete result passes
        // too. The other statuses must match exactly.
        if (c.status == SceneReadStatus::Partial) {
            EXPECT_NE(result.status, SceneReadStatus::Failed);
        } else {
            EXPECT_EQ(result.status, c.status);
        }
        if (result.status != SceneReadStatus::Complete) {
            EXPECT_GT(result.message.length(), 0);
        }
        if (result.failed()) {
            EXPECT_EQ(loaded.objects.objects.count, 1);
        }
        EXPECT_EQ(checkSceneMeshes(loaded), "");
        // Index 1 is the shape that was read, after the cube at 0. The count is checked first
        // because a damaged file may add no shape.
        if (c.faces >= 0 && loaded.objects.objects.count == 2) {
            EXPECT_EQ(loaded.objects.objects[1]->faces.count, c.faces);
        }
    }
    freePreferenceTree(loaded.application);
}

TEST_F(FactFormat, theDispatcherSavesAndLoadsBothExtensions)
{
    addShape(makeCubeShape());
    TemporaryFolder folder;
    // The upper-case name shows that the extension is matched without regard to case.
    for (const char* name : {"cube.fac", "cube.FACT"}) {
        const std::string path = folder.file(name);
        GrowString reason;
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false, &reason)) << reason.cStr();
        EXPECT_EQ(loadSceneFile(path.c_str(), scene.record).status, SceneReadStatus::Complete);
    }
    // The second save holds the cube and the first load's copy of it.
    EXPECT_EQ(scene.objects.objects.count, 1 + 1 + 2);
    EXPECT_EQ(checkSceneMeshes(scene), "");
    EXPECT_TRUE(loadSceneFile(folder.file("missing.fac").c_str(), scene.record).failed());
}

} // namespace
