/*
 * Sweeps a two-by-two square along short polyline paths and compares the mesh with positions, face
 * corners and counts worked out by hand. Each test builds a profile mesh and a path mesh, hands
 * the profile and a list of path edges to PathExtrude, and reads the result back by vertex number.
 * The checks rely on rings of four vertices laid down in walking order, so ring r starts at vertex
 * 4 * r.
 */
#include "Shapes/PathExtrude.h"

#include "Base/Face.h"

#include "PrimitiveExpectations.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {
// The square profile (+-1, +-1, 0) as a loop of four loose edges.
void buildSquareLoop(InnerShape& mesh)
{
    // The corners run counter-clockwise seen from +z, and their order shows in the results: in the
    // table's expected positions, vertex 4 * r + i comes from v[i].
    Vertex* v[4] = {addVertex(mesh, -1, -1, 0), addVertex(mesh, 1, -1, 0), addVertex(mesh, 1, 1, 0),
                    addVertex(mesh, -1, 1, 0)};
    // The remainder closes the loop: for i = 3 the edge runs from v[3] back to v[0].
    for (int i = 0; i < 4; i++)
        mesh.edges.append(new Edge(v[i], v[(i + 1) % 4]));
    mesh.rebuildEdges(false);
}

// The same square as one face.
void buildSquareFace(InnerShape& mesh)
{
    addFace(mesh, {addVertex(mesh, -1, -1, 0), addVertex(mesh, 1, -1, 0), addVertex(mesh, 1, 1, 0),
                   addVertex(mesh, -1, 1, 0)});
    mesh.finishTopology();
    mesh.refresh(true, false, -1);
}

// A path through the points in order, closed back to the first when asked.
void buildPath(InnerShape& mesh, std::initializer_list<P3> points, bool closed = false)
{
    for (const P3& p : points)
        addVertex(mesh, p.x, p.y, p.z);
    // This counts the whole mesh, so the mesh must be empty on entry or older vertices would be
    // chained in too.
    const int n = mesh.vertices.count;
    for (int i = 0; i + 1 < n; i++)
        mesh.edges.append(new Edge(mesh.vertices.data[i], mesh.vertices.data[i + 1]));
    // Needs at least one point, since data[n - 1] is read. Four points give the chain 0-1, 1-2,
    // 2-3, and this adds 3-0.
    if (closed)
        mesh.edges.append(new Edge(mesh.vertices.data[n - 1], mesh.vertices.data[0]));
    mesh.rebuildEdges(false);
}

GrowArray<Edge*> edgesOf(InnerShape& mesh)
{
    GrowArray<Edge*> list;
    for (Edge* e : mesh.edges)
        list.append(e);
    return list;
}

// The path member refers to an array that lives as long as the table entry, so a copy of a case
// must not outlive the table.
struct PathCase {
    const char* what;
    std::initializer_list<P3> path;
    bool closedPath, caps;
    float scale, rotation;
    int vertexCount;
    Corners corners;           // empty: not checked
    std::vector<P3> positions; // empty: not checked
};
} // namespace

TEST(PathExtrude, Table)
{
    // The twist case expects the far ring turned by 45 degrees, which is 90 shared between two
    // path vertices: (-1, -1) lands on (-s2, 0).
    const float s2 = 1.4142135f;
    // In the mitred case the middle ring lies on the plane z = 1 - x, halfway between the two
    // directions: the side at x = -1 runs on to z = 2, the side at x = 1 stops at z = 0.
    const PathCase cases[] = {
        {"straight through the profile", {{0, 0, -1}, {0, 0, 1}}, false, false, 1, 0, 8,
         {{5, 1, 0, 4}, {6, 2, 1, 5}, {7, 3, 2, 6}, {4, 0, 3, 7}},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
        {"with caps", {{0, 0, -1}, {0, 0, 1}}, false, true, 1, 0, 8,
         {{5, 1, 0, 4}, {6, 2, 1, 5}, {7, 3, 2, 6}, {4, 0, 3, 7}, {3, 2, 1, 0}, {4, 5, 6, 7}}, {}},
        {"a quarter twist over two path vertices", {{0, 0, -1}, {0, 0, 1}}, false, false, 1, 90, 8, {},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-s2, 0, 1}, {0, -s2, 1}, {s2, 0, 1}, {0, s2, 1}}},
        {"scale two", {{0, 0, -1}, {0, 0, 1}}, false, false, 2, 0, 8, {},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}}},
        {"a right-angle corner is mitred", {{0, 0, -1}, {0, 0, 1}, {2, 0, 1}}, false, false, 1, 0, 12, {},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
          {-1, -1, 2}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 2},
          {2, -1, 2}, {2, -1, 0}, {2, 1, 0}, {2, 1, 2}}},
        {"a path that misses the profile plane starts at its first vertex", {{0, 0, 1}, {0, 0, 3}}, false, false, 1, 0,
         8, {}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}}},
    };
    for (const PathCase& k : cases) {
        SCOPED_TRACE(k.what);
        InnerShape profile, path;
        buildSquareLoop(profile);
        buildPath(path, k.path, k.closedPath);
        GrowArray<Edge*> pathEdges = edgesOf(path);
        PathExtrude tube(profile, pathEdges, k.caps, k.scale, k.rotation);
        EXPECT_MESH_VALID(tube);
        EXPECT_STREQ("Path Extrusion", tube.name.cStr());
        EXPECT_EQ(k.vertexCount, tube.vertices.count);
        if (!k.corners.empty()) {
            EXPECT_EQ(k.corners, faceCorners(tube));
        }
        if (!k.positions.empty())
            expectPositions(tube, k.positions, 1e-5f);
        // Both source meshes keep their numbering.
        for (int i = 0; i < profile.vertices.count; i++)
            EXPECT_EQ(i, profile.vertices.data[i]->index);
        for (int i = 0; i < path.vertices.count; i++)
            EXPECT_EQ(i, path.vertices.data[i]->index);
    }
}

