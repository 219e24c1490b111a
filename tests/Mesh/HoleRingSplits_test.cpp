/*
 * Exercises the edits that open, cut, merge or fill the holes of a face, comparing exact vertex
 * rings as well as counts. Each test builds a small flat mesh, passes a vertex chain or loop to
 * one mesh call, then checks the returned face, the rings left on the original face and the
 * validity of the mesh. Chain vertices made with new start outside the mesh: a successful call
 * lists them there, while after a refused call the test recycles them itself. Directions are tried
 * both ways where the result must not depend on them.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Copies the vertices in ring order, so the result can still be compared after a split has
// rewritten or moved the hole. The index h must name an existing hole.
std::vector<Vertex*> holeRingOf(const Face* f, int h)
{
    std::vector<Vertex*> out;
    for (const FaceCorner& c : f->holes[h].corners)
        out.push_back(c.vertex);
    return out;
}

// buildQuadWithHole: outer a b c d = vertices 0-3, hole e f g h = vertices 4-7.
struct HoledQuad {
    InnerShape mesh;
    Face* face;
    // Pointers taken before the edit, so expected rings can be written by the original numbering
    // whatever the call does to the lists.
    Vertex* v[8];
    HoledQuad()
    {
        buildQuadWithHole(mesh);
        face = mesh.faces[0];
        for (int k = 0; k < 8; k++)
            v[k] = mesh.vertices[k];
    }
};

TEST(JoinHoleToOuterRing, TheHoleOpensIntoTheOuterRingAlongTheChainEitherWay)
{
    for (bool reversedChain : {false, true}) {
        HoledQuad q;
        Vertex* mid = new Vertex(0.5f, 0.5f, 0.0f);
        GrowArray<Vertex*> chain = listOf({q.v[0], mid, q.v[4]});
        if (reversedChain)
            chain = listOf({q.v[4], mid, q.v[0]});
        const int facesBefore = q.mesh.faces.count;
        EXPECT_EQ(q.mesh.joinHoleToOuterRing(q.face, chain), q.face);
        ASSERT_MESH_VALID(q.mesh);
        // The chain is put in outer-to-hole order in the caller's own list, so the reversed input
        // comes back reordered too.
        EXPECT_EQ(toVector(chain), std::vector<Vertex*>({q.v[0], mid, q.v[4]}));
        EXPECT_EQ(q.face->holes.count, 0);
        EXPECT_EQ(q.mesh.faces.count, facesBefore);
        // Outside once round, along the chain, round the hole backwards, back along it.
        Vertex* const* v = q.v;
        // The 4 outer and 4 hole corners grow to 12: v[0] and v[4] are each met twice, and mid is
        // passed once on the way in and once on the way back.
        EXPECT_EQ(ringOf(q.face), std::vector<Vertex*>({v[0], v[1], v[2], v[3], v[0], mid, v[4], v[7], v[6],
                                                         v[5], v[4], mid}));
        // Though mid fills two corners, it is listed once: 8 + 1 = 9.
        EXPECT_EQ(q.mesh.vertices.count, 9);
    }
}

TEST(JoinHoleToOuterRing, AChainNotFromOuterRingToHoleAddsNothing)
{
    HoledQuad q;
    Vertex* mid = new Vertex(0.5f, 0.5f, 0.0f);
    Vertex* loose = new Vertex(0.2f, 0.2f, 0.0f);
    const std::vector<std::vector<Vertex*>> chains = {
        {q.v[0], mid, loose},  // on no hole ring
        {q.v[5], mid, q.v[4]}, // both ends on the hole, none outside
        {q.v[4]},
    };
    // One mesh serves all three chains, since a refused chain must leave it unchanged for the
    // next.
    for (const auto& c : chains) {
        GrowArray<Vertex*> chain;
        for (Vertex* x : c)
            chain.append(x);
        const int vertices = q.mesh.vertices.count, edges = q.mesh.edges.count;
        EXPECT_EQ(q.mesh.joinHoleToOuterRing(q.face, chain), nullptr);
        EXPECT_EQ(toVector(chain), c) << "the chain is not reversed either";
        EXPECT_EQ(q.mesh.vertices.count, vertices);
        EXPECT_EQ(q.mesh.edges.count, edges);
        EXPECT_EQ(q.face->holes.count, 1);
        EXPECT_EQ(q.face->corners.count, 4);
        EXPECT_MESH_VALID(q.mesh);
    }
    // No refused chain put these two into the mesh, so they are still the test's to release.
    mid->recycle();
    loose->recycle();
}

TEST(SplitFaceAtHoles, AChainAcrossOneHoleCutsOffTheArcBetweenItsEnds)
{
    // Given from the higher position to the lower and the other way round.
    for (bool fromHigh : {false, true}) {
        HoledQuad q;
        Material* material = new Material();
        // Frees the material even when a failed ASSERT leaves the test early.
        const std::unique_ptr<Material> freedAtTheEnd(material);
        q.face->material = material;
        Vertex* mid = new Vertex(1.5f, 1.2f, 0.0f);
        // Hole positions 0 (e) and 2 (g).
        GrowArray<Vertex*> chain = fromHigh ? listOf({q.v[6], mid, q.v[4]}) : listOf({q.v[4], mid, q.v[6]});
        Face* cut = q.mesh.splitFaceAtHoles(q.face, chain);
        ASSERT_NE(cut, nullptr);
        ASSERT_MESH_VALID(q.mesh);
        EXPECT_EQ(q.mesh.faces.last(), cut);
        EXPECT_EQ(cut->material, material);
        Vertex* const* v = q.v;
        // The arc g, f backwards from the higher end, then the chain from e to g.
        EXPECT_EQ(ringOf(cut), std::vector<Vertex*>({v[6], v[5], v[4], mid}));
        // The remaining hole swaps the arc e, f, g for the chain e, mid, g and keeps h. Vertex f
        // is now on the cut face alone.
        EXPECT_EQ(holeRingOf(q.face, 0), std::vector<Vertex*>({v[4], mid, v[6], v[7]}));
        EXPECT_EQ(q.mesh.vertices.count, 9);
        // The arc's edges now name the new face.
        EXPECT_EQ(toVector(q.face->holes[0].corners[0].edge->faces), std::vector<Face*>({q.face, cut}));
        // A corner's edge leads to the next corner, so this is g-f, an arc edge the original face
        // has given up. The edge e-mid checked before it lies on the chain and borders both faces.
        EXPECT_EQ(toVector(cut->corners[0].edge->faces), std::vector<Face*>({cut}));
    }
}

// A 9 x 3 face with three square holes (1,1)-(2,2), (4,1)-(5,2), (7,1)-(8,2).
struct ThreeHoles {
    InnerShape mesh;
    Face* face;
    Vertex* hole[3][4];
    ThreeHoles()
    {
        Vertex* a = addVertex(mesh, 0, 0, 0);
        Vertex* b = addVertex(mesh, 9, 0, 0);
        Vertex* c = addVertex(mesh, 9, 3, 0);
        Vertex* d = addVertex(mesh, 0, 3, 0);
        face = addFace(mesh, {a, b, c, d});
        for (int h = 0; h < 3; h++) {
            // Left sides at x = 1, 4 and 7. Each ring below runs up the left side and down the
            // right, clockwise seen from +z, against the outer ring.
            const float x = 1.0f + 3.0f * h;
            hole[h][0] = addVertex(mesh, x, 1, 0);
            hole[h][1] = addVertex(mesh, x, 2, 0);
            hole[h][2] = addVertex(mesh, x + 1, 2, 0);
            hole[h][3] = addVertex(mesh, x + 1, 1, 0);
            addHoleRing(face, {hole[h][0], hole[h][1], hole[h][2], hole[h][3]});
        }
        mesh.finishTopology();
    }
};

TEST(SplitFaceAtHoles, AChainBetweenTwoHolesMergesThemAndLeavesTheOthers)
{
    struct Case {
        int from, to, untouched;
    } cases[] = {{0, 2, 1}, {2, 0, 1}, {1, 2, 0}};
    for (const Case& c : cases) {
        ThreeHoles t;
        // Taken before the split, because removing a hole can shift the untouched one to another
        // index.
        const std::vector<Vertex*> other = holeRingOf(t.face, c.untouched);
        Vertex* mid = new Vertex(4.5f, 2.5f, 0.0f);
        const int facesBefore = t.mesh.faces.count;
        // Null is the result of a successful merge as well, since no face is cut off; the hole
        // count and the rings tell it from a refusal. The middle vertex at y = 2.5 carries the
        // chain above the holes, which end at y = 2.
        EXPECT_EQ(t.mesh.splitFaceAtHoles(t.face, listOf({t.hole[c.from][2], mid, t.hole[c.to][1]})), nullptr);
        ASSERT_MESH_VALID(t.mesh);
        EXPECT_EQ(t.mesh.faces.count, facesBefore);
        ASSERT_EQ(t.face->holes.count, 2);
        // The merged ring keeps the place of the hole the chain starts from, and the other hole is
        // removed. For {2, 0, 1}, dropping hole 0 moves the untouched hole from 1 to 0 and the
        // merged one from 2 to 1.
        const int merged = c.from < c.untouched ? 0 : 1;
        EXPECT_EQ(holeRingOf(t.face, 1 - merged), other);
        Vertex* const* a = t.hole[c.from];
        Vertex* const* b = t.hole[c.to];
        // Both holes are walked forwards, each from its chain end and back to it, with mid between
        // them in both directions.
        EXPECT_EQ(holeRingOf(t.face, merged),
                  std::vector<Vertex*>({a[2], a[3], a[0], a[1], a[2], mid, b[1], b[2], b[3], b[0], b[1], mid}));
    }
}

TEST(SplitFaceAtHoles, WithoutHoleRingsAtTheEndsNothingIsMade)
{
    HoledQuad q;
    Vertex* mid = new Vertex(0.5f, 0.5f, 0.0f);
    const int edges = q.mesh.edges.count;
    // This chain would suit joinHoleToOuterRing, but here both ends must lie on hole rings, and
    // v[0] is on the outer one.
    EXPECT_EQ(q.mesh.splitFaceAtHoles(q.face, listOf({q.v[0], mid, q.v[4]})), nullptr);
    InnerShape plain;
    buildQuad(plain);
    EXPECT_EQ(plain.splitFaceAtHoles(plain.faces[0], listOf({plain.vertices[0], plain.vertices[2]})), nullptr);
    EXPECT_EQ(q.mesh.edges.count, edges);
    EXPECT_MESH_VALID(q.mesh);
    EXPECT_MESH_VALID(plain);
    mid->recycle();
}

TEST(InsertFaceAsHole, TheLoopBecomesAFilledHoleFacingTheFaceWay)
{
    for (bool againstFace : {false, true}) {
        InnerShape mesh;
        buildQuad(mesh); // faces +z
        Face* face = mesh.faces[0];
        // A square loop, two of its vertices listed already.
        Vertex* p = addVertex(mesh, 0.25f, 0.25f, 0.0f);
        Vertex* r = addVertex(mesh, 0.75f, 0.75f, 0.0f);
        Vertex* s = new Vertex(0.75f, 0.25f, 0.0f);
        Vertex* t = new Vertex(0.25f, 0.75f, 0.0f);
        // With p, s, r, t the loop runs counterclockwise seen from +z, like the face; p, t, r, s
        // runs clockwise and has to be turned round.
        GrowArray<Vertex*> loop = againstFace ? listOf({p, t, r, s}) : listOf({p, s, r, t});
        mesh.insertFaceAsHole(face, loop);
        ASSERT_MESH_VALID(mesh);
        // The quad's 4 vertices plus the loop's 4: p and r must not be listed a second time, while
        // s and t are added.
        EXPECT_EQ(mesh.vertices.count, 8);
        ASSERT_EQ(face->holes.count, 1);
        Face* fill = mesh.faces.last();
        ASSERT_EQ(mesh.faces.count, 2);
        fill->computeNormal();
        EXPECT_GT(fill->normal.z, 0.99f);
        // Works on a copy, so computing the ring's normal writes nothing into the mesh.
        Face ring = face->holes[0];
        ring.computeNormal();
        EXPECT_GT(ring.normal.z, 0.99f);
        EXPECT_EQ(ringOf(fill), holeRingOf(face, 0));
        for (const FaceCorner& c : fill->corners)
            EXPECT_EQ(toVector(c.edge->faces), std::vector<Face*>({face, fill}));
    }
}

} // namespace
