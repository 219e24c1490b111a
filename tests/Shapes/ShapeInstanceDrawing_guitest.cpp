// Drawing instances: the points land where worldPoint puts them, a hidden master shows
// through and stays hidden, and a live mirror follows its master.
#include "Shapes/ShapeInstance.h"

#include "Base/Vertex.h"

#include "ShapeGL.h"
#include "support/MeshFixtures.h"

#include <cmath>

namespace {

float distance3d(const FeedbackVertex& a, const Point3D& b) { return Point3D(a.x, a.y, a.z).distanceTo(b); }

// Every drawn line end lies on the world point of some master vertex, and every master
// vertex is drawn (one pixel of the view is 20/64).
void expectDrawnAtWorldPoints(const std::vector<FeedbackPrimitive>& drawn, const Shape& master,
                              const ShapeInstance& instance)
{
    std::vector<Point3D> world;
    for (const Vertex* v : master.vertices)
        world.push_back(instance.worldPoint(*v));
    std::vector<bool> seen(world.size(), false);
    int ends = 0;
    for (const auto& p : drawn) {
        if (p.token != GL_LINE_TOKEN && p.token != GL_LINE_RESET_TOKEN)
            continue;
        for (const FeedbackVertex& end : p.points) {
            ends++;
            float best = 1e9f;
            size_t at = 0;
            for (size_t k = 0; k < world.size(); k++)
                if (distance3d(end, world[k]) < best) {
                    best = distance3d(end, world[k]);
                    at = k;
                }
            EXPECT_LT(best, 0.01f) << end.x << "," << end.y;
            seen[at] = true;
        }
    }
    EXPECT_GT(ends, 0);
    for (size_t k = 0; k < seen.size(); k++)
        EXPECT_TRUE(seen[k]) << "vertex " << k;
}

void setWireframe(InnerShape& s) { s.modeFlags = uint16_t((s.modeFlags & ~(31 << 5)) | (ShadingWireframe << 5)); }

} // namespace

using ShapeInstanceDrawing = ShapeGL;

TEST_F(ShapeInstanceDrawing, MasterVerticesAreDrawnAtTheirWorldPoints)
{
    Shape master;
    buildCube(master, Point3D(0.5f, 1.0f, -0.5f), 1.0f);
    master.setPivotPosition(Point3D(1.0f, 0.5f, 0.0f));
    const float s = std::sqrt(0.5f);
    master.axisX().set(s, s, 0.0f);
    master.axisY().set(-s, s, 0.0f);
    master.axisZ().set(0.0f, 0.0f, 1.0f);
    float scale[16] = {2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1};
    ShapeInstance instance(&master, scale, Point3D(-2.0f, 1.0f, 0.5f), Point3D(0.0f, 0.0f, 1.0f),
                           Point3D(0.0f, 1.0f, 0.0f), Point3D(-1.0f, 0.0f, 0.0f));
    setWireframe(instance);
    const auto drawn = feedback([&] { instance.drawInstance(); });
    expectDrawnAtWorldPoints(drawn, master, instance);

    // The pick pass draws the same placement.
    const unsigned char id[3] = {10, 20, 30};
    const auto picked = feedback([&] { instance.drawWireId(id); });
    expectDrawnAtWorldPoints(picked, master, instance);
}

TEST_F(ShapeInstanceDrawing, HiddenMasterShowsThroughItsInstanceAndStaysHidden)
{
    Shape master;
    buildCube(master);
    master.refresh(true, true, 0);
    master.setHidden(true);
    master.setMode(ModeShowTextures, false);
    ShapeInstance instance(&master, false);
    instance.setMode(ModeShowTextures, true);
    const auto drawn = feedback([&] { instance.drawInstance(); });
    EXPECT_GT(countOf(drawn, GL_POLYGON_TOKEN), 0);
    EXPECT_TRUE(master.isHidden());
    EXPECT_FALSE(master.hasMode(ModeShowTextures));

    const unsigned char id[3] = {1, 2, 3};
    EXPECT_GT(countOf(feedback([&] { instance.drawObjectId(id); }), GL_POLYGON_TOKEN), 0);
    EXPECT_TRUE(master.isHidden());

    // A hidden instance draws and picks nothing.
    instance.setHidden(true);
    EXPECT_TRUE(feedback([&] { instance.drawInstance(); }).empty());
    EXPECT_TRUE(feedback([&] { instance.drawObjectId(id); }).empty());
}

