/*
 * Writes scenes in the text format, reads them back and compares the result with what was built.
 * The first tests go through files in a temporary folder with saveSceneFile and loadSceneFile, and
 * load into a fresh scene so that what is found there came from the file. The reference image test
 * calls writeTextScene and readTextScene on string streams instead. Two tables of small
 * hand-written texts then pin down what the reader accepts, drops, reads as 0 or reports, each run
 * on its own scene. The last test drives readQuotedString alone.
 */
#include "Files/SceneFileDispatch.h"
#include "Files/TextScene.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFileAssertions.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>

namespace {

TEST(TextScene, fixtureRoundTripsIntoAnEmptySceneAndResavesByteForByte)
{
    TemporaryFolder folder;
    const std::string first = folder.file("scene.tna"), second = folder.file("again.tna");
    std::string saved;
    // Kept outside the block below because the scene it is counted in is gone by the time the
    // loaded one is compared with it.
    int seams = 0;
    {
        // This scene ends with the block, so the checks after it can rest on nothing but the file.
        DispatchScene scene;
        buildFixtureScene(scene, folder);
        // The layout's borders are seams too.
        seams = countFlagged(scene.objects.allShapes[0]->edges, &Edge::isSeam);
        // A scene without seams would make the later comparison of counts pass while proving
        // nothing.
        EXPECT_GT(seams, 1);
        GrowString reason;
        // A failed save leaves nothing to compare, so the test stops here and prints the reason
        // the writer gave.
        ASSERT_TRUE(saveSceneFile(first.c_str(), scene.record, false, &reason)) << reason.cStr();
        saved = readFileBytes(first);
        // The texture is kept by a path relative to the scene's folder.
        EXPECT_NE(saved.find("-tex \"wood.png\""), std::string::npos);
    }
    DispatchScene loaded;
    const SceneReadResult result = loadSceneFile(first.c_str(), loaded.record);
    // Complete is asked for, not just a read that did not fail: Partial would mean that the reader
    // gave up somewhere in a file the writer had just made.
    ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
    expectFixtureModel(loaded, folder, seams);
    // What only the text format keeps.
    Shape* cube = objectNamed(loaded, "Marked cube");
    // The lines below go through this pointer, so a missing cube has to end the test.
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(countFlagged(cube->edges, &Edge::hasSubdivisionMark), 1);
    EXPECT_TRUE(cube->faces[2]->isHidden());
    EXPECT_TRUE(cube->faces[3]->hasSubdivisionMark());
    // Partial-subdivision marks keep the shape at its cage.
    EXPECT_EQ(cube->displayLevel(), 0);
    // Element members come back in list order.
    EXPECT_EQ(loaded.objects.groups[0]->members[0], cube->vertices[0]);
    // Vertices 0 and 2 are members and vertex 1 is not, so a reader that merely took the first two
    // vertices would be caught here.
    EXPECT_EQ(loaded.objects.groups[0]->members[1], cube->vertices[2]);

    GrowString reason;
    // The second save gets its own name because the first file is loaded once more further down.
    ASSERT_TRUE(saveSceneFile(second.c_str(), loaded.record, false, &reason)) << reason.cStr();
    // Comparing the bytes also covers what no check above names, such as the order of the blocks
    // and the spelling of the numbers.
    EXPECT_EQ(readFileBytes(second), saved);

    // The same text whatever the user's locale says about decimal commas.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The current locale was copied into a string first, since a later setlocale call may
    // overwrite the text it returned. Systems spell the German locale in two ways; setlocale
    // returns null and changes nothing for one that is not installed, and with neither present
    // this part is skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) {
        ASSERT_TRUE(saveSceneFile(second.c_str(), loaded.record, false, &reason));
        EXPECT_EQ(readFileBytes(second), saved);
        // The reader is tried under the same locale, as parsing can go wrong on its own even when
        // the written text is right.
        DispatchScene again;
        EXPECT_EQ(loadSceneFile(first.c_str(), again.record).status, SceneReadStatus::Complete);
        // A parser that expects a decimal comma stops at the point and reads 0.25 as 0, so one
        // fractional number is enough to show it.
        EXPECT_EQ(objectNamed(again, "Sculpted")->levelMesh(2)->vertices[6]->displacement->x, 0.25f);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, previous.c_str());
}

