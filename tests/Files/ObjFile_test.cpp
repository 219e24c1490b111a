// OBJ and MTL files: the statements read, the shapes and materials made, the text
// written, and the material file kept with the OBJ.
#include "Files/ObjFile.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/ImageLoader.h"
#include "Base/Material.h"
#include "Base/SafeFileWrite.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/ExchangeFixture.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

const char* const triangleVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";

// The count is checked with EXPECT because a gtest ASSERT can't be used in a function that returns
// a value. A wrong count is therefore reported and the test goes on, with null when there is no
// shape at all, which is why callers assert the pointer before using it.
Shape* onlyShape(ExchangeScene& scene)
{
    EXPECT_EQ(scene.objects.objects.count, 1);
    return scene.objects.objects.count > 0 ? scene.objects.objects[0] : nullptr;
}

TEST(ObjFile, theCornerFormsGiveTheSameTriangle)
{
    // With three vertices read, -3 -2 -1 count back from the latest one and mean 1 2 3. "1//1"
    // names a normal although the text defines none, and the face is still made. In "f 1 1 2 3 3"
    // the repeated neighbours fall together, so five numbers leave three corners.
    const char* forms[] = {"f 1 2 3", "f -3 -2 -1", "f 1/1/1 2/2/2 3/3/3", "f 1//1 2//2 3//3",
                           "f 1/1 2/2 3/3", "f\t1\t2\t3   ", "f 1 2 3\r", "f 1 1 2 3 3"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        TemporaryFolder folder;
        ExchangeScene scene;
        // No line break follows the form, so each case also checks that a last line without one is
        // read.
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", std::string(triangleVertices) + form);
        EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->faces.count, 1);
        const Face* face = shape->faces[0];
        ASSERT_EQ(face->corners.count, 3);
        // Corner 1 must be vertex 2 at (1, 0, 0) and corner 2 must be vertex 3 at (0, 1, 0), so
        // the order of the corners is checked as well as their number.
        EXPECT_EQ(face->corners[1].vertex->x, 1.0f);
        EXPECT_EQ(face->corners[2].vertex->y, 1.0f);
        EXPECT_EQ(shape->vertices.count, 3);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

TEST(ObjFile, cornersThatResolveToNothingAreLeftOut)
{
    struct Case {
        const char* face;
        int corners; // 0: no face
    };
    // A corner that names no vertex is dropped and the rest are kept; the face goes only when
    // fewer than three are left. 2147483648 is one above the largest 32-bit int, so an index that
    // wrapped round would turn negative and could be taken for one counting back. -2147483648
    // still fits an int but reaches far before the first vertex.
    const Case cases[] = {
        {"f 0 1 2", 0},                     // 0 names no vertex: two corners are left
        {"f 1 2 5", 0},                     // a vertex defined later
        {"f 1 2 3 2147483648", 3},          // beyond the int range
        {"f -2147483649 1 2 3", 3},         //
        {"f 1 2 3 -2147483648", 3},         //
        {"f 1 2 3 4", 4},                   // the fourth vertex comes before the face
        {"f 1.9 2 3", 3},                   // a fraction is truncated
        {"f 1 2 x 3", 3},                   // no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        TemporaryFolder folder;
        ExchangeScene scene;
        // The fourth vertex stands before the face and the fifth after it. So index 4 resolves,
        // while index 5 exists in the file but not yet when the face is read.
        loadBytes(scene, folder, "t.obj", std::string(triangleVertices) + "v 1 1 0\n" + c.face + "\nv 9 9 9\n");
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        // The shape is there even when its only face was dropped; it then holds no faces.
        ASSERT_EQ(shape->faces.count, c.corners ? 1 : 0);
        if (c.corners) {
            EXPECT_EQ(shape->faces[0]->corners.count, c.corners);
            EXPECT_EQ(checkMeshInvariants(*shape), "");
        }
    }
}

TEST(ObjFile, texturesAreTakenWhenAsked)
{
    for (bool importUVs : {true, false}) {
        TemporaryFolder folder;
        ExchangeScene scene;
        scene.application.getOption(objOptionsGroup, "Import UVs")->setBool(importUVs);
        // The new coordinate is the fourth, and corner 0 pairs it with vertex 1, so a reader that
        // used the vertex index for both would get 0, 0 instead of 0.25, 0.75. Corner 1 takes
        // coordinate 2, whose u is 1. The third number on the vt line has no effect.
        loadBytes(scene, folder, "t.obj", std::string(triangleVertices) + "vt 0.25 0.75 0\nf 1/4 2/2 3/3\n");
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->faces.count, 1);
        const FaceCorner& first = shape->faces[0]->corners[0];
        EXPECT_EQ(first.u, importUVs ? 0.25f : 0.0f);
        EXPECT_EQ(first.v, importUVs ? 0.75f : 0.0f);
        EXPECT_EQ(shape->faces[0]->corners[1].u, importUVs ? 1.0f : 0.0f);
    }
}

