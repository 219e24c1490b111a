// Generate Normal Map, Generate Displacement Map and Export UVs To Image through the
// dispatcher: the file each asks for, what lands in it, what the status line says, the
// refusals, a cancelled dialog, a folder that does not exist, and the settings brought into
// range.
#include "Base/Image.h"
#include "Base/QtImageLoader.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"

#include "support/UVCommandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the normal map (58), displacement map (270) and UV export (295) commands and checks the
// image files and status lines they produce. SetUp installs a Qt image loader, makes a temporary
// folder and shrinks the bakes; TearDown undoes this. The settings are static and outlive a test,
// so a setting that a new test changes must also be saved and restored here. A test builds shapes,
// selects them and calls runSaving, which queues the dialog's answer, runs the command and reads
// the file back for pixel checks.
class MapImageCommands : public ::testing::Test, public UVCommandScene {
public:
    // Image keeps a pointer to this member while a test runs, so TearDown has to reinstall the
    // previous loader before the fixture is destroyed.
    qtImageLoader loader;
    ImageLoader* previousLoader = nullptr;
    std::string folder;
    // The settings the tests change, put back afterwards.
    int nw = SceneCommandManager::normalMapWidth, nh = SceneCommandManager::normalMapHeight;
    // These initialisers run when the fixture is constructed, before SetUp writes its small bake
    // sizes, so they hold the values from before the test.
    int ns = SceneCommandManager::normalMapSamples, swap = SceneCommandManager::normalMapSwap;
    bool ir = SceneCommandManager::normalMapInvertRed, ig = SceneCommandManager::normalMapInvertGreen;
    bool self = SceneCommandManager::normalMapRaytrace;
    float nl = SceneCommandManager::normalMapRayLength;
    int dw = SceneCommandManager::displacementMapWidth, dh = SceneCommandManager::displacementMapHeight;
    int ds = SceneCommandManager::displacementMapSamples;
    int ew = TextureProxy::imageExportWidth, eh = TextureProxy::imageExportHeight;
    // Arrays cannot be initialised from other arrays, so the two colours are copied in SetUp
    // instead.
    float bg[4], fg[4];

    void SetUp() override
    {
        previousLoader = Image::staticImageLoader;
        Image::setImageLoader(&loader);
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/tarn-maps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::copy(TextureProxy::imageExportBG, TextureProxy::imageExportBG + 4, bg);
        std::copy(TextureProxy::imageExportFG, TextureProxy::imageExportFG + 4, fg);
        // Small bakes: the checks read pixels, not quality.
        SceneCommandManager::normalMapWidth = SceneCommandManager::normalMapHeight = 32;
        SceneCommandManager::normalMapSamples = 1024;
        SceneCommandManager::displacementMapWidth = SceneCommandManager::displacementMapHeight = 32;
        SceneCommandManager::displacementMapSamples = 1024;
    }
    void TearDown() override
    {
        Image::setImageLoader(previousLoader);
        // rmdir removes a directory only when it is empty, so the files written by the test go
        // first.
        for (const std::string& name : files())
            std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
        SceneCommandManager::normalMapWidth = nw;
        SceneCommandManager::normalMapHeight = nh;
        SceneCommandManager::normalMapSamples = ns;
        SceneCommandManager::normalMapSwap = swap;
        SceneCommandManager::normalMapInvertRed = ir;
        SceneCommandManager::normalMapInvertGreen = ig;
        SceneCommandManager::normalMapRaytrace = self;
        SceneCommandManager::normalMapRayLength = nl;
        SceneCommandManager::displacementMapWidth = dw;
        SceneCommandManager::displacementMapHeight = dh;
        SceneCommandManager::displacementMapSamples = ds;
        TextureProxy::imageExportWidth = ew;
        TextureProxy::imageExportHeight = eh;
        std::copy(bg, bg + 4, TextureProxy::imageExportBG);
        std::copy(fg, fg + 4, TextureProxy::imageExportFG);
    }
    // Names starting with a dot are left out, which drops the "." and ".." entries that would
    // otherwise make an empty folder look filled. A folder that cannot be opened gives an empty
    // list.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    out.push_back(entry->d_name);
            closedir(dir);
        }
        return out;
    }
    // Runs the command answering the dialog with the file name in the folder; the image read
    // back (empty when none was written).
    Image runSaving(int id, const std::string& name)
    {
        // The answer has to be queued before the command runs, because the dialog is answered
        // during the run.
        scene.window.fileAnswers.push_back(folder + "/" + name);
        EXPECT_EQ(run(id), "");
        Image image;
        image.load(GrowString((folder + "/" + name).c_str()));
        return image;
    }
    // A cube with coordinates of its own, listed in the scene.
    Shape* addMappedCube(const char* name, float half = 0.5f)
    {
        Shape* cube = add(makeCubeShape(Point3D(0, 0, 0), half), name);
        addLayout(cube, ProxyProjectPerFace);
        return cube;
    }
    static const unsigned char* at(const Image& image, int x, int y)
    {
        // Rows follow each other without padding. With width 32 and 3 bytes per pixel, pixel (3,
        // 2) starts at byte (2 * 32 + 3) * 3 = 201. The cast makes the product use size_t instead
        // of int.
        return image.data + (size_t(y) * image.width + x) * image.bytesPerPixel;
    }
};

} // namespace

