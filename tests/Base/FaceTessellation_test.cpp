// Triangulation with no GL context at all: everything here runs headless.
#include "Base/Face.h"
#include "Base/FaceTessellation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <vector>

namespace {

using Triple = std::array<int, 3>;

// Cuts a flat index list into threes. One or two ids left over at the end are dropped silently, so
// a list of 7 gives 2 triples; a caller that cares must check count % 3 itself.
std::vector<Triple> triplesOf(const GrowArray<int>& list)
{
    std::vector<Triple> out;
    for (int i = 0; i + 2 < list.count; i += 3)
        out.push_back({list[i], list[i + 1], list[i + 2]});
    return out;
}

GrowArray<int> intsOf(std::initializer_list<int> values)
{
    GrowArray<int> list;
    for (int v : values)
        list.append(v);
    return list;
}

// Vertices kept alive for a test, each given a mark of its own choosing.
struct Points {
    // Growing a deque at the back leaves its elements where they are, so the Vertex pointers
    // already held by faces stay valid. A vector would move them.
    std::deque<Vertex> store;
    Vertex* at(float x, float y, float z = 0.0f)
    {
        store.emplace_back(x, y, z);
        return &store.back();
    }
};

// Each call makes new vertices, even for coordinates used before, so marking one face leaves the
// others alone. The face only points into p, which must outlive it.
Face faceOf(Points& p, std::initializer_list<std::array<float, 2>> xy)
{
    GrowArray<Vertex*> list;
    for (const auto& c : xy)
        list.append(p.at(c[0], c[1]));
    return Face(list);
}

// A hole is itself a Face. It goes in empty and is then filled in place through last(), its ring
// turning the way xy lists it.
void addHole(Points& p, Face& face, std::initializer_list<std::array<float, 2>> xy)
{
    face.holes.append(Face());
    for (const auto& c : xy)
        face.holes.last().appendVertex(p.at(c[0], c[1]));
}

// Marks the vertices of every ring with start, start + 1, ... and returns id -> vertex.
std::map<int, Vertex*> numberMarks(Face& face, int start)
{
    std::map<int, Vertex*> byId;
    // The lambda captures start by reference, so the count runs on from ring to ring: with start
    // 100, a square with a square hole gets 100-103 outside and 104-107 in the hole.
    auto ring = [&](GrowArray<FaceCorner>& r) {
        for (FaceCorner& c : r) {
            c.vertex->mark = start;
            byId[start++] = c.vertex;
        }
    };
    ring(face.corners);
    for (Face& h : face.holes)
        ring(h.corners);
    return byId;
}

// Twice the signed area in the xy plane (positive counter-clockwise).
double signedArea2(const Point3D& a, const Point3D& b, const Point3D& c)
{
    // Each difference is taken in double, so float rounding cannot flip the sign of a thin
    // triangle. For (0,0), (2,0), (2,1) it is 2 * 1 - 0 * 2 = 2, an area of 1.
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Checks the triangles as a tiling of the face in the xy plane: every id names a corner,
// every triangle turns the way the face does, none covers a point outside the face (its
// centroid is inside the outer ring and in no hole), and the areas add up to expectedArea.
void expectTiling(Face& face, const std::map<int, Vertex*>& byId, const std::vector<Triple>& tris,
                  double expectedArea, int sense)
{
    double total = 0;
    for (const Triple& t : tris) {
        Point3D q[3];
        for (int k = 0; k < 3; k++) {
            auto it = byId.find(t[k]);
            // A fatal assertion returns from this helper only, which must therefore be void; the
            // calling test goes on. It also keeps the next line from dereferencing end().
            ASSERT_NE(it, byId.end()) << "id " << t[k];
            q[k] = *it->second;
        }
        const double a2 = signedArea2(q[0], q[1], q[2]);
        // With sense -1 a clockwise triangle's negative area turns positive, so one comparison
        // serves both windings. Being strict, it also rejects triangles of zero area.
        EXPECT_GT(a2 * sense, 0.0) << t[0] << "," << t[1] << "," << t[2];
        total += std::fabs(a2) / 2;
        Point3D centroid((q[0].x + q[1].x + q[2].x) / 3, (q[0].y + q[1].y + q[2].y) / 3, 0);
        EXPECT_TRUE(face.containsPoint(centroid)) << t[0] << "," << t[1] << "," << t[2];
    }
    // A gap makes the sum too small and an overlap too large, which the centroid check alone could
    // miss.
    EXPECT_NEAR(total, expectedArea, 1e-5);
}

} // namespace

TEST(FaceTessellation, DecodesFansStripsAndTriangles)
{
    struct Case {
        const char* name;
        // A negative number opens a primitive: -1 a fan, -2 a strip, -3 separate triangles, -4 a
        // line loop, which yields no triangles. Everything from 0 up is a vertex id, so 0 must not
        // be taken for a marker or an end.
        std::initializer_list<int> recording;
        // Every second triangle of a strip has its first two ids swapped to keep one winding: 5,
        // 6, 7, 0 gives 5,6,7 and then 7,6,0 rather than 6,7,0.
        std::vector<Triple> triangles;
    } cases[] = {
        {"fan", {-1, 4, 5, 6, 7}, {{4, 5, 6}, {4, 6, 7}}},
        {"strip with id 0", {-2, 5, 6, 7, 0}, {{5, 6, 7}, {7, 6, 0}}},
        {"long strip", {-2, 0, 1, 2, 3, 4}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {"triangles", {-3, 1, 2, 3, 4, 5, 6}, {{1, 2, 3}, {4, 5, 6}}},
        {"mixed", {-1, 0, 1, 2, -2, 3, 4, 5, 6, -3, 7, 8, 9},
         {{0, 1, 2}, {3, 4, 5}, {5, 4, 6}, {7, 8, 9}}},
        {"line loop", {-4, 1, 2, 3, -3, 4, 5, 6}, {{4, 5, 6}}},
        {"short primitives", {-1, 4, 5, -2, 1, 2, -3, 1, 2}, {}},
        // A fan cut short by the next marker never borrows that primitive's ids.
        {"fan of one", {-1, 4, -3, 1, 2, 3}, {{1, 2, 3}}},
        {"leftover ids", {-3, 1, 2, 3, 4, 5}, {{1, 2, 3}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        GrowArray<int> out;
        out.append(99); // appended to, never cleared
        appendTrianglesFromTessellation(intsOf(c.recording), out);
        ASSERT_GE(out.count, 1) << c.name;
        EXPECT_EQ(out[0], 99) << c.name;
        GrowArray<int> rest;
        // Starts at 1 to step over the 99 put in beforehand.
        for (int i = 1; i < out.count; i++)
            rest.append(out[i]);
        EXPECT_EQ(triplesOf(rest), c.triangles) << c.name;
        // Needed beside the comparison above, because triplesOf would hide an incomplete last
        // triangle.
        EXPECT_EQ(rest.count % 3, 0) << c.name;
    }
}

TEST(FaceTessellation, ConvexQuadFollowsTheFaceWinding)
{
    Points p;
    for (int sense : {1, -1}) {
        Face quad = sense > 0 ? faceOf(p, {{0, 0}, {2, 0}, {2, 1}, {0, 1}})
                              : faceOf(p, {{0, 0}, {0, 1}, {2, 1}, {2, 0}});
        // Ids in a recording are the vertices' marks, so the marks must be set before anything is
        // recorded.
        auto byId = numberMarks(quad, 10);
        GrowArray<int> recording;
        quad.recordTessellation(recording);
        ASSERT_GT(recording.count, 0);
        EXPECT_LT(recording[0], 0); // starts with a marker
        GrowArray<int> list;
        quad.triangleIndices(list);
        EXPECT_EQ(list.count, 6);
        expectTiling(quad, byId, triplesOf(list), 2.0, sense);
    }
}

TEST(FaceTessellation, ConcavePentagonTriangulatesInsideItsOutline)
{
    Points p;
    // The notch at (2, 1) makes the corner there reflex.
    Face penta = faceOf(p, {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    auto byId = numberMarks(penta, 0);
    GrowArray<int> list;
    // A fan from corner 0 would fail the checks below: its middle triangle (0,0), (4,4), (2,1) has
    // the doubled area 4 * 1 - 4 * 2 = -4 and so turns against the face.
    penta.triangleIndices(list);
    ASSERT_EQ(list.count, 9);
    // Shoelace area: 16 − the notch triangle (0,4)-(2,1)-(4,4) of area 6.
    expectTiling(penta, byId, triplesOf(list), 10.0, 1);
    // A plain fan from corner 0 would cover the notch; the tessellation must not.
    Face fanCheck = penta;
    // At x = 2 the outline reaches up only to the notch corner at y = 1, so (2, 3) lies outside.
    EXPECT_FALSE(fanCheck.containsPoint(Point3D(2, 3, 0)));
}

TEST(FaceTessellation, QuadWithSquareHoleLeavesTheHoleOpen)
{
    Points p;
    // The hole may turn with the outer ring or against it; the result must be equally open both
    // ways.
    for (bool holeReversed : {false, true}) {
        Face square = faceOf(p, {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
        if (holeReversed)
            addHole(p, square, {{1, 1}, {1, 2}, {2, 2}, {2, 1}});
        else
            addHole(p, square, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
        auto byId = numberMarks(square, 100);
        GrowArray<int> list;
        square.triangleIndices(list);
        const auto tris = triplesOf(list);
        // Eight corners and one hole need 8 + 2 * 1 - 2 = 8 triangles. Their area is 9 - 1 = 8 as
        // well.
        EXPECT_EQ(tris.size(), 8u);
        expectTiling(square, byId, tris, 8.0, 1);
        // The hole's corners are used.
        int holeIds = 0;
        for (int id : std::vector<int>(list.data, list.data + list.count))
            holeIds += id >= 104;
        EXPECT_GT(holeIds, 0);
    }
}

TEST(FaceTessellation, SelfCrossingRingFallsBackToTheFan)
{
    Points p;
    // The sides (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5), where the face has no vertex and
    // so no id to record.
    Face bowTie = faceOf(p, {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    numberMarks(bowTie, 20);
    GrowArray<int> recording;
    bowTie.recordTessellation(recording);
    // A failed recording leaves the list empty, not half filled; triangleIndices then still
    // answers with a fan from the first corner.
    EXPECT_EQ(recording.count, 0);
    GrowArray<int> list;
    bowTie.triangleIndices(list);
    EXPECT_EQ(triplesOf(list), (std::vector<Triple>{{20, 21, 22}, {20, 22, 23}}));
    // The tessellator is usable again afterwards.
    Face tri = faceOf(p, {{0, 0}, {1, 0}, {0, 1}});
    numberMarks(tri, 0);
    list.clear();
    tri.triangleIndices(list);
    EXPECT_EQ(list.count, 3);
}

TEST(FaceTessellation, ARecordingDoesNotDependOnTheFacesRecordedBefore)
{
    // One tessellator serves every recording on a thread: each face records the same list
    // whatever came before it, a failed (self-crossing) recording included.
    Points p;
    std::vector<Face> faces;
    faces.push_back(faceOf(p, {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}));
    faces.push_back(faceOf(p, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}));
    faces.push_back(faceOf(p, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}));
    addHole(p, faces.back(), {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    faces.push_back(faceOf(p, {{0, 0}, {2, 0}, {3, 1}, {1, 2}}));
    faces.push_back(faceOf(p, {{0, 0}, {1, 0}, {0, 1}}));
    for (Face& f : faces)
        numberMarks(f, 0);
    // Copies the recording into a std::vector so that whole lists can be compared with ==.
    auto record = [](const Face& f) {
        GrowArray<int> list;
        f.recordTessellation(list);
        return std::vector<int>(list.data, list.data + list.count);
    };
    std::vector<std::vector<int>> alone;
    for (const Face& f : faces)
        alone.push_back(record(f));
    EXPECT_TRUE(alone[1].empty());
    // Runs all 25 ordered pairs, a face after itself included. Index 1 is the self-crossing ring,
    // so recording after a failure is covered for every face.
    for (size_t first = 0; first < faces.size(); first++)
        for (size_t k = 0; k < faces.size(); k++) {
            record(faces[first]);
            EXPECT_EQ(record(faces[k]), alone[k]) << "face " << k << " after face " << first;
        }
}

TEST(FaceTessellation, UnusableInputRecordsNothing)
{
    Points p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf}) {
        Face quad = faceOf(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        quad.corners[2].vertex->y = bad;
        numberMarks(quad, 0);
        GrowArray<int> recording;
        quad.recordTessellation(recording);
        EXPECT_EQ(recording.count, 0);
        GrowArray<int> list;
        quad.triangleIndices(list);
        // The fan is made of corner ids alone, so the corner with the bad coordinate still appears
        // in it.
        EXPECT_EQ(triplesOf(list), (std::vector<Triple>{{0, 1, 2}, {0, 2, 3}}));
    }
    // Fewer than three corners: no triangle at all.
    Face two = faceOf(p, {{0, 0}, {1, 0}});
    GrowArray<int> list;
    two.triangleIndices(list);
    EXPECT_EQ(list.count, 0);
    Face none;
    // The list is not cleared after the two-cornered face; it has to be still empty after both
    // calls.
    none.triangleIndices(list);
    EXPECT_EQ(list.count, 0);
}

TEST(FaceTessellation, AreaOfUnitCasesAndItsMarks)
{
    Points p;
    Face square = faceOf(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FLOAT_EQ(square.area(), 1.0f);
    // area() numbers the corners from 0 as a side effect, so marks a caller has set on these
    // vertices do not survive it.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(square.corners[i].vertex->mark, i);

    Face tri(p.at(0, 0, 0), p.at(2, 0, 0), p.at(0, 2, 0));
    // The same triangle turned the other way: the area carries no sign.
    Face back(p.at(0, 0, 0), p.at(0, 2, 0), p.at(2, 0, 0));
    EXPECT_FLOAT_EQ(tri.area(), 2.0f);
    EXPECT_FLOAT_EQ(back.area(), 2.0f);

    // Tilted out of every axis plane.
    Face tilted(p.at(0, 0, 0), p.at(1, 1, 1), p.at(0, 1, 2));
    // The cross product (1,1,1) x (0,1,2) is (1,-2,1), of length sqrt(6); the triangle is half of
    // that.
    EXPECT_NEAR(tilted.area(), 0.5 * std::sqrt(6.0), 1e-5);
}

TEST(FaceTessellation, AreaSubtractsHolesAndIgnoresStaleMarks)
{
    Points p;
    Face square = faceOf(p, {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    addHole(p, square, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    // Marks left by earlier work, far outside any corner table.
    for (FaceCorner& c : square.holes[0].corners)
        c.vertex->mark = 100000 + c.vertex->mark;
    EXPECT_FLOAT_EQ(square.area(), 8.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(square.corners[i].vertex->mark, i);
        EXPECT_EQ(square.holes[0].corners[i].vertex->mark, 4 + i);
    }

    GrowArray<Face> splitFaces;
    square.appendTriangleFaces(splitFaces);
    EXPECT_EQ(splitFaces.count, 8);
}

TEST(FaceTessellation, AreaOfASliverIsANumber)
{
    Points p;
    // Nearly collinear: an arc cosine of an unclamped cosine would give NaN here.
    Face sliver(p.at(0, 0, 0), p.at(1, 1e-7f, 0), p.at(1000, 1e-4f, 0));
    const float a = sliver.area();
    EXPECT_FALSE(std::isnan(a));
    EXPECT_GE(a, 0.0f);
    // On paper the doubled area is 1 * 1e-4 - 1e-7 * 1000 = 0. The bound leaves room for rounding
    // with sides about 1000 long.
    EXPECT_LT(a, 1e-2f);
    Face flat(p.at(0, 0, 0), p.at(1, 1, 1), p.at(2, 2, 2));
    EXPECT_EQ(flat.area(), 0.0f);
}

TEST(FaceTessellation, AppendTriangleFacesSplitsIntoThreeVertexFaces)
{
    Points p;
    Face penta = faceOf(p, {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    GrowArray<Face> splitFaces;
    // An empty face already in the list shows that the split appends: 1 + 3 triangles = 4, and the
    // loop below starts at 1.
    splitFaces.append(Face());
    penta.appendTriangleFaces(splitFaces);
    ASSERT_EQ(splitFaces.count, 4);
    float total = 0;
    for (int i = 1; i < splitFaces.count; i++) {
        Face& small = splitFaces[i];
        ASSERT_EQ(small.corners.count, 3);
        EXPECT_EQ(small.corners[1].v, 1.0f);
        EXPECT_EQ(small.corners[2].u, 1.0f);
        // The small faces use the pentagon's own vertices, not copies, so moving or marking a
        // vertex affects both.
        for (const FaceCorner& c : small.corners)
            EXPECT_GE(penta.vertexIndex(c.vertex), 0);
        small.computeNormal();
        EXPECT_NEAR(small.normal.z, 1.0f, 1e-6f);
        total += small.area();
    }
    EXPECT_FLOAT_EQ(total, 10.0f);
}

TEST(FaceTessellation, SortByAreaAndCompare)
{
    Points p;
    // The list below holds addresses of these faces, which a deque keeps as it grows.
    std::deque<Face> faces;
    // With height 1 the area equals the size. The 2 occurs twice to bring a tie into the sort and
    // the comparison.
    const float sizes[] = {3, 1, 5, 2, 4, 2};
    PointerArray<Face> list;
    for (float s : sizes) {
        faces.push_back(faceOf(p, {{0, 0}, {s, 0}, {s, 1}, {0, 1}}));
        list.append(&faces.back());
    }
    sortFacesByArea(list);
    for (int i = 0; i + 1 < list.count; i++)
        EXPECT_LE(list[i]->area(), list[i + 1]->area());
    // Sorting rearranged only the pointers, so faces[2] is still the one of area 5 and faces[0]
    // the one of area 3.
    EXPECT_TRUE(faces[2].isLargerThan(faces[0]));
    // Both have area 2: the comparison is strict, and equal faces are not larger than one another.
    EXPECT_FALSE(faces[3].isLargerThan(faces[5]));
}

// Two quads hinged along a shared edge: the floor (area 1, facing +z) and a wall (area 2,
// facing +x), with their edges and face lists filled in as the mesh would.
struct Hinge {
    Points p;
    Vertex *a, *b, *c, *d, *e, *f;
    // The edges store the addresses of these two members, so a Hinge must not be copied or moved
    // once built.
    Face floor, wall;
    std::vector<Edge*> edges;
    Hinge()
    {
        a = p.at(0, 0, 0);
        b = p.at(1, 0, 0);
        c = p.at(1, 1, 0);
        d = p.at(0, 1, 0);
        e = p.at(1, 1, 2);
        f = p.at(1, 0, 2);
        floor = Face(a, b, c, d);
        wall = Face(c, e, f, b);
        // Linking comes after both faces are assigned, since it writes the edges into their
        // corners and a later assignment would overwrite them.
        link(floor);
        link(wall);
    }
    void link(Face& face)
    {
        for (int i = 0; i < 4; i++) {
            Vertex* from = face.corners[i].vertex;
            Vertex* to = face.corners[(i + 1) % 4].vertex;
            Edge* found = nullptr;
            // An edge matches by its two ends in either order, so b-c is found again for the wall
            // and lists both faces: 4 + 4 - 1 = 7 edges in all.
            for (Edge* x : edges)
                if (x->hasEnd(from) && x->hasEnd(to))
                    found = x;
            if (!found) {
                found = new Edge(from, to);
                edges.push_back(found);
            }
            found->faces.append(&face);
            // Corner i holds the side that leads to the next corner; the last one wraps round to
            // corner 0.
            face.corners[i].edge = found;
        }
    }
    ~Hinge()
    {
        // This body runs before the members are destroyed, so the edges go while the vertices and
        // faces they point to still exist.
        for (Edge* x : edges)
            x->recycle();
    }
};

TEST(FaceTessellation, CornerVertexNormalsWeighFacesByArea)
{
    Hinge h;
    // Called on the floor alone, yet the wall must count at the corners they share.
    h.floor.recomputeCornerVertexNormals();
    // Only on the floor: straight up.
    for (Vertex* v : {h.a, h.d}) {
        EXPECT_NEAR(v->normal.z, 1.0f, 1e-5f);
        EXPECT_NEAR(v->normal.x, 0.0f, 1e-5f);
    }
    // On the hinge: unit(1·(0,0,1) + 2·(1,0,0)).
    const float s = 1.0f / std::sqrt(5.0f);
    // The sum (2, 0, 1) has length sqrt(5), which makes the normal about (0.894, 0, 0.447),
    // leaning towards the larger wall.
    for (Vertex* v : {h.b, h.c}) {
        EXPECT_NEAR(v->normal.x, 2 * s, 1e-5f);
        EXPECT_NEAR(v->normal.y, 0.0f, 1e-5f);
        EXPECT_NEAR(v->normal.z, s, 1e-5f);
    }
    // The wall's own corners were not the floor's: untouched.
    EXPECT_EQ(h.e->normal.x, 0.0f);
}

TEST(FaceTessellation, AddAreaWeightedNormalKeepsTheStamps)
{
    Hinge h;
    h.wall.computeNormal();
    const int stamp = 777;
    h.b->mark = stamp;
    h.f->mark = stamp;
    h.e->mark = 5;
    h.wall.addAreaWeightedNormal(stamp);
    // The wall adds its area times its normal, 2 * (1,0,0). The sum is not scaled to length 1
    // here, so further faces can still be added by weight.
    EXPECT_NEAR(h.b->normal.x, 2.0f, 1e-5f);
    EXPECT_NEAR(h.f->normal.x, 2.0f, 1e-5f);
    EXPECT_EQ(h.e->normal.x, 0.0f);
    // area() renumbers corner marks, but the stamps must come through this call unchanged, or the
    // next face would no longer recognise its stamped vertices.
    EXPECT_EQ(h.b->mark, stamp);
    EXPECT_EQ(h.f->mark, stamp);
    EXPECT_EQ(h.e->mark, 5);
}

TEST(FaceTessellation, CollectFacesAtMarkedVerticesStopsAtUnmarkedCorners)
{
    Hinge h;
    const int vs = 41, fs = 42;
    for (Vertex* v : {h.a, h.b, h.c, h.d, h.e, h.f})
        v->mark = 0;
    h.a->mark = vs;
    PointerArray<Face> found;
    h.floor.collectFacesAtMarkedVertices(found, vs, fs);
    ASSERT_EQ(found.count, 1); // a touches only the floor
    EXPECT_EQ(h.floor.mark, fs);
    // b lies on the hinge, so the wall is now reached through it as well.
    h.b->mark = vs;
    found.clear();
    // The floor still carries fs from the first call; a new face stamp keeps it from passing for
    // one already collected.
    h.floor.collectFacesAtMarkedVertices(found, vs, fs + 1);
    EXPECT_EQ(found.count, 2);
    EXPECT_EQ(h.wall.mark, fs + 1);
}

TEST(FaceTessellation, SharedTessellatorIsMadeOnceWithoutAContext)
{
    Face::createTessellator();
    GLUtesselator* first = Face::polyTessObject;
    ASSERT_NE(first, nullptr);
    // A second call must keep the existing object, since the pointer is shared by all faces.
    Face::createTessellator();
    EXPECT_EQ(Face::polyTessObject, first);
    Face::setSmoothTessCallbacks();
    Face::setFlatTessCallbacks();
    // Holds after the flat callbacks, the last set chosen; the order of the two calls above
    // matters.
    EXPECT_FALSE(Face::tess_quads);
}
