// The edit commands through the dispatcher: their refusals, what each changes, that each is
// one undo step that Undo and Redo take back and forth, and the option values they clamp.
#include "Managers/SceneApplicationManager.h"
#include "Shapes/TextureProxy.h"

#include "Shapes/SymmetryLinks.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/EditCommandScene.h"
#include "support/ElementPrint.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class EditCommands : public ::testing::Test, public EditCommandScene {
public:
    int savedIterations = SceneCommandManager::smoothIterations;
    float savedVolume = SceneCommandManager::smoothVolumePreserve;
    int savedAxis = SceneCommandManager::flattenAxis;
    bool savedDelete = SceneCommandManager::deleteOriginalFromBoolean;

    void TearDown() override
    {
        SceneCommandManager::smoothIterations = savedIterations;
        SceneCommandManager::smoothVolumePreserve = savedVolume;
        SceneCommandManager::flattenAxis = savedAxis;
        SceneCommandManager::deleteOriginalFromBoolean = savedDelete;
    }
    // Three triangles on one edge: a Boolean cannot take it.
    Shape* addFin() { return add(makeFinShape(), "Fin"); }
    Edge* edgeBetween(Shape* s, int i, int j)
    {
        for (Edge* e : s->edges)
            if (e->joins(s->vertices[i], s->vertices[j]))
                return e;
        return nullptr;
    }
};

// Each refusal with nothing that fits selected: its message, no step, no change.
TEST_F(EditCommands, RefusalsShowTheirMessageAndRecordNothing)
{
    struct Case {
        int mode;
        int id;
        const char* message;
    };
    const Case cases[] = {
        {1, 63, "You must select at least one edge to crease"},
        {1, 64, "You must select at least one edge to uncrease"},
        {1, 143, "You must select at least one edge to perform a spin edge command"},
        {1, 245, "You must select at least one edge to use the fill hole command"},
        {4, 67, "You must select at least one object to perform the mirror command"},
        {4, 46, "You must select at least one object or face in order to triangulate"},
        {4, 243, "You must select shapes, faces, edges, or vertices to use the smooth command"},
        {4, 187, "You must select vertices, edges, faces, or objects to use flatten"},
        {4, 59, "You must select exactly two shapes in order to perform a boolean operation"},
        {4, 223, "You must select vertices, edges, faces, or objects to use the break command"},
        {4, 75, "You must select faces or objects to unify normals"},
        {4, 76, "You must select faces or objects to reverse normals"},
        {4, 70, "You must select faces, edges, or multiple shapes or vertices to merge"},
        {4, 231, "You must select multiple edges, faces, or objects to use the bridge command"},
        {1, 231, "You must select two or more edges to bridge edges"},
        {2, 231, "You must select exactly two faces to bridge faces"},
        {0, 231, "You must select multiple edges, faces, or objects to use the bridge command"},
        {1, 45, "You must select multiple edges or faces to use the split loop command"},
        {4, 307, "You must select at least one object to remake a subdivided line"},
    };
    Shape* cube = add(makeCubeShape(), "Cube");
    for (const Case& c : cases) {
        selectObjects({});
        scene.selection.setSelectionMode(c.mode);
        scene.window.log.clear();
        ASSERT_EQ(run(c.id), "") << c.id;
        // Split Loop's refusal is followed by the slide's own, which has nothing to slide.
        const std::vector<std::string> reports = reportLines(scene.window);
        ASSERT_FALSE(reports.empty()) << c.id;
        EXPECT_EQ(reports.front(), c.message) << c.id;
        EXPECT_EQ(steps(), 0) << c.id;
        EXPECT_EQ(cube->faces.count, 6) << c.id;
        EXPECT_EQ(objectCount(), 1) << c.id;
    }
    // Crease reads the selection: a highlighted edge alone does not count.
    selectEdges(cube, {});
    scene.selection.highlightShape = cube;
    scene.selection.highlightEdge = cube->edges[0];
    ASSERT_EQ(run(63), "");
    EXPECT_EQ(status(), "You must select at least one edge to crease");
    EXPECT_FALSE(cube->edges[0]->isCreased());
    scene.selection.clearHighlight();
}