TEST(ObjFile, namesMakeObjects)
{
    // The lists names and faces run in parallel: entry i gives the name and the face count
    // expected of object i, in file order. The groups flag is the value given to the import option
    // before the load.
    struct Case {
        const char* text;
        bool groups;
        std::vector<std::string> names;
        std::vector<int> faces;
    };
    const std::string tri = std::string(triangleVertices) + "v 1 1 0\n";
    // Faces before the first name go to "Generic". A name directly followed by another makes no
    // object, so "o A, o B" gives only B, but a name at the end of the file leaves an empty
    // object. With groups off, "g f 1 2 3" must be skipped as a whole line: taking its name for a
    // face would give two faces instead of one. Blanks and tabs after a name are cut, those inside
    // it stay.
    const Case cases[] = {
        {"f 1 2 3\n", true, {"Generic"}, {1}},
        {"o Box\nf 1 2 3\n", true, {"Box"}, {1}},
        {"o A\nf 1 2 3\no B\nf 2 4 3\n", true, {"A", "B"}, {1, 1}},
        {"o A\no B  \nf 1 2 3\n", true, {"B"}, {1}},
        {"g A\nf 1 2 3\ng B\nf 2 4 3\n", true, {"A", "B"}, {1, 1}},
        {"g A\nf 1 2 3\ng B\nf 2 4 3\n", false, {"Generic"}, {2}},
        {"g f 1 2 3\nf 1 2 3\n", false, {"Generic"}, {1}},
        {"f 1 2 3\no Last\n", true, {"Generic", "Last"}, {1, 0}},
        {"o My Box\t \nf 1 2 3\n", true, {"My Box"}, {1}},
        {"", true, {"Generic"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TemporaryFolder folder;
        ExchangeScene scene;
        scene.application.getOption(objOptionsGroup, "Import Groups As Objects")->setBool(c.groups);
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", tri + c.text);
        EXPECT_EQ(result.status, SceneReadStatus::Complete);
        // This has to stop the test on a mismatch, since the loop below indexes the objects by the
        // length of the expected list.
        ASSERT_EQ(scene.objects.objects.count, int(c.names.size()));
        for (size_t i = 0; i < c.names.size(); i++) {
            Shape* shape = scene.objects.objects[int(i)];
            EXPECT_STREQ(shape->name.cStr(), c.names[i].c_str());
            EXPECT_EQ(shape->faces.count, c.faces[i]);
            EXPECT_EQ(checkMeshInvariants(*shape), "");
        }
    }
}

TEST(ObjFile, aVertexSharedByTwoObjectsIsCopiedOnceIntoTheSecond)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    // Vertices 2 and 3 are used by A and again by B, while 5 and 6 are used by B alone. A mesh
    // owns its vertices, so B needs copies of the two shared ones.
    const std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                             "o A\nf 1 2 3 4\no B\nf 2 5 6\nf 2 6 3\n";
    loadBytes(scene, folder, "t.obj", text);
    ASSERT_EQ(scene.objects.objects.count, 2);
    Shape* a = scene.objects.objects[0];
    Shape* b = scene.objects.objects[1];
    EXPECT_EQ(a->vertices.count, 4);
    // B's faces name 2, 5, 6 and 2, 6, 3, which are four different vertices. Copying at every use
    // instead of once per object would give six, and then six edges rather than the five expected
    // below: 2-5, 5-6, 6-2, 6-3 and 3-2.
    EXPECT_EQ(b->vertices.count, 4);
    for (Vertex* v : b->vertices)
        EXPECT_FALSE(a->vertices.contains(v));
    // The copies are shared by both faces of B, which still meet along an edge.
    EXPECT_EQ(b->edges.count, 5);
    EXPECT_EQ(checkMeshInvariants(*a), "");
    EXPECT_EQ(checkMeshInvariants(*b), "");
}

TEST(ObjFile, theScaleAppliesAndNonFiniteValuesReadAsZero)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.application.getOption(objOptionsGroup, "Import Scale Factor")->setFloat(2.0f);
    // A double beyond the float range (1e300, and -1e39 once scaled) reads as 0 too.
    loadBytes(scene, folder, "t.obj", "v 1 2 3\nv nan inf -inf\nv +1e400 -0.5 0.25 1 0 0\nv 1e300 -1e39 2\nf 1 2 3 4\n");
    Shape* shape = onlyShape(scene);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->vertices.count, 4);
    // The factor 2 turns (1, 2, 3) into (2, 4, 6). In the third line +1e400 becomes 0, -0.5 and
    // 0.25 become -1 and 0.5, and the three numbers after the position are ignored. The face uses
    // all four vertices, so all of them are in the shape to compare.
    EXPECT_EQ(positionsOf(*shape), (std::set<Position>{roundedPosition(2, 4, 6), roundedPosition(0, 0, 0),
                                                       roundedPosition(0, -1, 0.5f), roundedPosition(0, 0, 4)}));
}

