// Edge bevel: the split topology at zero width, the moving points' directions and weights,
// the refusals that leave the mesh as it was, and live symmetry.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

Shape* newCube(int levelCount = 0)
{
    Shape* s = new Shape;
    buildCube(*s);
    s->renumberElements();
    s->refresh(true, true, -1);
    for (int L = 0; L < levelCount; L++)
        s->subdivide();
    return s;
}

Edge* edgeBetween(Shape& s, int a, int b)
{
    Edge* e = s.findEdge(s.vertices.data[a], s.vertices.data[b]);
    EXPECT_NE(e, nullptr);
    return e;
}

int facesWithCorners(const Shape& s, int n)
{
    int count = 0;
    for (const Face* f : s.faces)
        count += f->corners.count == n;
    return count;
}

bool samePoint(const Point3D& a, const Point3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

struct Snapshot {
    int vertices, edges, faces;
};
Snapshot countsOf(const Shape& s) { return Snapshot{s.vertices.count, s.edges.count, s.faces.count}; }

} // namespace

TEST(ShapeBevelEdges, OneBoxEdgeSplitsEachEndIntoTwoSlidingCopies)
{
    Shape* s = newCube(1);
    RecordingEditFrame frame;
    Edge* e = edgeBetween(*s, 0, 1);
    ASSERT_TRUE(s->bevelEdges(listOf({e}), &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_MESH_VALID(*s->levelMesh(1));
    EXPECT_EQ(s->vertices.count, 10);
    EXPECT_EQ(s->edges.count, 15);
    EXPECT_EQ(s->faces.count, 7);
    // The -x and +x sides each gain the edge between the two copies of their end.
    EXPECT_EQ(facesWithCorners(*s, 5), 2);
    ASSERT_EQ(frame.movingPoints.count, 4);
    ASSERT_EQ(frame.editedShapes.count, 1);
    // Each copy slides along its unbevelled edge by exactly the amount, and starts on its
    // original (the 0.01 opening was undone).
    for (int i = 0; i < 4; i++) {
        const Vertex* p = frame.movingPoints.data[i];
        EXPECT_TRUE(p->x == 0.0f || p->x == 1.0f);
        EXPECT_EQ(p->y, 0.0f);
        EXPECT_EQ(p->z, 0.0f);
        EXPECT_NEAR(frame.directions.data[i].length(), 1.0f, 1e-6f);
    }
    frame.setValue(0.2f);
    for (int i = 0; i < 4; i++) {
        const Vertex* p = frame.movingPoints.data[i];
        const float moved = std::fabs(p->y) + std::fabs(p->z);
        EXPECT_NEAR(moved, 0.2f, 1e-6f);
    }
    EXPECT_MESH_VALID(*s);
    for (const Edge* edge : s->edges)
        EXPECT_FALSE(edge->isSelected());
    s->recycle();
}

TEST(ShapeBevelEdges, ThreeEdgesOfABoxCornerCloseATriangleOfBisectorCopies)
{
    Shape* s = newCube();
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(listOf({edgeBetween(*s, 0, 1), edgeBetween(*s, 0, 2), edgeBetween(*s, 0, 4)}), &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 6 + 3 + 1);
    EXPECT_EQ(facesWithCorners(*s, 3), 1);
    EXPECT_EQ(s->vertices.count, 8 - 4 + 3 + 6);
    ASSERT_EQ(frame.movingPoints.count, 9);
    // The triangle's corners are the three bisector copies of the corner; at amount a each
    // lies a from both edges of its face (right angles: weight 1/sin 45).
    const Face* triangle = nullptr;
    for (const Face* f : s->faces)
        if (f->corners.count == 3)
            triangle = f;
    ASSERT_NE(triangle, nullptr);
    int bisectors = 0;
    for (int i = 0; i < frame.movingPoints.count; i++)
        if (std::fabs(frame.directions.data[i].length() - 1.41421f) < 1e-4f)
            bisectors++;
    EXPECT_EQ(bisectors, 3);
    frame.setValue(0.2f);
    const Point3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    for (const FaceCorner& c : triangle->corners) {
        const Point3D p(c.vertex->x, c.vertex->y, c.vertex->z);
        // On one face of the corner, 0.2 from both of that face's edges through the corner.
        int zeros = 0;
        for (float k : {p.x, p.y, p.z})
            zeros += std::fabs(k) < 1e-6f;
        EXPECT_EQ(zeros, 1);
        for (const Point3D* axis : {&x, &y, &z}) {
            const float along = Point3D::dot(p, *axis);
            if (std::fabs(along) > 1e-6f) {
                EXPECT_NEAR(along, 0.2f, 1e-5f);
            }
        }
        (void)o;
    }
    // The triangle faces out of the cube: away from the corner.
    Point3D centre;
    setToFaceCenter(centre, triangle);
    EXPECT_GT(Point3D::dot(triangle->normal, Point3D(-1, -1, -1)), 0.0f);
    EXPECT_MESH_VALID(*s);
    s->recycle();
}

TEST(ShapeBevelEdges, TwoBevelledEdgesAndOneUnbevelledMakeNoCornerPolygon)
{
    Shape* s = newCube();
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(listOf({edgeBetween(*s, 0, 1), edgeBetween(*s, 0, 2)}), &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 8);
    EXPECT_EQ(facesWithCorners(*s, 3), 0);
    // At the shared corner: one bisector copy (in the -z face) and one sliding along 0-4.
    int bisectors = 0, sliders = 0;
    for (int i = 0; i < frame.movingPoints.count; i++) {
        const Point3D& d = frame.directions.data[i];
        if (std::fabs(d.length() - 1.41421f) < 1e-4f)
            bisectors++;
        else if (std::fabs(d.length() - 1.0f) < 1e-6f)
            sliders++;
    }
    EXPECT_EQ(bisectors, 1);
    EXPECT_EQ(sliders, frame.movingPoints.count - 1);
    s->recycle();
}

TEST(ShapeBevelEdges, WithoutAFrameTheBevelIsBuiltAtZeroWidth)
{
    Shape* s = newCube();
    ASSERT_TRUE(s->bevelEdges(listOf({edgeBetween(*s, 0, 1)}), nullptr));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 7);
    for (const Vertex* v : s->vertices)
        EXPECT_TRUE((v->x == 0.0f || v->x == 1.0f) && (v->y == 0.0f || v->y == 1.0f));
    s->recycle();
}

TEST(ShapeBevelEdges, RefusalsLeaveTheTopologyAsItWas)
{
    struct Case {
        const char* name;
        void (*build)(Shape&);
        int a, b; // the listed edge's ends
    };
    const Case cases[] = {
        // A border edge of an open grid.
        {"border edge", [](Shape& s) { buildGrid(s, 2, 1); }, 0, 1},
        // An end on an edge that three faces share (a fin on the middle edge of a 2 x 1 grid).
        {"three-face neighbour",
         [](Shape& s) {
             buildGrid(s, 2, 2, false);
             Vertex* top = addVertex(s, 1, 1, 1);
             Vertex* top2 = addVertex(s, 1, 2, 1);
             addFace(s, {s.vertices.data[4], s.vertices.data[7], top2, top});
             s.finishTopology();
         },
         3, 4},
        // The middle edge of a strip whose end also carries a second, separate strip: its
        // faces form two fans there.
        {"two fans",
         [](Shape& s) {
             buildGrid(s, 2, 1, false);
             Vertex* a = addVertex(s, 1, 2, 1);
             Vertex* b = addVertex(s, 1, 1, 2);
             Vertex* c = addVertex(s, 2, 2, 2);
             Vertex* d = addVertex(s, 0, 1, 2);
             Vertex* e = addVertex(s, 0, 2, 2);
             addFace(s, {s.vertices.data[4], a, c, b});
             addFace(s, {s.vertices.data[4], b, e, d});
             (void)e;
             s.finishTopology();
         },
         1, 4},
        // A slit into a square: one face runs the edge on both sides (a Delete of edges
        // round a cone's apex left such a face).
        {"one face on both sides",
         [](Shape& s) {
             Vertex* p0 = addVertex(s, 0, 0, 0);
             Vertex* p1 = addVertex(s, 2, 0, 0);
             Vertex* p2 = addVertex(s, 2, 2, 0);
             Vertex* p3 = addVertex(s, 0, 2, 0);
             Vertex* tip = addVertex(s, 1, 1, 0);
             addFace(s, {p0, tip, p0, p1, p2, p3});
             s.finishTopology();
         },
         0, 4},
    };
    for (const Case& c : cases) {
        Shape* s = new Shape;
        c.build(*s);
        s->renumberElements();
        s->refresh(true, true, -1);
        ASSERT_MESH_VALID(*s);
        const Snapshot before = countsOf(*s);
        GrowArray<Face*> facesBefore(s->faces);
        Edge* e = edgeBetween(*s, c.a, c.b);
        RecordingEditFrame frame;
        EXPECT_FALSE(s->bevelEdges(listOf({e}), &frame)) << c.name;
        EXPECT_MESH_VALID(*s);
        const Snapshot after = countsOf(*s);
        EXPECT_EQ(after.vertices, before.vertices) << c.name;
        EXPECT_EQ(after.edges, before.edges) << c.name;
        EXPECT_EQ(after.faces, before.faces) << c.name;
        for (int i = 0; i < facesBefore.count; i++)
            EXPECT_EQ(s->faces.data[i], facesBefore.data[i]) << c.name;
        EXPECT_EQ(frame.movingPoints.count, 0) << c.name;
        s->recycle();
    }
}

TEST(ShapeBevelEdges, OnlyOtherShapesEdgesChangeNothingButSucceed)
{
    Shape* s = newCube();
    Shape* other = newCube();
    for (Edge* e : s->edges)
        e->setSelected(true);
    const Snapshot before = countsOf(*s);
    RecordingEditFrame frame;
    EXPECT_TRUE(s->bevelEdges(listOf({other->edges.data[0], other->edges.data[3]}), &frame));
    EXPECT_TRUE(s->bevelEdges(GrowArray<Edge*>(), nullptr));
    EXPECT_MESH_VALID(*s);
    EXPECT_MESH_VALID(*other);
    const Snapshot after = countsOf(*s);
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.edges, before.edges);
    EXPECT_EQ(after.faces, before.faces);
    EXPECT_EQ(other->faces.count, 6);
    EXPECT_EQ(frame.movingPoints.count, 0);
    for (const Edge* e : s->edges)
        EXPECT_FALSE(e->isSelected());
    s->recycle();
    other->recycle();
}

