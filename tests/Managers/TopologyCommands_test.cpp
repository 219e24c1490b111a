// The topology commands through the dispatcher: Split Loop, Cut, Merge, Combine Objects,
// Bridge and Refine Control Mesh; the new edges they select, their undo steps and their
// refusals.
#include "Tools/MergeTool.h"
#include "Tools/SplitTool.h"
#include "support/DispatchScene.h"
#include "support/EditCommandScene.h"
#include "support/MeshFixtures.h"
#include "support/TextSceneFixture.h"

#include <gtest/gtest.h>

namespace {

class TopologyCommands : public ::testing::Test, public EditCommandScene {
public:
    Edge* edgeBetween(Shape* s, int i, int j)
    {
        for (Edge* e : s->edges)
            if (e->joins(s->vertices[i], s->vertices[j]))
                return e;
        return nullptr;
    }
    // Back through every step: the command's and the tool's it started.
    void undoAll()
    {
        while (steps() > 0)
            ASSERT_EQ(run(68), "");
    }
    static int selectedEdgeCount(Shape* s)
    {
        int n = 0;
        for (Edge* e : s->edges)
            n += e->isSelected();
        return n;
    }
};

TEST_F(TopologyCommands, SplitLoopOnOneEdgeCutsItsRingAndSelectsOnlyTheNewEdges)
{
    Shape* grid = add(makeGridShape(3, 1), "Grid");
    // The vertical edge between faces 0 and 1: its ring runs along the row.
    Edge* bottom = edgeBetween(grid, 1, 5);
    ASSERT_NE(bottom, nullptr);
    selectComponents<Edge>(1, grid, {bottom});
    ASSERT_EQ(run(45), "");
    EXPECT_EQ(grid->faces.count, 6) << "every face of the row cut once";
    EXPECT_EQ(steps(), 2) << "the split, then the slide's own step";
    EXPECT_EQ(selectedEdgeCount(grid), 3);
    EXPECT_EQ(scene.selection.selectedEdges.count, 3);
    EXPECT_FALSE(bottom->isSelected());
    EXPECT_TRUE(scene.tools.isToolActive(nullptr)) << "the new loop slides";
    scene.tools.endActiveTools();
    EXPECT_EQ(checkScene(), "");
    undoAll();
    EXPECT_EQ(grid->faces.count, 3);
}

TEST_F(TopologyCommands, SplitLoopOnEdgesThatAreNoRingLeavesTheMeshAlone)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    // Two bottom edges of the two lower faces share a vertex but no face.
    Edge* a = edgeBetween(grid, 0, 1);
    Edge* b = edgeBetween(grid, 1, 2);
    selectComponents<Edge>(1, grid, {a, b});
    ASSERT_EQ(scene.tools.isToolActive(nullptr), false);
    ASSERT_EQ(run(45), "");
    EXPECT_EQ(grid->faces.count, 4) << "the bevel starts at zero width";
    EXPECT_EQ(grid->vertices.count, 9);
    EXPECT_TRUE(scene.tools.isToolActive(nullptr)) << "the bevel takes the edges";
    scene.tools.endActiveTools();
}

TEST_F(TopologyCommands, SplitLoopOnFacesSwitchesToEdgeModeWhileCutKeepsFaceMode)
{
    Shape* grid = add(makeGridShape(3, 1), "Grid");
    selectFaces(grid, {0, 1});
    ASSERT_EQ(run(45), "");
    EXPECT_EQ(scene.selection.selectionMode, 1);
    EXPECT_GT(scene.selection.selectedEdges.count, 0);
    const int faces = grid->faces.count;
    EXPECT_GT(faces, 3);
    scene.tools.endActiveTools();
    undoAll();
    ASSERT_EQ(grid->faces.count, 3);

    selectFaces(grid, {0, 1});
    ASSERT_EQ(run(178), "");
    EXPECT_EQ(scene.selection.selectionMode, 2);
    EXPECT_EQ(grid->faces.count, faces);
}

TEST_F(TopologyCommands, CutWithThreeSectionsOnTwoEdgesIsOneStep)
{
    *scene.application.getIntOptionPointer(49, "Cut Sections") = 3;
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectComponents<Edge>(1, grid, {edgeBetween(grid, 0, 1), edgeBetween(grid, 2, 3)});
    ASSERT_EQ(run(178), "");
    EXPECT_EQ(grid->faces.count, 4) << "three cuts across the quad";
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(grid->faces.count, 1);
}

