/*
 * Checks the shapes made by turning a profile round an axis (Lathe) or pushing it along a
 * direction (StraightExtrude). Profiles are either chains of loose edges, which give only side
 * faces unless caps are asked for, or meshes with faces, which also give end caps when extruded.
 * The tests fix the numbering of vertices and faces, which way the faces look, and that the
 * profile's index fields equal its list positions afterwards.
 */
#include "Shapes/LatheExtrude.h"

#include "PrimitiveExpectations.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {
// A profile of vertices joined in order by loose edges (no faces).
void buildChain(InnerShape& mesh, std::initializer_list<P3> points)
{
    // Stays null for the first point, so a chain of n points gets n - 1 edges and is left open.
    Vertex* previous = nullptr;
    for (const P3& p : points) {
        Vertex* v = addVertex(mesh, p.x, p.y, p.z);
        if (previous)
            mesh.edges.append(new Edge(previous, v));
        previous = v;
    }
    mesh.rebuildEdges(false);
}

const Point3D origin(0, 0, 0), yTip(0, 1, 0);

struct LatheCase {
    const char* what;
    // The braces of each row back this list for as long as the cases array lives; copying a row
    // does not copy its points.
    std::initializer_list<P3> profile;
    int sections;
    bool caps;
    float degrees;
    int vertexCount;
    Corners corners;
    std::vector<P3> positions; // empty: not checked
};
} // namespace

TEST(Lathe, Table)
{
    // A full turn joins its last column to the first, so 4 sections of a 2-point profile make 4
    // columns and 8 vertices. A part turn needs a closing column: 5 columns, 10 vertices, with the
    // first step at 90 / 4 = 22.5 degrees (cosine 0.9239, sine 0.3827). A vertex on the axis is
    // made once for all columns, so one such vertex and 4 turned ones give 5.
    const LatheCase cases[] = {
        {"full turn with caps", {{1, 0, 0}, {1, 1, 0}}, 4, true, 360, 8,
         {{1, 0, 2, 3}, {3, 2, 4, 5}, {5, 4, 6, 7}, {7, 6, 0, 1}, {0, 2, 4, 6}, {1, 3, 5, 7}},
         {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}, {0, 1, -1}}},
        {"quarter turn: five columns and open caps", {{1, 0, 0}, {1, 1, 0}}, 4, true, 90, 10,
         {{1, 0, 2, 3}, {3, 2, 4, 5}, {5, 4, 6, 7}, {7, 6, 8, 9}, {0, 2, 4, 6, 8}, {1, 3, 5, 7, 9}},
         {{1, 0, 0}, {1, 1, 0}, {0.9238795f, 0, 0.38268343f}, {0.9238795f, 1, 0.38268343f}}},
        {"first vertex on the axis is shared: triangles, one cap", {{0, 0, 0}, {1, 1, 0}}, 4, true, 360, 5,
         {{1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 1}, {1, 2, 3, 4}},
         {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {-1, 1, 0}, {0, 1, -1}}},
        {"above a full turn is a full turn", {{1, 0, 0}, {1, 1, 0}}, 4, false, 725, 8,
         {{1, 0, 2, 3}, {3, 2, 4, 5}, {5, 4, 6, 7}, {7, 6, 0, 1}}, {}},
        {"an edge along the axis makes no face", {{0, 0, 0}, {1, 0.5f, 0}, {0, 1, 0}}, 3, true, 360, 5,
         {{1, 0, 3}, {2, 1, 3}, {3, 0, 4}, {2, 3, 4}, {4, 0, 1}, {2, 4, 1}}, {}},
        {"a closed turn of one section is two", {{1, 0, 0}, {1, 1, 0}}, 1, false, 360, 4,
         {{1, 0, 2, 3}, {3, 2, 0, 1}}, {}},
    };
    for (const LatheCase& k : cases) {
        SCOPED_TRACE(k.what);
        InnerShape profile;
        buildChain(profile, k.profile);
        // The row is picked out by the words in its name, so renaming it would drop this edge. It
        // joins the last vertex to the first, straight along the axis.
        if (std::string(k.what).find("along the axis") != std::string::npos)
            profile.edges.append(new Edge(profile.vertices.data[2], profile.vertices.data[0]));
        Lathe lathe(profile, k.sections, origin, yTip, k.caps, k.degrees, 0.001f);
        EXPECT_MESH_VALID(lathe);
        EXPECT_STREQ("Lathe", lathe.name.cStr());
        EXPECT_EQ(k.vertexCount, lathe.vertices.count);
        EXPECT_EQ(k.corners, faceCorners(lathe));
        for (size_t i = 0; i < k.positions.size(); i++)
            expectPoint(*lathe.vertices.data[i], k.positions[i], 1e-5f, ("vertex " + std::to_string(i)).c_str());
        for (int i = 0; i < profile.vertices.count; i++)
            EXPECT_EQ(i, profile.vertices.data[i]->index);
    }
}

TEST(Lathe, AxisThroughTwoPointsAwayFromTheOrigin)
{
    InnerShape profile;
    buildChain(profile, {{3, 0, 0}, {3, 1, 0}});
    // The axis x = 2, z = 0, upwards: the profile turns on a circle of radius 1 round it.
    Lathe lathe(profile, 4, Point3D(2, 5, 0), Point3D(2, 6, 0), false, 360, 0.001f);
    ASSERT_MESH_VALID(lathe);
    ASSERT_EQ(8, lathe.vertices.count);
    // Vertices go column by column, two to a column here: 2 starts the column at a quarter turn
    // and 4 the one at a half turn. The heights of the axis points, 5 and 6, leave the profile's
    // own heights alone.
    expectPoint(*lathe.vertices.data[2], {2, 0, 1}, 1e-5f);
    expectPoint(*lathe.vertices.data[4], {1, 0, 0}, 1e-5f);
    expectPoint(lathe.pivot(), {2, 0.5f, 0}, 1e-5f);
}

