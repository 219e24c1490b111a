// DXF files: the entities read and joined, both face modes written, and what the writer
// leaves out.
#include "Files/DxfFile.h"

#include "Base/Face.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/SweptPrimitives.h"
#include "support/ExchangeFixture.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Each pair becomes two lines, the code and then its value, so {8, "A"} gives "8\nA\n". With
// endWithEof false the text stops after the last value, and no code 0 follows the last entity; the
// case "last entity without code 0" depends on that.
std::string dxfText(const Pairs& pairs, bool endWithEof = true)
{
    std::string text;
    for (const auto& p : pairs)
        text += std::to_string(p.first) + "\n" + p.second + "\n";
    if (endWithEof)
        text += "0\nEOF\n";
    return text;
}

// A DXF point in slot k: (x, y, z) in DXF's frame.
void addPoint(Pairs& pairs, int k, double x, double y, double z)
{
    // The three codes of a point share the last digit k: slot 1 is written as 11, 21 and 31. Z
    // goes last, because the reader completes a point on the 30 code.
    pairs.push_back({10 + k, std::to_string(x)});
    pairs.push_back({20 + k, std::to_string(y)});
    pairs.push_back({30 + k, std::to_string(z)});
}

// Corner k goes into slot k. Four corners give 14 pairs, two for the head and three for each
// corner. A triangle is either given with its third corner repeated as the fourth, or with three
// corners only, which leaves slot 3 unwritten.
Pairs face3D(const char* layer, std::vector<std::array<double, 3>> corners)
{
    Pairs p = {{0, "3DFACE"}, {8, layer}};
    for (size_t k = 0; k < corners.size(); k++)
        addPoint(p, int(k), corners[k][0], corners[k][1], corners[k][2]);
    return p;
}

