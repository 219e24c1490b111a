// Reference images in a real GL context: where the plane lies and which corner carries which
// texture coordinates, that a replaced plane goes back to its pool, that every failure
// leaves the camera's image as it was, and that a perspective image fills the view's height.
#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/QtImageLoader.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Shape.h"
#include "support/GLOffscreen.h"
#include "support/MeshAssertions.h"
#include "support/PointAssertions.h"

#include <QDir>
#include <QFile>
#include <QGLWidget>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One manager for the run, as in the program: its cameras are never destroyed.
SceneDisplayManager& manager()
{
    // The manager is built on the first call, which SetUp makes after the offscreen target is
    // ready. The tests share its cameras and layouts, so whatever a test changes there is still
    // changed for the next one.
    static SceneDisplayManager* m = new SceneDisplayManager;
    return *m;
}

// Gives a test a GL target, a Qt image loader and two image files on disk, and clears the shared
// manager's images before and after the test body.
class ReferenceImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader pointer is static and outlives the fixture. It is saved before the first
        // assertion, so TearDown restores the right one even when SetUp stops early; otherwise
        // Image would keep pointing at a destroyed member.
        previousLoader = Image::staticImageLoader;
        Image::setImageLoader(&loader);
        // The perspective test reads back exactly this 1000 x 400 area, so its pixel numbers
        // depend on this size.
        offscreen.reset(new GLOffscreen(widget, 1000, 400));
        ASSERT_TRUE(offscreen->isValid());
        ASSERT_TRUE(folder.isValid());
        wide = file("wide.png");
        tall = file("tall.png");
        // The two shapes give different aspects, 200 / 100 = 2 and 50 / 100 = 0.5, so a test can
        // tell which image a camera holds.
        writeImage(wide, 200, 100, Qt::red);
        writeImage(tall, 50, 100, Qt::green);
        manager().clearReferenceImages();
    }
    void TearDown() override
    {
        // Clearing comes before the offscreen target is released, so that any GL work it does
        // still has a target to run in.
        manager().clearReferenceImages();
        offscreen.reset();
        Image::setImageLoader(previousLoader);
    }

    // This joins the path without creating anything, which lets a test name a file that does not
    // exist.
    GrowString file(const char* name) const { return GrowString(QDir(folder.path()).filePath(name).toUtf8().constData()); }
    static void writeImage(const GrowString& path, int w, int h, Qt::GlobalColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // A failed save leaves just this helper, not SetUp. The fatal failure is still recorded,
        // and googletest then skips the test body.
        ASSERT_TRUE(image.save(QString::fromUtf8(path.cStr())));
    }
    // The plane's vertex i in creation order.
    static Point3D corner(const Camera* c, int i) { return *c->referencePlane->vertices[i]; }
    // The texture coordinates the face gives vertex i.
    static std::pair<float, float> uvOf(const Camera* c, int i)
    {
        // Texture coordinates belong to the face's corners, whose order is the reverse of the
        // vertices'. The corner is therefore found by vertex pointer: vertex 0 of a default plane
        // turns up at k = 3.
        const Face* face = c->referencePlane->faces[0];
        for (int k = 0; k < face->corners.count; k++)
            if (face->corners[k].vertex == c->referencePlane->vertices[i])
                return {face->corners[k].u, face->corners[k].v};
        // A non-fatal failure lets the caller go on; -1 lies outside the coordinates these tests
        // expect, so the comparison fails as well.
        ADD_FAILURE() << "vertex " << i << " is no corner";
        return {-1, -1};
    }

    qtImageLoader loader;
    ImageLoader* previousLoader = nullptr;
    QGLWidget widget;
    // The target is made from the widget, so it is declared after it and would be destroyed before
    // it even without the reset in TearDown.
    std::unique_ptr<GLOffscreen> offscreen;
    QTemporaryDir folder;
    GrowString wide, tall;
};

} // namespace