TEST_F(TopologyCommands, CutSectionsOutOfRangeAreClamped)
{
    struct Case {
        int sections;
        int faces;
    };
    for (const Case c : {Case{0, 2}, Case{-7, 2}, Case{100000, 101}}) {
        *scene.application.getIntOptionPointer(49, "Cut Sections") = c.sections;
        Shape* grid = add(makeGridShape(1, 1), "Grid");
        selectComponents<Edge>(1, grid, {edgeBetween(grid, 0, 1), edgeBetween(grid, 2, 3)});
        ASSERT_EQ(run(178), "");
        EXPECT_EQ(grid->faces.count, c.faces) << c.sections;
    }
}

TEST_F(TopologyCommands, CutUnderThePointerMakesOneRecordAndNoGroup)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectEdges(grid, {});
    scene.selection.highlightShape = grid;
    scene.selection.highlightEdge = edgeBetween(grid, 0, 1);
    ASSERT_EQ(run(178), "");
    scene.selection.clearHighlight();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(scene.commands.editHistory->groupDepth, 0);
    EXPECT_EQ(grid->vertices.count, 5) << "the edge is split once";
}

TEST_F(TopologyCommands, CutInVertexModeConnectsSelectedVerticesAndWithoutThemStartsTheSplitTool)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectVertices(grid, {0, 3});
    ASSERT_EQ(run(178), "");
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_EQ(steps(), 1);
    selectObjects({});
    scene.selection.setSelectionMode(0);
    scene.window.log.clear();
    ASSERT_EQ(run(178), "");
    // Only the tool's start marker is recorded; the mesh stays as it was.
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_TRUE(scene.tools.toolStack.contains(scene.tools.splitTool));
    scene.tools.escapePressed();
}

TEST_F(TopologyCommands, MergeCollapsesAnEdgeAndCombineNeedsTwoObjects)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    selectComponents<Edge>(1, grid, {edgeBetween(grid, 1, 4)});
    ASSERT_EQ(run(73), "");
    EXPECT_EQ(grid->vertices.count, 5);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(grid->vertices.count, 6);

    Shape* other = add(makeCubeShape(Point3D(4, 0, 0)), "Other");
    selectObjects({grid});
    ASSERT_EQ(run(70), "");
    EXPECT_EQ(status(), "You must select faces, edges, or multiple shapes or vertices to merge");
    selectObjects({grid, other});
    const int before = steps();
    ASSERT_EQ(run(70), "");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(grid->faces.count, 8);
    EXPECT_EQ(steps(), before + 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_EQ(other->faces.count, 6);
}

// Undo of Combine gives an object's faces and the wire hanging from one of their corners
// back to it; the object the others joined takes their level faces and the wire's string
// out of its levels (the string's end point is a corner of the faces' children too).
TEST_F(TopologyCommands, CombineOfASubdividedObjectWithAWireAtACornerUndoesAndRedoes)
{
    // The first object in the scene is the one the others join.
    Shape* cube = add(makeCubeShape(Point3D(4, 0, 0)), "Cube");
    Shape* wired = makeGridShape(2, 2);
    Vertex* loose = addVertex(*wired, -1.0f, -1.0f, 0.5f);
    addEdge(*wired, wired->vertices[0], loose);
    wired->renumberElements();
    add(wired, "Wired");
    for (Shape* s : {wired, cube})
        for (int level = 0; level < 2; level++)
            ASSERT_TRUE(s->subdivide());
    selectObjects({cube, wired});
    ASSERT_EQ(run(70), "");
    ASSERT_EQ(objectCount(), 1);
    Shape* joined = scene.objects.objects[0];
    ASSERT_EQ(joined, cube);
    EXPECT_EQ(joined->faces.count, 10);
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(run(68), "") << round;
        EXPECT_EQ(objectCount(), 2) << round;
        EXPECT_EQ(wired->faces.count, 4) << round;
        EXPECT_EQ(wired->edges.count, 13) << round;
        EXPECT_EQ(cube->faces.count, 6) << round;
        EXPECT_EQ(checkSceneMeshes(scene), "") << round;
        ASSERT_EQ(run(69), "") << round;
        EXPECT_EQ(objectCount(), 1) << round;
        EXPECT_EQ(joined->faces.count, 10) << round;
        EXPECT_EQ(checkSceneMeshes(scene), "") << round;
    }
}