// Every number of a position or texture coordinate that is NaN, infinite, too large for a
// double or beyond the float range reads as 0 and is counted in the message; a number too
// small for a double is 0 rightly, and normals, never used, are not counted.
TEST(ObjFile, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    // The message is compared as a whole, so an empty one demands that the load says nothing. The
    // positions are those expected after scaling.
    struct Case {
        const char* what;
        float scale;
        std::string text;
        const char* message;
        std::set<Position> positions;
    };
    // All corners use texture coordinate 1, so u must come out as 0.5. Only the case that writes
    // its own vt line with nan expects 0.
    const std::string triangle = "vt 0.5 0.5\nf 1/1 2/1 3/1\n";
    const Case cases[] = {
        {"nan and infinities", 1, "v 0 0 0\nv 1 0 nan\nv inf 1 -Infinity\n" + triangle,
         "Numbers that were not finite were read as 0 (3)",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"too large for a double", 1, "v 0 0 0\nv 1 0 -1E+400\nv 123456789e999 1 0\n" + triangle,
         "Numbers that were not finite were read as 0 (2)",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"beyond the float range, once scaled", 2, "v 0 0 0\nv 0.5 0 2e38\nv 1e300 0.5 0\n" + triangle,
         "Numbers that were not finite were read as 0 (2)",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"too small for a double is 0 and no note", 1, "v 0 0 1e-999\nv 1 0 0.0000e-400\nv 0 1 -1e-330\n" + triangle,
         "", {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"texture coordinates", 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt nan 1e39\nf 1/1 2/1 3/1\n",
         "Numbers that were not finite were read as 0 (2)",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"normals are not used", 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn nan inf 1e999\n" + triangle, "",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
        {"a partial read says both", 1, "v 0 0 0\nv 1 0 0\nv 0 1 nan\n" + triangle + "v 1 x 2\n",
         "Line 6 holds a vertex that is no number; only what came before it was read; Numbers that were not "
         "finite were read as 0 (1)",
         {roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ExchangeScene scene;
        scene.application.getOption(objOptionsGroup, "Import Scale Factor")->setFloat(c.scale);
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", c.text);
        // A partial read does not count as failed, so the last case passes here and goes on to the
        // checks of what was read before the bad line.
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), c.message);
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->faces.count, 1);
        EXPECT_EQ(positionsOf(*shape), c.positions);
        for (const FaceCorner& corner : shape->faces[0]->corners) {
            EXPECT_TRUE(std::isfinite(corner.u) && std::isfinite(corner.v));
            EXPECT_TRUE(corner.u == 0.5f || corner.u == 0.0f);
        }
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

TEST(ObjFile, aNumberThatDoesNotParseEndsTheFileAsPartial)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    const SceneReadResult result =
        loadBytes(scene, folder, "t.obj", std::string(triangleVertices) + "f 1 2 3\nv 1 x 2\nf 1 2 3\n");
    EXPECT_EQ(result.status, SceneReadStatus::Partial);
    EXPECT_NE(std::string(result.message.cStr()).find("Line 8"), std::string::npos) << result.message.cStr();
    Shape* shape = onlyShape(scene);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->faces.count, 1);
}

// ---- Materials

struct MaterialCase {
    const char* name;
    const char* mtl;
    const char* obj;
    // The material of each face, by name; "" for the default material.
    std::vector<std::string> faceMaterials;
    // The names of the scene's materials in order, including those that no face uses.
    std::vector<std::string> sceneMaterials;
};

TEST(ObjFile, materialsComeFromTheNamedFiles)
{
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // An unknown name in usemtl gives the default material and does not keep the one before, so
    // the second face of "A, X, A" has none of its own. B is added to the scene although no face
    // uses it. Materials called Default, default or Material0 are left out. A library that is
    // missing does not keep the next one on the same line from being read.
    const MaterialCase cases[] = {
        {"A, X, A", "newmtl A\nKd 1 0 0\nnewmtl B\n", "mtllib m.mtl\nusemtl A\nf 1 2 3\nusemtl X\nf 1 3 4\nusemtl A\nf 2 3 4\n",
         {"A", "", "A"}, {"A", "B"}},
        {"trailing blanks", "newmtl A\n", "mtllib m.mtl  \nusemtl A \nf 1 2 3\n", {"A"}, {"A"}},
        {"default names", "newmtl Default\nnewmtl Material0\nnewmtl default\nnewmtl C\n", "mtllib m.mtl\nusemtl C\nf 1 2 3\n",
         {"C"}, {"C"}},
        {"missing file", "", "mtllib gone.mtl\nusemtl A\nf 1 2 3\n", {""}, {}},
        {"several files", "newmtl A\n", "mtllib gone.mtl m.mtl\nusemtl A\nf 1 2 3\n", {"A"}, {"A"}},
        {"CR LF", "newmtl A\r\nKd 0 1 0\r\n", "mtllib m.mtl\r\nusemtl A\r\nf 1 2 3\r\n", {"A"}, {"A"}},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ExchangeScene scene;
        if (*c.mtl)
            writeFileBytes(folder.file("m.mtl"), c.mtl);
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", quad + c.obj);
        EXPECT_FALSE(result.failed());
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->faces.count, int(c.faceMaterials.size()));
        for (int i = 0; i < shape->faces.count; i++) {
            const Material* m = shape->faces[i]->material;
            // The default material is compared by address: a new material with the same values
            // would not do.
            if (c.faceMaterials[size_t(i)].empty())
                EXPECT_EQ(m, Face::defaultMaterial);
            else
                EXPECT_STREQ(m->name.cStr(), c.faceMaterials[size_t(i)].c_str());
        }
        ASSERT_EQ(scene.objects.materials.count, int(c.sceneMaterials.size()));
        for (size_t i = 0; i < c.sceneMaterials.size(); i++)
            EXPECT_STREQ(scene.objects.materials[int(i)]->name.cStr(), c.sceneMaterials[i].c_str());
        // The case is picked by its name, so a change to that text in the table would silently
        // skip this check.
        if (std::string(c.name) == "missing file") {
            EXPECT_NE(std::string(result.message.cStr()).find("gone.mtl"), std::string::npos);
        }
    }
}