TEST_F(ReferenceImages, FrontImageLiesThroughTheOriginFacingTheCamera)
{
    SceneDisplayManager& m = manager();
    // Kind 2 addresses the front camera. The two null pointers ask for the default placement and
    // the default texture coordinates.
    m.setReferenceImage(2, wide, nullptr, nullptr);
    Camera* front = m.frontCamera;
    ASSERT_NE(front->referencePlane, nullptr);
    ASSERT_NE(front->referenceMaterial, nullptr);
    Shape* plane = front->referencePlane;
    EXPECT_MESH_VALID(*plane);
    ASSERT_EQ(plane->vertices.count, 4);
    ASSERT_EQ(plane->faces.count, 1);
    EXPECT_EQ(plane->edges.count, 4);

    // 200 x 100: 20 wide, 10 high, bottom-left, top-left, top-right, bottom-right.
    const P3 expected[4] = {{-10, -5, 0}, {-10, 5, 0}, {10, 5, 0}, {10, -5, 0}};
    // These pair with the vertices in creation order: u grows to the right and v upwards, so the
    // image's bottom-left is (0, 0).
    const std::pair<float, float> uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; i++) {
        expectPoint(corner(front, i), expected[i], 1e-4f);
        EXPECT_EQ(uvOf(front, i), uvs[i]) << i;
    }
    // Reversed: corners 3, 2, 1, 0, so the face looks at the eye on +z.
    Face* face = plane->faces[0];
    EXPECT_EQ(face->corners[0].vertex, plane->vertices[3]);
    EXPECT_EQ(face->corners[3].vertex, plane->vertices[0]);
    // Seen from +z, the corners run (10, -5), (10, 5), (-10, 5), (-10, -5), which is
    // counter-clockwise, so the right-hand rule gives a normal along +z.
    expectPoint(face->normal, 0, 0, 1, 1e-5f);
    expectPoint(plane->pivot(), 0, 0, 0, 1e-5f);

    EXPECT_EQ(face->material, front->referenceMaterial);
    EXPECT_TRUE(front->referenceMaterial->hasTexture());
    EXPECT_FLOAT_EQ(front->referenceMaterial->aspect, 2.0f);
    float rgb[3];
    front->referenceMaterial->getDiffuse(rgb);
    // The sum of 3 is what white gives, 1 + 1 + 1, so the diffuse colour does not tint the
    // texture.
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3.0f);

    // Only the cameras of that kind take it.
    for (int i = 0; i < m.cameras.count; i++)
        if (m.cameras[i] != front) {
            EXPECT_EQ(m.cameras[i]->referencePlane, nullptr) << m.cameras[i]->name.cStr();
        }
}

TEST_F(ReferenceImages, TopImageLiesInTheGroundPlaneWithItsTopAwayFromTheViewer)
{
    // The camera's own method reports success as a bool, so the result can be checked here without
    // going through the manager.
    ASSERT_TRUE(manager().topCamera->setReferenceImage(wide, nullptr, nullptr));
    const Camera* top = manager().topCamera;
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(corner(top, i).y, 0.0f, 1e-5f) << i;
    }
    // Vertices 1 and 2 are the image's top edge. The image is 10 units high and centred, so that
    // edge lies half of it, 5 units, towards -z.
    EXPECT_NEAR(corner(top, 1).z, -5.0f, 1e-5f);
    EXPECT_NEAR(corner(top, 2).z, -5.0f, 1e-5f);
    EXPECT_NEAR(corner(top, 0).x, -10.0f, 1e-5f);
    expectPoint(top->referencePlane->faces[0]->normal, 0, 1, 0, 1e-5f);
}

