/*
 * Saves scenes as 3DS and loads them again, using lib3ds and assimp as independent witnesses. The
 * fixture holds one scene and a temporary folder; files come from its save helper, from
 * writeLib3dsFile or from bytes written directly, and loads go through loadSceneFile. Options sit
 * in a preference tree that has to be built before they are set and freed at the end, which the
 * fixture does for its own scene and a test does for each scene it adds. The tests cover joining
 * triangles back into polygons, turning the axes, texels and materials, numbers that are not
 * finite, size limits and damaged files.
 */
#include "Files/SceneFileDispatch.h"
#include "Files/ThreeDsFormat.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/AllocationWatch.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/Exporter.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// lib3ds allocates its files itself, so they have to go back through its own function and not
// through delete. unique_ptr does not call this for a null pointer.
struct Lib3dsFileFree {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
using Lib3dsFilePtr = std::unique_ptr<Lib3dsFile, Lib3dsFileFree>;

// The pointer is empty when lib3ds cannot read the file, so callers assert it before they look
// inside.
Lib3dsFilePtr loadWithLib3ds(const std::string& path) { return Lib3dsFilePtr(lib3ds_file_load(path.c_str())); }

// The meshes of a file form a linked list, so they are counted by walking it.
int meshCount(const Lib3dsFile* file)
{
    int n = 0;
    for (const Lib3dsMesh* m = file->meshes; m; m = m->next)
        n++;
    return n;
}

using Position = std::tuple<float, float, float>;

// googletest makes a new fixture for each test, so neither the scene nor the folder carries
// anything over from one test to the next.
class ThreeDs : public ::testing::Test {
public:
    DispatchScene scene;
    TemporaryFolder folder;

    void SetUp() override { scene.application.buildPreferences(); }
    // Covers the fixture's own scene only. A test that builds preferences for another scene frees
    // them itself, also when it leaves a loop early.
    void TearDown() override { freePreferenceTree(scene.application); }

    // Static and given the scene, since a test often sets its loading scene differently from the
    // saving one. The options are written through pointers into the preferences, so these must
    // have been built before.
    static void setOptions(DispatchScene& s, bool yUp, bool deTriangulate, float importScale = 1.0f)
    {
        *s.application.getBoolOptionPointer(100001, "Convert To Y Up") = yUp;
        *s.application.getBoolOptionPointer(100001, "De-Triangulate On Import") = deTriangulate;
        *s.application.getFloatOptionPointer(100001, "Import Scale Factor") = importScale;
    }

    // Saves the whole scene and returns the path even if that failed; the failure is already
    // recorded and the load that follows shows it again.
    std::string save(const char* name = "scene.3ds")
    {
        const std::string path = folder.file(name);
        GrowString reason;
        EXPECT_TRUE(saveSceneFile(path.c_str(), scene.record, false, &reason)) << reason.cStr();
        return path;
    }

    // Hands the shape back so that a test can make it, add it and keep it in one line.
    Shape* addShape(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }

