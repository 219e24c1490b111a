// Extrude: faces lifted together or each on its own, edges joined to their copies; the
// counts the topology must come to, the side quads' materials and orientation, the open
// border rule and live symmetry.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

Shape* newShape(const std::function<void(Shape&)>& build, int levelCount = 0)
{
    Shape* s = new Shape;
    build(*s);
    s->renumberElements();
    s->refresh(true, true, -1);
    for (int L = 0; L < levelCount; L++)
        s->subdivide();
    return s;
}

GrowArray<Face*> facesAt(Shape& s, std::initializer_list<int> indices)
{
    GrowArray<Face*> list;
    for (int i : indices)
        list.append(s.faces.data[i]);
    return list;
}

// The corner index of v in f's outer ring, -1 when absent.
int cornerOf(const Face* f, const Vertex* v) { return f->vertexIndex(v); }

// True when f runs from a to b (b follows a in its outer ring).
bool runs(const Face* f, const Vertex* a, const Vertex* b)
{
    const int i = cornerOf(f, a);
    return i >= 0 && f->corners.data[(i + 1) % f->corners.count].vertex == b;
}

} // namespace

TEST(ShapeExtrude, FaceCountsTogetherAndSeparately)
{
    struct Case {
        const char* name;
        std::function<void(Shape&)> build;
        std::vector<int> faces;
        bool together;
        int newVertices, newEdges, newFaces;
    };
    auto cube = [](Shape& s) { buildCube(s); };
    auto grid33 = [](Shape& s) { buildGrid(s, 3, 3); };
    auto grid22 = [](Shape& s) { buildGrid(s, 2, 2); };
    const Case cases[] = {
        {"one box quad together", cube, {1}, true, 4, 8, 4},
        {"two box quads together", cube, {1, 3}, true, 6, 12, 6},
        {"two box quads separately", cube, {1, 3}, false, 8, 16, 8},
        // The bottom-left pair of a 3 x 3 grid: no side quad along the open border, and the
        // border-only vertices (0, 0), (1, 0) stay shared.
        {"region on the open border", grid33, {0, 1}, true, 4, 7, 3},
        {"a whole open grid", grid22, {0, 1, 2, 3}, true, 8, 16, 8},
        {"a whole closed mesh", cube, {0, 1, 2, 3, 4, 5}, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int levels : {0, 2}) {
            const std::string what = std::string(c.name) + ", levels " + std::to_string(levels);
            Shape* s = newShape(c.build, levels);
            const int v0 = s->vertices.count, e0 = s->edges.count, f0 = s->faces.count;
            GrowArray<Face*> list;
            for (int i : c.faces)
                list.append(s->faces.data[i]);
            if (c.together)
                s->extrudeFacesTogether(list);
            else
                s->extrudeFacesSeparately(list);
            EXPECT_MESH_VALID(*s);
            EXPECT_EQ(s->vertices.count - v0, c.newVertices) << what;
            EXPECT_EQ(s->edges.count - e0, c.newEdges) << what;
            EXPECT_EQ(s->faces.count - f0, c.newFaces) << what;
            // Nothing moved.
            for (int i = v0; i < s->vertices.count; i++) {
                const Vertex* v = s->vertices.data[i];
                bool onAnOriginal = false;
                for (int k = 0; k < v0; k++)
                    onAnOriginal = onAnOriginal || (s->vertices.data[k]->x == v->x && s->vertices.data[k]->y == v->y &&
                                                    s->vertices.data[k]->z == v->z);
                EXPECT_TRUE(onAnOriginal) << what;
            }
            for (int L = 1; L <= s->highestLevel(); L++)
                EXPECT_MESH_VALID(*s->levelMesh(L));
            if (levels > 0) {
                EXPECT_EQ(s->levelMesh(1)->faces.count, 4 * s->faces.count) << what;
            }
            s->recycle();
        }
    }
}

TEST(ShapeExtrude, TogetherSideQuadsTakeTheRegionMaterialAndLiftedFacesKeepTheirMapping)
{
    Material red(1, 0, 0, 1);
    Shape* s = newShape([](Shape& m) { buildCube(m); });
    Face* top = s->faces.data[1];
    top->material = &red;
    for (int k = 0; k < 4; k++) {
        top->corners.data[k].u = 0.25f * float(k);
        top->corners.data[k].v = 0.5f;
    }
    Vertex* low[4];
    for (int k = 0; k < 4; k++)
        low[k] = top->corners.data[k].vertex;
    s->extrudeFacesTogether(listOf({top}));
    EXPECT_MESH_VALID(*s);
    for (int i = 6; i < 10; i++) {
        const Face* side = s->faces.data[i];
        EXPECT_EQ(side->material, &red);
        // Through the old edge against the face that stays, through the new edge against
        // the lifted face.
        for (int k = 0; k < 4; k++) {
            const Vertex* a = side->corners.data[k].vertex;
            const Vertex* b = side->corners.data[(k + 1) % 4].vertex;
            for (const Face* f : s->faces)
                if (f != side && runs(f, a, b))
                    ADD_FAILURE() << "side quad " << i << " runs along face " << f->index << " the same way";
        }
    }
    for (int k = 0; k < 4; k++) {
        EXPECT_NE(top->corners.data[k].vertex, low[k]);
        EXPECT_EQ(top->corners.data[k].u, 0.25f * float(k));
        EXPECT_EQ(top->corners.data[k].v, 0.5f);
    }
    s->recycle();

    // Separately: default material on the sides.
    Shape* t = newShape([](Shape& m) { buildCube(m); });
    t->faces.data[1]->material = &red;
    t->extrudeFacesSeparately(listOf({t->faces.data[1]}));
    EXPECT_MESH_VALID(*t);
    for (int i = 6; i < 10; i++)
        EXPECT_EQ(t->faces.data[i]->material, Face::defaultMaterial);
    t->recycle();
}