// Puts a set of awkward floats into positions, texture coordinates and a material colour, and
// compares them bit by bit after a save and a load. The shape is built by hand so that the numbers
// are known exactly.
TEST(TextScene, positionsCoordinatesAndColoursReadBackAsTheSameFloats)
{
    // Values six digits cannot hold, the smallest and largest floats, and short ones.
    const float values[] = {1.0f / 3.0f, 2.0f / 3.0f, 0.1f,      -123456.789f, 1e-7f,       3.4028235e38f,
                            1e-40f,      -0.0f,       16777215.f, 0.5f,         7.00000048f, -2.71828183f};
    const int n = int(std::size(values));
    TemporaryFolder folder;
    const std::string path = folder.file("exact.tna");
    DispatchScene scene;
    Shape* shape = new Shape();
    // With twelve values the shifts by 1 and 5 wrap round, so each value turns up once as x, once
    // as y and once as z. Vertex 0 gets values 0, 1 and 5, and vertex 11 gets values 11, 0 and 4.
    for (int i = 0; i < n; i++)
        shape->vertices.append(new Vertex(values[i], values[(i + 1) % n], values[(i + 5) % n]));
    // Steps of three give four triangles that share no vertex: 0-1-2, 3-4-5, 6-7-8 and 9-10-11.
    for (int i = 0; i + 2 < n; i += 3) {
        Face* face = new Face(shape->vertices[i], shape->vertices[i + 1], shape->vertices[i + 2]);
        // i + k runs over 0 to 11 across the four faces, so here too each value is used once as u
        // and once as v. The very first corner gets value 2, a tenth, and value 7, the negative
        // zero.
        for (int k = 0; k < 3; k++) {
            face->corners[k].u = values[(i + k + 2) % n];
            face->corners[k].v = values[(i + k + 7) % n];
        }
        shape->faces.append(face);
    }
    shape->finishTopology();
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
    // All four numbers need care: a third, a tenth, 1e-7 and two thirds. The fourth is compared as
    // well, in the last loop.
    Material* material = new Material(values[0], values[2], values[4], values[1]);
    scene.objects.addMaterial(material, false);
    GrowString reason;
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false, &reason)) << reason.cStr();
    const std::string text = readFileBytes(path);
    // The shortest text that reads back: a tenth stays "0.1".
    EXPECT_NE(text.find(" 0.1 "), std::string::npos);
    // Nine significant digits are enough for a float, but printing a tenth that way gives
    // 0.100000001; this rules out a writer that simply uses nine digits everywhere.
    EXPECT_EQ(text.find("0.100000001"), std::string::npos);

    DispatchScene loaded;
    ASSERT_EQ(loadSceneFile(path.c_str(), loaded.record).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    Shape* back = loaded.objects.allShapes[0];
    EXPECT_EQ(checkMeshInvariants(*back), "");
    // The loop below indexes both shapes with the same i, so the counts have to agree first.
    ASSERT_EQ(back->vertices.count, n);
    // Compares the bytes, since == calls -0 and 0 equal and would let a lost sign through.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Matching by index also demands that the file keeps the order of the vertices.
    for (int i = 0; i < n; i++) {
        const Vertex* a = shape->vertices[i];
        const Vertex* b = back->vertices[i];
        EXPECT_TRUE(same(a->x, b->x) && same(a->y, b->y) && same(a->z, b->z))
            << i << ": " << b->x << " " << b->y << " " << b->z;
    }
    ASSERT_EQ(back->faces.count, shape->faces.count);
    for (int f = 0; f < back->faces.count; f++)
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(same(back->faces[f]->corners[k].u, shape->faces[f]->corners[k].u)) << f << " " << k;
            EXPECT_TRUE(same(back->faces[f]->corners[k].v, shape->faces[f]->corners[k].v)) << f << " " << k;
        }
    ASSERT_EQ(loaded.objects.materials.count, 1);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(same(loaded.objects.materials[0]->diffuse[i], material->diffuse[i])) << i;
}