TEST_F(ShapeInstanceDrawing, LiveMirrorFollowsItsMasterAtTheNextDraw)
{
    Shape shape;
    buildCube(shape);
    setWireframe(shape);
    shape.setInstanceMirror(true, 0);
    ShapeInstance* mirror = shape.instanceMirror;
    ASSERT_NE(nullptr, mirror);

    shape.setPivotPosition(Point3D(3.0f, 0.0f, 0.0f));
    const auto drawn = feedback([&] { mirror->drawInstance(); });
    EXPECT_EQ(3.0f, mirror->pivot().x);
    // Mirrored across x = 3: a cube on 0..1 lands on 5..6.
    for (const auto& p : drawn)
        for (const FeedbackVertex& v : p.points)
            EXPECT_TRUE(std::fabs(v.x - 5.0f) < 0.01f || std::fabs(v.x - 6.0f) < 0.01f) << v.x;
    expectDrawnAtWorldPoints(drawn, shape, *mirror);
    EXPECT_NEAR(5.0f, mirror->worldPoint(Point3D(1.0f, 0.0f, 0.0f)).x, 1e-5f);
}

// Every draw pass of a shape repeats itself on its mirror instance, and the id pass of the
// mirrored copy picks the shape; a hidden shape draws neither.
TEST_F(ShapeInstanceDrawing, ShapeDrawsAndPicksItsMirrorInstanceAfterItself)
{
    Shape shape;
    buildCube(shape);
    setWireframe(shape);
    shape.setPivotPosition(Point3D(3.0f, 0.0f, 0.0f));
    shape.setInstanceMirror(true, 0);
    ASSERT_NE(nullptr, shape.instanceMirror);

    auto sawMirroredHalf = [](const std::vector<FeedbackPrimitive>& drawn) {
        bool own = false, mirrored = false;
        for (const auto& p : drawn)
            for (const FeedbackVertex& v : p.points) {
                own = own || v.x < 1.01f;
                mirrored = mirrored || v.x > 4.99f;
            }
        return own && mirrored;
    };
    EXPECT_TRUE(sawMirroredHalf(feedback([&] { shape.drawObjectMode(); })));
    EXPECT_TRUE(sawMirroredHalf(feedback([&] { shape.drawEdgeMode(); })));
    const unsigned char id[3] = {9, 8, 7};
    EXPECT_TRUE(sawMirroredHalf(feedback([&] { shape.drawObjectId(id); })));

    shape.setHidden(true);
    EXPECT_TRUE(feedback([&] { shape.drawObjectMode(); }).empty());
    shape.setHidden(false);
    shape.setInstanceMirror(false, 0);
    EXPECT_FALSE(sawMirroredHalf(feedback([&] { shape.drawObjectMode(); })));
}

// The wire over a subdivided master follows the cage edges at the shown level (two halves
// for each of the cube's twelve edges), not every edge of the level mesh.
TEST_F(ShapeInstanceDrawing, WireOfASubdividedMasterIsItsLevelWire)
{
    Shape master;
    buildCube(master);
    ASSERT_TRUE(master.subdivide());
    ASSERT_EQ(1, master.displayLevel());
    ShapeInstance instance(&master, false);
    setWireframe(instance);
    const auto drawn = feedback([&] { instance.drawInstance(); });
    EXPECT_EQ(24, countOf(drawn, GL_LINE_TOKEN) + countOf(drawn, GL_LINE_RESET_TOKEN));
}
