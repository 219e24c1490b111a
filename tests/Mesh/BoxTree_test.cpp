/*
 * Checks a box tree over mesh elements: how it is built, split, pruned and refitted, and how it
 * answers ray and near-point queries. Small shape and box rules are checked against tables worked
 * out by hand. The nearest-hit search is checked against a loop over every fan triangle, and
 * against a second tree that is refitted after its build so that it searches node by node. Random
 * input comes from fixed seeds, so a failing ray number can be met again in the next run.
 */
#include "Mesh/BoxTree.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"
#include "support/SphereFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Helpers

struct Box {
    P3 lo, hi;
};

// Sets the corners directly, for tests that insert without a build. It has to come before split or
// insert, because the octants are cut from this box.
void setBox(BoxTree& node, Box b)
{
    node.minCorner.set(b.lo.x, b.lo.y, b.lo.z);
    node.maxCorner.set(b.hi.x, b.hi.y, b.hi.z);
}

void expectBox(const BoxTree& node, Box b, const char* what = "")
{
    expectPoint(node.minCorner, b.lo, 0.0f, what);
    expectPoint(node.maxCorner, b.hi, 0.0f, what);
}

// The tree's shape after a build: items only in childless nodes, at most 10 of them at depth
// 1 or more, no empty child subtree, every box the tight bounds of its items and non-point
// children. "" when it holds.
std::string checkBuiltTree(const BoxTree& node)
{
    if (node.children.count > 0 && node.items.count > 0)
        return "items in a node with children";
    // Depth counts down from the root to 0, and a node of depth 0 cannot split, so its leaves may
    // hold more than 10 items.
    if (node.depth >= 1 && node.items.count > 10)
        return "more than 10 items in a leaf of depth " + std::to_string(node.depth);
    // A tree without any items fails here at its root, so this check suits only trees that were
    // given something to hold.
    if (node.items.count == 0 && node.children.count == 0)
        return "empty node";
    Point3D lo, hi;
    // The first box replaces the bounds instead of widening them. Otherwise the starting values of
    // lo and hi would count as a point of the tree.
    bool seeded = false;
    auto add = [&](const Point3D& a, const Point3D& b) {
        if (!seeded) {
            lo = a;
            hi = b;
            seeded = true;
            return;
        }
        lo.set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi.set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    };
    for (const BoxTree* child : node.children) {
        if (child->depth != node.depth - 1)
            return "child depth";
        // The subtree is checked first, so the message returned is that of the deepest failure on
        // the first bad path.
        std::string inner = checkBuiltTree(*child);
        if (!inner.empty())
            return inner;
        // A child whose box has shrunk to a single point adds nothing to its parent's box. Refit
        // follows the same rule, so counting the point here would report a correct tree as not
        // tight.
        const bool point = child->minCorner.x == child->maxCorner.x && child->minCorner.y == child->maxCorner.y &&
                           child->minCorner.z == child->maxCorner.z;
        if (!point)
            add(child->minCorner, child->maxCorner);
    }
    for (const Geometry* item : node.items) {
        Point3D a, b;
        BoxTree::itemBounds(item, a, b);
        add(a, b);
    }
    // The comparison can be exact because both sides are minima and maxima of the same floats,
    // with no arithmetic in between. A node with only point children has no bounds to compare and
    // passes.
    if (seeded && (lo.x != node.minCorner.x || lo.y != node.minCorner.y || lo.z != node.minCorner.z ||
                   hi.x != node.maxCorner.x || hi.y != node.maxCorner.y || hi.z != node.maxCorner.z))
        return "box not tight";
    return "";
}

// A free ray: an edge between two vertices of its own.
struct Ray {
    // The order of the members matters: the edge is built from the addresses of start and end.
    // Both must stay in place for as long as the edge is used.
    Vertex start, end;
    Edge edge;
    Ray(P3 a, P3 b) : start(a.x, a.y, a.z), end(b.x, b.y, b.z), edge(&start, &end) {}
    // The result has length 1, so a t measured along it is a distance and can be compared with the
    // length of the edge.
    Point3D direction() const { return Point3D::normalized(end - start); }
};

// Gathers what nearestHit gives back. The field best works both ways: it goes in as the distance
// limit, with -1 standing for the edge's length, and comes out as the t of the hit. When nothing
// is taken, face stays null.
struct Hit {
    bool took = false;
    Face* face = nullptr;
    Point3D point, normal;
    float best = -1.0f;
};

// Runs one search and returns all its outputs together. Without a direction the ray's own unit
// direction is used; passing another one lets a test separate the box test, which follows the
// edge, from the triangle test.
Hit nearest(BoxTree& tree, const Ray& ray, float best = -1.0f, const Point3D* direction = nullptr)
{
    Hit h;
    h.best = best;
    h.took = tree.nearestHit(ray.edge, direction ? *direction : ray.direction(), h.face, h.point, h.normal, h.best);
    return h;
}

// Every fan triangle of every face in list order: the hit with 0 <= t < best, and how many
// triangles reach that same t.
struct BruteForce {
    Face* face = nullptr;
    // Has no value of its own until bruteForce puts the limit in it.
    float t;
    int ties = 0;
};

BruteForce bruteForce(const InnerShape& mesh, const Ray& ray, const Point3D& direction, float best)
{
    BruteForce r;
    // Starting at the limit makes it exclusive: a triangle hit exactly at best is not strictly
    // nearer and is left out, as in the tree's search.
    r.t = best;
    for (Face* f : mesh.faces) {
        const FaceCorner* c = f->corners.data;
        // The fan shares corner 0: a quad gives (0, 1, 2) and (0, 2, 3). A face with fewer than
        // three corners gives no triangle at all.
        for (int i = 1; i + 1 < f->corners.count; i++) {
            float t, u, v;
            // The triangle test also reports hits behind the start, with a negative t, so these
            // are dropped here. Writing the condition as a negated comparison drops a t that is
            // not a number as well.
            if (!IntersectData::rayTriangle(ray.start, direction, *c[0].vertex, *c[i].vertex, *c[i + 1].vertex, t, u,
                                            v) ||
                !(t >= 0.0f))
                continue;
            // A strictly nearer hit starts the tie count again at 1, so a count of 1 at the end
            // means that a single triangle decides the answer.
            if (t < r.t) {
                r.t = t;
                r.face = f;
                r.ties = 1;
            } else if (t == r.t && r.face) {
                // Without a face yet, r.t is still the limit, and a hit at that value is no tie.
                r.ties++;
            }
        }
    }
    return r;
}

