// Element picking through the display manager on a real GL context: clicks after a
// re-render give element then shape, component modes pick only selected objects, hidden
// objects never; through picks (GL names) return front and back faces, nothing in multi
// mode, and every edge of a box over a large grid.
#include "Managers/SceneDisplayManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Managers/Camera.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Shape.h"
#include "support/SceneFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

const int W = 640, H = 480;

// One manager for the whole run, as in the program.
SceneDisplayManager& displayManager()
{
    static SceneDisplayManager* manager = new SceneDisplayManager;
    return *manager;
}

Point3D faceCentroid(const Face* face)
{
    Point3D sum(0, 0, 0);
    for (int k = 0; k < face->corners.count; k++)
        sum = sum + *face->corners.data[k].vertex;
    return sum * (1.0f / float(face->corners.count));
}

Face* faceToward(Shape* shape, const Point3D& direction)
{
    for (Face* face : shape->faces) {
        const Point3D& a = *face->corners.data[0].vertex;
        const Point3D& b = *face->corners.data[1].vertex;
        const Point3D& c = *face->corners.data[2].vertex;
        if (Point3D::dot(Point3D::cross(b - a, c - a).normalized(), direction) > 0.9f)
            return face;
    }
    return nullptr;
}

class ElementPicking : public ::testing::Test {
protected:
    QGLWidget widget;
    SceneFixture scene;
    SceneDisplayManager& dm = displayManager();
    std::unique_ptr<Camera> camera;
    Camera* savedCamera = nullptr;
    Shape* cube = nullptr;

    void SetUp() override
    {
        widget.resize(W, H);
        widget.show();
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        glDrawBuffer(GL_BACK);
        Face::createTessellator();
        scene.record.displayManager = &dm;
        dm.managers = &scene.record;
        dm.setViewLayout(0, true);
        dm.resize(W, H);
        savedCamera = dm.currentViewport()->camera;
        // Looking straight down -z at the front face of a cube at the origin.
        lookFrom(Point3D(0, 0, 6), 1, 40);
        cube = makeCubeShape(Point3D(0, 0, 0), 1.0f);
        scene.objects.addShape(cube);
    }

    void TearDown() override
    {
        dm.currentViewport()->camera = savedCamera;
        dm.managers = nullptr;
        scene.selection.selectedObjects.clear();
        scene.objects.clearScene();
    }

    void lookFrom(const Point3D& eye, int projection, double sizeValue)
    {
        Point3D target(eye.x, eye.y, 0);
        camera.reset(new Camera(Vertex(eye), Vertex(target), Vertex(0, 1, 0), projection, false, sizeValue,
                                sizeValue, nullptr, GrowString("View"), 7));
        dm.currentViewport()->camera = camera.get();
    }

    void select(Shape* object, int mode)
    {
        scene.selection.selectionMode = mode;
        object->setSelected(true);
        scene.selection.selectedObjects.append(object);
    }

    void pixelOf(const Point3D& p, int* x, int* y) const
    {
        Point3D s = dm.currentViewport()->worldToScreen(p);
        *x = int(s.x);
        *y = int(s.y);
    }

    GrowArray<Geometry*> click(const Point3D& at)
    {
        int x, y;
        pixelOf(at, &x, &y);
        GrowArray<Geometry*> out;
        dm.pickElements(x, y, x, y, out, false, true);
        return out;
    }
};

} // namespace

TEST_F(ElementPicking, AClickOnAFaceGivesFaceThenShapeAndAMissNothing)
{
    select(cube, 2);
    Face* front = faceToward(cube, Point3D(0, 0, 1));
    ASSERT_NE(front, nullptr);
    GrowArray<Geometry*> out = click(faceCentroid(front));
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out[0], front);
    EXPECT_EQ(out[1], cube);

    GrowArray<Geometry*> miss;
    dm.pickElements(3, 3, 3, 3, miss, false, true);
    EXPECT_EQ(miss.count, 0);
}

