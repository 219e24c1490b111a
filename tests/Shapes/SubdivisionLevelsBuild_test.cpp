/*
 * Builds subdivision levels over small hand-made meshes and checks what the build leaves in them.
 * Each test makes a base shape, calls `subdivide`, and then reads the level meshes, mostly through
 * shared checkers: one compares a level's list order with its parent, one compares a single
 * stencil entry by entry, and one walks the levels testing stencils, positions and normals. Much
 * of the file finds elements by position in the lists (face points, then edge points, then vertex
 * points), so the order check underpins the literal indices used elsewhere. Weights and normals
 * are compared exactly, without tolerance.
 */
#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevels.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/ListRoom.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// Each call stacks one more level on the last, so `times` is also the highest level when the shape
// starts with none. No refresh follows, so the tests see the positions and normals that the build
// itself made.
void subdivide(Shape& shape, int times)
{
    for (int k = 0; k < times; k++)
        shape.levels.addLevel();
}

// One expected stencil entry.
struct Term {
    const Vertex* source;
    float weight;
    // Compared with the whole of `flags()`, so an extra bit on the real entry fails as surely as a
    // missing one.
    uint8_t kind;
};

// Order counts: entry k must match term k, so callers list terms in the order the build writes
// them. A failed ASSERT here returns from this helper alone, and the calling test carries on.
void expectStencil(const Vertex* v, const std::vector<Term>& expected, const char* what)
{
    // Must stop the helper on a mismatch, because the loop runs to the stencil's count and would
    // index past the end of a shorter `expected`.
    ASSERT_EQ(int(expected.size()), v->stencil().count) << what;
    for (int k = 0; k < v->stencil().count; k++) {
        const StencilEntry& e = v->stencil().data[k];
        EXPECT_EQ(expected[size_t(k)].source, e.vertex()) << what << " entry " << k;
        // Exact float equality. The expected weight has to be computed so that it rounds as the
        // build's does, which is why callers write forms such as float(1.0 / 3).
        EXPECT_EQ(expected[size_t(k)].weight, e.weight) << what << " entry " << k;
        EXPECT_EQ(expected[size_t(k)].kind, e.flags()) << what << " entry " << k;
    }
}

constexpr uint8_t Plain = 0;
constexpr uint8_t Nested = StencilEntry::Nested;
constexpr uint8_t Own = StencilEntry::OwnParent;

