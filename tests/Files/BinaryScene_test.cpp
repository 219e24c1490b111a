/*
 * Builds small scenes in memory or raw chunk bytes by hand, runs them through the binary scene
 * writer and reader, and checks both the exact bytes and the rebuilt objects. The written bytes
 * are a sequence of chunks, each a four-letter tag, a four-byte little-endian body size and the
 * body, and some bodies are chunk sequences themselves. Writer tests split those bytes and compare
 * sizes or contents; reader tests load bytes into a fresh scene and compare meshes, links,
 * materials and groups. Several tests go round the full loop and expect a second save to repeat
 * the first byte for byte. Elements refer to each other by position, so the order in which a test
 * adds materials and shapes decides the numbers it expects.
 */
#include "Files/BinaryScene.h"
#include "Files/BinaryObjectChunks.h"
#include "Files/SceneReferences.h"
#include "Files/SceneFileDispatch.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/ListRoom.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/SymmetryLinks.h"
#include "Shapes/TextureProxy.h"
#include "support/BinarySceneBytes.h"
#include "support/DispatchScene.h"
#include "support/LevelSculpt.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFileAssertions.h"
#include "support/SceneFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// Counts the log lines that contain the version warning. A line adds at most one however often the
// phrase occurs in it, so the result is the number of messages and not of matches.
int warnings(const DispatchScene& scene)
{
    int n = 0;
    for (const std::string& line : scene.window.log)
        n += line.find("newer version of Tarn") != std::string::npos ? 1 : 0;
    return n;
}

// The edges are derived from the face, so rebuildEdges has to follow addFace, and the shape is
// refreshed before it joins the scene. The returned pointer is for further edits; callers here do
// not delete it.
Shape* addTriangle(DispatchScene& scene)
{
    Shape* shape = new Shape();
    Vertex* a = addVertex(*shape, 0, 0, 0);
    Vertex* b = addVertex(*shape, 1, 0, 0);
    Vertex* c = addVertex(*shape, 0, 1, 0);
    addFace(*shape, {a, b, c});
    shape->rebuildEdges(false);
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
    return shape;
}

// The fixture scene without what only the text format keeps: hidden faces and
// partial-subdivision marks.
void buildBinaryFixture(DispatchScene& scene, const TemporaryFolder& folder)
{
    buildFixtureScene(scene, folder);
    Shape* cube = objectNamed(scene, "Marked cube");
    cube->faces[2]->setHidden(false);
    cube->faces[3]->setSubdivisionMark(false);
    cube->edges[5]->setSubdivisionMark(false);
    // The fraction is chosen to tell truncation from rounding: 127.9 has to come back as 127,
    // where rounding would give 128. The round-trip test relies on this value.
    scene.objects.materials[0]->setShininess(127.9f);
}

TEST(BinaryScene, theEmptySceneIsTheHeadAlone)
{
    DispatchScene scene;
    // The length is passed because the literal holds zero bytes, at the first of which a plain C
    // string would end. Four tag bytes, a size of 4 and one four-byte word holding 1 make the 12.
    EXPECT_EQ(binarySceneBytes(scene), std::string("HEAD\x04\0\0\0\x01\0\0\0", 12));
}

TEST(BinaryScene, theGenericTriangleHasTheLayoutOfTheFormat)
{
    DispatchScene scene;
    addTriangle(scene);
    const std::vector<RawChunk> top = splitChunks(binarySceneBytes(scene));
    const RawChunk* shap = findChunk(top, "SHAP");
    ASSERT_NE(shap, nullptr);
    // The sixteen bodies listed below add up to 266 bytes, and sixteen eight-byte chunk headers
    // add 128, which gives 394. Adding or resizing a sub-chunk changes this number as well as the
    // table.
    EXPECT_EQ(shap->body.size(), 394u);
    const std::vector<RawChunk> subs = splitChunks(shap->body);
    // The order is part of the check, and empty chunks are still written, with size 0. The sizes
    // follow from the triangle: VRTS is 3 vertices of 12 bytes, EDGS 3 edges of two indices, FACS
    // a corner count and 3 indices, and FTVS two words and 3 coordinate pairs of 8 bytes.
    const std::pair<const char*, size_t> expected[] = {
        {"DINF", 20}, {"PINF", 32}, {"AXIS", 48}, {"SNAM", 14}, {"MIRP", 28}, {"IMRP", 8},
        {"VRTS", 36}, {"VMIR", 0},  {"EDGS", 24}, {"ECRS", 0},  {"TXSM", 0},  {"FACS", 16},
        {"FAHS", 0},  {"FTVS", 32}, {"FMIR", 0},  {"FAMA", 8},
    };
    // The sizes must agree before the loop runs, since it indexes the expected table by the number
    // of chunks found.
    ASSERT_EQ(subs.size(), std::size(expected));
    for (size_t i = 0; i < subs.size(); i++) {
        EXPECT_EQ(subs[i].tag, expected[i].first) << i;
        EXPECT_EQ(subs[i].body.size(), expected[i].second) << expected[i].first;
    }
    // FAMA holds pairs of first face and material number. With no material assigned, the one run
    // starts at face 0 and carries 0xFFFFFFFF, which is -1 as a signed word.
    EXPECT_EQ(subs[15].body, u32s({0, 0xFFFFFFFFu}));
    // SNAM stores two bytes per character and no terminator: seven characters give 14 bytes. The
    // chunk size alone tells where the name ends.
    EXPECT_EQ(subs[3].body, std::string("G\0e\0n\0e\0r\0i\0c\0", 14));
}

