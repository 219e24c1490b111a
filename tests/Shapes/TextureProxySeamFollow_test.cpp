// Following seam changes in place: after each step of marking and unmarking seams, the
// layout split and joined round the changed edges is the one a whole rebuild makes, element
// for element and in the same order; where the in-place path steps aside, the rebuild runs.
#include "Shapes/TextureProxy.h"

#include "UVFixtures.h"

#include "support/MeshAssertions.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Everything a layout and its source show, elements named by their place in the lists.
std::string describe(const TextureProxy& p)
{
    const Shape& s = *p.source;
    std::unordered_map<const void*, int> at;
    auto number = [&at](const auto& list) {
        for (int i = 0; i < list.count; i++)
            at[list.data[i]] = i;
    };
    number(s.vertices);
    number(p.vertices);
    number(p.edges);
    number(p.faces);
    auto name = [&at](const void* x) { return x ? at.count(x) ? at[x] : -2 : -1; };
    std::ostringstream o;
    o << "changes " << s.changeCount() << " " << p.changeCount() << " seams " << int(s.flags2) << "\n";
    for (const Edge* e : s.edges)
        o << e->isSeam();
    o << "\n";
    for (const Face* f : s.faces)
        for (const FaceCorner& c : f->corners)
            o << c.u << "," << c.v << "," << c.w << " ";
    o << "\n";
    for (const Vertex* v : p.vertices)
        o << "v" << v->index << " " << name(meshVertexOf(v)) << " " << v->x << "," << v->y << "," << v->z << " "
          << int(v->flags) << "/" << int(v->flags2) << " n" << v->normal.x << "," << v->normal.y << ","
          << v->normal.z << " f" << v->faces().count << "\n";
    for (const Edge* e : p.edges) {
        o << "e" << e->index << " " << name(e->end1) << "-" << name(e->end2) << " " << int(e->flags) << "/"
          << int(e->flags2) << " [";
        for (const Face* f : e->faces)
            o << name(f) << " ";
        o << "]\n";
    }
    for (int i = 0; i < p.faces.count; i++) {
        const Face* f = p.faces.data[i];
        o << "f" << f->index << " " << (p.facePairs.data[i].proxyFace == f) << " " << int(f->flags) << "/"
          << int(f->flags2) << " n" << f->normal.x << "," << f->normal.y << "," << f->normal.z << " m"
          << (f->material == p.facePairs.data[i].sourceFace->material) << ":";
        for (const FaceCorner& c : f->corners)
            o << " " << name(c.vertex) << "/" << name(c.edge) << "(" << c.u << "," << c.v << ")";
        o << "\n";
    }
    return o.str();
}

// Pairs of layout edges joining the same two points.
int slitCount(const TextureProxy& p)
{
    std::unordered_map<uint64_t, int> seen;
    int slits = 0;
    for (const Edge* e : p.edges) {
        uint64_t a = uint64_t(uint32_t(e->end1->index)), b = uint64_t(uint32_t(e->end2->index));
        if (a > b)
            std::swap(a, b);
        slits += seen[(a << 32) | b]++;
    }
    return slits;
}

using EdgeTest = std::function<bool(const Edge*)>;

bool horizontalAt(const Edge* e, float y) { return e->end1->y == y && e->end2->y == y; }
bool verticalAt(const Edge* e, float x, float yTo)
{
    return e->end1->x == x && e->end2->x == x && e->end1->y <= yTo && e->end2->y <= yTo;
}

// One command's worth: the layout's borders become seams (as the command does first), the
// chosen edges take the value, and the layout follows (or, stepping aside, is rebuilt).
// An undo step puts back the seams and coordinates from before the last step instead.
struct Step {
    EdgeTest chosen;
    bool value;
    bool followed; // the in-place path is expected to run
    bool undo = false;
    // Before the step: the island holding the corners above this height moves by +1 in v.
    float moveAbove = 1e9f;
};

struct Case {
    const char* name;
    std::function<ShapePtr()> make;
    std::vector<Step> steps;
};

ShapePtr grid() { return gridSource(6, 5); }

ShapePtr uvCube()
{
    ShapePtr s = cubeSource();
    setUVsFromPositions(*s);
    return s;
}

