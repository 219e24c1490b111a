// Creasing and uncreasing edges of a subdivided shape: the levels are kept and their
// stencils along the edges made again, ending exactly as a full rebuild leaves them.
#include "Shapes/LevelCreaseRefresh.h"

#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

void cube(Shape& s) { buildCube(s); }
void grid(Shape& s)
{
    buildGrid(s, 4, 3);
    for (Vertex* v : s.vertices)
        v->z = 0.1f * v->x * v->y;
}
void cylinder(Shape& s) { buildCylinderStrip(s, 6, 2); }
// A cube whose top face's edges form a crease loop.
void creasedCube(Shape& s)
{
    buildCube(s);
    for (const FaceCorner& c : s.faces.data[1]->corners)
        c.edge->setCreased(true);
}

struct Fixture {
    const char* name;
    std::function<void(Shape&)> build;
};
const Fixture fixtures[] = {{"cube", cube}, {"grid", grid}, {"cylinder", cylinder}, {"creased cube", creasedCube}};

// Edges of face 1 and their crease state after the change: one edge, two meeting at a
// corner, a loop, and (on the creased cube) taking creases off.
struct Change {
    const char* name;
    int first, count;
    bool creased;
};
const Change changes[] = {
    {"crease one edge", 0, 1, true},
    {"crease two edges at a corner", 0, 2, true},
    {"crease three edges", 0, 3, true},
    {"crease a loop", 0, 4, true},
    {"uncrease one edge", 1, 1, false},
    {"uncrease two edges", 2, 2, false},
};

GrowArray<Edge*> changeEdges(Shape& s, const Change& change)
{
    GrowArray<Edge*> out;
    const Face* f = s.faces.data[1];
    for (int k = 0; k < change.count; k++) {
        Edge* e = f->corners.data[(change.first + k) % f->corners.count].edge;
        e->setCreased(change.creased);
        out.append(e);
    }
    return out;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every level of a and b alike: stencils entry by entry (sources by their places), edge
// bits, and positions to the bit.
void expectSameLevels(Shape& a, Shape& b, const std::string& what)
{
    ASSERT_EQ(a.highestLevel(), b.highestLevel()) << what;
    for (int L = 1; L <= a.highestLevel(); L++) {
        InnerShape* ma = a.levelMesh(L);
        InnerShape* mb = b.levelMesh(L);
        EXPECT_MESH_VALID(*ma);
        ASSERT_EQ(ma->vertices.count, mb->vertices.count) << what;
        ASSERT_EQ(ma->edges.count, mb->edges.count) << what;
        for (int i = 0; i < ma->edges.count; i++)
            ASSERT_EQ(ma->edges.data[i]->flags & (EdgeBoundary | EdgeCreased),
                      mb->edges.data[i]->flags & (EdgeBoundary | EdgeCreased))
                << what << " level " << L << " edge " << i;
        for (int i = 0; i < ma->vertices.count; i++) {
            const Vertex* va = ma->vertices.data[i];
            const Vertex* vb = mb->vertices.data[i];
            const std::string at = what + " level " + std::to_string(L) + " vertex " + std::to_string(i);
            ASSERT_EQ(va->stencil().count, vb->stencil().count) << at;
            for (int k = 0; k < va->stencil().count; k++) {
                const StencilEntry& ea = va->stencil().data[k];
                const StencilEntry& eb = vb->stencil().data[k];
                EXPECT_EQ(ea.vertex()->index, eb.vertex()->index) << at;
                EXPECT_EQ(ea.flags(), eb.flags()) << at;
                EXPECT_TRUE(sameBits(ea.weight, eb.weight)) << at;
            }
            EXPECT_TRUE(sameBits(va->x, vb->x) && sameBits(va->y, vb->y) && sameBits(va->z, vb->z)) << at;
        }
    }
}

void subdivideTo(Shape& s, int levels)
{
    s.renumberElements();
    s.refresh(true, true, -1);
    for (int L = 0; L < levels; L++)
        s.subdivide();
}

} // namespace

TEST(LevelCreases, KeptLevelsMatchTheFullRebuild)
{
    for (const Fixture& fixture : fixtures)
        for (const Change& change : changes)
            for (int levels = 1; levels <= 3; levels++) {
                const std::string what = std::string(fixture.name) + ", " + change.name + ", " +
                                         std::to_string(levels) + " levels";
                Shape* a = new Shape;
                Shape* b = new Shape;
                fixture.build(*a);
                fixture.build(*b);
                subdivideTo(*a, levels);
                subdivideTo(*b, levels);
                const Face* firstChild = a->levelMesh(levels)->faces.data[0];
                refreshCreasedEdges(*a, changeEdges(*a, change));
                changeEdges(*b, change);
                b->levels.rebuildAll();
                b->refresh(true, true, -1);
                EXPECT_EQ(a->levelMesh(levels)->faces.data[0], firstChild) << what << ": the levels were kept";
                expectSameLevels(*a, *b, what);
                a->recycle();
                b->recycle();
            }
}

// What the kept levels cannot follow takes the full rebuild: stencils an edit's update made
// with the smooth rules beside a creased edge, and displacement (which the rebuild carries
// through its snapshot).
TEST(LevelCreases, SmoothedOrDisplacedLevelsAreRebuilt)
{
    for (int variant = 0; variant < 2; variant++) {
        Shape* s = new Shape;
        buildCube(*s);
        if (variant == 0)
            s->edges.data[1]->setCreased(true);
        subdivideTo(*s, 2);
        if (variant == 0) {
            // A face at the creased edge changes: the update's region holds the edge.
            s->edges.data[1]->faces.data[0]->reverseWinding();
            s->rebuildLevels();
            ASSERT_TRUE(s->levels.levelsDirty);
        } else {
            s->levelMesh(2)->vertices.data[0]->ensureDisplacement().set(0.0f, 0.1f, 0.0f);
        }
        const Face* firstChild = s->levelMesh(2)->faces.data[0];
        GrowArray<Face*> region;
        GrowArray<Edge*> edges;
        edges.append(s->edges.data[0]);
        EXPECT_FALSE(restencilCreasedEdges(s->levels, edges, region)) << variant;
        s->edges.data[0]->setCreased(true);
        refreshCreasedEdges(*s, edges);
        EXPECT_NE(s->levelMesh(2)->faces.data[0], firstChild) << variant;
        EXPECT_FALSE(s->levels.levelsDirty);
        EXPECT_MESH_VALID(*s->levelMesh(2));
        s->recycle();
    }
}
