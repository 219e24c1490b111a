// The shape's edit wrappers: which level rebuild each runs, which refresh follows, the
// displacement a combine keeps, and the Boolean and mesh-adoption entry points.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/DisplacementSnapshot.h"

#include "support/LevelSculpt.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

Shape* newGridShape(int cols, int rows, int levelCount)
{
    Shape* s = new Shape;
    buildGrid(*s, cols, rows);
    s->renumberElements();
    s->refresh(true, true, -1);
    for (int L = 0; L < levelCount; L++)
        s->subdivide();
    return s;
}

Shape* newCubeShape(const Point3D& centre, int levelCount)
{
    Shape* s = new Shape;
    buildCube(*s, centre);
    s->renumberElements();
    s->refresh(true, true, -1);
    for (int L = 0; L < levelCount; L++)
        s->subdivide();
    return s;
}

GrowArray<Face*> firstFaces(Shape& s, int n)
{
    GrowArray<Face*> list;
    for (int i = 0; i < n; i++)
        list.append(s.faces.data[i]);
    return list;
}

// Every level's vertex positions, level 1 up.
std::vector<Point3D> levelPositions(Shape& s)
{
    std::vector<Point3D> out;
    for (int L = 1; L <= s.highestLevel(); L++)
        for (const Vertex* v : s.levelMesh(L)->vertices)
            out.push_back(Point3D(v->x, v->y, v->z));
    return out;
}

} // namespace

// The incremental update leaves the levels dirty (its region stencils wait for a full pass);
// the full rebuild leaves them clean. That tells which one ran.
TEST(ShapeEditWrappers, ReversingMoreThanHalfTheFacesRebuildsInFull)
{
    struct Case {
        int cols, rows, reversed;
        bool full;
    };
    const Case cases[] = {{5, 2, 5, false}, {5, 2, 6, true}, {7, 1, 4, true}, {7, 1, 3, false}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.reversed) + " of " + std::to_string(c.cols * c.rows);
        Shape* s = newGridShape(c.cols, c.rows, 1);
        ASSERT_FALSE(s->levels.levelsDirty);
        const int before = s->changeCount();
        GrowArray<Face*> list = firstFaces(*s, c.reversed);
        const Point3D n0 = s->faces.data[0]->normal;
        s->reverseNormals(list);
        EXPECT_MESH_VALID(*s);
        EXPECT_MESH_VALID(*s->levelMesh(1));
        EXPECT_EQ(s->levels.levelsDirty, !c.full) << what;
        EXPECT_GT(s->changeCount(), before) << what;
        // Refreshed: the turned face's stored normal points the other way.
        EXPECT_NEAR(s->faces.data[0]->normal.z, -n0.z, 1e-6f) << what;
        // The level follows the cage: the first child of face 0 faces the same way.
        int n = 0;
        Face** children = s->childFacesByIndex(0, 1, &n);
        ASSERT_GT(n, 0);
        EXPECT_LT(children[0]->normal.z * n0.z, 0.0f) << what;
        s->recycle();
    }
}

TEST(ShapeEditWrappers, DeletingLeavesTheRefreshToTheCallerAppendingRefreshes)
{
    Shape* s = newGridShape(3, 1, 1);
    // A stale normal shows whether a refresh ran.
    Face* kept = s->faces.data[2];
    kept->normal = Point3D(0.0f, 0.0f, 0.0f);
    Vertex* a = s->vertices.data[0];
    Vertex* b = s->vertices.data[1];
    Vertex* c = s->vertices.data[5];
    Vertex* d = s->vertices.data[4];
    s->deleteFaces(listOf({s->faces.data[0]}));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 2);
    EXPECT_EQ(kept->normal.z, 0.0f);
    // The levels followed the delete.
    EXPECT_EQ(s->levelMesh(1)->faces.count, 8);

    // The append refreshes what it changed: the new face and the one beside it, whose
    // corners it shares (the level update refreshed that region already; nothing outside
    // it changed, so nothing more is refreshed).
    Face* beside = s->faces.data[0];
    beside->normal = Point3D(0.0f, 0.0f, 0.0f);
    for (Vertex* v : {a, d})
        s->vertices.append(v);
    s->renumberElements();
    s->appendPolygon(listOf({a, b, c, d}));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 3);
    EXPECT_NEAR(beside->normal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(s->faces.data[2]->normal.z, 1.0f, 1e-6f);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 12);
    EXPECT_MESH_VALID(*s->levelMesh(1));
    s->recycle();
}