TEST(ObjFile, materialValuesAreReadAndShininessIsClamped)
{
    TemporaryFolder folder;
    const std::string path = folder.file("m.mtl");
    // The first Kd stands before any newmtl and so belongs to no material. The last line is a
    // comment: were it read, Lo would end with a shininess of 50 instead of 0.
    writeFileBytes(path, "Kd 0 0 0\nnewmtl Hi\nNs 500\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\n"
                         "newmtl Lo\nNs -3\n# Ns 50\n");
    const float before = Face::defaultMaterial->diffuse[0];
    GrowArray<Material*> list;
    GrowString note;
    ASSERT_TRUE(loadMtlFile(GrowString(path.c_str()), list, &note));
    ASSERT_EQ(list.count, 2);
    // Shininess is held between 0 and 128, so 500 becomes 128 and -3 becomes 0.
    EXPECT_EQ(list[0]->shininess, 128.0f);
    EXPECT_EQ(list[1]->shininess, 0.0f);
    EXPECT_FLOAT_EQ(list[0]->ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(list[0]->diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(list[0]->specular[0], 0.7f);
    // Ks gives three numbers; the fourth component has to be 1 without being in the file.
    EXPECT_EQ(list[0]->specular[3], 1.0f);
    // A read never changes the scene's default material.
    EXPECT_EQ(Face::defaultMaterial->diffuse[0], before);
    // loadMtlFile hands its materials to the caller through the list. No scene takes them here, so
    // the test deletes them.
    for (Material* m : list)
        delete m;
    // Only a file that can't be read gives false. One that stops at a bad line still returns true
    // and explains itself in the note, as the next tests show.
    EXPECT_FALSE(loadMtlFile(GrowString(folder.file("none.mtl").c_str()), list, &note));
}

TEST(ObjFile, aColourOfOneValueStandsForRedGreenAndBlue)
{
    struct Case {
        const char* what;
        const char* mtl;
        float specular[3];
        float shininess; // read after the colour: the file went on
        bool stops;
    };
    // The -1 values are fillers for the cases that stop, where colour and shininess are not
    // compared. In the others Ns 20 follows the colour, so a shininess of 20 proves that reading
    // went on past it.
    const Case cases[] = {
        {"Ks 0", "newmtl A\nKs 0\nNs 20\n", {0, 0, 0}, 20, false},
        {"Ks 0.25 with blanks", "newmtl A\nKs\t0.25  \r\nNs 20\n", {0.25f, 0.25f, 0.25f}, 20, false},
        {"three values", "newmtl A\nKs 0.1 0.2 0.3\nNs 20\n", {0.1f, 0.2f, 0.3f}, 20, false},
        // Two values say neither one colour nor three.
        {"two values", "newmtl A\nKs 0.1 0.2\nNs 20\n", {-1, -1, -1}, -1, true},
        {"no value", "newmtl A\nKs\nNs 20\n", {-1, -1, -1}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string path = folder.file("m.mtl");
        writeFileBytes(path, c.mtl);
        GrowArray<Material*> list;
        GrowString note;
        ASSERT_TRUE(loadMtlFile(GrowString(path.c_str()), list, &note));
        // The material begun before the bad line is kept, even though reading stops inside it.
        ASSERT_EQ(list.count, 1);
        // A note must be there exactly when the file stops: a single value standing for three is
        // accepted without a word.
        EXPECT_EQ(note.length() > 0, c.stops) << note.cStr();
        if (!c.stops) {
            for (int i = 0; i < 3; i++)
                EXPECT_FLOAT_EQ(list[0]->specular[i], c.specular[i]);
            EXPECT_EQ(list[0]->shininess, c.shininess);
        }
        for (Material* m : list)
            delete m;
    }
}

TEST(ObjFile, materialNumbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    // Each case is read twice: through an OBJ, where the message covers both files, and then as a
    // material file alone, where only mtlCount applies.
    struct Case {
        const char* what;
        const char* mtl;
        const char* vertexZ; // the third vertex's z in the OBJ file
        const char* message;
        int mtlCount; // what the material file alone counts
        float diffuse[3], specular[3], shininess;
    };
    const Case cases[] = {
        {"nan and infinities", "newmtl A\nKd nan 0.5 inf\nKs -Infinity\nNs inf\n", "0",
         "Numbers that were not finite were read as 0 (4)", 4, {0, 0.5f, 0}, {0, 0, 0}, 0},
        {"beyond the float or double range", "newmtl A\nKd 0.25 1e39 0.25\nKs 1e999\nNs 1e39\n", "0",
         "Numbers that were not finite were read as 0 (2)", 2, {0.25f, 0, 0.25f}, {0, 0, 0}, 128},
        {"too small is 0 and no note", "newmtl A\nKd 1e-999 0.5 0.5\nKs 0 0 1e-50\nNs 1e-400\n", "0", "", 0,
         {0, 0.5f, 0.5f}, {0, 0, 0}, 0},
        {"one count for the OBJ and its material file", "newmtl A\nKd nan 0.5 0\nKs 0\nNs 20\n", "nan",
         "Numbers that were not finite were read as 0 (2)", 1, {0, 0.5f, 0}, {0, 0, 0}, 20},
        {"a material file that stops says both", "newmtl A\nKd 0 0.5 0\nKs inf\nNs x\n", "0",
         "The material file stops early: line 4 of m.mtl holds a shininess that is no number; Numbers that were "
         "not finite were read as 0 (1)",
         1, {0, 0.5f, 0}, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        writeFileBytes(folder.file("m.mtl"), c.mtl);
        ExchangeScene scene;
        // The nan given as z in one case adds to the count of the material file, so the OBJ's
        // message says 2 where the material file alone gives 1.
        const std::string obj =
            std::string("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 ") + c.vertexZ + "\nusemtl A\nf 1 2 3\n";
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", obj);
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), c.message);
        ASSERT_EQ(scene.objects.materials.count, 1);
        const Material* m = scene.objects.materials[0];
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(m->diffuse[i], c.diffuse[i]) << i;
            EXPECT_EQ(m->specular[i], c.specular[i]) << i;
        }
        if (c.shininess >= 0) {
            EXPECT_EQ(m->shininess, c.shininess);
        }
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        // The face must point to the very material in the scene, not to an equal copy.
        EXPECT_EQ(shape->faces[0]->material, m);
        EXPECT_EQ(checkMeshInvariants(*shape), "");

        // Read on its own, the material file notes its count itself.
        GrowArray<Material*> list;
        GrowString note;
        ASSERT_TRUE(loadMtlFile(GrowString(folder.file("m.mtl").c_str()), list, &note));
        // When nothing is counted this text ends in "(0)", and the check below then demands that
        // no such note is written.
        const std::string counted = "Numbers that were not finite were read as 0 (" + std::to_string(c.mtlCount) + ")";
        EXPECT_EQ(std::string(note.cStr()).find(counted) != std::string::npos, c.mtlCount > 0) << note.cStr();
        for (Material* material : list)
            delete material;
    }
}

TEST(ObjFile, aLineEndingInABackslashGoesOnInTheNext)
{
    // A joined line must keep its numbers apart: "1\" followed by "2" is 1 and 2, not 12. Blanks
    // after the backslash, and a carriage return, do not stop the line from going on.
    const char* cases[] = {
        "v 0 0 0\nv 1 \\\n0 0\nv 0 1 0\nf 1 2 \\\n3\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 \\  \r\n2 \\\r\n  3\r\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf \\\n1\\\n2\\\n3",   // each backslash right after a number
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 \\",           // the last line goes on into nothing
        // A comment may end in a backslash (a folder): the next line is a statement.
        "# made in C:\\models\\\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", text);
        EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        Shape* shape = onlyShape(scene);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->faces.count, 1);
        ASSERT_EQ(shape->faces[0]->corners.count, 3);
        EXPECT_EQ(shape->faces[0]->corners[1].vertex->x, 1.0f);
        EXPECT_EQ(shape->faces[0]->corners[2].vertex->y, 1.0f);
        EXPECT_EQ(shape->vertices.count, 3);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

// ---- What a small file may cost

TEST(ObjFile, aMaterialFileNamedAgainIsReadOnceAndTheMaterialsAreCapped)
{
    // The cases share one folder, so the material files are written once. Each case gets its own
    // scene, so its materials are counted from zero.
    TemporaryFolder folder;
    writeFileBytes(folder.file("m.mtl"), "newmtl A\nnewmtl B\nnewmtl C\n");
    std::string many;
    // Five more than the cap, so this file alone goes over it and m.mtl, named after it, can add
    // nothing.
    for (int i = 0; i < maxObjMaterials + 5; i++)
        many += "newmtl M" + std::to_string(i) + "\n";
    writeFileBytes(folder.file("many.mtl"), many);
    struct Case {
        const char* name;
        std::string obj;
        int materials;
        const char* note; // "" for none
    };
    // Reading m.mtl at each mention would give 2000 times 3, or 6000 materials. That is below the
    // cap of 10000, so only the count of 3 shows that the repeats were skipped.
    std::string repeated = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 2000; i++)
        repeated += "mtllib m.mtl\nusemtl C\nf 1 2 3\n";
    // The file naming itself holds newmtl Self, which counts only when it is read as a material
    // file. Its own mtllib lines do not start a further read. The note in the last case spells out
    // 10000, so it has to change together with maxObjMaterials.
    const Case cases[] = {
        {"one library named 2000 times", repeated, 3, ""},
        // A file naming itself is read as a material file once.
        {"a file naming itself", "mtllib t.obj\nnewmtl Self\nmtllib t.obj\nmtllib t.obj\n", 1, ""},
        {"more materials than the cap", "mtllib many.mtl\nmtllib m.mtl\n", maxObjMaterials, "only the first 10000 materials"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "t.obj", c.obj);
        EXPECT_FALSE(result.failed());
        EXPECT_EQ(scene.objects.materials.count, c.materials);
        if (*c.note) {
            EXPECT_NE(std::string(result.message.cStr()).find(c.note), std::string::npos) << result.message.cStr();
        } else {
            // With no note expected the message must be empty, so neither the repeated mtllib nor
            // the statements that don't belong in an OBJ may be reported.
            EXPECT_EQ(result.message.length(), 0) << result.message.cStr();
        }
    }
}

