/*
 * Appends polygons, given as vertex lists, to small meshes and checks the faces, edges, mirror
 * links and texture coordinates that result. Single lists go through InnerShape::appendPolygon and
 * batches through appendPolygons, which has to leave the same mesh; the last test proves that by
 * building each fixture twice and comparing text dumps of the two results. Lists mix vertices
 * already in the mesh with loose ones made by the test. A loose vertex joins the mesh along with
 * its polygon, but when the polygon is refused it stays with the test, which must recycle it.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/AppendPolygons.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the pointers in order and keeps repeats and nulls, since some tests pass such lists on
// purpose.
GrowArray<Vertex*> listOfVertices(const std::vector<Vertex*>& v)
{
    GrowArray<Vertex*> list;
    for (Vertex* x : v)
        list.append(x);
    return list;
}

// The vertex belongs to no mesh yet. If the polygon it is meant for is left out, the test has to
// recycle it.
Vertex* freeVertex(float x, float y, float z) { return new Vertex(x, y, z); }

// Whether the face runs from a to b somewhere along its outer ring.
bool runsFromTo(const Face* f, const Vertex* a, const Vertex* b)
{
    // The remainder closes the ring: with four corners, k = 3 pairs corner 3 with corner 0. A side
    // that runs from b to a does not count, which is what lets the callers check winding.
    for (int k = 0; k < f->corners.count; k++)
        if (f->corners[k].vertex == a && f->corners[(k + 1) % f->corners.count].vertex == b)
            return true;
    return false;
}

} // namespace

TEST(AppendPolygon, FourFreeVerticesMakeAQuadMappedLikeItsNeighbour)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.setQuadUnitTextureCoordinates(); // u = y, v = x on the unit square
    mesh.faces[0]->computeNormal();
    std::vector<Vertex*> corners = {freeVertex(2, 0, 0), freeVertex(3, 0, 0), freeVertex(3, 1, 0),
                                    freeVertex(2, 1, 0)};
    const int count = mesh.changeCount();
    mesh.appendPolygon(listOfVertices(corners));
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    ASSERT_EQ(mesh.vertices.count, 8);
    // The listed vertices themselves join the mesh, in list order, behind the four it had.
    EXPECT_EQ(std::vector<Vertex*>(mesh.vertices.begin() + 4, mesh.vertices.end()), corners);
    ASSERT_EQ(mesh.faces.count, 2);
    // The new quad starts at x = 2 and the old one ends at x = 1, so they share no side: 4 + 4
    // edges.
    EXPECT_EQ(mesh.edges.count, 8);
    Face* quad = mesh.faces[1];
    EXPECT_EQ(ringOf(quad), corners);
    EXPECT_NEAR(quad->normal.z, 1.0f, 1e-6f);
    EXPECT_EQ(quad->material, Face::defaultMaterial);
    // The neighbour's mapping simply carries on past the unit square: the corner at (3, 1) gets u
    // = 1 and v = 3.
    for (const FaceCorner& c : quad->corners) {
        EXPECT_EQ(c.edge->faces.count, 1);
        EXPECT_NEAR(c.u, c.vertex->y, 1e-5f);
        EXPECT_NEAR(c.v, c.vertex->x, 1e-5f);
    }
}

TEST(AppendPolygon, BridgeAcrossAStripReusesItsBorderEdgesAndFollowsItsWinding)
{
    // A 3 x 1 grid without its middle quad; the new quad fills the gap, listed either way.
    for (bool likeNeighbours : {true, false}) {
        SCOPED_TRACE(likeNeighbours ? "listed as the neighbours run" : "listed against them");
        InnerShape mesh;
        buildGrid(mesh, 3, 1, true, 1);
        // Each row has four vertices, so 1 and 2 are the lower corners of the gap and 5 and 6 the
        // upper ones.
        Vertex* a = mesh.vertices[1];
        Vertex* b = mesh.vertices[2];
        Vertex* c = mesh.vertices[6];
        Vertex* d = mesh.vertices[5];
        // Looked up before the append, so the face counts below are read from these same edges and
        // show that they were reused, not replaced.
        Edge* left = mesh.findEdge(a, d);
        Edge* right = mesh.findEdge(b, c);
        ASSERT_TRUE(left && right);
        // Both lists go round the same four vertices, in opposite senses.
        std::vector<Vertex*> ring = likeNeighbours ? std::vector<Vertex*>{a, b, c, d} : std::vector<Vertex*>{a, d, c, b};
        mesh.appendPolygon(listOfVertices(ring));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.vertices.count, 8);
        ASSERT_EQ(mesh.faces.count, 3);
        // Three quads have 12 sides, and the bridge shares two of them with its neighbours, which
        // leaves 10 edges.
        EXPECT_EQ(mesh.edges.count, 10);
        Face* gap = mesh.faces.last();
        EXPECT_EQ(left->faces.count, 2);
        EXPECT_EQ(right->faces.count, 2);
        EXPECT_TRUE(gap->holes.isEmpty());
        // The face the list ran like a neighbour is turned round: it runs up the left side's
        // neighbour's way backwards either way.
        EXPECT_TRUE(runsFromTo(gap, a, b));
        EXPECT_TRUE(runsFromTo(gap, c, d));
        EXPECT_NEAR(gap->normal.z, 1.0f, 1e-6f);
        EXPECT_EQ(orientationFault(mesh), "");
    }
}

TEST(AppendPolygon, ListSpanningAFaceAddsNothing)
{
    // All six orders of three vertices: every starting corner in both windings. Neither may matter
    // when a list is tested against an existing face.
    std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (bool pentagon : {false, true}) {
        for (const std::vector<int>& order : orders) {
            SCOPED_TRACE(pentagon ? "pentagon" : "triangle");
            InnerShape mesh;
            Vertex* t[3] = {addVertex(mesh, 0, 0, 0), addVertex(mesh, 1, 0, 0), addVertex(mesh, 0, 1, 0)};
            addFace(mesh, {t[0], t[1], t[2]});
            mesh.finishTopology();
            std::vector<Vertex*> list = {t[order[0]], t[order[1]], t[order[2]]};
            // Order {0, 1, 2} becomes t0, new, t1, t2, new. The list now has five corners, but it
            // still contains every vertex of the triangle, and that is enough for it to be
            // refused.
            if (pentagon) {
                list.insert(list.begin() + 1, freeVertex(2, -1, 0));
                list.push_back(freeVertex(-1, 2, 0));
            }
            const int count = mesh.changeCount();
            mesh.appendPolygon(listOfVertices(list));
            EXPECT_MESH_VALID(mesh);
            // The change count goes up even though nothing was added.
            EXPECT_GT(mesh.changeCount(), count);
            EXPECT_EQ(mesh.faces.count, 1);
            EXPECT_EQ(mesh.edges.count, 3);
            // The loose vertices of a refused pentagon must not slip into the mesh.
            EXPECT_EQ(mesh.vertices.count, 3);
            if (pentagon) {
                // The two loose vertices sit where they were inserted, at index 1 and at the end.
                list[1]->recycle();
                list.back()->recycle();
            }
        }
    }
}

TEST(AppendPolygon, TooShortAListAddsNothing)
{
    InnerShape mesh;
    buildQuad(mesh);
    // Vertices 0 and 2 are opposite corners, so a diagonal left behind would show up as a fifth
    // edge.
    mesh.appendPolygon(listOfVertices({mesh.vertices[0], mesh.vertices[2]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.edges.count, 4);
}

// A vertex listed twice in a row gives one corner: the side between the two would be an
// edge from the vertex to itself. One by one and in a batch alike.
TEST(AppendPolygon, AVertexRepeatedInARowIsOneCorner)
{
    struct Case {
        const char* what;
        std::vector<int> list; // 0-3: the free corners a, b, c, d
        std::vector<int> ring; // empty: nothing added
    };
    // Repeats are dropped across the end of the list as well: {0, 0, 1, 2, 0} loses the second 0
    // and then the closing 0, leaving 0, 1, 2. {0, 1, 1, 0} shrinks to 0, 1, which is too short
    // for a face.
    const Case cases[] = {
        {"repeated at the start", {0, 0, 1, 2}, {0, 1, 2}},
        {"repeated three times inside", {0, 1, 1, 1, 2, 3}, {0, 1, 2, 3}},
        {"last is the first", {0, 1, 2, 0}, {0, 1, 2}},
        {"last and first repeated too", {0, 0, 1, 2, 0}, {0, 1, 2}},
        {"two corners left", {0, 1, 1, 0}, {}},
        {"one corner left", {2, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        for (bool batch : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (batch ? ", in a batch" : ", alone"));
            InnerShape mesh;
            buildQuad(mesh);
            mesh.faces[0]->computeNormal();
            std::vector<Vertex*> free = {freeVertex(2, 0, 0), freeVertex(3, 0, 0), freeVertex(3, 1, 0),
                                         freeVertex(2, 1, 0)};
            std::vector<Vertex*> list;
            for (int i : c.list)
                list.push_back(free[size_t(i)]);
            GrowArray<GrowArray<Vertex*>> lists;
            // In a batch the first polygon goes in the plain way; the repeat is the second.
            lists.append(listOfVertices({mesh.vertices[1], free[0], free[3], mesh.vertices[2]}));
            lists.append(listOfVertices(list));
            if (batch) {
                appendPolygons(mesh, lists);
            } else {
                for (const GrowArray<Vertex*>& l : lists)
                    mesh.appendPolygon(l);
            }
            EXPECT_MESH_VALID(mesh);
            if (c.ring.empty()) {
                EXPECT_EQ(mesh.faces.count, 2);
            } else {
                ASSERT_EQ(mesh.faces.count, 3);
                std::vector<Vertex*> ring = ringOf(mesh.faces[2]);
                std::vector<Vertex*> expected;
                for (int i : c.ring)
                    expected.push_back(free[size_t(i)]);
                // The face may be turned to agree with its neighbour: compare as a cycle either way.
                ASSERT_EQ(ring.size(), expected.size());
                // Tries each starting corner in both directions until one reading of the ring
                // matches the expected corners.
                bool found = false;
                for (size_t start = 0; start < ring.size() && !found; start++)
                    for (int step : {1, -1}) {
                        bool same = true;
                        // Adding the size keeps the unsigned index from wrapping below zero: with
                        // three corners, start 0, step -1 and k = 1 give (0 + 3 - 1) % 3 = 2.
                        for (size_t k = 0; k < ring.size(); k++)
                            same = same && ring[(start + ring.size() + step * int(k)) % ring.size()] == expected[k];
                        found = found || same;
                    }
                EXPECT_TRUE(found);
            }
            // Corners 0 and 3 went in with the first quad. Corners 1 and 2 may still be loose, as
            // when {2, 2, 2} is refused.
            for (Vertex* v : free)
                if (!mesh.vertices.contains(v))
                    v->recycle();
        }
    }
}

TEST(AppendPolygon, LiveSymmetryMakesLinkedMirrorVerticesAndAMirrorTriangle)
{
    InnerShape mesh; // mirror plane x = 0
    mesh.setSymmetryOn(true);
    // All three corners lie off the mirror plane, so each needs a mirror vertex of its own: 3 + 3
    // vertices and two separate triangles.
    std::vector<Vertex*> tri = {freeVertex(1, 0, 0), freeVertex(2, 0, 0), freeVertex(1, 1, 0)};
    mesh.appendPolygon(listOfVertices(tri));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.vertices.count, 6);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.edges.count, 6);
    for (Vertex* v : tri) {
        ASSERT_NE(v->partner, nullptr);
        // The link must run both ways, and a vertex off the plane must not be its own partner.
        EXPECT_EQ(v->partner->partner, v);
        EXPECT_NE(v->partner, v);
        EXPECT_FLOAT_EQ(v->partner->x, -v->x);
        EXPECT_FLOAT_EQ(v->partner->y, v->y);
        EXPECT_FLOAT_EQ(v->partner->z, v->z);
    }
    Face* first = mesh.faces[0];
    Face* mirror = mesh.faces[1];
    EXPECT_EQ(ringOf(first), tri);
    // Only membership is checked here; the normal below settles which way the ring runs.
    std::vector<Vertex*> mirrorRing = ringOf(mirror);
    for (Vertex* v : tri)
        EXPECT_NE(std::find(mirrorRing.begin(), mirrorRing.end(), v->partner), mirrorRing.end());
    // The mirror face faces the way the mirror image of the first one does.
    EXPECT_NEAR(first->normal.z, 1.0f, 1e-6f);
    // Reflection in x reverses winding: the mirrored corners (-1, 0), (-2, 0), (-1, 1) taken in
    // list order would give a normal of -1. The mirror ring therefore has to run the other way
    // round.
    EXPECT_NEAR(mirror->normal.z, 1.0f, 1e-6f);
    EXPECT_EQ(first->partner, mirror);
    EXPECT_EQ(mirror->partner, first);
}

TEST(AppendPolygon, QuadStraddlingTheMirrorPlaneIsOneFace)
{
    InnerShape mesh;
    mesh.setSymmetryOn(true);
    Vertex* a = freeVertex(-1, 0, 0);
    Vertex* b = freeVertex(1, 0, 0);
    Vertex* c = freeVertex(1, 1, 0);
    Vertex* d = freeVertex(-1, 1, 0);
    // The links are set by hand before the append. The mirror image of a, b, c, d is then b, a, d,
    // c, the same four vertices, so no new vertex and no second face may appear, and the face is
    // its own partner.
    a->partner = b;
    b->partner = a;
    c->partner = d;
    d->partner = c;
    mesh.appendPolygon(listOfVertices({a, b, c, d}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 4);
    ASSERT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.faces[0]->partner, mesh.faces[0]);
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(c->partner, d);
}

namespace {

// Everything appending leaves on a mesh but scratch marks, tags and change counts, with
// elements named by list position, so two meshes built alike can be compared.
std::string meshState(const InnerShape& mesh)
{
    // One map serves vertices, edges and faces, since their addresses differ. Positions replace
    // pointers because the addresses differ between two meshes even when they are built alike.
    std::map<const void*, int> at;
    for (int i = 0; i < mesh.vertices.count; i++)
        at[mesh.vertices[i]] = i;
    for (int i = 0; i < mesh.edges.count; i++)
        at[mesh.edges[i]] = i;
    for (int i = 0; i < mesh.faces.count; i++)
        at[mesh.faces[i]] = i;
    // A null pointer prints as "-", and one to an element that is in none of the lists as "?", so
    // a stale link shows in the dump instead of being followed.
    auto name = [&](const void* p) { return p ? (at.count(p) ? std::to_string(at[p]) : std::string("?")) : "-"; };
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different float values apart, so equal
    // text means equal coordinates.
    out.precision(9);
    for (const Vertex* v : mesh.vertices)
        out << "v" << v->index << " " << v->x << " " << v->y << " " << v->z << " n " << v->normal.x << " "
            << v->normal.y << " " << v->normal.z << " f " << int(v->flags) << " " << int(v->flags2) << " p "
            << name(v->partner) << "\n";
    for (const Edge* e : mesh.edges) {
        out << "e" << e->index << " " << name(e->end1) << " " << name(e->end2) << " f " << int(e->flags) << " "
            << int(e->flags2) << " :";
        // The faces are printed in the order the edge holds them, so a different order counts as a
        // difference.
        for (const Face* f : e->faces)
            out << " " << name(f);
        out << "\n";
    }
    auto ring = [&](const Face& f) {
        for (const FaceCorner& c : f.corners)
            out << " (" << name(c.vertex) << " " << name(c.edge) << " " << c.u << " " << c.v << " " << c.w << ")";
    };
    for (const Face* f : mesh.faces) {
        out << "f" << f->index << " n " << f->normal.x << " " << f->normal.y << " " << f->normal.z << " f "
            << int(f->flags) << " p " << name(f->partner) << " :";
        ring(*f);
        // A hole is itself a Face with corners, so the same helper prints it.
        for (const Face& hole : f->holes) {
            out << " hole";
            ring(hole);
        }
        out << "\n";
    }
    return out.str();
}

// A fixture: a mesh and the polygons to append to it (vertices of the mesh, or new ones
// the polygon brings). Built twice, once per way of appending.
struct BatchCase {
    const char* name;
    // Runs once for each way of appending, and has to build the same mesh and the same lists both
    // times, or the comparison would fail for a reason that has nothing to do with appending.
    std::function<std::vector<std::vector<Vertex*>>(InnerShape&)> build;
};

// The quads of a band between two rows of vertices, quad k on a[k], a[k + 1], b[k + 1], b[k]
// (every other one turned round when mixed, so orientation has work to do).
std::vector<std::vector<Vertex*>> band(const std::vector<Vertex*>& a, const std::vector<Vertex*>& b, bool closed,
                                       bool mixed)
{
    std::vector<std::vector<Vertex*>> quads;
    // A closed band has as many quads as a row has vertices, an open one has one fewer: 12 for the
    // closed rings of 12, 2 for an open row of 3. Both rows must be equally long, and not empty,
    // because the unsigned size minus 1 would wrap.
    const size_t n = closed ? a.size() : a.size() - 1;
    for (size_t k = 0; k < n; k++) {
        const size_t j = (k + 1) % a.size();
        if (mixed && k % 2 == 1)
            quads.push_back({b[k], b[j], a[j], a[k]});
        else
            quads.push_back({a[k], a[j], b[j], b[k]});
    }
    return quads;
}

// Starts on the positive x side and goes round in steps of 360 / n degrees, 30 for n = 12. The
// first vertex is not repeated at the end, so callers close the ring themselves.
std::vector<Vertex*> ringAt(InnerShape& mesh, int n, float z, float radius)
{
    std::vector<Vertex*> ring;
    for (int k = 0; k < n; k++) {
        const double angle = 2.0 * std::acos(-1.0) * k / n;
        ring.push_back(addVertex(mesh, float(radius * std::cos(angle)), float(radius * std::sin(angle)), z));
    }
    return ring;
}

} // namespace

// Appending a batch is appending the polygons one by one, element for element: order of the
// lists, corner edges, edge face lists and bits, normals, texture coordinates, what is left
// out (spanned, too short, broken lists).
TEST(AppendPolygon, ABatchGivesWhatAppendingOneByOneGives)
{
    const BatchCase cases[] = {
        {"band between two wire loops, shuffled",
         [](InnerShape& mesh) {
             std::vector<Vertex*> a = ringAt(mesh, 12, 0.0f, 1.0f), b = ringAt(mesh, 12, 1.0f, 1.2f);
             for (size_t k = 0; k < a.size(); k++) {
                 // These edges have no face yet, so the band has to take up existing edges
                 // whatever order its quads arrive in.
                 addEdge(mesh, a[k], a[(k + 1) % a.size()]);
                 addEdge(mesh, b[k], b[(k + 1) % b.size()]);
             }
             std::vector<std::vector<Vertex*>> quads = band(a, b, true, true);
             // The fixed seed gives both builds the same shuffle.
             std::mt19937 random(48);
             std::shuffle(quads.begin(), quads.end(), random);
             return quads;
         }},
        {"band between the rims of two tubes, mixed windings, smooth",
         [](InnerShape& mesh) {
             mesh.setShadingMode(ShadingSmooth);
             buildCylinderStrip(mesh, 8, 1, false);
             // Remembers where the second tube's vertices begin. Both tubes are built in the same
             // place, and the second is then raised by 3 to open a gap between them.
             const int second = mesh.vertices.count;
             buildCylinderStrip(mesh, 8, 1, false);
             for (int k = second; k < mesh.vertices.count; k++)
                 mesh.vertices[k]->z += 3.0f;
             mesh.finishTopology();
             mesh.setQuadUnitTextureCoordinates();
             std::vector<Vertex*> top, bottom;
             for (int k = 0; k < 8; k++) {
                 // The band runs from the second row of the first tube to the first row of the
                 // second one.
                 top.push_back(mesh.vertices[8 + k]);
                 bottom.push_back(mesh.vertices[second + k]);
             }
             return band(top, bottom, true, true);
         }},
        {"quads on a face with a hole, new vertices, repeats and bad lists",
         [](InnerShape& mesh) {
             buildQuadWithHole(mesh);
             mesh.faces[0]->computeNormal();
             std::vector<Vertex*> outer = {mesh.vertices[0], mesh.vertices[1], mesh.vertices[2], mesh.vertices[3]};
             std::vector<Vertex*> far;
             for (Vertex* v : outer)
                 far.push_back(new Vertex(v->x * 1.5f - 0.75f, v->y * 1.5f - 0.75f, 0.5f));
             std::vector<std::vector<Vertex*>> quads = band(outer, far, true, true);
             // The copy comes after its original, so a batch has to notice faces that it has
             // appended itself, not just those the mesh had at the start.
             quads.insert(quads.begin() + 2, quads[0]);                          // spanned by the first
             quads.push_back({far[0], far[1]});                                  // too short
             quads.push_back({far[0], nullptr, far[2]});                         // broken
             quads.push_back({outer[0], outer[1], outer[2], outer[3]});          // spans the holed face
             quads.push_back({far[3], far[2], far[1], far[0]});                  // the cap
             // Without the repeat, three corners remain, so this one still makes a triangle.
             quads.push_back({far[0], far[0], far[2], new Vertex(9, 9, 9)});      // a repeated vertex
             return quads;
         }},
        {"fan of triangles round one new vertex on a grid",
         [](InnerShape& mesh) {
             buildGrid(mesh, 3, 3);
             mesh.setQuadUnitTextureCoordinates();
             // All four triangles share this vertex. It joins the mesh with the first of them, and
             // the others must find it there instead of adding it again.
             Vertex* apex = new Vertex(1.5f, 1.5f, 2.0f);
             // The four outer corners of the grid, in order round it. Each side of the rim spans
             // three grid cells, so it does not coincide with a grid edge.
             std::vector<Vertex*> rim = {mesh.vertices[0], mesh.vertices[3], mesh.vertices[15], mesh.vertices[12]};
             std::vector<std::vector<Vertex*>> fan;
             for (size_t k = 0; k < rim.size(); k++)
                 fan.push_back(k % 2 ? std::vector<Vertex*>{rim[(k + 1) % 4], rim[k], apex}
                                     : std::vector<Vertex*>{rim[k], rim[(k + 1) % 4], apex});
             return fan;
         }},
        {"under live symmetry",
         [](InnerShape& mesh) {
             buildMirroredGrid(mesh, 4, 2);
             // Rows have five vertices, so 10, 11 and 12 run along the last row from its end to
             // the middle column on the mirror plane. The two quads of this open band lie on one
             // side, and their mirror images have to be made for the other.
             std::vector<Vertex*> row = {mesh.vertices[10], mesh.vertices[11], mesh.vertices[12]};
             std::vector<Vertex*> lifted;
             for (Vertex* v : row)
                 lifted.push_back(new Vertex(v->x, v->y + 1.0f, 0.5f));
             return band(row, lifted, false, true);
         }},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string states[2];
        // Way 0 appends one by one, way 1 in a batch. Each starts from a fresh mesh and fresh
        // vertices.
        for (int way = 0; way < 2; way++) {
            InnerShape mesh;
            std::vector<std::vector<Vertex*>> polygons = c.build(mesh);
            // Collects the loose vertices that the lists bring. A set is used because neighbouring
            // polygons share vertices, and each must be recycled at most once.
            std::set<Vertex*> brought;
            for (const auto& p : polygons)
                for (Vertex* v : p)
                    if (v)
                        brought.insert(v);
            for (Vertex* v : mesh.vertices)
                brought.erase(v);
            GrowArray<GrowArray<Vertex*>> lists;
            for (const auto& p : polygons)
                lists.append(listOfVertices(p));
            if (way == 0) {
                for (const GrowArray<Vertex*>& list : lists) {
                    mesh.appendPolygon(list);
                    // Checked after every single append, so a failure points at the polygon that
                    // caused it.
                    ASSERT_MESH_VALID(mesh);
                }
            } else {
                appendPolygons(mesh, lists);
                ASSERT_MESH_VALID(mesh);
            }
            // The dump is plain text, so it can still be compared once this mesh is gone.
            states[way] = meshState(mesh);
            // Whatever joined the mesh is struck off, and only vertices whose polygons were all
            // refused are left to recycle.
            for (Vertex* v : mesh.vertices)
                brought.erase(v);
            for (Vertex* v : brought) // left out with its polygon
                v->recycle();
        }
        EXPECT_EQ(states[0], states[1]);
    }
}