    // The shapes (not their layouts) a load added to the target.
    static std::vector<Shape*> plainShapes(DispatchScene& s)
    {
        // The order of the scene's list is kept, so shapes that were there before a load come
        // first. Tests that add a cube beforehand rely on this and find the loaded mesh at index
        // 1.
        std::vector<Shape*> out;
        for (Shape* shape : s.objects.objects)
            if (shape->shapeKind() == 1)
                out.push_back(shape);
        return out;
    }
};

Shape* makeQuadShape()
{
    Shape* quad = new Shape();
    buildQuad(*quad);
    quad->refresh(true, true, -1);
    return quad;
}

// 3DS stores triangles only, so the quad is written as two. Whether it comes back whole depends on
// the option at load time, which is why one saved file serves both runs.
TEST_F(ThreeDs, aQuadComesBackAsOneFaceWithDeTriangulationAndTwoTrianglesWithout)
{
    addShape(makeQuadShape());
    const std::string path = save();
    for (bool join : {true, false}) {
        DispatchScene loaded;
        loaded.application.buildPreferences();
        setOptions(loaded, true, join);
        EXPECT_EQ(loadSceneFile(path.c_str(), loaded.record).status, SceneReadStatus::Complete);
        const std::vector<Shape*> shapes = plainShapes(loaded);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(checkMeshInvariants(*shapes[0]), "");
        if (join) {
            ASSERT_EQ(shapes[0]->faces.count, 1);
            EXPECT_EQ(shapes[0]->faces[0]->corners.count, 4);
        } else {
            EXPECT_EQ(shapes[0]->faces.count, 2);
        }
        // The test gave the quad no name of its own; this is the one that comes back.
        EXPECT_EQ(shapes[0]->name, GrowString("Generic"));
        freePreferenceTree(loaded.application);
    }
}

// A file written by lib3ds itself: a mesh of triangles with the given flags.
std::string writeLib3dsFile(const std::string& path, const std::vector<Position>& points,
                            const std::vector<std::array<int, 4>>& faces, int texels, const char* material)
{
    // Each face is three point indices followed by its flags. texels may be smaller than the
    // number of points, and a null material gives a file without materials whose faces name none.
    // Meshes and materials put into the file belong to it and are freed with it.
    Lib3dsFilePtr file(lib3ds_file_new());
    if (material) {
        Lib3dsMaterial* m = lib3ds_material_new();
        std::strcpy(m->name, material);
        m->diffuse[0] = 0.25f;
        m->ambient[1] = 0.5f;
        m->shininess = 0.75f;
        // No such file is made in the folder, so a load that takes this material also has to
        // report a texture it cannot find.
        std::strcpy(m->texture1_map.name, "no-such-texture.png");
        lib3ds_file_insert_material(file.get(), m);
    }
    Lib3dsMesh* mesh = lib3ds_mesh_new("Named In File");
    lib3ds_mesh_new_point_list(mesh, Lib3dsDword(points.size()));
    for (std::size_t k = 0; k < points.size(); k++) {
        mesh->pointL[k].pos[0] = std::get<0>(points[k]);
        mesh->pointL[k].pos[1] = std::get<1>(points[k]);
        mesh->pointL[k].pos[2] = std::get<2>(points[k]);
    }
    if (texels > 0) {
        lib3ds_mesh_new_texel_list(mesh, Lib3dsDword(texels));
        for (int k = 0; k < texels; k++) {
            // The same pair for each texel and different from (0, 0), so a corner that received a
            // texel can be told from one that did not.
            mesh->texelL[k][0] = 0.5f;
            mesh->texelL[k][1] = 0.25f;
        }
    }
    lib3ds_mesh_new_face_list(mesh, Lib3dsDword(faces.size()));
    for (std::size_t f = 0; f < faces.size(); f++) {
        // Indices are sixteen bits wide in the format. 65535 still fits, so a case can ask for a
        // point far beyond the list.
        for (int c = 0; c < 3; c++)
            mesh->faceL[f].points[c] = Lib3dsWord(faces[f][c]);
        mesh->faceL[f].flags = Lib3dsWord(faces[f][3]);
        if (material)
            std::strcpy(mesh->faceL[f].material, material);
    }
    lib3ds_file_insert_mesh(file.get(), mesh);
    EXPECT_TRUE(lib3ds_file_save(file.get(), path.c_str()));
    return path;
}

// Loads files made by lib3ds into a scene that already holds a cube and checks the faces, the
// material, the texture note and the texels of the mesh that is added.
TEST_F(ThreeDs, importTakesMaterialsTexelsScaleAndVisibleSidesFromAFileWrittenByLib3ds)
{
    const std::vector<Position> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> faces;
        int texels;
        float scale;
        // A negative number marks a file that must be refused.
        int expectedFaces;
    };
    // The flags add 4 for a visible side from the first to the second point, 2 for second to third
    // and 1 for third to first. So 6 on (0, 1, 2) hides 2-0 and 3 on (0, 2, 3) hides 0-2: both
    // triangles hide the diagonal and one face comes back. With 7 nothing is hidden and both
    // triangles stay.
    const Case cases[] = {
        {"all sides visible", {{0, 1, 2, 7}, {0, 2, 3, 7}}, 4, 1.0f, 2},
        {"a hidden diagonal", {{0, 1, 2, 6}, {0, 2, 3, 3}}, 4, 1.0f, 1},
        {"short texel list", {{0, 1, 2, 7}, {0, 2, 3, 7}}, 2, 1.0f, 2},
        {"scale 0", {{0, 1, 2, 7}}, 0, 0.0f, 1},
        // lib3ds works out face normals from the points as it reads: the walk refuses it.
        {"an index past the points", {{0, 1, 2, 7}, {0, 2, 65535, 7}}, 0, 1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeLib3dsFile(folder.file("made.3ds"), square, c.faces, c.texels, "Wood");
        DispatchScene loaded;
        loaded.application.buildPreferences();
        setOptions(loaded, false, true, c.scale);
        // The cube shows that a load adds to the scene, and that a refused one leaves it as it
        // was.
        loaded.addCube();
        const SceneReadResult result = loadSceneFile(path.c_str(), loaded.record);
        if (c.expectedFaces < 0) {
            EXPECT_TRUE(result.failed());
            EXPECT_NE(std::string(result.message.cStr()).find("point"), std::string::npos) << result.message.cStr();
            // Only the cube is left: neither the good first triangle nor the material of the
            // refused file was added.
            EXPECT_EQ(loaded.objects.objects.count, 1);
            // continue skips the call at the end of the loop, so the preferences are freed here
            // too.
            freePreferenceTree(loaded.application);
            continue;
        }
        ASSERT_EQ(result.status, SceneReadStatus::Complete);
        const std::vector<Shape*> shapes = plainShapes(loaded);
        ASSERT_EQ(shapes.size(), 2u); // the cube and the file's mesh
        Shape* shape = shapes[1];
        EXPECT_EQ(checkMeshInvariants(*shape), "");
        EXPECT_EQ(shape->faces.count, c.expectedFaces);
        ASSERT_EQ(loaded.objects.materials.count, 1);
        Material* wood = loaded.objects.materials[0];
        EXPECT_EQ(wood->name, GrowString("Wood"));
        // The texture that cannot load keeps its name, and the result says so.
        EXPECT_EQ(wood->textureFileName, GrowString("no-such-texture.png"));
        EXPECT_NE(std::string(result.message.cStr()).find("The texture no-such-texture.png of material \"Wood\" was not found"),
                  std::string::npos)
            << result.message.cStr();
        for (const Face* face : shape->faces) {
            EXPECT_EQ(face->material, wood);
            for (const FaceCorner& corner : face->corners) {
                const int k = shape->vertices.indexOf(corner.vertex);
                // The vertices keep the order of the points in the file, so the index tells
                // whether a texel existed. With two texels, points 0 and 1 get u 0.5 and points 2
                // and 3 get 0.
                const bool textured = k < c.texels;
                EXPECT_FLOAT_EQ(corner.u, textured ? 0.5f : 0.0f);
                // A scale of 0 is taken as it is: all points fall on the origin, yet the face is
                // still there.
                if (c.scale == 0.0f) {
                    EXPECT_EQ(Position(corner.vertex->x, corner.vertex->y, corner.vertex->z), Position(0, 0, 0));
                }
            }
        }
        freePreferenceTree(loaded.application);
    }
}

// What the triangles stand for: every triangle read is in some face (a simple polygon of
// n corners holds n - 2 of them) and every point is still a vertex.
int trianglesHeld(const Shape& shape)
{
    int n = 0;
    // Two quads give 2 + 2 = 4 triangles. The sum is right only for faces without holes, which the
    // test checks separately.
    for (const Face* face : shape.faces)
        n += face->corners.count - 2;
    return n;
}

TEST_F(ThreeDs, deTriangulationJoinsOnlyIntoSimplePolygonsAndNeverLosesAFaceOrAPoint)
{
    // Two unit squares side by side (points 0-5), a fan of four triangles round a centre
    // (point 4 of the fan list), and a closed tetrahedron.
    const std::vector<Position> strip = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    // Point 4 is the centre and points 0 to 3 are the rim. Three of the triangles join into the
    // five corners 4 and 0 to 3; taking in the fourth would leave the centre inside the polygon
    // and belonging to no face.
    const std::vector<Position> fan = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
    // Four triangles on four points. A face with distinct corners can hold at most two of them
    // here, so the two faces expected for the case with one visible side must both have four
    // corners.
    const std::vector<Position> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Case {
        const char* what;
        std::vector<Position> points;
        std::vector<std::array<int, 4>> faces;
        int expectedFaces;
        const char* note; // the message, "" for none
    };
    // The flags are read as above, 4, 2 and 1 for the three sides. In the fan each triangle has
    // flag 2, which shows its rim side and hides both spokes. A mesh whose flags are all 0 keeps
    // its triangles and is reported instead of being joined.
    const Case cases[] = {
        // Each square's diagonal hidden on both sides: the squares come back.
        {"quad flags", strip, {{0, 1, 4, 6}, {0, 4, 3, 3}, {1, 2, 5, 6}, {1, 5, 4, 3}}, 2, ""},
        // Flags left at 0 say nothing: nothing is joined.
        {"every flag 0", strip, {{0, 1, 4, 0}, {0, 4, 3, 0}, {1, 2, 5, 0}, {1, 5, 4, 0}}, 4,
         "Meshes that mark every edge hidden kept their triangles (1)"},
        {"a closed mesh with every flag 0", tetra, {{0, 2, 1, 0}, {0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}}, 4,
         "Meshes that mark every edge hidden kept their triangles (1)"},
        // The spokes hidden, the rim visible: joining every spoke would swallow the centre.
        // Three triangles join; the last would touch the joined ones at a third point.
        {"spokes round a centre", fan, {{4, 0, 1, 2}, {4, 1, 2, 2}, {4, 2, 3, 2}, {4, 3, 0, 2}}, 2,
         "Hidden edges were kept where joining would not give a simple polygon (2)"},
        // A closed mesh whose sides are all hidden but one: nothing may vanish into a polygon.
        {"a closed mesh, one side visible", tetra, {{0, 2, 1, 4}, {0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}}, 2,
         "Hidden edges were kept where joining would not give a simple polygon (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No texels and no material, so no texture note can mix with the message being compared.
        const std::string path = writeLib3dsFile(folder.file("flags.3ds"), c.points, c.faces, 0, nullptr);
        DispatchScene loaded;
        loaded.application.buildPreferences();
        setOptions(loaded, false, true);
        const SceneReadResult result = loadSceneFile(path.c_str(), loaded.record);
        ASSERT_EQ(result.status, SceneReadStatus::Complete);
        // Compares the whole message, so an unexpected note fails as well, and an empty text
        // stands for no note at all.
        EXPECT_STREQ(result.message.cStr(), c.note);
        const std::vector<Shape*> shapes = plainShapes(loaded);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(checkMeshInvariants(*shapes[0]), "");
        EXPECT_EQ(shapes[0]->faces.count, c.expectedFaces);
        // Joining must not drop points, not even one that ends up inside a joined area.
        EXPECT_EQ(shapes[0]->vertices.count, int(c.points.size()));
        // Fewer triangles held than written would mean that a face was lost on the way.
        EXPECT_EQ(trianglesHeld(*shapes[0]), int(c.faces.size()));
        for (const Face* face : shapes[0]->faces) {
            // A polygon that passes through the same vertex twice has fewer distinct vertices than
            // corners.
            std::set<const Vertex*> distinct;
            for (const FaceCorner& corner : face->corners)
                distinct.insert(corner.vertex);
            EXPECT_EQ(int(distinct.size()), face->corners.count);
            EXPECT_EQ(face->holes.count, 0);
        }
        freePreferenceTree(loaded.application);
    }
}

// Puts a bad number into each of the three points and into one texel, then checks the count in the
// message and that nothing but finite numbers reaches the scene.
TEST_F(ThreeDs, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string path = writeLib3dsFile(folder.file("nan.3ds"), {{nan, 0, 0}, {1, inf, 0}, {1, 1, -inf}},
                                             {{0, 1, 2, 7}}, 3, "Wood");
    // A texel that is no number either.
    {
        // writeLib3dsFile gives the same texel to each point, so the file is loaded once more to
        // spoil a single one and saved under the same name. The block frees the lib3ds copy before
        // the scene reads the file.
        Lib3dsFilePtr file = loadWithLib3ds(path);
        ASSERT_TRUE(file);
        file->meshes->texelL[1][0] = nan;
        ASSERT_TRUE(lib3ds_file_save(file.get(), path.c_str()));
    }
    setOptions(scene, false, true);
    scene.addCube();
    const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
    ASSERT_EQ(result.status, SceneReadStatus::Complete);
    // The fixture's material names a texture that is not there: that note comes first.
    EXPECT_STREQ(result.message.cStr(), "The texture no-such-texture.png of material \"Wood\" was not found; "
                                        "Numbers that were not finite were read as 0 (4)");
    const std::vector<Shape*> shapes = plainShapes(scene);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(checkMeshInvariants(*shapes[1]), "");
    for (Shape* shape : scene.objects.objects)
        for (const Vertex* v : shape->vertices)
            EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
    std::set<Position> positions;
    for (const Vertex* v : shapes[1]->vertices)
        positions.insert(Position(v->x, v->y, v->z));
    // With the bad numbers read as 0 the points are still three different ones, so the triangle
    // does not collapse. A set is used because the order of the vertices does not matter here.
    EXPECT_EQ(positions, (std::set<Position>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    for (const Face* face : shapes[1]->faces)
        for (const FaceCorner& corner : face->corners)
            EXPECT_TRUE(std::isfinite(corner.u) && std::isfinite(corner.v));
    // Subdividing what was read stays finite.
    shapes[1]->setDisplayLevel(2);
    for (const Vertex* v : shapes[1]->displayLevelMesh()->vertices)
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// Builds three meshes with one triangle each, every one with its own material, and checks that
// shapes and materials are still paired after the load.
TEST_F(ThreeDs, aFileOfSeveralMeshesAndMaterialsFromLib3dsGivesAShapeEachWithItsMaterials)
{
    Lib3dsFilePtr file(lib3ds_file_new());
    const char* names[] = {"Alpha", "Beta", "Default"};
    for (const char* name : names) {
        Lib3dsMaterial* m = lib3ds_material_new();
        std::strcpy(m->name, name);
        lib3ds_file_insert_material(file.get(), m);
    }
    for (int k = 0; k < 3; k++) {
        Lib3dsMesh* mesh = lib3ds_mesh_new(("Mesh" + std::to_string(k)).c_str());
        lib3ds_mesh_new_point_list(mesh, 3);
        for (int p = 0; p < 3; p++) {
            // Mesh k has its corners at x 10k, 10k + 1 and 10k, with y 1 at the third, so the
            // three triangles lie apart.
            mesh->pointL[p].pos[0] = float(k * 10 + (p == 1));
            mesh->pointL[p].pos[1] = float(p == 2);
        }
        lib3ds_mesh_new_face_list(mesh, 1);
        mesh->faceL[0].points[0] = 0;
        mesh->faceL[0].points[1] = 1;
        mesh->faceL[0].points[2] = 2;
        mesh->faceL[0].flags = 7;
        // Mesh k uses the k-th name, so the last one asks for "Default".
        std::strcpy(mesh->faceL[0].material, names[k]);
        lib3ds_file_insert_mesh(file.get(), mesh);
    }
    const std::string path = folder.file("several.3ds");
    ASSERT_TRUE(lib3ds_file_save(file.get(), path.c_str()));

    setOptions(scene, false, true);
    ASSERT_EQ(loadSceneFile(path.c_str(), scene.record).status, SceneReadStatus::Complete);
    const std::vector<Shape*> shapes = plainShapes(scene);
    ASSERT_EQ(shapes.size(), 3u);
    // "Default" stands for the scene's default material and is not added.
    ASSERT_EQ(scene.objects.materials.count, 2);
    std::set<std::string> faceMaterials;
    for (Shape* shape : shapes) {
        EXPECT_EQ(checkMeshInvariants(*shape), "");
        ASSERT_EQ(shape->faces.count, 1);
        const Material* m = shape->faces[0]->material;
        // The default is recognised by its pointer and entered in lower case, so a material that
        // was really added under the name "Default" would not match the expected set.
        faceMaterials.insert(m == Face::defaultMaterial ? "default" : m->name.cStr());
    }
    EXPECT_EQ(faceMaterials, (std::set<std::string>{"Alpha", "Beta", "default"}));
}

// On the way out (x, y, z) becomes (x, -z, y), and the load has to undo exactly that. The file is
// looked at with lib3ds in between, since two mistakes that cancel out would pass a plain round
// trip.
TEST_F(ThreeDs, convertToYUpWritesYAsMinusZAndRoundTripsWhenOnBothWays)
{
    Shape* shape = new Shape();
    Vertex* a = addVertex(*shape, 1, 2, 3);
    Vertex* b = addVertex(*shape, 4, 2, 3);
    Vertex* c = addVertex(*shape, 4, 5, 3);
    addFace(*shape, {a, b, c});
    shape->rebuildEdges(true);
    shape->refresh(true, true, -1);
    addShape(shape);
    // Set before the save, because the writer turns the axes according to the option of the scene
    // being saved.
    setOptions(scene, true, true);
    const std::string path = save();
    Lib3dsFilePtr file = loadWithLib3ds(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(meshCount(file.get()), 1);
    const Lib3dsMesh* mesh = file->meshes;
    ASSERT_EQ(mesh->points, 3u);
    EXPECT_FLOAT_EQ(mesh->pointL[0].pos[0], 1);
    // The first vertex is (1, 2, 3), so the file must hold (1, -3, 2).
    EXPECT_FLOAT_EQ(mesh->pointL[0].pos[1], -3);
    EXPECT_FLOAT_EQ(mesh->pointL[0].pos[2], 2);
    // The mask leaves just the bits for the three sides. All are set, as a single triangle has no
    // inner diagonal to hide.
    EXPECT_EQ(mesh->faceL[0].flags & 7, 7);
    EXPECT_EQ(mesh->texels, 0u); // no face carries texture coordinates

    DispatchScene loaded;
    loaded.application.buildPreferences();
    setOptions(loaded, true, true);
    loadSceneFile(path.c_str(), loaded.record);
    const std::vector<Shape*> shapes = plainShapes(loaded);
    ASSERT_EQ(shapes.size(), 1u);
    // Sets compare the positions whatever order the vertices come back in.
    std::set<Position> before, after;
    for (const Vertex* v : shape->vertices)
        before.insert(Position(v->x, v->y, v->z));
    for (const Vertex* v : shapes[0]->vertices)
        after.insert(Position(v->x, v->y, v->z));
    EXPECT_EQ(before, after);
    freePreferenceTree(loaded.application);
}

// Saves a grid of two quads and two instances of it. The points in the file show which quad
// supplied the texels and whether the instances were moved to their places.
TEST_F(ThreeDs, texelsComeFromFacesWithCoordinatesAndInstancesAreWrittenInWorldSpace)
{
    Shape* grid = addShape(makeGridShape(2, 1));
    grid->name = "Grid";
    // The first quad carries coordinates, the second has one (u, v) on every corner.
    for (FaceCorner& c : grid->faces[0]->corners) {
        c.u = c.vertex->x;
        c.v = c.vertex->y;
    }
    // The same pair on all corners spans no area of the texture and is treated as having no
    // coordinates, so 0.75 must not appear in the file.
    for (FaceCorner& c : grid->faces[1]->corners)
        c.u = c.v = 0.75f;
    addShape(makeInstance(grid, Point3D(10, 0, 0)));
    addShape(makeInstance(grid, Point3D(20, 0, 0)));
    setOptions(scene, false, true);
    Lib3dsFilePtr file = loadWithLib3ds(save());
    ASSERT_TRUE(file);
    // An instance is written as a full mesh under the name of its source, so the grid and its two
    // instances give three.
    ASSERT_EQ(meshCount(file.get()), 3);
    float largestX = -1e9f;
    for (const Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
        EXPECT_STREQ(mesh->name, "Grid");
        // One texel for each of the grid's six points. The two points shared by both quads take
        // theirs from the first.
        ASSERT_EQ(mesh->texels, 6u);
        EXPECT_EQ(mesh->faces, 4u);
        float meshLargest = -1e9f;
        for (Lib3dsDword k = 0; k < mesh->points; k++)
            meshLargest = std::max(meshLargest, mesh->pointL[k].pos[0]);
        largestX = std::max(largestX, meshLargest);
        // The two points only the second quad uses keep (0, 0).
        for (Lib3dsDword k = 0; k < mesh->points; k++) {
            // The points furthest along x belong to the second quad alone. The exact comparison
            // holds because the maximum was taken from these same numbers.
            if (mesh->pointL[k].pos[0] == meshLargest) {
                EXPECT_EQ(mesh->texelL[k][0], 0.0f);
                EXPECT_EQ(mesh->texelL[k][1], 0.0f);
            }
        }
    }
    // The second instance stands at x 20, so its far side lies beyond that. Meshes written in
    // their own coordinates would all stay near the origin.
    EXPECT_GT(largestX, 20.0f);
}

// Checks two limits of the format: a mesh with one point too many fails the save, while a name
// that is too long is shortened and saved.
TEST_F(ThreeDs, aMeshTooLargeForSixteenBitIndicesFailsTheSaveNamingItAndLongNamesAreCut)
{
    // One triangle among 65536 points.
    Shape* big = new Shape();
    // The loop includes max3dsElements itself and so makes one point more than a mesh may have.
    for (int i = 0; i <= max3dsElements; i++)
        addVertex(*big, float(i), float(i % 7), 0);
    addFace(*big, {big->vertices[0], big->vertices[1], big->vertices[2]});
    big->rebuildEdges(true);
    big->refresh(true, true, -1);
    big->name = "Big";
    addShape(big);
    const std::string path = folder.file("big.3ds");
    // The path already holds a file, so the test can tell whether a failed save touches it.
    writeFileBytes(path, "old");
    GrowString reason;
    EXPECT_FALSE(saveSceneFile(path.c_str(), scene.record, false, &reason));
    EXPECT_NE(std::string(reason.cStr()).find("\"Big\""), std::string::npos) << reason.cStr();
    EXPECT_EQ(readFileBytes(path), "old");

    // The large shape has to go first, or the next save would fail for the same reason.
    scene.reset();
    Shape* quad = addShape(makeQuadShape());
    quad->name = GrowString(std::string(100, 'n').c_str());
    Lib3dsFilePtr file = loadWithLib3ds(save("long.3ds"));
    ASSERT_TRUE(file);
    // lib3ds keeps a mesh name in 64 characters including the ending zero, which leaves 63 of the
    // 100.
    EXPECT_EQ(std::strlen(file->meshes->name), 63u);
}

// Takes a good export and spoils it by changing its length field or cutting it short, and adds
// files of other kinds. Each must be refused with a message, and the cube in the scene must remain
// the only object.
TEST_F(ThreeDs, damagedFilesAreRefusedWithAReasonAndTheSceneUntouched)
{
    addShape(makeQuadShape());
    std::string good = readFileBytes(save());
    // A chunk begins with a two-byte id and a four-byte length, so the length of the outermost
    // chunk lies at bytes 2 to 5. The good bytes are copied and stay as they are for the next
    // case.
    auto withLength = [&](uint32_t length) {
        std::string bytes = good;
        std::memcpy(&bytes[2], &length, 4);
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> cases = {
        {"png", "\x89PNG\r\n\x1a\n" + std::string(40, '\0')},
        {"tnb", "TNB\x01" + std::string(60, '\x07')},
        {"length 0", withLength(0)},
        {"length 0xFFFFFFFF", withLength(0xFFFFFFFFu)},
    };
    // Every third length is enough to cut the file in headers as well as in data. The first prefix
    // is the empty file, and the complete file is never among them.
    for (std::size_t n = 0; n < good.size(); n += 3)
        cases.push_back({"prefix " + std::to_string(n), good.substr(0, n)});
    // One scene for every case: a scene is costly to make.
    DispatchScene loaded;
    loaded.application.buildPreferences();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string path = folder.file("bad.3ds");
        writeFileBytes(path, c.second);
        // Resetting and adding one cube gives each case the same start, so a count of 1 afterwards
        // means that the load added nothing.
        loaded.reset();
        loaded.addCube();
        const SceneReadResult result = loadSceneFile(path.c_str(), loaded.record);
        EXPECT_TRUE(result.failed());
        EXPECT_GT(result.message.length(), 0);
        EXPECT_EQ(loaded.objects.objects.count, 1);
    }
    freePreferenceTree(loaded.application);
}

// A large file is looked at through its first six bytes before anything else is read, and
// then only its file chunk is read: garbage and an empty file chunk cost nearly nothing
// whatever follows them. An empty file chunk says so.
TEST_F(ThreeDs, theHeaderIsCheckedFirstAndOnlyTheFileChunkIsRead)
{
    // The head is what stands at the start of the file, loads says whether the read may succeed,
    // and message is a piece of text the result must contain.
    struct Case {
        const char* name;
        std::string head;
        bool loads;
        const char* message;
    };
    // The binary heads are built with an explicit length of 6, because a string made from a plain
    // literal ends at its first zero byte.
    const Case cases[] = {
        {"garbage", "GARBAGE!", false, "This is not a 3DS file"},
        {"empty file chunk", std::string("\x4d\x4d\x06\x00\x00\x00", 6), true, "holds no meshes and no materials"},
        {"file chunk longer than the file", std::string("\x4d\x4d\xff\xff\xff\x7f", 6), false, "runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("large.3ds");
        writeFileBytes(path, c.head);
        // Opened without truncating, so the head stays in place while ftruncate extends the file
        // behind it.
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(64) << 20), 0); // 64 MB, the rest zeros
        ::close(fd);
        DispatchScene loaded;
        loaded.application.buildPreferences();
        int64_t peak = 0;
        SceneReadResult result;
        {
            // The watch lives only around the load, so making the scene and its preferences does
            // not count towards the peak.
            AllocationWatch watch;
            result = loadSceneFile(path.c_str(), loaded.record);
            peak = watch.peakGrowth();
        }
        EXPECT_EQ(result.failed(), !c.loads);
        EXPECT_NE(std::string(result.message.cStr()).find(c.message), std::string::npos) << result.message.cStr();
        // Holds for the successful case too: an empty file chunk loads but adds nothing.
        EXPECT_EQ(loaded.objects.objects.count, 0);
        // The limit is tested only where allocations can be measured. 4 MB is far below the 64 MB
        // of the file, so reading it whole into memory would show.
        if (AllocationWatch::available()) {
            EXPECT_LT(peak, int64_t(4) << 20);
        }
        freePreferenceTree(loaded.application);
    }
}

// Checks both directions against another implementation: assimp reads a file saved here, then
// writes it again and the result is loaded back.
TEST_F(ThreeDs, assimpReadsTheExportAndTarnReadsAssimpsExport)
{
    addShape(makeCubeShape(Point3D(0, 0, 0), 0.5f));
    setOptions(scene, false, true);
    const std::string path = save();
    Assimp::Importer importer;
    // The 0 asks for no post-processing, so the triangles are counted as assimp found them. The
    // scene it returns belongs to the importer, which therefore has to live until the export below
    // is done.
    const aiScene* read = importer.ReadFile(path, 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    unsigned faces = 0;
    // A set, because assimp may repeat a point for several faces and only the distinct positions
    // are of interest.
    std::set<Position> positions;
    for (unsigned m = 0; m < read->mNumMeshes; m++) {
        faces += read->mMeshes[m]->mNumFaces;
        for (unsigned v = 0; v < read->mMeshes[m]->mNumVertices; v++) {
            const aiVector3D& p = read->mMeshes[m]->mVertices[v];
            positions.insert(Position(p.x, p.y, p.z));
        }
    }
    // Six quads of two triangles each.
    EXPECT_EQ(faces, 12u);
    std::set<Position> expected;
    for (const Vertex* v : scene.objects.objects[0]->vertices)
        expected.insert(Position(v->x, v->y, v->z));
    // Exact floats can be compared because the axes were not turned on saving.
    EXPECT_EQ(positions, expected);

    // assimp's own 3DS writer, read back by Tarn.
    Assimp::Exporter exporter;
    const std::string again = folder.file("assimp.3ds");
    ASSERT_EQ(exporter.Export(read, "3ds", again), aiReturn_SUCCESS) << exporter.GetErrorString();
    DispatchScene loaded;
    loaded.application.buildPreferences();
    // Joining is switched off so that the twelve triangles can be counted again.
    setOptions(loaded, false, false);
    ASSERT_EQ(loadSceneFile(again.c_str(), loaded.record).status, SceneReadStatus::Complete);
    int loadedFaces = 0;
    // Summed over all shapes, so the result does not depend on how many meshes assimp wrote.
    for (Shape* shape : plainShapes(loaded)) {
        EXPECT_EQ(checkMeshInvariants(*shape), "");
        loadedFaces += shape->faces.count;
    }
    EXPECT_EQ(loadedFaces, 12);
    freePreferenceTree(loaded.application);
}

} // namespace
