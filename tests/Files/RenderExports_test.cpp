/*
 * Builds small scenes in memory, saves them as POV-Ray, RIB and COLLADA, and compares the
 * resulting text with expected fragments. Most tests go through the fixture, which adds shapes and
 * materials to a scene, saves it with saveSceneFile under a name whose extension selects the
 * format, and returns the bytes read back. Preferences are built before each test and freed after
 * it, since options are changed through pointers into them. Fragments include tabs, spaces and
 * line ends, so a change of layout in a writer fails here too. Where possible an independent
 * reader, POV-Ray or Assimp, also takes the file.
 */
#include "Files/RenderExports.h"
#include "Files/SceneFileDispatch.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

int occurrences(const std::string& text, const std::string& piece)
{
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

class RenderExports : public ::testing::Test {
public:
    DispatchScene scene;
    TemporaryFolder folder;

    void SetUp() override { scene.application.buildPreferences(); }
    void TearDown() override { freePreferenceTree(scene.application); }

    Shape* addShape(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    // The material goes in through a one-element list because addMaterials takes an array. Tests
    // keep using the returned pointer to set a texture or assign the material to a face.
    Material* addMaterial(const char* name)
    {
        Material* m = new Material();
        m->name = name;
        GrowArray<Material*> list;
        list.append(m);
        scene.objects.addMaterials(list);
        return m;
    }
    std::string exported(const char* name, bool selectedOnly = false)
    {
        const std::string path = folder.file(name);
        GrowString reason;
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT cannot be used in a function that
        // returns a value. A failed save is recorded and the read still follows.
        EXPECT_TRUE(saveSceneFile(path.c_str(), scene.record, selectedOnly, &reason)) << reason.cStr();
        return readFileBytes(path);
    }
    // The option pointer is dereferenced unchecked, so group and item must name an existing
    // boolean option. The change lasts for the remaining exports of the same test.
    void setBool(int group, const char* item, bool on) { *scene.application.getBoolOptionPointer(group, item) = on; }
};

// ---- POV-Ray ----

TEST_F(RenderExports, povWritesAreaLightsWhenNoLightRemains)
{
    std::string pov = exported("empty.pov");
    EXPECT_EQ(occurrences(pov, "area_light"), 3);
    // An empty scene has no extent: the light sits at the origin and both area axes are multiplied
    // by 0.
    EXPECT_TRUE(contains(pov, "light_source {\n\t<0, 0, 0>\n\tcolor rgb .3\n\tarea_light\n\t<1, 0, 0>*0 <0, 0, 1>*0, 5, 5\n\tshadowless\n"));
    // A light that is not selected leaves the rig in place with selected-only.
    Light* light = makePointLight(Point3D(1, 2, 3));
    addShape(light);
    addShape(makeCubeShape(Point3D(0, 0, 0), 2.0f));
    // Neither the light nor the cube is selected, yet the three area lights are still written, one
    // of them now at <-4, 4, 3>.
    pov = exported("lights.pov", true);
    EXPECT_EQ(occurrences(pov, "area_light"), 3);
    EXPECT_TRUE(contains(pov, "\t<-4, 4,3>\n")) << pov;
    // Without the selection filter the point light itself is written, and that alone removes the
    // area lights.
    pov = exported("lights.pov", false);
    EXPECT_EQ(occurrences(pov, "area_light"), 0);
    EXPECT_TRUE(contains(pov, "light_source {\n\t<1, 2, 3>\n\tcolor rgb <"));
    EXPECT_TRUE(contains(pov, "\tfade_power 1\n"));
}

TEST_F(RenderExports, povMeshesHaveTwoTrianglesAQuadAndNormalsOnlyWhenSmooth)
{
    // Two quads in a row: 3 x 2 = 6 points, and 4 triangles once each quad is split.
    Shape* grid = addShape(makeGridShape(2, 1));
    grid->setShadingMode(0);
    std::string pov = exported("flat.pov");
    // No material in the scene: the default material alone, declared and listed.
    const std::string defaultId = Face::defaultMaterial->name.cStr();
    EXPECT_TRUE(contains(pov, "#declare " + defaultId + " =\ntexture{\n\tpigment {\n"));
    EXPECT_TRUE(contains(pov, "\ttexture_list {\n\t\t1,\n\t\ttexture { " + defaultId + " }\n\t\t}\n"));
    // Texture coordinates are not shared between triangles: 4 triangles with 3 corners each give
    // 12 entries, which the uv_indices below simply number from 0 to 11.
    EXPECT_TRUE(contains(pov, "\tuv_vectors {\n\t\t12,\n"));
    EXPECT_TRUE(contains(pov, "\tface_indices {\n\t\t4,\n"));
    EXPECT_TRUE(contains(pov, "\tuv_indices {\n\t\t4, \n\t\t<0, 1, 2>,\n\t\t<3, 4, 5>,\n\t\t<6, 7, 8>,\n\t\t<9, 10, 11>\n\t\t}\n"));
    EXPECT_FALSE(contains(pov, "normal_vectors"));
    EXPECT_FALSE(contains(pov, "normal_indices"));
    grid->setShadingMode(1);
    pov = exported("smooth.pov");
    // Smooth shading adds one normal for each of the 6 points, indexed by the same 4 triangles.
    EXPECT_TRUE(contains(pov, "\tnormal_vectors {\n\t\t6,\n"));
    EXPECT_TRUE(contains(pov, "\tnormal_indices {\n\t\t4,\n"));
}

TEST_F(RenderExports, povTexturesAndIdentifiersStayInPovsSyntax)
{
    addShape(makeCubeShape());
    struct Case {
        const char* name;
        const char* texture;
        const char* declared;
        const char* row;
    };
    // Characters that an identifier cannot hold become underscores and a leading digit gets an M
    // in front, so 1st "quoted" turns into M1st__quoted_. A repeated name gets a number. Texture
    // paths keep their spelling, but quotes and backslashes are escaped; an unrecognised extension
    // or an empty path falls back to a plain colour.
    const Case cases[] = {
        {"My Mat", "/tex/wood.jpg", "My_Mat", "\t\t\tjpeg \"/tex/wood.jpg\"\n"},
        {"Shouting", "/tex/WOOD.JPG", "Shouting", "\t\t\tjpeg \"/tex/WOOD.JPG\"\n"},
        {"1st \"quoted\"", "/tex/a\"b\\c.png", "M1st__quoted_", "\t\t\tpng \"/tex/a\\\"b\\\\c.png\"\n"},
        {"Unknown", "/tex/wood.xyz", "Unknown", "\t\tcolor rgb <"},
        {"My Mat", "", "My_Mat_2", "\t\tcolor rgb <"},
    };
    // Order matters here: the first "My Mat" keeps My_Mat and the last case, with the same name,
    // must become My_Mat_2.
    for (const Case& c : cases) {
        Material* m = addMaterial(c.name);
        m->textureFileName = c.texture;
    }
    std::string pov = exported("textures.pov");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The " =" after the name keeps My_Mat from matching My_Mat_2. The row is then searched
        // from this position on, so an earlier material cannot satisfy it.
        const std::size_t at = pov.find(std::string("#declare ") + c.declared + " =\n");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(pov.find(c.row, at), std::string::npos);
        EXPECT_TRUE(contains(pov, std::string("\t\ttexture { ") + c.declared + " }\n"));
    }
    // Switching the option off drops the declarations only; the mesh still refers to its textures
    // by the same identifiers.
    setBool(100006, "Include Materials", false);
    pov = exported("plain.pov");
    EXPECT_FALSE(contains(pov, "#declare"));
    EXPECT_TRUE(contains(pov, "\t\ttexture { My_Mat }\n"));

    // POV-Ray itself parses and renders the file with the hostile names (its colours: the
    // image files do not exist).
    setBool(100006, "Include Materials", true);
    for (Material* m : scene.objects.materials)
        m->textureFileName = "";
    const std::string path = folder.file("hostile.pov");
    exported("hostile.pov");
    const std::string command = "cd '" + folder.path + "' && povray +I'" + path + "' +O'" + folder.file("out.png") +
                                "' +W16 +H16 -D -V -GA +FN > '" + folder.file("povray.log") + "' 2>&1";
    // Rendering is optional: on a machine without povray the text checks above decide the test.
    // When it does run, its log becomes the failure message.
    if (std::system("command -v povray > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(command.c_str()), 0) << readFileBytes(folder.file("povray.log"));
    }
}

// ---- RIB ----

TEST_F(RenderExports, ribImageSizeFollowsTheOptionsOrTheWindow)
{
    std::string rib = exported("a.rib");
    EXPECT_TRUE(contains(rib, "version 3.2\nDisplay \"scene.tif\" \"framebuffer\" \"rgb\"\nFormat 800 600 1\n"));
    *scene.application.getIntOptionPointer(100005, "Render Width") = 0;
    // Only the width option is zeroed, yet the height comes from the window as well: one zero is
    // enough to switch both.
    scene.window.width = 321;
    scene.window.height = 123;
    rib = exported("b.rib");
    EXPECT_TRUE(contains(rib, "Format 321 123 1\n"));
}

TEST_F(RenderExports, ribCameraRotationsFollowTheViewDirection)
{
    struct Case {
        Point3D direction;
        const char* rotations;
    };
    // The turns bring the view direction to -z, and the Scale line before them mirrors it to +z,
    // where a RIB camera looks. For (1, 0, 0), 90 degrees about y gives (0, 0, -1), then (0, 0,
    // 1). Looking straight down needs the x turn instead. The -0 is matched as text.
    const Case cases[] = {
        {Point3D(0, 0, 1), "Rotate -0 1 0 0\nRotate -180 0 1 0\n"},
        {Point3D(-1, 0, 0), "Rotate -0 1 0 0\nRotate -90 0 1 0\n"},
        {Point3D(1, 0, 0), "Rotate -0 1 0 0\nRotate 90 0 1 0\n"},
        {Point3D(0, -1, 0), "Rotate 90 1 0 0\nRotate -90 0 1 0\n"},
    };
    Camera* camera = scene.display->perspectiveCamera;
    for (const Case& c : cases) {
        camera->eye.set(1, 2, 3);
        // The target lies one unit from the eye along the direction. The eye is off the origin so
        // that the Translate line, its negation, is tested too.
        camera->target.set(1 + c.direction.x, 2 + c.direction.y, 3 + c.direction.z);
        const std::string rib = exported("camera.rib");
        EXPECT_TRUE(contains(rib, std::string("Scale 1 1 -1\n") + c.rotations + "Translate -1 -2 -3\n\n")) << rib;
    }
}

TEST_F(RenderExports, ribLightsKeepTheirHandlesAndIntensity)
{
    std::string rib = exported("none.rib");
    EXPECT_TRUE(contains(rib, "LightSource \"ambientlight\" 0 \"lightcolor\" [1 1 1] \"intensity\" [.1]\n"
                              "LightSource \"distantlight\" 1 \"from\" [10 10 10] \"to\" [0 2 4] \"intensity\" [1]\n"));
    Light* lights[3];
    // Light i is expected under handle i + 2, after handles 0 and 1 seen in the export without
    // lights.
    for (int i = 0; i < 3; i++) {
        lights[i] = makePointLight(Point3D(float(i), 0, 0));
        lights[i]->linearAttenuation = 0.05f;
        addShape(lights[i]);
    }
    lights[2]->linearAttenuation = 0.0f;
    lights[0]->setSelected(true);
    lights[2]->setSelected(true);
    rib = exported("three.rib", true);
    // Light 1 is unselected, so handle 3 is missing while light 2 keeps handle 4: handles follow
    // the place in the scene, not the number of lights written.
    EXPECT_TRUE(contains(rib, "LightSource \"pointlight\" 2 \"from\" [0 0 0]"));
    EXPECT_FALSE(contains(rib, "LightSource \"pointlight\" 3 "));
    EXPECT_TRUE(contains(rib, "LightSource \"pointlight\" 4 \"from\" [2 0 0]"));
    // The value agrees with 5 / 0.05 = 100 for light 0.
    EXPECT_TRUE(contains(rib, "\"intensity\" [100] \n"));
    EXPECT_TRUE(contains(rib, "\"intensity\" [5] \n")); // no falloff: no infinite quotient
}

TEST_F(RenderExports, ribGeometryByMaterialAsPolygonsOrSubdivisionMesh)
{
    Shape* grid = addShape(makeGridShape(2, 1));
    grid->setShadingMode(0);
    Material* red = addMaterial("Red \"paint\"");
    grid->faces[1]->material = red;
    std::string rib = exported("flat.rib");
    // One face is red and the other keeps the default material, so the geometry comes in two
    // blocks, each holding one quad as two triangles.
    EXPECT_EQ(occurrences(rib, "Color ["), 2);
    EXPECT_TRUE(contains(rib, "Surface \"Red \\\"paint\\\"\"\n"));
    EXPECT_EQ(occurrences(rib, "ShadingInterpolation \"constant\"\n"), 2);
    EXPECT_EQ(occurrences(rib, "PointsPolygons [3 3 ] ["), 2);
    EXPECT_FALSE(contains(rib, "\"N\" ["));

    grid->edges[0]->setCreased(true);
    // ASSERT, because the counts below mean nothing unless the grid really is at level 2.
    ASSERT_TRUE(grid->subdivide());
    ASSERT_TRUE(grid->subdivide());
    ASSERT_EQ(grid->displayLevel(), 2);
    rib = exported("level.rib");
    // Each block lists a single four-cornered face: the coarse quad is written, not the faces of
    // level 2, and refining is left to the renderer.
    EXPECT_EQ(occurrences(rib, "SubdivisionMesh \"catmull-clark\" [4 ] ["), 2);
    // The numbers are pairs of integer and float argument counts: none for interpolateboundary,
    // then two vertex indices and one sharpness for crease. That sharpness is the 10 checked next.
    EXPECT_EQ(occurrences(rib, "[\"interpolateboundary\" \"crease\" ] [0 0 2 1 ] ["), 2);
    EXPECT_EQ(occurrences(rib, "] [10 ]\n"), 2);
    EXPECT_EQ(occurrences(rib, "ShadingInterpolation \"smooth\"\n"), 2);
    // With this option on, the expected output is polygons and no SubdivisionMesh request.
    setBool(100005, "Export Subdivision Mesh", true);
    rib = exported("triangles.rib");
    EXPECT_FALSE(contains(rib, "SubdivisionMesh"));
    EXPECT_GE(occurrences(rib, "PointsPolygons ["), 1);

    // A token check: brackets and quotes balance and every request is known.
    const std::set<std::string> requests = {"version", "Display", "Format", "Declare", "Imager", "PixelSamples",
                                            "Projection", "Orientation", "Scale", "Rotate", "Translate",
                                            "WorldBegin", "LightSource", "AttributeBegin", "Color", "Surface",
                                            "ShadingInterpolation", "PointsPolygons", "SubdivisionMesh",
                                            "AttributeEnd", "WorldEnd"};
    for (const std::string& text : {rib, exported("level-again.rib")}) {
        int depth = 0;
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); i++) {
            const char c = text[i];
            if (quoted) {
                // A backslash skips the character after it, so the escaped quotes in the red
                // material's name do not end the string. Brackets inside strings are not counted.
                if (c == '\\')
                    i++;
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"')
                quoted = true;
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            // Checked at every character, because "][" would also end at depth 0.
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
        EXPECT_FALSE(quoted);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string word = line.substr(0, line.find_first_of(" \t"));
            if (word.empty() || word[0] == '"' || word[0] == '[')
                continue; // a parameter list continues the request before it
            EXPECT_TRUE(requests.count(word)) << word;
        }
    }
}

// ---- COLLADA ----

TEST_F(RenderExports, colladaIdsAreUniqueAndImportersFindEveryGeometry)
{
    // Two shapes share a name and the third has no geometry and a name starting with a digit, so
    // ids must be made both unique and valid.
    Shape* a = addShape(makeCubeShape(Point3D(0, 0, 0), 0.5f));
    Shape* b = addShape(makeHoledGridShape());
    Shape* empty = addShape(new Shape());
    a->name = "Same";
    b->name = "Same";
    empty->name = "1 empty";
    const std::string path = folder.file("scene.dae");
    GrowString reason;
    ASSERT_TRUE(saveColladaFile(GrowString(path.c_str()), scene.record, &reason)) << reason.cStr();
    const std::string text = readFileBytes(path);
    EXPECT_TRUE(contains(text, "id=\"Same-geometry\""));
    EXPECT_TRUE(contains(text, "id=\"Same_2-geometry\""));
    EXPECT_TRUE(contains(text, "id=\"_1_empty-geometry\""));
    // A shape without points still gets its geometry element, with counts of zero.
    EXPECT_TRUE(contains(text, "<float_array id=\"_1_empty-geometry-position-array\" count=\"0\""));
    EXPECT_TRUE(contains(text, "<polylist count=\"0\">"));
    // The holed quad lists only its outer ring: 4 + 4 corners for two faces.
    const std::size_t holed = text.find("Same_2-geometry-vertex");
    // If the id was not found, holed is npos and both searches fail as well, so the next assertion
    // covers that case too.
    const std::size_t from = text.find("<vcount>", holed), to = text.find("</vcount>", holed);
    ASSERT_NE(from, std::string::npos);
    // 8 is the length of "<vcount>": the slice starts behind the tag and ends just before the
    // closing one.
    std::istringstream counts(text.substr(from + 8, to - from - 8));
    std::vector<int> corners;
    for (int n = 0; counts >> n;)
        corners.push_back(n);
    EXPECT_EQ(corners, (std::vector<int>{4, 4}));

    Assimp::Importer importer;
    // The importer owns the returned scene, so it must outlive every use of it. Flags of 0 ask for
    // no post-processing, which leaves quads as single faces.
    const aiScene* read = importer.ReadFile(path, 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    unsigned faces = 0;
    for (unsigned m = 0; m < read->mNumMeshes; m++)
        faces += read->mMeshes[m]->mNumFaces;
    // Six faces from the cube, two from the holed grid and none from the empty shape, summed over
    // however many meshes the importer makes.
    EXPECT_EQ(faces, 6u + 2u);

    EXPECT_FALSE(saveColladaFile(GrowString((folder.path + "/no/such/folder.dae").c_str()), scene.record));
}

} // namespace