// Saves with only one shape selected and checks that the references in the file are counted among
// the shapes written, not among those of the scene.
TEST(TextScene, selectionSaveNumbersOnlyTheSelectedObjects)
{
    TemporaryFolder folder;
    DispatchScene scene;
    buildFixtureScene(scene, folder);
    Shape* sculpted = objectNamed(scene, "Sculpted");
    sculpted->setSelected(true);
    const std::string path = folder.file("part.tna");
    // The third argument limits the save to the selection; the other saves in these tests pass
    // false.
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, true));
    DispatchScene loaded;
    ASSERT_EQ(loadSceneFile(path.c_str(), loaded.record).status, SceneReadStatus::Complete);
    // Materials and groups are always written; the cube, its layout, the unselected
    // instance and the light are not.
    EXPECT_EQ(loaded.objects.materials.count, 2);
    EXPECT_EQ(loaded.objects.groups.count, 4);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    EXPECT_STREQ(loaded.objects.allShapes[0]->name.cStr(), "Sculpted");
    // The face group of the sculpted cube still finds its member as object 0.
    ASSERT_EQ(loaded.objects.groups[2]->members.count, 1);
    // The member must be the very face of the loaded shape, so pointers are compared. A number
    // taken from the whole scene would point at another object or at none.
    EXPECT_EQ(loaded.objects.groups[2]->members[0], loaded.objects.allShapes[0]->faces[1]);
    // This group held vertices of the marked cube. The cube is not in the file, so the group comes
    // back without members.
    EXPECT_EQ(loaded.objects.groups[0]->members.count, 0);
}