// The construction's element order, checked against the parent: face points, edge points,
// vertex points; both halves of each parent edge, then the interior edges face by face;
// the children face by face, child i at corner i + 1. Every parent face has corners.
void expectElementOrder(const InnerShape& parent, const InnerShape& level)
{
    // These counts are the offsets into the level's vertex list. For a cube, F = 6, E = 12 and V =
    // 8 put face points at 0-5, edge points at 6-17 and vertex points at 18-25.
    const int F = parent.faces.count, E = parent.edges.count, V = parent.vertices.count;
    // Fatal, because the lookups below index the list without any check of their own.
    ASSERT_EQ(F + E + V, level.vertices.count);
    auto fp = [&](int f) { return level.vertices.data[f]; };
    // Relies on the parent's `index` fields agreeing with list positions, so a parent edited by
    // hand must be renumbered before it is subdivided.
    auto ep = [&](const Edge* e) { return level.vertices.data[F + e->index]; };
    auto vp = [&](const Vertex* v) { return level.vertices.data[F + E + v->index]; };
    for (int f = 0; f < F; f++) {
        const Face* face = parent.faces.data[f];
        ASSERT_EQ(face->corners.count, fp(f)->stencil().count);
        for (int j = 0; j < face->corners.count; j++)
            EXPECT_EQ(face->corners.data[j].vertex, fp(f)->stencil().data[j].vertex());
    }
    for (const Edge* e : parent.edges) {
        // The two ends come first under both the sharp and the smooth rule, so this holds for any
        // parent. Entries after them, if there are any, depend on the rule and are left to the
        // stencil tests.
        EXPECT_EQ(e->end1, ep(e)->stencil().data[0].vertex());
        EXPECT_EQ(e->end2, ep(e)->stencil().data[1].vertex());
        // Parent edge k owns slots 2k and 2k + 1, so edge 3 has 6 and 7. The halves keep the
        // parent's direction: end1 to edge point, then edge point to end2.
        const Edge* first = level.edges.data[2 * e->index];
        const Edge* second = level.edges.data[2 * e->index + 1];
        EXPECT_TRUE(first->end1 == vp(e->end1) && first->end2 == ep(e));
        EXPECT_TRUE(second->end1 == ep(e) && second->end2 == vp(e->end2));
    }
    for (const Vertex* v : parent.vertices) {
        // The vertex's own entry leads whichever rule applies, whether corner, crease or smooth,
        // so it identifies the parent without knowing the rule.
        EXPECT_EQ(v, vp(v)->stencil().data[0].vertex());
        EXPECT_TRUE(vp(v)->flags2 & VertexIsVertexPoint);
    }
    for (int k = 0; k < F + E; k++)
        EXPECT_FALSE(level.vertices.data[k]->flags2 & VertexIsVertexPoint);
    // Both counters run on across faces instead of restarting, since faces may differ in corner
    // count. For a single quad the halves fill 0-7 and the interior edges 8-11.
    int interior = 2 * E, child = 0;
    for (int f = 0; f < F; f++) {
        const Face* face = parent.faces.data[f];
        const int n = face->corners.count;
        for (int j = 0; j < n; j++, interior++) {
            EXPECT_EQ(fp(f), level.edges.data[interior]->end1);
            EXPECT_EQ(ep(face->corners.data[j].edge), level.edges.data[interior]->end2);
        }
        // Child i lies between edges i and i + 1 of its parent, around the corner they share. The
        // modulo closes the ring: in a triangle, child 2 takes edge 2, corner 0 and edge 0.
        for (int i = 0; i < n; i++, child++) {
            const Face* c = level.faces.data[child];
            ASSERT_EQ(4, c->corners.count);
            EXPECT_EQ(fp(f), c->corners.data[0].vertex);
            EXPECT_EQ(ep(face->corners.data[i].edge), c->corners.data[1].vertex);
            EXPECT_EQ(vp(face->corners.data[(i + 1) % n].vertex), c->corners.data[2].vertex);
            EXPECT_EQ(ep(face->corners.data[(i + 1) % n].edge), c->corners.data[3].vertex);
            EXPECT_EQ(face->material, c->material);
        }
    }
    // Ending exactly on the list sizes shows that no edge or face is left over behind those just
    // visited.
    EXPECT_EQ(interior, level.edges.count);
    EXPECT_EQ(child, level.faces.count);
}