TEST_F(EditCommands, CreaseIsOneUndoStepThatRebuildsTheLevels)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    ASSERT_TRUE(cube->subdivide());
    const Vertex before = *cube->levelMesh(1)->vertices[0];
    selectEdges(cube, {0, 1});
    ASSERT_EQ(run(63), "");
    EXPECT_TRUE(cube->edges[0]->isCreased());
    EXPECT_TRUE(cube->edges[1]->isCreased());
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(scene.commands.isModified()) << "creases are saved data";
    ASSERT_EQ(run(68), "");
    EXPECT_FALSE(cube->edges[0]->isCreased());
    const Vertex after = *cube->levelMesh(1)->vertices[0];
    EXPECT_NEAR(before.x, after.x, 1e-5f);
    ASSERT_EQ(run(69), "");
    EXPECT_TRUE(cube->edges[1]->isCreased());
    selectEdges(cube, {1});
    ASSERT_EQ(run(64), "");
    EXPECT_FALSE(cube->edges[1]->isCreased());
    EXPECT_EQ(steps(), 2);
}

TEST_F(EditCommands, SpinOnTwoEdgesOfOneQuadIsRefusedAndOneEdgeSpins)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    Edge* shared = edgeBetween(grid, 1, 4);
    Edge* bottom = edgeBetween(grid, 0, 1);
    ASSERT_TRUE(shared && bottom);
    selectComponents<Edge>(1, grid, {shared, bottom});
    ASSERT_EQ(run(143), "");
    EXPECT_EQ(status(), "Cannot Spin Edge because more than one edge per face is selected.");
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(shared->joins(grid->vertices[1], grid->vertices[4]));
    selectComponents<Edge>(1, grid, {shared});
    ASSERT_EQ(run(143), "");
    EXPECT_FALSE(shared->joins(grid->vertices[1], grid->vertices[4]));
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_TRUE(shared->joins(grid->vertices[1], grid->vertices[4]));
}

TEST_F(EditCommands, FlattenAlongWorldYPutsEveryVertexOnTheCentroidAndUndoesAtOnce)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    cube->vertices[0]->y += 0.3f;
    cube->refresh(true, true, -1);
    GrowArray<Vertex*> all;
    all.assign(cube->vertices);
    const Point3D centre = centroidOfVertices(all);
    std::vector<float> heights;
    for (Vertex* v : cube->vertices)
        heights.push_back(v->y);
    SceneCommandManager::flattenAxis = 4;
    selectObjects({cube});
    ASSERT_EQ(run(187), "");
    for (Vertex* v : cube->vertices)
        EXPECT_NEAR(v->y, centre.y, 1e-5f);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_FLOAT_EQ(cube->vertices[i]->y, heights[i]);
}

TEST_F(EditCommands, BooleanOfTwoObjectsIsOneStepAndAFailureOpensNone)
{
    Shape* a = add(makeCubeShape(), "A");
    Shape* b = add(makeCubeShape(Point3D(0.5f, 0.3f, 0.2f)), "B");
    selectObjects({a, b});
    ASSERT_EQ(run(60), "");
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(scene.objects.objects.contains(a));
    EXPECT_FALSE(scene.objects.objects.contains(b));
    ASSERT_EQ(objectCount(), 1);
    Shape* result = scene.objects.objects[0];
    EXPECT_TRUE(result->isSelected());
    ASSERT_EQ(run(68), "");
    EXPECT_TRUE(scene.objects.objects.contains(a));
    EXPECT_TRUE(scene.objects.objects.contains(b));
    EXPECT_FALSE(scene.objects.objects.contains(result));
    ASSERT_EQ(run(69), "");
    EXPECT_TRUE(scene.objects.objects.contains(result));
    ASSERT_EQ(run(68), "");

    // A failing Boolean leaves the redo history and the modified state alone.
    Shape* fin = addFin();
    selectObjects({a, fin});
    const int redo = redoSteps();
    const bool modified = scene.commands.isModified();
    ASSERT_EQ(run(59), "");
    EXPECT_EQ(status(), "Could not perform the boolean operation (mesh has edges with more than 2 adjacent faces)");
    EXPECT_EQ(redoSteps(), redo);
    EXPECT_EQ(scene.commands.isModified(), modified);
    EXPECT_TRUE(scene.objects.objects.contains(fin));
}