TEST(BinaryScene, materialLightAndGroupBodies)
{
    DispatchScene scene;
    Material* m = new Material();
    m->name = "Nine Char";
    scene.objects.materials.append(m);
    Light* light = new Light(LightPoint, Point3D(1, 2, 3), nullptr);
    scene.objects.addShape(light);
    Shape* first = makeCubeShape();
    Shape* second = makeCubeShape(Point3D(3, 0, 0));
    scene.objects.addShape(first);
    scene.objects.addShape(second);
    GrowArray<Geometry*> members;
    GrowArray<InnerShape*> owners;
    // The members are faces of the second shape, so a correct writer has to store object number 1.
    // With faces of the first shape, a writer that stored 0 for each object would go unnoticed.
    members.append(second->faces[3]);
    members.append(second->faces[5]);
    owners.append(second);
    scene.objects.groups.append(new Group(GroupFaces, members, owners));
    scene.objects.groups.last()->name = "Face Group";
    // A plain group writes nothing.
    scene.objects.groups.append(new Group());

    const std::vector<RawChunk> top = splitChunks(binarySceneBytes(scene));
    ASSERT_NE(findChunk(top, "MATR"), nullptr);
    // 68 fixed bytes come first, then two counted strings. The name takes a four-byte count and 9
    // characters of two bytes, 22 in all, and the empty string takes its count alone: 68 + 22 + 4
    // = 94.
    EXPECT_EQ(findChunk(top, "MATR")->body.size(), 94u);
    const RawChunk* lght = findChunk(top, "LGHT");
    ASSERT_NE(lght, nullptr);
    const std::vector<RawChunk> parts = splitChunks(lght->body);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].tag, "LNFO");
    EXPECT_EQ(parts[0].body.size(), 96u);
    // The light's position follows a four-byte type, so x, y and z sit at offsets 4, 8 and 12, and
    // the 3 read here is z.
    EXPECT_EQ(f32At(parts[0].body, 12), 3.0f);
    EXPECT_EQ(parts[1].tag, "SNAM");
    // The shapes come first, so the light is object 2.
    const RawChunk* grps = findChunk(top, "GRPS");
    ASSERT_NE(grps, nullptr);
    // Face members are pairs of object number and face number, so {1, 3, 1, 5} means faces 3 and 5
    // of object 1. The group's name stands after the FGRP chunk, not inside it, and equality of
    // the whole body shows that the plain group left nothing behind.
    EXPECT_EQ(grps->body, chunk("FGRP", u32s({1, 3, 1, 5})) + countedString("Face Group"));
    // The FGRP chunk takes 8 header and 16 body bytes, so the name's count is at offset 24. It
    // counts bytes and not characters: ten characters give 20.
    EXPECT_EQ(u32At(grps->body, 24), 20u);
}

TEST(BinaryScene, materialRunsBothWays)
{
    DispatchScene scene;
    Material* a = new Material();
    Material* b = new Material();
    scene.objects.materials.append(a);
    scene.objects.materials.append(b);
    Shape* strip = makeGridShape(5, 1);
    // The first material returns at the end, so a writer that listed each material once, or sorted
    // faces by material, would give a different result.
    Material* order[5] = {a, a, b, b, a};
    for (int i = 0; i < 5; i++)
        strip->faces[i]->material = order[i];
    scene.objects.addShape(strip);
    const std::string bytes = binarySceneBytes(scene);
    const std::vector<RawChunk> subs = splitChunks(findChunk(splitChunks(bytes), "SHAP")->body);
    // A pair is written only where the material changes: faces 0 and 1 use material 0, faces 2 and
    // 3 material 1, and face 4 material 0 again. A run lasts until the next pair's first face, or
    // to the last face for the final pair.
    EXPECT_EQ(findChunk(subs, "FAMA")->body, u32s({0, 0, 2, 1, 4, 0}));

    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, bytes).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.materials.count, 2);
    Shape* read = loaded.objects.allShapes[0];
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(read->faces[i]->material, loaded.objects.materials[order[i] == a ? 0 : 1]) << i;
}

TEST(BinaryScene, layoutVerticesLieOnThePlane)
{
    DispatchScene scene;
    Shape* quad = makeGridShape(1, 1);
    quad->setQuadUnitTextureCoordinates();
    // These values move one corner off the unit square's corners, so its place in the layout can
    // be picked out from the other three.
    quad->faces[0]->corners[0].u = 0.25f;
    quad->faces[0]->corners[0].v = 0.75f;
    scene.objects.addShape(quad);
    // The layout is added after the quad it is made from, which is why its links can name the quad
    // as object 0.
    scene.objects.addShape(new TextureProxy(quad, ProxyFromSourceUVs, nullptr));
    const std::string bytes = binarySceneBytes(scene);
    const std::vector<RawChunk> top = splitChunks(bytes);
    const RawChunk* texp = findChunk(top, "TEXP");
    ASSERT_NE(texp, nullptr);
    const std::vector<RawChunk> subs = splitChunks(texp->body);
    const std::string vrts = findChunk(subs, "VRTS")->body;
    bool found = false;
    // The vertex order of a layout is left open, so the loop looks through the 12-byte triples for
    // one match. The corner at u 0.25 and v 0.75 has to land at (-2.5, 0, -2.5), as on a ten-unit
    // square centred on the origin in the y = 0 plane, with z running against v.
    for (size_t at = 0; at + 12 <= vrts.size(); at += 12)
        found = found || (f32At(vrts, at) == -2.5f && f32At(vrts, at + 4) == 0.0f && f32At(vrts, at + 8) == -2.5f);
    EXPECT_TRUE(found);
    // A layout carries no FTVS, and its links name the quad as object 0.
    EXPECT_EQ(findChunk(subs, "FTVS"), nullptr);
    ASSERT_NE(findChunk(subs, "TEXF"), nullptr);
    EXPECT_EQ(findChunk(subs, "TEXF")->body, u32s({0, 0, 0}));
}