TEST(StraightExtrude, SquareFacePrism)
{
    InnerShape profile;
    Vertex* a = addVertex(profile, 0, 0, 0);
    Vertex* b = addVertex(profile, 1, 0, 0);
    Vertex* c = addVertex(profile, 1, 0, 1);
    Vertex* d = addVertex(profile, 0, 0, 1);
    addFace(profile, {a, b, c, d});
    profile.finishTopology();
    profile.refresh(true, false, -1);
    ASSERT_MESH_VALID(profile);

    StraightExtrude prism(profile, 2, 1, 1);
    ASSERT_MESH_VALID(prism);
    EXPECT_STREQ("Extrusion", prism.name.cStr());
    expectPositions(prism, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                            {0, 0.5f, 0}, {1, 0.5f, 0}, {1, 0.5f, 1}, {0, 0.5f, 1},
                            {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}});
    // Four sides in 2 steps make 8 quads, and the two caps make 10.
    ASSERT_EQ(10, prism.faces.count);
    // The square faces -y, so every face was turned to face outward at the end.
    Corners corners = faceCorners(prism);
    // Side quads go step by step, so entries 0 and 4 are the same profile edge in the lower and
    // upper step. Entries 8 and 9 are the bottom and top caps, wound in opposite directions.
    EXPECT_EQ((std::vector<int>{4, 5, 1, 0}), corners[0]);
    EXPECT_EQ((std::vector<int>{8, 9, 5, 4}), corners[4]);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), corners[8]);
    EXPECT_EQ((std::vector<int>{11, 10, 9, 8}), corners[9]);
    expectPoint(prism.pivot(), {0.5f, 0.5f, 0.5f});
    const Point3D centre(0.5f, 0.5f, 0.5f);
    for (const Face* f : prism.faces) {
        Point3D mid;
        setToFaceCenter(mid, f);
        EXPECT_GT(Point3D::dot(f->normal, mid - centre), 0.0f);
    }
    EXPECT_EQ(prism.edges.count, prism.countEdgesWithFaces(2));
}

TEST(StraightExtrude, OpenChainMakesARibbonWithoutCaps)
{
    InnerShape profile;
    buildChain(profile, {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}});
    StraightExtrude ribbon(profile, 1, 1, 2);
    ASSERT_MESH_VALID(ribbon);
    expectPositions(ribbon, {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 2, 0}, {1, 2, 0}, {2, 2, 1}});
    // One quad per chain edge; with no face in the profile there is nothing to make a cap from.
    EXPECT_EQ((Corners{{0, 1, 4, 3}, {1, 2, 5, 4}}), faceCorners(ribbon));
}

TEST(StraightExtrude, AxesAndTheProfileNormal)
{
    // Axes 0, 1 and 2 are x, y and z, and 3 follows the profile's own normal, which is why the
    // last two rows end at the same point.
    struct Case {
        int axis;
        P3 top; // where the first profile vertex ends after the whole height
    } cases[] = {{0, {2, 0, 0}}, {1, {0, 2, 0}}, {2, {0, 0, 2}}, {3, {0, 0, 2}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.axis);
        InnerShape profile;
        // Counter-clockwise seen from +z: the profile's normal is +z.
        buildChain(profile, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        StraightExtrude e(profile, 1, k.axis, 2);
        EXPECT_MESH_VALID(e);
        ASSERT_EQ(8, e.vertices.count);
        // With 4 profile points and one step, vertex 4 is the raised copy of vertex 0.
        expectPoint(*e.vertices.data[4], k.top, 1e-5f);
    }
}

TEST(StraightExtrude, InnerVerticesGetTopAndBottomCopies)
{
    // A fan of four triangles round a centre that lies on no border edge.
    InnerShape fan;
    // Each edge at the centre lies between two triangles, so it grows no side wall and the centre
    // is needed only by the caps.
    Vertex* centre = addVertex(fan, 0, 0, 0);
    Vertex* r0 = addVertex(fan, 1, 0, 0);
    Vertex* r1 = addVertex(fan, 0, 1, 0);
    Vertex* r2 = addVertex(fan, -1, 0, 0);
    Vertex* r3 = addVertex(fan, 0, -1, 0);
    addFace(fan, {centre, r0, r1});
    addFace(fan, {centre, r1, r2});
    addFace(fan, {centre, r2, r3});
    addFace(fan, {centre, r3, r0});
    fan.finishTopology();
    fan.refresh(true, false, -1);

    StraightExtrude solid(fan, 1, 2, 1);
    ASSERT_MESH_VALID(solid);
    // Border ring (4), its copy (4), then the centre's top and bottom copies.
    ASSERT_EQ(10, solid.vertices.count);
    expectPoint(*solid.vertices.data[8], {0, 0, 1});
    expectPoint(*solid.vertices.data[9], {0, 0, 0});
    // 4 side quads, then per fan triangle a bottom and a top cap.
    EXPECT_EQ(4 + 8, solid.faces.count);
    // Holds only if the caps share the ring vertices with the sides and use the centre's copies on
    // the right ends.
    EXPECT_EQ(solid.edges.count, solid.countEdgesWithFaces(2));
    // The profile's index fields are its list positions again.
    for (int i = 0; i < fan.vertices.count; i++)
        EXPECT_EQ(i, fan.vertices.data[i]->index);
}
