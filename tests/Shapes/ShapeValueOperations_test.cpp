// Shell, edge slide, normal move and local scale: what they build and what they hand the
// frame, checked by dragging the test frame.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Distance of p from the plane of face (its stored normal through its first corner).
float planeDistance(const Face* f, const Point3D& p)
{
    return Point3D::dot(f->normal, p - *f->corners.data[0].vertex);
}

int indexOfPoint(const RecordingEditFrame& frame, const Vertex* v)
{
    for (int i = 0; i < frame.movingPoints.count; i++)
        if (frame.movingPoints.data[i] == v)
            return i;
    return -1;
}

// The same cyclic sequence, whatever corner it starts at.
bool sameCycle(const std::vector<Vertex*>& a, const std::vector<Vertex*>& b)
{
    if (a.size() != b.size())
        return false;
    const size_t n = a.size();
    for (size_t shift = 0; shift < n; shift++) {
        bool same = true;
        for (size_t k = 0; k < n && same; k++)
            same = a[k] == b[(k + shift) % n];
        if (same)
            return true;
    }
    return n == 0;
}

} // namespace

// ---- Shell

TEST(ShapeShell, QuadBecomesAClosedSlab)
{
    Shape s;
    buildQuad(s);
    s.refresh(true, false, -1);
    RecordingEditFrame frame;
    ASSERT_TRUE(s.shell(&frame));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(8, s.vertices.count);
    EXPECT_EQ(6, s.faces.count);
    EXPECT_EQ(12, s.edges.count);
    EXPECT_EQ(0, s.countEdgesWithFaces(1));
    // The source quad now faces -z; its copy faces +z as the quad did.
    s.refresh(true, false, -1);
    expectPoint(s.faces.data[0]->normal, 0, 0, -1);
    expectPoint(s.faces.data[1]->normal, 0, 0, 1);
    // Zero thickness at the start; the copies move 0.3 per unit along +z.
    ASSERT_EQ(4, frame.movingPoints.count);
    for (int i = 0; i < 4; i++) {
        Vertex* copy = frame.movingPoints.data[i];
        EXPECT_EQ(s.vertices.data[4 + i], copy);
        expectPoint(*copy, P3{s.vertices.data[i]->x, s.vertices.data[i]->y, 0.0f});
    }
    frame.setValue(2.0f);
    for (int i = 0; i < 4; i++)
        expectPoint(*frame.movingPoints.data[i], P3{s.vertices.data[i]->x, s.vertices.data[i]->y, 0.6f}, 1e-5f);
    // Every wall faces outwards once the skins are apart.
    s.refresh(true, false, -1);
    for (int k = 2; k < 6; k++) {
        const Face* wall = s.faces.data[k];
        Point3D centre;
        setToFaceCenter(centre, wall);
        EXPECT_GT(Point3D::dot(wall->normal, centre - Point3D(0.5f, 0.5f, 0.3f)), 0.0f) << k;
    }
}

TEST(ShapeShell, ClosedBoxGrowsEveryFaceOutwardsByTheValue)
{
    Shape s;
    buildCube(s);
    s.refresh(true, false, -1);
    RecordingEditFrame frame;
    ASSERT_TRUE(s.shell(&frame));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(16, s.vertices.count);
    EXPECT_EQ(12, s.faces.count);
    EXPECT_EQ(24, s.edges.count);
    ASSERT_EQ(8, frame.movingPoints.count);
    for (int i = 0; i < 8; i++) {
        const Vertex* v = s.vertices.data[i];
        const Point3D& d = frame.directions.data[i];
        const float sx = v->x > 0.5f ? 1.0f : -1.0f;
        const float sy = v->y > 0.5f ? 1.0f : -1.0f;
        const float sz = v->z > 0.5f ? 1.0f : -1.0f;
        expectPoint(d, P3{0.3f * sx, 0.3f * sy, 0.3f * sz}, 1e-4f);
    }
    frame.setValue(1.0f);
    s.refresh(true, false, -1);
    // Each outer face lies 0.3 outside its (reversed) source face.
    for (int k = 6; k < 12; k++) {
        const Face* outer = s.faces.data[k];
        const Face* inner = s.faces.data[k - 6];
        expectPoint(outer->normal, P3{-inner->normal.x, -inner->normal.y, -inner->normal.z}, 1e-5f);
        for (const FaceCorner& c : outer->corners)
            EXPECT_NEAR(-0.3f, planeDistance(inner, *c.vertex), 1e-4f);
    }
}