// What the command does before its layout follows, on one copy.
void prepare(Shape& s, TextureProxy& p, const Step& step, std::vector<std::vector<float>>& saved,
             std::vector<bool>& savedSeams)
{
    if (step.undo) {
        for (int i = 0; i < s.faces.count; i++)
            for (int k = 0; k < s.faces.data[i]->corners.count; k++) {
                FaceCorner& c = s.faces.data[i]->corners.data[k];
                c.u = saved[size_t(i)][size_t(3 * k)];
                c.v = saved[size_t(i)][size_t(3 * k + 1)];
                c.w = saved[size_t(i)][size_t(3 * k + 2)];
            }
        for (int i = 0; i < s.edges.count; i++)
            s.edges.data[i]->setSeam(savedSeams[size_t(i)]);
        s.bumpChangeCount();
        return;
    }
    if (step.moveAbove < 1e9f) {
        for (Vertex* v : p.vertices)
            v->mark = 0;
        for (const Face* f : p.faces) {
            bool above = true;
            for (const FaceCorner& c : f->corners)
                above = above && c.vertex->y >= step.moveAbove;
            for (const FaceCorner& c : f->corners)
                c.vertex->mark |= above;
        }
        for (Vertex* v : p.vertices)
            if (v->mark)
                v->y += 1.0f;
        p.applyUVsToSource();
    }
    saved.clear();
    for (const Face* f : s.faces) {
        saved.emplace_back();
        for (const FaceCorner& c : f->corners)
            saved.back().insert(saved.back().end(), {c.u, c.v, c.w});
    }
    savedSeams.clear();
    for (const Edge* e : s.edges)
        savedSeams.push_back(e->isSeam());
    p.markSourceSeams();
    for (Edge* e : s.edges)
        if (step.chosen(e))
            e->setSeam(step.value);
}