TEST_F(MapImageCommands, ExportWithDefaultsWritesAWhiteSquareWithGreyEdges)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    TextureProxy* proxy = addLayout(grid, ProxyProjectPerFace);
    selectInUV(proxy, 4, [] {});
    Image image = runSaving(295, "layout.png");
    ASSERT_TRUE(image.hasData());
    // The test sets no export size, so 512 is the default, and it stays so only while other tests
    // restore what they change.
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 512);
    // Each of the 262144 pixels falls into exactly one of the three counts. Requiring other to be
    // 0 means no blend of line and background is accepted, so smoothed lines would fail the test.
    int white = 0, grey = 0, other = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            const unsigned char* p = at(image, x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                white++;
            else if (p[0] == 127 && p[1] == 127 && p[2] == 127)
                grey++;
            else
                other++;
        }
    // More white than grey shows that the edges are lines on a background, and the lower bound on
    // grey shows that they were really drawn.
    EXPECT_GT(white, grey);
    EXPECT_GT(grey, 4 * 100);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(status(), "Saved the UV map to " + folder + "/layout.png");
    EXPECT_NE(std::find(scene.window.log.begin(), scene.window.log.end(), "save:Save UV Map:"),
              scene.window.log.end());
    EXPECT_EQ(steps(), 0);
}

TEST_F(MapImageCommands, ACancelledDialogWritesNothingAndAMissingFolderIsReported)
{
    Shape* cube = addMappedCube("Cube");
    // A level above the cage to bake the displacement against.
    cube->setDisplayLevel(1);
    selectObjects({cube});
    // No file answer is queued in this loop, which is how the scripted window plays a cancelled
    // dialog.
    for (int id : {295, 58, 270}) {
        scene.window.log.clear();
        ASSERT_EQ(run(id), "") << id;
        EXPECT_TRUE(files().empty()) << id;
        // This excludes just a status that begins with "Saved"; any other text would pass.
        EXPECT_EQ(status().rfind("Saved", 0), std::string::npos) << id;
    }
    for (int id : {295, 58, 270}) {
        scene.window.log.clear();
        // The subfolder is not created beforehand, so the path is well formed but writing to it
        // has to fail.
        const std::string path = folder + "/missing/map.png";
        scene.window.fileAnswers.push_back(path);
        ASSERT_EQ(run(id), "") << id;
        // The wording after this prefix differs between the three commands, so the path is looked
        // for separately.
        EXPECT_EQ(status().rfind("Could not save the ", 0), 0u) << id << " " << status();
        EXPECT_NE(status().find(path), std::string::npos) << id;
        // files() lists directories too, so a command that created the missing folder itself would
        // also be caught.
        EXPECT_TRUE(files().empty()) << id;
    }
}