// Gives two cameras a picture and a plane, checks the exact line written for them, then reads the
// text back and looks at what is staged in SceneAdditions.
TEST(TextScene, referenceImagesAreWrittenAndStagedForTheirViews)
{
    TemporaryFolder folder;
    // The content is plain text and no picture; writing and staging deal with the path and the
    // numbers of the plane.
    writeFileBytes(folder.file("front.png"), "picture");
    DispatchScene scene;
    Camera* cameras[2] = {scene.display->frontCamera, scene.display->perspectiveCamera};
    for (Camera* camera : cameras) {
        camera->referenceMaterial = new Material();
        camera->referenceMaterial->textureFileName = folder.file("front.png").c_str();
        Shape* plane = new Box(1, 1, 1, 1, 1, 1);
        // Keep one face of four corners on four vertices.
        Shape* flat = new Shape();
        Face* face = new Face();
        // The corners lie at (0, 0), (1, 1), (2, 0) and (3, 1) with z 0.5, and their coordinates
        // run from (0, 1) to (0.75, 0.25). These are all exact in binary and differ enough to show
        // a swapped corner or component in the text.
        for (int i = 0; i < 4; i++) {
            Vertex* v = new Vertex(float(i), float(i % 2), 0.5f);
            flat->vertices.append(v);
            face->appendVertex(v);
            face->corners[i].u = 0.25f * i;
            face->corners[i].v = 1.0f - 0.25f * i;
        }
        flat->faces.append(face);
        flat->rebuildEdges(false);
        plane->recycle();
        camera->referencePlane = flat;
    }
    std::ostringstream out;
    // The folder is handed over with its slash at the end; the full path of the picture lies under
    // it and is written as plain "front.png".
    ASSERT_TRUE(writeTextScene(out, GrowString((folder.path + "/").c_str()), scene.record, false));
    const std::string text = out.str();
    // Twelve numbers for the four positions come first, then eight for u and v of the same
    // corners. The space before the line break is part of the expected text.
    EXPECT_NE(text.find("-camimg fro \"front.png\" 0 0 0.5 1 1 0.5 2 0 0.5 3 1 0.5 0 1 0.25 0.75 0.5 0.5 0.75 0.25 \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("-camimg per \"front.png\""), std::string::npos);
    // The same scene is read into below, so its cameras are emptied first. The material is deleted
    // and the plane recycled, and both pointers are cleared so that the cameras do not keep
    // dangling ones.
    for (Camera* camera : cameras) {
        delete camera->referenceMaterial;
        camera->referenceMaterial = nullptr;
        camera->referencePlane->recycle();
        camera->referencePlane = nullptr;
    }

    // The added line has three numbers where a full one has twenty. The read still has to be
    // Complete, with just the two full entries staged.
    std::istringstream in(text + "-camimg sid \"front.png\" 1 2 3\n");
    SceneAdditions additions;
    const SceneReadResult result =
        readTextScene(in, GrowString((folder.path + "/").c_str()), scene.record, additions);
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    ASSERT_EQ(additions.referenceImages.count, 2);
    // In the display's camera order: the perspective view comes first.
    EXPECT_EQ(additions.referenceImages[0].viewKind, 7);
    EXPECT_EQ(additions.referenceImages[1].viewKind, 2);
    // The short name in the text is joined to the folder given to the reader, which brings back
    // the full path.
    EXPECT_STREQ(additions.referenceImages[0].path.cStr(), folder.file("front.png").c_str());
    // Positions lie flat as x, y, z per corner, so index 3 is the x of the second corner, which is
    // 1. Index 7 of the coordinates is the v of the fourth corner, 1 - 0.75 = 0.25.
    EXPECT_EQ(additions.referenceImages[0].corners[3], 1.0f);
    EXPECT_EQ(additions.referenceImages[0].texCoords[7], 0.25f);
}

// A face entry gives the number of corners and then, for each corner, a vertex and an edge index
// followed by u and v. The block is left open and ends in a space so that a case can append more
// words before closing it. One case cuts off the first seven characters, "-Shape ", to put a word
// of its own in front.
const char* triangle = "-Shape -vert 0 0 0 -vert 1 0 0 -vert 0 1 0 -edge 0 1 -edge 1 2 -edge 2 0 "
                       "-face 3 0 0 0 0 1 1 1 0 2 2 0 1 ";

// n counts the characters between the quotes, not the quotes themselves.
std::string quotedOf(int n) { return "\"" + std::string(n, 'q') + "\""; }

