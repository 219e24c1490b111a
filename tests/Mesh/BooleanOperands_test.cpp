/*
 * Checks two mesh steps on small hand-built meshes: seeding side marks on edges around crossing
 * vertices, and merging one mesh's element lists into another's. The seeding tests share one star
 * of edges and read the outcome from the marks: 1 for an edge leaving along the face normal, 0 for
 * one that does not, 2 for a seam, -1 for no seed. The merging tests record the lists beforehand
 * and compare order, counts and edge links afterwards. A separate mesh handed over for merging is
 * consumed by the call, so it is made with new and not deleted here.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Crossing vertices c0 at the origin and c1 at (0, 0, 3), both on faces whose normal is +z,
// with edges leaving them every way that tells the sides apart.
struct CrossingStar {
    InnerShape mesh;
    // Stays out of the mesh's face list and has no corners; only its normal counts. The entries
    // hold this member's address, so they are valid only while the star exists.
    Face crossedFace;
    Vertex* c0;
    Vertex* c1;
    Edge* up;       // c0 -> (0, 0, 1): away along the normal
    Edge* down;     // (0, 0, -1) -> c0: the crossing is its second end
    Edge* inPlane;  // c0 -> (1, 0, 0): along the face's plane
    Edge* seam;     // c0 -> (0, 1, 1), listed as a seam
    Edge* between;  // c0 -> c1: both ends crossings
    Edge* far;      // between two vertices that are no crossings
    // Crossings and entries run in parallel: the crossing at place k owns entries 4k to 4k + 3.
    GrowArray<Vertex*> crossings;
    GrowArray<Edge*> seams;
    GrowArray<Face*> entries;

    CrossingStar()
    {
        crossedFace.normal = Point3D(0, 0, 1);
        c0 = addVertex(mesh, 0, 0, 0);
        c1 = addVertex(mesh, 0, 0, 3);
        up = addEdge(mesh, c0, addVertex(mesh, 0, 0, 1));
        down = addEdge(mesh, addVertex(mesh, 0, 0, -1), c0);
        inPlane = addEdge(mesh, c0, addVertex(mesh, 1, 0, 0));
        seam = addEdge(mesh, c0, addVertex(mesh, 0, 1, 1));
        between = addEdge(mesh, c0, c1);
        far = addEdge(mesh, addVertex(mesh, 5, 5, 5), addVertex(mesh, 6, 5, 5));
        crossings = listOf<Vertex>({c0, c1});
        seams = listOf<Edge>({seam});
        // Gives eight entries, with the crossed face in the second slot of each group of four:
        // places 1 and 5.
        for (int k = 0; k < 2; k++)
            for (Face* f : {static_cast<Face*>(nullptr), &crossedFace, static_cast<Face*>(nullptr),
                            static_cast<Face*>(nullptr)})
                entries.append(f);
    }
};

} // namespace

TEST(SeedBooleanEdgeMarks, EdgesLeavingACrossingTakeTheSideTheirFaceNormalTells)
{
    CrossingStar star;
    star.mesh.seedBooleanEdgeMarks(star.crossings, star.seams, star.entries);
    EXPECT_EQ(star.up->mark, 1);
    EXPECT_EQ(star.down->mark, 0);
    // An edge in the plane has no component along the normal (1 * 0 + 0 * 0 + 0 * 1 = 0), and that
    // counts as side 0; side 1 needs a positive one.
    EXPECT_EQ(star.inPlane->mark, 0);
    EXPECT_EQ(star.seam->mark, 2);
    // Measured from the second end, c1: downward, against the normal.
    EXPECT_EQ(star.between->mark, 0);
    EXPECT_EQ(star.far->mark, -1);
    // A crossing vertex is marked with its place in the crossings list, not with a side.
    EXPECT_EQ(star.c0->mark, 0);
    EXPECT_EQ(star.c1->mark, 1);
    for (int k = 2; k < star.mesh.vertices.count; k++)
        EXPECT_EQ(star.mesh.vertices[k]->mark, -1);
    EXPECT_MESH_VALID(star.mesh);
}

TEST(SeedBooleanEdgeMarks, WithoutCrossingsNothingIsSeeded)
{
    CrossingStar star;
    // A stale value no seeding gives, so the -1 below proves that old marks are cleared even when
    // the crossings list is empty.
    for (Edge* e : star.mesh.edges)
        e->mark = 7;
    star.mesh.seedBooleanEdgeMarks(GrowArray<Vertex*>(), GrowArray<Edge*>(), GrowArray<Face*>());
    for (const Edge* e : star.mesh.edges)
        EXPECT_EQ(e->mark, -1);
    for (const Vertex* v : star.mesh.vertices)
        EXPECT_EQ(v->mark, -1);
}

TEST(SeedBooleanEdgeMarks, ACrossingWhoseEdgesAreAllSeamsSeedsNothing)
{
    InnerShape mesh;
    Vertex* c = addVertex(mesh, 0, 0, 0);
    Edge* a = addEdge(mesh, c, addVertex(mesh, 0, 0, 1));
    Edge* b = addEdge(mesh, addVertex(mesh, 0, 0, -1), c);
    Edge* other = addEdge(mesh, addVertex(mesh, 4, 0, 0), addVertex(mesh, 5, 0, 0));
    Face crossed;
    crossed.normal = Point3D(0, 0, 1);
    GrowArray<Face*> entries = listOf<Face>({nullptr, &crossed, nullptr, nullptr});
    // By direction alone the first edge would get 1 and the second 0; being listed as seams
    // overrides both.
    mesh.seedBooleanEdgeMarks(listOf<Vertex>({c}), listOf<Edge>({a, b}), entries);
    EXPECT_EQ(a->mark, 2);
    EXPECT_EQ(b->mark, 2);
    EXPECT_EQ(other->mark, -1);
}

TEST(SeedBooleanEdgeMarks, ACrossingWithoutItsFaceEntryGetsNoSeed)
{
    // Entries for the first crossing only: the second one's edges cannot be judged.
    CrossingStar star;
    // Cuts off the second group, places 4 to 7, while both crossings stay listed.
    star.entries.count = 4;
    star.mesh.seedBooleanEdgeMarks(star.crossings, star.seams, star.entries);
    EXPECT_EQ(star.up->mark, 1);
    // Its first end still has an entry, yet the edge gets no seed: with crossings at both ends,
    // the second end alone decides.
    EXPECT_EQ(star.between->mark, -1);
}

TEST(AbsorbElements, ASeparateMeshIsAppendedAndRecycled)
{
    InnerShape mesh;
    buildQuad(mesh);
    InnerShape* other = new InnerShape();
    buildCube(*other, Point3D(5, 0, 0));
    // Copied before the call, because the other mesh's lists must not be read once it has been
    // recycled.
    std::vector<Vertex*> vertices = toVector(mesh.vertices), otherVertices = toVector(other->vertices);
    std::vector<Face*> faces = toVector(mesh.faces), otherFaces = toVector(other->faces);
    vertices.insert(vertices.end(), otherVertices.begin(), otherVertices.end());
    faces.insert(faces.end(), otherFaces.begin(), otherFaces.end());
    const int count = mesh.changeCount();

    mesh.absorbElements(other);
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    EXPECT_EQ(toVector(mesh.vertices), vertices);
    EXPECT_EQ(toVector(mesh.faces), faces);
    // The quad's four edges and the cube's twelve; nothing is shared, so none merge.
    EXPECT_EQ(mesh.edges.count, 4 + 12);
    // Looking at a recycled element tells something only in builds where recycling can be
    // detected.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(other));
    }
}

TEST(AbsorbElements, SharedElementsAreKeptOnceAtThisMeshsPosition)
{
    // The other mesh's face shares the quad's right side (vertices and edge).
    InnerShape mesh;
    buildQuad(mesh);
    Vertex* a = mesh.vertices[0];
    Vertex* b = mesh.vertices[1];
    Vertex* c = mesh.vertices[2];
    Vertex* d = mesh.vertices[3];
    Edge* shared = mesh.findEdge(b, c);
    ASSERT_NE(shared, nullptr);
    InnerShape* other = new InnerShape();
    Vertex* e = addVertex(*other, 2, 0, 0);
    // The shared vertices are mixed in among the new ones, in the order e, c, f, b, so the result
    // shows that c and b keep their old places while e and f follow in their own order.
    other->vertices.append(c);
    Vertex* f = addVertex(*other, 2, 1, 0);
    other->vertices.append(b);
    other->edges.append(shared);
    addFace(*other, {b, e, f, c});
    // This mesh's own list holding an element twice keeps it once as well.
    mesh.vertices.append(a);

    mesh.absorbElements(other);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(toVector(mesh.vertices), (std::vector<Vertex*>{a, b, c, d, e, f}));
    // Four sides of the quad and three new ones of the second face; the side from b to c counts
    // once.
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_EQ(mesh.edges[1], shared);
    // The kept edge must link the faces on both sides, the quad and the absorbed one.
    EXPECT_EQ(shared->faces.count, 2);
    EXPECT_EQ(mesh.faces.count, 2);
}

TEST(AbsorbElements, AnEmptyMeshLeavesTheListsAsTheyWere)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    std::vector<Vertex*> vertices = toVector(mesh.vertices);
    std::vector<Edge*> edges = toVector(mesh.edges);
    std::vector<Face*> faces = toVector(mesh.faces);
    InnerShape* other = new InnerShape();
    mesh.absorbElements(other);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(toVector(mesh.vertices), vertices);
    EXPECT_EQ(toVector(mesh.edges), edges);
    EXPECT_EQ(toVector(mesh.faces), faces);
    // Even a mesh with nothing to give is consumed.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(other));
    }
}

TEST(AbsorbElements, ItselfOrNothingChangesNothing)
{
    InnerShape mesh;
    buildQuad(mesh);
    std::vector<Vertex*> vertices = toVector(mesh.vertices);
    const int count = mesh.changeCount();
    // The mesh is a local that is still in use, so absorbing itself must neither recycle it nor
    // double its lists; the equal change count shows that it was not even touched.
    mesh.absorbElements(&mesh);
    mesh.absorbElements(nullptr);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.changeCount(), count);
    EXPECT_EQ(toVector(mesh.vertices), vertices);
    EXPECT_EQ(mesh.edges.count, 4);
    EXPECT_EQ(mesh.faces.count, 1);
}