TEST(BinaryScene, fixtureRoundTripsIntoAnEmptySceneAndResavesByteForByte)
{
    TemporaryFolder folder;
    const std::string first = folder.file("scene.tnb"), second = folder.file("again.tnb");
    std::string saved;
    // The seam count is taken while the first scene exists and is kept out here, because that
    // scene is destroyed before the file is loaded. What the second scene holds can then come only
    // from the file and the folder.
    int seams = 0;
    {
        DispatchScene scene;
        buildBinaryFixture(scene, folder);
        seams = countFlagged(objectNamed(scene, "Marked cube")->edges, &Edge::isSeam);
        // The space is moved to 1 before saving so that a writer which switches it and does not
        // switch back is caught.
        scene.objects.setSpace(1);
        GrowString reason;
        ASSERT_TRUE(saveSceneFile(first.c_str(), scene.record, false, &reason)) << reason.cStr();
        // The writer leaves the space as it found it.
        EXPECT_EQ(scene.objects.space(), 1);
        saved = readFileBytes(first);
    }
    DispatchScene loaded;
    const SceneReadResult result = loadSceneFile(first.c_str(), loaded.record);
    ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
    expectFixtureModel(loaded, folder, seams);
    // The whole-number shininess of this format, the light's name, and element members
    // in the group's own order.
    EXPECT_EQ(loaded.objects.materials[0]->shininess, 127.0f);
    Shape* cube = objectNamed(loaded, "Marked cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->faces[4]->material, loaded.objects.materials[1]);
    EXPECT_STREQ(loaded.objects.lights[0]->name.cStr(), "Key light");
    // The first member is vertex 2 and the second vertex 0. A reader or writer that sorted members
    // by index would swap them.
    EXPECT_EQ(loaded.objects.groups[0]->members[0], cube->vertices[2]);
    EXPECT_EQ(loaded.objects.groups[0]->members[1], cube->vertices[0]);

    GrowString reason;
    ASSERT_TRUE(saveSceneFile(second.c_str(), loaded.record, false, &reason)) << reason.cStr();
    // Equal bytes show that loading lost nothing that the writer stores and that it kept the order
    // of objects and elements, since both decide the numbers in the file.
    EXPECT_EQ(readFileBytes(second), saved);
}

TEST(BinaryScene, aShapeReopensAtTheDisplayLevelItWasSavedAt)
{
    // Both kinds of shape are needed: a plain one has just the level number to restore, while a
    // displaced one also carries a DISP chunk with offsets for its finer meshes.
    for (bool displaced : {false, true}) {
        SCOPED_TRACE(displaced ? "displaced" : "plain");
        DispatchScene scene;
        Shape* cube = scene.addCube();
        cube->setDisplayLevel(2);
        ASSERT_EQ(cube->displayLevel(), 2);
        if (displaced)
            sculpt(*cube, 2, 1);
        const std::string bytes = binarySceneBytes(scene);
        const std::vector<RawChunk> top = splitChunks(bytes);
        const RawChunk* shap = findChunk(top, "SHAP");
        ASSERT_NE(shap, nullptr);
        const std::vector<RawChunk> subs = splitChunks(shap->body);
        const RawChunk* pinf = findChunk(subs, "PINF");
        ASSERT_NE(pinf, nullptr);
        ASSERT_EQ(pinf->body.size(), 32u);
        // Locked, the level, then six zeros.
        EXPECT_EQ(pinf->body, u32s({0, 2, 0, 0, 0, 0, 0, 0}));
        // The presence of DISP must match the displacement in both directions, so a plain
        // subdivided shape must not write an empty one.
        EXPECT_EQ(findChunk(subs, "DISP") != nullptr, displaced);

        DispatchScene loaded;
        const SceneReadResult result = loadBinary(loaded, bytes);
        ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), "");
        ASSERT_EQ(loaded.objects.allShapes.count, 1);
        Shape* back = loaded.objects.allShapes[0];
        EXPECT_EQ(checkMeshInvariants(*back), "");
        EXPECT_EQ(back->displayLevel(), 2);
        EXPECT_EQ(back->hasDisplacement(), displaced);
        const InnerShape* before = cube->displayLevelMesh();
        const InnerShape* after = back->displayLevelMesh();
        // The counts are asserted first because the loop below indexes both vertex lists by the
        // length of the original one.
        ASSERT_EQ(after->vertices.count, before->vertices.count);
        EXPECT_EQ(checkMeshInvariants(*after), "");
        for (int i = 0; i < before->vertices.count; i++) {
            const Vertex* a = before->vertices[i];
            const Vertex* b = after->vertices[i];
            // The comparison is exact, with no tolerance: the level mesh rebuilt from the file has
            // to reach the same coordinates as the one in memory.
            EXPECT_TRUE(a->x == b->x && a->y == b->y && a->z == b->z) << i;
        }
        EXPECT_EQ(binarySceneBytes(loaded), bytes);
    }
}

