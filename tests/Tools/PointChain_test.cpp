// The chain rules of the point-adding tools, on the dispatch scene's 800 x 600 view: the
// 8-pixel search, which point a click reuses, where the last point goes for each chain
// length, the frame's hand-off, and the vertex list a mesh operation gets from a chain.
#include "Tools/PointChain.h"

#include "Base/Vertex.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class PointChainTest : public ::testing::Test {
protected:
    DispatchScene scene;
    std::vector<Vertex*> made;

    ~PointChainTest() override
    {
        for (Vertex* v : made)
            v->recycle();
    }
    const Viewport& view() const { return *scene.display->currentViewport(); }
    // A vertex of the tool's own at the world point under the pixel, at the depth of the
    // origin.
    Vertex* pointAt(int x, int y)
    {
        Vertex* v = new Vertex(view().screenToWorld(Point3D(0, 0, 0), x, y));
        made.push_back(v);
        return v;
    }
    Vertex* pointAt(const Point3D& p)
    {
        Vertex* v = new Vertex(p);
        made.push_back(v);
        return v;
    }
    Point3D screen(const Point3D& p) const { return view().worldToScreen(p); }
};

TEST_F(PointChainTest, FindsTheFirstPointCloserThanEightPixels)
{
    GrowArray<Point3D*> points;
    points.append(pointAt(400, 300));
    points.append(pointAt(404, 300));
    points.append(pointAt(200, 100));
    struct Case {
        float x, y;
        int found; // index, or -1
    };
    // Offsets within and beyond the 8-pixel radius of (200, 100) (the projection lies within
    // a rounding of the pixel, so no case sits on the circle itself).
    const Case cases[] = {
        {200, 100, 2}, {207, 100, 2}, {200, 107, 2}, {205, 105, 2}, {209, 100, -1}, {200, 91, -1},
        {206, 107, -1},
        // Both near points are in reach: the first in chain order wins.
        {402, 300, 0}, {410, 300, 1}, {300, 300, -1},
    };
    for (const Case& c : cases) {
        Point3D* found = findPointNear(points, view(), int(c.x), int(c.y));
        if (c.found < 0)
            EXPECT_EQ(found, nullptr) << c.x << ", " << c.y;
        else
            EXPECT_EQ(found, points[c.found]) << c.x << ", " << c.y;
    }
    EXPECT_EQ(findPointNear(GrowArray<Point3D*>(), view(), 400, 300), nullptr);
}

TEST_F(PointChainTest, AClickReusesTheFirstPointOrAnyPointAsTheOptionsSay)
{
    GrowArray<Point3D*> points;
    points.append(pointAt(100, 100));
    points.append(pointAt(300, 100));
    EXPECT_EQ(pointToReuse(points, view(), 101, 100, false, true), points[0]);
    EXPECT_EQ(pointToReuse(points, view(), 301, 100, false, true), nullptr);
    EXPECT_EQ(pointToReuse(points, view(), 301, 100, true, false), points[1]);
    EXPECT_EQ(pointToReuse(points, view(), 101, 100, false, false), nullptr);
    EXPECT_EQ(pointToReuse(points, view(), 200, 100, true, true), nullptr);
}

TEST_F(PointChainTest, TheFirstPointLiesAtTheFrameDepthAndTheNextAtTheDepthOfTheOneBefore)
{
    const Point3D origin(0.3f, -0.2f, 0.4f);
    GrowArray<Point3D*> points;
    points.append(pointAt(Point3D(0, 0, 0)));
    Point3D target;
    ASSERT_TRUE(lastPointTarget(points, origin, view(), 250, 180, target));
    EXPECT_NEAR(screen(target).x, 250.0f, 0.05f);
    EXPECT_NEAR(screen(target).y, 180.0f, 0.05f);
    EXPECT_NEAR(screen(target).z, screen(origin).z, 1e-5f);

    // The second and third follow the depth of their predecessor, not of the frame.
    points[0]->set(Point3D(1.0f, 1.0f, -2.0f));
    for (int n = 2; n <= 3; n++) {
        points.append(pointAt(Point3D(0, 0, 0)));
        ASSERT_TRUE(lastPointTarget(points, origin, view(), 500, 350 + n, target));
        EXPECT_NEAR(screen(target).x, 500.0f, 0.05f);
        EXPECT_NEAR(screen(target).z, screen(*points[n - 2]).z, 1e-5f);
        points[n - 1]->set(target);
    }

    EXPECT_FALSE(lastPointTarget(GrowArray<Point3D*>(), origin, view(), 10, 10, target));
}