TEST(ShapeEditWrappers, CombiningKeepsTheDisplacementOfEveryShape)
{
    Shape* a = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 2);
    Shape* b = newCubeShape(Point3D(3.5f, 0.5f, 0.5f), 2);
    sculpt(*a, 2, 1);
    sculpt(*b, 1, 2);
    sculpt(*b, 2, 3);
    // Each shape's level positions, level by level, must turn up in the combined shape.
    std::vector<std::vector<Point3D>> expected(3);
    for (Shape* s : {a, b})
        for (int L = 1; L <= 2; L++)
            for (const Vertex* v : s->levelMesh(L)->vertices)
                expected[L].push_back(Point3D(v->x, v->y, v->z));

    a->combine(listOf<InnerShape>({a, b}));
    EXPECT_MESH_VALID(*a);
    EXPECT_EQ(a->faces.count, 12);
    EXPECT_EQ(b->faces.count, 0);
    ASSERT_EQ(a->highestLevel(), 2);
    ASSERT_TRUE(a->hasDisplacement());
    for (int L = 1; L <= 2; L++) {
        InnerShape* mesh = a->levelMesh(L);
        EXPECT_MESH_VALID(*mesh);
        EXPECT_EQ(mesh->vertices.count, int(expected[L].size()));
        for (const Point3D& p : expected[L]) {
            bool found = false;
            for (const Vertex* v : mesh->vertices)
                if (std::fabs(v->x - p.x) < 1e-4f && std::fabs(v->y - p.y) < 1e-4f && std::fabs(v->z - p.z) < 1e-4f)
                    found = true;
            EXPECT_TRUE(found) << "level " << L << " lost (" << p.x << ", " << p.y << ", " << p.z << ")";
        }
    }
    a->recycle();
    b->recycle();
}

TEST(ShapeEditWrappers, AFailedBooleanLeavesBothShapesAndGivesNull)
{
    Shape* tool = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 1);
    Shape* base = newCubeShape(Point3D(0.8f, 0.5f, 0.5f), 0);
    // A fin on one of the base's edges: an edge with three faces, which the Boolean refuses.
    Vertex* tip = addVertex(*base, 0.8f, -1.0f, -1.0f);
    addFace(*base, {base->vertices.data[1], base->vertices.data[0], tip});
    base->rebuildEdges(false);
    base->renumberElements();
    ASSERT_EQ(base->countEdgesWithFaces(3), 1);
    const std::vector<Point3D> toolLevels = levelPositions(*tool);
    const int toolCount = tool->changeCount();
    const int baseCount = base->changeCount();

    const char* failure = nullptr;
    EXPECT_EQ(tool->booleanWith(base, 0, &failure), nullptr);
    EXPECT_STREQ(failure, "Could not perform the boolean operation (mesh has edges with more than 2 adjacent faces)");
    EXPECT_EQ(tool->faces.count, 6);
    EXPECT_EQ(base->faces.count, 7);
    EXPECT_EQ(tool->changeCount(), toolCount);
    EXPECT_EQ(base->changeCount(), baseCount);
    const std::vector<Point3D> after = levelPositions(*tool);
    ASSERT_EQ(after.size(), toolLevels.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_EQ(after[i].x, toolLevels[i].x);
    EXPECT_MESH_VALID(*tool);
    EXPECT_MESH_VALID(*base);
    EXPECT_EQ(tool->booleanWith(nullptr, 0), nullptr);
    tool->recycle();
    base->recycle();
}

TEST(ShapeEditWrappers, AdoptingAMeshTakesItsElementsPivotAndAxesAndEmptiesIt)
{
    Shape* s = newGridShape(2, 2, 1);
    InnerShape* mesh = new InnerShape;
    buildCube(*mesh);
    mesh->setPivotPosition(Point3D(1.0f, 2.0f, 3.0f));
    mesh->axisY().set(0.0f, 0.0f, 1.0f);
    Face* first = mesh->faces.data[0];
    const int before = s->changeCount();
    // The shape's previous elements belong to an undo record here: taken, not released.
    GrowArray<Face*> oldFaces(s->faces);
    GrowArray<Edge*> oldEdges(s->edges);
    GrowArray<Vertex*> oldVertices(s->vertices);
    s->adoptMeshContents(mesh);
    EXPECT_GT(s->changeCount(), before);
    EXPECT_EQ(s->highestLevel(), 0);
    EXPECT_EQ(s->faces.count, 6);
    EXPECT_EQ(s->faces.data[0], first);
    EXPECT_EQ(mesh->faces.count + mesh->edges.count + mesh->vertices.count, 0);
    EXPECT_EQ(s->pivot().y, 2.0f);
    EXPECT_EQ(s->axisY().z, 1.0f);
    EXPECT_MESH_VALID(*s);
    mesh->recycle();
    for (Face* f : oldFaces)
        f->recycle();
    for (Edge* e : oldEdges)
        e->recycle();
    for (Vertex* v : oldVertices)
        v->recycle();
    s->recycle();
}