// Every level mesh is sound, all quads, and every stencil source is a vertex of the level
// below or (nested) a face point of the same level whose own sources are plain. Every
// position is exactly its stencil's evaluation and every face normal exactly
// Face::computeNormal's (the step works both out its own way).
void expectSoundLevels(Shape& shape)
{
    // Starts at 1 because the base has no level below it to be checked against; `levelMesh(0)`
    // supplies the base vertices as the first set of parents.
    for (int L = 1; L <= shape.highestLevel(); L++) {
        InnerShape* level = shape.levelMesh(L);
        InnerShape* below = shape.levelMesh(L - 1);
        EXPECT_MESH_VALID(*level);
        EXPECT_TRUE(level->isSubdividedQuadMesh());
        std::unordered_set<const Vertex*> parentVertices(below->vertices.begin(), below->vertices.end());
        std::unordered_set<const Vertex*> facePoints;
        // Takes the leading `faces.count` vertices as the face points. That is right only while
        // each parent face has a face point, so this checker does not suit a mesh with a
        // cornerless face.
        for (int k = 0; k < below->faces.count; k++)
            facePoints.insert(level->vertices.data[k]);
        for (Face* f : level->faces) {
            // Copied first because `computeNormal` overwrites the field. The check therefore
            // leaves freshly computed normals in the level, equal to the old ones wherever it
            // passes.
            const FloatTriple made = f->normal;
            f->computeNormal();
            EXPECT_TRUE(made.x == f->normal.x && made.y == f->normal.y && made.z == f->normal.z)
                << "level " << L << " face " << f->index;
        }
        for (const Vertex* v : level->vertices) {
            // An empty stencil would let the source loop below pass without testing anything.
            ASSERT_GT(v->stencil().count, 0);
            const Point3D evaluated = InnerShape::stencilPosition(*v);
            EXPECT_TRUE(v->x == evaluated.x && v->y == evaluated.y && v->z == evaluated.z)
                << "level " << L << " vertex " << v->index;
            for (const StencilEntry& e : v->stencil()) {
                if (!e.isNested()) {
                    EXPECT_TRUE(parentVertices.count(e.vertex())) << "level " << L;
                    continue;
                }
                // Nesting goes one step deep: a nested source is a face point of this level, and
                // that point's own sources must lie on the level below. A deeper chain fails in
                // the inner loop.
                ASSERT_TRUE(facePoints.count(e.vertex())) << "level " << L;
                for (const StencilEntry& inner : e.vertex()->stencil()) {
                    EXPECT_FALSE(inner.isNested());
                    EXPECT_TRUE(parentVertices.count(inner.vertex()));
                }
            }
        }
    }
}

// `i` is a raw list position, so callers add the offsets themselves. For one quad, 0 is the face
// point, 1-4 are edge points and 5-8 vertex points.
Vertex* levelVertex(Shape& shape, int level, int i) { return shape.levelMesh(level)->vertices.data[i]; }

void expectSamePlace(const Point3D& p, const Point3D& q) { expectPoint(p, P3{q.x, q.y, q.z}); }

} // namespace

// The counts follow from one face, four edges and four vertices: 1 + 4 + 4 = 9 points, 2 * 4
// halves + 4 interior edges = 12, and one child per corner = 4.
TEST(SubdivisionLevelsBuild, OneQuadGivesNineTwelveFourWithSharpBoundaryStencils)
{
    Shape shape;
    buildQuad(shape);
    subdivide(shape, 1);
    InnerShape* level = shape.levelMesh(1);
    ASSERT_EQ(9, level->vertices.count);
    ASSERT_EQ(12, level->edges.count);
    ASSERT_EQ(4, level->faces.count);
    expectElementOrder(shape, *level);
    expectSoundLevels(shape);

    Vertex** v = shape.vertices.data;
    expectStencil(levelVertex(shape, 1, 0), {{v[0], 0.25f, Plain}, {v[1], 0.25f, Plain}, {v[2], 0.25f, Plain},
                                             {v[3], 0.25f, Plain}},
                  "face point");
    expectStencil(levelVertex(shape, 1, 1), {{v[0], 0.5f, Plain}, {v[1], 0.5f, Plain}}, "edge point");
    // Corner 0's edges, in edge order: v0-v1, then v3-v0.
    expectStencil(levelVertex(shape, 1, 5), {{v[0], 0.75f, Own}, {v[1], 0.125f, Plain}, {v[3], 0.125f, Plain}},
                  "vertex point");

    expectPoint(*levelVertex(shape, 1, 0), 0.5f, 0.5f, 0.0f);
    expectPoint(*levelVertex(shape, 1, 1), 0.5f, 0.0f, 0.0f);
    // With v0 at the origin, the 0.75 term adds nothing, and 0.125 of each neighbour gives 0.125
    // in x from one and 0.125 in y from the other.
    expectPoint(*levelVertex(shape, 1, 5), 0.125f, 0.125f, 0.0f);
    for (const Edge* e : level->edges)
        EXPECT_EQ(e->faces.count < 2, e->isBoundary());
    EXPECT_TRUE(shape.faces.data[0]->hasSubdivisionMark());
}