TEST(BinaryScene, theLevelSlotOfOlderAndHandMadeFiles)
{
    // A low limit keeps the level beyond it small.
    struct Limit {
        int kept = Shape::max_subdivisions;
        Limit() { Shape::max_subdivisions = 3; }
        ~Limit() { Shape::max_subdivisions = kept; }
    } limit;
    // Read after the limit was lowered, so it is 3. Level 99 in the last case must therefore load
    // as level 3.
    const int most = Shape::max_subdivisions;
    struct Case {
        const char* what;
        std::string pinf;
        int level;
        bool note;
    };
    // The level is the second word of PINF. A body of one word has no such slot and gives level 0,
    // as does a negative value such as 0xFFFFFFFE, which is -2. A level above the limit is cut
    // down to it and is the one case that leaves a note in the result.
    const Case cases[] = {
        {"a zero slot, as every older file has", chunk("PINF", u32s({0, 0, 0, 0, 0, 0, 0, 0})), 0, false},
        {"the lock alone", chunk("PINF", u32s({1})), 0, false},
        {"level 1", chunk("PINF", u32s({0, 1, 0, 0, 0, 0, 0, 0})), 1, false},
        {"a negative level", chunk("PINF", u32s({0, 0xFFFFFFFEu, 0, 0, 0, 0, 0, 0})), 0, false},
        {"beyond the level limit", chunk("PINF", u32s({0, 99, 0, 0, 0, 0, 0, 0})), most, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DispatchScene loaded;
        const SceneReadResult result = loadBinary(loaded, headChunk() + triangleChunk(c.pinf));
        ASSERT_EQ(result.status, SceneReadStatus::Complete);
        // The status stays Complete even when the level was cut, so the message text is the sign
        // of the cut. The comparison also fails if a note turns up where none is due.
        EXPECT_EQ(std::string(result.message.cStr()).find("was subdivided to level") != std::string::npos, c.note)
            << result.message.cStr();
        ASSERT_EQ(loaded.objects.allShapes.count, 1);
        EXPECT_EQ(loaded.objects.allShapes[0]->displayLevel(), c.level);
        EXPECT_EQ(checkMeshInvariants(*loaded.objects.allShapes[0]), "");
    }
}

TEST(BinaryScene, selectionSaveWritesOnlyTheSelectedObjectsAndTheirMembers)
{
    TemporaryFolder folder;
    DispatchScene scene;
    buildBinaryFixture(scene, folder);
    objectNamed(scene, "Sculpted")->setSelected(true);
    const std::string bytes = binarySceneBytes(scene, true, folder.path + "/");
    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, bytes, folder.path + "/").status, SceneReadStatus::Complete);
    // Every material; of the objects only the sculpted cube (its unselected instance, the
    // cube, its layout and the light stay out), so only the face group finds a member.
    EXPECT_EQ(loaded.objects.materials.count, 2);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    EXPECT_STREQ(loaded.objects.allShapes[0]->name.cStr(), "Sculpted");
    ASSERT_EQ(loaded.objects.groups.count, 1);
    // The group's face is found again by its number within the shape, although the shape's own
    // number may differ from the one it had in the full scene.
    EXPECT_EQ(loaded.objects.groups[0]->members[0], loaded.objects.allShapes[0]->faces[1]);
}

// A quad (0,0)-(2,2) with a two-corner hole ring and a three-corner one.
Shape* quadWithOddHoles()
{
    // Corners get u values 0 to 8 in the order outer ring, two-corner ring, three-corner ring. A
    // value therefore tells which stored corner it came from, which the test below uses to follow
    // the pairs through a save and a load.
    Shape* shape = new Shape();
    Vertex* q[4] = {addVertex(*shape, 0, 0, 0), addVertex(*shape, 2, 0, 0), addVertex(*shape, 2, 2, 0),
                    addVertex(*shape, 0, 2, 0)};
    Face* face = addFace(*shape, {q[0], q[1], q[2], q[3]});
    // Two corners enclose no area, so this ring is missing from the written hole list, but its two
    // vertices, numbers 4 and 5, still belong to the shape.
    addHoleRing(face, {addVertex(*shape, 0.2f, 0.2f, 0), addVertex(*shape, 0.4f, 0.2f, 0)});
    addHoleRing(face, {addVertex(*shape, 1, 1, 0), addVertex(*shape, 1, 1.5f, 0), addVertex(*shape, 1.5f, 1, 0)});
    float u = 0;
    for (FaceCorner& c : face->corners)
        c.u = u++;
    for (Face& hole : face->holes)
        for (FaceCorner& c : hole.corners)
            c.u = u++;
    return shape;
}

TEST(BinaryScene, aHoleRingOfTwoCornersKeepsItsCoordinatesInFTVS)
{
    DispatchScene scene;
    scene.objects.addShape(quadWithOddHoles());
    const std::string bytes = binarySceneBytes(scene);
    const std::vector<RawChunk> subs = splitChunks(findChunk(splitChunks(bytes), "SHAP")->body);
    // One record is written: face 0, three corners, vertices 6, 7 and 8. The ring on vertices 4
    // and 5 is absent.
    EXPECT_EQ(findChunk(subs, "FAHS")->body, u32s({0, 3, 6, 7, 8}));
    // The corner count in FTVS still covers every ring: 4 + 2 + 3 = 9. It is thus two more than
    // the corners that FACS and FAHS together describe.
    EXPECT_EQ(u32At(findChunk(subs, "FTVS")->body, 4), 9u);
    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, bytes).status, SceneReadStatus::Complete);
    const Face* face = loaded.objects.allShapes[0]->faces[0];
    ASSERT_EQ(face->holes.count, 1);
    // The pairs go to the rings that exist, in order: the lost ring's two come first.
    EXPECT_EQ(face->corners[3].u, 3.0f);
    EXPECT_EQ(face->holes[0].corners[0].u, 4.0f);
    // The three-corner ring had u values 6, 7 and 8 in the first scene and gets 4, 5 and 6 here.
    // The reader hands out pairs in sequence, so the ring takes the two of the missing ring and
    // the first of its own, and the last two pairs go unused.
    EXPECT_EQ(face->holes[0].corners[2].u, 6.0f);
    EXPECT_EQ(checkSceneMeshes(loaded), "");
}