TEST_F(ReferenceImages, GivenCornersAndCoordinatesAreReadBeforeTheReversal)
{
    SceneDisplayManager& m = manager();
    // Three floats for a vertex, all at x = 0. They form a quad 2 high and 3 deep that is not
    // centred, so it cannot be mistaken for the default plane.
    const float corners[12] = {0, 0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3};
    // Eight different values, so a swapped or reversed pair would show up.
    const float uvs[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    m.setReferenceImage(0, tall, corners, uvs);
    const Camera* left = m.leftCamera;
    ASSERT_NE(left->referencePlane, nullptr);
    // The left and right cameras look along the same axis from opposite sides, yet kind 0 must
    // reach just the left one.
    EXPECT_EQ(m.rightCamera->referencePlane, nullptr);
    EXPECT_MESH_VALID(*left->referencePlane);
    for (int i = 0; i < 4; i++) {
        // Vertex i takes corners 3i to 3i + 2 and coordinates 2i and 2i + 1. Vertex 2, for
        // example, must be (0, 2, 3) with (0.5, 0.6), although the face lists it in reverse order.
        expectPoint(corner(left, i), corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
        EXPECT_EQ(uvOf(left, i), std::make_pair(uvs[2 * i], uvs[2 * i + 1])) << i;
    }
    // The aspect comes from the image's pixels, 50 / 100, and not from the 3 x 2 quad it is
    // stretched over.
    EXPECT_FLOAT_EQ(left->referenceMaterial->aspect, 0.5f);

    // The perspective camera places its own plane: given corners are not used.
    m.setReferenceImage(7, wide, corners, uvs);
    const Camera* persp = m.perspectiveCamera;
    ASSERT_NE(persp->referencePlane, nullptr);
    // The given coordinates are ignored too: vertex 1 has the default (0, 1) and not the (0.3,
    // 0.4) passed in.
    EXPECT_EQ(uvOf(persp, 1), std::make_pair(0.0f, 1.0f));
    // Vertices 0 and 2 are opposite corners, so their sum is zero exactly when their midpoint is
    // the origin.
    EXPECT_NEAR((corner(persp, 0) + corner(persp, 2)).length(), 0.0f, 1e-4f); // centred on the origin
    expectPoint(corner(persp, 1) - corner(persp, 0), 0, 10, 0, 1e-4f);
}

TEST_F(ReferenceImages, ASecondImageReplacesPlaneAndMaterial)
{
    Camera* front = manager().frontCamera;
    ASSERT_TRUE(front->setReferenceImage(wide, nullptr, nullptr));
    Shape* first = front->referencePlane;
    Vertex* firstVertex = first->vertices[0];
    // Both counts are taken with the first image in place. Equal counts after the replacement mean
    // that the new plane's elements were balanced by the old plane's return.
    const size_t shapesInUse = Shape::shapePool.inUseCount();
    const size_t verticesInUse = Vertex::vertexPool.inUseCount();

    ASSERT_TRUE(front->setReferenceImage(tall, nullptr, nullptr));
    // A different address is what results when the new plane is made while the first one is still
    // in use.
    EXPECT_NE(front->referencePlane, first);
    EXPECT_EQ(front->referencePlane->faces[0]->material, front->referenceMaterial);
    EXPECT_FLOAT_EQ(front->referenceMaterial->aspect, 0.5f);
    // The tall image keeps the height of 10 and is 10 x 0.5 = 5 wide, so the bottom-right vertex
    // sits at x = 2.5.
    EXPECT_NEAR(corner(front, 3).x, 2.5f, 1e-5f);
    // The first plane and its vertices went back: as many are in use as before.
    EXPECT_EQ(Shape::shapePool.inUseCount(), shapesInUse);
    EXPECT_EQ(Vertex::vertexPool.inUseCount(), verticesInUse);
    // The old pointers refer to returned elements, so they are examined just where the helper says
    // that recycling can be detected.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(first));
        EXPECT_TRUE(elementIsRecycled(firstVertex));
    }
}

TEST_F(ReferenceImages, AFailureLeavesTheImageAsItWas)
{
    SceneDisplayManager& m = manager();
    Camera* front = m.frontCamera;
    ASSERT_TRUE(front->setReferenceImage(wide, nullptr, nullptr));
    Shape* plane = front->referencePlane;
    Material* material = front->referenceMaterial;
    // The id is kept as well as the material pointer, because a failed load could leave the
    // material in place but swap its texture.
    const unsigned texture = material->textureId;

    GrowString empty = file("empty.png");
    {
        // Opening for writing creates the file, and the end of this scope closes it at zero bytes
        // before it is loaded.
        QFile f(QString::fromUtf8(empty.cStr()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GrowString subfolder = file("folder.png");
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.png"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float nanCorners[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    // Index 7 is the y of vertex 2, so a check of the first vertex alone would miss it.
    nanCorners[7] = nan;
    float infUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    // Index 4 is the u of vertex 2.
    infUVs[4] = inf;

    // Each case spoils one thing. The NaN, infinity and kind cases use the readable tall image, so
    // the file cannot be the reason they fail.
    struct Case {
        const char* what;
        int kind;
        GrowString name;
        const float* corners;
        const float* uvs;
    } cases[] = {
        {"missing file", 2, file("missing.png"), nullptr, nullptr},
        {"a folder", 2, subfolder, nullptr, nullptr},
        {"an empty file", 2, empty, nullptr, nullptr},
        {"NaN corner", 2, tall, nanCorners, nullptr},
        {"infinite texture coordinate", 2, tall, nullptr, infUVs},
        {"kind 10", 10, tall, nullptr, nullptr},
        {"kind -1", -1, tall, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared after the call, this shows that a failing case does not take a shape from the
        // pool and keep it.
        const int shapesFree = Shape::shapePool.freeCount();
        m.setReferenceImage(c.kind, c.name, c.corners, c.uvs);
        // The manager's call gives no result to test, so the camera is asked directly. The bad
        // kinds are left out because the camera does not see the kind and would accept the tall
        // image.
        if (c.kind == 2) {
            EXPECT_FALSE(front->setReferenceImage(c.name, c.corners, c.uvs));
        }
        EXPECT_EQ(front->referencePlane, plane);
        EXPECT_EQ(front->referenceMaterial, material);
        EXPECT_EQ(material->textureId, texture);
        // An unchanged id does not prove that the texture survived, so GL is asked whether it
        // still exists.
        EXPECT_TRUE(glIsTexture(texture));
        EXPECT_FLOAT_EQ(material->aspect, 2.0f);
        EXPECT_EQ(plane->faces[0]->material, material);
        expectPoint(corner(front, 0), -10, -5, 0, 1e-4f);
        EXPECT_MESH_VALID(*plane);
        EXPECT_EQ(Shape::shapePool.freeCount(), shapesFree);
        for (int i = 0; i < m.cameras.count; i++)
            if (m.cameras[i] != front) {
                EXPECT_EQ(m.cameras[i]->referencePlane, nullptr) << m.cameras[i]->name.cStr();
            }
    }
}

TEST_F(ReferenceImages, DeleteActsOnTheCurrentViewportAndClearOnEveryCamera)
{
    SceneDisplayManager& m = manager();
    // The delete call works on the current viewport, so the test first makes the single layout
    // current and puts a known camera in its viewport 0.
    m.currentLayout = m.singleLayout;
    m.currentLayoutId = 0;
    m.singleLayout->viewports[0]->camera = m.frontCamera;
    m.setReferenceImage(2, wide, nullptr, nullptr);
    m.setReferenceImage(4, wide, nullptr, nullptr);
    Shape* frontPlane = m.frontCamera->referencePlane;
    ASSERT_NE(frontPlane, nullptr);

    // A camera without an image: nothing happens.
    m.singleLayout->viewports[0]->camera = m.backCamera;
    // The front camera has an image but is not in the viewport, so its plane has to survive this
    // call.
    m.deleteReferenceImage();
    EXPECT_EQ(m.frontCamera->referencePlane, frontPlane);

    m.singleLayout->viewports[0]->camera = m.frontCamera;
    m.deleteReferenceImage();
    EXPECT_EQ(m.frontCamera->referencePlane, nullptr);
    EXPECT_EQ(m.frontCamera->referenceMaterial, nullptr);
    // The top camera got the same file through kind 4 and keeps its plane, so deletion is by
    // camera and not by image.
    EXPECT_NE(m.topCamera->referencePlane, nullptr);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(frontPlane));
    }

    m.clearReferenceImages();
    for (int i = 0; i < m.cameras.count; i++) {
        EXPECT_EQ(m.cameras[i]->referencePlane, nullptr);
        EXPECT_EQ(m.cameras[i]->referenceMaterial, nullptr);
    }
    // The layout belongs to the shared manager, so viewport 0 gets the perspective camera for the
    // tests that follow.
    m.singleLayout->viewports[0]->camera = m.perspectiveCamera;
}

TEST_F(ReferenceImages, PerspectiveImageFillsTheViewHeightAtItsAspect)
{
    // Aspect 2 in a 1000 x 400 view: 800 pixels wide, centred, so pixels 100 to 900.
    SceneDisplayManager& m = manager();
    m.setReferenceImage(7, wide, nullptr, nullptr);
    Camera* persp = m.perspectiveCamera;
    ASSERT_NE(persp->referencePlane, nullptr);
    // The range 0 to 100 both ways makes the viewport cover the whole target once it is resized to
    // 1000 x 400.
    Viewport vp(persp, 0, 100, 0, 100);
    vp.resize(1000, 400);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vp.apply();
    // With lighting and culling off and a white colour, the pixels read back depend on the texture
    // and not on lights or on the plane's facing.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glColor3f(1, 1, 1);
    vp.drawReferenceImage();
    glDepthMask(GL_TRUE);
    glFinish();

    std::vector<unsigned char> pixels(1000 * 400 * 4);
    // A row is 1000 x 4 = 4000 bytes, a multiple of 4, so no padding is added and the index (y *
    // 1000 + x) * 4 is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, 1000, 400, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto lit = [&](int x, int y) {
        const unsigned char* p = &pixels[(y * 1000 + x) * 4];
        // The black background sums to 0 and pure red to 255, so 60 separates them with room for
        // filtering.
        return p[0] + p[1] + p[2] > 60;
    };
    // GL returns the bottom row first, so these rows lie near the bottom, in the middle and near
    // the top.
    for (int y : {2, 200, 397}) {
        for (int x = 0; x < 1000; x++) {
            // Two pixels either side of the edges at 100 and 900 are left unchecked, since
            // rounding and filtering may decide them either way.
            if (x < 98 || x > 902) {
                EXPECT_FALSE(lit(x, y)) << x << "," << y;
            } else if (x > 102 && x < 898) {
                EXPECT_TRUE(lit(x, y)) << x << "," << y;
            }
        }
    }
    // The full height.
    for (int y = 0; y < 400; y++) {
        // No margin is allowed here: rows 0 and 399 must be covered too.
        EXPECT_TRUE(lit(500, y)) << y;
    }
    // The image is red, and texturing shows it.
    const unsigned char* centre = &pixels[(200 * 1000 + 500) * 4];
    EXPECT_GT(centre[0], 200);
    // A plane drawn without its texture would be white and pass the test for red, so low green is
    // needed to rule that out.
    EXPECT_LT(centre[1], 60);
}

