/*
 * Checks how an InnerShape smooths listed vertices and how it turns faces so that neighbours wind
 * the same way. Smoothing cases lift a grid vertex to height 1 and compare the result with worked
 * numbers, mostly on a RecordingMesh, whose refresh logs its calls and can supply fixed normals.
 * Many orientation cases reverse chosen faces, unify, then count outward faces through helpers
 * that recompute normals from the winding. Every case builds its own meshes, so nothing carries
 * over.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// A mesh that records its refresh calls. Like a shape's base mesh it never recomputes
// positions; with normals requested it may hand every vertex a fixed normal, so smoothing
// can be tested without depending on the display refresh.
class RecordingMesh : public InnerShape {
public:
    std::vector<std::tuple<bool, bool, int>> calls;
    bool giveNormals = false;
    Point3D vertexNormal{0.0f, 0.0f, 1.0f};

    // Nothing is passed on to InnerShape::refresh, so the positions flag is only recorded, and
    // this override writes normals only when giveNormals is set too.
    void refresh(bool normals, bool positions, int mode) override
    {
        calls.emplace_back(normals, positions, mode);
        if (normals && giveNormals)
            for (Vertex* v : vertices)
                v->normal.set(vertexNormal);
    }
};

// Vertices lie row by row, cols + 1 to a row: in a 2 x 2 grid, (1, 1) is at 1 * 3 + 1 = 4. cols
// must match the grid that was built.
Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices.data[j * (cols + 1) + i]; }

GrowArray<Vertex*> listOf(std::initializer_list<Vertex*> vs)
{
    GrowArray<Vertex*> l;
    for (Vertex* v : vs)
        l.append(v);
    return l;
}

// True when the face, by its winding, faces away from centre.
bool facesOutward(Face* f, const Point3D& centre)
{
    // The stored normal may predate a reverseWinding, so it is worked out afresh, overwriting the
    // face's own value.
    f->computeNormal();
    Point3D c;
    setToFaceCenter(c, f);
    return Point3D::dot(f->normal, c - centre) > 0.0f;
}

// The range is a start and a length: (6, 6) covers faces 6 to 11, the second of two cubes.
int outwardCount(InnerShape& mesh, int first, int count, const Point3D& centre)
{
    int n = 0;
    for (int i = first; i < first + count; i++)
        n += facesOutward(mesh.faces.data[i], centre) ? 1 : 0;
    return n;
}

} // namespace

// ---- Smoothing

TEST(InnerShapeSmooth, LiftedCentreOfFlatGridMovesAFifthOfTheWayScaledByWeight)
{
    // The neighbours stay at height 0, so one full-weight step takes a fifth off the height and
    // weight scales that fifth: 1 - 0.2 * 0.5 = 0.9.
    struct Case {
        float weight;
        float expectedZ;
    };
    for (Case c : {Case{1.0f, 0.8f}, Case{0.5f, 0.9f}, Case{0.0f, 1.0f}}) {
        RecordingMesh mesh;
        buildGrid(mesh, 2, 2);
        Vertex* centre = gridVertex(mesh, 2, 1, 1);
        centre->z = 1.0f;
        centre->weight = c.weight;
        mesh.smooth(listOf({centre}), 1, 0.0f);
        EXPECT_NEAR(centre->z, c.expectedZ, 1e-6f) << "weight " << c.weight;
        EXPECT_NEAR(centre->x, 1.0f, 1e-6f);
        EXPECT_NEAR(centre->y, 1.0f, 1e-6f);
        // Unlisted neighbours never move.
        EXPECT_EQ(gridVertex(mesh, 2, 0, 1)->z, 0.0f);
        EXPECT_EQ(gridVertex(mesh, 2, 1, 0)->x, 1.0f);
        EXPECT_MESH_VALID(mesh);
    }
}

TEST(InnerShapeSmooth, RefreshesAfterEveryStepAndOnceAtTheEnd)
{
    RecordingMesh mesh;
    buildGrid(mesh, 2, 2);
    Vertex* centre = gridVertex(mesh, 2, 1, 1);
    centre->z = 1.0f;
    mesh.smooth(listOf({centre}), 2, 0.0f);
    using C = std::tuple<bool, bool, int>;
    // Each iteration asks for normals alone, then positions alone, and one closing call asks for
    // both: 2 * 2 + 1 = 5 entries, compared in order.
    std::vector<C> expected = {C{true, false, -1}, C{false, true, -1}, C{true, false, -1}, C{false, true, -1},
                               C{true, true, -1}};
    EXPECT_EQ(mesh.calls, expected);
    EXPECT_NEAR(centre->z, 0.64f, 1e-6f);
}

TEST(InnerShapeSmooth, NoIterationsMovesNothingButStillRefreshes)
{
    for (int iterations : {0, -3}) {
        RecordingMesh mesh;
        buildGrid(mesh, 2, 2);
        Vertex* centre = gridVertex(mesh, 2, 1, 1);
        centre->z = 1.0f;
        mesh.smooth(listOf({centre}), iterations, 0.5f);
        EXPECT_EQ(centre->z, 1.0f);
        ASSERT_EQ(mesh.calls.size(), 1u);
        EXPECT_EQ(mesh.calls[0], std::make_tuple(true, true, -1));
    }
}

TEST(InnerShapeSmooth, VolumePreservationPushesAlongTheVertexNormalByAShareOfTheMove)
{
    RecordingMesh mesh;
    mesh.giveNormals = true;
    buildGrid(mesh, 2, 2);
    Vertex* centre = gridVertex(mesh, 2, 1, 1);
    centre->z = 1.0f;
    mesh.smooth(listOf({centre}), 1, 0.5f);
    // Moved 0.2 down to 0.8, then pushed back 0.5 * 0.2 along (0, 0, 1).
    EXPECT_NEAR(centre->z, 0.9f, 1e-6f);
    // Vertices outside the set are not pushed although they have normals.
    EXPECT_EQ(gridVertex(mesh, 2, 0, 0)->z, 0.0f);
}

TEST(InnerShapeSmooth, VolumePreservationFollowsTheShadingMode)
{
    // The mesh's own refresh: smooth shading gives vertex normals, flat shading none.
    struct Case {
        int mode;
        float expectedZ;
    };
    for (Case c : {Case{ShadingSmooth, 1.0f}, Case{ShadingGhosted, 1.0f}, Case{ShadingFlat, 0.8f}}) {
        InnerShape mesh;
        buildGrid(mesh, 2, 2);
        mesh.setShadingMode(c.mode);
        Vertex* centre = gridVertex(mesh, 2, 1, 1);
        centre->z = 1.0f;
        // Preservation of 1 asks for the whole move back: 0.8 + 1 * 0.2 = 1.0 where vertex normals
        // exist, while the flat case has none and stays at 0.8.
        mesh.smooth(listOf({centre}), 1, 1.0f);
        // Back up by the 0.2 it moved, along a normal that is nearly (0, 0, 1).
        EXPECT_NEAR(centre->z, c.expectedZ, 1e-3f) << "mode " << c.mode;
        EXPECT_EQ(gridVertex(mesh, 2, 2, 2)->x, 2.0f);
    }
}

TEST(InnerShapeSmooth, VertexWithoutEdgesAndVerticesOfOtherMeshesStayPut)
{
    RecordingMesh mesh;
    buildGrid(mesh, 2, 2);
    Vertex* loose = addVertex(mesh, 5.0f, 5.0f, 5.0f);
    InnerShape other;
    buildGrid(other, 2, 2);
    Vertex* foreign = gridVertex(other, 2, 1, 1);
    foreign->z = 1.0f;
    // loose has no neighbours to average and foreign is not among this mesh's vertices, so three
    // rounds must leave both exactly where they were.
    mesh.smooth(listOf({loose, foreign}), 3, 0.0f);
    EXPECT_EQ(loose->x, 5.0f);
    EXPECT_EQ(loose->y, 5.0f);
    EXPECT_EQ(loose->z, 5.0f);
    EXPECT_EQ(foreign->z, 1.0f);
}

TEST(InnerShapeSmooth, LiveSymmetrySmoothsThePartnerWithTheLargerWeight)
{
    for (bool symmetry : {true, false}) {
        RecordingMesh mesh;
        // Four columns: x = 1 and x = 3 mirror each other across x = 2.
        buildGrid(mesh, 4, 2);
        // The two lifted vertices share no edge: (2, 1) lies between them, so each still has four
        // neighbours at height 0.
        Vertex* left = gridVertex(mesh, 4, 1, 1);
        Vertex* right = gridVertex(mesh, 4, 3, 1);
        left->partner = right;
        right->partner = left;
        left->z = right->z = 1.0f;
        left->weight = 0.2f;
        right->weight = 1.0f;
        mesh.setSymmetryOn(symmetry);
        // Only left is listed. With symmetry on, both sides take the larger weight of 1 and end at
        // 0.8; with it off, left uses its own 0.2, giving 1 - 0.2 * 0.2 = 0.96, and right stays.
        mesh.smooth(listOf({left}), 1, 0.0f);
        if (symmetry) {
            EXPECT_NEAR(left->z, 0.8f, 1e-6f);
            EXPECT_NEAR(right->z, 0.8f, 1e-6f);
        } else {
            EXPECT_NEAR(left->z, 0.96f, 1e-6f);
            EXPECT_EQ(right->z, 1.0f);
        }
    }
}

// ---- Orientation

TEST(InnerShapeUnifyNormals, CubeWithOneReversedFaceIsTurnedBack)
{
    const Point3D centre(0.5f, 0.5f, 0.5f);
    InnerShape mesh;
    buildCube(mesh);
    mesh.faces.data[3]->reverseWinding();
    ASSERT_EQ(outwardCount(mesh, 0, 6, centre), 5);
    const int before = mesh.changeCount();
    mesh.unifyAllNormals();
    EXPECT_EQ(outwardCount(mesh, 0, 6, centre), 6);
    EXPECT_GT(mesh.changeCount(), before);
    EXPECT_MESH_VALID(mesh);
}

// Unifying makes faces agree; it does not look for the outside. Face 0 is the reversed one, yet
// the other five are turned to match it, so none points outward.
TEST(InnerShapeUnifyNormals, TheFirstFaceLeadsWhenEveryFaceIsListed)
{
    const Point3D centre(0.5f, 0.5f, 0.5f);
    InnerShape mesh;
    buildCube(mesh);
    mesh.faces.data[0]->reverseWinding();
    mesh.unifyAllNormals();
    EXPECT_EQ(outwardCount(mesh, 0, 6, centre), 0);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShapeUnifyNormals, OnlyThePartHoldingTheFirstFaceFollowsIt)
{
    InnerShape mesh;
    buildTwoCubes(mesh);
    mesh.faces.data[2]->reverseWinding();
    mesh.faces.data[9]->reverseWinding();
    mesh.unifyAllNormals();
    EXPECT_EQ(outwardCount(mesh, 0, 6, Point3D(0.5f, 0.5f, 0.5f)), 6);
    // The second cube touches no fixed face: it keeps what it had.
    EXPECT_EQ(outwardCount(mesh, 6, 6, Point3D(3.5f, 0.5f, 0.5f)), 5);
    EXPECT_FALSE(facesOutward(mesh.faces.data[9], Point3D(3.5f, 0.5f, 0.5f)));
}

TEST(InnerShapeUnifyNormals, ListedFaceAgreesWithItsUnlistedNeighbours)
{
    const Point3D centre(0.5f, 0.5f, 0.5f);
    InnerShape mesh;
    buildCube(mesh);
    Face* f = mesh.faces.data[4];
    f->reverseWinding();
    // Unlisted faces are fixed and act as the reference. The only listed face is the wrong one, so
    // it turns, unlike the case where every face is listed and the first one leads.
    mesh.unifyNormals(listOf<Face>({f}));
    EXPECT_EQ(outwardCount(mesh, 0, 6, centre), 6);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShapeUnifyNormals, ListedPartTouchingNoFixedFaceIsLeftAlone)
{
    InnerShape mesh;
    buildTwoCubes(mesh);
    mesh.faces.data[9]->reverseWinding();
    GrowArray<Face*> second;
    for (int i = 6; i < 12; i++)
        second.append(mesh.faces.data[i]);
    // Every face sharing an edge with these six is listed too, so there is no fixed face to start
    // from and the reversed one stays: five of six.
    mesh.unifyNormals(second);
    EXPECT_EQ(outwardCount(mesh, 6, 6, Point3D(3.5f, 0.5f, 0.5f)), 5);
    EXPECT_EQ(outwardCount(mesh, 0, 6, Point3D(0.5f, 0.5f, 0.5f)), 6);
}

TEST(InnerShapeUnifyNormals, FacesOfAnotherMeshInTheListAreNotTouched)
{
    InnerShape mesh, other;
    buildCube(mesh);
    buildCube(other);
    other.faces.data[1]->reverseWinding();
    mesh.unifyNormals(listOf<Face>({other.faces.data[1]}));
    EXPECT_FALSE(facesOutward(other.faces.data[1], Point3D(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(outwardCount(mesh, 0, 6, Point3D(0.5f, 0.5f, 0.5f)), 6);

    // Whatever marks an earlier operation left on the other mesh (here the listed face 1
    // and its neighbours 0, as a reverse over a selection spanning both meshes leaves
    // them), none of its faces is turned.
    other.reverseNormals(listOf<Face>({other.faces.data[1]}));
    // Face 1 was reversed once by hand and again by reverseNormals, so it faces outward now, while
    // face 2 is reversed once. The checks below expect just that state to survive.
    other.faces.data[2]->reverseWinding();
    const int otherCount = other.changeCount();
    mesh.unifyNormals(listOf<Face>({other.faces.data[1], other.faces.data[2]}));
    EXPECT_TRUE(facesOutward(other.faces.data[1], Point3D(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(facesOutward(other.faces.data[2], Point3D(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(other.changeCount(), otherCount);
    EXPECT_EQ(outwardCount(mesh, 0, 6, Point3D(0.5f, 0.5f, 0.5f)), 6);
}

TEST(InnerShapeUnifyNormals, FewerThanTwoFacesChangeNothingButTheCount)
{
    InnerShape mesh;
    buildQuad(mesh);
    Face* f = mesh.faces.data[0];
    // The first two corners are enough to notice a turn: a reversed ring that still began with the
    // same vertex would have a different second one.
    Vertex* first = f->corners.data[0].vertex;
    Vertex* second = f->corners.data[1].vertex;
    const int before = mesh.changeCount();
    mesh.unifyAllNormals();
    mesh.unifyNormals(listOf<Face>({f}));
    EXPECT_EQ(f->corners.data[0].vertex, first);
    EXPECT_EQ(f->corners.data[1].vertex, second);
    EXPECT_EQ(mesh.changeCount(), before + 2);
}

TEST(InnerShapeUnifyNormals, HoleRingIsTurnedAgainstItsOuterRingAndTheFaceInsideFollows)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 3, 0, 0);
    Vertex* c = addVertex(mesh, 3, 3, 0);
    Vertex* d = addVertex(mesh, 0, 3, 0);
    Vertex* e = addVertex(mesh, 1, 1, 0);
    Vertex* f = addVertex(mesh, 1, 2, 0);
    Vertex* g = addVertex(mesh, 2, 2, 0);
    Vertex* h = addVertex(mesh, 2, 1, 0);
    Face* outer = addFace(mesh, {a, b, c, d});
    // The hole runs the same way as the outer ring; the face filling it the other way.
    addHoleRing(outer, {e, h, g, f});
    // The filling runs clockwise, normal down, and agrees with the hole ring as built. Once that
    // ring is turned, this face has to turn as well and ends up pointing up.
    Face* inner = addFace(mesh, {e, f, g, h});
    mesh.finishTopology();
    // Hole rings are compared with their face's stored normal.
    outer->computeNormal();
    inner->computeNormal();
    mesh.unifyAllNormals();
    outer->holes.data[0].computeNormal();
    outer->computeNormal();
    inner->computeNormal();
    EXPECT_LT(outer->holes.data[0].normal.z, 0.0f);
    EXPECT_GT(outer->normal.z, 0.0f);
    EXPECT_GT(inner->normal.z, 0.0f);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShapeUnifyNormals, LongStripIsOrientedWithoutDeepRecursion)
{
    // One row of many quads: the depth-first walk runs the length of the strip.
    const int length = 40000;
    InnerShape mesh;
    buildGrid(mesh, length, 1);
    // Reverses faces 1, 4, 7 and so on, 13333 in all. Face 0 stays as built and leads, so every
    // normal must end up pointing up. A walk nesting one call per face could go 40000 deep here.
    for (int i = 1; i < length; i += 3)
        mesh.faces.data[i]->reverseWinding();
    mesh.unifyAllNormals();
    int up = 0;
    for (Face* f : mesh.faces) {
        f->computeNormal();
        up += f->normal.z > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(up, length);
    EXPECT_MESH_VALID(mesh);
}