TEST(ShapeShell, LevelsFollowTheNewSkins)
{
    Shape s;
    buildGrid(s, 2, 2);
    s.setDisplayLevel(1);
    ASSERT_TRUE(s.shell(nullptr));
    EXPECT_MESH_VALID(s);
    ASSERT_EQ(1, s.highestLevel());
    EXPECT_MESH_VALID(*s.levelMesh(1));
    // Every cage quad has four children: 4 + 4 copies + 8 walls.
    EXPECT_EQ(16 * 4, s.levelMesh(1)->faces.count);
}

TEST(ShapeShell, WireEdgeRefusesWithNothingChanged)
{
    Shape s;
    buildQuad(s);
    s.refresh(true, false, -1);
    addEdge(s, s.vertices.data[0], addVertex(s, -1, 0, 0));
    const std::vector<Vertex*> ringBefore = ringOf(s.faces.data[0]);
    const int changes = s.changeCount();
    RecordingEditFrame frame;
    EXPECT_FALSE(s.shell(&frame));
    EXPECT_EQ(changes, s.changeCount());
    EXPECT_EQ(1, s.faces.count);
    EXPECT_EQ(5, s.vertices.count);
    EXPECT_EQ(ringBefore, ringOf(s.faces.data[0]));
    expectPoint(s.faces.data[0]->normal, 0, 0, 1);
    EXPECT_EQ(0, frame.movingPoints.count);
}

TEST(ShapeShell, HoleRingsAreCopiedReversedAndBorderSeamsCleared)
{
    Shape s;
    buildQuadWithHole(s);
    for (Edge* e : s.edges)
        e->setSeam(true);
    s.refresh(true, false, -1);
    Face* source = s.faces.data[0];
    const std::vector<Vertex*> outerBefore = ringOf(source);
    std::vector<Vertex*> holeBefore;
    for (const FaceCorner& c : source->holes.data[0].corners)
        holeBefore.push_back(c.vertex);
    ASSERT_TRUE(s.shell(nullptr));
    EXPECT_MESH_VALID(s);
    // One reversed source, its copy, 4 outer walls and 4 hole walls.
    EXPECT_EQ(10, s.faces.count);
    Face* copy = s.faces.data[1];
    ASSERT_EQ(1, copy->holes.count);
    // The copy's rings run the way the source's ran before the reversal, through copies
    // (vertex i's copy is vertex i + 8).
    auto copyOf = [&](Vertex* v) { return s.vertices.data[s.vertices.indexOf(v) + 8]; };
    std::vector<Vertex*> holeCopy;
    for (const FaceCorner& c : copy->holes.data[0].corners)
        holeCopy.push_back(c.vertex);
    std::vector<Vertex*> outerExpected, holeExpected;
    for (Vertex* v : outerBefore)
        outerExpected.push_back(copyOf(v));
    for (Vertex* v : holeBefore)
        holeExpected.push_back(copyOf(v));
    EXPECT_TRUE(sameCycle(outerExpected, ringOf(copy)));
    EXPECT_TRUE(sameCycle(holeExpected, holeCopy));
    // No shell: null frame, the copies stay on the source.
    for (int i = 0; i < 8; i++)
        expectPoint(*s.vertices.data[i + 8], P3{s.vertices.data[i]->x, s.vertices.data[i]->y, s.vertices.data[i]->z});
    // The former border edges (the source's own) lose their seam bits.
    for (const FaceCorner& c : source->corners)
        EXPECT_FALSE(c.edge->isSeam());
    for (const FaceCorner& c : source->holes.data[0].corners)
        EXPECT_FALSE(c.edge->isSeam());
}

// ---- Edge slide