// Hand-made files and what they must give, from the format's corner cases.
TEST(BinaryScene, cornerCasesOfTheFormat)
{
    // One row is a complete input: the bytes, the status the read must end with, and a check run
    // on the loaded scene. Most rows expect Complete, because an odd value or an unusable link is
    // dropped without failing the read.
    struct Case {
        const char* name;
        std::string bytes;
        SceneReadStatus status;
        std::function<void(DispatchScene&)> check;
    };
    // The six vertices are shared by a quad on 0 to 3 and a triangle on 1, 4 and 5. FACS has no
    // face count; each face starts with its own corner count, and the list runs to the end of the
    // body.
    const std::string quadAndTriangle =
        chunk("VRTS", f32s({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0})) +
        chunk("FACS", u32s({4, 0, 1, 2, 3, 3, 1, 4, 5}));
    const std::string quad = chunk("VRTS", f32s({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})) + chunk("FACS", u32s({4, 0, 1, 2, 3}));
    const Case cases[] = {
        {"version 2 warns once and loads", headChunk(2) + headChunk(2) + triangleChunk(), SceneReadStatus::Complete,
         [](DispatchScene& s) {
             EXPECT_EQ(s.objects.allShapes.count, 1);
             // The bytes hold two heads of version 2, yet the warning must appear once per load
             // and not once per head.
             EXPECT_EQ(warnings(s), 1);
         }},
        {"version 1 says nothing", headChunk(1) + triangleChunk(), SceneReadStatus::Complete,
         [](DispatchScene& s) { EXPECT_EQ(warnings(s), 0); }},
        {"a DINF of 8 bytes keeps the other defaults", triangleChunk(chunk("DINF", u32s({1, 0}))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Shape* t = s.objects.allShapes[0];
             // The first word sets the shading mode. The settings whose words are missing from the
             // short body must keep their default values, which the lines below check.
             EXPECT_EQ(t->shadingMode(), 1);
             EXPECT_FALSE(t->hasMode(ModeShowWire));
             EXPECT_TRUE(t->hasMode(ModeShowTextures));
             EXPECT_FALSE(t->hasMode(ModeShowNormals));
             EXPECT_FALSE(t->isHidden());
         }},
        {"values outside their range are ignored",
         triangleChunk(chunk("DINF", u32s({9, 1, 1, 0, 0})) + chunk("IMRP", u32s({7, 1}))) +
             chunk("LGHT", chunk("LNFO", u32s({5}) + std::string(92, '\0'))) +
             chunk("CIMG", u32s({6}) + countedString("") + std::string(80, '\0')),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Shape* t = s.objects.allShapes[0];
             // Mode 9 does not exist, so the shape keeps mode 0. The value is ignored and not
             // clamped to the nearest legal one.
             EXPECT_EQ(t->shadingMode(), 0);
             EXPECT_EQ(t->instanceMirror, nullptr);
             ASSERT_EQ(s.objects.lights.count, 1);
             // The light is still made when its type number is out of range; it just gets the
             // default type.
             EXPECT_EQ(int(static_cast<Light*>(s.objects.lights[0])->type), Light::defaultType);
         }},
        {"a vertex its own partner lies on the plane",
         chunk("SHAP", chunk("VRTS", f32s({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0})) +
                           chunk("FACS", u32s({3, 0, 1, 2})) + chunk("VMIR", u32s({5, 5, 0, 9}))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Vertex* v = s.objects.allShapes[0]->vertices[5];
             // VMIR holds pairs of vertex numbers. The pair (5, 5) links vertex 5 to itself, which
             // is how a vertex on the mirror plane is marked.
             EXPECT_EQ(v->partner, v);
             EXPECT_TRUE(v->isOnMirrorPlane());
             // The pair (0, 9) names a vertex beyond the six in the shape, so it is dropped and
             // vertex 0 stays without a partner, while the pair before it still counts.
             EXPECT_EQ(s.objects.allShapes[0]->vertices[0]->partner, nullptr);
         }},
        {"FMIR between a triangle and a quad is ignored",
         chunk("SHAP", quadAndTriangle + chunk("FMIR", u32s({0, 1, 1, 0}))), SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // Mirrored faces need equal corner counts. The pairs name the two faces in both
             // directions, and neither direction may leave a link.
             EXPECT_EQ(s.objects.allShapes[0]->faces[0]->partner, nullptr);
             EXPECT_EQ(s.objects.allShapes[0]->faces[1]->partner, nullptr);
         }},
        {"a DISL with only its level changes nothing", chunk("SHAP", quad + chunk("DISP", chunk("DISL", u32s({1})))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The body names level 1 but holds no vertex record. Without an offset to apply, the
             // shape must neither be subdivided nor count as displaced.
             EXPECT_EQ(s.objects.allShapes[0]->displayLevel(), 0);
             EXPECT_FALSE(s.objects.allShapes[0]->hasDisplacement());
         }},
        {"DISL 1 and 2 leave level 2",
         chunk("SHAP", quad + chunk("DISP", chunk("DISL", u32s({1, 0}) + f32s({0, 0, 0.5f})) +
                                                chunk("DISL", u32s({2, 1}) + f32s({0, 0.25f, 0})))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             Shape* shape = s.objects.allShapes[0];
             // After the level number, a DISL record is a vertex number and an x, y, z offset. The
             // first chunk moves vertex 0 of level 1 by 0.5 in z, the second vertex 1 of level 2
             // by 0.25 in y, and the shape ends at the higher of the two levels.
             EXPECT_EQ(shape->displayLevel(), 2);
             ASSERT_NE(shape->levelMesh(1)->vertices[0]->displacement, nullptr);
             EXPECT_EQ(shape->levelMesh(1)->vertices[0]->displacement->z, 0.5f);
             ASSERT_NE(shape->levelMesh(2)->vertices[1]->displacement, nullptr);
             EXPECT_EQ(shape->levelMesh(2)->vertices[1]->displacement->y, 0.25f);
         }},
        {"an INST before any SHAP and a discarded TEXP keep later numbers",
         chunk("INST", chunk("INSI", u32s({0}))) + chunk("TEXP", quad) + triangleChunk() +
             chunk("INST", chunk("INSI", u32s({0})) + chunk("SNAM", std::string("I\0", 2))) +
             chunk("GRPS", chunk("SGRP", u32s({2, 3, 1, 0})) + countedString("Objects")),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             ASSERT_EQ(s.objects.allShapes.count, 2);
             EXPECT_EQ(s.objects.textureProxies.count, 0);
             ShapeInstance* instance = static_cast<ShapeInstance*>(s.objects.allShapes[1]);
             // INSI counts the shapes read and not the objects in the file: 0 is the triangle,
             // although an instance and a layout come before it. The first instance named 0 when
             // no shape had been read, so it was dropped.
             EXPECT_EQ(instance->master, s.objects.allShapes[0]);
             ASSERT_EQ(s.objects.groups.count, 1);
             // Group members use object numbers, and dropped objects keep theirs: instance 0,
             // layout 1, triangle 2, second instance 3. Of the list {2, 3, 1, 0} the first two
             // therefore resolve and the last two are left out. Renumbering after a drop would
             // attach the wrong objects.
             ASSERT_EQ(s.objects.groups[0]->members.count, 2);
             EXPECT_EQ(s.objects.groups[0]->members[0], s.objects.allShapes[0]);
             EXPECT_EQ(s.objects.groups[0]->members[1], s.objects.allShapes[1]);
         }},
        {"a group whose members all fail is not made",
         triangleChunk() + chunk("GRPS", chunk("FGRP", u32s({0, 99, 5, 0})) + countedString("None") +
                                             chunk("XXXX", "") + chunk("VGRP", u32s({0, 2})) + countedString("V")),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // In the first group, face 99 does not exist in object 0 and there is no object 5, so
             // no member is left and no group is made. Its name must still be read past, or the
             // chunks after it would be taken from the wrong place.
             ASSERT_EQ(s.objects.groups.count, 1);
             EXPECT_STREQ(s.objects.groups[0]->name.cStr(), "V");
             // The unknown XXXX chunk has no name after it, and the next group is still found. The
             // pair {0, 2} is vertex 2 of object 0.
             EXPECT_EQ(s.objects.groups[0]->members[0], s.objects.allShapes[0]->vertices[2]);
         }},
        {"an INSI naming no shape read drops the instance",
         triangleChunk() + triangleChunk() + triangleChunk() + chunk("INST", chunk("INSI", u32s({7}))) +
             chunk("INST", ""),
         SceneReadStatus::Complete, [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes.count, 3); }},
        {"a light named before its info", chunk("LGHT", chunk("SNAM", std::string("L\0", 2)) +
                                                            chunk("LNFO", u32s({0}) + std::string(92, '\0')) +
                                                            chunk("LNFO", u32s({1}) + std::string(92, '\0'))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The name arrives before there is a light to hold it, so it has to be kept until the
             // info is read. Two infos in one LGHT still make one light.
             ASSERT_EQ(s.objects.lights.count, 1);
             EXPECT_STREQ(s.objects.lights[0]->name.cStr(), "L");
             EXPECT_EQ(static_cast<Light*>(s.objects.lights[0])->type, LightPoint);
         }},
        {"a material named Default stands for the default material",
         chunk("MATR", std::string(68, '\0') + countedString("Default") + countedString("")) +
             triangleChunk(chunk("FAMA", u32s({0, 0}))),
         SceneReadStatus::Complete,
         [](DispatchScene& s) {
             // The material is not added to the scene's list, yet it keeps its number: FAMA names
             // material 0 and must reach the shared default material.
             EXPECT_EQ(s.objects.materials.count, 0);
             EXPECT_EQ(s.objects.allShapes[0]->faces[0]->material, Face::defaultMaterial);
         }},
        {"elements after the displacement are refused",
         chunk("SHAP", quad + chunk("DISP", chunk("DISL", u32s({1, 0}) + f32s({0, 0, 0.5f}))) +
                           chunk("VRTS", f32s({5, 5, 5, 6, 5, 5, 6, 6, 5})) + chunk("FACS", u32s({3, 4, 5, 6})) +
                           chunk("EDGS", u32s({0, 2}))),
         SceneReadStatus::Partial,
         [](DispatchScene& s) {
             Shape* shape = s.objects.allShapes[0];
             EXPECT_EQ(shape->displayLevel(), 1);
             // The later VRTS, FACS and EDGS would have added three vertices, a face and an edge
             // after the displacement had been applied. They are refused, the read ends as
             // Partial, and the shape read up to then is kept at level 1.
             EXPECT_EQ(shape->vertices.count, 4);
             EXPECT_EQ(shape->faces.count, 1);
         }},
        {"unknown chunks are skipped", chunk("ZZZZ", "abc") + triangleChunk(chunk("QQQQ", "x")),
         SceneReadStatus::Complete, [](DispatchScene& s) { EXPECT_EQ(s.objects.allShapes[0]->faces.count, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchScene scene;
        const SceneReadResult result = loadBinary(scene, c.bytes);
        EXPECT_EQ(result.status, c.status) << result.message.cStr();
        c.check(scene);
        // Checked for each row, since input that is dropped or refused must still leave
        // well-formed meshes behind.
        EXPECT_EQ(checkSceneMeshes(scene), "");
    }
}

// A plane of one four-cornered face on four vertices, as a view's reference image has.
Shape* imagePlane(int vertexCount)
{
    // The first four vertices become the corners of the face, and further ones stay loose. A count
    // of 5 therefore gives a plane with the same face but one vertex too many, which the reference
    // image test needs.
    Shape* plane = new Shape();
    Face* face = new Face();
    for (int i = 0; i < vertexCount; i++) {
        Vertex* v = addVertex(*plane, float(i), float(i % 2), 0.5f);
        if (i < 4) {
            face->appendVertex(v);
            // Each corner gets its own pair: (0, 1), (0.25, 0.75), (0.5, 0.5) and (0.75, 0.25).
            // Swapped or reordered coordinates would show in the bytes.
            face->corners[i].u = 0.25f * i;
            face->corners[i].v = 1.0f - 0.25f * i;
        }
    }
    plane->faces.append(face);
    plane->rebuildEdges(false);
    return plane;
}

// A stream that takes bytes up to a limit and then fails, as a full disk does.
class LimitedBuffer : public std::stringbuf {
public:
    explicit LimitedBuffer(std::streamsize limit) : limit(limit) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // A block that would pass the limit is refused whole. The short count makes std::ostream
        // set its bad bit, which is the way the writer can learn of the failure.
        if (taken + n > limit)
            return 0;
        taken += n;
        return std::stringbuf::xsputn(s, n);
    }
    // Single characters that find no room in the put area come through here. Returning eof once
    // the limit is reached makes the stream fail in this path too.
    int overflow(int c) override { return taken < limit ? (taken++, std::stringbuf::overflow(c)) : traits_type::eof(); }

private:
    std::streamsize limit;
    std::streamsize taken = 0;
};

