// The snapping buffer rendered for real: component snapping puts the frame on a cube's
// corner; with snapping off the buffer keeps what it showed, and the next scene change
// with a style on shows the scene as it is then.
#include "Tools/SceneToolManager.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RenderedSnapping : public ::testing::Test {
protected:
    QGLWidget widget;
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    Shape* moving = nullptr;
    Shape* target = nullptr;

    void SetUp() override
    {
        widget.resize(800, 600);
        widget.show();
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        Face::createTessellator();
        moving = scene.addCube();
        target = scene.addCube();
        shift(target, Point3D(1.5f, 0.0f, 0.0f));
        scene.selectObject(moving);
        frame.captureStart();
    }
    void TearDown() override
    {
        scene.tools.snapBuffer->idRanges.clear();
        tools.snapExcludedFaces.clear();
        widget.doneCurrent();
    }

    static void shift(Shape* s, const Point3D& by)
    {
        for (Vertex* v : s->vertices)
            v->set(*v + by);
        s->refresh(true, true, -1);
    }
    // The target's corner nearest the eye on the right, top and front.
    Vertex* frontCorner(Shape* s)
    {
        Vertex* best = nullptr;
        for (Vertex* v : s->vertices)
            if (!best || v->x + v->y + v->z > best->x + best->y + best->z)
                best = v;
        return best;
    }
    void pixelOf(const Point3D& p, int* x, int* y)
    {
        const Point3D s = scene.display->currentViewport()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
};

} // namespace

TEST_F(RenderedSnapping, ComponentSnappingPutsTheFrameOnACornerOfTheOtherCube)
{
    SceneToolManager::snappingStyle = 2;
    tools.handleSceneChange();
    Vertex* corner = frontCorner(target);
    int x = 0, y = 0;
    pixelOf(*corner, &x, &y);
    // A few pixels off: the lookup searches around the cursor.
    tools.snapToComponent(x + 3, y - 2, Point3D(0, 0, 0));
    EXPECT_EQ(tools.snapHighlightElement, corner);
    EXPECT_FLOAT_EQ(frame.origin().x, corner->x);
    EXPECT_FLOAT_EQ(frame.origin().y, corner->y);
    EXPECT_FLOAT_EQ(frame.origin().z, corner->z);

    // The selected cube's own corners are no targets: they are not even in the buffer.
    frame.setOrigin(moving->pivot());
    frame.captureStart();
    Vertex* own = frontCorner(moving);
    pixelOf(*own, &x, &y);
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    scene.tools.snapBuffer->pickAt(x, y, &element, &mesh);
    EXPECT_NE(mesh, static_cast<InnerShape*>(moving));
}

TEST_F(RenderedSnapping, TheBufferStaysWhileOffAndFollowsTheSceneWhenOnAgain)
{
    SceneToolManager::snappingStyle = 3;
    tools.handleSceneChange();
    Vertex* corner = frontCorner(target);
    int x = 0, y = 0;
    pixelOf(*corner + Point3D(-0.2f, -0.2f, 0.0f), &x, &y);
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    ASSERT_NE(scene.tools.snapBuffer->pickAt(x, y, &element, &mesh), 0);
    EXPECT_EQ(mesh, static_cast<InnerShape*>(target));
    EXPECT_EQ(element->geometryType(), 3);

    // Off: the target moves away, the picture does not change.
    SceneToolManager::snappingStyle = 0;
    shift(target, Point3D(0.0f, 3.0f, 0.0f));
    tools.handleSceneChange();
    element = nullptr;
    EXPECT_NE(scene.tools.snapBuffer->pickAt(x, y, &element, &mesh), 0);

    // On again: the next scene change shows the target where it is now.
    SceneToolManager::snappingStyle = 3;
    tools.handleSceneChange();
    element = nullptr;
    EXPECT_EQ(scene.tools.snapBuffer->pickAt(x, y, &element, &mesh), 0);
}

TEST_F(RenderedSnapping, SurfaceSnappingPutsTheFrameOnTheFaceUnderTheCursor)
{
    SceneToolManager::snappingStyle = 3;
    tools.handleSceneChange();
    Vertex* corner = frontCorner(target);
    int x = 0, y = 0;
    // Inside the target's front face (z = its front).
    pixelOf(*corner + Point3D(-0.3f, -0.4f, 0.0f), &x, &y);
    tools.snapToSurfaceUnderCursor(x, y);
    EXPECT_NEAR(frame.origin().z, corner->z, 1e-4f);
}

// The picture was drawn before the camera moved: a snap at the corner's new place finds
// that corner, not what the old view showed there.
TEST_F(RenderedSnapping, ASnapAfterTheCameraMovedFindsTheCornerWhereItIsNow)
{
    SceneToolManager::snappingStyle = 2;
    tools.handleSceneChange();
    Vertex* corner = frontCorner(target);
    int x0 = 0, y0 = 0, x = 0, y = 0;
    pixelOf(*corner, &x0, &y0);
    scene.display->currentViewport()->camera->moveBy(Point3D(0.8f, 0.5f, 0.0f));
    pixelOf(*corner, &x, &y);
    ASSERT_GT(std::abs(x - x0) + std::abs(y - y0), 50) << "the camera moved (the snap looks 20 pixels around)";
    tools.snapToComponent(x, y, Point3D(0, 0, 0));
    EXPECT_EQ(tools.snapHighlightElement, corner);
    EXPECT_FLOAT_EQ(frame.origin().x, corner->x);
    EXPECT_FLOAT_EQ(frame.origin().y, corner->y);
    EXPECT_FLOAT_EQ(frame.origin().z, corner->z);
}