// Two cubes on one another: whatever each Boolean makes of them, every element it takes
// from the pools is in the scene or in its step, and none is left in use once the scene is
// emptied (done, undone, or undone and done again).
TEST_F(EditCommands, BooleanOfTwoCubesOnOneAnotherLeavesNothingInUse)
{
    for (const int kind : {59, 60, 61})
        for (const std::vector<int>& after : {std::vector<int>{}, {68}, {68, 69}}) {
            SCOPED_TRACE(testing::Message() << "command " << kind << ", then " << after.size() << " steps");
            scene.reset();
            const size_t vertices = Vertex::vertexPool.inUseCount(), edges = Edge::edgePool.inUseCount(),
                         faces = Face::facePool.inUseCount(), shapes = Shape::shapePool.inUseCount();
            Shape* a = scene.addCube();
            Shape* b = add(makeCubeShape(Point3D(0, 0, 0), 0.5f), "B");
            selectObjects({a, b});
            ASSERT_EQ(run(kind), "");
            for (int id : after)
                ASSERT_EQ(run(id), "");
            EXPECT_EQ(checkScene(), "");
            scene.reset();
            EXPECT_EQ(Vertex::vertexPool.inUseCount(), vertices);
            EXPECT_EQ(Edge::edgePool.inUseCount(), edges);
            EXPECT_EQ(Face::facePool.inUseCount(), faces);
            EXPECT_EQ(Shape::shapePool.inUseCount(), shapes);
        }
}

TEST_F(EditCommands, BreakInObjectModeSplitsThreePiecesAndOneUndoJoinsThem)
{
    Shape* pieces = new Shape();
    buildGrid(*pieces, 1, 1);
    buildCube(*pieces, Point3D(3, 0, 0), 0.5f);
    buildCube(*pieces, Point3D(6, 0, 0), 0.5f);
    add(pieces, "Pieces");
    ASSERT_EQ(checkMeshInvariants(*pieces), "");
    selectObjects({pieces});
    ASSERT_EQ(run(223), "");
    EXPECT_EQ(objectCount(), 3);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(pieces->faces.count, 13);
    ASSERT_EQ(run(69), "");
    EXPECT_EQ(objectCount(), 3);
}