TEST(ShapeEditWrappers, FrameOperationsRegisterTheShapeOnlyWithAFrame)
{
    {
        Shape* s = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 1);
        EXPECT_TRUE(s->bevelVertices(listOf({s->vertices.data[0]}), nullptr));
        EXPECT_MESH_VALID(*s);
        EXPECT_EQ(s->faces.count, 7);
        s->recycle();
    }
    {
        Shape* s = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 1);
        RecordingEditFrame frame;
        EXPECT_TRUE(s->bevelVertices(listOf({s->vertices.data[0]}), &frame));
        EXPECT_MESH_VALID(*s);
        ASSERT_EQ(frame.editedShapes.count, 1);
        EXPECT_EQ(frame.editedShapes.data[0], s);
        EXPECT_EQ(frame.movingPoints.count, 3);
        s->recycle();
    }
    {
        Shape* s = newGridShape(3, 1, 1);
        RecordingEditFrame frame;
        GrowArray<Face*> made;
        s->divideFaces(listOf({s->faces.data[0], s->faces.data[1]}), &frame, &made);
        EXPECT_MESH_VALID(*s);
        ASSERT_EQ(frame.editedShapes.count, 1);
        EXPECT_EQ(frame.editedShapes.data[0], s);
        s->recycle();
    }
}

TEST(ShapeEditWrappers, TriangulatingAndDissolvingKeepTheLevelsInStep)
{
    Shape* s = newGridShape(2, 2, 2);
    s->triangulateFaces(listOf({s->faces.data[0]}));
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 5);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 4 * 3 + 2 * 3);
    EXPECT_MESH_VALID(*s->levelMesh(2));
    s->triangulateAll();
    EXPECT_EQ(s->faces.count, 8);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 8 * 3);
    EXPECT_MESH_VALID(*s->levelMesh(1));
    s->recycle();

    // Dissolving an edge leaves the levels to the caller (the readers rebuild afterwards).
    Shape* t = newGridShape(2, 1, 1);
    Edge* middle = t->findEdge(t->vertices.data[1], t->vertices.data[4]);
    ASSERT_NE(middle, nullptr);
    const int levelFaces = t->levelMesh(1)->faces.count;
    t->dissolveEdges(listOf({middle}));
    EXPECT_MESH_VALID(*t);
    EXPECT_EQ(t->faces.count, 1);
    EXPECT_EQ(t->levelMesh(1)->faces.count, levelFaces);
    t->rebuildLevels();
    EXPECT_EQ(t->levelMesh(1)->faces.count, 6);
    t->recycle();
}

TEST(ShapeEditWrappers, MirroringRebuildsInFullAndPairsTheHalves)
{
    Shape* s = new Shape;
    buildGrid(*s, 2, 1);
    s->renumberElements();
    s->refresh(true, true, -1);
    s->subdivide();
    s->mirrorGeometry(0, 0.001f);
    EXPECT_MESH_VALID(*s);
    EXPECT_EQ(s->faces.count, 4);
    EXPECT_FALSE(s->levels.levelsDirty);
    EXPECT_EQ(s->highestLevel(), 1);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 16);
    EXPECT_MESH_VALID(*s->levelMesh(1));
    // Every cage vertex found its mirror partner.
    for (const Vertex* v : s->vertices)
        EXPECT_NE(v->partner, nullptr);
    // The axes were reset: the pivot at the centre of the doubled grid.
    EXPECT_NEAR(s->pivot().x, 0.0f, 1e-6f);
    s->recycle();
}

// Cubes that share only a face have no common volume: the intersection is refused with the
// reason, and neither shape changes.
TEST(ShapeEditWrappers, AnIntersectionOfTouchingCubesIsRefusedWithTheReason)
{
    enum { Intersect = 2 };
    Shape* tool = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 0);
    Shape* base = newCubeShape(Point3D(1.5f, 0.5f, 0.5f), 0);
    const int toolCount = tool->changeCount(), baseCount = base->changeCount();
    const char* failure = nullptr;
    EXPECT_EQ(tool->booleanWith(base, Intersect, &failure), nullptr);
    EXPECT_STREQ(failure, "The shapes do not overlap: their intersection is empty");
    EXPECT_EQ(tool->changeCount(), toolCount);
    EXPECT_EQ(base->changeCount(), baseCount);
    EXPECT_EQ(tool->faces.count, 6);
    EXPECT_EQ(base->faces.count, 6);
    EXPECT_MESH_VALID(*tool);
    EXPECT_MESH_VALID(*base);
    tool->recycle();
    base->recycle();
}

