#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

GrowArray<Vertex*> listOfVertices(const std::vector<Vertex*>& v)
{
    GrowArray<Vertex*> list;
    for (Vertex* x : v)
        list.append(x);
    return list;
}

Vertex* freeVertex(float x, float y, float z) { return new Vertex(x, y, z); }

// Whether the face runs from a to b somewhere along its outer ring.
bool runsFromTo(const Face* f, const Vertex* a, const Vertex* b)
{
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
    EXPECT_EQ(std::vector<Vertex*>(mesh.vertices.begin() + 4, mesh.vertices.end()), corners);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.edges.count, 8);
    Face* quad = mesh.faces[1];
    EXPECT_EQ(ringOf(quad), corners);
    EXPECT_NEAR(quad->normal.z, 1.0f, 1e-6f);
    EXPECT_EQ(quad->material, Face::defaultMaterial);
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
        Vertex* a = mesh.vertices[1];
        Vertex* b = mesh.vertices[2];
        Vertex* c = mesh.vertices[6];
        Vertex* d = mesh.vertices[5];
        Edge* left = mesh.findEdge(a, d);
        Edge* right = mesh.findEdge(b, c);
        ASSERT_TRUE(left && right);
        std::vector<Vertex*> ring = likeNeighbours ? std::vector<Vertex*>{a, b, c, d} : std::vector<Vertex*>{a, d, c, b};
        mesh.appendPolygon(listOfVertices(ring));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.vertices.count, 8);
        ASSERT_EQ(mesh.faces.count, 3);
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
    std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (bool pentagon : {false, true}) {
        for (const std::vector<int>& order : orders) {
            SCOPED_TRACE(pentagon ? "pentagon" : "triangle");
            InnerShape mesh;
            Vertex* t[3] = {addVertex(mesh, 0, 0, 0), addVertex(mesh, 1, 0, 0), addVertex(mesh, 0, 1, 0)};
            addFace(mesh, {t[0], t[1], t[2]});
            mesh.finishTopology();
            std::vector<Vertex*> list = {t[order[0]], t[order[1]], t[order[2]]};
            if (pentagon) {
                list.insert(list.begin() + 1, freeVertex(2, -1, 0));
                list.push_back(freeVertex(-1, 2, 0));
            }
            const int count = mesh.changeCount();
            mesh.appendPolygon(listOfVertices(list));
            EXPECT_MESH_VALID(mesh);
            EXPECT_GT(mesh.changeCount(), count);
            EXPECT_EQ(mesh.faces.count, 1);
            EXPECT_EQ(mesh.edges.count, 3);
            EXPECT_EQ(mesh.vertices.count, 3);
            if (pentagon) {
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
    mesh.appendPolygon(listOfVertices({mesh.vertices[0], mesh.vertices[2]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.edges.count, 4);
}

TEST(AppendPolygon, LiveSymmetryMakesLinkedMirrorVerticesAndAMirrorTriangle)
{
    InnerShape mesh; // mirror plane x = 0
    mesh.setSymmetryOn(true);
    std::vector<Vertex*> tri = {freeVertex(1, 0, 0), freeVertex(2, 0, 0), freeVertex(1, 1, 0)};
    mesh.appendPolygon(listOfVertices(tri));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.vertices.count, 6);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.edges.count, 6);
    for (Vertex* v : tri) {
        ASSERT_NE(v->partner, nullptr);
        EXPECT_EQ(v->partner->partner, v);
        EXPECT_NE(v->partner, v);
        EXPECT_FLOAT_EQ(v->partner->x, -v->x);
        EXPECT_FLOAT_EQ(v->partner->y, v->y);
        EXPECT_FLOAT_EQ(v->partner->z, v->z);
    }
    Face* first = mesh.faces[0];
    Face* mirror = mesh.faces[1];
    EXPECT_EQ(ringOf(first), tri);
    std::vector<Vertex*> mirrorRing = ringOf(mirror);
    for (Vertex* v : tri)
        EXPECT_NE(std::find(mirrorRing.begin(), mirrorRing.end(), v->partner), mirrorRing.end());
    // The mirror face faces the way the mirror image of the first one does.
    EXPECT_NEAR(first->normal.z, 1.0f, 1e-6f);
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