TEST(ShapeBevelEdges, LiveSymmetryBevelsTheMirrorEdgeToo)
{
    Shape* s = new Shape;
    buildMirroredGrid(*s, 4, 2);
    s->renumberElements();
    s->refresh(true, true, -1);
    // The inner vertical edge at x = -1, from (-1, 0) to (-1, 1): grid vertices 1 and 6.
    Edge* e = edgeBetween(*s, 1, 6);
    ASSERT_EQ(e->faces.count, 2);
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(listOf({e}), &frame));
    EXPECT_MESH_VALID(*s);
    // A strip on each side, and on each side a triangle closing the inner end, where the
    // three copies of a four-edge vertex meet.
    EXPECT_EQ(s->faces.count, 8 + 2 + 2);
    EXPECT_EQ(facesWithCorners(*s, 3), 2);
    int left = 0, right = 0;
    for (int i = 8; i < s->faces.count; i++) {
        Point3D c;
        setToFaceCenter(c, s->faces.data[i]);
        left += std::fabs(c.x + 1.0f) < 1e-5f;
        right += std::fabs(c.x - 1.0f) < 1e-5f;
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    // Moving each side's copies by the same amount keeps the halves mirror images.
    frame.setValue(0.25f);
    for (const Vertex* v : s->vertices) {
        bool mirrored = false;
        for (const Vertex* w : s->vertices)
            mirrored = mirrored || samePoint(Point3D(-v->x, v->y, v->z), Point3D(w->x, w->y, w->z));
        EXPECT_TRUE(mirrored) << v->x << ", " << v->y;
    }
    s->recycle();
}