// Level 1 has 6 + 12 + 8 = 26 points, 2 * 12 + 24 = 48 edges and 6 * 4 = 24 faces. Level 2 repeats
// the sum on those: 24 + 48 + 26 = 98, 96 + 96 = 192 and 24 * 4 = 96.
TEST(SubdivisionLevelsBuild, CubeLevelsInElementOrderWithTheSmoothRule)
{
    Shape shape;
    buildCube(shape);
    // Set before the levels exist, so that the check on level 1 further down shows the mode
    // reaching a newly built level.
    shape.setShadingMode(ShadingSmooth);
    subdivide(shape, 2);
    InnerShape* one = shape.levelMesh(1);
    InnerShape* two = shape.levelMesh(2);
    EXPECT_EQ(26, one->vertices.count);
    EXPECT_EQ(48, one->edges.count);
    EXPECT_EQ(24, one->faces.count);
    EXPECT_EQ(98, two->vertices.count);
    EXPECT_EQ(192, two->edges.count);
    EXPECT_EQ(96, two->faces.count);
    expectElementOrder(shape, *one);
    expectElementOrder(*one, *two);
    expectSoundLevels(shape);
    EXPECT_EQ(ShadingSmooth, one->shadingMode());
    // The masked-out bits are not tested; among the rest, exactly these three flags must be set.
    EXPECT_EQ(ModeShowWire | ModeShowTextures | ModeSubdividedQuads, one->modeFlags & ~0x7FE0);

    // Every vertex point: 1/3 of its vertex, 1/9 of each face point round it (face order),
    // 1/9 of each neighbour (edge order).
    for (const Vertex* v : shape.vertices) {
        // This is (n - 2) / n for the n = 3 edges at a cube corner, divided as floats so that it
        // rounds like the build's weight. With three face points and three neighbours at 1/9 each,
        // the weights add up to 1.
        std::vector<Term> terms{{v, float(3 - 2) / float(3), Own}};
        // Walking the shape's own lists yields the terms in index order, which is the order the
        // stencil is expected to have.
        for (const Face* f : shape.faces)
            if (f->vertexIndex(v) >= 0)
                terms.push_back({one->vertices.data[f->index], 1.0f / 9.0f, Nested});
        for (const Edge* e : shape.edges)
            if (e->hasEnd(v))
                terms.push_back({e->otherEnd(v), 1.0f / 9.0f, Plain});
        expectStencil(one->vertices.data[6 + 12 + v->index], terms, "cube vertex point");
    }
    // Edge points: both ends and both face points, a quarter each.
    const Edge* e0 = shape.edges.data[0];
    expectStencil(one->vertices.data[6], {{e0->end1, 0.25f, Plain}, {e0->end2, 0.25f, Plain},
                                          {one->vertices.data[e0->faces.data[0]->index], 0.25f, Nested},
                                          {one->vertices.data[e0->faces.data[1]->index], 0.25f, Nested}},
                  "cube edge point");
    // The corner at the origin moves in along the diagonal: 1/9 of the three face centres
    // plus 1/9 of the three neighbours.
    expectPoint(*one->vertices.data[6 + 12 + 0], 2.0f / 9.0f, 2.0f / 9.0f, 2.0f / 9.0f, 1e-6f);
}