// Faces broken off into a new object: one step, and Undo and Redo give back every element
// of the shape exactly (corners, edge face lists, positions, seams), with its levels.
// Only what the faces reach is recorded when the shape has no displacement; a displaced
// shape is recorded whole.
TEST_F(EditCommands, BreakingFacesOffUndoesAndRedoesElementByElement)
{
    struct Case {
        const char* name;
        std::initializer_list<int> faces;
        int level;
        bool seams;
        bool displaced;
    };
    const Case cases[] = {
        {"two inner faces", {5, 6}, 0, false, false},
        {"a corner face and an inner face, at level 1", {0, 10}, 1, false, false},
        {"an inner face with seams round it and beyond", {5}, 0, true, false},
        {"a border row, at level 2", {12, 13, 14, 15}, 2, true, false},
        {"an inner face of a displaced shape", {9}, 1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EditCommandScene s;
        Shape* grid = s.add(makeGridShape(4, 4), "Grid");
        if (k.seams)
            for (int i : {0, 7, 12, grid->edges.count - 1})
                grid->edges[i]->setSeam(true);
        grid->setDisplayLevel(k.level);
        if (k.displaced)
            grid->levelMesh(1)->vertices[20]->ensureDisplacement().set(0.0f, 0.0f, 0.25f);
        auto seamsOf = [grid] {
            std::vector<const Edge*> out;
            for (const Edge* e : grid->edges)
                if (e->isSeam())
                    out.push_back(e);
            return out;
        };
        const std::vector<const void*> before = elementPrintOf(*grid);
        const std::vector<const Edge*> seamsBefore = seamsOf();
        const int levelFaces = grid->levelMesh(k.level)->faces.count;

        s.selectFaces(grid, k.faces);
        ASSERT_EQ(s.run(223), "");
        ASSERT_EQ(s.objectCount(), 2);
        EXPECT_EQ(s.steps(), 1);
        EXPECT_EQ(grid->faces.count, 16 - int(k.faces.size()));
        const std::vector<const void*> after = elementPrintOf(*grid);
        const std::vector<const Edge*> seamsAfter = seamsOf();

        for (int round = 0; round < 2; round++) {
            ASSERT_EQ(s.run(68), "");
            EXPECT_EQ(s.objectCount(), 1);
            EXPECT_TRUE(elementPrintOf(*grid) == before) << "undo " << round;
            EXPECT_EQ(seamsOf(), seamsBefore);
            EXPECT_EQ(grid->levelMesh(k.level)->faces.count, levelFaces);
            for (int level = 1; level <= k.level; level++)
                EXPECT_EQ(checkMeshInvariants(*grid->levelMesh(level)), "") << "level " << level;
            ASSERT_EQ(s.run(69), "");
            EXPECT_EQ(s.objectCount(), 2);
            EXPECT_TRUE(elementPrintOf(*grid) == after) << "redo " << round;
            EXPECT_EQ(seamsOf(), seamsAfter);
        }
    }
}

TEST_F(EditCommands, BreakInUVSpaceRecordsTheSourceSeamsAsOneStep)
{
    // One flat region: a single island without seams inside.
    Shape* cube = add(makeGridShape(2, 2), "Grid");
    TextureProxy* layout = new TextureProxy(cube, ProxyPlanarRegions, nullptr);
    GrowArray<Shape*> list;
    list.append(layout);
    scene.objects.addShapes(list);
    scene.objects.setSpace(1);
    scene.selection.setSelectionMode(4);
    scene.selection.deselectAll();
    layout->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.selection.setSelectionMode(1);
    Edge* inner = nullptr;
    for (Edge* e : layout->edges)
        if (e->faces.count == 2)
            inner = e;
    ASSERT_NE(inner, nullptr);
    inner->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    int seamsBefore = 0;
    for (Edge* e : cube->edges)
        seamsBefore += e->isSeam();
    scene.commands.breakSelection();
    int seamsAfter = 0;
    for (Edge* e : cube->edges)
        seamsAfter += e->isSeam();
    scene.objects.setSpace(0);
    EXPECT_GT(seamsAfter, seamsBefore);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(scene.commands.isModified());
    scene.commands.undo();
    int seamsUndone = 0;
    for (Edge* e : cube->edges)
        seamsUndone += e->isSeam();
    EXPECT_EQ(seamsUndone, seamsBefore);
}

// In UV space Break cuts layouts only: a model shape's edges selected before the switch are
// neither cut (which would change geometry with no undo record) nor do they leave edges
// behind outside every list.
TEST_F(EditCommands, BreakInUVSpaceLeavesModelShapesAlone)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    selectEdges(grid, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const int edges = grid->edges.count;
    const size_t edgesInUse = Edge::edgePool.inUseCount();
    scene.objects.setSpace(1);
    scene.commands.breakSelection();
    scene.objects.setSpace(0);
    EXPECT_EQ(grid->edges.count, edges);
    EXPECT_EQ(Edge::edgePool.inUseCount(), edgesInUse);
    EXPECT_MESH_VALID(*grid);
    scene.commands.undo();
    EXPECT_EQ(grid->edges.count, edges);
}

TEST_F(EditCommands, MergeInUVSpaceOutsideVertexModeIsRefusedAndChangesNothing)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectFaces(cube, {0, 1});
    scene.objects.setSpace(1);
    scene.commands.merge();
    EXPECT_EQ(status(), "You must select at least two UV vertices to merge UV coordinates.");
    scene.objects.setSpace(0);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(cube->faces.count, 6);
}

TEST_F(EditCommands, DeleteInObjectModeWithNothingSelectedRecordsNothingAndUVSpaceOnlySays)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({});
    ASSERT_EQ(run(10), "");
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(objectCount(), 1);
    scene.objects.setSpace(1);
    scene.commands.deleteSelection();
    EXPECT_EQ(status(), "UV components cannot be deleted.");
    scene.objects.setSpace(0);
    selectFaces(cube, {0, 2});
    ASSERT_EQ(run(10), "");
    EXPECT_EQ(cube->faces.count, 4);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cube->faces.count, 6);
}