TEST(ShapeSlideEdges, CylinderLoopMovesByTheAmountEitherWay)
{
    Shape s;
    buildCylinderStrip(s, 8, 2);
    GrowArray<Edge*> loop;
    for (int i = 0; i < 8; i++)
        loop.append(s.findEdge(s.vertices.data[8 + i], s.vertices.data[8 + (i + 1) % 8]));
    for (Face* f : s.faces)
        f->setFlag(GeomSelected, true);
    RecordingEditFrame frame;
    s.slideEdges(loop, &frame);
    ASSERT_EQ(8, frame.movingPoints.count);
    EXPECT_TRUE(frame.twoSided);
    for (const Face* f : s.faces)
        EXPECT_FALSE(f->isSelected());
    // Positive goes towards the side that row 0 (below the loop) was given.
    const float down = s.faces.data[0]->mark == 2 ? -1.0f : 1.0f;
    frame.setValue(0.25f);
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(1.0f + 0.25f * down, s.vertices.data[8 + i]->z, 1e-5f);
    frame.setValue(-0.5f);
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(1.0f - 0.5f * down, s.vertices.data[8 + i]->z, 1e-5f);
    EXPECT_MESH_VALID(s);
}

TEST(ShapeSlideEdges, UnequalRailsMoveTheSameFraction)
{
    // A 2 x 2 grid with its middle row line bent: rails below are 1 and 0.5 long.
    Shape s;
    buildGrid(s, 2, 2);
    s.vertices.data[3]->y = 0.5f; // (0,1) moves down: its lower rail is 0.5
    GrowArray<Edge*> line;
    line.append(s.findEdge(s.vertices.data[3], s.vertices.data[4]));
    line.append(s.findEdge(s.vertices.data[4], s.vertices.data[5]));
    RecordingEditFrame frame;
    s.slideEdges(line, &frame);
    ASSERT_EQ(3, frame.movingPoints.count);
    // Whichever side is positive, the longest positive rail is 1 (or 1.5 above (0,1)).
    float longest = 0.0f;
    for (const Point3D& d : frame.directions)
        longest = std::max(longest, d.length());
    EXPECT_NEAR(1.0f, longest, 1e-6f);
    // Every vertex's two directions are its rails scaled by one common factor.
    const float ratio0 = frame.directions.data[0].length() / frame.directions.data[1].length();
    const bool downIsPositive = frame.directions.data[1].y < 0.0f;
    EXPECT_NEAR(downIsPositive ? 0.5f : 1.5f, ratio0, 1e-5f);
}

TEST(ShapeSlideEdges, BorderEdgeHasNoNegativeRail)
{
    Shape s;
    buildGrid(s, 1, 1);
    RecordingEditFrame frame;
    s.slideEdges(listOf({s.findEdge(s.vertices.data[0], s.vertices.data[1])}), &frame);
    ASSERT_EQ(2, frame.movingPoints.count);
    for (int i = 0; i < 2; i++) {
        expectPoint(frame.directions.data[i], 0, 1, 0);
        expectPoint(frame.negativeDirections.data[i], 0, 0, 0);
    }
}

TEST(ShapeSlideEdges, WireEdgesRegisterJustTheShape)
{
    Shape s;
    buildGrid(s, 1, 1);
    s.faces.data[0]->setFlag(GeomSelected, true);
    Edge* wire = addEdge(s, addVertex(s, 3, 0, 0), addVertex(s, 4, 0, 0));
    RecordingEditFrame frame;
    s.slideEdges(listOf({wire}), &frame);
    EXPECT_EQ(0, frame.movingPoints.count);
    ASSERT_EQ(1, frame.editedShapes.count);
    EXPECT_EQ(&s, frame.editedShapes.data[0]);
    EXPECT_TRUE(s.faces.data[0]->isSelected());
}

TEST(ShapeSlideEdges, TwoSeparateLoopsAreSeededApart)
{
    Shape s;
    buildCylinderStrip(s, 4, 4);
    Shape other;
    buildGrid(other, 1, 1);
    GrowArray<Edge*> loops;
    loops.append(other.edges.data[0]);
    for (int ring : {1, 3})
        for (int i = 0; i < 4; i++)
            loops.append(s.findEdge(s.vertices.data[4 * ring + i], s.vertices.data[4 * ring + (i + 1) % 4]));
    RecordingEditFrame frame;
    s.slideEdges(loops, &frame);
    ASSERT_EQ(8, frame.movingPoints.count);
    // Every loop vertex has a rail on both sides, and each loop's positive side is the side
    // of the first face of its first edge.
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(1.0f, frame.directions.data[i].length(), 1e-6f);
        EXPECT_NEAR(1.0f, frame.negativeDirections.data[i].length(), 1e-6f);
        EXPECT_FLOAT_EQ(frame.directions.data[i].z, frame.negativeDirections.data[i].z);
    }
    frame.setValue(0.5f);
    const float first = s.vertices.data[4]->z;
    const float second = s.vertices.data[12]->z;
    EXPECT_NEAR(0.5f, std::fabs(first - 1.0f), 1e-5f);
    EXPECT_NEAR(0.5f, std::fabs(second - 3.0f), 1e-5f);
}