// A face of n corners gives n quads at level 1, and each of those gives four at level 2, hence 4n:
// 12, 16 and 20.
TEST(SubdivisionLevelsBuild, ChildCountsAtLevelTwoFollowTheCornerCount)
{
    struct Case {
        int corners, children;
    };
    for (Case c : {Case{3, 12}, Case{4, 16}, Case{5, 20}}) {
        Shape shape;
        Face* f = new Face();
        for (int k = 0; k < c.corners; k++) {
            const double a = 2.0 * M_PI * k / c.corners;
            f->appendVertex(addVertex(shape, float(std::cos(a)), float(std::sin(a)), 0.0f));
        }
        shape.faces.append(f);
        shape.finishTopology();
        subdivide(shape, 2);
        expectSoundLevels(shape);
        // Starts at an impossible value, so a call that never wrote the count would fail the next
        // check.
        int count = -1;
        Face** children = shape.levels.childFaces(f, 2, &count);
        ASSERT_EQ(c.children, count);
        // With a single base face, its run of children must begin at the head of the list and, by
        // the next check, fill it.
        EXPECT_EQ(shape.levelMesh(2)->faces.data, children);
        EXPECT_EQ(c.children, shape.levelMesh(2)->faces.count);
        for (Edge* e : shape.edges) {
            Edge** run = shape.levels.childEdges(e, 2, &count);
            ASSERT_EQ(4, count);
            // From the base edge's first end to its second, end to end.
            EXPECT_EQ(shape.vertexAtLevel(e->end1, 2), run[0]->end1);
            for (int k = 0; k + 1 < 4; k++)
                EXPECT_EQ(run[k]->end2, run[k + 1]->end1);
            EXPECT_EQ(shape.vertexAtLevel(e->end2, 2), run[3]->end2);
        }
    }
}

// A cube corner has three edges, so creasing those that end there gives one vertex with three
// creases and three neighbours with one crease each.
TEST(SubdivisionLevelsBuild, ThreeCreasesAtACornerKeepItInPlace)
{
    Shape shape;
    buildCube(shape);
    Vertex* corner = shape.vertices.data[0];
    for (Edge* e : shape.edges)
        if (e->hasEnd(corner))
            e->setCreased(true);
    subdivide(shape, 1);
    InnerShape* one = shape.levelMesh(1);
    const int F = 6, E = 12;
    // A fixed corner has one entry of weight 1, and it carries no OwnParent flag, unlike the 0.75
    // and 1/3 entries of the other rules.
    expectStencil(one->vertices.data[F + E + 0], {{corner, 1.0f, Plain}}, "corner");
    expectSamePlace(*one->vertices.data[F + E + 0], *corner);
    EXPECT_TRUE(corner->flags & VertexCreased);
    for (Edge* e : shape.edges) {
        if (!e->hasEnd(corner))
            continue;
        Vertex* far = e->otherEnd(corner);
        EXPECT_FALSE(far->flags & (VertexCreased | VertexBoundary)) << "one crease edge does not flag";
        // The far end takes the smooth rule: 1/3 of itself first.
        EXPECT_EQ(float(1) / float(3), one->vertices.data[F + E + far->index]->stencil().data[0].weight);
        // The edge point too: ends and face points, a quarter each.
        const Vertex* ep = one->vertices.data[F + e->index];
        // The edge is creased, yet its point is not the plain midpoint, because the far end has
        // just this one crease. In the loop test below, where both ends have two, the creased
        // edges do give two-entry midpoints.
        ASSERT_EQ(4, ep->stencil().count);
        EXPECT_EQ(Nested, ep->stencil().data[2].flags());
        EXPECT_TRUE(e->isCreased());
    }
    expectSoundLevels(shape);
}