TEST(ObjFile, usemtlFindsTheFirstMaterialOfItsNameAmongManyLibraries)
{
    TemporaryFolder folder;
    writeFileBytes(folder.file("a.mtl"), "newmtl A\nKd 1 0 0\nnewmtl B\n");
    writeFileBytes(folder.file("b.mtl"), "newmtl A\nKd 0 1 0\nnewmtl D\n");
    ExchangeScene scene;
    // The scene's materials follow the order of the libraries: A and B from a.mtl at 0 and 1, then
    // A and D from b.mtl at 2 and 3. The second A is kept in the scene, but usemtl A still finds
    // the one at 0. Z names nothing and gives the default.
    loadBytes(scene, folder, "t.obj",
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nmtllib a.mtl\nusemtl A\nf 1 2 3\nmtllib b.mtl\nusemtl D\nf 1 2 3\n"
              "usemtl A\nf 1 2 3\nusemtl Z\nf 1 2 3\n");
    Shape* shape = onlyShape(scene);
    ASSERT_NE(shape, nullptr);
    // The four faces have the same corners and differ only in material; none is dropped as a
    // double.
    ASSERT_EQ(shape->faces.count, 4);
    ASSERT_EQ(scene.objects.materials.count, 4);
    EXPECT_EQ(shape->faces[0]->material, scene.objects.materials[0]);
    EXPECT_EQ(shape->faces[1]->material, scene.objects.materials[3]);
    EXPECT_EQ(shape->faces[2]->material, scene.objects.materials[0]); // the first A, not b.mtl's
    EXPECT_EQ(shape->faces[3]->material, Face::defaultMaterial);
}