// ---- Normal move

TEST(ShapeNormalMove, CubeFacesOneTwoAndThree)
{
    struct Case {
        std::vector<int> faces;
        int vertex;
        P3 direction;
    };
    const std::vector<Case> cases = {
        {{3}, 2, {0, 1, 0}},                                 // +y alone
        {{3, 5}, 3, {1, 1, 0}},                             // +y and +x share vertex 3: 1.4142 long
        {{1, 3, 5}, 7, {1, 1, 1}},                          // the +x +y +z corner
    };
    for (const Case& c : cases) {
        Shape s;
        buildCube(s);
        s.refresh(true, false, -1);
        GrowArray<Face*> list;
        for (int f : c.faces)
            list.append(s.faces.data[f]);
        RecordingEditFrame frame;
        s.normalMove(list, GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
        const int at = indexOfPoint(frame, s.vertices.data[c.vertex]);
        ASSERT_GE(at, 0);
        expectPoint(frame.directions.data[at], c.direction, 1e-5f, "");
        EXPECT_EQ(1, frame.editedShapes.count);
        // Every selected face plane moves by the amount.
        frame.setValue(0.5f);
        s.refresh(true, false, -1);
        for (int f : c.faces)
            for (const FaceCorner& corner : s.faces.data[f]->corners)
                EXPECT_NEAR(1.5f, Point3D::dot(s.faces.data[f]->normal, *corner.vertex), 1e-5f);
    }
}

TEST(ShapeNormalMove, OtherShapesFacesRegisterOnlyTheShape)
{
    Shape s;
    buildCube(s);
    Shape other;
    buildCube(other);
    other.refresh(true, false, -1);
    RecordingEditFrame frame;
    s.normalMove(listOf({other.faces.data[0]}), GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
    EXPECT_EQ(0, frame.movingPoints.count);
    ASSERT_EQ(1, frame.editedShapes.count);
    EXPECT_EQ(&s, frame.editedShapes.data[0]);
}

TEST(ShapeNormalMove, CoplanarFacesShareOneSlot)
{
    Shape s;
    buildGrid(s, 2, 1);
    s.refresh(true, false, -1);
    RecordingEditFrame frame;
    s.normalMove(listOf({s.faces.data[0], s.faces.data[1]}), GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
    ASSERT_EQ(6, frame.movingPoints.count);
    for (const Point3D& d : frame.directions)
        expectPoint(d, 0, 0, 1);
}

TEST(ShapeNormalMove, EdgesOnlyMoveAlongVertexNormals)
{
    Shape s;
    buildCube(s);
    Shape other;
    buildCube(other);
    RecordingEditFrame frame;
    s.normalMove(GrowArray<Face*>(), listOf({s.findEdge(s.vertices.data[6], s.vertices.data[7])}),
                 listOf({other.vertices.data[0]}), &frame);
    ASSERT_EQ(2, frame.movingPoints.count);
    const float k = 1.0f / std::sqrt(3.0f);
    expectPoint(frame.directions.data[0], -k, k, k, 1e-5f);
    expectPoint(frame.directions.data[1], k, k, k, 1e-5f);
}

TEST(ShapeNormalMove, ThreeCoplanarSlotNormalsStayFinite)
{
    // A fan of three faces round vertex 0 whose normals all lie in the plane z = 0 (the
    // faces stand along a bent strip): the planes share a line, not a point.
    Shape s;
    Vertex* centre = addVertex(s, 0, 0, 0);
    Vertex* top = addVertex(s, 0, 0, 1);
    Vertex* a = addVertex(s, 1, 0, 0);
    Vertex* b = addVertex(s, 0.6f, 0.8f, 0);
    Vertex* c = addVertex(s, -0.28f, 0.96f, 0);
    addFace(s, {centre, a, top});
    addFace(s, {centre, b, top});
    addFace(s, {centre, c, top});
    s.finishTopology();
    s.refresh(true, false, -1);
    RecordingEditFrame frame;
    s.normalMove(GrowArray<Face*>(s.faces), GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
    const int at = indexOfPoint(frame, centre);
    ASSERT_GE(at, 0);
    const Point3D& d = frame.directions.data[at];
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_LT(d.length(), 10.0f);
    EXPECT_GT(d.length(), 0.5f);
}

// ---- Local scale

TEST(ShapeNormalScale, GroupsScaleAboutTheirOwnCentroids)
{
    // Faces apart scale each about their own centre; faces meeting at a vertex (or an edge)
    // form one group about the common centroid.
    struct Case {
        const char* name;
        int cols, rows;
        std::vector<int> faces;
        P3 centreOfVertex0;
        int groupSizeOfVertex0;
    };
    const std::vector<Case> cases = {
        {"apart", 3, 1, {0, 2}, {0.5f, 0.5f, 0}, 4},
        {"sharing an edge", 3, 1, {0, 1}, {1.0f, 0.5f, 0}, 6},
        {"sharing a vertex", 2, 2, {0, 3}, {1.0f, 1.0f, 0}, 7},
    };
    for (const Case& c : cases) {
        Shape s;
        buildGrid(s, c.cols, c.rows);
        GrowArray<Face*> list;
        for (int f : c.faces)
            list.append(s.faces.data[f]);
        RecordingEditFrame frame;
        s.normalScale(list, GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
        ASSERT_EQ(0, indexOfPoint(frame, s.vertices.data[0])) << c.name;
        expectPoint(Point3D(0, 0, 0) - frame.directions.data[0], c.centreOfVertex0, 1e-6f, c.name);
        // The group is registered together, in the order it was reached.
        Point3D sum(0, 0, 0);
        for (int k = 0; k < c.groupSizeOfVertex0; k++)
            sum = sum + frame.directions.data[k];
        expectPoint(sum, P3{0, 0, 0}, 1e-5f, c.name);
        EXPECT_EQ(1, frame.editedShapes.count);
    }
}

namespace {

// What a local scale hands the frame: the selected vertices (listed faces' corners, listed
// edges' ends, listed vertices) numbered in vertex-list order; the edges a group grows along
// (the listed faces' edges, or every edge when no face is listed) with both ends selected;
// each group grown breadth first from its lowest number over those edges in edge-list
// order, groups by their lowest numbers; each point's direction away from the plain sum of
// its group's positions, in that order, over the group's size.
std::vector<std::pair<Vertex*, Point3D>> plainLocalScale(const Shape& s, const GrowArray<Face*>& faces,
                                                         const GrowArray<Edge*>& edges,
                                                         const GrowArray<Vertex*>& vertices)
{
    std::vector<Vertex*> chosen;
    for (const Face* f : faces)
        for (const FaceCorner& c : f->corners)
            chosen.push_back(c.vertex);
    for (const Edge* e : edges) {
        chosen.push_back(e->end1);
        chosen.push_back(e->end2);
    }
    for (Vertex* v : vertices)
        chosen.push_back(v);
    std::vector<Vertex*> selected;
    for (Vertex* v : s.vertices)
        if (std::find(chosen.begin(), chosen.end(), v) != chosen.end())
            selected.push_back(v);
    auto numberOf = [&](const Vertex* v) {
        return int(std::find(selected.begin(), selected.end(), v) - selected.begin());
    };
    const int n = int(selected.size());
    std::vector<std::vector<int>> neighbours(static_cast<size_t>(n));
    for (const Edge* e : s.edges) {
        bool grows = faces.count == 0;
        for (const Face* f : faces)
            for (const FaceCorner& c : f->corners)
                grows = grows || c.edge == e;
        const int a = numberOf(e->end1), b = numberOf(e->end2);
        if (!grows || a == n || b == n || a == b)
            continue;
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    std::vector<std::pair<Vertex*, Point3D>> result;
    std::vector<bool> reached(size_t(n), false);
    for (int seed = 0; seed < n; seed++) {
        if (reached[size_t(seed)])
            continue;
        std::vector<int> group{seed};
        reached[size_t(seed)] = true;
        for (size_t k = 0; k < group.size(); k++)
            for (int other : neighbours[size_t(group[k])])
                if (!reached[size_t(other)]) {
                    reached[size_t(other)] = true;
                    group.push_back(other);
                }
        Point3D sum(0.0f, 0.0f, 0.0f);
        for (int i : group)
            sum = sum + *selected[size_t(i)];
        const Point3D centre = sum * float(1.0 / double(group.size()));
        for (int i : group)
            result.emplace_back(selected[size_t(i)], *selected[size_t(i)] - centre);
    }
    return result;
}

} // namespace

TEST(ShapeNormalScale, GroupsAreGrownAsOverListNumbers)
{
    // A grid whose vertex and edge lists are shuffled and whose points are moved off their
    // whole coordinates, so that the group order, the order within a group and the order of
    // each sum all show in the points and the bits of their directions.
    struct Case {
        const char* name;
        std::vector<int> faces, edges, vertices;
    };
    std::vector<int> columns, checkerboard, all;
    for (int f = 0; f < 9 * 6; f++) {
        all.push_back(f);
        if (f % 9 % 2 == 0)
            columns.push_back(f);
        if ((f % 9 + f / 9) % 2 == 0)
            checkerboard.push_back(f);
    }
    const std::vector<Case> cases = {
        {"every other column of faces", columns, {}, {}},
        {"a checkerboard of faces", checkerboard, {}, {}},
        {"every face", all, {}, {}},
        {"faces apart, with edges and lone vertices", {3, 17, 18, 40, 52}, {5, 30, 31, 77}, {0, 12, 69}},
        {"edges and vertices, no face", {}, {2, 3, 4, 9, 40, 41, 60, 61, 62, 90}, {7, 8, 33}},
    };
    for (const Case& c : cases) {
        Shape s;
        buildGrid(s, 9, 6);
        std::mt19937 random(7);
        std::shuffle(s.vertices.data, s.vertices.data + s.vertices.count, random);
        std::shuffle(s.edges.data, s.edges.data + s.edges.count, random);
        s.renumberElements();
        for (int k = 0; k < s.vertices.count; k++) {
            Vertex* v = s.vertices.data[k];
            v->x += 0.1f * std::sin(float(k));
            v->y += 0.07f * std::cos(float(3 * k));
            v->z = 0.013f * float(k % 5);
        }
        ASSERT_MESH_VALID(s);
        GrowArray<Face*> faces;
        GrowArray<Edge*> edges;
        GrowArray<Vertex*> vertices;
        for (int f : c.faces)
            faces.append(s.faces.data[f]);
        for (int e : c.edges)
            edges.append(s.edges.data[e]);
        for (int v : c.vertices)
            vertices.append(s.vertices.data[v]);
        const auto expected = plainLocalScale(s, faces, edges, vertices);
        RecordingEditFrame frame;
        s.normalScale(faces, edges, vertices, &frame);
        ASSERT_EQ(int(expected.size()), frame.movingPoints.count) << c.name;
        for (int i = 0; i < frame.movingPoints.count; i++) {
            const Point3D& d = frame.directions.data[i];
            const Point3D& e = expected[size_t(i)].second;
            ASSERT_EQ(expected[size_t(i)].first, frame.movingPoints.data[i]) << c.name << ", point " << i;
            ASSERT_TRUE(d.x == e.x && d.y == e.y && d.z == e.z) << c.name << ", point " << i;
        }
        ASSERT_MESH_VALID(s);
    }
}

TEST(ShapeNormalScale, LoneVertexStaysAndNullFrameRegistersNothing)
{
    Shape s;
    buildGrid(s, 3, 1);
    RecordingEditFrame frame;
    Vertex* lone = s.vertices.data[3];
    s.normalScale(listOf({s.faces.data[0]}), GrowArray<Edge*>(), listOf({lone}), &frame);
    const int at = indexOfPoint(frame, lone);
    ASSERT_GE(at, 0);
    expectPoint(frame.directions.data[at], 0, 0, 0);
    EXPECT_EQ(5, frame.movingPoints.count);
    s.normalScale(listOf({s.faces.data[0]}), GrowArray<Edge*>(), GrowArray<Vertex*>(), nullptr);
    expectPoint(*lone, 3, 0, 0);
}