TEST_F(TopologyCommands, BridgeOfFacesOfTwoObjectsGathersThemAndOneUndoSeparatesThem)
{
    Shape* a = add(makeCubeShape(), "A");
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)), "B");
    selectObjects({a, b});
    scene.selection.setSelectionMode(2);
    // The facing sides: +x of a and -x of b.
    Face* fa = nullptr;
    Face* fb = nullptr;
    for (Face* f : a->faces)
        if (f->corners[0].vertex->x > 0.4f && f->corners[1].vertex->x > 0.4f && f->corners[2].vertex->x > 0.4f)
            fa = f;
    for (Face* f : b->faces)
        if (f->corners[0].vertex->x < 2.6f && f->corners[1].vertex->x < 2.6f && f->corners[2].vertex->x < 2.6f)
            fb = f;
    ASSERT_TRUE(fa && fb);
    fa->setSelected(true);
    fb->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(run(231), "");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(a->faces.count, 6);
    EXPECT_EQ(b->faces.count, 6);
    ASSERT_EQ(run(69), "");
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(TopologyCommands, BridgeRefusalsAndObjectsWithoutFaces)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectFaces(cube, {0, 1, 2});
    ASSERT_EQ(run(231), "");
    EXPECT_EQ(status(), "You must select exactly two faces to bridge faces");
    // Edges with no editable shape behind them: refused, not read.
    selectEdges(cube, {0, 1});
    scene.selection.editableShapes.clear();
    ASSERT_EQ(run(231), "");
    EXPECT_EQ(status(), "You must select two or more edges to bridge edges");
    EXPECT_EQ(steps(), 0);

    Shape* line = add(new Shape(), "Line");
    addEdge(*line, addVertex(*line, 5, 0, 0), addVertex(*line, 6, 0, 0));
    selectObjects({cube, line});
    ASSERT_EQ(run(231), "");
    EXPECT_EQ(status(), "Shapes must contain faces to bridge in Shape mode. Try changing selection modes.");
    EXPECT_EQ(objectCount(), 2);
    Shape* other = add(makeCubeShape(Point3D(3, 0, 0)), "Other");
    selectObjects({cube, line, other});
    ASSERT_EQ(run(231), "");
    EXPECT_EQ(objectCount(), 2) << "the two cubes are bridged, the line stays";
    EXPECT_TRUE(scene.objects.objects.contains(line));
    EXPECT_EQ(steps(), 1);
}

TEST_F(TopologyCommands, RefineControlMeshMakesTheShownLevelTheCageAsOneStep)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    ASSERT_TRUE(cube->subdivide());
    selectObjects({cube});
    ASSERT_EQ(run(48), "");
    EXPECT_EQ(cube->faces.count, 24);
    EXPECT_EQ(cube->displayLevel(), 0);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cube->faces.count, 6);
    ASSERT_EQ(run(69), "");
    EXPECT_EQ(cube->faces.count, 24);
}

TEST_F(TopologyCommands, ReverseNormalsOfObjectsIsOneStep)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    const Vertex* first = cube->faces[0]->corners[1].vertex;
    selectObjects({cube});
    ASSERT_EQ(run(76), "");
    EXPECT_NE(cube->faces[0]->corners[1].vertex, first);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cube->faces[0]->corners[1].vertex, first);
}

// One rule for a highlight on a shape a command changed, whatever the command (Undo of a
// record that rebuilds the edges too): it goes after the command, so it never names an
// element the change recycled; a highlight on a shape left alone stays.
TEST_F(TopologyCommands, AHighlightOnAShapeACommandChangedGoesAfterIt)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    Shape* other = add(makeGridShape(1, 1), "Other");
    struct Case {
        const char* what;
        int id;
        bool undoFirst;
    };
    const Case cases[] = {{"Reverse Normals", 76, false}, {"Undo of Reverse Normals", 68, true},
                          {"Unify Normals", 75, false}, {"Triangulate", 46, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectObjects({cube});
        if (c.undoFirst) {
            ASSERT_EQ(run(76), "");
        }
        scene.selection.setHighlight(cube, cube->edges[0]);
        ASSERT_EQ(scene.selection.highlightShape, cube);
        ASSERT_EQ(run(c.id), "");
        scene.selection.commandExecuted(c.id, 0);
        EXPECT_EQ(scene.selection.highlightShape, nullptr);
        EXPECT_EQ(scene.selection.highlightEdge, nullptr);

        scene.selection.setHighlight(other, other->edges[0]);
        ASSERT_EQ(run(c.id == 68 ? 76 : c.id), "");
        scene.selection.commandExecuted(c.id, 0);
        EXPECT_EQ(scene.selection.highlightShape, other) << "the other shape was not changed";
        scene.selection.clearHighlight();
    }
}

} // namespace