TEST(SubdivisionLevelsBuild, CreaseLoopStaysSharpAtEveryLevel)
{
    Shape shape;
    buildCube(shape);
    // The loop round the bottom face.
    Face* bottom = shape.faces.data[0];
    // Creasing the whole ring gives each bottom vertex exactly two creased edges, which is what
    // selects the 0.75, 0.125, 0.125 rule.
    for (const FaceCorner& c : bottom->corners)
        c.edge->setCreased(true);
    subdivide(shape, 2);
    InnerShape* one = shape.levelMesh(1);
    const int F = 6, E = 12;
    const int n = bottom->corners.count;
    for (int k = 0; k < n; k++) {
        Vertex* v = bottom->corners.data[k].vertex;
        // The loop edges at v in edge order give the two neighbours.
        std::vector<Term> terms{{v, 0.75f, Own}};
        for (const Edge* e : shape.edges)
            if (e->isCreased() && e->hasEnd(v))
                terms.push_back({e->otherEnd(v), 0.125f, Plain});
        expectStencil(one->vertices.data[F + E + v->index], terms, "loop vertex");
        const Edge* e = bottom->corners.data[k].edge;
        expectStencil(one->vertices.data[F + e->index], {{e->end1, 0.5f, Plain}, {e->end2, 0.5f, Plain}},
                      "loop edge point");
    }
    for (int L = 1; L <= 2; L++) {
        for (Edge* e : shape.edges) {
            int count = 0;
            Edge** run = shape.levels.childEdges(e, L, &count);
            // Each level halves the pieces, so a base edge has 2 of them at level 1 and 4 at level
            // 2. The uncreased edges are walked too, to show that the crease does not spread.
            ASSERT_EQ(1 << L, count);
            for (int k = 0; k < count; k++)
                EXPECT_EQ(e->isCreased(), run[k]->isCreased()) << "level " << L;
        }
    }
    expectSoundLevels(shape);
}

TEST(SubdivisionLevelsBuild, LoneWireEdgeKeepsItsEndsAndSplitsAtItsMidpoint)
{
    Shape shape;
    Vertex* a = addVertex(shape, 0.0f, 0.0f, 0.0f);
    Vertex* b = addVertex(shape, 2.0f, 0.0f, 0.0f);
    shape.edges.append(new Edge(a, b));
    // The edge went straight into the list, so the numbering is brought up to date before the
    // build, whose order depends on it.
    shape.renumberElements();
    subdivide(shape, 1);
    InnerShape* one = shape.levelMesh(1);
    ASSERT_EQ(3, one->vertices.count);
    ASSERT_EQ(2, one->edges.count);
    EXPECT_EQ(0, one->faces.count);
    // With no faces, the edge point moves up to slot 0 and the two vertex points follow at 1 and
    // 2.
    expectStencil(one->vertices.data[0], {{a, 0.5f, Plain}, {b, 0.5f, Plain}}, "edge point");
    expectStencil(one->vertices.data[1], {{a, 1.0f, Plain}}, "first end");
    expectStencil(one->vertices.data[2], {{b, 1.0f, Plain}}, "second end");
    expectPoint(*one->vertices.data[0], 1.0f, 0.0f, 0.0f);
    for (const Edge* e : one->edges)
        EXPECT_TRUE(e->isBoundary());
    EXPECT_TRUE(shape.edges.data[0]->isBoundary());
    EXPECT_MESH_VALID(*one);
}

TEST(SubdivisionLevelsBuild, TriangleChildZeroSitsAtCornerOne)
{
    Shape shape;
    Vertex* v0 = addVertex(shape, 0.0f, 0.0f, 0.0f);
    Vertex* v1 = addVertex(shape, 3.0f, 0.0f, 0.0f);
    Vertex* v2 = addVertex(shape, 0.0f, 3.0f, 0.0f);
    addFace(shape, {v0, v1, v2});
    shape.finishTopology();
    subdivide(shape, 1);
    InnerShape* one = shape.levelMesh(1);
    ASSERT_EQ(3, one->faces.count);
    const Face* child = one->faces.data[0];
    const Face* parent = shape.faces.data[0];
    const int F = 1, E = 3;
    EXPECT_EQ(one->vertices.data[0], child->corners.data[0].vertex);
    EXPECT_EQ(one->vertices.data[F + parent->corners.data[0].edge->index], child->corners.data[1].vertex);
    // Slot 1 + 3 + 1 = 5 is the vertex point of v1: child 0 sits at corner 1, not corner 0.
    EXPECT_EQ(one->vertices.data[F + E + 1], child->corners.data[2].vertex);
    EXPECT_EQ(one->vertices.data[F + parent->corners.data[1].edge->index], child->corners.data[3].vertex);
    const float third = float(1.0 / 3);
    expectStencil(one->vertices.data[0], {{v0, third, Plain}, {v1, third, Plain}, {v2, third, Plain}}, "face point");
    expectPoint(*child->corners.data[0].vertex, 1.0f, 1.0f, 0.0f);
    expectPoint(*child->corners.data[1].vertex, 1.5f, 0.0f, 0.0f);
    // v1 keeps 0.75 of itself and takes 0.125 from v0 and from v2: x = 0.75 * 3 = 2.25, y = 0.125
    // * 3 = 0.375.
    expectPoint(*child->corners.data[2].vertex, 0.75f * 3 + 0.125f * 0, 0.125f * 3, 0.0f);
    expectSoundLevels(shape);
}