// A mesh of several of the writer's blocks, with partners, creases and seams, goes
// to the stream in pieces: the bytes are those of the chunk built whole in memory, and a
// stream that fails part way is reported.
TEST(BinaryScene, aMeshLargerThanTheWritersBlockStreamsTheBytesItWouldBuildWhole)
{
    DispatchScene scene;
    Shape* grid = makeGridShape(150, 130);
    // The steps of 5 and 9 overlap, so the mesh has edges that are creased, edges that are seams,
    // edges that are both and edges that are neither.
    for (int i = 0; i < grid->edges.count; i += 5)
        grid->edges[i]->setCreased(true);
    for (int i = 0; i < grid->edges.count; i += 9)
        grid->edges[i]->setSeam(true);
    grid->vertices[3]->partner = grid->vertices[7];
    grid->faces[10]->partner = grid->faces[11];
    EXPECT_EQ(checkMeshInvariants(*grid), "");
    scene.objects.addShape(grid);

    const std::string streamed = binarySceneBytes(scene);
    // The bound is 1.5 MiB. It keeps the test meaningful: should the grid ever write fewer bytes,
    // the mesh might fit in one block and streaming in pieces would no longer be tested.
    ASSERT_GT(streamed.size(), size_t(3) << 19);
    ChunkWriter whole;
    // Writes the same shape through the in-memory writer, as the reference for the streamed bytes.
    // It has no head chunk, hence the comparison from offset 12 below.
    writeShapeChunk(whole, grid, WrittenObjects());
    EXPECT_EQ(streamed.substr(0, 12), std::string("HEAD\x04\0\0\0\x01\0\0\0", 12));
    EXPECT_TRUE(streamed.substr(12) == whole.str());
    const std::vector<RawChunk> top = splitChunks(streamed);
    ASSERT_EQ(top.size(), 2u);
    // The 20 bytes are the 12 of the head and the 8 of the shape's own chunk header. The size
    // stands before a body that is sent in pieces, so it has to be right without the whole body
    // being in memory.
    EXPECT_EQ(top[1].body.size(), streamed.size() - 20);

    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, streamed).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    EXPECT_EQ(loaded.objects.allShapes[0]->faces.count, grid->faces.count);
    EXPECT_EQ(checkMeshInvariants(*loaded.objects.allShapes[0]), "");
    EXPECT_EQ(binarySceneBytes(loaded), streamed);

    // A limit of 100 fails near the start of the shape, and one byte less than the full size fails
    // only at the very end. The second catches a writer that does not look at the stream after its
    // last piece.
    for (std::streamsize limit : {std::streamsize(100), std::streamsize(streamed.size() - 1)}) {
        LimitedBuffer buffer(limit);
        std::ostream out(&buffer);
        EXPECT_FALSE(writeBinaryScene(out, GrowString("/tmp/"), scene.record, false)) << limit;
    }
}