namespace {

class ToolStartingCommands : public TopologyCommands {
public:
    bool onStack(Tool* tool) const { return scene.tools.toolStack.contains(tool); }
};

TEST_F(ToolStartingCommands, CutInObjectModeStartsTheSplitTool)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(178), "");
    EXPECT_TRUE(onStack(scene.tools.splitTool));
    EXPECT_EQ(grid->vertices.count, 4);
    scene.tools.escapePressed();
}

TEST_F(ToolStartingCommands, MergeOfAtMostOneVertexStartsTheMergeTool)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    selectVertices(grid, {0});
    ASSERT_EQ(run(73), "");
    EXPECT_TRUE(onStack(scene.tools.mergeTool));
    EXPECT_EQ(grid->vertices.count, 6);
    scene.tools.escapePressed();
}

}

// Bridging objects hands back every face it takes out: once the scene is emptied the pools
// hold what they held before the cubes were made, whether the facing sides are apart or lie
// on each other.
TEST_F(TopologyCommands, BridgeOfObjectsLeavesNoElementInUseOnceTheSceneIsEmptied)
{
    for (float apart : {3.0f, 0.0f}) {
        scene.reset();
        const size_t vertices = Vertex::vertexPool.inUseCount(), edges = Edge::edgePool.inUseCount(),
                     faces = Face::facePool.inUseCount();
        Shape* a = add(makeCubeShape(), "A");
        Shape* b = add(makeCubeShape(Point3D(apart, 0, 0)), "B");
        selectObjects({a, b});
        ASSERT_EQ(run(231), "");
        EXPECT_EQ(objectCount(), 1);
        scene.reset();
        EXPECT_EQ(Vertex::vertexPool.inUseCount(), vertices) << apart;
        EXPECT_EQ(Edge::edgePool.inUseCount(), edges) << apart;
        EXPECT_EQ(Face::facePool.inUseCount(), faces) << apart;
    }
}

// Cut in edge mode between the last and the first edge of a torus made before the options
// were read from the preferences (the smallest torus, four edges): the split's
// edges repeat pairs, and every edge it takes from the pool is in the mesh or in a step, none
// left in use once the scene is emptied.
TEST(TopologyCommandsWithoutPreferences, CutBetweenTwoEdgesOfATorusLeavesNoEdgeInUse)
{
    DispatchScene scene;
    const size_t edges = Edge::edgePool.inUseCount();
    scene.commands.commandDispatch(104, "", 0, 0, 0);
    ASSERT_EQ(scene.objects.objects.count, 1);
    Shape* torus = scene.objects.objects[0];
    const int n = torus->edges.count;
    SceneSelectionManager& s = scene.selection;
    s.setSelectionMode(4);
    torus->setSelected(true);
    s.notifySelectionChanged(true);
    s.setSelectionMode(1);
    for (Edge* e : {torus->edges[65535 % n], torus->edges[65536 % n]}) {
        e->setSelected(true);
        s.notifySelectionChanged(true);
    }
    scene.commands.commandDispatch(178, "", 0, 0, 0);
    scene.reset();
    EXPECT_EQ(Edge::edgePool.inUseCount(), edges) << n << " edges";
}

// Cut in vertex mode between outer corners and a hole's corner of a quad with a square hole
// (outer corners 0-3, the hole's 4-7): every edge it takes from the pool is in the mesh or
// in the step, and none is left in use once the scene is emptied.
TEST_F(TopologyCommands, CutBetweenOuterAndHoleCornersLeavesNoEdgeInUse)
{
    struct Case {
        const char* name;
        bool mirrored;
        std::vector<int> after; // commands after the cut
    };
    const Case cases[] = {{"left done", false, {}},
                          {"undone", false, {68}},
                          {"undone and done again", false, {68, 69}},
                          {"mirrored, left done", true, {}},
                          {"mirrored, undone", true, {68}},
                          {"mirrored, undone and done again", true, {68, 69}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        const size_t edges = Edge::edgePool.inUseCount();
        Shape* holed = new Shape;
        buildQuadWithHole(*holed);
        if (c.mirrored) {
            // Mirrored across x = 1.5: the symmetry update after each split may write every
            // edge's tag, so what the Cut holds must not live there.
            Vertex point(1.5f, 0, 0), normal(1, 0, 0);
            holed->updateSymmetry(&point, &normal, nullptr, 0.0002f);
            holed->setSymmetryOn(true);
        }
        add(holed, "Holed");
        selectVertices(holed, {2, 1, 4});
        ASSERT_EQ(run(178), "");
        for (int id : c.after)
            ASSERT_EQ(run(id), "");
        scene.reset();
        EXPECT_EQ(Edge::edgePool.inUseCount(), edges);
    }
}