TEST(ShapeExtrude, SeparatelyTwoNeighboursGetSideQuadsOnTopOfEachOther)
{
    Shape* s = newShape([](Shape& m) { buildGrid(m, 2, 1); });
    // The shared edge joins vertices 1 and 4.
    s->extrudeFacesSeparately(facesAt(*s, {0, 1}));
    EXPECT_MESH_VALID(*s);
    int onShared = 0;
    for (int i = 2; i < s->faces.count; i++) {
        const Face* f = s->faces.data[i];
        for (const FaceCorner& c : f->corners)
            if (c.edge->joins(s->vertices.data[1], s->vertices.data[4]))
                onShared++;
    }
    EXPECT_EQ(onShared, 2);
    s->recycle();
}

TEST(ShapeExtrude, HoleRingSideQuadsFaceOutOfTheSolid)
{
    Shape* s = newShape([](Shape& m) { buildQuadWithHole(m); });
    const int v0 = s->vertices.count;
    s->extrudeFacesTogether(listOf({s->faces.data[0]}));
    EXPECT_MESH_VALID(*s);
    ASSERT_EQ(s->faces.count, 1 + 8);
    // Lift the copies and look at the walls.
    for (int i = v0; i < s->vertices.count; i++)
        s->vertices.data[i]->z = 1.0f;
    s->refresh(true, false, -1);
    for (int i = 1; i < s->faces.count; i++) {
        const Face* wall = s->faces.data[i];
        Point3D c;
        setToFaceCenter(c, wall);
        const Point3D outward(c.x - 1.5f, c.y - 1.5f, 0.0f);
        const bool holeWall = std::fabs(c.x - 1.5f) <= 0.5f + 1e-5f && std::fabs(c.y - 1.5f) <= 0.5f + 1e-5f;
        const float facing = Point3D::dot(wall->normal, outward);
        if (holeWall)
            EXPECT_LT(facing, 0.0f) << "hole wall " << i;
        else
            EXPECT_GT(facing, 0.0f) << "outer wall " << i;
    }
    s->recycle();
}

TEST(ShapeExtrude, OneBorderEdgeGivesOneQuadAndTheNewEdge)
{
    Shape* s = newShape([](Shape& m) { buildGrid(m, 2, 2); }, 1);
    Vertex* a = s->vertices.data[0];
    Vertex* b = s->vertices.data[1];
    Edge* e = s->findEdge(a, b);
    ASSERT_NE(e, nullptr);
    GrowArray<Edge*> made;
    s->extrudeEdges(listOf({e}), made);
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 5);
    EXPECT_EQ(s->vertices.count, 9 + 2);
    ASSERT_EQ(made.count, 1);
    EXPECT_FALSE(made.data[0]->hasEnd(a) || made.data[0]->hasEnd(b));
    EXPECT_TRUE(s->edges.contains(made.data[0]));
    const Face* quad = s->faces.data[4];
    for (const FaceCorner& c : quad->corners) {
        EXPECT_EQ(c.u, 0.0f);
        EXPECT_EQ(c.v, 0.0f);
    }
    // The grid face runs a to b; the quad runs along e against it.
    EXPECT_TRUE(runs(s->faces.data[0], a, b));
    EXPECT_TRUE(runs(quad, b, a));
    EXPECT_MESH_VALID(*s->levelMesh(1));
    s->recycle();
}

TEST(ShapeExtrude, LiveSymmetryExtrudesTheMirrorEdgeButReturnsOnlyTheListedOnesCopy)
{
    Shape* s = newShape([](Shape& m) { buildMirroredGrid(m, 4, 1); });
    // The bottom edge from x = -2 to x = -1, mirrored by x = 1 to x = 2.
    Edge* e = s->findEdge(s->vertices.data[0], s->vertices.data[1]);
    ASSERT_NE(e, nullptr);
    GrowArray<Edge*> made;
    s->extrudeEdges(listOf({e}), made);
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 4 + 2);
    ASSERT_EQ(made.count, 1);
    EXPECT_LT(made.data[0]->end1->x, 0.0f);
    EXPECT_LT(made.data[0]->end2->x, 0.0f);
    s->recycle();

    // Faces: a face on one side lifts its mirror face too.
    Shape* t = newShape([](Shape& m) { buildMirroredGrid(m, 4, 1); });
    t->extrudeFacesTogether(listOf({t->faces.data[0]}));
    EXPECT_MESH_VALID(*t);
    // Each lifted end face has one inner side, toward the middle; its other sides lie on
    // the open border and stay attached.
    EXPECT_EQ(t->faces.count, 4 + 2);
    t->recycle();
}

TEST(ShapeExtrude, OtherShapesFacesAndEdgesTakeNoPart)
{
    Shape* s = newShape([](Shape& m) { buildCube(m); });
    Shape* other = newShape([](Shape& m) { buildCube(m); });
    s->extrudeFacesTogether(listOf({other->faces.data[0]}));
    s->extrudeFacesSeparately(listOf({other->faces.data[0]}));
    GrowArray<Edge*> made;
    s->extrudeEdges(listOf({other->edges.data[0]}), made);
    EXPECT_MESH_VALID(*s);
    EXPECT_MESH_VALID(*other);
    EXPECT_EQ(s->faces.count, 6);
    EXPECT_EQ(s->vertices.count, 8);
    EXPECT_EQ(other->faces.count, 6);
    EXPECT_EQ(made.count, 0);
    s->recycle();
    other->recycle();
}
