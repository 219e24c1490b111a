/*
 * Checks the vertices, faces and edges that Box and Grid build from section counts and sizes.
 * Table tests build one shape per row, validate its mesh and compare it with written-out
 * positions, corner rings, counts and normals, so the numbering order of vertices and faces is
 * fixed here too. Smaller tests cover outward normals, pooling, texture coordinates and
 * subdivision. Both shapes stand on y = 0 and are centred in x and z.
 */
#include "Shapes/BoxGrid.h"

#include "PrimitiveExpectations.h"

#include <gtest/gtest.h>

namespace {
// Counts and sizes both go in x, y, z order. A row with empty vectors still has its counts, pivot
// and edges checked.
struct BoxCase {
    const char* what;
    int nx, ny, nz;
    float w, h, d;
    std::vector<P3> positions; // empty: not checked
    Corners corners;           // empty: not checked
    int vertexCount, faceCount;
    std::vector<P3> normals; // per face, in order; empty: not checked
};
} // namespace

TEST(Box, Table)
{
    // Vertices run along x, then y, then z. An inner depth step adds only a ring of 2 * (nx + ny)
    // vertices, none inside the box: 3, 2, 2 sections give two end sheets of 4 * 3 = 12 and one
    // ring of 10, so 34 vertices.
    const BoxCase cases[] = {
        {"no sections is one of each",
         0, 0, 0, 2, 3, 4,
         {{-1, 0, -2}, {1, 0, -2}, {-1, 3, -2}, {1, 3, -2}, {-1, 0, 2}, {1, 0, 2}, {-1, 3, 2}, {1, 3, 2}},
         {{3, 1, 0, 2}, {5, 7, 6, 4}, {5, 4, 0, 1}, {7, 5, 1, 3}, {6, 7, 3, 2}, {4, 6, 2, 0}},
         8, 6,
         {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}},
        {"two width sections: a band of six",
         2, 1, 1, 2, 1, 1,
         {{-1, 0, -0.5f}, {0, 0, -0.5f}, {1, 0, -0.5f}, {-1, 1, -0.5f}, {0, 1, -0.5f}, {1, 1, -0.5f},
          {-1, 0, 0.5f}, {0, 0, 0.5f}, {1, 0, 0.5f}, {-1, 1, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}},
         {{4, 1, 0, 3}, {5, 2, 1, 4}, {7, 10, 9, 6}, {8, 11, 10, 7},
          {7, 6, 0, 1}, {8, 7, 1, 2}, {11, 8, 2, 5}, {10, 11, 5, 4}, {9, 10, 4, 3}, {6, 9, 3, 0}},
         12, 10,
         {{0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0},
          {-1, 0, 0}}},
        {"inner depth steps add rings and bands",
         1, 1, 3, 1, 1, 3, {}, {}, 2 * 4 + 2 * 4, 2 + 3 * 4, {}},
        {"three by two by two", 3, 2, 2, 3, 2, 2, {}, {}, 2 * 12 + 1 * 10, 2 * 6 + 2 * 10, {}},
    };
    for (const BoxCase& k : cases) {
        SCOPED_TRACE(k.what);
        Box box(k.nx, k.ny, k.nz, k.w, k.h, k.d);
        EXPECT_MESH_VALID(box);
        EXPECT_STREQ("Cube", box.name.cStr());
        EXPECT_EQ(k.vertexCount, box.vertices.count);
        EXPECT_EQ(k.faceCount, box.faces.count);
        if (!k.positions.empty())
            expectPositions(box, k.positions);
        if (!k.corners.empty()) {
            EXPECT_EQ(k.corners, faceCorners(box));
        }
        for (size_t i = 0; i < k.normals.size(); i++)
            expectFaceNormal(box, int(i), k.normals[i]);
        // The base lies at y = 0, so the middle is h / 2 up: 1.5 for the first row's height of 3.
        expectPoint(box.pivot(), {0, k.h / 2, 0});
        EXPECT_FALSE(box.isSelected());
        EXPECT_EQ(0, box.shadingMode());
        // A closed box: every edge between two faces.
        EXPECT_EQ(box.edges.count, box.countEdgesWithFaces(2));
    }
}

TEST(Box, EveryQuadFacesOutwardAtAnySectionCount)
{
    Box box(3, 2, 4, 3, 2, 4);
    ASSERT_MESH_VALID(box);
    for (const Face* f : box.faces) {
        Point3D centre;
        setToFaceCenter(centre, f);
        // A height of 2 puts the middle of the box at (0, 1, 0), so this vector points outward
        // through the face.
        const Point3D out = centre - Point3D(0, 1, 0);
        EXPECT_GT(Point3D::dot(f->normal, out), 0.0f);
    }
}

TEST(Box, ComesFromTheShapePoolAndGoesBack)
{
    Shape* s = new Box(1, 1, 1, 1, 1, 1);
    // Read after the box was taken, so that handing it back must raise the count by exactly one.
    const int freeWhileUsed = Shape::shapePool.freeCount();
    EXPECT_TRUE(s->isPooled());
    EXPECT_EQ(1, s->shapeKind());
    s->recycle();
    EXPECT_EQ(freeWhileUsed + 1, Shape::shapePool.freeCount());
}