TEST_F(PointChainTest, FromTheFourthOnAPointStaysInThePlaneOfTheThreeBefore)
{
    GrowArray<Point3D*> points;
    points.append(pointAt(Point3D(0, 0, 0)));
    points.append(pointAt(Point3D(1, 0, 0.5f)));
    points.append(pointAt(Point3D(1, 1, 1.0f)));
    points.append(pointAt(Point3D(0, 0, 0)));
    const Point3D a = *points[0], b = *points[1], c = *points[2];
    const Point3D normal = Point3D::normalized(Point3D::cross(b - a, c - a));
    for (int x : {120, 400, 650})
        for (int y : {80, 300, 520}) {
            Point3D target;
            ASSERT_TRUE(lastPointTarget(points, Point3D(), view(), x, y, target));
            EXPECT_NEAR(Point3D::dot(normal, target - a), 0.0f, 1e-3f) << x << ", " << y;
            EXPECT_NEAR(screen(target).x, float(x), 0.1f);
            EXPECT_NEAR(screen(target).y, float(y), 0.1f);
        }

    // The fifth point takes the plane of points 1 to 3, not of the first three.
    points[3]->set(Point3D(0, 1, 3.0f));
    points.append(pointAt(Point3D(0, 0, 0)));
    const Point3D normal2 = Point3D::normalized(Point3D::cross(c - b, *points[3] - b));
    Point3D target;
    ASSERT_TRUE(lastPointTarget(points, Point3D(), view(), 300, 200, target));
    EXPECT_NEAR(Point3D::dot(normal2, target - b), 0.0f, 1e-3f);
}

TEST_F(PointChainTest, ARayParallelToThePlaneLeavesThePointAndThreePointsOnALineUseTheDepthBefore)
{
    const Viewport& vp = view();
    const Point3D near = vp.unproject(400, 300, 0.0f);
    const Point3D along = vp.unproject(400, 300, 1.0f) - near;
    // A plane the ray through (400, 300) runs parallel to, a little off the ray.
    Point3D side = Point3D::cross(along, Point3D(0, 1, 0));
    if (side.length() < 1e-3f)
        side = Point3D::cross(along, Point3D(1, 0, 0));
    side = Point3D::normalized(side);
    Point3D off = Point3D::normalized(Point3D::cross(along, side));
    const Point3D a = near + along * 0.5f + off * 0.3f;
    GrowArray<Point3D*> points;
    points.append(pointAt(a));
    points.append(pointAt(a + along * 0.2f));
    points.append(pointAt(a + side));
    points.append(pointAt(Point3D(7, 8, 9)));
    Point3D target(1, 2, 3);
    EXPECT_FALSE(lastPointTarget(points, Point3D(), vp, 400, 300, target));
    EXPECT_EQ(target.x, 1.0f);

    // Three points on a line span no plane: the depth of the point before.
    points[0]->set(Point3D(0, 0, 0));
    points[1]->set(Point3D(1, 0, 0));
    points[2]->set(Point3D(2, 0, 0));
    ASSERT_TRUE(lastPointTarget(points, Point3D(), vp, 200, 200, target));
    EXPECT_NEAR(screen(target).z, screen(*points[2]).z, 1e-5f);
    EXPECT_NEAR(screen(target).x, 200.0f, 0.05f);
}