TEST(ShapeBevelEdges, BorderEndsSplitWithoutLeavingTheOldVertexInAFace)
{
    // The inner edge of a 2 x 1 grid: both ends lie on the open border.
    Shape* s = new Shape;
    buildGrid(*s, 2, 1);
    s->renumberElements();
    s->refresh(true, true, -1);
    Vertex* a = s->vertices.data[1];
    Vertex* b = s->vertices.data[4];
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(listOf({edgeBetween(*s, 1, 4)}), &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 3);
    EXPECT_EQ(s->vertices.count, 8);
    for (const Face* f : s->faces)
        for (const FaceCorner& c : f->corners)
            EXPECT_TRUE(c.vertex != a && c.vertex != b);
    frame.setValue(0.1f);
    // The strip is 0.2 wide: each copy slid 0.1 along the border.
    const Face* strip = s->faces.data[2];
    Point3D lo(9, 9, 9), hi(-9, -9, -9);
    strip->bounds(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 0.2f, 1e-5f);
    s->recycle();
}

TEST(ShapeBevelEdges, HoleRingCornersMoveIntoTheFaceAroundTheHole)
{
    // The square with a square hole, the hole filled by a second face: the hole ring's
    // edges are shared by both faces.
    Shape* s = new Shape;
    buildQuadWithHole(*s, false);
    Vertex* e = s->vertices.data[4];
    Vertex* f = s->vertices.data[5];
    Vertex* g = s->vertices.data[6];
    Vertex* h = s->vertices.data[7];
    addFace(*s, {e, h, g, f});
    s->finishTopology();
    s->renumberElements();
    s->refresh(true, true, -1);
    GrowArray<Edge*> ring;
    for (Edge* edge : s->edges)
        if (edge->faces.count == 2)
            ring.append(edge);
    ASSERT_EQ(ring.count, 4);
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(ring, &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 2 + 4);
    ASSERT_EQ(frame.movingPoints.count, 8);
    // At amount a every copy lies a from both sides of its corner: in the outer face away
    // from the hole's centre, in the inner face toward it.
    frame.setValue(0.1f);
    int outside = 0, inside = 0;
    for (const Vertex* v : frame.movingPoints) {
        const float dx = std::fabs(v->x - 1.5f), dy = std::fabs(v->y - 1.5f);
        EXPECT_NEAR(dx, dy, 1e-5f);
        if (std::fabs(dx - 0.6f) < 1e-5f)
            outside++;
        else if (std::fabs(dx - 0.4f) < 1e-5f)
            inside++;
    }
    EXPECT_EQ(outside, 4);
    EXPECT_EQ(inside, 4);
    // The hole ring runs through the outer copies.
    const Face* outer = s->faces.data[0];
    ASSERT_EQ(outer->holes.count, 1);
    for (const FaceCorner& c : outer->holes.data[0].corners)
        EXPECT_NEAR(std::fabs(c.vertex->x - 1.5f), 0.6f, 1e-5f);
    s->recycle();
}