TEST(BinaryScene, referenceImagesOfTheFixedOrthographicViews)
{
    TemporaryFolder folder;
    writeFileBytes(folder.file("front.png"), "picture");
    DispatchScene scene;
    Camera* front = scene.display->frontCamera;
    Camera* top = scene.display->topCamera;
    Camera* perspective = scene.display->perspectiveCamera;
    ASSERT_TRUE(front->isFixedOrtho());
    ASSERT_FALSE(perspective->isFixedOrtho());
    Camera* cameras[3] = {front, top, perspective};
    for (Camera* camera : cameras) {
        camera->referenceMaterial = new Material();
        camera->referenceMaterial->textureFileName = folder.file("front.png").c_str();
        // The top view's plane was edited: five vertices.
        camera->referencePlane = imagePlane(camera == top ? 5 : 4);
    }
    // The folder is passed so that the picture's path is written relative to it: the chunk below
    // holds just the file name, and the reader joins it to the folder again.
    const std::string bytes = binarySceneBytes(scene, false, folder.path + "/");
    // The materials and planes were made by this test, so it releases them and clears the
    // pointers, which would otherwise dangle in the cameras. The read below then has only the
    // bytes to take the image from.
    for (Camera* camera : cameras) {
        delete camera->referenceMaterial;
        camera->referenceMaterial = nullptr;
        camera->referencePlane->recycle();
        camera->referencePlane = nullptr;
    }
    const std::vector<RawChunk> top_level = splitChunks(bytes);
    ASSERT_NE(findChunk(top_level, "CIMG"), nullptr);
    // The third argument asks for a second match. There must be none: the perspective camera is
    // not a fixed orthographic view, and the top view's plane has five vertices where four are
    // needed.
    EXPECT_EQ(findChunk(top_level, "CIMG", 1), nullptr);
    // The body is the view number, the counted file name, four corner positions of three floats
    // and four coordinate pairs, which makes 20 floats or 80 bytes after the name.
    EXPECT_EQ(findChunk(top_level, "CIMG")->body,
              u32s({2}) + countedString("front.png") +
                  f32s({0, 0, 0.5f, 1, 1, 0.5f, 2, 0, 0.5f, 3, 1, 0.5f, 0, 1, 0.25f, 0.75f, 0.5f, 0.5f, 0.75f, 0.25f}));

    std::istringstream in(bytes);
    SceneAdditions additions;
    const SceneReadResult result = readBinaryScene(in, int64_t(bytes.size()), GrowString((folder.path + "/").c_str()),
                                                   scene.record, additions);
    EXPECT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
    // Reference images are handed back in the additions and are not set on the cameras by the
    // reader, so this is where the caller finds them.
    ASSERT_EQ(additions.referenceImages.count, 1);
    EXPECT_EQ(additions.referenceImages[0].viewKind, 2);
    EXPECT_STREQ(additions.referenceImages[0].path.cStr(), folder.file("front.png").c_str());
    // The arrays are flat: index 3 is the x of the second corner, and index 7 among the
    // coordinates is the v of the fourth.
    EXPECT_EQ(additions.referenceImages[0].corners[3], 1.0f);
    EXPECT_EQ(additions.referenceImages[0].texCoords[7], 0.25f);
}

