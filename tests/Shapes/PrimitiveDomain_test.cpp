// Parameters outside what the option fields give: negative, zero, one, huge and non-finite
// counts and sizes, empty profiles and paths, a zero lathe axis. Every constructor either
// clamps them or gives an empty shape under its name, never a mesh with non-finite
// coordinates or faces that repeat a vertex.
#include "Shapes/BoxGrid.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/LatheExtrude.h"
#include "Shapes/PathExtrude.h"
#include "Shapes/SweptPrimitives.h"
#include "Shapes/TorusCircleArc.h"

#include "PrimitiveExpectations.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

namespace {
// A NaN makes every ordered comparison false, so a plain test such as "size < limit" cannot be
// trusted to sort it the same way as its negated form.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
// The largest int: adding one or multiplying by two already overflows, so a size check done in int
// after the arithmetic would come too late.
const int huge = INT_MAX;

// Sources built for a case: a profile, a path and placed points.
struct Sources {
    InnerShape profile, path;
    GrowArray<Edge*> pathEdges;
    // The lists from placed() point into this array, so the Sources object must stay in place
    // until the shape is built.
    Point3D points[3] = {Point3D(0, 0, 0), Point3D(3, 0, 0), Point3D(3, 3, 0)};
    // Gives pointers to the first n points, with n at most 3. A nonzero spoil overwrites the x of
    // the first point, so placed(2, notANumber) yields one bad and one good point.
    GrowArray<Point3D*> placed(int n, float spoil = 0.0f)
    {
        GrowArray<Point3D*> out;
        for (int i = 0; i < n; i++)
            out.append(&points[i]);
        // NaN differs from zero under !=, so it passes this test and is written. The pointers are
        // already in the list but see the new value, since they refer to the same points.
        if (spoil != 0.0f)
            points[0].x = spoil;
        return out;
    }
    // Adds an open polyline: n points give n - 1 edges, and a single point gives a vertex without
    // an edge.
    void chain(InnerShape& mesh, std::initializer_list<P3> at)
    {
        Vertex* previous = nullptr;
        for (const P3& p : at) {
            Vertex* v = addVertex(mesh, p.x, p.y, p.z);
            if (previous)
                mesh.edges.append(new Edge(previous, v));
            previous = v;
        }
        mesh.rebuildEdges(false);
        // Comparing addresses tells whether the path is being built; only then is pathEdges
        // filled. The loop copies all of the path's edges, so a second chain on the path would
        // list the earlier ones twice.
        if (&mesh == &path)
            for (Edge* e : path.edges)
                pathEdges.append(e);
    }
    // The segment runs parallel to the y axis at distance 1, so no vertex falls on the axis when
    // the lathe cases turn it about y.
    void segmentProfile() { chain(profile, {{1, 0, 0}, {1, 1, 0}}); }
    void squareProfile()
    {
        chain(profile, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        // chain() leaves the square open after three edges. This fourth one closes it, and the
        // edges are rebuilt again to take it in.
        profile.edges.append(new Edge(profile.vertices.data[3], profile.vertices.data[0]));
        profile.rebuildEdges(false);
    }
    void straightPath() { chain(path, {{0, 0, -1}, {0, 0, 1}}); }
};

// Negative, so it cannot be mistaken for a real vertex count.
constexpr int Empty = -1;

struct DomainCase {
    const char* what;
    const char* name;
    // Fills the sources it is given, then returns a new shape. The test loop takes charge of that
    // shape and recycles it.
    std::function<Shape*(Sources&)> make;
    int vertexCount; // Empty: no vertices, edges or faces
    int faceCount;
    // The case's profile holds an edge from a vertex to itself on purpose: the source is
    // checked as it was built, not against the mesh rules.
    bool unsoundProfile = false;
};
} // namespace

TEST(PrimitiveDomain, Table)
{
    // Together these give the y axis for the lathe cases; passing o twice leaves the axis without
    // a direction. The lambdas capture copies.
    const Point3D o(0, 0, 0), up(0, 1, 0);
    // The counts follow from the clamped parameters. A box with every count raised to one has 8
    // corners and 6 sides. A grid with all counts at zero keeps 1 * 1 * 1 = 1 vertex and no face,
    // while one of each gives 2 * 2 * 2 = 8 vertices. Sphere(4, 1, 1) becomes two height sections:
    // one ring of four plus two poles is 6 vertices, with 4 + 4 triangles. A torus at its lowest
    // counts has 2 * 2 = 4 vertices and 4 faces.
    const DomainCase cases[] = {
        // Box
        {"box: negative counts are one", "Cube", [](Sources&) { return new Box(-3, -1, INT_MIN, 1, 1, 1); }, 8, 6},
        {"box: huge count", "Cube", [](Sources&) { return new Box(huge, 1, 1, 1, 1, 1); }, Empty, 0},
        {"box: huge counts overflow no product", "Cube", [](Sources&) { return new Box(huge, huge, huge, 1, 1, 1); }, Empty, 0},
        {"box: NaN width", "Cube", [](Sources&) { return new Box(1, 1, 1, notANumber, 1, 1); }, Empty, 0},
        {"box: infinite depth", "Cube", [](Sources&) { return new Box(1, 1, 1, 1, 1, -inf); }, Empty, 0},
        {"box: zero size is degenerate but kept", "Cube", [](Sources&) { return new Box(1, 1, 1, 0, 0, 0); }, 8, 6},
        // Grid
        {"grid: negative counts are zero", "Grid", [](Sources&) { return new Grid(-1, INT_MIN, -5, 1, 1, 1); }, 1, 0},
        {"grid: one of each", "Grid", [](Sources&) { return new Grid(1, 1, 1, 1, 1, 1); }, 8, 3},
        {"grid: huge", "Grid", [](Sources&) { return new Grid(huge, huge, 0, 1, 1, 1); }, Empty, 0},
        {"grid: vertices alone over the budget", "Grid", [](Sources&) { return new Grid(0, 0, huge, 1, 1, 1); }, Empty, 0},
        {"grid: infinite height", "Grid", [](Sources&) { return new Grid(1, 1, 1, 1, 1, inf); }, Empty, 0},
        // Cylinder, cone, sphere
        {"cylinder: one section is two, no two-corner caps", "Cylinder",
         [](Sources&) { return new Cylinder(1, 0, false, 1, 1); }, 4, 2},
        {"cylinder: negative sections", "Cylinder", [](Sources&) { return new Cylinder(-4, -4, true, 1, 1); }, 6, 6},
        {"cylinder: huge", "Cylinder", [](Sources&) { return new Cylinder(huge, huge, false, 1, 1); }, Empty, 0},
        {"cylinder: NaN radius", "Cylinder", [](Sources&) { return new Cylinder(8, 1, false, notANumber, 1); }, Empty, 0},
        {"cone: one section is two", "Cone", [](Sources&) { return new Cone(1, 1, false, 0, 1, 1); }, 3, 2},
        {"cone: infinite radius", "Cone", [](Sources&) { return new Cone(8, 1, false, inf, 1, 1); }, Empty, 0},
        {"cone: huge", "Cone", [](Sources&) { return new Cone(huge, 3, true, 1, 1, 1); }, Empty, 0},
        {"sphere: one height section is two", "Sphere", [](Sources&) { return new Sphere(4, 1, 1); }, 6, 8},
        {"sphere: negative counts", "Sphere", [](Sources&) { return new Sphere(-1, -1, 1); }, 4, 4},
        {"sphere: huge", "Sphere", [](Sources&) { return new Sphere(huge, huge, 1); }, Empty, 0},
        {"sphere: radius beyond the float range once lifted", "Sphere",
         [](Sources&) { return new Sphere(4, 2, 3e38f); }, Empty, 0},
        // Torus, circle, arc
        {"torus: counts below two are two", "Torus", [](Sources&) { return new Torus(1, 0, 1, 3); }, 4, 4},
        {"torus: negative counts", "Torus", [](Sources&) { return new Torus(-9, -9, 1, 3); }, 4, 4},
        {"torus: huge", "Torus", [](Sources&) { return new Torus(huge, 4, 1, 3); }, Empty, 0},
        {"torus: NaN radius", "Torus", [](Sources&) { return new Torus(4, 4, notANumber, 3); }, Empty, 0},
        {"circle: one section is three", "Line Segment", [](Sources&) { return new Circle(1, false, false, 1); }, 3, 0},
        {"circle: filled, negative sections", "Polygon", [](Sources&) { return new Circle(-2, true, false, 1); }, 3, 1},
        {"circle: huge", "Polygon", [](Sources&) { return new Circle(huge, true, true, 1); }, Empty, 0},
        {"circle: infinite radius", "Line Segment", [](Sources&) { return new Circle(8, false, false, inf); }, Empty, 0},
        {"arc: no sections is one", "Line Segment", [](Sources&) { return new ArcSpiral(0, 1, 1, 0, 90); }, 2, 0},
        {"arc: negative sections", "Line Segment", [](Sources&) { return new ArcSpiral(-3, 1, 1, 0, 90); }, 2, 0},
        {"arc: huge", "Line Segment", [](Sources&) { return new ArcSpiral(huge, 1, 1, 0, 90); }, Empty, 0},
        {"arc: NaN degrees", "Line Segment", [](Sources&) { return new ArcSpiral(4, 1, 1, 0, notANumber); }, Empty, 0},
        {"arc: infinite height", "Line Segment", [](Sources&) { return new ArcSpiral(4, 1, 1, inf, 90); }, Empty, 0},
        // Lathe
        {"lathe: empty profile", "Lathe",
         [o, up](Sources& s) { return new Lathe(s.profile, 4, o, up, true, 360, 0.001f); }, Empty, 0},
        {"lathe: one-vertex profile", "Lathe",
         [o, up](Sources& s) {
             // A lone vertex has no edge to turn, so no face could come of it.
             addVertex(s.profile, 1, 0, 0);
             return new Lathe(s.profile, 4, o, up, true, 360, 0.001f);
         },
         Empty, 0},
        {"lathe: zero axis", "Lathe",
         [o](Sources& s) {
             s.segmentProfile();
             return new Lathe(s.profile, 4, o, o, true, 360, 0.001f);
         },
         Empty, 0},
        {"lathe: closed turn of negative sections is two", "Lathe",
         [o, up](Sources& s) {
             s.segmentProfile();
             // The count of -5 becomes two. A closed turn has as many rings as sections, so 2
             // rings * 2 vertices = 4, and the one profile edge gives a face for each of the two
             // sections.
             return new Lathe(s.profile, -5, o, up, false, 360, 0.001f);
         },
         4, 2},
        {"lathe: open turn of no sections is one", "Lathe",
         [o, up](Sources& s) {
             s.segmentProfile();
             // One section is enough here because an open turn does not return to its start: it
             // has one ring more than sections, giving 2 * 2 = 4 vertices and a single face.
             return new Lathe(s.profile, 0, o, up, false, 90, 0.001f);
         },
         4, 1},
        {"lathe: huge sections", "Lathe",
         [o, up](Sources& s) {
             s.segmentProfile();
             // Two profile vertices times this count do not fit in an int.
             return new Lathe(s.profile, huge, o, up, false, 360, 0.001f);
         },
         Empty, 0},
        {"lathe: NaN degrees", "Lathe",
         [o, up](Sources& s) {
             s.segmentProfile();
             return new Lathe(s.profile, 4, o, up, false, notANumber, 0.001f);
         },
         Empty, 0},
        {"lathe: infinite tolerance", "Lathe",
         [o, up](Sources& s) {
             s.segmentProfile();
             // Profile, axis and angle are all sound here, so the infinite tolerance alone must
             // lead to the empty result.
             return new Lathe(s.profile, 4, o, up, false, 360, inf);
         },
         Empty, 0},
        {"lathe: axis point at infinity", "Lathe",
         [o](Sources& s) {
             s.segmentProfile();
             // Scaling such an axis to unit length would divide infinity by infinity and give NaN.
             return new Lathe(s.profile, 4, o, Point3D(0, inf, 0), false, 360, 0.001f);
         },
         Empty, 0},
        // Straight extrusion
        {"extrusion: empty profile", "Extrusion", [](Sources& s) { return new StraightExtrude(s.profile, 2, 1, 1); },
         Empty, 0},
        {"extrusion: empty profile, huge sections", "Extrusion",
         [](Sources& s) { return new StraightExtrude(s.profile, huge, 1, 1); }, Empty, 0},
        {"extrusion: axis out of range", "Extrusion",
         [](Sources& s) {
             s.segmentProfile();
             // The profile, sections and height are usable; the axis number 7 is what must be
             // turned down.
             return new StraightExtrude(s.profile, 2, 7, 1);
         },
         Empty, 0},
        {"extrusion: negative sections are one", "Extrusion",
         [](Sources& s) {
             s.segmentProfile();
             // With -2 raised to one section there are two rings of two vertices and one face
             // between them.
             return new StraightExtrude(s.profile, -2, 0, 1);
         },
         4, 1},
        {"extrusion: huge sections", "Extrusion",
         [](Sources& s) {
             s.segmentProfile();
             // The rings number one more than the sections, and INT_MAX + 1 overflows an int.
             return new StraightExtrude(s.profile, huge, 0, 1);
         },
         Empty, 0},
        {"extrusion: NaN height", "Extrusion",
         [](Sources& s) {
             s.segmentProfile();
             return new StraightExtrude(s.profile, 1, 0, notANumber);
         },
         Empty, 0},
        // Path extrusion
        {"path: no path edges", "Path Extrusion",
         [](Sources& s) {
             // pathEdges stays empty because only a chain on the path fills it.
             s.squareProfile();
             return new PathExtrude(s.profile, s.pathEdges, true, 1, 0);
         },
         Empty, 0},
        {"path: empty profile", "Path Extrusion",
         [](Sources& s) {
             s.straightPath();
             return new PathExtrude(s.profile, s.pathEdges, true, 1, 0);
         },
         Empty, 0},
        {"path: closed surface profile", "Path Extrusion",
         [](Sources& s) {
             // Each edge of the cube already lies between two faces, which leaves no border to
             // sweep along the path.
             buildCube(s.profile);
             s.straightPath();
             return new PathExtrude(s.profile, s.pathEdges, true, 1, 0);
         },
         Empty, 0},
        {"path: one border vertex", "Path Extrusion",
         [](Sources& s) {
             Vertex* v = addVertex(s.profile, 1, 0, 0);
             // The loop edge gives a border with a single vertex. A side face swept from it would
             // have to name the same vertices twice. The true at the end of the case selects the
             // matching source check in the test loop.
             s.profile.edges.append(new Edge(v, v));
             s.profile.rebuildEdges(false);
             s.straightPath();
             return new PathExtrude(s.profile, s.pathEdges, false, 1, 0);
         },
         Empty, 0, true},
        {"path: negative scale over three vertices has no real root", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             // Three path vertices make two steps, so each step would scale by the square root of
             // -2, which is not a real number.
             s.chain(s.path, {{0, 0, -1}, {0, 0, 1}, {0, 0, 3}});
             return new PathExtrude(s.profile, s.pathEdges, false, -2, 0);
         },
         Empty, 0},
        {"path: negative scale over two vertices mirrors the far ring", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             s.straightPath();
             // With one step the factor is -2 itself: the corner (-1, -1) arrives at (2, 2). The
             // rings give 8 vertices and, without caps, 4 side faces.
             return new PathExtrude(s.profile, s.pathEdges, false, -2, 0);
         },
         8, 4},
        {"path: zero scale shrinks the far ring to a thousandth", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             s.straightPath();
             // The far ring keeps four separate corners, with (1, 1) going to (0.001, 0.001), so
             // its cap is still a proper quad: 4 sides + 2 caps = 6 faces.
             return new PathExtrude(s.profile, s.pathEdges, true, 0, 0);
         },
         8, 6},
        {"path: NaN rotation", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             s.straightPath();
             return new PathExtrude(s.profile, s.pathEdges, false, 1, notANumber);
         },
         Empty, 0},
        {"path: infinite scale", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             s.straightPath();
             return new PathExtrude(s.profile, s.pathEdges, false, inf, 0);
         },
         Empty, 0},
        {"path: a path of coincident vertices turns nothing about a zero axis", "Path Extrusion",
         [](Sources& s) {
             s.squareProfile();
             // Both path edges have zero length and so no direction to turn about. The rings are
             // still built, one on top of the other: 3 * 4 = 12 vertices and 2 * 4 = 8 faces.
             // Vertices that share a position remain separate objects, so the repeat check below
             // accepts them.
             s.chain(s.path, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
             return new PathExtrude(s.profile, s.pathEdges, false, 1, 90);
         },
         12, 8},
        // Drawn line and polygon
        {"line: no points", "Line Segment", [](Sources& s) { return new Lineseg(s.placed(0), 1); }, Empty, 0},
        {"line: one point", "Line Segment", [](Sources& s) { return new Lineseg(s.placed(1), 1); }, Empty, 0},
        {"line: huge subsegments", "Line Segment", [](Sources& s) { return new Lineseg(s.placed(2), huge); }, Empty, 0},
        {"line: NaN point", "Line Segment", [](Sources& s) { return new Lineseg(s.placed(2, notANumber), 1); }, Empty, 0},
        {"polygon: two points", "Polygon", [](Sources& s) { return new SPolygon(s.placed(2), 1); }, Empty, 0},
        {"polygon: huge subsegments", "Polygon", [](Sources& s) { return new SPolygon(s.placed(3), huge); }, Empty, 0},
        {"polygon: infinite point", "Polygon", [](Sources& s) { return new SPolygon(s.placed(3, -inf), 2); }, Empty, 0},
    };
    for (const DomainCase& k : cases) {
        SCOPED_TRACE(k.what);
        // New for each case, so nothing that one case adds to the profile or path reaches the
        // next.
        Sources sources;
        Shape* s = k.make(sources);
        // An EXPECT rather than an ASSERT: after a failure the loop goes on to the other checks
        // and cases.
        EXPECT_MESH_VALID(*s);
        EXPECT_STREQ(k.name, s->name.cStr());
        // Covers the pivot as well as the vertices, so an empty shape must still have a finite
        // pivot.
        EXPECT_TRUE(positionsFinite(*s));
        if (k.vertexCount == Empty) {
            EXPECT_TRUE(isEmptyMesh(*s));
        } else {
            EXPECT_EQ(k.vertexCount, s->vertices.count);
            EXPECT_EQ(k.faceCount, s->faces.count);
        }
        for (const Face* f : s->faces) {
            EXPECT_GE(f->corners.count, 3);
            // Compares each pair of corners once, six pairs for a quad. It compares vertex
            // pointers, not positions, which lets the zero-size box through.
            for (int a = 0; a < f->corners.count; a++)
                for (int b = a + 1; b < f->corners.count; b++)
                    EXPECT_NE(f->corners.data[a].vertex, f->corners.data[b].vertex);
        }
        if (k.unsoundProfile) {
            // Stops before edges[0] is read if the list does not hold exactly one edge. The loop
            // edge must come through the constructor with both ends still on the first vertex.
            ASSERT_EQ(sources.profile.edges.count, 1);
            EXPECT_EQ(sources.profile.edges[0]->end1, sources.profile.vertices[0]);
            EXPECT_EQ(sources.profile.edges[0]->end2, sources.profile.vertices[0]);
        } else {
            EXPECT_MESH_VALID(sources.profile);
        }
        // Checked after construction, so a constructor that damaged its source path would show up
        // here.
        EXPECT_MESH_VALID(sources.path);
        // Comes last because the checks above still read the shape.
        s->recycle();
    }
}