TEST(ShapeBevelEdges, AWireEdgeFirstAtAnEndDoesNotSkipThatEnd)
{
    Shape* s = new Shape;
    buildCube(*s);
    Vertex* corner = s->vertices.data[0];
    Vertex* tip = addVertex(*s, -1, -1, -1);
    Edge* wire = addEdge(*s, corner, tip);
    // The wire edge first in the edge list, so first in the corner's fan of edges.
    s->edges.removeAt(s->edges.count - 1);
    s->edges.append(nullptr);
    for (int i = s->edges.count - 1; i > 0; i--)
        s->edges.data[i] = s->edges.data[i - 1];
    s->edges.data[0] = wire;
    s->renumberElements();
    s->refresh(true, true, -1);
    ASSERT_MESH_VALID(*s);
    RecordingEditFrame frame;
    ASSERT_TRUE(s->bevelEdges(listOf({edgeBetween(*s, 0, 1)}), &frame));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 7);
    for (const Face* f : s->faces)
        EXPECT_LT(f->vertexIndex(corner), 0);
    // The wire edge keeps a sliding copy of the corner as its end.
    EXPECT_FALSE(wire->hasEnd(corner));
    EXPECT_TRUE(wire->hasEnd(tip));
    EXPECT_EQ(frame.movingPoints.count, 5);
    s->recycle();
}