// A scene change only marks the picture; the next pick renders it from the scene as it is
// then, so a change of mode or visibility after the mark is what the pick sees.
TEST_F(ElementPicking, AScenePickAfterAChangeFindsTheSceneAsItIsThen)
{
    select(cube, 2);
    Face* front = faceToward(cube, Point3D(0, 0, 1));
    int x, y;
    pixelOf(faceCentroid(front), &x, &y);

    dm.handleSceneChange();
    EXPECT_TRUE(dm.pickBuffer->stale);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    dm.pickAt(x, y, &element, &shape);
    EXPECT_FALSE(dm.pickBuffer->stale);
    EXPECT_EQ(element, front);
    EXPECT_EQ(shape, cube);

    // Two changes before one pick: the second one's scene is what is picked.
    dm.handleSceneChange();
    scene.selection.selectionMode = 4;
    dm.handleSceneChange();
    element = nullptr;
    shape = nullptr;
    dm.pickAt(x, y, &element, &shape);
    EXPECT_EQ(shape, cube);
    EXPECT_EQ(element, cube) << "object mode picks the object";

    cube->setHidden(true);
    dm.handleSceneChange();
    element = nullptr;
    shape = nullptr;
    EXPECT_EQ(dm.pickNear(x, y, 5, &element, &shape, -1), 0);
    EXPECT_EQ(shape, nullptr);
}

TEST_F(ElementPicking, ComponentModesWithNothingSelectedFindNothing)
{
    Face* front = faceToward(cube, Point3D(0, 0, 1));
    for (int mode : {0, 1, 2, 3}) {
        scene.selection.selectionMode = mode;
        GrowArray<Geometry*> out = click(faceCentroid(front));
        EXPECT_EQ(out.count, 0) << "mode " << mode;
        Geometry* element = nullptr;
        InnerShape* shape = nullptr;
        int x, y;
        pixelOf(faceCentroid(front), &x, &y);
        EXPECT_EQ(dm.pickNear(x, y, 5, &element, &shape, -1), 0) << "mode " << mode;
    }
}

TEST_F(ElementPicking, ObjectModePicksVisibleObjectsOnly)
{
    scene.selection.selectionMode = 4;
    Face* front = faceToward(cube, Point3D(0, 0, 1));
    GrowArray<Geometry*> out = click(faceCentroid(front));
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out[0], cube);
    EXPECT_EQ(out[1], cube);

    cube->setHidden(true);
    EXPECT_EQ(click(faceCentroid(front)).count, 0);
    GrowArray<Geometry*> through;
    int x, y;
    pixelOf(faceCentroid(front), &x, &y);
    dm.pickElements(x - 2, y - 2, x + 2, y + 2, through, true, false);
    EXPECT_EQ(through.count, 0);
}

TEST_F(ElementPicking, AThroughPickReturnsFrontAndBackFaces)
{
    select(cube, 2);
    Face* front = faceToward(cube, Point3D(0, 0, 1));
    Face* back = faceToward(cube, Point3D(0, 0, -1));
    int x, y;
    pixelOf(faceCentroid(front), &x, &y);
    GrowArray<Geometry*> out;
    dm.pickElements(x, y, x, y, out, true, false);
    std::set<Geometry*> found(out.data, out.data + out.count);
    EXPECT_EQ(found, (std::set<Geometry*>{front, back}));

    // The colour-id pick of the same point sees only the front.
    GrowArray<Geometry*> visible = click(faceCentroid(front));
    ASSERT_EQ(visible.count, 2);
    EXPECT_EQ(visible[0], front);

    out.clear();
    scene.selection.selectionMode = 3;
    dm.pickElements(x - 3, y - 3, x + 3, y + 3, out, true, false);
    EXPECT_EQ(out.count, 0);
}

TEST_F(ElementPicking, AThroughBoxOverALargeGridReturnsEveryEdge)
{
    scene.objects.clearScene();
    // 316 x 316 quads: 200,344 edges, far more hit records than the first buffer holds.
    Shape* grid = makeGridShape(316, 316);
    scene.objects.addShape(grid);
    select(grid, 1);
    lookFrom(Point3D(158, 158, 100), 0, 200);
    const int initialSize = dm.glSelectBufferSize;
    GrowArray<Geometry*> out;
    dm.pickElements(0, 0, W, H, out, true, false);
    std::set<Geometry*> found(out.data, out.data + out.count);
    std::set<Geometry*> expected(grid->edges.data, grid->edges.data + grid->edges.count);
    EXPECT_EQ(expected.size(), 200344u);
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected);
    EXPECT_GE(dm.glSelectBufferSize, initialSize);
}
