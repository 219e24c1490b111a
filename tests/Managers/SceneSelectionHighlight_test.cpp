// What the highlighted element stands in for, the target queries by mode, and the centre
// and normal of the selection.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

class Targets : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneSelectionManager& sel = scene.selection;
    Shape* a = nullptr;
    Shape* b = nullptr;

    void SetUp() override
    {
        a = makeCubeShape();
        b = makeCubeShape(Point3D(3, 0, 0));
        scene.objects.addShape(a);
        scene.objects.addShape(b);
    }
    void TearDown() override { scene.objects.clearScene(); }

    void hover(Shape* shape, Vertex* v, Edge* e, Face* f)
    {
        sel.highlightShape = shape;
        sel.highlightVertex = v;
        sel.highlightEdge = e;
        sel.highlightFace = f;
    }
};

} // namespace

TEST_F(Targets, AHighlightedEdgeStandsInForAnEmptyEdgeSelection)
{
    sel.setSelectionMode(1);
    ASSERT_EQ(sel.selectedObjects.count, 2);
    Edge* e = b->edges[3];
    hover(b, nullptr, e, nullptr);

    GrowArray<Edge*> edges = sel.targetEdges();
    ASSERT_EQ(edges.count, 1);
    EXPECT_EQ(edges[0], e);
    GrowArray<Shape*> shapes = sel.targetShapes();
    ASSERT_EQ(shapes.count, 1);
    EXPECT_EQ(shapes[0], b);
    EXPECT_EQ(sel.targetFaces().count, 0);
    EXPECT_EQ(sel.targetVertices(false).count, 0);
    GrowArray<Vertex*> ends = sel.targetVertices(true);
    ASSERT_EQ(ends.count, 2);
    EXPECT_EQ(ends[0], e->end1);
    EXPECT_EQ(ends[1], e->end2);
}

TEST_F(Targets, SelectedEdgesWinOverTheHighlight)
{
    sel.setSelectionMode(1);
    a->edges[0]->setSelected(true);
    a->edges[1]->setSelected(true);
    sel.notifySelectionChanged(true);
    hover(b, nullptr, b->edges[3], nullptr);

    GrowArray<Edge*> edges = sel.targetEdges();
    ASSERT_EQ(edges.count, 2);
    EXPECT_EQ(edges[0], a->edges[0]);
    EXPECT_EQ(edges[1], a->edges[1]);
    GrowArray<Shape*> shapes = sel.targetShapes();
    ASSERT_EQ(shapes.count, 1);
    EXPECT_EQ(shapes[0], a);
    EXPECT_EQ(sel.highlightedTarget(), nullptr);
}

TEST_F(Targets, MultiModeWithAHighlightedFace)
{
    sel.setSelectionMode(3);
    Face* f = a->faces[2];
    hover(a, nullptr, nullptr, f);
    EXPECT_EQ(sel.highlightedTarget(), f);
    GrowArray<Face*> faces = sel.targetFaces();
    ASSERT_EQ(faces.count, 1);
    EXPECT_EQ(faces[0], f);
    EXPECT_EQ(sel.targetEdges().count, 0);
    EXPECT_EQ(sel.targetVertices(false).count, 0);
    GrowArray<Vertex*> corners = sel.targetVertices(true);
    ASSERT_EQ(corners.count, 4);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(corners[k], f->corners[k].vertex);
}