TEST(PathExtrude, ClosedPathJoinsTheLastRingToTheFirstAndHasNoCaps)
{
    InnerShape profile, path;
    buildSquareLoop(profile);
    buildPath(path, {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}}, true);
    GrowArray<Edge*> pathEdges = edgesOf(path);
    // Caps are asked for on purpose. Four rings of four sides make 16 faces, so 18 would mean that
    // caps were added.
    PathExtrude ring(profile, pathEdges, true, 1, 0);
    ASSERT_MESH_VALID(ring);
    EXPECT_EQ(16, ring.vertices.count);
    EXPECT_EQ(16, ring.faces.count);
    EXPECT_EQ(ring.edges.count, ring.countEdgesWithFaces(2));
    // One ring per path vertex, centred on it.
    const P3 corners[4] = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
    for (int r = 0; r < 4; r++) {
        GrowArray<Vertex*> ringVertices;
        for (int i = 0; i < 4; i++)
            ringVertices.append(ring.vertices.data[4 * r + i]);
        expectPoint(centroidOfPoints(ringVertices), corners[r], 1e-5f);
    }
}

TEST(PathExtrude, CapsFromTheProfileFaceCloseBothEnds)
{
    InnerShape profile, path;
    buildSquareFace(profile);
    buildPath(path, {{0, 0, -1}, {0, 0, 1}, {2, 0, 1}});
    GrowArray<Edge*> pathEdges = edgesOf(path);
    PathExtrude tube(profile, pathEdges, true, 1, 0);
    ASSERT_MESH_VALID(tube);
    EXPECT_EQ(12, tube.vertices.count);
    // Stops the test here on a wrong count, because corners[8] and corners[9] are read below. The
    // caps follow the eight side faces.
    ASSERT_EQ(8 + 2, tube.faces.count);
    EXPECT_EQ(tube.edges.count, tube.countEdgesWithFaces(2));
    Corners corners = faceCorners(tube);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), corners[8]);
    EXPECT_EQ((std::vector<int>{11, 10, 9, 8}), corners[9]);
}

TEST(PathExtrude, PathEdgesInAnyOrderAreWalkedFromAnEnd)
{
    InnerShape profile, path;
    buildSquareLoop(profile);
    buildPath(path, {{0, 0, -1}, {0, 0, 1}, {2, 0, 1}});
    GrowArray<Edge*> reversed;
    // The edge listed first begins at (0, 0, 1), which both edges share, so that vertex cannot be
    // an end of the path.
    reversed.append(path.edges.data[1]);
    reversed.append(path.edges.data[0]);
    PathExtrude tube(profile, reversed, false, 1, 0);
    ASSERT_MESH_VALID(tube);
    ASSERT_EQ(12, tube.vertices.count);
    // The walk starts at the first vertex met in the list that ends one edge: (2, 0, 1).
    GrowArray<Vertex*> first;
    for (int i = 0; i < 4; i++)
        first.append(tube.vertices.data[i]);
    expectPoint(centroidOfPoints(first), {2, 0, 1}, 1e-5f);
}