// Pictures from memory: wood.png is 2 x 2, anything else gives none; every call counts.
class CountingImageLoader : public ImageLoader {
public:
    int loads = 0;
    bool load(const GrowString& path, unsigned char*& pixels, int& width, int& height, int& format,
              unsigned& size) override
    {
        loads++;
        // Only the last part of the path is compared, so wood.png is found whichever folder the
        // caller puts in front.
        if (path.fileNamePart() != GrowString("wood.png")) {
            // A failure leaves pixels and the sizes untouched and gives its reason in
            // errorMessage.
            errorMessage = GrowString("Cannot read ") + path + ": no such picture";
            return false;
        }
        errorMessage = "";
        width = height = 2;
        format = 1;
        // 2 x 2 pixels at 4 bytes each.
        size = 16;
        // The empty brackets set all bytes to zero. The loader keeps no pointer to the array, so
        // freeing it falls to the caller.
        pixels = new unsigned char[16]();
        return true;
    }
    bool save(const GrowString&, const unsigned char*, int, int, int, unsigned) override { return false; }
};

TEST(ObjFile, aTextureIsDecodedOncePerLoadAndOneThatFailsLeavesANote)
{
    CountingImageLoader loader;
    // The image loader is shared by the whole program and this one lives on the stack. The old one
    // is put back right after the load, before any check, so that no later test calls a loader
    // that is gone.
    ImageLoader* installed = Image::staticImageLoader;
    Image::setImageLoader(&loader);
    TemporaryFolder folder;
    std::string mtl;
    // Ten materials, of which five want the picture that exists and five the one that does not.
    // Only G0, the first to ask for gone.png, is named in the note, and a texture that fails does
    // not cost the material.
    for (int i = 0; i < 5; i++)
        mtl += "newmtl W" + std::to_string(i) + "\nmap_Kd wood.png\nnewmtl G" + std::to_string(i) + "\nmap_Kd gone.png\n";
    writeFileBytes(folder.file("m.mtl"), mtl);
    ExchangeScene scene;
    const SceneReadResult result = loadBytes(scene, folder, "t.obj", "mtllib m.mtl\nmtllib m.mtl\n");
    Image::setImageLoader(installed);
    EXPECT_EQ(scene.objects.materials.count, 10);
    // wood.png once as named; gone.png as named and in the folder, once each.
    EXPECT_EQ(loader.loads, 3);
    const std::string message = result.message.cStr();
    EXPECT_NE(message.find("the texture gone.png of material \"G0\" was not loaded"), std::string::npos) << message;
    EXPECT_EQ(message.find("G1\""), std::string::npos) << message; // one note for the name
    EXPECT_EQ(message.find("wood.png"), std::string::npos) << message;
}

TEST(ObjFile, aMaterialFileThatIsNoRegularFileIsReportedAsSuch)
{
    TemporaryFolder folder;
    // A plain open of a pipe for reading waits until something opens it for writing, and nothing
    // here does. A reader that opened it that way before looking at its type would hang this test
    // instead of failing it.
    ASSERT_EQ(mkfifo(folder.file("pipe.mtl").c_str(), 0600), 0);
    ExchangeScene scene;
    const SceneReadResult result =
        loadBytes(scene, folder, "t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nmtllib pipe.mtl\nf 1 2 3\n");
    EXPECT_FALSE(result.failed());
    const std::string message = result.message.cStr();
    EXPECT_NE(message.find("pipe.mtl was not read"), std::string::npos) << message;
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_EQ(message.find("not found"), std::string::npos) << message;
}