TEST_F(MapImageCommands, BakesRefuseAnEmptySceneAndShapesWithoutLayouts)
{
    ASSERT_EQ(run(58), "");
    EXPECT_EQ(status(), "At least one object must be selected to generate a normal map");
    ASSERT_EQ(run(270), "");
    EXPECT_EQ(status(), "At least one object must be selected to generate a displacement map");
    // The light gets the commands past the first refusal, since there is now an object. It has no
    // UV layout, so the second refusal follows.
    add(makePointLight(Point3D(0, 1, 0)), "Light");
    ASSERT_EQ(run(58), "");
    EXPECT_EQ(status(), "None of the selected shapes have UV mapping to generate the normal map.  First use "
                        "Recreate UVs from the UVs/Materials menu.");
    ASSERT_EQ(run(270), "");
    EXPECT_EQ(status(), "None of the selected shapes have UV mapping to generate the displacement map.  First "
                        "use Recreate UVs from the UVs/Materials menu.");
    EXPECT_TRUE(scene.window.fileAnswers.empty());
}

TEST_F(MapImageCommands, AShapeWithoutAShownLayoutGetsOneAndIsBaked)
{
    // No UV view was ever shown: the bake brings the layouts up to date first.
    Shape* cube = add(makeCubeShape(), "Cube");
    addLayout(cube, ProxyProjectPerFace);
    // The layout is removed from the scene's list after the cube was mapped. A bake that trusted
    // the list as it stands would find nothing for the cube.
    scene.objects.deleteTextureProxies(scene.objects.textureProxies);
    selectObjects({cube});
    Image image = runSaving(58, "normals.png");
    ASSERT_TRUE(image.hasData());
    EXPECT_EQ(status(), "Saved the normal map to " + folder + "/normals.png");
}

TEST_F(MapImageCommands, NothingSelectedBakesOntoTheLastObjectFromTheOthers)
{
    // The two cubes share a centre, and half size 0.55 against 0.5 puts Detail just outside
    // Target, giving the bake a nearby surface to take detail from. Target is added second because
    // the last object is the one baked onto.
    addMappedCube("Detail", 0.55f);
    Shape* target = addMappedCube("Target");
    selectObjects({});
    Image image = runSaving(58, "normals.png");
    ASSERT_TRUE(image.hasData());
    EXPECT_EQ(image.width, 32);
    // The target's layout is painted: some pixel is not black.
    bool painted = false;
    // An image that was written but left wholly black would pass the size check, so one non-zero
    // channel is demanded somewhere.
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            painted = painted || at(image, x, y)[0] || at(image, x, y)[1] || at(image, x, y)[2];
    EXPECT_TRUE(painted);
    (void)target;
    // The selection is still empty here, so the displacement bake has to choose its target in the
    // same way.
    Image displacement = runSaving(270, "displacement.png");
    EXPECT_TRUE(displacement.hasData());
    EXPECT_EQ(status(), "Saved the displacement map to " + folder + "/displacement.png");
}

TEST_F(MapImageCommands, RaycastSelfOnASubdividedObjectBakes)
{
    Shape* cube = addMappedCube("Cube");
    cube->setDisplayLevel(1);
    // Guards the setup: if the displayed mesh were the cage itself, the bake below would not cover
    // the subdivided case.
    ASSERT_NE(cube->displayLevelMesh(), static_cast<InnerShape*>(cube));
    selectObjects({cube});
    SceneCommandManager::normalMapRaytrace = true;
    Image image = runSaving(58, "self.png");
    ASSERT_TRUE(image.hasData());
    EXPECT_EQ(status(), "Saved the normal map to " + folder + "/self.png");
}