TEST_F(EditCommands, SubdivideWithNothingSelectedActsOnEveryFreeObjectAndItsReleaseTakesItBack)
{
    Shape* a = add(makeCubeShape(), "A");
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)), "B");
    Shape* hidden = add(makeCubeShape(Point3D(6, 0, 0)), "Hidden");
    hidden->setHidden(true);
    selectObjects({});
    ASSERT_EQ(run(47), "");
    EXPECT_EQ(a->displayLevel(), 1);
    EXPECT_EQ(b->displayLevel(), 1);
    EXPECT_EQ(hidden->displayLevel(), 0);
    EXPECT_EQ(steps(), 0);
    ASSERT_EQ(run(47, 3), "");
    EXPECT_EQ(a->displayLevel(), 0);
    ASSERT_EQ(run(100), "");
    EXPECT_EQ(a->displayLevel(), 1) << "toggle returns to the level shown last";
    ASSERT_EQ(run(100, 3), "");
    EXPECT_EQ(a->displayLevel(), 0);
    ASSERT_EQ(run(47), "");
    ASSERT_EQ(run(47), "");
    selectObjects({a});
    ASSERT_EQ(run(50), "");
    EXPECT_EQ(a->displayLevel(), 1);
    EXPECT_EQ(b->displayLevel(), 2);
    ASSERT_EQ(run(88), "");
    EXPECT_EQ(a->highestLevel(), 1);
    ASSERT_EQ(run(50, 3), "");
    EXPECT_EQ(a->displayLevel(), 2);
}

TEST_F(EditCommands, TriangulateMirrorFillHoleAndUnifyAreEachOneStep)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    ASSERT_EQ(run(46), "");
    EXPECT_EQ(cube->faces.count, 12);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cube->faces.count, 6);

    Shape* grid = add(makeGridShape(2, 2), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(67), "");
    EXPECT_GT(grid->faces.count, 4);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(grid->faces.count, 4);

    Shape* holed = add(new Shape(), "Holed");
    buildGrid(*holed, 3, 3, true, 4);
    holed->refresh(true, true, -1);
    Edge* rim = nullptr;
    for (Edge* e : holed->edges)
        if (e->faces.count == 1 && e->end1->x > 0.5f && e->end1->x < 2.5f && e->end2->x > 0.5f &&
            e->end2->x < 2.5f && e->end1->y > 0.5f && e->end1->y < 2.5f && e->end2->y > 0.5f && e->end2->y < 2.5f)
            rim = e;
    ASSERT_NE(rim, nullptr);
    selectComponents<Edge>(1, holed, {rim});
    const int steps0 = steps();
    ASSERT_EQ(run(245), "");
    EXPECT_EQ(holed->faces.count, 9);
    EXPECT_EQ(steps(), steps0 + 1);

    holed->faces[0]->reverseWinding();
    holed->rebuildEdges(false);
    selectObjects({holed});
    ASSERT_EQ(run(75), "");
    EXPECT_EQ(steps(), steps0 + 2);
    ASSERT_EQ(run(76), "");
    EXPECT_EQ(steps(), steps0 + 3);
}

TEST_F(EditCommands, SmoothIsOneMoveStepAndClampsItsOptions)
{
    Shape* grid = add(makeGridShape(3, 3), "Grid");
    grid->vertices[5]->z = 1.0f;
    grid->refresh(true, true, -1);
    selectObjects({grid});
    SceneCommandManager::smoothIterations = std::numeric_limits<int>::max();
    SceneCommandManager::smoothVolumePreserve = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(run(243), "");
    EXPECT_TRUE(std::isfinite(grid->vertices[5]->z));
    EXPECT_LT(grid->vertices[5]->z, 1.0f);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_FLOAT_EQ(grid->vertices[5]->z, 1.0f);
    SceneCommandManager::smoothIterations = -3;
    ASSERT_EQ(run(243), "");
    EXPECT_FLOAT_EQ(grid->vertices[5]->z, 1.0f) << "no pass at all";
}

// Under live symmetry Smooth moves the targets and their partners, and its move record holds
// them. Where the links do not pair up (a's partner b, b's partner c) it moved c as well, which
// the record lacked, and Undo left c where Smooth put it.
TEST_F(EditCommands, SmoothUndoRestoresEveryPointItMovedUnderSymmetry)
{
    Shape* grid = add(makeGridShape(3, 3), "Grid");
    for (int i = 0; i < grid->vertices.count; i++)
        grid->vertices[i]->z = 0.1f * float(i % 5);
    grid->refresh(true, true, -1);
    grid->setSymmetryOn(true);
    grid->vertices[5]->partner = grid->vertices[6];
    grid->vertices[6]->partner = grid->vertices[9];
    grid->vertices[9]->partner = nullptr;
    std::vector<float> before;
    for (const Vertex* v : grid->vertices)
        before.insert(before.end(), {v->x, v->y, v->z});
    selectVertices(grid, {5});
    ASSERT_EQ(run(243), "");
    EXPECT_NE(before[3 * 6 + 2], grid->vertices[6]->z) << "the target's partner moved";
    ASSERT_EQ(run(68), "");
    for (int i = 0; i < grid->vertices.count; i++) {
        EXPECT_EQ(before[3 * i], grid->vertices[i]->x) << i;
        EXPECT_EQ(before[3 * i + 1], grid->vertices[i]->y) << i;
        EXPECT_EQ(before[3 * i + 2], grid->vertices[i]->z) << i;
    }
}