TEST_F(PointChainTest, TheFrameTakesTheLastPointOrNothing)
{
    GrowArray<Point3D*> points;
    updateFrameSelection(&scene.tools, points, false);
    points.append(pointAt(Point3D(0, 0, 0)));
    points.append(pointAt(Point3D(2, 1, 0)));
    updateFrameSelection(&scene.tools, points, false);
    ShapeAdjuster* frame = scene.tools.shapeAdjuster;
    ASSERT_EQ(frame->movingPoints.count, 1);
    EXPECT_EQ(frame->movingPoints[0], points[1]);
    EXPECT_NEAR(frame->origin().x, 2.0f, 1e-5f);
    updateFrameSelection(&scene.tools, points, true);
    EXPECT_EQ(frame->movingPoints.count, 0);
}

TEST_F(PointChainTest, AChainForAMeshCopiesAnotherMeshsVerticesOnceAndAPolygonDropsRepeats)
{
    Shape* mesh = makeGridShape(1, 1);
    Shape* other = makeGridShape(1, 1);
    Vertex* own = mesh->vertices[0];
    Vertex* foreign = other->vertices[2];
    Vertex* created = pointAt(Point3D(5, 5, 0));
    GrowArray<Vertex*> createdPoints;
    createdPoints.append(created);

    // An edge chain: own, foreign, created, foreign again, own again (closing the loop).
    GrowArray<Point3D*> points;
    for (Vertex* v : {own, foreign, created, foreign, own})
        points.append(v);
    const int foreignTag = foreign->tag;
    GrowArray<Vertex*> copies;
    GrowArray<Vertex*> chain = chainForMesh(*mesh, points, createdPoints, false, copies);
    ASSERT_EQ(chain.count, 5);
    ASSERT_EQ(copies.count, 1);
    EXPECT_EQ(chain[0], own);
    EXPECT_EQ(chain[1], copies[0]);
    EXPECT_EQ(chain[2], created);
    EXPECT_EQ(chain[3], copies[0]);
    EXPECT_EQ(chain[4], own);
    EXPECT_NE(copies[0], foreign);
    EXPECT_NEAR(copies[0]->distanceTo(*foreign), 0.0f, 1e-7f);
    EXPECT_EQ(foreign->tag, foreignTag);

    // A polygon closed on its first point, with a vertex clicked twice in a row.
    GrowArray<Point3D*> ring;
    for (Vertex* v : {own, mesh->vertices[1], mesh->vertices[1], created, own})
        ring.append(v);
    GrowArray<Vertex*> noCopies;
    GrowArray<Vertex*> polygon = chainForMesh(*mesh, ring, createdPoints, true, noCopies);
    ASSERT_EQ(polygon.count, 3);
    EXPECT_EQ(polygon[0], own);
    EXPECT_EQ(polygon[1], mesh->vertices[1]);
    EXPECT_EQ(polygon[2], created);
    EXPECT_EQ(noCopies.count, 0);

    for (Vertex* v : copies)
        v->recycle();
    mesh->recycle();
    other->recycle();
}

TEST_F(PointChainTest, OnlyTheCreatedPointsNoMeshAdoptedGoBackToThePool)
{
    Shape* mesh = makeGridShape(1, 1);
    Vertex* adopted = new Vertex(0.5f, 0.5f, 0.0f);
    Vertex* dropped = new Vertex(0.7f, 0.5f, 0.0f);
    mesh->vertices.append(adopted);
    GrowArray<Vertex*> created;
    created.append(adopted);
    created.append(dropped);
    recycleUnadopted(mesh, created);
    EXPECT_EQ(created.count, 0);
    EXPECT_FALSE(elementIsRecycled(adopted));
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(dropped));
    }
    mesh->recycle();

    // Without a mesh every created point goes back.
    Vertex* loose = new Vertex(1, 2, 3);
    created.append(loose);
    recycleUnadopted(nullptr, created);
    EXPECT_EQ(created.count, 0);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(loose));
    }
}

} // namespace
