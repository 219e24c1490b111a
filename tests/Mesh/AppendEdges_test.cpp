#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Edge* edgeJoining(const InnerShape& mesh, const Vertex* a, const Vertex* b)
{
    for (Edge* e : mesh.edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}


// Each edge in list order: its ends' and faces' places and its boundary bit.
std::vector<std::string> edgePrintOf(const InnerShape& mesh)
{
    std::vector<std::string> print;
    for (Edge* e : mesh.edges) {
        std::string line = std::to_string(mesh.vertices.indexOf(e->end1)) + "-" +
                           std::to_string(mesh.vertices.indexOf(e->end2)) + (e->isBoundary() ? " b" : " i");
        for (Face* f : e->faces)
            line += " " + std::to_string(mesh.faces.indexOf(f));
        print.push_back(line);
    }
    return print;
}

} // namespace

TEST(AppendEdges, NewVerticesJoinTheMeshInOrderJoinedByWireEdges)
{
    InnerShape mesh;
    buildQuad(mesh);
    Vertex* p0 = new Vertex(5, 0, 0);
    Vertex* p1 = new Vertex(6, 0, 0);
    Vertex* p2 = new Vertex(6, 1, 0);
    const int count = mesh.changeCount();

    mesh.appendEdges(listOf({p0, p1, p2}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    ASSERT_EQ(7, mesh.vertices.count);
    EXPECT_EQ(std::vector<Vertex*>({p0, p1, p2}), std::vector<Vertex*>(mesh.vertices.begin() + 4, mesh.vertices.end()));
    ASSERT_EQ(6, mesh.edges.count);
    EXPECT_EQ(1, mesh.faces.count);
    Edge* first = mesh.edges[4];
    Edge* second = mesh.edges[5];
    EXPECT_EQ(p0, first->end1);
    EXPECT_EQ(p1, first->end2);
    EXPECT_EQ(p1, second->end1);
    EXPECT_EQ(p2, second->end2);
    EXPECT_EQ(0, first->faces.count);
    EXPECT_FALSE(first->isSelected() || first->isCreased());
    // The call's own edges read 0 afterwards, all others 10.
    EXPECT_EQ(0, first->mark);
    EXPECT_EQ(10, mesh.edges[0]->mark);
}

TEST(AppendEdges, PolylinesThatMeetExistingOrRepeatedEdgesMakeEachEdgeOnce)
{
    struct Case {
        const char* name;
        std::vector<int> line; // vertex numbers of a 2 x 1 grid
        int newEdges;
    };
    const Case cases[] = {
        {"along an existing edge", {0, 1}, 0},
        {"back and forth", {0, 4, 0}, 1},
        {"a repeated vertex", {0, 4, 4, 2}, 2},
        {"closed on its first vertex", {0, 4, 2, 0}, 3},
        {"partly along existing edges", {0, 1, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        buildGrid(mesh, 2, 1);
        std::vector<Edge*> before = toVector(mesh.edges);
        GrowArray<Vertex*> line;
        for (int k : c.line)
            line.append(mesh.vertices[k]);

        mesh.appendEdges(line);
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(6, mesh.vertices.count);
        ASSERT_EQ(int(before.size()) + c.newEdges, mesh.edges.count);
        // The mesh's own edges stay, in place.
        EXPECT_EQ(before, std::vector<Edge*>(mesh.edges.begin(), mesh.edges.begin() + before.size()));
        for (size_t k = 0; k + 1 < c.line.size(); k++) {
            if (c.line[k] != c.line[k + 1]) {
                EXPECT_NE(nullptr, edgeJoining(mesh, mesh.vertices[c.line[k]], mesh.vertices[c.line[k + 1]]));
            }
        }
        // Only the edges around the line are looked at, yet the mesh is the one the whole
        // edge rebuild makes of it: the same edges in order, face lists and boundary bits.
        const std::vector<std::string> appended = edgePrintOf(mesh);
        mesh.rebuildEdges(false);
        EXPECT_EQ(appended, edgePrintOf(mesh));
    }
}

TEST(AppendEdges, AnEmptyListOrOneVertexChangesNothingButTheCount)
{
    for (int n : {0, 1}) {
        InnerShape mesh;
        buildQuad(mesh);
        Vertex* loose = new Vertex(4, 4, 4);
        GrowArray<Vertex*> line;
        if (n == 1)
            line.append(loose);
        const int count = mesh.changeCount();

        mesh.appendEdges(line);
        EXPECT_MESH_VALID(mesh);
        EXPECT_GT(mesh.changeCount(), count);
        EXPECT_EQ(4, mesh.vertices.count);
        EXPECT_EQ(4, mesh.edges.count);
        loose->recycle();
    }
}

TEST(AppendEdges, UnderLiveSymmetryTheMirrorPolylineIsDrawnAtNewVertices)
{
    InnerShape mesh;
    buildMirroredGrid(mesh, 2, 2); // the middle column (vertices 1, 4, 7) lies on the plane
    Vertex* p0 = new Vertex(-3, 0, 0);
    Vertex* p1 = new Vertex(-4, 1, 0);
    Vertex* p2 = new Vertex(-3, 2, 0);

    mesh.appendEdges(listOf({p0, p1, p2}));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(9 + 6, mesh.vertices.count);
    EXPECT_EQ(12 + 4, mesh.edges.count);
    Vertex* m0 = mesh.vertices[12];
    Vertex* m1 = mesh.vertices[13];
    Vertex* m2 = mesh.vertices[14];
    expectPoint(*m0, 3, 0, 0);
    expectPoint(*m1, 4, 1, 0);
    expectPoint(*m2, 3, 2, 0);
    EXPECT_NE(nullptr, edgeJoining(mesh, m0, m1));
    EXPECT_NE(nullptr, edgeJoining(mesh, m1, m2));
    // Symmetry was worked out again: the new vertices are paired.
    EXPECT_EQ(m0, p0->partner);
    EXPECT_EQ(p2, m2->partner);
}

TEST(AppendEdges, UnderLiveSymmetryPartnersCarryTheMirrorPolyline)
{
    InnerShape mesh;
    buildMirroredGrid(mesh, 2, 2);
    // The diagonal of the lower left face; its mirror is the other diagonal of the lower right.
    mesh.appendEdges(listOf({mesh.vertices[0], mesh.vertices[4]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(9, mesh.vertices.count);
    EXPECT_EQ(14, mesh.edges.count);
    EXPECT_NE(nullptr, edgeJoining(mesh, mesh.vertices[2], mesh.vertices[4]));
}

TEST(AppendEdges, APolylineAlongTheMirrorPlaneIsItsOwnImage)
{
    InnerShape mesh;
    buildMirroredGrid(mesh, 2, 2);
    // A link that only a new symmetry update would restore.
    Vertex* offPlane = mesh.vertices[0];
    offPlane->partner = nullptr;

    mesh.appendEdges(listOf({mesh.vertices[1], mesh.vertices[7]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(9, mesh.vertices.count);
    EXPECT_EQ(13, mesh.edges.count);
    EXPECT_EQ(nullptr, offPlane->partner);
}

TEST(AppendEdges, AClosedPolylineOfNewVerticesAddsEachOnceOnBothSides)
{
    for (bool symmetry : {false, true}) {
        SCOPED_TRACE(symmetry);
        InnerShape mesh;
        buildMirroredGrid(mesh, 2, 2);
        mesh.setSymmetryOn(symmetry);
        Vertex* p0 = new Vertex(-3, 0, 0);
        Vertex* p1 = new Vertex(-4, 1, 0);
        Vertex* p2 = new Vertex(-3, 2, 0);

        mesh.appendEdges(listOf({p0, p1, p2, p0}));
        EXPECT_MESH_VALID(mesh);
        const int sides = symmetry ? 2 : 1;
        EXPECT_EQ(9 + 3 * sides, mesh.vertices.count);
        EXPECT_EQ(12 + 3 * sides, mesh.edges.count);
        EXPECT_NE(nullptr, edgeJoining(mesh, p2, p0));
        if (symmetry) {
            // The mirror loop closes on the same mirror vertex it started from.
            ASSERT_NE(nullptr, p0->partner);
            EXPECT_NE(nullptr, edgeJoining(mesh, p2->partner, p0->partner));
        }
    }
}
