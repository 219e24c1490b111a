#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

void link(Vertex* a, Vertex* b)
{
    a->partner = b;
    b->partner = a;
}

} // namespace

TEST(SymmetrizeLevel, PositionsMoveOntoTheirPartnersImages)
{
    // Plane x = 0.
    InnerShape mesh;
    Vertex* r = addVertex(mesh, 1.0f, 0.2f, 0);
    Vertex* s = addVertex(mesh, -1.2f, 0, 0);
    Vertex* q = addVertex(mesh, 2.0f, 1, 1);
    Vertex* t = addVertex(mesh, -2.4f, 1.4f, 1);
    Vertex* own = addVertex(mesh, 0.3f, 1, 2);
    Vertex* alone = addVertex(mesh, 5, 5, 5);
    link(r, s);
    link(q, t);
    own->partner = own;

    // Both of (r, s) listed: they meet halfway. Only q of (q, t): they meet halfway too, t
    // moving as well. A vertex that is its own partner goes onto the plane; one without a
    // partner stays.
    mesh.symmetrizeLevel(listOf({r, s, q, own, alone}), false);
    expectPoint(*r, 1.1f, 0.1f, 0);
    expectPoint(*s, -1.1f, 0.1f, 0);
    expectPoint(*q, 2.2f, 1.2f, 1);
    expectPoint(*t, -2.2f, 1.2f, 1);
    expectPoint(*own, 0, 1, 2);
    expectPoint(*alone, 5, 5, 5);
}

TEST(SymmetrizeLevel, LevelVerticesTakeTheCorrectionAsDisplacement)
{
    // Base vertices b1, b2 mirror each other; level vertices l1, l2 stand on them (weight 1)
    // with displacements, and a level vertex l3 without one is listed alone.
    InnerShape mesh;
    Vertex* b1 = addVertex(mesh, 1, 0, 0);
    Vertex* b2 = addVertex(mesh, -1, 0, 0);
    Vertex* l1 = addVertex(mesh, 0, 0, 0);
    Vertex* l2 = addVertex(mesh, 0, 0, 0);
    Vertex* l3 = addVertex(mesh, 0, 0, 0);
    for (auto [level, base] : {std::pair{l1, b1}, std::pair{l2, b2}, std::pair{l3, b1}}) {
        level->stencilToEdit().append(StencilEntry(base, 1.0f, 0));
    }
    l1->ensureDisplacement().set(0.1f, 0, 0);
    l2->ensureDisplacement().set(-0.3f, 0.2f, 0);
    link(l1, l2);
    l3->partner = l2;

    mesh.symmetrizeLevel(listOf({l1, l2}), true);
    expectPoint(*l1->displacement, 0.2f, 0.1f, 0);
    expectPoint(*l2->displacement, -0.2f, 0.1f, 0);
    expectPoint(*l1, 1.2f, 0.1f, 0);
    expectPoint(*l2, -1.2f, 0.1f, 0);
    // The base vertices did not move.
    expectPoint(*b1, 1, 0, 0);

    // l3 alone (no displacement yet) meets its unlisted partner l2 halfway, displacement
    // (0, 0, 0) against l2's image (0.2, 0.1, 0): both take the average.
    mesh.symmetrizeLevel(listOf({l3}), true);
    ASSERT_NE(nullptr, l3->displacement);
    expectPoint(*l3->displacement, 0.1f, 0.05f, 0);
    expectPoint(*l3, 1.1f, 0.05f, 0);
    expectPoint(*l2->displacement, -0.1f, 0.05f, 0);
    expectPoint(*l2, -1.1f, 0.05f, 0);

    // Without the flag the same vertices move as plain positions, and they mirror already.
    l3->set(1.3f, 0.15f, 0.1f);
    mesh.symmetrizeLevel(listOf({l3}), false);
    expectPoint(*l3, 1.2f, 0.1f, 0.05f);
    expectPoint(*l2, -1.2f, 0.1f, 0.05f);
    expectPoint(*l3->displacement, 0.1f, 0.05f, 0);
}