// A shape shown subdivided is smoothed on its cage, and only the levels around the moved
// points are refreshed: they stand where a full refresh puts them, at every shown level.
TEST_F(EditCommands, SmoothOfASubdividedShapeLeavesItsLevelsAsAFullRefreshWould)
{
    Shape* grid = add(makeGridShape(6, 6), "Grid");
    grid->vertices[17]->z = 1.0f;
    grid->vertices[24]->z = -0.5f;
    grid->setShadingMode(ShadingSmooth);
    grid->setDisplayLevel(2);
    grid->refresh(true, true, -1);
    SceneCommandManager::smoothIterations = 3;
    SceneCommandManager::smoothVolumePreserve = 0.5f;
    selectFaces(grid, {8, 9, 14});
    ASSERT_EQ(run(243), "");
    auto levelState = [&] {
        std::vector<float> out;
        for (int level = 1; level <= 2; level++) {
            for (const Vertex* v : grid->levelMesh(level)->vertices)
                out.insert(out.end(), {v->x, v->y, v->z, v->normal.x, v->normal.y, v->normal.z});
            for (const Face* f : grid->levelMesh(level)->faces)
                out.insert(out.end(), {f->normal.x, f->normal.y, f->normal.z});
        }
        return out;
    };
    const std::vector<float> smoothed = levelState();
    grid->refresh(true, true, -1);
    const std::vector<float> refreshed = levelState();
    ASSERT_EQ(smoothed.size(), refreshed.size());
    for (size_t i = 0; i < smoothed.size(); i++)
        ASSERT_NEAR(smoothed[i], refreshed[i], 1e-5f) << "value " << i;
    EXPECT_NE(grid->vertices[17]->z, 1.0f) << "the pulled point moved";
    EXPECT_EQ(steps(), 1);
}

TEST_F(EditCommands, MirrorReadsAnAxisOrToleranceOutOfRangeAsZero)
{
    *scene.application.getIntOptionPointer(177, "Mirror From Axis") = 99;
    *scene.application.getFloatOptionPointer(177, "Tolerance") = std::numeric_limits<float>::quiet_NaN();
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(67), "");
    EXPECT_EQ(grid->faces.count, 2) << "mirrored across world X";
    EXPECT_EQ(steps(), 1);
}

TEST_F(EditCommands, RemakeSubdividedLineIsOneStep)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    *scene.application.getFloatOptionPointer(100120, "Degree Tolerance") = std::numeric_limits<float>::infinity();
    selectObjects({cube});
    ASSERT_EQ(run(307), "");
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(objectCount(), 1);
}

} // namespace

// Break of selected edges puts copies in place of the vertices along the cut; the selection
// must not go on naming the vertices (or edges) that left the mesh, or the next command
// reads elements that the step's record frees once the history lets it go.
TEST_F(EditCommands, BreakLeavesNoSelectedElementOutsideItsMesh)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    GrowArray<Edge*> inner;
    for (Edge* e : grid->edges)
        if (e->faces.count == 2)
            inner.append(e);
    ASSERT_EQ(inner.count, 4);
    selectComponents<Edge>(1, grid, {inner[0], inner[1], inner[2]});
    ASSERT_EQ(scene.selection.selectedEdges.count, 3);
    ASSERT_GT(scene.selection.selectedVertices.count, 0);
    scene.commands.breakSelection();
    EXPECT_EQ(std::string(), checkMeshInvariants(*grid));
    auto allInMesh = [&] {
        for (Vertex* v : scene.selection.selectedVertices)
            if (!grid->vertices.contains(v))
                return false;
        for (Edge* e : scene.selection.selectedEdges)
            if (!grid->edges.contains(e))
                return false;
        return true;
    };
    EXPECT_TRUE(allInMesh());
    scene.commands.undo();
    EXPECT_TRUE(checkMeshInvariants(*grid).empty());
    EXPECT_TRUE(allInMesh());
}