TEST(ObjFile, textureOptionsAreDroppedFromTheName)
{
    // The options -s, -o and -mm go together with the numbers after them, and what is left is the
    // name, with its inner blanks kept and the last one cut. -blendu is followed by a word, and
    // that text stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"wood.png", "wood.png"},
        {"-s 1 1 1 -o 0 0 0 wood.png", "wood.png"},
        {"-mm 0 1 my wood.png ", "my wood.png"},
        {"-blendu on wood.png", "-blendu on wood.png"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(mtlTextureName(GrowString(c.first)).cStr(), c.second) << c.first;
}

// ---- Writing

std::string exportScene(DispatchScene& scene, const TemporaryFolder& folder, const char* name, bool selectedOnly = false)
{
    const std::string path = folder.file(name);
    GrowString reason;
    // The save is only expected, not asserted, so after a failure the test still goes on to read
    // whatever is at the path. The returned text is the OBJ alone; a test that wants the material
    // file reads it itself.
    EXPECT_TRUE(saveSceneFile(path.c_str(), scene.record, selectedOnly, &reason)) << reason.cStr();
    return readFileBytes(path);
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& key)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            found.push_back(line);
    return found;
}

TEST(ObjFile, aCubeIsWrittenAsTheGoldenFileHoldsIt)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    const std::string text = exportScene(scene, folder, "cube.obj");
    // The text is compared byte for byte, so any change to the order, number format or blanks of
    // the writer needs a new cube.obj in the test data.
    EXPECT_EQ(text, readFileBytes(std::string(TARN_TEST_DATA) + "/exchange/cube.obj"));
    EXPECT_NE(access(folder.file("cube.mtl").c_str(), F_OK), 0) << "no materials, no material file";
}

TEST(ObjFile, namesAndIndicesAsWritten)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    Shape* first = scene.addCube();
    first->name = "My Box";
    Material* paint = new Material();
    paint->name = "Red Paint";
    paint->setDiffuseRGBA(1, 0, 0, 1);
    GrowArray<Material*> materials;
    materials.append(paint);
    scene.objects.addMaterials(materials);
    // Adding the material to the scene does not paint anything; each face needs its own pointer to
    // it.
    for (Face* f : first->faces)
        f->material = paint;
    scene.addCube();
    const std::string text = exportScene(scene, folder, "my scene.obj");
    const std::string mtl = readFileBytes(folder.file("my_scene.mtl"));
    // Blanks in material names become underscores, since an OBJ statement separates its values by
    // blanks. The test sets only the diffuse colour, which is the Kd line.
    EXPECT_EQ(mtl, "newmtl Red_Paint\nKa 1 1 1\nKd 1 0 0\nKs 0 0 0\nNs 127\n");
    // 34 is the length of the expected text: 19 characters, a line break and 14 more. The blank in
    // the file name becomes an underscore in the material file's name but stays in the "o" line.
    EXPECT_EQ(text.compare(0, 34, "mtllib my_scene.mtl\no my scene.obj"), 0) << text.substr(0, 40);
    EXPECT_EQ(linesStartingWith(text, "g My Box").size(), 1u);
    // One statement serves all six faces of the first cube: it is written when the material
    // changes, not for each face.
    EXPECT_EQ(linesStartingWith(text, "usemtl Red_Paint").size(), 1u);
    const std::vector<std::string> faces = linesStartingWith(text, "f ");
    ASSERT_EQ(faces.size(), 12u);
    // The second cube's faces use indices 9 to 16, each line ending in a blank.
    int low = 1000, high = 0;
    // Faces 0 to 5 belong to the first cube. Each cube has 8 vertices and indices count through
    // the whole file, so the second cube uses 9 to 16.
    for (size_t i = 6; i < 12; i++) {
        EXPECT_EQ(faces[i].back(), ' ');
        std::istringstream in(faces[i].substr(2));
        std::string corner;
        while (in >> corner) {
            const int n = std::stoi(corner);
            // With no texture coordinates the middle part is empty, and the normal has the same
            // index as its vertex.
            EXPECT_EQ(corner, std::to_string(n) + "//" + std::to_string(n));
            low = std::min(low, n);
            high = std::max(high, n);
        }
    }
    EXPECT_EQ(low, 9);
    EXPECT_EQ(high, 16);

    // Objects as objects: no file-level "o", one "o" per object, names with blanks.
    scene.application.getOption(objOptionsGroup, "Export Objects As Groups")->setBool(false);
    const std::string plain = exportScene(scene, folder, "my scene.obj");
    EXPECT_EQ(linesStartingWith(plain, "o ").size(), 2u);
    EXPECT_EQ(linesStartingWith(plain, "o My Box").size(), 1u);
}