TEST_F(Targets, ByModeWithNothingHighlighted)
{
    struct Case {
        int mode;
        int faces, edges, vertices, verticesWithFlag;
    };
    // Two faces of a selected in face mode give 6 corner vertices.
    const Case cases[] = {{2, 2, 0, 0, 6}, {0, 0, 0, 1, 1}, {1, 0, 1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sel.setSelectionMode(c.mode);
        if (c.mode == 2) {
            a->faces[0]->setSelected(true);
            a->faces[2]->setSelected(true);
        } else if (c.mode == 1) {
            a->edges[0]->setSelected(true);
        } else {
            a->vertices[0]->setSelected(true);
        }
        sel.notifySelectionChanged(true);
        hover(a, a->vertices[5], nullptr, nullptr);
        if (c.mode == 0)
            hover(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(sel.targetFaces().count, c.faces);
        EXPECT_EQ(sel.targetEdges().count, c.edges);
        EXPECT_EQ(sel.targetVertices(false).count, c.vertices);
        EXPECT_EQ(sel.targetVertices(true).count, c.verticesWithFlag);
        sel.deselectAll();
    }
}

TEST_F(Targets, FaceModeWithNothingAtAllTargetsNothing)
{
    sel.setSelectionMode(2);
    EXPECT_EQ(sel.targetFaces().count, 0);
    EXPECT_EQ(sel.targetShapes().count, 0);
    // The shell manipulator falls back to the active objects.
    EXPECT_EQ(sel.targetShapesOrAll().count, 2);
}

TEST_F(Targets, TargetShapesOrAllFallsBackToEveryVisibleUnlockedObject)
{
    b->setMode(ModeLocked, true);
    GrowArray<Shape*> all = sel.targetShapesOrAll();
    ASSERT_EQ(all.count, 1);
    EXPECT_EQ(all[0], a);
}

TEST_F(Targets, HighlightQueriesAndTheirGuards)
{
    ShapeInstance* instance = makeInstance(a, Point3D(0, 4, 0));
    scene.objects.addShape(instance);
    hover(instance, nullptr, nullptr, nullptr);
    EXPECT_EQ(sel.highlightedShape(), nullptr) << "only a plain shape";
    hover(a, a->vertices[1], nullptr, a->faces[0]);
    EXPECT_EQ(sel.highlightedShape(), a);
    EXPECT_EQ(sel.highlightedComponent(), a->vertices[1]);
    EXPECT_EQ(sel.highlightedTarget(), nullptr) << "object mode";

    Geometry* element = nullptr;
    Shape* shape = nullptr;
    sel.highlightedComponentAndShape(&element, &shape);
    EXPECT_EQ(element, a->vertices[1]);
    EXPECT_EQ(shape, a);
    sel.highlightEnabled = false;
    element = nullptr;
    sel.highlightedComponentAndShape(&element, &shape);
    EXPECT_EQ(element, nullptr);
    sel.highlightEnabled = true;

    sel.clearHighlight();
    EXPECT_EQ(sel.highlightedComponent(), nullptr);
    EXPECT_EQ(sel.highlightShape, nullptr);
    sel.highlightedComponentAndShape(&element, &shape);
    EXPECT_EQ(shape, a) << "nothing highlighted leaves the outputs alone";
}

TEST_F(Targets, AModeChangeForgetsTheHighlightedElementButNotItsShape)
{
    hover(a, nullptr, a->edges[0], nullptr);
    sel.setSelectionMode(2);
    EXPECT_EQ(sel.highlightEdge, nullptr);
    EXPECT_EQ(sel.highlightShape, a);
}

TEST(SelectionCenter, IsTheBoxCentreOfTheVerticesOrTheMeanPivot)
{
    SceneFixture scene;
    Shape* line = new Shape;
    for (float x : {0.0f, 1.0f, 4.0f})
        addVertex(*line, x, 0.0f, 0.0f);
    scene.objects.addShape(line);
    Shape* other = makeCubeShape(Point3D(2, 0, 0));
    scene.objects.addShape(other);

    EXPECT_FLOAT_EQ(scene.selection.selectionCenter().x, 0.0f) << "nothing selected";
    line->setSelected(true);
    other->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    EXPECT_FLOAT_EQ(scene.selection.selectionCenter().x, 1.0f) << "mean of the pivots (0 and 2)";
    other->setSelected(false);
    scene.selection.notifySelectionChanged(true);
    EXPECT_FLOAT_EQ(scene.selection.selectionCenter().x, 0.0f) << "the single object's pivot";

    scene.selection.setSelectionMode(0);
    for (Vertex* v : line->vertices)
        v->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    Point3D c = scene.selection.selectionCenter();
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    scene.objects.clearScene();
}

TEST(SelectionNormal, IsTheFaceNormalOfASelectedQuadElseUp)
{
    SceneFixture scene;
    Shape* quad = makeGridShape(1, 1);
    scene.objects.addShape(quad);
    Point3D up = scene.selection.selectionNormal();
    EXPECT_FLOAT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    EXPECT_FLOAT_EQ(up.z, 0.0f);

    scene.selection.setSelectionMode(2);
    quad->faces[0]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    Point3D n = scene.selection.selectionNormal();
    EXPECT_NEAR(n.x, 0.0f, 1e-6);
    EXPECT_NEAR(n.y, 0.0f, 1e-6);
    EXPECT_NEAR(n.z, 1.0f, 1e-6);
    scene.objects.clearScene();
}