// The copies along a break's cut belong to the piece alone: once the scene is emptied the
// pools hold what they held before, whether the break was left done, undone, or undone and
// done again, at level 0 and with levels built on the copies.
TEST_F(EditCommands, BreakingFacesOffLeavesNoElementInUseOnceTheSceneIsEmptied)
{
    struct Case {
        const char* name;
        std::vector<int> after; // commands after the break
        int level;
    };
    const Case cases[] = {
        {"left done", {}, 0},
        {"undone", {68}, 0},
        {"undone and done again", {68, 69}, 0},
        {"undone, at level 1", {68}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene.reset();
        const size_t vertices = Vertex::vertexPool.inUseCount(), edges = Edge::edgePool.inUseCount(),
                     faces = Face::facePool.inUseCount();
        Shape* grid = add(makeGridShape(3, 3), "Grid");
        grid->setDisplayLevel(k.level);
        selectFaces(grid, {4});
        ASSERT_EQ(run(223), "");
        ASSERT_EQ(objectCount(), 2);
        for (int id : k.after)
            ASSERT_EQ(run(id), "");
        scene.reset();
        EXPECT_EQ(Vertex::vertexPool.inUseCount(), vertices);
        EXPECT_EQ(Edge::edgePool.inUseCount(), edges);
        EXPECT_EQ(Face::facePool.inUseCount(), faces);
    }
}

// Under live symmetry a face breaks off with its mirror face, and the shape it leaves keeps
// links only to its own elements: the writers and the mirrored edits read the partner.
TEST_F(EditCommands, BreakingFacesOffUnderSymmetryLeavesLinksOnlyWithinEachShape)
{
    for (bool faceLinked : {true, false}) {
        SCOPED_TRACE(faceLinked ? "the face and its mirror" : "a face whose mirror face is not linked");
        scene.reset();
        Shape* grid = new Shape();
        buildMirroredGrid(*grid, 4, 2);
        // Its corner points stay linked: the one that leaves has a partner that stays.
        if (!faceLinked)
            grid->faces[0]->partner = grid->faces[0]->partner->partner = nullptr;
        add(grid, "Grid");
        selectFaces(grid, {0});
        ASSERT_EQ(run(223), "");
        ASSERT_EQ(objectCount(), 2);
        EXPECT_EQ(grid->faces.count, faceLinked ? 6 : 7);
        for (Shape* shape : scene.objects.objects)
            EXPECT_TRUE(symmetryLinksInMesh(*shape)) << shape->name.cStr();
        ASSERT_EQ(run(68), "");
        EXPECT_TRUE(symmetryLinksInMesh(*grid));
        ASSERT_EQ(run(69), "");
        EXPECT_TRUE(symmetryLinksInMesh(*grid));
    }
}

// Triangulate puts triangles in place of faces: afterwards the selection and the frame name
// only faces of the mesh, so nudges refresh the triangles' normals, and nothing reads the
// quads once the history has dropped the step that holds them.
TEST_F(EditCommands, TriangulateLeavesTheSelectionAndTheFrameOnTheTriangles)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode == 0 ? "a vertex selected, the object triangulated" : "two faces selected");
        scene.reset();
        UndoManager::maxUndoLevel = 3;
        Shape* cube = add(makeCubeShape(), "Cube");
        if (mode == 0) {
            selectObjects({cube});
            scene.selection.setSelectionMode(0);
            cube->vertices[0]->setSelected(true);
            scene.selection.notifySelectionChanged(true);
        } else {
            selectFaces(cube, {0, 2});
        }
        ASSERT_EQ(run(46), "");
        EXPECT_GT(cube->faces.count, 6);
        for (Face* f : scene.selection.selectedFaces)
            EXPECT_TRUE(cube->faces.contains(f));
        // The third nudge drops the triangulation's step from the history.
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(run(5), "");
        for (Face* f : cube->faces) {
            const Point3D stored = f->normal;
            f->computeNormal();
            EXPECT_NEAR((stored - f->normal).length(), 0.0f, 1e-5f);
        }
    }
}