TEST(ShapeBevelEdges, AnEndOnOnlyOneOtherEdgeNarrowsTheStripToAPoint)
{
    // The box edge from corner 0 (0,0,0) to corner 1 (1,0,0) cut into equal parts: the cut
    // points lie on two edges only, so where a bevelled edge ends at one its two faces meet
    // in the single copy that slides along the other edge. No strip corner may repeat a
    // vertex (an edge from a vertex to itself), and a strip with both ends there is no face.
    struct Case {
        const char* name;
        int cuts;                      // points cutting the box edge
        std::vector<int> bevelled;     // parts of the box edge, from corner 0
        int faces;                     // after the bevel
        std::vector<int> stripCorners; // corner counts of the new faces, in face order
    };
    const Case cases[] = {
        {"the part from a box corner to a cut point", 1, {0}, 7, {3}},
        {"both parts, the cut point between two bevelled edges", 1, {0, 1}, 8, {4, 4}},
        {"the middle part, between two cut points", 2, {1}, 6, {}},
        {"the middle part on a subdivided box", 2, {1}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* s = new Shape;
        buildCube(*s);
        Edge* boxEdge = s->findEdge(s->vertices.data[0], s->vertices.data[1]);
        ASSERT_NE(boxEdge, nullptr);
        GrowArray<Vertex*> points;
        for (int k = 1; k <= c.cuts; k++)
            points.append(new Vertex(float(k) / float(c.cuts + 1), 0.0f, 0.0f));
        s->splitEdgeAtPoints(boxEdge, points);
        s->renumberElements();
        s->refresh(true, true, -1);
        if (std::string(c.name).find("subdivided") != std::string::npos)
            s->subdivide();
        ASSERT_MESH_VALID(*s);
        // The parts in order from corner 0.
        std::vector<Vertex*> along = {s->vertices.data[0]};
        for (Vertex* p : points)
            along.push_back(p);
        along.push_back(s->vertices.data[1]);
        GrowArray<Edge*> list;
        for (int part : c.bevelled)
            list.append(s->findEdge(along[size_t(part)], along[size_t(part) + 1]));
        const int facesBefore = s->faces.count;
        RecordingEditFrame frame;
        ASSERT_TRUE(s->bevelEdges(list, &frame));
        EXPECT_MESH_VALID(*s);
        for (const Edge* e : s->edges)
            EXPECT_NE(e->end1, e->end2);
        for (int L = 1; L <= s->highestLevel(); L++)
            EXPECT_MESH_VALID(*s->levelMesh(L));
        EXPECT_EQ(s->faces.count, c.faces);
        std::vector<int> made;
        for (int f = facesBefore; f < s->faces.count; f++)
            made.push_back(s->faces.data[f]->corners.count);
        EXPECT_EQ(made, c.stripCorners);
        frame.setValue(0.1f);
        EXPECT_MESH_VALID(*s);
        s->recycle();
    }
}

TEST(ShapeBevelEdges, AnEndThatOneFaceHoldsTwiceIsRefused)
{
    // A cone cut open along two side edges and closed again by one face whose ring passes the
    // apex (6) twice: every edge has two faces, and the faces round the apex hang together,
    // but the walk round the apex would cut that face at the wrong corner.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> bevelled; // none: every edge
        bool done;
    };
    const Case cases[] = {
        {"every edge", {}, false},
        {"one edge to the apex", {{0, 6}}, false},
        {"an edge of the base, away from the apex", {{0, 5}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* s = new Shape;
        const float at[7][3] = {{1, 0.9f, 0.5f},  {0.87f, 0.9f, 1}, {-0.87f, 0.9f, 1}, {-1, 0.9f, 0.5f},
                                {-0.87f, 0.9f, 0}, {0.87f, 0.9f, 0}, {0, 3.9f, 0.5f}};
        Vertex* v[7];
        for (int i = 0; i < 7; i++)
            v[i] = addVertex(*s, at[i][0], at[i][1], at[i][2]);
        addFace(*s, {v[1], v[0], v[6]});
        addFace(*s, {v[3], v[2], v[6]});
        addFace(*s, {v[4], v[3], v[6]});
        addFace(*s, {v[4], v[6], v[5], v[0], v[1], v[6], v[2], v[3]});
        addFace(*s, {v[0], v[5], v[6]});
        s->finishTopology();
        s->renumberElements();
        s->refresh(true, true, -1);
        ASSERT_MESH_VALID(*s);
        GrowArray<Edge*> list;
        for (Edge* e : s->edges)
            if (c.bevelled.empty())
                list.append(e);
        for (const auto& ends : c.bevelled)
            list.append(edgeBetween(*s, ends.first, ends.second));
        const Snapshot before = countsOf(*s);
        RecordingEditFrame frame;
        EXPECT_EQ(s->bevelEdges(list, &frame), c.done);
        EXPECT_MESH_VALID(*s);
        if (!c.done) {
            EXPECT_EQ(s->vertices.count, before.vertices);
            EXPECT_EQ(s->edges.count, before.edges);
            EXPECT_EQ(s->faces.count, before.faces);
            EXPECT_EQ(frame.movingPoints.count, 0);
        } else {
            EXPECT_GT(s->faces.count, before.faces);
        }
        frame.setValue(0.1f);
        EXPECT_MESH_VALID(*s);
        s->recycle();
    }
}