TEST(BinaryScene, theDispatcherTakesTheExtension)
{
    // The upper-case extension checks that the lookup ignores case.
    ASSERT_NE(findSceneWriter(GrowString("/a/Scene.TNB")), nullptr);
    ASSERT_NE(findSceneReader(GrowString("scene.tnb")), nullptr);
    EXPECT_EQ(findSceneReader(GrowString("scene.tnb"))->reader, &loadBinaryScene);
    EXPECT_EQ(findSceneWriter(GrowString("scene.tnb"))->writer, &saveBinaryScene);
}

} // namespace

// The body of a large mesh is read into lent room; handed back, it is not held between
// loads beyond the few MB of spare room (a million-face body is some 88 MB).
TEST(BinaryScene, aLargeBodysRoomIsNotHeldAfterTheLoad)
{
    DispatchScene scene;
    scene.objects.addShape(makeGridShape(300, 260));
    const std::string bytes = binarySceneBytes(scene);
    // The size must be clearly above the 4 MiB allowed below. If the room for the body were kept
    // after the load, it would by itself break that bound.
    ASSERT_GT(bytes.size(), size_t(5) << 20);
    // Empties the spare room left by building and saving the grid, so that the figure measured
    // after the load belongs to the load.
    ListRoom::releaseSpare();
    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, bytes).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    EXPECT_LE(ListRoom::spareBytesHeld(), size_t(4) << 20);
    EXPECT_EQ(checkMeshInvariants(*loaded.objects.allShapes[0]), "");
}

// Under live symmetry a link can still name an element the shape no longer holds (an undo
// brought it back after the element left): the writer pairs the shape afresh instead of
// following it, so no link to a freed element is read or written.
TEST(BinaryScene, aLinkToAnElementTheShapeNoLongerHoldsIsNotFollowed)
{
    DispatchScene scene;
    Shape* grid = new Shape();
    buildMirroredGrid(*grid, 4, 2);
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    Face* gone = new Face();
    Vertex* goneVertex = new Vertex(9.0f, 9.0f, 9.0f);
    // Both elements are given back before the links are set, so the pointers name elements that no
    // mesh holds. They may be compared but not followed.
    gone->recycle();
    goneVertex->recycle();
    grid->faces[0]->partner = gone;
    grid->vertices[0]->partner = goneVertex;

    const std::string bytes = binarySceneBytes(scene);
    EXPECT_TRUE(symmetryLinksInMesh(*grid));
    // Saving changes the shape itself: the pairing is renewed on the live mesh, so the stale
    // pointers are gone from it too and not merely left out of the bytes.
    EXPECT_NE(grid->vertices[0]->partner, goneVertex);
    DispatchScene loaded;
    ASSERT_EQ(loadBinary(loaded, bytes).status, SceneReadStatus::Complete);
    ASSERT_EQ(loaded.objects.allShapes.count, 1);
    EXPECT_TRUE(symmetryLinksInMesh(*loaded.objects.allShapes[0]));
    EXPECT_EQ(checkMeshInvariants(*loaded.objects.allShapes[0]), "");
}
