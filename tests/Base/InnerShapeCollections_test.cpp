/*
 * Exercises the mesh's list operations on small grids: rebuilding each vertex's face list,
 * collecting faces from vertices or edges, adding symmetry partners, grouping faces into islands
 * and unfolding faces into texture space. The tests compare whole lists, so the order of the
 * results is pinned as well as their content. Several also check what a call leaves behind, such
 * as face marks and list capacity. The unfolding tests compute the face normals before each call
 * and then read the corner coordinates.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Grid vertices lie row by row with cols + 1 to a row, so cols must be the value given to
// buildGrid. With cols 2, point (1, 1) is at index 1 * 3 + 1 = 4. Nothing checks the range.
Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices.data[j * (cols + 1) + i]; }

float uvDistance(const FaceCorner& a, const FaceCorner& b) { return std::hypot(a.u - b.u, a.v - b.v); }

// Every pair of corners of every listed face is as far apart in texture space as in space.
void expectLaidOutTrue(InnerShape& mesh)
{
    // Comparing all pairs takes in the diagonals, so a sheared quad fails even when its sides keep
    // their lengths. Hole rings are not visited.
    for (Face* f : mesh.faces)
        for (int i = 0; i < f->corners.count; i++)
            for (int j = i + 1; j < f->corners.count; j++)
                EXPECT_NEAR(uvDistance(f->corners.data[i], f->corners.data[j]),
                            f->corners.data[i].vertex->distanceTo(*f->corners.data[j].vertex), 1e-4f);
}

} // namespace

TEST(InnerShapeCollections, RebuildVertexFaceListsFollowsFaceOrderAndRepeats)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* stale = gridVertex(mesh, 2, 0, 0);
    // Face 3 does not touch vertex (0, 0), so this entry is wrong on purpose: the rebuild must
    // drop it, not add to it.
    stale->facesToEdit().append(mesh.faces.data[3]);
    mesh.rebuildVertexFaceLists();
    Vertex* centre = gridVertex(mesh, 2, 1, 1);
    EXPECT_EQ(toVector(centre->faces()), toVector(mesh.faces));
    EXPECT_EQ(toVector(stale->faces()), std::vector<Face*>{mesh.faces.data[0]});
    EXPECT_GE(stale->faces().capacity, 4);

    // A vertex met twice by one ring lists that face twice; hole rings count for nothing.
    InnerShape spike;
    Vertex* a = addVertex(spike, 0, 0, 0);
    Vertex* b = addVertex(spike, 1, 0, 0);
    Vertex* c = addVertex(spike, 1, 1, 0);
    Vertex* x = addVertex(spike, 2, 0, 0);
    Face* f = addFace(spike, {a, b, x, b, c});
    Vertex* h = addVertex(spike, 0.5f, 0.2f, 0);
    // The hole ring names a and b again, yet their counts below stay at 1 and 2.
    addHoleRing(f, {h, a, b});
    spike.rebuildVertexFaceLists();
    EXPECT_EQ(b->faces().count, 2);
    EXPECT_EQ(h->faces().count, 0);
    EXPECT_EQ(a->faces().count, 1);
}

TEST(InnerShapeCollections, FacesOfVerticesInFaceListOrderOncePerFace)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Face* f0 = mesh.faces.data[0];
    Face* f3 = mesh.faces.data[3];
    // The output list starts with an entry to show that collecting appends and does not clear.
    GrowArray<Face*> out = listOf({f3});
    // Vertex (2, 2) is in face 3 only, (1, 0) in faces 0 and 1; (0, 0) in face 0.
    mesh.collectFacesOfVertices(
        listOf({gridVertex(mesh, 2, 2, 2), gridVertex(mesh, 2, 1, 0), gridVertex(mesh, 2, 0, 0)}), out);
    // The leading f3 is the old entry; the last one was collected, so duplicates are avoided only
    // within the call. Face 0 comes once although two of the listed vertices are in it.
    EXPECT_EQ(toVector(out), (std::vector<Face*>{f3, f0, mesh.faces.data[1], f3}));

    GrowArray<Face*> around;
    mesh.collectFacesOfVertex(gridVertex(mesh, 2, 1, 1), around);
    EXPECT_EQ(toVector(around), toVector(mesh.faces));
}

TEST(InnerShapeCollections, FacesOfEdgesEachOnceInOrderOfFirstAppearance)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* left = mesh.faces.data[0];
    Face* right = mesh.faces.data[1];
    Edge* shared = left->corners.data[1].edge; // (1,0) - (1,1)
    ASSERT_EQ(shared->faces.count, 2);
    Edge* rightOuter = right->corners.data[1].edge;
    GrowArray<Face*> out;
    // The outer edge brings the right face first; the shared edge then adds only the left one, and
    // its repeat adds nothing.
    mesh.collectFacesOfEdges(listOf({rightOuter, shared, shared}), out);
    EXPECT_EQ(toVector(out), (std::vector<Face*>{right, left}));
    // The marks stay set after the call, so code that uses marks afterwards cannot count on
    // finding them cleared.
    EXPECT_EQ(left->mark, 1);
    EXPECT_EQ(right->mark, 1);
}

TEST(InnerShapeCollections, SymmetryPartnerFacesAreAddedOnceInOrder)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    Face* f = mesh.faces.data[0];
    Face* g = mesh.faces.data[2];
    Face* s = mesh.faces.data[1];
    f->partner = g;
    g->partner = f;
    s->partner = s;

    GrowArray<Face*> pair = listOf({f, g});
    mesh.addSymmetryPartnerFaces(pair);
    EXPECT_EQ(toVector(pair), (std::vector<Face*>{f, g}));
    EXPECT_EQ(pair.capacity, 2);

    GrowArray<Face*> list = listOf({s, f, s});
    mesh.addSymmetryPartnerFaces(list);
    // The repeated s is dropped and s, its own partner, adds nothing; g, the partner of f, goes to
    // the end.
    EXPECT_EQ(toVector(list), (std::vector<Face*>{s, f, g}));
    EXPECT_EQ(list.capacity, 3);
    EXPECT_EQ(g->mark, 1);
}

TEST(InnerShapeCollections, SymmetryPartnerVerticesAreAddedOnceInOrder)
{
    InnerShape mesh;
    Vertex* v = addVertex(mesh, -1, 0, 0);
    Vertex* w = addVertex(mesh, 1, 0, 0);
    Vertex* s = addVertex(mesh, 0, 1, 0);
    Vertex* lone = addVertex(mesh, 3, 3, 0);
    v->partner = w;
    w->partner = v;
    s->partner = s;
    struct Case {
        std::vector<Vertex*> in, out;
    };
    // In the longest case the repeated lone goes first, giving lone, v, s; then w is appended for
    // v. A null partner and a self partner add nothing.
    const Case cases[] = {
        {{v}, {v, w}},
        {{v, w}, {v, w}},
        {{w}, {w, v}},
        {{s}, {s}},
        {{lone}, {lone}},
        {{lone, v, lone, s}, {lone, v, s, w}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Both method names must give the same result. The list is edited in place, so each run
        // needs a fresh one.
        for (bool otherName : {false, true}) {
            GrowArray<Vertex*> list;
            for (Vertex* x : c.in)
                list.append(x);
            if (otherName)
                mesh.addSymmetryPartnersToList(list);
            else
                mesh.addSymmetryPartners(list);
            EXPECT_EQ(toVector(list), c.out) << "input of " << c.in.size();
        }
    }
}

TEST(InnerShapeCollections, IslandsAreEdgeConnectedPartsOfTheListedFaces)
{
    // 3 x 3 grid, face (i, j) = j * 3 + i. Face 6 touches face 0 only through the unlisted
    // face 3, so it is an island of its own.
    InnerShape mesh;
    buildGrid(mesh, 3, 3);
    Face** f = mesh.faces.data;
    GrowArray<GrowArray<Face*>> islands;
    // From face 4 the search reaches 1 and 5, as 3 and 7 are not listed; face 1 then brings 0. So
    // face 0 comes last though it was listed second.
    groupFacesIntoIslands(listOf({f[4], f[0], f[6], f[1], f[5]}), islands);
    ASSERT_EQ(islands.count, 2);
    // The seed, then its neighbours in corner order (below, right), then theirs.
    EXPECT_EQ(toVector(islands.data[0]), (std::vector<Face*>{f[4], f[1], f[5], f[0]}));
    EXPECT_EQ(toVector(islands.data[1]), (std::vector<Face*>{f[6]}));
    for (const GrowArray<Face*>& island : islands)
        EXPECT_EQ(island.capacity, island.count);
}

TEST(InnerShapeCollections, TwoFacesSharingOnlyAVertexAreTwoIslands)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    GrowArray<GrowArray<Face*>> islands;
    // Faces 0 and 3 are diagonal neighbours that meet only at the centre vertex (1, 1).
    groupFacesIntoIslands(listOf({mesh.faces.data[0], mesh.faces.data[3]}), islands);
    ASSERT_EQ(islands.count, 2);
    EXPECT_EQ(islands.data[0].count, 1);
    EXPECT_EQ(islands.data[1].count, 1);
}

TEST(InnerShapeCollections, UnfoldingAFlatGridLaysItOutWithoutDistortion)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.unfoldFaces(mesh.faces);
    // The first face starts with corner 0 at (0, 1) and corner 1 at (0, 0); the plane maps to
    // (y, 1 - x), on into the second face across the shared edge.
    for (Face* f : mesh.faces) {
        for (const FaceCorner& c : f->corners) {
            // Coordinates are not fitted to the 0 to 1 range: the vertex at (2, 0) gets u = 0 and
            // v = 1 - 2 = -1.
            EXPECT_NEAR(c.u, c.vertex->y, 1e-5f);
            EXPECT_NEAR(c.v, 1.0f - c.vertex->x, 1e-5f);
        }
        EXPECT_EQ(f->mark, 2);
    }
}

TEST(InnerShapeCollections, UnfoldingKeepsEveryFaceTrueAcrossFolds)
{
    InnerShape mesh;
    buildCylinderStrip(mesh, 6, 2);
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.unfoldFaces(mesh.faces);
    // This checks each face by itself, so it does not show whether neighbouring faces meet in
    // texture space.
    expectLaidOutTrue(mesh);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShapeCollections, UnfoldingTouchesOnlyTheListedFaces)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    for (Face* f : mesh.faces) {
        f->computeNormal();
        // The value 7 serves as a sentinel: any write to the unlisted middle face shows up below.
        for (FaceCorner& c : f->corners)
            c.u = c.v = 7.0f;
    }
    mesh.unfoldFaces(listOf({mesh.faces.data[0], mesh.faces.data[2]}));
    for (const FaceCorner& c : mesh.faces.data[1]->corners) {
        EXPECT_EQ(c.u, 7.0f);
        EXPECT_EQ(c.v, 7.0f);
    }
    // Each unconnected listed face starts afresh at (0, 1), (0, 0).
    for (Face* f : {mesh.faces.data[0], mesh.faces.data[2]}) {
        // Had face 2 been carried on from face 0's layout, its corner 0 at x = 2 would have v = -1
        // instead of 1.
        EXPECT_EQ(f->corners.data[0].u, 0.0f);
        EXPECT_EQ(f->corners.data[0].v, 1.0f);
        EXPECT_EQ(f->corners.data[1].v, 0.0f);
    }
}

TEST(InnerShapeCollections, UnfoldingALongStripNeedsNoDeepRecursion)
{
    // In a strip one face high, each face is reached only through the one before, so a recursive
    // walk would go about 40000 calls deep.
    const int length = 40000;
    InnerShape mesh;
    buildGrid(mesh, length, 1);
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.unfoldFaces(mesh.faces);
    int unfolded = 0;
    // Mark 2 shows the face was reached; the finite check catches coordinates spoilt along the
    // long chain of placements.
    for (Face* f : mesh.faces)
        unfolded += f->mark == 2 && std::isfinite(f->corners.data[2].u) ? 1 : 0;
    EXPECT_EQ(unfolded, length);
}
