/*
 * Exercises `mergePoints` on small fixture meshes, checking which vertices survive, where they end
 * up and what happens to the faces around them. The tolerance picks the behaviour: zero gathers
 * the whole list at its average, while a non-zero one drops the first of two listed vertices onto
 * the second, or merges longer lists pairwise by distance. The pairwise results are compared with
 * a brute-force model that works on positions alone. Later tests turn live symmetry on and expect
 * the mirror half to follow, and the last one counts faces in the shared pool.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The pairwise rule read straight: for i < j in list order, both present, j merges into i
// when within tolerance. Answers, for each point, the point it ends in.
std::vector<int> pairwiseByRule(const std::vector<Point3D>& p, float tolerance)
{
    // -1 marks a point that stays; anything else is the index of the point it merged into.
    std::vector<int> into(p.size(), -1);
    for (size_t i = 0; i < p.size(); i++) {
        // A point that has already merged attracts nothing, which is what stops chains: its
        // neighbours are measured only against points that are still present.
        if (into[i] >= 0)
            continue;
        for (size_t j = i + 1; j < p.size(); j++) {
            if (into[j] >= 0)
                continue;
            const float dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
            // The sum is taken in double and the root rounded back to float, so the comparison is
            // made at the tolerance's own precision. A NaN tolerance makes it false, so nothing
            // merges.
            if (float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz)) <= tolerance)
                into[j] = int(i);
        }
    }
    return into;
}

} // namespace

TEST(MergePoints, CollapsingTheCornersOfAMiddleQuadLeavesOneVertexAtItsCentre)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 3);
    // The 3 x 3 grid has four vertices to a row, so 5, 6, 9 and 10 surround face 4. They are
    // listed in ring order with v9 last, and the last one listed is the survivor.
    Vertex* v5 = mesh.vertices[5];
    Vertex* v6 = mesh.vertices[6];
    Vertex* v9 = mesh.vertices[9];
    Vertex* v10 = mesh.vertices[10];
    Face* middle = mesh.faces[4];
    mesh.mergePoints(listOf({v5, v6, v10, v9}), 0.0f);
    ASSERT_MESH_VALID(mesh);
    // Four vertices become one: 16 - 3 = 13.
    EXPECT_EQ(mesh.vertices.count, 13);
    EXPECT_TRUE(mesh.vertices.contains(v9));
    EXPECT_FLOAT_EQ(v9->x, 1.5f);
    EXPECT_FLOAT_EQ(v9->y, 1.5f);
    EXPECT_FALSE(mesh.faces.contains(middle));
    EXPECT_EQ(mesh.faces.count, 8);
    EXPECT_EQ(mesh.countFacesWithSides(3), 4); // the side neighbours
    EXPECT_EQ(mesh.countFacesWithSides(4), 4); // the corner neighbours
}

TEST(MergePoints, CollapsingAnEdgeOfACubeLeavesTwoTrianglesAndTheMidpoint)
{
    InnerShape mesh;
    buildCube(mesh);
    Vertex* a = mesh.vertices[0];
    Vertex* b = mesh.vertices[1];
    mesh.mergePoints(listOf({a, b}), 0.0f);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 7);
    // Only the collapsed edge goes, 12 - 1 = 11. The two faces that shared it drop from four sides
    // to three, and no face disappears.
    EXPECT_EQ(mesh.edges.count, 11);
    EXPECT_EQ(mesh.faces.count, 6);
    EXPECT_EQ(mesh.countFacesWithSides(3), 2);
    EXPECT_FLOAT_EQ(b->x, 0.5f);
    EXPECT_EQ(mesh.findEdge(a, b), nullptr);
}

TEST(MergePoints, TwoVerticesWithATolerance_TheFirstGoesOntoTheSecondWhateverTheDistance)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Vertex* first = mesh.vertices[0];
    // Opposite corners of the 2 x 1 grid, (0,0) and (2,1), are about 2.24 apart, far beyond the
    // 0.5 passed, and they share no face.
    Vertex* second = mesh.vertices[5];
    second->setSelected(true);
    mesh.mergePoints(listOf({first, second}), 0.5f);
    ASSERT_MESH_VALID(mesh);
    EXPECT_FALSE(mesh.vertices.contains(first));
    EXPECT_EQ(mesh.vertices.count, 5);
    EXPECT_FLOAT_EQ(second->x, 2.0f);
    EXPECT_FLOAT_EQ(second->y, 1.0f);
    // The survivor was selected before the merge and must come out deselected.
    EXPECT_FALSE(second->isSelected());
}

// At 0.01, b lies 0.008 from a and merges. c is 0.008 from b but 0.016 from a, and b is gone by
// then, so c stays; at 0.02 it is within reach of a itself.
TEST(MergePoints, PairwiseMergesIntoTheEarliestWithoutFollowingChains)
{
    struct Case {
        const char* name;
        float tolerance;
        std::vector<int> survivors; // of a, b, c, 0.008 apart on a line
    };
    const Case cases[] = {
        {"0.01: b into a, c stays", 0.01f, {0, 2}},
        {"0.02: b and c into a", 0.02f, {0}},
        {"0.001: none", 0.001f, {0, 1, 2}},
        {"NaN: none", std::numeric_limits<float>::quiet_NaN(), {0, 1, 2}},
        {"negative: none", -1.0f, {0, 1, 2}},
        {"infinite: all into a", std::numeric_limits<float>::infinity(), {0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InnerShape mesh;
        Vertex* v[3] = {addVertex(mesh, 0, 0, 0), addVertex(mesh, 0.008f, 0, 0), addVertex(mesh, 0.016f, 0, 0)};
        addVertex(mesh, 5, 5, 5); // unlisted
        // Selecting b must not make it the survivor: list order alone decides.
        v[1]->setSelected(true);
        mesh.mergePoints(listOf({v[0], v[1], v[2]}), k.tolerance);
        EXPECT_MESH_VALID(mesh);
        std::vector<Vertex*> want;
        for (int i : k.survivors)
            want.push_back(v[i]);
        // The unlisted vertex was added last and must remain in every case, even with an infinite
        // tolerance.
        want.push_back(mesh.vertices.last());
        EXPECT_EQ(toVector(mesh.vertices), want);
        EXPECT_FLOAT_EQ(v[0]->x, 0.0f);
    }
}

TEST(MergePoints, PairwiseOnAGridWithDuplicatedRowsMatchesTheRuleReadStraight)
{
    // Rows of points 0.3 apart, every row given twice with small offsets, in scrambled order.
    InnerShape mesh;
    std::vector<Point3D> positions;
    unsigned seed = 12345;
    auto next = [&]() {
        // Unsigned arithmetic wraps by definition and the seed is fixed, so the sequence repeats
        // on each run. The result lies between 0 and 0.999.
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 1000) / 1000.0f;
    };
    for (int copy = 0; copy < 2; copy++)
        for (int j = 0; j < 12; j++)
            for (int i = 0; i < 12; i++)
                positions.push_back(Point3D(i * 0.3f + next() * 0.02f, j * 0.3f + next() * 0.02f, next() * 0.02f));
    for (size_t k = 0; k + 1 < positions.size(); k += 7)
        std::swap(positions[k], positions[positions.size() - 1 - k]);
    GrowArray<Vertex*> list;
    for (const Point3D& p : positions)
        list.append(addVertex(mesh, p.x, p.y, p.z));

    // The two small values reach only between the copies of a point, 0.3 sits right at the spacing
    // so the offsets decide, and 0.45 also takes in diagonal neighbours, about 0.42 away.
    for (float tolerance : {0.01f, 0.02f, 0.3f, 0.45f}) {
        SCOPED_TRACE(tolerance);
        // Merging alters the mesh, so each tolerance starts from a fresh one built from the same
        // positions.
        InnerShape copy;
        GrowArray<Vertex*> copyList;
        for (const Point3D& p : positions)
            copyList.append(addVertex(copy, p.x, p.y, p.z));
        copy.mergePoints(copyList, tolerance);
        EXPECT_MESH_VALID(copy);
        const std::vector<int> into = pairwiseByRule(positions, tolerance);
        std::vector<Vertex*> want;
        for (size_t k = 0; k < positions.size(); k++)
            if (into[k] < 0)
                want.push_back(copyList[int(k)]);
        // Comparing whole vectors also checks that the survivors keep their original order.
        EXPECT_EQ(toVector(copy.vertices), want);
    }
}

TEST(MergePoints, APinchedHexagonSplitsInTwoBothWithItsMaterial)
{
    InnerShape mesh;
    GrowArray<Vertex*> ring;
    for (int k = 0; k < 6; k++) {
        const double t = k * 3.14159265358979 / 3.0;
        ring.append(addVertex(mesh, float(std::cos(t)), float(std::sin(t)), 0));
    }
    Face* hex = new Face(ring);
    Material* material = new Material();
    const std::unique_ptr<Material> freedAtTheEnd(material);
    hex->material = material;
    mesh.faces.append(hex);
    mesh.finishTopology();

    // Corners 0 and 3 are opposite, at x = 1 and x = -1. Once they are one vertex X the ring reads
    // X 1 2 X 4 5, which passes through X twice and so parts into triangles X 1 2 and X 4 5.
    mesh.mergePoints(listOf({ring[0], ring[3]}), 0.0f);
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.vertices.count, 5);
    for (Face* f : mesh.faces) {
        EXPECT_EQ(f->corners.count, 3);
        EXPECT_EQ(f->material, material);
        EXPECT_GE(f->vertexIndex(ring[3]), 0);
    }
    // The expected value is zero, where a comparison relative to magnitude would allow almost no
    // rounding, hence the absolute margin.
    EXPECT_NEAR(ring[3]->x, 0.0f, 1e-6f);
}

TEST(MergePoints, ShortListsAndForeignVerticesChangeNothing)
{
    InnerShape mesh, other;
    buildQuad(mesh);
    buildQuad(other);
    // One vertex is too few to merge. The next two calls pass another mesh's vertices, first
    // through the averaging path and then through the pairwise one, and neither mesh may change.
    mesh.mergePoints(listOf({mesh.vertices[0]}), 0.0f);
    mesh.mergePoints(listOf({other.vertices[0], other.vertices[2]}), 0.0f);
    mesh.mergePoints(listOf({other.vertices[0], other.vertices[2], other.vertices[3]}), 1.0f);
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(mesh.vertices.count, 4);
    EXPECT_EQ(other.vertices.count, 4);
    EXPECT_EQ(mesh.faces.count, 1);
}

namespace {

// Four quads in a row mirrored across x = 2, live symmetry on.
struct MirroredRow {
    InnerShape mesh;
    MirroredRow()
    {
        buildGrid(mesh, 4, 1);
        Vertex point(2, 0, 0), normal(1, 0, 0);
        mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
        mesh.setSymmetryOn(true);
    }
    // Four quads in a row give five vertices per row; i runs from 0 to 4 and j is 0 or 1.
    Vertex* at(int i, int j) { return mesh.vertices[j * 5 + i]; }
};

} // namespace

TEST(MergePoints, UnderLiveSymmetryTheMirrorHalfCollapsesToo)
{
    MirroredRow r;
    Vertex* a = r.at(0, 0);
    Vertex* b = r.at(1, 0);
    Vertex* mirrorB = r.at(3, 0);
    Vertex* mirrorA = r.at(4, 0);
    ASSERT_EQ(a->partner, mirrorA);
    r.mesh.mergePoints(listOf({a, b}), 0.0f);
    ASSERT_MESH_VALID(r.mesh);
    // Each side loses one vertex, 10 - 2 = 8, and each end quad becomes a triangle.
    EXPECT_EQ(r.mesh.vertices.count, 8);
    EXPECT_FLOAT_EQ(b->x, 0.5f);
    // One of the mirror pair survives at their own average.
    Vertex* kept = r.mesh.vertices.contains(mirrorA) ? mirrorA : mirrorB;
    EXPECT_FLOAT_EQ(kept->x, 3.5f);
    EXPECT_FLOAT_EQ(kept->y, 0.0f);
    EXPECT_EQ(r.mesh.countFacesWithSides(3), 2);
}

TEST(MergePoints, UnderLiveSymmetryAStraddlingPairMeetsOnThePlane)
{
    MirroredRow r;
    Vertex* a = r.at(1, 1);
    Vertex* b = r.at(3, 1);
    ASSERT_EQ(a->partner, b);
    r.mesh.mergePoints(listOf({a, b}), 0.0f);
    ASSERT_MESH_VALID(r.mesh);
    // The pair are each other's images, so there is one collapse, not two: 10 - 1 = 9. The
    // unlisted seam vertex already at (2,1) is not absorbed, although the survivor lands on the
    // same spot.
    EXPECT_EQ(r.mesh.vertices.count, 9);
    Vertex* kept = r.mesh.vertices.contains(a) ? a : b;
    EXPECT_FLOAT_EQ(kept->x, 2.0f);
    EXPECT_FLOAT_EQ(kept->y, 1.0f);
}

TEST(MergePoints, UnderLiveSymmetryDroppingOntoASeamVertexTakesTheMirrorImageAlong)
{
    MirroredRow r;
    Vertex* dragged = r.at(1, 0);
    Vertex* seam = r.at(2, 0);
    Vertex* image = r.at(3, 0);
    // A vertex on the plane is its own partner, so the dragged vertex and its image share one
    // target. Both go, leaving 8, and the seam does not move.
    ASSERT_EQ(seam->partner, seam);
    r.mesh.mergePoints(listOf({dragged, seam}), 0.01f);
    ASSERT_MESH_VALID(r.mesh);
    EXPECT_FALSE(r.mesh.vertices.contains(dragged));
    EXPECT_FALSE(r.mesh.vertices.contains(image));
    EXPECT_EQ(r.mesh.vertices.count, 8);
    EXPECT_FLOAT_EQ(seam->x, 2.0f);
}

TEST(MergePoints, OppositeCornersOfAQuadLeaveNoFaceOutsideTheMeshAndThePool)
{
    // The quad a X b p with p merged onto X reads a X b X: the piece X b split off at X has
    // two corners and leaves with the collapsed quad. The quad may come back through an
    // undo record, so it stays out of the pool; the piece was never seen and goes back.
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* quad = mesh.faces[0];
    // The pool is shared by all meshes, so the count is taken after the grid is built and only the
    // change matters.
    const size_t facesInUse = Face::facePool.inUseCount();
    GrowArray<Vertex*> pair;
    // Corner 3 is listed first, so it is the one that moves onto corner 1.
    pair.append(quad->corners[3].vertex);
    pair.append(quad->corners[1].vertex);
    mesh.mergePoints(pair, 0.5f);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_FALSE(mesh.faces.contains(quad));
    // The remaining face and the collapsed quad account for the grid's two faces; a split-off
    // piece not given back would raise the count by one.
    EXPECT_EQ(Face::facePool.inUseCount(), facesInUse) << "the two faces listed and the quad held aside";
    // The mesh no longer lists the quad and no undo record holds it here, so the test returns it
    // to the pool itself.
    quad->recycle();
}