TEST(TextureProxySeamFollow, EachStepGivesTheLayoutAWholeRebuildGives)
{
    const Case cases[] = {
        {"grid: a cut across, a cut into it, then both taken back",
         grid,
         {
             {[](const Edge* e) { return horizontalAt(e, 2); }, true, true},
             {[](const Edge* e) { return verticalAt(e, 3, 2); }, true, true},
             {[](const Edge* e) { return horizontalAt(e, 2); }, false, true},
             {[](const Edge* e) { return verticalAt(e, 3, 2) || horizontalAt(e, 0); }, false, true},
         }},
        {"grid: the upper island moved, then joined where the coordinates differ",
         grid,
         {
             {[](const Edge* e) { return horizontalAt(e, 3); }, true, true},
             {[](const Edge* e) { return horizontalAt(e, 3); }, false, true, false, 3.0f},
             // Joining made points of their own where the coordinates differed: the next
             // step rebuilds, and the one after follows again.
             {[](const Edge* e) { return horizontalAt(e, 1); }, true, false},
             {[](const Edge* e) { return horizontalAt(e, 1); }, false, true},
         }},
        {"cube: the top face's loop cut and joined, undone, cut again",
         uvCube,
         {
             {[](const Edge* e) { return horizontalAt(e, 1); }, true, true},
             {[](const Edge* e) { return horizontalAt(e, 1); }, false, true},
             {nullptr, false, false, true},
             {[](const Edge* e) { return horizontalAt(e, 0); }, true, true},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePtr a = c.make(), b = c.make();
        ProxyPtr pa = proxyOf(*a), pb = proxyOf(*b);
        // Pins and selection on both: pins carry over, selection does not.
        for (TextureProxy* p : {pa.get(), pb.get()}) {
            p->vertices.data[p->vertices.count / 3]->setFlag2(VertexPinned, true);
            p->vertices.data[1]->setSelected(true);
            p->edges.data[2]->setSelected(true);
        }
        std::vector<std::vector<float>> savedA, savedB;
        std::vector<bool> seamsA, seamsB;
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            prepare(*a, *pa, step, savedA, seamsA);
            prepare(*b, *pb, step, savedB, seamsB);
            if (step.undo) {
                // The upkeep's rebuild of a layout whose source changed.
                EXPECT_FALSE(pa->followSeamChanges());
                for (TextureProxy* p : {pa.get(), pb.get()}) {
                    std::vector<bool> seams;
                    for (const Edge* e : p->source->edges)
                        seams.push_back(e->isSeam());
                    p->rebuildFromSource(nullptr, true, false);
                    for (int k = 0; k < p->source->edges.count; k++)
                        p->source->edges.data[k]->setSeam(seams[size_t(k)]);
                }
            } else {
                const bool followed = pa->followSeamChanges();
                EXPECT_EQ(step.followed, followed);
                if (!followed)
                    pa->rebuildFromSource(nullptr, true, true);
                pb->rebuildFromSource(nullptr, true, true);
            }
            ASSERT_MESH_VALID(*pa);
            ASSERT_MESH_VALID(*a);
            EXPECT_TRUE(sourceMatchesProxy(*pa));
            ASSERT_EQ(describe(*pb), describe(*pa));
        }
    }
}

// Seeded runs of random seam changes and point moves on a few shapes, each step compared as
// above; most steps follow in place.
TEST(TextureProxySeamFollow, RandomStepsGiveTheLayoutAWholeRebuildGives)
{
    const std::function<ShapePtr()> shapes[] = {
        [] { return gridSource(7, 6); },
        uvCube,
        [] {
            ShapePtr s(new Shape);
            buildCylinderStrip(*s, 8, 3);
            setUVsFromPositions(*s);
            s->renumberElements();
            return s;
        },
    };
    int followed = 0, steps = 0;
    for (int shape = 0; shape < 3; shape++)
        for (unsigned seed = 1; seed <= 4; seed++) {
            SCOPED_TRACE("shape " + std::to_string(shape) + " seed " + std::to_string(seed));
            unsigned state = seed * 2654435761u;
            auto next = [&state](int n) {
                state = state * 1664525u + 1013904223u;
                return int((state >> 8) % unsigned(n));
            };
            ShapePtr a = shapes[shape](), b = shapes[shape]();
            ProxyPtr pa = proxyOf(*a), pb = proxyOf(*b);
            for (int step = 0; step < 10; step++) {
                SCOPED_TRACE("step " + std::to_string(step));
                const int kind = next(10);
                const int count = 1 + next(4);
                std::vector<int> chosen;
                for (int i = 0; i < count; i++)
                    chosen.push_back(next(a->edges.count));
                const int moved = next(pa->vertices.count);
                for (int copy = 0; copy < 2; copy++) {
                    Shape& s = copy ? *b : *a;
                    TextureProxy& p = copy ? *pb : *pa;
                    if (kind == 0) {
                        // A point moved (and written back) between commands.
                        p.vertices.data[moved]->x += 0.25f;
                        p.applyUVsToSource();
                    }
                    p.markSourceSeams();
                    for (int i : chosen)
                        s.edges.data[i]->setSeam(kind < 6 ? true : kind < 9 ? false : !s.edges.data[i]->isSeam());
                }
                const bool inPlace = pa->followSeamChanges();
                if (!inPlace)
                    pa->rebuildFromSource(nullptr, true, true);
                pb->rebuildFromSource(nullptr, true, true);
                followed += inPlace;
                steps++;
                // A seam whose ends both stay joined round them leaves a slit, in both.
                ASSERT_EQ(checkMeshInvariants(*pb, slitCount(*pb)), checkMeshInvariants(*pa, slitCount(*pa)));
                ASSERT_EQ(std::string(), checkMeshInvariants(*pa, slitCount(*pa)));
                ASSERT_EQ(describe(*pb), describe(*pa));
            }
        }
    EXPECT_GT(followed, steps / 2);
}

// The in-place path keeps every element away from the changed edges.
TEST(TextureProxySeamFollow, ElementsAwayFromTheChangedEdgesAreKept)
{
    ShapePtr s = gridSource(8, 8);
    ProxyPtr p = proxyOf(*s);
    const Vertex* farPoint = nullptr;
    const Edge* farEdge = nullptr;
    for (const Vertex* v : p->vertices)
        if (v->x == 7 && v->y == 7)
            farPoint = v;
    for (const Edge* e : p->edges)
        if (horizontalAt(e, 7) && std::min(e->end1->x, e->end2->x) == 6)
            farEdge = e;
    ASSERT_TRUE(farPoint && farEdge);
    p->markSourceSeams();
    for (Edge* e : s->edges)
        if (verticalAt(e, 2, 2))
            e->setSeam(true);
    ASSERT_TRUE(p->followSeamChanges());
    ASSERT_MESH_VALID(*p);
    EXPECT_TRUE(p->vertices.contains(const_cast<Vertex*>(farPoint)));
    EXPECT_TRUE(p->edges.contains(const_cast<Edge*>(farEdge)));
    // The dangling cut splits the two points inside its end: two more points, two more edges.
    EXPECT_EQ(81 + 2, p->vertices.count);
    EXPECT_EQ(144 + 2, p->edges.count);
}

// Where the in-place path cannot start, it says so and changes nothing.
TEST(TextureProxySeamFollow, StepsAsideFromLayoutsItCannotFollow)
{
    struct Refusal {
        const char* name;
        std::function<void(Shape&, TextureProxy&)> spoil;
    };
    const Refusal refusals[] = {
        {"the source changed since", [](Shape& s, TextureProxy&) { s.bumpChangeCount(); }},
        {"the layout was edited", [](Shape&, TextureProxy& p) { p.bumpChangeCount(); }},
        {"a point no longer shows its corners",
         [](Shape&, TextureProxy& p) { p.vertices.data[4]->x += 0.5f; }},
        {"made by a projection", [](Shape&, TextureProxy& p) { p.projectXYZ(nullptr); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ShapePtr s = gridSource(4, 4);
        ProxyPtr p = proxyOf(*s);
        r.spoil(*s, *p);
        for (Edge* e : s->edges)
            if (horizontalAt(e, 2))
                e->setSeam(true);
        const std::string before = describe(*p);
        EXPECT_FALSE(p->followSeamChanges());
        EXPECT_EQ(before, describe(*p));
    }
}

} // namespace