// Small files and what they must give, from the format's own corner cases.
TEST(TextScene, cornerCasesOfTheFormat)
{
    // A text, the status its read must give and a check of the scene afterwards. The name appears
    // in the trace when a case fails.
    struct Case {
        const char* name;
        std::string text;
        SceneReadStatus status;
        std::function<void(DispatchScene&)> check;
    };
    const std::string tri = triangle;
    // The three results are told apart at the end of the table. Partial means the read stopped
    // early but kept what came before: after the bad "x" the shape begun is kept and the next one
    // is not read. Failed is for text without a single keyword. Other oddities, such as unknown
    // words or a bad index, are passed over and the read stays Complete.
    const Case cases[] = {
        {"only the version", "-Version 1.0\n", SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.allShapes.count, 0);
             EXPECT_TRUE(s.window.log.empty());
         }},
        {"newer version warns and loads", "-Version 2 " + tri + "-endShape", SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.allShapes.count, 1);
             bool warned = false;
             for (const std::string& line : s.window.log)
                 warned = warned || line.find("newer version of Tarn") != std::string::npos;
             EXPECT_TRUE(warned);
         }},
        {"unknown words skipped anywhere", "-Version 1.0 42 -what " + tri + "-zzz 7 -endShape 3.5",
         SceneReadStatus::Complete, [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes[0]->faces.count, 1); }},
        {"Default and Material0 stand for the default material",
         "-Mat -name \"Default\" -endMat -Mat -name \"Material0\" -endMat -Mat -name \"Mine\" -endMat -Shape "
         "-setmat 0 " + tri.substr(7) + "-setmat 2 -face 3 0 0 0 0 2 2 0 0 1 1 0 0 -endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The numbers after -setmat count the material blocks of the file, not the materials
             // of the scene. Blocks 0 and 1 stand for the default and add nothing, so block 2,
             // "Mine", becomes material 0 of the scene.
             ASSERT_EQ(s.objects.materials.count, 1);
             EXPECT_EQ(s.objects.allShapes[0]->faces[0]->material, Face::defaultMaterial);
             EXPECT_EQ(s.objects.allShapes[0]->faces[1]->material, s.objects.materials[0]);
         }},
        {"2047 characters between quotes", "-Mat -name " + quotedOf(2047) + " -endMat", SceneReadStatus::Complete,
         [](DispatchScene& s) { EXPECT_EQ(s.objects.materials[0]->name.length(), 2047); }},
        {"2048 characters read as empty", "-Mat -name " + quotedOf(2048) + " -endMat", SceneReadStatus::Complete,
         [](DispatchScene& s) { EXPECT_EQ(s.objects.materials[0]->name.length(), 0); }},
        {"instance of a later object dropped", "-Inst -snum 0 -endInst " + tri + "-endShape",
         SceneReadStatus::Complete, [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes.count, 1); }},
        {"edges after the face lose its corners",
         "-Shape -vert 0 0 0 -vert 1 0 0 -vert 0 1 0 -face 3 0 0 0 0 1 1 0 0 2 2 0 0 -edge 0 1 -endShape -Shape "
         "-endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The face refers to edges that have not been read yet, so it loses its corners and
             // is not kept. The vertices stay as a shape shown in wireframe, while the second
             // block, which is empty, adds no shape.
             ASSERT_EQ(s.objects.allShapes.count, 1);
             EXPECT_EQ(s.objects.allShapes[0]->faces.count, 0);
             EXPECT_EQ(s.objects.allShapes[0]->shadingMode(), int(ShadingWireframe));
         }},
        {"a vertex its own partner lies on the plane", tri + "-mvrt 2 2 -mvrt 0 9 -endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Vertex* v = s.objects.allShapes[0]->vertices[2];
             EXPECT_EQ(v->partner, v);
             EXPECT_TRUE(v->isOnMirrorPlane());
             // Partner 9 does not exist among three vertices, so vertex 0 is left without one.
             EXPECT_EQ(s.objects.allShapes[0]->vertices[0]->partner, nullptr);
         }},
        {"subdivision level, and none with marks", tri + "-subl 2 -endShape " + tri + "-psubf 1 0 -subl 2 -endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.allShapes[0]->displayLevel(), 2);
             // Both shapes ask for level 2; the mark on the face of the second one wins and holds
             // it at level 0.
             EXPECT_EQ(s.objects.allShapes[1]->displayLevel(), 0);
             EXPECT_TRUE(s.objects.allShapes[1]->faces[0]->hasSubdivisionMark());
         }},
        {"layout before its source has none and is left out",
         "-Texshape -vert 0 0 0 -vert 1 0 0 -vert 0 0 1 -texp 1 -endShape " + tri + "-endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.textureProxies.count, 0);
             EXPECT_EQ(s.objects.allShapes.count, 1);
         }},
        {"NaN and infinity read as 0", "-Shape -vert nan inf -inf -vert 1 0 0 -vert 0 1 0 -endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             const Vertex* v = s.objects.allShapes[0]->vertices[0];
             EXPECT_EQ(v->x, 0.0f);
             EXPECT_EQ(v->y, 0.0f);
             EXPECT_EQ(v->z, 0.0f);
         }},
        {"a level vertex listed twice takes the second vector",
         tri + "-endShape -Disp 0 -disl 1 2 0 1 1 1 0 0.5 0 0 -endDisp", SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Shape* shape = s.objects.allShapes[0];
             EXPECT_EQ(shape->displayLevel(), 1);
             // After the level and the count of two, vertex 0 is listed with (1, 1, 1) and then
             // with (0.5, 0, 0). Adding the two would give 1.5 and 1, so 0.5 and 0 show that the
             // second replaces the first.
             EXPECT_EQ(shape->levelMesh(1)->vertices[0]->displacement->x, 0.5f);
             EXPECT_EQ(shape->levelMesh(1)->vertices[0]->displacement->y, 0.0f);
         }},
        {"shading and mirror axis outside their range ignored", tri + "-shad 7 -simir 9 -endShape",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.allShapes[0]->shadingMode(), 0);
             EXPECT_EQ(s.objects.allShapes[0]->instanceMirror, nullptr);
         }},
        {"a NaN or all-zero matrix gives the identity",
         tri + "-endShape -Inst -snum 0 -mtx 2 0 nan 0 -endInst -Inst -snum 0 -mtx 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
               "-endInst",
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The triangle and two instances. Neither matrix keeps an instance from being made.
             ASSERT_EQ(s.objects.allShapes.count, 3);
             for (int i = 1; i < 3; i++) {
                 const ShapeInstance* inst = static_cast<ShapeInstance*>(s.objects.allShapes[i]);
                 // The first matrix began with a 2 before its NaN, so a 1 here shows that the
                 // whole matrix was given up and not just the bad entry.
                 EXPECT_EQ(inst->scaleMatrix[0], 1.0f);
                 EXPECT_EQ(inst->scaleMatrix[15], 1.0f);
             }
         }},
        {"a word that is no number stops the read", tri + "-vert 1 x 2 -endShape " + tri + "-endShape",
         SceneReadStatus::Partial, [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes.count, 1); }},
        {"the end inside a block keeps what came before", tri, SceneReadStatus::Partial,
         [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes[0]->faces.count, 1); }},
        {"no keyword at all", "hello world 1 2 3", SceneReadStatus::Failed,
         [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes.count, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchScene scene;
        const SceneReadResult result = loadText(scene, c.text);
        EXPECT_EQ(result.status, c.status) << result.message.cStr();
        // A fatal assertion inside the check leaves only that function, so the mesh check and the
        // cases after it still run.
        c.check(scene);
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
}

// Checks the replaced values together with the exact message that counts them. Texts beyond the
// float range count as not finite; texts too small for a float become 0 without a note.
TEST(TextScene, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
        std::function<void(DispatchScene&)> check;
    };
    const std::string tri = triangle;
    const std::string edges = "-edge 0 1 -edge 1 2 -edge 2 0 ";
    // Shared by several cases: their bad numbers stand where this triangle has a 0 anyway, so the
    // same three positions are right for each of them.
    auto positions = [](DispatchScene& s) {
        const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        ASSERT_EQ(s.objects.allShapes.count, 1);
        const Shape* shape = s.objects.allShapes[0];
        ASSERT_EQ(shape->vertices.count, 3);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(shape->vertices[i]->x, expected[i][0]) << i;
            EXPECT_EQ(shape->vertices[i]->y, expected[i][1]) << i;
            EXPECT_EQ(shape->vertices[i]->z, expected[i][2]) << i;
        }
    };
    // The number in brackets counts values, not vertices or blocks. In the first case the first
    // vertex gives three and 1e39 and -1e999 one each, which makes 5. An infinite version number
    // is not counted.
    const Case cases[] = {
        {"nan, infinities and numbers beyond the float range",
         "-Shape -vert nan inf -inf -vert 1 0 1e39 -vert -1e999 1 0 " + edges + "-endShape",
         "Numbers that were not finite were read as 0 (5)", positions},
        {"too small for a float is 0 and no note", "-Shape -vert 0 0 1e-999 -vert 1 0 1e-50 -vert 0 1 0 " + edges +
                                                       "-endShape -Version inf",
         "", positions},
        {"texture coordinates of corners",
         "-Shape -vert 0 0 0 -vert 1 0 0 -vert 0 1 0 " + edges + "-face 3 0 0 nan 0.5 1 1 0.5 1e40 2 2 0.5 0.5 -endShape",
         "Numbers that were not finite were read as 0 (2)",
         [](DispatchScene& s) {
             ASSERT_EQ(s.objects.allShapes[0]->faces.count, 1);
             // The nan was the u of the first corner and 1e40 the v of the second; the good half
             // of each pair has to stay.
             const float uv[3][2] = {{0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}};
             int i = 0;
             for (const FaceCorner& c : s.objects.allShapes[0]->faces[0]->corners) {
                 EXPECT_EQ(c.u, uv[i][0]) << i;
                 EXPECT_EQ(c.v, uv[i][1]) << i;
                 i++;
             }
         }},
        {"material colours", "-Mat -name \"A\" -dif 0.5 inf 0.5 1 -shin nan -endMat",
         "Numbers that were not finite were read as 0 (2)",
         [](DispatchScene& s) {
             ASSERT_EQ(s.objects.materials.count, 1);
             EXPECT_EQ(s.objects.materials[0]->diffuse[0], 0.5f);
             EXPECT_EQ(s.objects.materials[0]->diffuse[1], 0.0f);
             EXPECT_EQ(s.objects.materials[0]->shininess, 0.0f);
         }},
        {"an infinite matrix entry is 0, a NaN matrix the identity",
         tri + "-endShape -Inst -snum 0 -mtx 2 0 0 0 0 2 0 0 0 0 2 0 inf 0 0 1 -endInst -Inst -snum 0 -mtx 2 nan "
               "-endInst",
         "Numbers that were not finite were read as 0 (2)",
         [](DispatchScene& s) {
             ASSERT_EQ(s.objects.allShapes.count, 3);
             const ShapeInstance* first = static_cast<ShapeInstance*>(s.objects.allShapes[1]);
             const ShapeInstance* second = static_cast<ShapeInstance*>(s.objects.allShapes[2]);
             EXPECT_EQ(first->scaleMatrix[0], 2.0f);
             // Entry 12 is where the inf stood. The 2 in entry 0 is kept, unlike in the second
             // instance, where a NaN turns the whole matrix into the identity.
             EXPECT_EQ(first->scaleMatrix[12], 0.0f);
             EXPECT_EQ(second->scaleMatrix[0], 1.0f);
         }},
        {"a damaged file says both", "-Shape -vert 0 0 nan -vert 1 0 0 -vert 0 1 0 " + edges + "-vert 1 x 2 -endShape",
         "The file is damaged; only what came before the damage was read (Numbers that were not finite were read as "
         "0 (1))",
         positions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DispatchScene scene;
        const SceneReadResult result = loadText(scene, c.text);
        // The damaged text does not give a full read but keeps its triangle, so the only thing
        // ruled out here is failure.
        ASSERT_FALSE(result.failed()) << result.message.cStr();
        // The whole message is compared, so a case with an empty one also proves that nothing was
        // reported.
        EXPECT_STREQ(result.message.cStr(), c.message);
        c.check(scene);
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
}

TEST(TextScene, quotedStringsSkipToTheirQuote)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    // Blanks before the opening quote are skipped and a line break inside the quotes is kept. With
    // 2048 blanks in front, or without a closing quote, the result is an empty string.
    const Case cases[] = {
        {"  \"two words\" rest", "two words"},
        {"\"line\nbreak\"", "line\nbreak"},
        {std::string(2048, ' ') + "\"late\"", ""},
        {"\"never closed", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_STREQ(readQuotedString(in).cStr(), c.expected);
    }
}

} // namespace
