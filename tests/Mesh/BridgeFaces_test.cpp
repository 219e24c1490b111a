#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records what the bridge is handed; bridges for real (with the test stand-in for
// appending a polygon) only when asked to.
class RecordingMesh : public InnerShape {
public:
    explicit RecordingMesh(bool build) : build(build) {}
    bool bridgeEdges(const GrowArray<Edge*>& list) override
    {
        handed = toVector(list);
        handedStillListed = std::all_of(handed.begin(), handed.end(), [&](Edge* e) {
            return std::find(edges.begin(), edges.end(), e) != edges.end() &&
                   std::find(vertices.begin(), vertices.end(), e->end1) != vertices.end() &&
                   std::find(vertices.begin(), vertices.end(), e->end2) != vertices.end();
        });
        return build && InnerShape::bridgeEdges(list);
    }

    bool build;
    std::vector<Edge*> handed;
    bool handedStillListed = false;
};

std::vector<Edge*> ringEdges(const Face* f)
{
    std::vector<Edge*> out;
    for (const FaceCorner& c : f->corners)
        out.push_back(c.edge);
    return out;
}

// Two unit squares facing each other, one at z = 0 and one at z = 1, sharing nothing.
void buildFacingQuads(InnerShape& mesh)
{
    Vertex* a[4];
    Vertex* b[4];
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++)
        a[k] = addVertex(mesh, xy[k][0], xy[k][1], 0);
    for (int k = 0; k < 4; k++)
        b[k] = addVertex(mesh, xy[k][0], xy[k][1], 1);
    addFace(mesh, {a[0], a[3], a[2], a[1]});
    addFace(mesh, {b[0], b[1], b[2], b[3]});
    mesh.finishTopology();
}

} // namespace

TEST(BridgeFaces, OppositeFacesOfABoxHandTheirRingsToTheBridgeAFirst)
{
    RecordingMesh mesh(false);
    buildCube(mesh);
    Face* bottom = mesh.faces[0];
    Face* top = mesh.faces[1];
    std::vector<Edge*> expected = ringEdges(bottom);
    for (Edge* e : ringEdges(top))
        expected.push_back(e);

    EXPECT_FALSE(mesh.bridgeFaces(bottom, top));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(expected, mesh.handed);
    EXPECT_TRUE(mesh.handedStillListed);
    // Both faces go whatever the bridge answers; their edges keep their side faces.
    EXPECT_EQ(4, mesh.faces.count);
    EXPECT_EQ(12, mesh.edges.count);
    EXPECT_EQ(8, mesh.vertices.count);
    for (Edge* e : expected)
        EXPECT_EQ(1, e->faces.count);
}

TEST(BridgeFaces, TwoSeparateQuadsBecomeAnOpenTube)
{
    RecordingMesh mesh(true);
    buildFacingQuads(mesh);
    std::vector<Vertex*> vertices = toVector(mesh.vertices);
    std::vector<Edge*> rims = toVector(mesh.edges);
    Face* a = mesh.faces[0];
    Face* b = mesh.faces[1];

    EXPECT_TRUE(mesh.bridgeFaces(a, b));
    EXPECT_MESH_VALID(mesh);
    EXPECT_TRUE(mesh.handedStillListed);
    EXPECT_EQ(std::vector<Edge*>(rims.begin(), rims.end()), mesh.handed);
    ASSERT_EQ(4, mesh.faces.count);
    EXPECT_EQ(std::find(mesh.faces.begin(), mesh.faces.end(), a), mesh.faces.end());
    EXPECT_EQ(std::find(mesh.faces.begin(), mesh.faces.end(), b), mesh.faces.end());
    for (Face* f : mesh.faces)
        EXPECT_EQ(4, f->corners.count);
    // Every element of the tube is listed: the eight corners and the rims, in place.
    EXPECT_EQ(vertices, toVector(mesh.vertices));
    ASSERT_EQ(12, mesh.edges.count);
    EXPECT_EQ(rims, std::vector<Edge*>(mesh.edges.begin(), mesh.edges.begin() + 8));
    for (Edge* e : rims)
        EXPECT_EQ(1, e->faces.count);
    for (int k = 8; k < 12; k++)
        EXPECT_EQ(2, mesh.edges[k]->faces.count);
}

TEST(BridgeFaces, AFailedBridgeOfSeparateQuadsLeavesNothingBehind)
{
    RecordingMesh mesh(false);
    buildFacingQuads(mesh);
    addVertex(mesh, 9, 9, 9);

    EXPECT_FALSE(mesh.bridgeFaces(mesh.faces[0], mesh.faces[1]));
    EXPECT_MESH_VALID(mesh);
    EXPECT_TRUE(mesh.handedStillListed);
    EXPECT_EQ(0, mesh.faces.count);
    EXPECT_EQ(0, mesh.edges.count);
    // Deleting faces drops vertices on no edge, this one included.
    EXPECT_EQ(0, mesh.vertices.count);
}
