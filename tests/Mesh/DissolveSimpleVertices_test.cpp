#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

TEST(DissolveSimpleVertices, AMidEdgeVertexLeavesBothRingsAndItsEdgesBecomeOne)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* left = mesh.faces[0];
    Face* right = mesh.faces[1];
    const std::vector<Vertex*> leftRing = ringOf(left), rightRing = ringOf(right);
    Edge* shared = left->corners[1].edge;
    Vertex* mid = new Vertex(1.0f, 0.5f, 0.0f);
    mesh.splitEdgeAtPoints(shared, listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.edges.count, 8);

    mesh.dissolveSimpleVertices(listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(ringOf(left), leftRing);
    EXPECT_EQ(ringOf(right), rightRing);
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_EQ(mesh.vertices.count, 6);
    EXPECT_FALSE(mesh.vertices.contains(mid));
}

TEST(DissolveSimpleVertices, ATriangleLeftWithTwoCornersIsRemoved)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* m = addVertex(mesh, 1, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0.1f, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    addFace(mesh, {a, m, b});
    Face* quad = addFace(mesh, {a, b, c, addVertex(mesh, 0, 1, 0)});
    mesh.finishTopology();
    // m has the two edges a-m and m-b.
    mesh.dissolveSimpleVertices(listOf({m}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(toVector(mesh.faces), std::vector<Face*>({quad}));
    EXPECT_FALSE(mesh.vertices.contains(m));
}

// Dissolving all but one vertex of a closed loop: the last vertex dissolved has both its
// edges on the same neighbour, and the edge they would become joins that neighbour to
// itself. Nothing is left of the loop but the vertex that was not listed.
TEST(DissolveSimpleVertices, ALoopDissolvedDownToOneVertexLeavesNoEdge)
{
    struct Case {
        const char* name;
        int corners;  // of the loop
        bool face;    // a face on the loop, or wire edges only
        bool tail;    // a wire edge from the loop's last vertex, which stays
    };
    const Case cases[] = {
        {"a lone triangle", 3, true, false},
        {"a lone quad", 4, true, false},
        {"a loop of three wire edges", 3, false, false},
        {"a loop of five wire edges", 5, false, false},
        {"a triangle with a wire edge at its last vertex", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        std::vector<Vertex*> loop;
        for (int k = 0; k < c.corners; k++)
            loop.push_back(addVertex(mesh, float(std::cos(2.0 * k / c.corners * 3.14159)),
                                     float(std::sin(2.0 * k / c.corners * 3.14159)), 0));
        if (c.face) {
            Face* f = addFace(mesh, {loop[0]});
            f->corners.count = 0;
            for (Vertex* v : loop)
                f->appendVertex(v);
        }
        if (!c.face)
            for (int k = 0; k < c.corners; k++)
                mesh.edges.append(new Edge(loop[size_t(k)], loop[size_t((k + 1) % c.corners)]));
        if (c.tail)
            mesh.edges.append(new Edge(loop.back(), addVertex(mesh, 3, 3, 0)));
        mesh.finishTopology();
        for (Edge* e : mesh.edges)
            e->setBoundary(e->faces.count <= 1);
        ASSERT_MESH_VALID(mesh);

        // Every loop vertex but the last, so the last is the neighbour both edges lead to.
        GrowArray<Vertex*> list;
        for (int k = 0; k + 1 < c.corners; k++)
            list.append(loop[size_t(k)]);
        mesh.dissolveSimpleVertices(list);
        ASSERT_MESH_VALID(mesh);
        for (const Edge* e : mesh.edges)
            EXPECT_NE(e->end1, e->end2) << "an edge joins a vertex to itself";
        EXPECT_EQ(mesh.faces.count, 0);
        EXPECT_TRUE(mesh.vertices.contains(loop.back()));
        EXPECT_EQ(mesh.vertices.count, c.tail ? 2 : 1);
        EXPECT_EQ(mesh.edges.count, c.tail ? 1 : 0);
    }
}

// The same on a hole ring: the face keeps its outer ring and loses the hole.
TEST(DissolveSimpleVertices, AHoleDissolvedDownToOneVertexLeavesTheFaceWhole)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* face = mesh.faces[0];
    GrowArray<Vertex*> list;
    for (int k = 0; k < 3; k++)
        list.append(face->holes[0].corners[k].vertex);
    Vertex* last = face->holes[0].corners[3].vertex;
    mesh.dissolveSimpleVertices(list);
    ASSERT_MESH_VALID(mesh);
    for (const Edge* e : mesh.edges)
        EXPECT_NE(e->end1, e->end2) << "an edge joins a vertex to itself";
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(face->corners.count, 4);
    EXPECT_EQ(face->holes.count, 0);
    EXPECT_EQ(mesh.edges.count, 4);
    EXPECT_TRUE(mesh.vertices.contains(last));
}

TEST(DissolveSimpleVertices, TwoPathsBetweenTheSameEndsLeaveNoSpike)
{
    // The ring pinches at c into a loop c, y, d, x, c. Cutting out x and y leaves two
    // edges from c to d, one edge once rebuilt, run out along and straight back.
    //   a, b, c, y, d, x, c  ->  a, b, c, d, c  ->  a, b, c
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* y = addVertex(mesh, 1.5f, 2, 0);
    Vertex* d = addVertex(mesh, 1, 3, 0);
    Vertex* x = addVertex(mesh, 0.5f, 2, 0);
    Face* face = addFace(mesh, {a, b, c, y, d, x, c});
    mesh.finishTopology();

    mesh.dissolveSimpleVertices(listOf({x, y}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(toVector(mesh.faces), std::vector<Face*>({face}));
    EXPECT_EQ(ringOf(face), std::vector<Vertex*>({a, b, c}));
    EXPECT_EQ(toVector(mesh.vertices), std::vector<Vertex*>({a, b, c}));
    EXPECT_EQ(mesh.edges.count, 3);
}

TEST(DissolveSimpleVertices, LooseVerticesGoAndBusyOnesStay)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* centre = mesh.vertices[4]; // four edges
    Vertex* corner = mesh.vertices[0]; // two edges of one face: it goes, the face keeps three
    Vertex* lone = addVertex(mesh, 5, 5, 0);
    Vertex* wireEnd = addVertex(mesh, 6, 6, 0);
    Vertex* wireOther = addVertex(mesh, 7, 6, 0);
    mesh.edges.append(new Edge(wireEnd, wireOther));
    mesh.rebuildEdges(false);
    const int edges = mesh.edges.count;

    mesh.dissolveSimpleVertices(listOf({centre, lone, wireEnd, lone, corner}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_TRUE(mesh.vertices.contains(centre));
    EXPECT_TRUE(mesh.vertices.contains(wireOther));
    EXPECT_FALSE(mesh.vertices.contains(lone));
    EXPECT_FALSE(mesh.vertices.contains(wireEnd));
    EXPECT_FALSE(mesh.vertices.contains(corner));
    EXPECT_EQ(mesh.faces[0]->corners.count, 3);
    EXPECT_EQ(mesh.edges.count, edges - 2); // the wire edge, and one of the corner's two
}

TEST(DissolveSimpleVertices, AChainOfMidEdgeVerticesAllGo)
{
    // Every vertex the division made, on shared and border edges alike, in one call.
    InnerShape mesh;
    buildGrid(mesh, 3, 2);
    const int vertices = mesh.vertices.count, edges = mesh.edges.count;
    GrowArray<Face*> all = mesh.faces;
    mesh.divideEdges(all, 2);
    ASSERT_MESH_VALID(mesh);
    GrowArray<Vertex*> made;
    for (int i = vertices; i < mesh.vertices.count; i++)
        made.append(mesh.vertices[i]);
    mesh.dissolveSimpleVertices(made);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, vertices);
    EXPECT_EQ(mesh.edges.count, edges);
    for (Face* f : mesh.faces)
        EXPECT_EQ(f->corners.count, 4);
}

TEST(DissolveSimpleVertices, AVertexOnAHoleRing)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* face = mesh.faces[0];
    Edge* e = face->holes[0].corners[0].edge;
    Vertex* mid = new Vertex((*e->end1 + *e->end2) * 0.5f);
    mesh.splitEdgeAtPoints(e, listOf({mid}));
    ASSERT_EQ(face->holes[0].corners.count, 5);
    mesh.dissolveSimpleVertices(listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(face->holes[0].corners.count, 4);
    EXPECT_EQ(mesh.edges.count, 8);
}

} // namespace

namespace {

// The step read plainly, as the reference for the one that keeps its tables: every vertex's
// edges found by a scan of the edge list, every corner removed from its ring at once.
void referenceDissolveSimpleVertices(InnerShape& mesh, const GrowArray<Vertex*>& list)
{
    for (Vertex* b : list) {
        if (!mesh.vertices.contains(b))
            continue;
        std::vector<Edge*> at;
        for (Edge* e : mesh.edges)
            if (e->end1 == b || e->end2 == b)
                at.push_back(e);
        if (at.empty()) {
            mesh.vertices.remove(b);
        } else if (at.size() == 1) {
            if (at[0]->faces.count != 0)
                continue;
            mesh.edges.remove(at[0]);
            mesh.vertices.remove(b);
        } else if (at.size() == 2) {
            Edge* s = at[0];
            Edge* t = at[1];
            for (Face* f : s->faces) {
                GrowArray<FaceCorner>* ring = nullptr;
                int g = f->vertexIndex(b);
                if (g >= 0) {
                    ring = &f->corners;
                } else {
                    for (Face& hole : f->holes) {
                        for (int k = 0; k < hole.corners.count && !ring; k++)
                            if (hole.corners.data[k].vertex == b) {
                                ring = &hole.corners;
                                g = k;
                            }
                        if (ring)
                            break;
                    }
                }
                if (!ring)
                    continue;
                const int e = ring->count;
                const int prev = (g - 1 + e) % e;
                s->end1 = ring->data[prev].vertex;
                s->end2 = ring->data[(g + 1) % e].vertex;
                if (ring->data[g].edge == s)
                    ring->data[prev].edge = s;
                ring->removeAt(g);
            }
            if (s->faces.count == 0)
                s->replaceEnd(b, t->otherEnd(b));
            mesh.vertices.remove(b);
            mesh.edges.remove(t);
            if (s->end1 == s->end2) {
                mesh.edges.remove(s);
                // The ring that went round b holds its neighbour twice running now.
                for (Face* f : s->faces) {
                    GrowArray<FaceCorner>& ring = f->corners;
                    for (int k = 0; ring.count > 1 && k < ring.count;)
                        if (ring.data[k].vertex == ring.data[(k + 1) % ring.count].vertex)
                            ring.removeAt(k);
                        else
                            k++;
                }
            }
        }
    }
    mesh.faces.compact([](Face* f) {
        f->holes.compact([](const Face& hole) { return hole.corners.count > 2; });
        return f->corners.count > 2;
    });
    mesh.rebuildEdges(false);
}

// Two faces of a circle of n points cut by a chord of m points from point 0 to point n / 2,
// and, with a hole, a ring of h points inside the first face; every vertex but the circle's
// points 0 and n / 2 has two edges.
void buildCutDisc(InnerShape& mesh, int n, int m, int h)
{
    const double turn = 2.0 * std::acos(-1.0);
    std::vector<Vertex*> circle, chord, hole;
    for (int k = 0; k < n; k++)
        circle.push_back(addVertex(mesh, float(10 * std::cos(turn * k / n)), float(10 * std::sin(turn * k / n)), 0));
    for (int k = 1; k <= m; k++)
        chord.push_back(addVertex(mesh, 10.0f - 20.0f * float(k) / float(m + 1), 0.0f, 0.0f));
    for (int k = 0; k < h; k++)
        hole.push_back(addVertex(mesh, float(std::cos(-turn * k / h)), 4.0f + float(std::sin(-turn * k / h)), 0));
    Face* upper = addFace(mesh, {circle[0]});
    upper->corners.count = 0;
    for (int k = 0; k <= n / 2; k++)
        upper->appendVertex(circle[size_t(k)]);
    for (int k = m - 1; k >= 0; k--)
        upper->appendVertex(chord[size_t(k)]);
    Face* lower = addFace(mesh, {circle[size_t(n / 2)]});
    lower->corners.count = 0;
    for (int k = n / 2; k <= n; k++)
        lower->appendVertex(circle[size_t(k % n)]);
    for (int k = 0; k < m; k++)
        lower->appendVertex(chord[size_t(k)]);
    if (h > 0) {
        upper->holes.append(Face());
        for (Vertex* v : hole)
            upper->holes.last().appendVertex(v);
    }
    mesh.finishTopology();
}

using Spot = std::tuple<float, float, float>;
Spot spotOf(const Vertex* v) { return Spot(v->x, v->y, v->z); }

// The mesh by position, in list order: vertices, edges' ends, faces' rings and holes.
std::vector<std::vector<Spot>> layoutOf(const InnerShape& mesh)
{
    std::vector<std::vector<Spot>> out;
    std::vector<Spot> points;
    for (const Vertex* v : mesh.vertices)
        points.push_back(spotOf(v));
    out.push_back(points);
    for (const Edge* e : mesh.edges)
        out.push_back({spotOf(e->end1), spotOf(e->end2)});
    for (const Face* f : mesh.faces) {
        std::vector<Spot> ring;
        for (const FaceCorner& c : f->corners)
            ring.push_back(spotOf(c.vertex));
        out.push_back(ring);
        for (const Face& h : f->holes) {
            ring.clear();
            for (const FaceCorner& c : h.corners)
                ring.push_back(spotOf(c.vertex));
            out.push_back(ring);
        }
    }
    return out;
}

} // namespace

// Long rings (more corners than the step removes one at a time) give what removing every
// corner at once gives: every other vertex, all but a few, the chord shared by both faces,
// the hole ring's points, a vertex listed twice, and a random order.
TEST(DissolveSimpleVertices, LongRingsEndAsWhenEveryCornerLeavesAtOnce)
{
    struct Case {
        const char* name;
        int n, m, h;
        int pick; // 0 every other circle point, 1 all but points 0 and n / 2, 2 chord, 3 hole
        bool shuffled;
    };
    const Case cases[] = {
        {"every other circle point", 80, 3, 0, 0, false},
        {"all but the two chord ends", 90, 40, 0, 1, false},
        {"the shared chord", 12, 70, 0, 2, false},
        {"the hole ring's points but three", 20, 2, 60, 3, false},
        {"everything in a random order", 70, 50, 45, 1, true},
    };
    std::mt19937 random(48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::vector<Spot>>> layouts;
        std::vector<int> order;
        for (int reference = 0; reference < 2; reference++) {
            InnerShape mesh;
            buildCutDisc(mesh, c.n, c.m, c.h);
            if (reference == 0) {
                const int chord0 = c.n, hole0 = c.n + c.m;
                if (c.pick == 0)
                    for (int k = 1; k < c.n; k += 2)
                        order.push_back(k);
                if (c.pick == 1)
                    for (int k = 0; k < mesh.vertices.count; k++)
                        if (k != 0 && k != c.n / 2)
                            order.push_back(k);
                if (c.pick == 2)
                    for (int k = 0; k < c.m; k++)
                        order.push_back(chord0 + k);
                if (c.pick == 3)
                    for (int k = 3; k < c.h; k++)
                        order.push_back(hole0 + k);
                if (c.shuffled)
                    std::shuffle(order.begin(), order.end(), random);
                order.push_back(order.front()); // listed twice
            }
            GrowArray<Vertex*> list;
            for (int k : order)
                list.append(mesh.vertices[k]);
            if (reference)
                referenceDissolveSimpleVertices(mesh, list);
            else
                mesh.dissolveSimpleVertices(list);
            EXPECT_MESH_VALID(mesh);
            layouts.push_back(layoutOf(mesh));
        }
        EXPECT_EQ(layouts[0], layouts[1]);
    }
}