TEST_F(MapImageCommands, ChannelOrderAndInversionRearrangeTheBakedPixels)
{
    Shape* cube = addMappedCube("Cube");
    selectObjects({cube});
    // The later bakes are compared with this one pixel by pixel and without tolerance, so repeated
    // bakes of the same cube must give identical results.
    const Image plain = runSaving(58, "plain.png");
    ASSERT_TRUE(plain.hasData());
    SceneCommandManager::normalMapSwap = 3; // GBR
    const Image gbr = runSaving(58, "gbr.png");
    // The order goes back to 0 so that the third bake differs from the first by the green
    // inversion alone.
    SceneCommandManager::normalMapSwap = 0;
    SceneCommandManager::normalMapInvertGreen = true;
    const Image inverted = runSaving(58, "inverted.png");
    ASSERT_TRUE(gbr.hasData());
    ASSERT_TRUE(inverted.hasData());
    int black = 0;
    for (int y = 0; y < plain.height; y++)
        for (int x = 0; x < plain.width; x++) {
            const unsigned char* p = at(plain, x, y);
            const unsigned char* q = at(gbr, x, y);
            const unsigned char* r = at(inverted, x, y);
            // Order 3 moves green, blue and red into the first, second and third channel: a baked
            // (10, 20, 30) comes out as (20, 30, 10).
            EXPECT_EQ(q[0], p[1]);
            EXPECT_EQ(q[1], p[2]);
            EXPECT_EQ(q[2], p[0]);
            // Pixels that no face covers stay black. Inverting them as well would turn the whole
            // background to green 255.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                black++;
                EXPECT_EQ(r[1], 0);
            } else {
                // Inversion works on the byte, so a green of 200 becomes 55.
                EXPECT_EQ(r[1], 255 - p[1]);
            }
        }
    // Without a black pixel the branch for uncovered pixels would not run, and its check would
    // pass unnoticed.
    EXPECT_GT(black, 0) << "the fixture has no uncovered pixel";
}

TEST_F(MapImageCommands, SettingsOutOfRangeAreBroughtIntoRange)
{
    Shape* cube = addMappedCube("Cube");
    selectObjects({cube});
    struct Case {
        int width, height, samples;
        float rayLength;
        int expectWidth, expectHeight;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sizes below 1 rise to 1, while small or odd sizes such as 3 by 2 are kept. For the sample
    // counts and ray lengths the requirement is just that the bake still delivers an image.
    const Case cases[] = {
        {0, -5, 0, nan, 1, 1},
        {3, 2, -100, -1.0f, 3, 2},
        {2, 4, std::numeric_limits<int>::max(), std::numeric_limits<float>::infinity(), 2, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SceneCommandManager::normalMapWidth = c.width;
        SceneCommandManager::normalMapHeight = c.height;
        SceneCommandManager::normalMapSamples = c.samples;
        SceneCommandManager::normalMapRayLength = c.rayLength;
        // The counter gives each case its own file name, so an image left by an earlier case
        // cannot be mistaken for this one.
        const Image image = runSaving(58, "n" + std::to_string(n++) + ".png");
        ASSERT_TRUE(image.hasData()) << status();
        EXPECT_EQ(image.width, c.expectWidth);
        EXPECT_EQ(image.height, c.expectHeight);
    }
    // Colours beyond 0-1 (and NaN) are clamped before they become bytes.
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    TextureProxy* proxy = addLayout(grid, ProxyProjectPerFace);
    selectInUV(proxy, 4, [] {});
    TextureProxy::imageExportWidth = 8;
    // Height 0 is raised to 1, so the exported image is a single row of 8 pixels.
    TextureProxy::imageExportHeight = 0;
    // After clamping, 7 becomes 255 while -3 and NaN become 0, so the background is pure red. The
    // line colour turns into pure green in the same way.
    const float background[4] = {7.0f, -3.0f, nan, 1.0f};
    const float line[4] = {nan, 2.0f, -1.0f, 1.0f};
    std::copy(background, background + 4, TextureProxy::imageExportBG);
    std::copy(line, line + 4, TextureProxy::imageExportFG);
    const Image layout = runSaving(295, "layout.png");
    ASSERT_TRUE(layout.hasData());
    EXPECT_EQ(layout.width, 8);
    EXPECT_EQ(layout.height, 1);
    for (int x = 0; x < layout.width; x++) {
        const unsigned char* p = at(layout, x, 0);
        const bool isBackground = p[0] == 255 && p[1] == 0 && p[2] == 0;
        const bool isLine = p[0] == 0 && p[1] == 255 && p[2] == 0;
        // The casts print the channels as numbers; an unsigned char would be streamed as a
        // character.
        EXPECT_TRUE(isBackground || isLine) << x << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}