TEST(SubdivisionLevelsBuild, CornerlessFaceGetsNothingAndLeavesItsNeighboursRight)
{
    Shape plain;
    buildGrid(plain, 2, 1);
    Shape holed;
    buildGrid(holed, 2, 1);
    // An empty face between the two quads.
    Face* empty = new Face();
    holed.faces.append(empty);
    // After the append the empty face is last, at 2. The swap puts it at 1 and moves the second
    // quad to 2, which is why face 1 of `plain` is later compared with face 2 of `holed`.
    holed.faces.swap(1, 2);
    holed.renumberElements();
    subdivide(plain, 2);
    subdivide(holed, 2);

    for (int L = 1; L <= 2; L++) {
        InnerShape* a = plain.levelMesh(L);
        InnerShape* b = holed.levelMesh(L);
        ASSERT_EQ(a->vertices.count, b->vertices.count);
        ASSERT_EQ(a->faces.count, b->faces.count);
        for (int i = 0; i < a->vertices.count; i++)
            expectSamePlace(*b->vertices.data[i], *a->vertices.data[i]);
        int countA = 0, countB = 0;
        Face** childA = plain.levels.childFaces(plain.faces.data[1], L, &countA);
        Face** childB = holed.levels.childFaces(holed.faces.data[2], L, &countB);
        ASSERT_EQ(countA, countB);
        ASSERT_GT(countA, 0);
        // Compares offsets within the two lists, since the pointers belong to different shapes.
        // They agree only if the empty face takes up no slots ahead of the second quad's run.
        EXPECT_EQ(childA - a->faces.data, childB - b->faces.data);
        Face** none = holed.levels.childFaces(empty, L, &countB);
        EXPECT_EQ(0, countB);
        EXPECT_EQ(nullptr, none);
        EXPECT_EQ(0, holed.levels.childFaceCount(1, L));
        EXPECT_MESH_VALID(*b);
    }
    EXPECT_FALSE(empty->hasSubdivisionMark());
    for (int i = 0; i < holed.faces.count; i++)
        EXPECT_EQ(i, holed.faces.data[i]->mark);
}

// Level 1 has served as a parent, so its marks must equal its indices once the build is done.
// Level 2 has had nothing built on it, and its vertices still have mark 0.
TEST(SubdivisionLevelsBuild, ParentMarksEndAsTheirIndices)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 2);
    InnerShape* one = shape.levelMesh(1);
    for (int i = 0; i < one->vertices.count; i++)
        EXPECT_EQ(i, one->vertices.data[i]->mark);
    for (int i = 0; i < one->edges.count; i++)
        EXPECT_EQ(i, one->edges.data[i]->mark);
    for (int i = 0; i < one->faces.count; i++)
        EXPECT_EQ(i, one->faces.data[i]->mark);
    for (const Vertex* v : shape.levelMesh(2)->vertices)
        EXPECT_EQ(0, v->mark);
}

