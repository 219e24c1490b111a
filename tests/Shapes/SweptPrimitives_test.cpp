/*
 * Builds swept solids (cylinders, cones and spheres) and compares the resulting meshes with
 * hand-written expectations. One test walks a table whose rows each pair a builder with expected
 * counts, positions, face rings and pivot, where empty lists switch off the optional checks. The
 * other tests orientation alone, on three finer shapes, through the sign of a dot product.
 */
#include "Shapes/SweptPrimitives.h"

#include "PrimitiveExpectations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
struct SweptCase {
    const char* what;
    // Builds a new shape on each call, so the table itself holds no meshes.
    std::function<Shape*()> make;
    const char* name;
    // With spokes, 4 sections and 2 height steps give three rings of 4 plus 2 cap centres, 14
    // vertices, and 8 side quads plus 8 cap triangles, 16 faces.
    int vertexCount, faceCount;
    std::vector<P3> positions; // empty: not checked
    // Vertex indices round each face; the order carries the winding, so a flipped face fails even
    // with the right vertices.
    Corners corners;           // empty: not checked
    // The middle of the extents, not the vertex average: three sections put x at 1, -0.5 and -0.5,
    // giving (1 - 0.5) / 2 = 0.25.
    P3 pivot;
    std::vector<int> cornerCounts; // per face; empty: not checked
};

// Keeps face list order, so the comparison also catches faces of the right sizes built in the
// wrong sequence.
std::vector<int> cornerCountsOf(const Shape& s)
{
    std::vector<int> out;
    for (const Face* f : s.faces)
        out.push_back(f->corners.count);
    return out;
}
} // namespace

TEST(SweptPrimitives, Table)
{
    // Cosine and sine of 45 degrees, for the diagonal points of the eight-section ring.
    const float r = 0.70710677f;
    const SweptCase cases[] = {
        {"cylinder with caps",
         [] { return new Cylinder(4, 1, false, 1, 2); }, "Cylinder", 8, 6,
         {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}, {0, 2, 1}, {-1, 0, 0}, {-1, 2, 0}, {0, 0, -1}, {0, 2, -1}},
         {{2, 0, 1, 3}, {4, 2, 3, 5}, {6, 4, 5, 7}, {0, 6, 7, 1}, {7, 5, 3, 1}, {0, 2, 4, 6}},
         {0, 1, 0}, {}},
        {"odd sections shift the pivot along x",
         [] { return new Cylinder(3, 1, false, 1, 1); }, "Cylinder", 6, 5, {}, {}, {0.25f, 0.5f, 0}, {}},
        {"cylinder with spokes",
         [] { return new Cylinder(4, 2, true, 1, 2); }, "Cylinder", 14, 16, {}, {}, {0, 1, 0},
         {4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3}},
        {"pointed cone: apex fan and a bottom face",
         [] { return new Cone(8, 1, false, 0, 1, 1); }, "Cone", 9, 9,
         {{1, 0, 0}, {r, 0, r}, {0, 0, 1}, {-r, 0, r}, {-1, 0, 0}, {-r, 0, -r}, {0, 0, -1}, {r, 0, -r}, {0, 1, 0}},
         {{1, 0, 8}, {2, 1, 8}, {3, 2, 8}, {4, 3, 8}, {5, 4, 8}, {6, 5, 8}, {7, 6, 8}, {0, 7, 8},
          {0, 1, 2, 3, 4, 5, 6, 7}},
         {0, 0.5f, 0}, {}},
        {"cone of two zero radii stays on the axis",
         [] { return new Cone(8, 3, false, 0, 0, 3); }, "Cone", 18, 24, {}, {}, {0, 1.5f, 0}, {}},
        {"upside-down cone has a bottom fan",
         [] { return new Cone(4, 1, false, 1, 0, 1); }, "Cone", 5, 5, {}, {}, {0, 0.5f, 0}, {3, 3, 3, 3, 4}},
        {"sphere of two height sections",
         [] { return new Sphere(4, 2, 1); }, "Sphere", 6, 8,
         {{1, 1, 0}, {0, 1, 1}, {-1, 1, 0}, {0, 1, -1}, {0, 2, 0}, {0, 0, 0}},
         {{1, 0, 4}, {0, 1, 5}, {2, 1, 4}, {1, 2, 5}, {3, 2, 4}, {2, 3, 5}, {0, 3, 4}, {3, 0, 5}},
         {0, 1, 0}, {}},
        {"sphere of three height sections",
         [] { return new Sphere(4, 3, 2); }, "Sphere", 10, 12,
         {{2 * 0.8660254f, 2 + 1, 0}, {2 * 0.8660254f, 2 - 1, 0}}, {}, {0, 2, 0}, {4, 3, 3, 4, 3, 3, 4, 3, 3, 4, 3, 3}},
        {"two sections make a double-sided sheet",
         [] { return new Cylinder(2, 1, false, 1, 1); }, "Cylinder", 4, 2, {}, {{2, 0, 1, 3}, {0, 2, 3, 1}},
         {0, 0.5f, 0}, {}},
    };
    for (const SweptCase& k : cases) {
        SCOPED_TRACE(k.what);
        Shape* s = k.make();
        EXPECT_MESH_VALID(*s);
        EXPECT_STREQ(k.name, s->name.cStr());
        EXPECT_EQ(k.vertexCount, s->vertices.count);
        EXPECT_EQ(k.faceCount, s->faces.count);
        // A failed count check above doesn't stop the test, hence the loop's second bound against
        // reading past a short vertex list.
        if (!k.positions.empty()) {
            // Checked from the start of the list; the sphere lists only its meridian.
            for (size_t i = 0; i < k.positions.size() && int(i) < s->vertices.count; i++)
                expectPoint(*s->vertices.data[i], k.positions[i], 1e-5f, ("vertex " + std::to_string(i)).c_str());
        }
        if (!k.corners.empty()) {
            EXPECT_EQ(k.corners, faceCorners(*s));
        }
        if (!k.cornerCounts.empty()) {
            EXPECT_EQ(k.cornerCounts, cornerCountsOf(*s));
        }
        expectPoint(s->pivot(), k.pivot, 1e-5f);
        EXPECT_TRUE(positionsFinite(*s));
        // Must stay last, since every check above reads the shape.
        s->recycle();
    }
}

TEST(SweptPrimitives, SidesAndCapsFaceOutward)
{
    Cylinder cylinder(8, 3, false, 1, 2);
    Cone cone(8, 2, true, 0.5f, 1, 2);
    Sphere sphere(8, 6, 1);
    for (Shape* s : std::initializer_list<Shape*>{&cylinder, &cone, &sphere}) {
        SCOPED_TRACE(s->name.cStr());
        for (const Face* f : s->faces) {
            Point3D centre;
            setToFaceCenter(centre, f);
            // These solids are convex with the pivot inside, so an outward normal gives a positive
            // product; a zero normal fails too.
            EXPECT_GT(Point3D::dot(f->normal, centre - s->pivot()), 0.0f);
        }
    }
}