// A tree built like `tree` that is searched node by node: a refit with union changes no box
// but counts as an edit, so the flat copy the build made is no longer used.
std::unique_ptr<BoxTree> nodeByNodeTree(const InnerShape& mesh)
{
    std::unique_ptr<BoxTree> tree(new BoxTree(10));
    tree->build(mesh);
    tree->refit(true);
    return tree;
}

// ---- Building

TEST(BoxTreeBuild, EmptyMeshesKeepTheOriginBoxAndTakeNoHit)
{
    InnerShape noVertices;
    BoxTree a(10);
    a.build(noVertices);
    expectBox(a, {{0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(0, a.itemCount());
    EXPECT_EQ(0, a.children.count);

    InnerShape noFaces;
    addVertex(noFaces, 1, 2, 3);
    addVertex(noFaces, -1, 5, 0);
    BoxTree b(10);
    b.build(noFaces);
    EXPECT_EQ(0, b.itemCount());
    EXPECT_EQ(0, b.children.count);
    // The ray runs through the bounds of the two vertices, x from -1 to 1, y from 2 to 5 and z
    // from 0 to 3, so the miss comes from the lack of faces and not from passing beside them.
    Ray ray({0, 3, -5}, {0, 3, 5});
    Hit h = nearest(b, ray);
    EXPECT_FALSE(h.took);
    EXPECT_EQ(nullptr, h.face);
}

TEST(BoxTreeBuild, GridTreeHasTheBuiltShapeAndHoldsEveryFaceOnce)
{
    InnerShape mesh;
    buildGrid(mesh, 20, 20);
    BoxTree tree(10);
    tree.build(mesh);
    EXPECT_EQ("", checkBuiltTree(tree));
    EXPECT_EQ(400, tree.itemCount());
    expectBox(tree, {{0, 0, 0}, {20, 20, 0}});
    // Every face once: collect the leaves' faces.
    GrowArray<BoxTree*> nodes;
    // Visits every node with a stack of its own. The order of the visit does not matter, since
    // only the number of times each face is seen is compared.
    std::vector<BoxTree*> stack{&tree};
    std::vector<int> seen(400, 0);
    while (!stack.empty()) {
        BoxTree* n = stack.back();
        stack.pop_back();
        GrowArray<Face*> faces;
        n->appendFaceItems(faces);
        for (Face* f : faces)
            seen[size_t(mesh.faces.indexOf(f))]++;
        for (BoxTree* c : n->children)
            stack.push_back(c);
    }
    // A 0 would be a face lost in a split and a 2 a face stored twice. It also shows that
    // appendFaceItems gives a node's own faces only, because otherwise a face would be counted
    // again at each ancestor.
    EXPECT_EQ(std::vector<int>(400, 1), seen);
}

TEST(BoxTreeBuild, BuildsFromSeveralMeshesAndFromAFaceList)
{
    InnerShape a, b;
    buildCube(a);
    buildCube(b, Point3D(5, 0, 0), 1.0f);
    GrowArray<InnerShape*> meshes;
    // A null entry in the list must be passed over without ending the build: the two cubes behind
    // it still give 6 + 6 = 12 faces.
    meshes.append(nullptr);
    meshes.append(&a);
    meshes.append(&b);
    BoxTree fromMeshes(10);
    fromMeshes.buildFromMeshes(meshes);
    EXPECT_EQ(12, fromMeshes.itemCount());
    expectBox(fromMeshes, {{0, -1, -1}, {6, 1, 1}});
    EXPECT_EQ("", checkBuiltTree(fromMeshes));

    BoxTree fromFaces(10);
    fromFaces.buildFromFaces(b.faces);
    EXPECT_EQ(6, fromFaces.itemCount());
    expectBox(fromFaces, {{4, -1, -1}, {6, 1, 1}});
}

// ---- Insertion and splitting

TEST(BoxTreeInsert, TheEleventhItemSplitsTheRootAndMovesAllDown)
{
    InnerShape mesh;
    buildGrid(mesh, 11, 1);
    BoxTree root(10);
    // Nothing is built here, so the box that the octants will be cut from is set by hand to the
    // extent of the 11 faces.
    setBox(root, {{0, 0, 0}, {11, 1, 0}});
    for (int i = 0; i < 10; i++)
        root.insert(mesh.faces.data[i]);
    EXPECT_EQ(10, root.items.count);
    EXPECT_EQ(0, root.children.count);
    root.insert(mesh.faces.data[10]);
    // The split moves the ten earlier items down together with the new one. The node's own list is
    // then empty, while itemCount, which covers the whole subtree, gives 11.
    EXPECT_EQ(0, root.items.count);
    ASSERT_EQ(8, root.children.count);
    EXPECT_EQ(11, root.itemCount());
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(9, root.children.data[i]->depth);
}

TEST(BoxTreeInsert, ANodeOfDepthZeroNeverSplits)
{
    InnerShape mesh;
    buildGrid(mesh, 30, 1);
    BoxTree leaf(0);
    setBox(leaf, {{0, 0, 0}, {30, 1, 0}});
    for (Face* f : mesh.faces)
        leaf.insert(f);
    // Ten is the limit only where a split is possible. At depth 0 all thirty faces stay in the one
    // list.
    EXPECT_EQ(30, leaf.items.count);
    EXPECT_EQ(0, leaf.children.count);
    // Asking for a split directly is refused too, so depth can never fall below 0.
    leaf.split();
    EXPECT_EQ(0, leaf.children.count);
}

TEST(BoxTreeInsert, SplitMakesTheOctantsInChildOrder)
{
    BoxTree node(3);
    // Three different side lengths make a mix-up of two axes show in the expected boxes.
    setBox(node, {{0, 0, 0}, {2, 4, 6}});
    node.split();
    ASSERT_EQ(8, node.children.count);
    for (int i = 0; i < 8; i++) {
        // The child's index is made of bits: 1 for upper z, 2 for upper x, 4 for upper y. Child 5
        // = 4 + 1 therefore runs from (0, 2, 3) to (1, 4, 6). Code that picks children by index
        // depends on this order.
        const float x = (i & 2) ? 1 : 0, y = (i & 4) ? 2 : 0, z = (i & 1) ? 3 : 0;
        expectBox(*node.children.data[i], {{x, y, z}, {x + 1, y + 2, z + 3}}, std::to_string(i).c_str());
    }
    node.split(); // a node with children is left alone
    EXPECT_EQ(8, node.children.count);
}

// Which child of a freshly split node (box 0..2 on every axis) an element goes to.
struct ChildCase {
    const char* name;
    std::vector<P3> points; // one: a vertex; two: an edge; otherwise: a face
    int child;
    // Shrinks child 2 along x before inserting (to make the volumes differ).
    bool shrinkChild2 = false;
};

TEST(BoxTreeInsert, ChoosesTheChildByContainmentVolumeAndCentre)
{
    // A child that contains the element is preferred, and the lowest index wins if several do: the
    // centre (1, 1, 1) lies in all eight and goes to child 0. If none contains it, touched
    // children compete and the smallest volume wins, again with the lowest index on a tie. If none
    // is even touched, the nearest centre decides: (3, 0.2, 0.2) is closest to that of child 2,
    // (1.5, 0.5, 0.5).
    const std::vector<ChildCase> cases = {
        {"vertex at the centre", {{1, 1, 1}}, 0},
        {"vertex in x upper", {{1.5f, 0.5f, 0.5f}}, 2},
        {"vertex in y upper", {{0.5f, 1.5f, 0.5f}}, 4},
        {"vertex in z upper", {{0.5f, 0.5f, 1.5f}}, 1},
        {"vertex in all upper", {{1.5f, 1.5f, 1.5f}}, 7},
        {"edge across two equal children", {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}}, 0},
        {"edge across children of unequal volume", {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}}, 2, true},
        {"face across four children", {{0.5f, 0.5f, 1.5f}, {1.5f, 0.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {0.5f, 1.5f, 1.5f}}, 1},
        {"vertex outside every child", {{3, 0.2f, 0.2f}}, 2},
        {"vertex outside on the far side", {{-1, 1.8f, 1.8f}}, 5},
        {"face without corners", {}, 0},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        std::vector<Vertex*> v;
        for (P3 p : c.points)
            v.push_back(addVertex(mesh, p.x, p.y, p.z));
        // Declared out here because item may point to it until the insert. Its ends are filled in
        // only for a case with two points.
        Edge edge(nullptr, nullptr);
        Geometry* item;
        if (v.size() == 1) {
            item = v[0];
        } else if (v.size() == 2) {
            edge.end1 = v[0];
            edge.end2 = v[1];
            item = &edge;
        } else {
            // A case without points also comes here and gives a face without corners. Child 0
            // takes it, since an element with no points counts as contained in every box.
            Face* f = addFace(mesh, {});
            for (Vertex* x : v)
                f->appendVertex(x);
            item = f;
        }
        // With depth 1 the children have depth 0 and cannot split again, so the element is found
        // directly in the list of the chosen child.
        BoxTree node(1);
        setBox(node, {{0, 0, 0}, {2, 2, 2}});
        node.split();
        // Child 2 now spans x from 1 to 1.8, a volume of 0.8 against 1 for child 0, so the edge
        // that touches both moves from child 0 to child 2.
        if (c.shrinkChild2)
            node.children.data[2]->maxCorner.x = 1.8f;
        node.insert(item);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(i == c.child ? 1 : 0, node.children.data[i]->items.count) << "child " << i;
    }
}

TEST(BoxTreeInsert, ContainmentAndTouchingCountBoundsAndSkipOtherKinds)
{
    InnerShape mesh;
    Vertex* in = addVertex(mesh, 1, 1, 1);
    Vertex* onFace = addVertex(mesh, 2, 0, 1);
    Vertex* out = addVertex(mesh, 3, 1, 1);
    BoxTree node(1);
    setBox(node, {{0, 0, 0}, {2, 2, 2}});
    Edge inside(in, onFace), straddling(in, out), outside(out, out);
    Face* noCorners = addFace(mesh, {});
    // Bounds are inclusive, so the vertex at (2, 0, 1) is both contained and touching. A face
    // without corners has no point outside, which makes it contained, and no point inside, which
    // keeps it from touching. A mesh is a Geometry too, but neither test accepts it.
    struct Case {
        const char* name;
        const Geometry* item;
        bool contains, touches;
    } cases[] = {
        {"vertex inside", in, true, true},
        {"vertex on the bound", onFace, true, true},
        {"vertex outside", out, false, false},
        {"edge inside", &inside, true, true},
        {"edge straddling", &straddling, false, true},
        {"edge outside", &outside, false, false},
        {"face without corners", noCorners, true, false},
        {"a mesh", &mesh, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.contains, node.containsItem(c.item)) << c.name;
        EXPECT_EQ(c.touches, node.touchesItem(c.item)) << c.name;
    }
}

TEST(BoxTreeInsert, ItemBoundsAndCentre)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 1, 5, -2);
    Vertex* b = addVertex(mesh, 3, -1, 0);
    Vertex* c = addVertex(mesh, 2, 2, 4);
    Face* f = addFace(mesh, {a, b, c});
    // The outputs start at values that lie outside the face's range, so a bound that mixed in the
    // old contents would show.
    Point3D lo(9, 9, 9), hi(9, 9, 9);
    BoxTree::itemBounds(f, lo, hi);
    expectPoint(lo, 1, -1, -2);
    expectPoint(hi, 3, 5, 4);
    // The centre is the middle of the bounds and not the mean of the corners: z is (-2 + 4) / 2 =
    // 1, where the mean would be 2/3.
    expectPoint(BoxTree::itemCenter(f), 2, 2, 1);
    BoxTree::itemBounds(a, lo, hi);
    expectPoint(lo, 1, 5, -2);
    expectPoint(hi, 1, 5, -2);
    // Elements without points leave the outputs alone.
    Point3D keepLo(7, 7, 7), keepHi(8, 8, 8);
    BoxTree::itemBounds(addFace(mesh, {}), keepLo, keepHi);
    BoxTree::itemBounds(&mesh, keepLo, keepHi);
    expectPoint(keepLo, 7, 7, 7);
    expectPoint(keepHi, 8, 8, 8);
}

