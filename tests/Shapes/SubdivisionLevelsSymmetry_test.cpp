#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> rotationOf(const ChildIndexMapper& m) { return std::vector<int>(m.rotation.begin(), m.rotation.end()); }

} // namespace

TEST(ChildIndexMapper, RotationFollowsTheCornerOfThePartnersFirstVertex)
{
    struct Case {
        int n, k;
        std::vector<int> rotation;
    } cases[] = {
        {4, 2, {0, 3, 2, 1}},
        {3, 0, {1, 0, 2}},
        {4, 0, {2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> a(c.n), b(c.n);
        GrowArray<Vertex*> ra, rb;
        for (int i = 0; i < c.n; i++) {
            ra.append(&a[i]);
            rb.append(&b[i]);
        }
        Face q(ra), r(rb);
        a[0].partner = &b[c.k];
        ChildIndexMapper m;
        m.setFacePair(&q, &r, 0);
        EXPECT_EQ(c.rotation, rotationOf(m)) << c.n << " corners, k " << c.k;
        EXPECT_EQ(0, m.level);
    }
    // A first vertex without a partner counts as k = 0; one-corner faces get no rotation.
    std::vector<Vertex> a(4), b(4);
    Face q(&a[0], &a[1], &a[2], &a[3]), r(&b[0], &b[1], &b[2], &b[3]);
    ChildIndexMapper m;
    m.setFacePair(&q, &r, 2);
    EXPECT_EQ((std::vector<int>{2, 1, 0, 3}), rotationOf(m));
    EXPECT_EQ(2, m.level);
    GrowArray<Vertex*> one;
    one.append(&a[0]);
    Face single(one);
    m.setFacePair(&single, &r, 1);
    EXPECT_TRUE(m.rotation.isEmpty());
    m.reset();
    EXPECT_EQ(0, m.level);
}

TEST(ChildIndexMapper, LevelTwoChildrenMapThroughTheQuadOrder)
{
    std::vector<Vertex> a(4), b(4);
    Face q(&a[0], &a[1], &a[2], &a[3]), r(&b[0], &b[1], &b[2], &b[3]);
    a[0].partner = &b[2];
    ChildIndexMapper m;
    m.setFacePair(&q, &r, 0);
    m.setLevel(2);
    const int expected[4] = {14, 13, 12, 15};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(expected[k], m.partnerChildIndex(4 + k)) << 4 + k;
    m.setLevel(1);
    EXPECT_EQ(3, m.partnerChildIndex(1));
}

TEST(SubdivisionLevelsSymmetry, PairedLevelVerticesReflectOntoEachOther)
{
    // A curved grid symmetric about x = 0, vertex columns on both sides and on the plane.
    Shape s;
    buildGrid(s, 4, 3);
    for (Vertex* v : s.vertices) {
        v->x -= 2.0f;
        v->z = 0.2f * v->x * v->x + 0.1f * v->y * v->y;
    }
    s.renumberElements();
    s.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    s.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    s.setSymmetryMode(true);
    for (Face* f : s.faces)
        ASSERT_NE(nullptr, f->partner);
    s.setDisplayLevel(3);
    const MirrorPlane& plane = s.mirrorPlane();
    for (int level = 1; level <= 3; level++) {
        InnerShape* mesh = s.levelMesh(level);
        EXPECT_TRUE(mesh->isSymmetryOn());
        int paired = 0;
        for (Vertex* v : mesh->vertices) {
            if (!v->partner)
                continue;
            paired++;
            EXPECT_EQ(v, v->partner->partner);
            const Point3D image = plane.reflectPoint(*v);
            EXPECT_NEAR(image.x, v->partner->x, 1e-4f) << "level " << level;
            EXPECT_NEAR(image.y, v->partner->y, 1e-4f) << "level " << level;
            EXPECT_NEAR(image.z, v->partner->z, 1e-4f) << "level " << level;
        }
        EXPECT_EQ(mesh->vertices.count, paired) << "level " << level;
        for (Face* f : mesh->faces) {
            ASSERT_NE(nullptr, f->partner);
            EXPECT_EQ(f, f->partner->partner);
        }
    }
}

// The 2 x 1 grid mirrored at its middle column: faces 0 and 1 are partners.
static void mirroredTwoByOneGrid(Shape& s)
{
    buildGrid(s, 2, 1);
    for (Vertex* v : s.vertices)
        v->x -= 1.0f;
    s.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    s.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
}

TEST(SubdivisionLevelsSymmetry, LevelTwoChildrenOfAPairFollowTheMapper)
{
    Shape s;
    mirroredTwoByOneGrid(s);
    s.setDisplayLevel(2);
    s.syncSymmetryToLevels();
    Face* q = s.faces.data[0];
    Face* r = s.faces.data[1];
    ASSERT_EQ(r, q->partner);
    ChildIndexMapper m;
    m.setFacePair(q, r, 2);
    int cq = 0, cr = 0;
    Face** qc = s.childFaces(q, 2, &cq);
    Face** rc = s.childFaces(r, 2, &cr);
    ASSERT_EQ(16, cq);
    for (int i = 0; i < cq; i++)
        EXPECT_EQ(rc[m.partnerChildIndex(i)], qc[i]->partner) << i;
}

TEST(SubdivisionLevelsSymmetry, AShapeWithoutLevelsIsLeftAlone)
{
    Shape s;
    buildGrid(s, 2, 1);
    s.faces.data[0]->partner = s.faces.data[1];
    s.levels.propagateSymmetryPartners(s.faces);
    for (Vertex* v : s.vertices)
        EXPECT_EQ(nullptr, v->partner);
}

// A level's partner links are made again from the cage's pairs: a link left from before
// (to a level vertex an update has since taken out, here one outside the level) must not
// survive on the children of a face that has lost its partner. Restore Symmetry read such a
// link after the vertex had gone back to its pool.
TEST(SubdivisionLevelsSymmetry, PairingAgainLeavesNoLinkFromBefore)
{
    Shape s;
    mirroredTwoByOneGrid(s);
    s.setSymmetryMode(true);
    s.setDisplayLevel(2);
    Vertex outside;
    for (int level = 1; level <= 2; level++)
        for (Vertex* v : s.levelMesh(level)->vertices)
            v->partner = &outside;
    for (Face* f : s.faces)
        f->partner = nullptr;
    s.syncSymmetryToLevels();
    for (int level = 1; level <= 2; level++) {
        InnerShape* mesh = s.levelMesh(level);
        for (Vertex* v : mesh->vertices)
            EXPECT_NE(&outside, v->partner) << "level " << level;
    }
}