// Puts the parts in order behind the opening of one ENTITIES section. No ENDSEC is added, so the
// files built here also show that the reader does without it.
Pairs join(std::initializer_list<Pairs> parts)
{
    Pairs all = {{0, "SECTION"}, {2, "ENTITIES"}};
    for (const Pairs& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Loads each text into a fresh scene and compares the shapes by index, so their order is part of
// the expectation. An empty "Generic" shape comes first in each scene, and the layers follow in
// the order in which they first appear. That is why other tests here take objects[1] for the first
// layer.
TEST(DxfFile, entitiesMakeShapesByLayer)
{
    struct Case {
        const char* name;
        std::string text;
        // Per shape of the scene: name, vertices, faces, edges.
        std::vector<std::tuple<std::string, int, int, int>> shapes;
    };
    // The fourth corner repeats the third, which is how this face says it is a triangle: three
    // vertices are expected, not four.
    const Pairs triangle = face3D("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}});
    // Only a repeat of the third corner is dropped. Here the fourth lies on the first, so it stays
    // a vertex of its own and the face has four corners and four edges.
    const Pairs repeatedFirst = face3D("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    const Pairs quad = face3D("My Layer", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // A LINE gives its layer two vertices and one edge but no face, hence {"B", 2, 0, 1}. Placed
    // between two triangles of layer A, it also shows that a layer is taken up again after another
    // one: A ends with 6 vertices, unmerged, and 2 faces.
    Pairs line = {{0, "LINE"}, {8, "B"}};
    addPoint(line, 0, 0, 0, 0);
    addPoint(line, 1, 1, 1, 1);
    // The polyline brings a second empty "Generic" shape ahead of its layer, so "P" stands at
    // index 2. Its three vertices are kept, without faces or edges.
    Pairs polyline = {{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "8"}};
    for (int i = 0; i < 3; i++) {
        polyline.push_back({0, "VERTEX"});
        polyline.push_back({8, "P"});
        addPoint(polyline, 0, i, 0, 0);
        polyline.push_back({70, "32"});
    }
    polyline.push_back({0, "SEQEND"});
    // An entity is stored when the next code 0 arrives. Without EOF the triangle is never stored,
    // yet its layer has already made a shape, so "A" is expected with no vertices.
    std::string lastLost = dxfText(join({triangle}), false);
    const Case cases[] = {
        {"triangle", dxfText(join({triangle})), {{"Generic", 0, 0, 0}, {"A", 3, 1, 3}}},
        {"fourth corner on the first", dxfText(join({repeatedFirst})), {{"Generic", 0, 0, 0}, {"A", 4, 1, 4}}},
        {"layer with blanks", dxfText(join({quad})), {{"Generic", 0, 0, 0}, {"My Layer", 4, 1, 4}}},
        {"two layers", dxfText(join({triangle, line, triangle})),
         {{"Generic", 0, 0, 0}, {"A", 6, 2, 6}, {"B", 2, 0, 1}}},
        {"last entity without code 0", lastLost, {{"Generic", 0, 0, 0}, {"A", 0, 0, 0}}},
        {"3D polyline", dxfText(join({polyline})), {{"Generic", 0, 0, 0}, {"Generic", 0, 0, 0}, {"P", 3, 0, 0}}},
        {"comment and header strings",
         dxfText({{0, "SECTION"}, {2, "HEADER"}, {999, "made by a tool with blanks"}, {9, "$ACADVER"}, {1, "AC1009"},
                  {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, triangle[0], triangle[1], triangle[2], triangle[3],
                  triangle[4], triangle[5], triangle[6], triangle[7], triangle[8], triangle[9], triangle[10],
                  triangle[11], triangle[12], triangle[13]}),
         {{"Generic", 0, 0, 0}, {"A", 3, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "d.dxf", c.text);
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        // The count has to match before the loop below indexes the scene by the expected shapes.
        ASSERT_EQ(scene.objects.objects.count, int(c.shapes.size()));
        for (size_t i = 0; i < c.shapes.size(); i++) {
            Shape* shape = scene.objects.objects[int(i)];
            EXPECT_STREQ(shape->name.cStr(), std::get<0>(c.shapes[i]).c_str()) << i;
            EXPECT_EQ(shape->vertices.count, std::get<1>(c.shapes[i])) << i;
            EXPECT_EQ(shape->faces.count, std::get<2>(c.shapes[i])) << i;
            EXPECT_EQ(shape->edges.count, std::get<3>(c.shapes[i])) << i;
            EXPECT_EQ(checkMeshInvariants(*shape), "") << i;
        }
    }
}

// Corner 0 is (1, 2, 3) in the file. Slot 1 has only a 31 code, so it borrows X and Y from the
// point before it and becomes (1, 2, 5). The section has no name here either, and its entities are
// still read.
TEST(DxfFile, theAxesTurnAndACode30FirstTakesThePreviousXAndY)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    Pairs p = {{0, "SECTION"}, {0, "3DFACE"}, {8, "A"}};
    addPoint(p, 0, 1, 2, 3);
    p.push_back({31, "5"});
    addPoint(p, 2, 0, 0, 0);
    // Slot 3 repeats the (0, 0, 0) of slot 2, so the face is a triangle and the count of three
    // corners below holds.
    p.push_back({13, "0"});
    p.push_back({23, "0"});
    p.push_back({33, "0"});
    ASSERT_FALSE(loadBytes(scene, folder, "d.dxf", dxfText(p)).failed());
    Shape* shape = scene.objects.objects[1];
    ASSERT_EQ(shape->faces.count, 1);
    const GrowArray<FaceCorner>& c = shape->faces[0]->corners;
    ASSERT_EQ(c.count, 3);
    // DXF (X, Y, Z) is (X, Z, -Y) here.
    EXPECT_EQ(roundedPosition(c[0].vertex->x, c[0].vertex->y, c[0].vertex->z), roundedPosition(1, 3, -2));
    EXPECT_EQ(roundedPosition(c[1].vertex->x, c[1].vertex->y, c[1].vertex->z), roundedPosition(1, 5, -2));
}

// A coordinate that fits a double but not a float (found by fuzzing) reads as 0, never as
// an infinite position.
TEST(DxfFile, aCoordinateBeyondTheFloatRangeReadsAsZero)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    // Each corner has one coordinate out of range, on a different axis each time. Only that
    // coordinate turns to 0: (1e300, 2, 3) becomes (0, 2, 3), which is (0, 3, -2) after the axes
    // turn.
    Pairs p = join({face3D("A", {{1e300, 2, 3}, {1, -1e300, 0}, {0, 0, 1e300}})});
    ASSERT_FALSE(loadBytes(scene, folder, "d.dxf", dxfText(p)).failed());
    Shape* shape = scene.objects.objects[1];
    ASSERT_EQ(shape->faces.count, 1);
    const GrowArray<FaceCorner>& c = shape->faces[0]->corners;
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(roundedPosition(c[0].vertex->x, c[0].vertex->y, c[0].vertex->z), roundedPosition(0, 3, -2));
    EXPECT_EQ(roundedPosition(c[1].vertex->x, c[1].vertex->y, c[1].vertex->z), roundedPosition(1, 0, 0));
    EXPECT_EQ(roundedPosition(c[2].vertex->x, c[2].vertex->y, c[2].vertex->z), roundedPosition(0, 0, 0));
    EXPECT_EQ(checkMeshInvariants(*shape), "");
}

// Every coordinate that is NaN, infinite, too large for a double or beyond the float range
// once scaled reads as 0 and is counted in the message; a number too small for a double
// is 0 rightly, and values that are no coordinate are not counted.
TEST(DxfFile, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    using Corner = std::array<const char*, 3>;
    // The corners (0, 0, 0), (1, 0, 0) and (0, 0, 1) in DXF's frame, some written otherwise.
    auto face = [](Corner a, Corner b, Corner c, const char* flags = "0") {
        // The coordinates stay strings, so that spellings such as "-Infinity" or "1E400" reach the
        // reader untouched. The flags go under code 70, which is no coordinate; the last case puts
        // "nan" there to show that it is not counted.
        Pairs p = {{0, "3DFACE"}, {8, "A"}};
        const Corner corners[3] = {a, b, c};
        // The code is built from axis and corner: Y of the third corner has axis 1 and k 2, which
        // gives 10 * 2 + 2 = 22.
        for (int k = 0; k < 3; k++)
            for (int axis = 0; axis < 3; axis++)
                p.push_back({10 * (axis + 1) + k, corners[k][axis]});
        p.push_back({70, flags});
        return dxfText(join({p}));
    };
    struct Case {
        const char* what;
        float scale;
        std::string text;
        const char* message;
    };
    // In each case the bad numbers stand where the triangle needs a 0, so all the cases must end
    // on the same three positions. 1e39 fits a double but passes the float limit of about 3.4e38.
    // With scale 2, 2e38 is a valid float until it becomes 4e38, and 0.5 becomes the 1 of the
    // other cases.
    const Case cases[] = {
        {"nan and infinities", 1, face({"nan", "0", "0"}, {"1", "inf", "0"}, {"0", "-Infinity", "1"}),
         "Numbers that were not finite were read as 0 (3)"},
        {"too large for a double or a float", 1, face({"1e999", "0", "0"}, {"1", "0", "-1E400"}, {"0", "1e39", "1"}),
         "Numbers that were not finite were read as 0 (3)"},
        {"beyond the float range once scaled", 2, face({"0", "0", "0"}, {"0.5", "2e38", "0"}, {"1e300", "0", "0.5"}),
         "Numbers that were not finite were read as 0 (2)"},
        {"too small for a double", 1, face({"1e-999", "0", "0"}, {"1", "-1e-400", "0"}, {"0", "0", "1"}), ""},
        {"a value that is no coordinate", 1, face({"0", "0", "0"}, {"1", "0", "0"}, {"0", "0", "1"}, "nan"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ExchangeScene scene;
        // Must be set before the load, since the range check applies to the scaled value.
        scene.application.getOption(dxfOptionsGroup, "Import Scale Factor")->setFloat(c.scale);
        const SceneReadResult result = loadBytes(scene, folder, "d.dxf", c.text);
        // Zeroed numbers do not lower the status: the read is still Complete, and the message
        // alone tells of them.
        ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), c.message);
        ASSERT_EQ(scene.objects.objects.count, 2);
        Shape* shape = scene.objects.objects[1];
        ASSERT_EQ(shape->faces.count, 1);
        // The corner (0, 0, 1) of the file appears as (0, 1, 0), because DXF's Z is the scene's Y.
        EXPECT_EQ(positionsOf(*shape),
                  (std::set<Position>{roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}));
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

// Builds a polyface: five VERTEX records with positions (70 is 192), then three with indices into
// them (70 is 128). Indices count from 1, and a minus sign hides the side that starts at that
// corner. extraIndices appends further 74 codes to each face record; with wrongIndices they
// alternate between 1000, beyond the five vertices, and the lowest int, which has no positive
// counterpart.
Pairs polyfacePentagon(int extraIndices, bool wrongIndices)
{
    Pairs p = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "Pent"}, {66, "1"}, {70, "64"}};
    const double xy[5][2] = {{0, 0}, {2, 0}, {3, 1}, {1, 2}, {-1, 1}};
    for (const auto& v : xy) {
        p.push_back({0, "VERTEX"});
        p.push_back({8, "Pent"});
        addPoint(p, 0, v[0], v[1], 0);
        p.push_back({70, "192"});
    }
    // The pentagon as three triangles; the inner sides are invisible.
    const int triangles[3][3] = {{1, 2, -3}, {1, 3, -4}, {-1, 4, 5}};
    for (int t = 0; t < 3; t++) {
        p.push_back({0, "VERTEX"});
        p.push_back({8, "Pent"});
        addPoint(p, 0, 0, 0, 0);
        p.push_back({70, "128"});
        for (int k = 0; k < 3; k++) {
            int index = triangles[t][k];
            // The middle triangle 1, 3, 4 has two inner sides, 1-3 and 4-1, so corner 1 needs the
            // minus as well as corner 4. The visible sides left over the three triangles are 1-2,
            // 2-3, 3-4, 4-5 and 5-1, the outline of the pentagon.
            if (t == 1 && k == 0)
                index = -1;
            p.push_back({71 + k, std::to_string(index)});
        }
        for (int extra = 0; extra < extraIndices; extra++)
            p.push_back({74, wrongIndices ? (extra % 2 ? "-2147483648" : "1000") : "0"});
    }
    p.push_back({0, "SEQEND"});
    return p;
}

TEST(DxfFile, invisibleEdgesJoinThePolygonAgain)
{
    // The second round adds 1000 bad indices to each face record and expects the same pentagon, so
    // surplus indices must neither add corners nor stop the joining.
    for (int extra : {0, 1000}) {
        SCOPED_TRACE(extra);
        TemporaryFolder folder;
        ExchangeScene scene;
        ASSERT_FALSE(loadBytes(scene, folder, "d.dxf", dxfText(polyfacePentagon(extra, extra > 0))).failed());
        ASSERT_EQ(scene.objects.objects.count, 3);
        Shape* shape = scene.objects.objects[2];
        EXPECT_STREQ(shape->name.cStr(), "Pent");
        ASSERT_EQ(shape->faces.count, 1);
        EXPECT_EQ(shape->faces[0]->corners.count, 5);
        EXPECT_EQ(shape->edges.count, 5);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

// A pentagonal prism: a cylinder of five sections.
Shape* addPrism(ExchangeScene& scene)
{
    // Five side quads and two pentagon caps make 7 faces on 10 vertices. The caps matter: having
    // more than four corners, they must be split for DXF. The name is what the read-back test
    // searches for.
    Shape* prism = new Cylinder(5, 1, false, 1.0f, 1.0f);
    prism->name = "Prism";
    prism->refresh(true, true, -1);
    scene.objects.addShape(prism);
    return prism;
}

// Saves the prism in each mode, loads it into a second scene and compares. Positions are compared
// as sets, so they agree even where one mode repeats a vertex; the counts below tell the modes
// apart.
TEST(DxfFile, bothFaceModesReadBack)
{
    for (const char* mode : {"Polygon Mesh", "Face"}) {
        SCOPED_TRACE(mode);
        TemporaryFolder folder;
        ExchangeScene scene;
        // Choice 0 is "Polygon Mesh" and choice 1 is "Face", so the comparison yields the index
        // directly.
        scene.application.getOption(dxfOptionsGroup, "Face Export")->setChoiceIndex(std::string(mode) == "Face");
        Shape* prism = addPrism(scene);
        ASSERT_EQ(prism->faces.count, 7);
        const std::string path = folder.file("prism.dxf");
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
        ExchangeScene back;
        ASSERT_EQ(loadSceneFile(path.c_str(), back.record).status, SceneReadStatus::Complete);
        Shape* read = nullptr;
        // Searched by name, as the reader puts "Generic" shapes of its own into the scene.
        for (Shape* s : back.objects.objects)
            if (s->name == GrowString("Prism"))
                read = s;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(positionsOf(*read), positionsOf(*prism));
        EXPECT_EQ(checkMeshInvariants(*read), "");
        if (std::string(mode) == "Face") {
            // Every face on vertices of its own, pentagons as three triangles each.
            EXPECT_EQ(read->faces.count, 5 + 2 * 3);
            EXPECT_EQ(read->vertices.count, 5 * 4 + 2 * 3 * 3);
        } else {
            // This mode shares vertices and marks the inner sides of split caps as invisible, so
            // the reader joins the pentagons again and the prism returns with its original counts.
            EXPECT_EQ(read->faces.count, 7);
            EXPECT_EQ(read->vertices.count, 10);
        }
    }
}

TEST(DxfFile, nothingToWriteLeavesTheHeadAndTheEnd)
{
    // Compared byte for byte, so the order of the sections counts, and so does the missing line
    // break after EOF.
    const std::string expected = "0\nSECTION\n2\nHEADER\n999\nDXF File Generated With Tarn\n0\nENDSEC\n0\nSECTION\n2\n"
                                 "TABLES\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                 "0\nENDSEC\n0\nEOF";
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    const std::string path = folder.file("none.dxf");
    // With true as the last argument the cube is left out. The light below is saved with false and
    // still writes nothing, since it has no place in a DXF file.
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, true));
    EXPECT_EQ(readFileBytes(path), expected);
    ExchangeScene lights;
    lights.objects.addShape(makePointLight(Point3D(1, 2, 3)));
    ASSERT_TRUE(saveSceneFile(path.c_str(), lights.record, false));
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST(DxfFile, aCubeIsWrittenAsTheGoldenFileHoldsIt)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    const std::string path = folder.file("cube.dxf");
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
    EXPECT_EQ(readFileBytes(path), readFileBytes(std::string(TARN_TEST_DATA) + "/exchange/cube.dxf"));
}

} // namespace