// ---- Pruning and refitting

TEST(BoxTreeRefit, PruneDropsEmptyOctantsAndRefitShrinksBoxes)
{
    InnerShape mesh;
    buildGrid(mesh, 11, 1); // flat in z: every upper-z octant stays empty
    BoxTree root(10);
    // The octants meet at z = 0, the plane of the grid. Each face therefore fits both a lower and
    // an upper octant, and the lower index takes it.
    setBox(root, {{0, 0, -1}, {11, 1, 1}});
    for (Face* f : mesh.faces)
        root.insert(f);
    ASSERT_EQ(8, root.children.count);
    // Pruning comes before the refit, so that no empty octant with its untouched box is left to
    // widen its parent.
    root.prune();
    for (const BoxTree* c : root.children)
        EXPECT_GT(c->itemCount(), 0);
    EXPECT_LT(root.children.count, 8);
    root.refitAll();
    expectBox(root, {{0, 0, 0}, {11, 1, 0}});
    EXPECT_EQ("", checkBuiltTree(root));

    BoxTree empty(10);
    // Splitting a node without items makes eight empty children, and the prune has to remove all
    // of them.
    empty.split();
    empty.prune();
    EXPECT_EQ(0, empty.children.count);
}

TEST(BoxTreeRefit, RefitCases)
{
    InnerShape mesh;
    Vertex* v1 = addVertex(mesh, 1, 1, 1);
    Vertex* v2 = addVertex(mesh, 2, 3, 1);
    struct Case {
        const char* name;
        Box old;
        std::vector<Vertex*> items;
        std::vector<Box> children;
        bool unionWithOld;
        Box expected;
    };
    // The two vertices alone give the box (1, 1, 1) to (2, 3, 1). With union the old box is kept
    // as a minimum, so x still starts at -5. Without it the old box is dropped, as the 9s in the
    // children cases show, unless there is nothing to take bounds from.
    const std::vector<Case> cases = {
        {"items only", {{-5, -5, -5}, {5, 5, 5}}, {v1, v2}, {}, false, {{1, 1, 1}, {2, 3, 1}}},
        {"items with union", {{-5, 0, 0}, {0, 0, 0}}, {v1, v2}, {}, true, {{-5, 0, 0}, {2, 3, 1}}},
        {"children only", {{9, 9, 9}, {9, 9, 9}}, {}, {{{0, 0, 0}, {1, 1, 1}}, {{2, -1, 0}, {3, 0, 4}}}, false,
         {{0, -1, 0}, {3, 1, 4}}},
        {"a point child does not widen", {{9, 9, 9}, {9, 9, 9}}, {}, {{{0, 0, 0}, {1, 1, 1}}, {{7, 7, 7}, {7, 7, 7}}},
         false, {{0, 0, 0}, {1, 1, 1}}},
        {"nothing keeps its box", {{4, 5, 6}, {7, 8, 9}}, {}, {}, false, {{4, 5, 6}, {7, 8, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxTree node(2);
        setBox(node, c.old);
        for (Box b : c.children) {
            BoxTree* child = new BoxTree(1);
            setBox(*child, b);
            node.children.append(child);
        }
        for (Vertex* v : c.items)
            node.items.append(v);
        node.refit(c.unionWithOld);
        expectBox(node, c.expected);
    }
}

// ---- Ray against box

TEST(BoxTreeRays, RayHitsBoxCases)
{
    struct Case {
        const char* name;
        P3 from, to;
        bool hits;
    };
    // The edge gives only a start and a direction, so its length does not limit the hit. A
    // zero-length edge has no direction and hits only if its point is in the box, bounds included.
    // In the case that passes the corner, y falls below 0 at x = -0.5, before the ray reaches the
    // box at x = 0.
    const Case cases[] = {
        {"starts inside, pointing anywhere", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -9}, true},
        {"zero length inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"zero length on the bound", {1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, true},
        {"zero length outside", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, false},
        {"entering along x", {-2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true},
        {"edge too short to reach still hits", {-2, 0.5f, 0.5f}, {-1.9f, 0.5f, 0.5f}, true},
        {"pointing away", {-2, 0.5f, 0.5f}, {-3, 0.5f, 0.5f}, false},
        {"passing beside", {-2, 2, 0.5f}, {-1, 2, 0.5f}, false},
        {"parallel to a face, outside it", {-2, 0.5f, 1.5f}, {-1, 0.5f, 1.5f}, false},
        {"diagonal through a corner region", {-1, -1, -1}, {0, 0, 0}, true},
        {"diagonal passing the corner", {-1, 0.5f, 0.5f}, {0, -0.5f, 0.5f}, false},
        {"grazing the top face", {-2, 1, 0.5f}, {-1, 1, 0.5f}, true},
    };
    BoxTree node(1);
    setBox(node, {{0, 0, 0}, {1, 1, 1}});
    for (const Case& c : cases) {
        Ray ray(c.from, c.to);
        EXPECT_EQ(c.hits, node.rayHitsBox(ray.edge)) << c.name;
    }
}

// ---- Ray against triangle

TEST(IntersectDataTest, RayTriangleCases)
{
    const Point3D c0(0, 0, 0), c1(1, 0, 0), c2(0, 1, 0);
    struct Case {
        const char* name;
        P3 origin, direction;
        bool hits;
        float t, u, v;
    };
    // u is the weight of corner 1 and v that of corner 2, which leaves 1 - u - v for corner 0. The
    // borders of the triangle count as hits. t is measured in lengths of the direction, so a
    // distance of 2 with a direction of length 2 gives 1. A hit behind the start is still
    // reported, with a negative t, and callers have to sort it out.
    const Case cases[] = {
        {"inside", {0.25f, 0.25f, 2}, {0, 0, -1}, true, 2, 0.25f, 0.25f},
        {"corner 0", {0, 0, 1}, {0, 0, -1}, true, 1, 0, 0},
        {"corner 1", {1, 0, 1}, {0, 0, -1}, true, 1, 1, 0},
        {"on edge u = 0", {0, 0.5f, 1}, {0, 0, -1}, true, 1, 0, 0.5f},
        {"on edge v = 0", {0.5f, 0, 1}, {0, 0, -1}, true, 1, 0.5f, 0},
        {"on edge u + v = 1", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1, 0.5f, 0.5f},
        {"behind the start: negative t", {0.25f, 0.25f, -3}, {0, 0, -1}, true, -3, 0.25f, 0.25f},
        {"longer direction, t in its units", {0.25f, 0.25f, 2}, {0, 0, -2}, true, 1, 0.25f, 0.25f},
        {"outside", {0.75f, 0.75f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"parallel to the plane", {0.25f, 0.25f, 0}, {1, 0, 0}, false, 0, 0, 0},
        {"nearly parallel", {0.25f, 0.25f, 1}, {1, 0, -1e-10f}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float t = -7, u = -7, v = -7;
        // The counter is shared by the whole program, so only the difference across this one call
        // is checked. It goes up by one for a miss as well as for a hit.
        const int before = IntersectData::totalIntersections.load();
        const bool hit = IntersectData::rayTriangle(Point3D(c.origin.x, c.origin.y, c.origin.z),
                                                    Point3D(c.direction.x, c.direction.y, c.direction.z), c0, c1, c2,
                                                    t, u, v);
        EXPECT_EQ(before + 1, IntersectData::totalIntersections.load()) << c.name;
        EXPECT_EQ(c.hits, hit) << c.name;
        // After a miss t, u and v carry no promise, so they are compared only for a hit that was
        // expected.
        if (hit && c.hits) {
            EXPECT_FLOAT_EQ(c.t, t) << c.name;
            EXPECT_FLOAT_EQ(c.u, u) << c.name;
            EXPECT_FLOAT_EQ(c.v, v) << c.name;
        }
    }
}

TEST(IntersectDataTest, RayFaceTakesTheFirstFanTriangleHit)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 2, 2, 0);
    Vertex* d = addVertex(mesh, 0, 2, 0);
    for (Vertex* v : {a, b, c, d})
        v->normal.set(0, 0, 1);
    // One corner with a different normal makes its weight visible in the interpolated result.
    c->normal.set(0, 1, 0);
    Face* f = addFace(mesh, {a, b, c, d});
    Point3D point(9, 9, 9), normal(9, 9, 9);
    // (1.5, 0.5) lies in the first fan triangle (a, b, c) at u = 0.5, v = 0.25.
    ASSERT_TRUE(IntersectData::rayFace(Point3D(1.5f, 0.5f, 1), Point3D(0, 0, -1), *f, point, normal));
    expectPoint(point, 1.5f, 0.5f, 0);
    // The weights are 0.25 for a, 0.5 for b and 0.25 for c. The normal (0, 0, 1) of a and b gives
    // z = 0.75, and (0, 1, 0) of c gives y = 0.25.
    expectPoint(normal, 0, 0.25f, 0.75f);
    EXPECT_FALSE(IntersectData::rayFace(Point3D(5, 5, 1), Point3D(0, 0, -1), *f, point, normal));
    // The miss must leave the earlier outputs as they were.
    expectPoint(point, 1.5f, 0.5f, 0);
}

// ---- Nearest hit

TEST(BoxTreeNearestHit, DistanceLimitDirectionAndStartCases)
{
    InnerShape mesh;
    buildGrid(mesh, 4, 4);
    for (Vertex* v : mesh.vertices)
        v->normal.set(0, 0, 1);
    BoxTree tree(10);
    tree.build(mesh);
    struct Case {
        const char* name;
        P3 from, to;
        float best;
        bool took;
        float t;
    };
    // The edge from z = 2 to z = -2 has length 4 and reaches the grid at t = 2, while the one
    // ending at z = 1 has length 1 and does not. The limit is exclusive and the start is
    // inclusive: a hit at t = best is refused, a hit at t = 0 is taken.
    const Case cases[] = {
        {"-1 stands for the edge length: reaching", {1.5f, 1.5f, 2}, {1.5f, 1.5f, -2}, -1, true, 2},
        {"-1 stands for the edge length: too short", {1.5f, 1.5f, 2}, {1.5f, 1.5f, 1}, -1, false, 0},
        {"a given best reaches beyond the edge", {1.5f, 1.5f, 2}, {1.5f, 1.5f, 1}, 10, true, 2},
        {"hit exactly at best is not taken", {1.5f, 1.5f, 2}, {1.5f, 1.5f, -2}, 2, false, 0},
        {"start on the plane: t = 0 counts", {1.5f, 1.5f, 0}, {1.5f, 1.5f, -1}, -1, true, 0},
        {"missing the grid", {9, 9, 2}, {9, 9, -2}, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ray ray(c.from, c.to);
        Hit h = nearest(tree, ray, c.best);
        EXPECT_EQ(c.took, h.took);
        if (c.took) {
            EXPECT_FLOAT_EQ(c.t, h.best);
            ASSERT_NE(nullptr, h.face);
            // Four faces make a row, so face 5 is the second face of the second row, which holds
            // the point (1.5, 1.5).
            EXPECT_EQ(mesh.faces.data[5], h.face);
            expectPoint(h.point, c.from.x, c.from.y, c.from.z - c.t);
        } else {
            EXPECT_EQ(nullptr, h.face);
        }
    }
}

TEST(BoxTreeNearestHit, AHitBehindTheStartIsNotTaken)
{
    // A tilted triangle (the plane z = x) whose box holds the ray's start, which lies below
    // the plane: along -z the plane is behind the start (t = -0.8). A flat triangle at z = -1
    // is the real hit.
    InnerShape mesh;
    Vertex* t0 = addVertex(mesh, 0, 0, 0);
    Vertex* t1 = addVertex(mesh, 2, 0, 2);
    Vertex* t2 = addVertex(mesh, 0, 2, 0);
    Vertex* f0 = addVertex(mesh, 0, 0, -1);
    Vertex* f1 = addVertex(mesh, 2, 0, -1);
    Vertex* f2 = addVertex(mesh, 0, 2, -1);
    addFace(mesh, {t0, t1, t2});
    Face* flat = addFace(mesh, {f0, f1, f2});
    // The answer must not depend on the depth the tree is allowed.
    for (int depth : {0, 10}) {
        BoxTree tree(depth);
        tree.build(mesh);
        // The tilted plane has z = 1 at x = 1, so t = 0.2 - 1 = -0.8 there. The flat triangle at z
        // = -1 gives t = 0.2 + 1 = 1.2, and a search that kept the smallest t without regard to
        // its sign would choose the wrong face.
        Ray ray({1, 0.5f, 0.2f}, {1, 0.5f, -2});
        Hit h = nearest(tree, ray);
        ASSERT_TRUE(h.took);
        EXPECT_EQ(flat, h.face);
        EXPECT_NEAR(1.2f, h.best, 1e-6f);
    }
}

TEST(BoxTreeNearestHit, HolesAreIgnoredAndConcaveFacesUseTheFanFromCornerZero)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    // A quad notched at c, listed from b: its fan from corner 0 is (b, c, d), which is the
    // notch, and (b, d, a), which covers the notch too.
    Vertex* a = addVertex(mesh, 10, 0, 0);
    Vertex* b = addVertex(mesh, 12, 0, 0);
    Vertex* c = addVertex(mesh, 11, 0.5f, 0);
    Vertex* d = addVertex(mesh, 12, 2, 0);
    addFace(mesh, {b, c, d, a});
    for (Vertex* v : mesh.vertices)
        v->normal.set(0, 0, 1);
    BoxTree tree(10);
    tree.build(mesh);
    // Through the hole: the outer ring's fan covers it, so the holed face is hit.
    Ray throughHole({1.5f, 1.5f, 1}, {1.5f, 1.5f, -1});
    EXPECT_EQ(mesh.faces.data[0], nearest(tree, throughHole).face);
    // (11.8, 0.6) lies in the notch, outside the ring but inside the fan.
    Ray inNotch({11.8f, 0.6f, 1}, {11.8f, 0.6f, -1});
    EXPECT_EQ(mesh.faces.data[1], nearest(tree, inNotch).face);
}

TEST(BoxTreeNearestHit, InterpolatedNormalIsNotNormalised)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* c = addVertex(mesh, 0, 1, 0);
    a->normal.set(1, 0, 0);
    b->normal.set(0, 1, 0);
    c->normal.set(0, 0, 1);
    addFace(mesh, {a, b, c});
    BoxTree tree(10);
    tree.build(mesh);
    Ray ray({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1});
    Hit h = nearest(tree, ray);
    ASSERT_TRUE(h.took);
    // At u = v = 0.25 the weights are 0.5, 0.25 and 0.25, and each corner's normal lies on its own
    // axis, so the weights can be read off directly. The result is about 0.61 long, and a caller
    // that needs a unit normal has to normalise it.
    expectPoint(h.normal, 0.5f, 0.25f, 0.25f);
}

TEST(BoxTreeNearestHit, EqualDistancesGoToTheFaceMetFirstInTheTree)
{
    // Every face twice over the same corners: each pair ties exactly, wherever it is hit.
    InnerShape mesh;
    buildGrid(mesh, 8, 8);
    // Taken before the copies are appended. The loop would not end if it ran up to the growing
    // count, and below n means an original face.
    const int n = mesh.faces.count;
    for (int i = 0; i < n; i++) {
        Face* copy = new Face(*mesh.faces.data[i]);
        mesh.faces.append(copy);
    }
    for (Vertex* v : mesh.vertices)
        v->normal.set(0, 0, 1);
    BoxTree fast(10);
    fast.build(mesh);
    std::unique_ptr<BoxTree> slow = nodeByNodeTree(mesh);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, 8.0f);
    for (int k = 0; k < 300; k++) {
        const float x = at(random), y = at(random);
        Ray ray({x, y, 1}, {x, y, -1});
        Hit a = nearest(fast, ray), b = nearest(*slow, ray);
        ASSERT_TRUE(a.took);
        EXPECT_EQ(b.face, a.face);
        // Both copies sit in one leaf in face-list order, so the original wins.
        EXPECT_LT(mesh.faces.indexOf(a.face), n);
    }
}

// Random rays against several meshes: the tree's answer is the brute-force nearest hit, and
// the flat search gives exactly what the node-by-node search gives.
TEST(BoxTreeNearestHit, MatchesBruteForceOverSeededRandomRays)
{
    InnerShape meshes[3];
    buildSphere(meshes[0], 24, 12, 1.0f, false);
    buildGrid(meshes[1], 15, 15);
    for (Vertex* v : meshes[1].vertices) {
        // Shrinks the grid of 15 units to the range -1.5 to 1.5, centred on the origin, so that
        // rays with starts between -2 and 2 meet it often enough.
        v->set(v->x * 0.2f - 1.5f, v->y * 0.2f - 1.5f, 0.0f);
        v->normal.set(0, 0, 1);
    }
    {
        // A soup of random triangles and quads.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> coord(-1.0f, 1.0f), size(-0.3f, 0.3f);
        InnerShape& soup = meshes[2];
        // Triangles and quads alternate. The four corners of a quad are random and rarely lie in
        // one plane, so its two fan triangles usually form a bent surface.
        for (int i = 0; i < 600; i++) {
            const float cx = coord(random), cy = coord(random), cz = coord(random);
            std::vector<Vertex*> v;
            const int corners = 3 + i % 2;
            for (int k = 0; k < corners; k++)
                v.push_back(addVertex(soup, cx + size(random), cy + size(random), cz + size(random)));
            Face* f = addFace(soup, {});
            for (Vertex* x : v)
                f->appendVertex(x);
        }
        for (Vertex* v : soup.vertices)
            v->normal.set(Point3D::normalized(*v));
    }
    for (size_t m = 0; m < 3; m++) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        InnerShape& mesh = meshes[m];
        BoxTree fast(10);
        fast.build(mesh);
        std::unique_ptr<BoxTree> slow = nodeByNodeTree(mesh);
        std::mt19937 random(1234 + unsigned(m));
        std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
        std::uniform_real_distribution<float> along(-1.0f, 1.0f);
        int hits = 0;
        for (int k = 0; k < 2000; k++) {
            // Even rays are short and aimed at the surface, odd ones start anywhere and may miss.
            // Between them they cover both outcomes.
            const bool bakeStyle = k % 2 == 0;
            P3 from, to;
            if (bakeStyle) {
                // From 0.1 outside a random vertex, through the surface along its normal,
                // nudged off the vertex (a ray along a face's edge may graze its box by rounding).
                Vertex* v = mesh.vertices.data[random() % unsigned(mesh.vertices.count)];
                const Point3D n(v->normal);
                auto nudge = [&]() { return 0.01f * along(random); };
                from = {v->x + 0.1f * n.x + nudge(), v->y + 0.1f * n.y + nudge(), v->z + 0.1f * n.z + nudge()};
                to = {v->x - 0.1f * n.x + nudge(), v->y - 0.1f * n.y + nudge(), v->z - 0.1f * n.z + nudge()};
            } else {
                from = {coord(random), coord(random), coord(random)};
                to = {from.x + along(random), from.y + along(random), from.z + along(random)};
            }
            Ray ray(from, to);
            const Point3D direction = ray.direction();
            // The tree is called with -1, which stands for this length, so the brute-force search
            // needs the same limit to be comparable.
            const float length = ray.start.distanceTo(ray.end);
            Hit a = nearest(fast, ray), b = nearest(*slow, ray);
            BruteForce brute = bruteForce(mesh, ray, direction, length);
            ASSERT_EQ(brute.face != nullptr, a.took) << "ray " << k;
            EXPECT_EQ(b.took, a.took);
            EXPECT_EQ(b.face, a.face);
            if (!a.took)
                continue;
            hits++;
            // Exact equality is meant: the tree may skip triangles, but for those it tests it must
            // arrive at the same t as the plain loop.
            EXPECT_EQ(brute.t, a.best) << "ray " << k;
            // On a tie the plain loop keeps the first face in the list and the tree the first it
            // meets, which may differ. The face is compared only if a single triangle has the
            // nearest t.
            if (brute.ties == 1) {
                EXPECT_EQ(brute.face, a.face) << "ray " << k;
            }
            // Both trees hold the same nodes, so here even ties, points and normals have to agree
            // to the last bit.
            EXPECT_EQ(b.best, a.best);
            EXPECT_EQ(b.point.x, a.point.x);
            EXPECT_EQ(b.point.y, a.point.y);
            EXPECT_EQ(b.point.z, a.point.z);
            EXPECT_EQ(b.normal.x, a.normal.x);
            EXPECT_EQ(b.normal.y, a.normal.y);
            EXPECT_EQ(b.normal.z, a.normal.z);
        }
        EXPECT_GT(hits, 200); // the rays do reach the surfaces
    }
}

// Rays exactly through the vertices and along the shared edges of meshes whose vertices lie
// on box walls and corners, not nudged off them: the tree finds the brute-force nearest hit
// every time (a box entered through its edge or corner is not lost to rounding).
TEST(BoxTreeNearestHit, RaysThroughVerticesAndSharedEdgesOnWallsFindTheBruteForceHit)
{
    InnerShape sphere, grid;
    buildSphere(sphere, 24, 12, 1.0f, false);
    buildGrid(grid, 16, 16);
    // Scales 16 units to the range -1 to 1 and folds the grid by column. All arguments are worked
    // out before the vertex changes, so z still uses the old x: column 5 goes to x = -0.375 and z
    // = 0.0625 * 2 = 0.125.
    for (Vertex* v : grid.vertices)
        v->set(v->x * 0.125f - 1.0f, v->y * 0.125f - 1.0f, 0.0625f * float(int(v->x + 0.5f) % 3));
    struct Case {
        const char* name;
        InnerShape* mesh;
    };
    for (const Case& c : {Case{"sphere", &sphere}, Case{"folded grid", &grid}}) {
        InnerShape& mesh = *c.mesh;
        // Has to follow the moving of the vertices and precede the loops below, which read the
        // normals and the edges.
        mesh.refresh(true, false, -1);
        BoxTree tree(10);
        tree.build(mesh);
        // Targets: every vertex and every edge's midpoint; directions: the vertex normal
        // and three slants, each from one unit before the target to one unit beyond.
        std::vector<std::pair<P3, P3>> targets; // point, normal
        for (const Vertex* v : mesh.vertices)
            targets.push_back({{v->x, v->y, v->z}, {v->normal.x, v->normal.y, v->normal.z}});
        for (const Edge* e : mesh.edges) {
            const Point3D m = (Point3D(*e->end1) + Point3D(*e->end2)) * 0.5f;
            // The sum of the two end normals needs no halving, because normalising removes its
            // length.
            const Point3D n = Point3D::normalized(Point3D(e->end1->normal.x + e->end2->normal.x, e->end1->normal.y + e->end2->normal.y,
                                                          e->end1->normal.z + e->end2->normal.z));
            targets.push_back({{m.x, m.y, m.z}, {n.x, n.y, n.z}});
        }
        // The zero slant keeps the normal itself as a direction.
        const P3 slants[] = {{0, 0, 0}, {0.3f, 0.1f, 0}, {-0.2f, 0.4f, 0.1f}, {0.5f, -0.5f, 0.25f}};
        int hits = 0, rays = 0;
        for (const auto& target : targets)
            for (const P3& slant : slants) {
                const P3& p = target.first;
                const P3 d = {target.second.x + slant.x, target.second.y + slant.y, target.second.z + slant.z};
                // The target is the midpoint of the ray, so the surface is met from outside with
                // room on both sides.
                Ray ray({p.x + d.x, p.y + d.y, p.z + d.z}, {p.x - d.x, p.y - d.y, p.z - d.z});
                const Point3D direction = ray.direction();
                const BruteForce brute = bruteForce(mesh, ray, direction, ray.start.distanceTo(ray.end));
                const Hit h = nearest(tree, ray);
                ASSERT_EQ(brute.face != nullptr, h.took) << c.name << " ray " << rays;
                rays++;
                if (!h.took)
                    continue;
                hits++;
                // Only the distance is compared. At a vertex or on a shared edge several faces are
                // hit at the same t, and any of them is a right answer.
                EXPECT_EQ(brute.t, h.best) << c.name << " ray " << rays;
            }
        // Guards against a run in which both searches agree merely because nearly every ray
        // misses.
        EXPECT_GT(hits, rays / 2) << c.name;
    }
}

// Rays through vertices and along edges of a grid meet box walls and ties between faces
// exactly: the flat search must settle every such case as the node-by-node walk does.
TEST(BoxTreeNearestHit, RaysOnBoxWallsAgreeWithTheNodeByNodeSearch)
{
    InnerShape mesh;
    buildGrid(mesh, 16, 16);
    for (Vertex* v : mesh.vertices)
        v->normal.set(0, 0, 1);
    BoxTree fast(10);
    fast.build(mesh);
    std::unique_ptr<BoxTree> slow = nodeByNodeTree(mesh);
    std::vector<std::pair<P3, P3>> rays;
    for (int i = 0; i <= 32; i++) {
        for (int j = 0; j <= 32; j++) {
            // Half steps put even indices on the grid lines and odd ones in the middle of a face,
            // so vertices, edge midpoints and face centres are all met.
            const float x = i * 0.5f, y = j * 0.5f;
            rays.push_back({{x, y, 0.1f}, {x, y, -0.1f}});       // straight down
            rays.push_back({{x, y, 1.0f}, {x + 1, y + 1, -1.0f}}); // slanting
            rays.push_back({{x, y, 0.0f}, {x, y, -1.0f}});       // starting on the surface
        }
        // These rays lie in the plane of the faces: they enter box after box, although a triangle
        // parallel to the ray gives no hit.
        rays.push_back({{-1, i * 0.5f, 0}, {17, i * 0.5f, 0}}); // along the plane
    }
    int hits = 0;
    for (const auto& r : rays) {
        Ray ray(r.first, r.second);
        Hit a = nearest(fast, ray), b = nearest(*slow, ray);
        ASSERT_EQ(b.took, a.took);
        EXPECT_EQ(b.face, a.face);
        EXPECT_EQ(b.best, a.best);
        // Adds 1 for a hit and 0 for a miss.
        hits += a.took;
    }
    EXPECT_GT(hits, 1000);
}

TEST(BoxTreeNearestHit, AFaceWithACornerThatIsNotANumberSearchesAsTheNodesDo)
{
    InnerShape mesh;
    buildGrid(mesh, 6, 6);
    Vertex* a = addVertex(mesh, 1, 1, 1);
    // Comparisons with this coordinate are false, so it can upset bounds and box tests. With 36
    // grid faces besides this one the tree has to split, and the odd face is sorted into a child
    // like the others.
    Vertex* b = addVertex(mesh, std::nanf(""), 2, 1);
    Vertex* c = addVertex(mesh, 2, 2, 1);
    addFace(mesh, {a, b, c});
    BoxTree fast(10);
    fast.build(mesh);
    std::unique_ptr<BoxTree> slow = nodeByNodeTree(mesh);
    for (int i = 0; i <= 12; i++) {
        for (int j = 0; j <= 12; j++) {
            Ray ray({i * 0.5f, j * 0.5f, 2}, {i * 0.5f + 0.1f, j * 0.5f, -2});
            // No brute-force answer is asked for here. What is fixed is that both ways of
            // searching treat the odd face alike.
            Hit h = nearest(fast, ray), g = nearest(*slow, ray);
            EXPECT_EQ(g.took, h.took);
            EXPECT_EQ(g.face, h.face);
        }
    }
}

TEST(BoxTreeNearestHit, ADirectionOtherThanTheEdgesSearchesEveryEnteredBox)
{
    // The box test follows the edge; the triangles are tested along the direction given.
    InnerShape mesh;
    buildGrid(mesh, 4, 4);
    BoxTree tree(10);
    tree.build(mesh);
    Ray ray({1.5f, 1.5f, 2}, {1.5f, 1.5f, -2});
    // Twice the unit direction of the edge. The grid is 2 away, so t is 2 / 2 = 1, and the point
    // is the start plus t times this direction: z = 2 - 2 = 0.
    const Point3D twice(0, 0, -2);
    Hit h = nearest(tree, ray, -1.0f, &twice);
    ASSERT_TRUE(h.took);
    EXPECT_FLOAT_EQ(1.0f, h.best); // t in units of the direction's length
    expectPoint(h.point, 1.5f, 1.5f, 0);
}

// ---- Collections

TEST(BoxTreeCollect, NodesOnRayAndTheirFaces)
{
    InnerShape mesh;
    buildGrid(mesh, 10, 10);
    BoxTree tree(10);
    tree.build(mesh);
    // Passes through the middle of face 0, at the opposite corner of the grid from face 99.
    Ray ray({0.5f, 0.5f, 1}, {0.5f, 0.5f, -1});
    GrowArray<BoxTree*> nodes;
    tree.collectNodesOnRay(ray.edge, nodes);
    ASSERT_GT(nodes.count, 0);
    GrowArray<Face*> faces;
    for (BoxTree* n : nodes) {
        EXPECT_GT(n->items.count, 0);
        EXPECT_TRUE(n->rayHitsBox(ray.edge));
        n->appendFaceItems(faces);
    }
    EXPECT_TRUE(faces.contains(mesh.faces.data[0]));
    EXPECT_FALSE(faces.contains(mesh.faces.data[99]));

    // Every node with items whose box the ray hits is collected, in depth-first order.
    std::vector<BoxTree*> expected;
    std::vector<BoxTree*> stack{&tree};
    while (!stack.empty()) {
        BoxTree* n = stack.back();
        stack.pop_back();
        // Each node is tested by itself, even below a box that the ray misses. The collection must
        // therefore lose nothing by skipping whole subtrees.
        if (n->items.count > 0 && n->rayHitsBox(ray.edge))
            expected.push_back(n);
        // Children go on the stack in reverse so that child 0 comes off first. This gives the
        // depth-first order that the comparison below relies on.
        for (int i = n->children.count - 1; i >= 0; i--)
            stack.push_back(n->children.data[i]);
    }
    EXPECT_EQ(expected, std::vector<BoxTree*>(nodes.begin(), nodes.end()));
}

TEST(BoxTreeCollect, FacesNearAPoint)
{
    InnerShape mesh;
    buildGrid(mesh, 16, 16);
    BoxTree tree(10);
    tree.build(mesh);
    GrowArray<Face*> near;
    // The point is the middle of face 0. Only a face that must be found and one that must not are
    // checked, which leaves open how many neighbours from the same leaf come along.
    tree.collectFacesNear(Point3D(0.5f, 0.5f, 0), near, 0.1f);
    EXPECT_TRUE(near.contains(mesh.faces.data[0]));
    EXPECT_FALSE(near.contains(mesh.faces.data[255]));
    GrowArray<Face*> all;
    tree.collectFacesNear(Point3D(8, 8, 0), all, 100.0f);
    // A distance of 100 reaches the whole grid of 16 by 16, so each node contributes, and the
    // count shows that no face is added twice.
    EXPECT_EQ(256, all.count);
}

} // namespace