TEST(ObjFile, anExportReadsBackWithTheSameShapes)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    Shape* cube = scene.addCube();
    cube->name = "Box";
    Shape* second = scene.addCube();
    second->name = "Other";
    // The instance stands at x = 5, so its written corners differ from those of its master and can
    // be told apart after the read.
    ShapeInstance* instance = makeInstance(cube, Point3D(5, 0, 0));
    scene.objects.addShape(instance);
    scene.application.getOption(objOptionsGroup, "Export Objects As Groups")->setBool(false);
    exportScene(scene, folder, "round.obj");
    ExchangeScene back;
    const SceneReadResult result = loadSceneFile(folder.file("round.obj").c_str(), back.record);
    EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
    // The instance comes back as a third mesh of its own, after the two cubes, because the scene's
    // order is kept.
    ASSERT_EQ(back.objects.objects.count, 3);
    EXPECT_EQ(positionsOf(*back.objects.objects[0]), positionsOf(*cube));
    // The instance is its master's mesh placed in the world.
    std::set<Position> moved;
    for (const Vertex* v : cube->vertices) {
        const Point3D p = instance->worldPoint(*v);
        moved.insert(roundedPosition(p.x, p.y, p.z));
    }
    // The master's corner at 0.5 must be at 5.5. Without this check an instance that was not moved
    // at all could still agree with the set built from it.
    EXPECT_EQ(moved.count(roundedPosition(5.5f, 0.5f, 0.5f)), 1u);
    EXPECT_EQ(positionsOf(*back.objects.objects[2]), moved);
    for (Shape* shape : back.objects.objects) {
        EXPECT_EQ(shape->faces.count, 6);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

TEST(ObjFile, texturesOfTheLayoutAreWrittenAndCountOnAcrossObjects)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    Shape* a = scene.addCube();
    Shape* b = scene.addCube();
    // The texture coordinates come from the proxies in the scene; the cubes exported without them
    // above have none.
    scene.objects.addShape(makeProxy(a));
    scene.objects.addShape(makeProxy(b));
    const std::string text = exportScene(scene, folder, "uv.obj");
    // Both cubes are alike, so each accounts for half of the vt lines.
    const size_t perCube = linesStartingWith(text, "vt ").size() / 2;
    // With no vt lines at all the comparison of indices below would prove nothing.
    ASSERT_GT(perCube, 0u);
    const std::vector<std::string> faces = linesStartingWith(text, "f ");
    ASSERT_EQ(faces.size(), 12u);
    // The second cube's texture indices continue after the first cube's.
    std::istringstream in(faces[6].substr(2));
    std::string corner;
    in >> corner;
    const size_t slash = corner.find('/');
    ASSERT_NE(slash, std::string::npos);
    // An index that started again at 1 for the second cube would be at most perCube. stoi stops at
    // the next slash, so a normal index after it does no harm.
    EXPECT_GT(size_t(std::stoi(corner.substr(slash + 1))), perCube);
    ExchangeScene back;
    EXPECT_EQ(loadSceneFile(folder.file("uv.obj").c_str(), back.record).status, SceneReadStatus::Complete);
    // Two cubes of six faces: the proxies are not written as meshes of their own.
    EXPECT_EQ(sceneFaceCount(back), 12);
}

TEST(ObjFile, aSelectedOnlyExportWritesOnlyTheSelection)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    Shape* chosen = scene.addCube();
    chosen->name = "Chosen";
    scene.selectObject(chosen);
    const std::string text = exportScene(scene, folder, "sel.obj", true);
    // The scene holds two cubes, so a second "g" line would mean that the unselected one was
    // written too.
    EXPECT_EQ(linesStartingWith(text, "g ").size(), 1u);
    EXPECT_EQ(linesStartingWith(text, "g Chosen").size(), 1u);
}

TEST(ObjFile, theMaterialFileIsReplacedOnlyWithAWholeObj)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    Material* m = new Material();
    m->name = "New";
    GrowArray<Material*> list;
    list.append(m);
    scene.objects.addMaterials(list);
    writeFileBytes(folder.file("x.obj"), "old obj");
    writeFileBytes(folder.file("x.mtl"), "old mtl");
    // The OBJ cannot be put in place: the material file stays as it was.
    SafeFileWrite::systemCalls.renameFile = [](const char* from, const char* to) {
        // Only a rename onto a name ending in .obj fails; the others reach the real call. A
        // material file put in place too early would therefore really replace the old one and be
        // caught below.
        const std::string target(to);
        if (target.size() > 4 && target.compare(target.size() - 4, 4, ".obj") == 0)
            return -1;
        return SafeFileWrite::posixCalls.renameFile(from, to);
    };
    GrowString reason;
    const bool saved = saveSceneFile(folder.file("x.obj").c_str(), scene.record, false, &reason);
    // The table of system calls is shared, so the real ones return before the first check that
    // could end the test.
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFileBytes(folder.file("x.mtl")), "old mtl");
    EXPECT_EQ(readFileBytes(folder.file("x.obj")), "old obj");
    // The same save with the real calls replaces both files, so it was the failed rename alone
    // that held the material file back. The material is written although no face uses it.
    ASSERT_TRUE(saveSceneFile(folder.file("x.obj").c_str(), scene.record, false, &reason)) << reason.cStr();
    EXPECT_EQ(readFileBytes(folder.file("x.mtl")).compare(0, 10, "newmtl New"), 0);
    EXPECT_EQ(readFileBytes(folder.file("x.obj")).compare(0, 12, "mtllib x.mtl"), 0);
}

} // namespace