// A command that makes a selected object's levels again without a new hand-over to the
// frame (here Unify Normals, after a Merge that combined a subdivided quad into the object):
// a nudge then records and moves the new levels' pivots and mirror points, not the old ones,
// which only the history holds until it lets them go.
TEST_F(EditCommands, ANudgeAfterTheLevelsWereMadeAgainMovesTheNewLevels)
{
    UndoManager::maxUndoLevel = 4;
    Shape* cube = add(makeCubeShape(), "Cube");
    Shape* holed = new Shape;
    buildQuadWithHole(*holed);
    add(holed, "Holed");
    Shape* fin = addFin();
    selectObjects({holed});
    ASSERT_EQ(run(100), "");
    selectObjects({cube, fin});
    ASSERT_EQ(run(70), "");
    ASSERT_EQ(objectCount(), 2);
    Shape* combined = scene.objects.objects[0] == holed ? scene.objects.objects[1] : scene.objects.objects[0];
    selectObjects({combined, holed});
    ASSERT_EQ(run(73), "");
    ASSERT_EQ(objectCount(), 1);
    Shape* merged = scene.objects.objects[0];
    ASSERT_GT(merged->highestLevel(), 0);
    ASSERT_EQ(run(75), "");
    // The nudges push the earlier steps, and the levels they hold, out of the history.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(run(5), "");
    const GrowArray<Vertex*>& points = scene.tools.shapeAdjuster->movingPoints;
    for (int L = 1; L <= merged->highestLevel(); L++)
        EXPECT_TRUE(points.contains(&merged->levelMesh(L)->pivot())) << "level " << L;
}

// The extrusion's amount from its options window goes to the frame whatever tool stands on
// the stack; when a command made the selected object's levels again while the Topology Tool
// held the announcement back, the frame gathers their points first, and every point it
// gathered has a direction to move along (the directions were made for the old points).
TEST_F(EditCommands, AnAmountAfterTheLevelsWereMadeAgainLeavesTheSceneSound)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    ASSERT_EQ(run(239), "");
    ASSERT_EQ(run(47), "");
    ASSERT_GT(cube->highestLevel(), 0);
    ASSERT_EQ(run(100054), "");
    EXPECT_EQ(checkScene(), "");
    scene.tools.endActiveTools();
}

// A tool under way (or the manipulator's edit mode) holds the selection's announcements
// back; an edit that puts new elements in place of the selected ones still leaves neither the
// selection's lists nor the frame on elements only the history holds (a nudge recorded the
// frame's points after the history had let them go).
TEST_F(EditCommands, HeldBackAnnouncementsLeaveNothingGoneFromTheScene)
{
    struct Case {
        const char* name;
        int holder; // the command that starts holding announcements back
    };
    const Case cases[] = {
        {"the Topology Tool started", 239},
        {"manipulator edit mode", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        UndoManager::maxUndoLevel = 2;
        Shape* cube = add(makeCubeShape(), "Cube");
        selectObjects({cube});
        ASSERT_EQ(scene.selection.selectedVertices.count, 8);
        ASSERT_EQ(run(c.holder), "");
        ASSERT_EQ(run(67), "");
        for (Vertex* v : scene.selection.selectedVertices)
            EXPECT_TRUE(cube->vertices.contains(v));
        for (Vertex* p : scene.tools.shapeAdjuster->movingPoints)
            EXPECT_FALSE(p->isPooled() && !cube->vertices.contains(p));
        // Two more steps push the mirror's out of the history, then a nudge.
        ASSERT_EQ(run(182), "");
        ASSERT_EQ(run(182), "");
        ASSERT_EQ(run(5), "");
        ShapeAdjuster::editMode = false;
        scene.tools.endActiveTools();
    }
}

// The bevel's faces, whose texture coordinates every later step of the frame makes again,
// are faces the frame names too: Triangulate under the bevel replaces them, and once the
// history has let them go a nudge must not read them.
TEST_F(EditCommands, ANudgeAfterTheBevelsFacesWereReplacedReadsNoneOfThem)
{
    UndoManager::maxUndoLevel = 5;
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    ASSERT_EQ(run(39, 1), "");
    ASSERT_EQ(run(46), "");
    ASSERT_EQ(run(181), "");
    ASSERT_EQ(run(5), "");
    ASSERT_EQ(run(243), "");
    ASSERT_EQ(run(243), "");
    ASSERT_EQ(run(5), "");
    for (Face* f : scene.tools.shapeAdjuster->facesToRebuild)
        EXPECT_TRUE(cube->faces.contains(f));
    scene.tools.endActiveTools();
}