TEST(SubdivisionLevelsBuild, FacesOfManyCornersMakeMoreChildrenThanAQuadMeshWould)
{
    // Ten separate octagons: 80 children and 160 + 80 edges, more than the room an
    // all-quad parent of this size would need.
    Shape shape;
    for (int k = 0; k < 10; k++) {
        Face* f = new Face();
        for (int j = 0; j < 8; j++) {
            const double a = 2.0 * M_PI * j / 8;
            // Centres 3 apart with radius 1 keep the octagons from touching, so no edge is shared:
            // 80 base edges give 160 halves, and 80 corners give 80 interior edges.
            f->appendVertex(addVertex(shape, float(3 * k + std::cos(a)), float(std::sin(a)), 0.0f));
        }
        shape.faces.append(f);
    }
    shape.finishTopology();
    subdivide(shape, 2);
    InnerShape* one = shape.levelMesh(1);
    EXPECT_EQ(80, one->faces.count);
    EXPECT_EQ(240, one->edges.count);
    expectElementOrder(shape, *one);
    expectSoundLevels(shape);
}

// The children's normals are worked out two at a time: a ring of odd length leaves one
// alone, and a face collapsed to a point gives children with no normal at all. Each still
// gets exactly what Face::computeNormal gives, at every level.
TEST(SubdivisionLevelsBuild, NormalsOfOddRingsAndCollapsedFacesAreComputeNormals)
{
    struct Ring {
        int corners;
        float radius; // 0: every corner at the centre
        float cx;
    };
    // The fourth ring has radius 0, so its four separate vertices share one position. In the
    // others, the `k % 2` term lifts alternate corners by 0.3 of the radius, which keeps the
    // larger rings from being flat.
    const Ring rings[] = {{3, 1.0f, 0.0f}, {5, 1.5f, 4.0f}, {7, 0.8f, 8.0f}, {4, 0.0f, 0.0f}, {6, 1.2f, -4.0f}};
    Shape shape;
    for (const Ring& r : rings) {
        Face* f = new Face();
        for (int k = 0; k < r.corners; k++) {
            const double a = 2.0 * M_PI * k / r.corners;
            f->appendVertex(addVertex(shape, r.cx + r.radius * float(std::cos(a)), r.radius * float(std::sin(a)),
                                      r.radius * 0.3f * float(k % 2)));
        }
        shape.faces.append(f);
    }
    shape.finishTopology();
    subdivide(shape, 2);
    expectSoundLevels(shape);
    // The collapsed face's children have nothing to be normal to.
    const int collapsed = 3;
    int count = 0;
    Face** first = shape.childFacesByIndex(collapsed, 2, &count);
    ASSERT_EQ(16, count);
    for (int k = 0; k < count; k++)
        EXPECT_TRUE(first[k]->normal.x == 0.0f && first[k]->normal.y == 0.0f && first[k]->normal.z == 0.0f);
}

// A level's working arrays go back to the system when the build ends: nothing of them stays
// held between edits. While every level is built again (KeepSpare) they are kept for the
// level built next.
TEST(SubdivisionLevelsBuild, WorkingRoomIsGivenBackWhenTheBuildEnds)
{
    // Drops whatever earlier tests in the same process left behind, so the byte counts below
    // belong to this build alone.
    ListRoom::releaseSpare();
    {
        Shape shape;
        buildGrid(shape, 60, 60);
        subdivide(shape, 2);
        EXPECT_EQ(size_t(0), ListRoom::spareBytesHeld());
        {
            // Works by scope: spare room is kept while this object lives, so the check for held
            // bytes has to sit inside the braces.
            ListRoom::KeepSpare rebuild;
            // Removes both levels and leaves the base, so the next `subdivide` builds level 1
            // afresh.
            shape.levels.removeLevelsAbove(0);
            subdivide(shape, 1);
            EXPECT_GT(ListRoom::spareBytesHeld(), size_t(0)) << "kept for the level taken next";
        }
        expectSoundLevels(shape);
    }
    // Runs after the inner scope has destroyed the shape, so that spare room is not carried into
    // later tests.
    ListRoom::releaseSpare();
}