TEST(Box, CornersCarryPlanarTextureCoordinates)
{
    Box box(1, 1, 1, 1, 1, 1);
    float uMin = 1, uMax = 0;
    for (const Face* f : box.faces)
        for (const FaceCorner& c : f->corners)
            uMin = std::min(uMin, c.u), uMax = std::max(uMax, c.u);
    // The width of 1 is divided by 1.01 and centred on 0.5, so u stops just short of 0 and 1: 0.5
    // / 1.01 is about 0.495, giving 0.005 and 0.995.
    EXPECT_NEAR(0.5f - 0.5f / 1.01f, uMin, 1e-6f);
    EXPECT_NEAR(0.5f + 0.5f / 1.01f, uMax, 1e-6f);
}

namespace {
// Counts and sizes go width, depth, height here, while BoxCase has height second. Corners are
// compared in every row, so an empty list means that no face may exist.
struct GridCase {
    const char* what;
    int nW, nD, nH;
    float w, d, h;
    std::vector<P3> positions;
    Corners corners;
    int vertexCount, faceCount, edgeCount;
    std::vector<P3> normals;
    P3 pivot;
};
} // namespace

TEST(Grid, Table)
{
    // Vertices run along x, then z, then up by layers, and layer faces come before the walls that
    // join layers. The flat grid has 2 * 4 + 3 * 3 = 17 edges. The folded sheet has 3 layers of 4
    // edges, and each of its 2 walls adds only two uprights: 12 + 4 = 16. Its walls alternate
    // between the two z sides, and the layer normals alternate with them.
    const GridCase cases[] = {
        {"flat grid",
         2, 3, 0, 2, 3, 1,
         {{-1, 0, -1.5f}, {0, 0, -1.5f}, {1, 0, -1.5f}, {-1, 0, -0.5f}, {0, 0, -0.5f}, {1, 0, -0.5f},
          {-1, 0, 0.5f}, {0, 0, 0.5f}, {1, 0, 0.5f}, {-1, 0, 1.5f}, {0, 0, 1.5f}, {1, 0, 1.5f}},
         {{3, 4, 1, 0}, {6, 7, 4, 3}, {9, 10, 7, 6}, {4, 5, 2, 1}, {7, 8, 5, 4}, {10, 11, 8, 7}},
         12, 6, 17,
         {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
         {0, 0, 0}},
        {"folded sheet of three layers",
         1, 1, 2, 1, 1, 1,
         {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f},
          {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f},
          {-0.5f, 1, -0.5f}, {0.5f, 1, -0.5f}, {-0.5f, 1, 0.5f}, {0.5f, 1, 0.5f}},
         {{2, 3, 1, 0}, {4, 5, 7, 6}, {10, 11, 9, 8}, {0, 1, 5, 4}, {6, 7, 11, 10}},
         12, 5, 16,
         {{0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
         {0, 0.5f, 0}},
        {"no width sections: a wall at x = 0",
         0, 2, 1, 1, 2, 1,
         {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 1}},
         {{1, 0, 3, 4}, {2, 1, 4, 5}},
         6, 2, 7,
         {{1, 0, 0}, {1, 0, 0}},
         {0, 0.5f, 0}},
        {"nothing but the origin", 0, 0, 0, 4, 4, 4, {{0, 0, 0}}, {}, 1, 0, 0, {}, {0, 0, 0}},
        {"the image plane",
         1, 0, 1, 1, 0, 1,
         {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}},
         {{0, 1, 3, 2}},
         4, 1, 4,
         {{0, 0, 1}},
         {0, 0.5f, 0}},
        {"negative counts are none", -3, -1, -7, 4, 4, 4, {{0, 0, 0}}, {}, 1, 0, 0, {}, {0, 0, 0}},
    };
    for (const GridCase& k : cases) {
        SCOPED_TRACE(k.what);
        Grid grid(k.nW, k.nD, k.nH, k.w, k.d, k.h);
        EXPECT_MESH_VALID(grid);
        EXPECT_STREQ("Grid", grid.name.cStr());
        EXPECT_EQ(k.vertexCount, grid.vertices.count);
        EXPECT_EQ(k.faceCount, grid.faces.count);
        EXPECT_EQ(k.edgeCount, grid.edges.count);
        expectPositions(grid, k.positions);
        EXPECT_EQ(k.corners, faceCorners(grid));
        for (size_t i = 0; i < k.normals.size(); i++)
            expectFaceNormal(grid, int(i), k.normals[i]);
        expectPoint(grid.pivot(), k.pivot);
    }
}

TEST(Grid, ImagePlaneCornersRunBottomLeftBottomRightTopRightTopLeft)
{
    Grid plane(1, 0, 1, 1, 0, 1);
    ASSERT_EQ(1, plane.faces.count);
    const Face* f = plane.faces.data[0];
    ASSERT_EQ(4, f->corners.count);
    // Vertices are numbered row by row, but the face visits them as 0, 1, 3, 2 to go round the
    // quad without crossing itself.
    const P3 expected[4] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
    for (int k = 0; k < 4; k++)
        expectPoint(*f->corners.data[k].vertex, expected[k]);
}

TEST(Box, SubdividesLikeAnyShape)
{
    Box box(1, 1, 1, 2, 2, 2);
    box.levels.addLevel();
    ASSERT_EQ(1, box.displayLevel());
    InnerShape* level = box.levelMesh(1);
    EXPECT_MESH_VALID(*level);
    // Each of the 6 quads splits into 4, and there is one vertex per cage vertex, edge and face: 8
    // + 12 + 6 = 26.
    EXPECT_EQ(24, level->faces.count);
    EXPECT_EQ(26, level->vertices.count);
}