TEST(ShapeEditWrappers, TwoOverlappingCubesGiveANewOneLevelShape)
{
    enum { Combine = 1 };
    Shape* tool = newCubeShape(Point3D(0.5f, 0.5f, 0.5f), 0);
    Shape* base = newCubeShape(Point3D(1.0f, 0.75f, 0.6f), 1);
    base->setDisplayLevel(0);
    const std::vector<Point3D> toolCage = [&] {
        std::vector<Point3D> out;
        for (const Vertex* v : tool->vertices)
            out.push_back(Point3D(v->x, v->y, v->z));
        return out;
    }();
    Shape* made = tool->booleanWith(base, Combine);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, tool);
    EXPECT_NE(made, base);
    EXPECT_MESH_VALID(*made);
    EXPECT_EQ(made->highestLevel(), 0);
    EXPECT_EQ(made->displayLevel(), 0);
    EXPECT_GT(made->faces.count, 6);
    // The union's extent: from the tool's corner to the base's far corner.
    Point3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const Vertex* v : made->vertices) {
        lo = Point3D(std::min(lo.x, v->x), std::min(lo.y, v->y), std::min(lo.z, v->z));
        hi = Point3D(std::max(hi.x, v->x), std::max(hi.y, v->y), std::max(hi.z, v->z));
    }
    EXPECT_NEAR(lo.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.25f, 1e-4f);
    EXPECT_NEAR(hi.z, 1.1f, 1e-4f);
    // The inputs are as they were.
    EXPECT_EQ(tool->faces.count, 6);
    EXPECT_EQ(base->faces.count, 6);
    EXPECT_EQ(base->highestLevel(), 1);
    for (int i = 0; i < tool->vertices.count; i++) {
        EXPECT_EQ(tool->vertices.data[i]->x, toolCage[size_t(i)].x);
        EXPECT_EQ(tool->vertices.data[i]->y, toolCage[size_t(i)].y);
    }
    EXPECT_MESH_VALID(*tool);
    EXPECT_MESH_VALID(*base);
    made->recycle();
    tool->recycle();
    base->recycle();
}

namespace {

// Every shown level's vertex normals, level 0 up.
std::vector<Point3D> shownNormals(Shape& s)
{
    std::vector<Point3D> out;
    for (int L = 0; L <= s.displayLevel(); L++)
        for (const Vertex* v : s.levelMesh(L)->vertices)
            out.push_back(Point3D(v->normal.x, v->normal.y, v->normal.z));
    return out;
}

} // namespace

// After an edit the command's refresh covers only the region the level update refreshed:
// the normals come out as a refresh of the whole shape gives them. Without levels the whole
// cage is refreshed (a stale normal far from the edit is mended).
TEST(ShapeEditWrappers, TheRefreshAfterAnEditMatchesAWholeRefresh)
{
    struct Case {
        const char* name;
        void (*edit)(Shape&);
    };
    const Case cases[] = {
        {"delete", [](Shape& s) {
             s.deleteFaces(listOf({s.faces.data[7], s.faces.data[8]}));
             s.refreshAfterEdit(true);
         }},
        {"merge", [](Shape& s) {
             s.mergeWithinDistance(listOf({s.vertices.data[7], s.vertices.data[8]}), 2.0f);
         }},
        {"dissolve", [](Shape& s) {
             s.dissolveVertices(listOf({s.vertices.data[14]}));
             s.refreshAfterEdit(true);
         }},
    };
    for (const Case& c : cases)
        for (int levels = 0; levels <= 2; levels++) {
            const std::string what = std::string(c.name) + " at level " + std::to_string(levels);
            Shape* s = new Shape;
            buildGrid(*s, 5, 4);
            for (int i = 0; i < s->vertices.count; i++)
                s->vertices.data[i]->z = 0.1f * float((i * 7) % 5);
            s->setShadingMode(ShadingSmooth);
            s->renumberElements();
            s->refresh(true, true, -1);
            for (int L = 0; L < levels; L++)
                s->subdivide();
            Face* far = s->faces.data[s->faces.count - 1];
            const Point3D farNormal = far->normal;
            if (levels == 0)
                far->normal = Point3D(0.0f, 0.0f, 0.0f);
            c.edit(*s);
            EXPECT_MESH_VALID(*s) << what;
            const std::vector<Point3D> after = shownNormals(*s);
            if (levels == 0) {
                EXPECT_NEAR(far->normal.z, farNormal.z, 1e-6f) << what;
            }
            s->refresh(true, true, -1);
            const std::vector<Point3D> whole = shownNormals(*s);
            ASSERT_EQ(after.size(), whole.size()) << what;
            for (size_t i = 0; i < after.size(); i++) {
                ASSERT_NEAR(after[i].x, whole[i].x, 1e-5f) << what << " vertex " << i;
                ASSERT_NEAR(after[i].y, whole[i].y, 1e-5f) << what << " vertex " << i;
                ASSERT_NEAR(after[i].z, whole[i].z, 1e-5f) << what << " vertex " << i;
            }
            s->recycle();
        }
}
