// The symmetry commands (Calculate, Toggle, Restore) and the commands on the objects
// outside the selection (ghost, wireframe, Hide Unselected), run through the dispatcher.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/OptionsValue.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

#include "support/BinarySceneBytes.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

enum { VertexMode = 0, EdgeMode = 1, FaceMode = 2, ObjectMode = 4 };

class SymmetryCommands : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneSelectionManager& sel = scene.selection;

    void SetUp() override { scene.application.buildPreferences(); }
    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    // Two unit quads from x = 0 to 2 with the pivot at px.
    Shape* addStrip(float px)
    {
        Shape* s = makeGridShape(2, 1);
        s->setPivotPosition(Point3D(px, 0.5f, 0));
        return add(s);
    }
    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    // A cube made symmetric across x = 0 (its partner links set), then symmetry turned off.
    Shape* addCubeWithSymmetryTurnedOff()
    {
        Shape* cube = add(makeCubeShape());
        scene.selectObject(cube);
        run(40); // across x = 0
        EXPECT_TRUE(cube->isSymmetryOn());
        run(259);
        EXPECT_FALSE(cube->isSymmetryOn());
        return cube;
    }
    // Every partner link names an element of the same shape.
    static void expectPartnersInside(Shape* cube)
    {
        for (const Vertex* v : cube->vertices)
            EXPECT_TRUE(!v->partner || cube->vertices.contains(v->partner));
        for (const Face* f : cube->faces)
            EXPECT_TRUE(!f->partner || cube->faces.contains(f->partner));
    }
    // Deletes the top, the +y and the -x faces: the vertex at (-0.5, 0.5, 0.5) goes with them,
    // and its partner at x = +0.5 stays.
    void deleteTopFrontAndLeftFaces(Shape* cube)
    {
        sel.setSelectionMode(FaceMode);
        sel.deselectAll();
        for (int i : {1, 3, 4})
            cube->faces[i]->setSelected(true);
        sel.notifySelectionChanged(true);
        run(10);
        EXPECT_EQ(cube->vertices.count, 7);
    }
    std::vector<std::string> statusLines() const { return reportLines(scene.window); }
    static Vertex* vertexAt(Shape* s, float x, float y)
    {
        for (Vertex* v : s->vertices)
            if (v->x == x && v->y == y)
                return v;
        return nullptr;
    }
    static int count(Shape* s, bool (*test)(const Face*))
    {
        int n = 0;
        for (Face* f : s->faces)
            n += test(f);
        return n;
    }
    void TearDown() override
    {
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "");
        freePreferenceTree(scene.application);
    }
};

bool hiddenFace(const Face* f) { return f->isHidden(); }

} // namespace

// One selected edge is the seam; two edges fall back to the plane of "Symmetry Axis"
// (local X through the pivot, here x = 0, where only the left column has partners).
TEST_F(SymmetryCommands, CalculateAcrossOneEdgeOrThePlane)
{
    for (int edges : {1, 2}) {
        SCOPED_TRACE(edges);
        scene.reset();
        Shape* strip = addStrip(0.0f);
        sel.setSelectionMode(EdgeMode);
        Vertex* left = vertexAt(strip, 0, 0);
        Vertex* right = vertexAt(strip, 2, 0);
        int picked = 0;
        for (Edge* e : strip->edges)
            if (e->end1->x == 1.0f && e->end2->x == 1.0f && picked < 1) {
                e->setSelected(true);
                picked++;
            }
        if (edges == 2)
            for (Edge* e : strip->edges)
                if (e->end1->x == 0.0f && e->end2->x == 0.0f)
                    e->setSelected(true);
        sel.notifySelectionChanged(true);
        ASSERT_EQ(sel.selectedEdges.count, edges);

        run(40);
        EXPECT_TRUE(strip->isSymmetryOn());
        if (edges == 1) {
            EXPECT_EQ(left->partner, right);
            EXPECT_NEAR(strip->mirrorPlane().point.x, 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(left->partner, left) << "on the plane x = 0";
            EXPECT_EQ(right->partner, nullptr);
            EXPECT_NEAR(strip->mirrorPlane().point.x, 0.0f, 1e-5f);
        }
    }
}

TEST_F(SymmetryCommands, CalculateInObjectModePairsEveryVertex)
{
    Shape* cube = add(makeCubeShape(Point3D(0, 0, 0), 0.5f));
    scene.selectObject(cube);
    run(40);
    for (Vertex* v : cube->vertices) {
        ASSERT_NE(v->partner, nullptr);
        EXPECT_FLOAT_EQ(v->partner->x, -v->x);
    }
}

// A preference file may hold any axis and tolerance: outside 0-2 the axis is X, a
// tolerance that is negative or not finite is 0.
TEST_F(SymmetryCommands, OddSymmetryOptionsFallBack)
{
    struct Case {
        int axis;
        float tolerance;
        float partnerOfLeftX;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {7, 0.002f, 2.0f}, {-1, 0.002f, 2.0f}, {0, nan, 2.0f}, {0, -1.0f, 2.0f},
        // Taken as it is; the pairing decides what it makes of it (not checked here).
        {0, 1e30f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        SCOPED_TRACE(c.tolerance);
        scene.reset();
        scene.application.getOption(230, "Symmetry Axis")->setChoiceIndex(c.axis);
        scene.application.getOption(230, "Tolerance")->setFloat(c.tolerance);
        Shape* strip = addStrip(1.0f);
        scene.selectObject(strip);
        run(40);
        EXPECT_TRUE(strip->isSymmetryOn());
        if (c.partnerOfLeftX < 0.0f)
            continue;
        Vertex* left = vertexAt(strip, 0, 0);
        ASSERT_NE(left->partner, nullptr);
        EXPECT_FLOAT_EQ(left->partner->x, c.partnerOfLeftX);
        EXPECT_NEAR(strip->mirrorPlane().normal.x, 1.0f, 1e-6f);
    }
    scene.application.getOption(230, "Symmetry Axis")->setChoiceIndex(0);
    scene.application.getOption(230, "Tolerance")->setFloat(0.002f);
}

TEST_F(SymmetryCommands, ToggleWithNothingEditable)
{
    Shape* set = addStrip(1.0f);
    scene.selectObject(set);
    run(40);
    ASSERT_TRUE(set->isSymmetryOn() && set->hasSymmetryPartners());
    Shape* freshOff = addStrip(1.0f);
    Shape* freshOn = addStrip(1.0f);
    freshOn->setSymmetryMode(true);
    Shape* hidden = addStrip(1.0f);
    hidden->setHidden(true);
    sel.setSelectionMode(ObjectMode);
    sel.deselectAll();
    ASSERT_EQ(sel.editableShapes.count, 0);

    run(259);
    EXPECT_FALSE(set->isSymmetryOn());
    // Without partners a shape ends on, whatever it was.
    EXPECT_TRUE(freshOff->isSymmetryOn());
    EXPECT_TRUE(freshOn->isSymmetryOn());
    EXPECT_TRUE(freshOff->hasSymmetryPartners());
    EXPECT_FALSE(hidden->isSymmetryOn());
    EXPECT_TRUE(statusLines().empty());
}

// Links are not kept while symmetry is off, so after a delete some name vertices and faces
// the cube no longer holds. Switching symmetry back on pairs afresh: Triangulate then lays
// no mirror triangle on what the delete took.
TEST_F(SymmetryCommands, ToggleOnAfterADeleteMadeWithSymmetryOffPairsOnlyWhatIsLeft)
{
    Shape* cube = addCubeWithSymmetryTurnedOff();
    deleteTopFrontAndLeftFaces(cube);
    ASSERT_EQ(cube->faces.count, 3);

    sel.setSelectionMode(ObjectMode);
    scene.selectObject(cube);
    run(259);
    ASSERT_TRUE(cube->isSymmetryOn());
    expectPartnersInside(cube);

    sel.setSelectionMode(FaceMode);
    sel.deselectAll();
    for (Face* f : cube->faces)
        f->setSelected(true);
    sel.notifySelectionChanged(true);
    run(46);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    for (const Face* f : cube->faces)
        for (const FaceCorner& c : f->corners)
            EXPECT_TRUE(cube->vertices.contains(c.vertex));
}

// The same delete, its record then dropped from the history (which gives the removed vertex
// back to its pool), and Restore Symmetry with symmetry still off: the links that name what
// the delete took are paired afresh first, neither read by the move record nor mirrored
// onto (soak seed 31 x 2,000, after step 1,991).
TEST_F(SymmetryCommands, RestoreAfterADeleteMadeWithSymmetryOffPairsOnlyWhatIsLeft)
{
    Shape* cube = addCubeWithSymmetryTurnedOff();
    deleteTopFrontAndLeftFaces(cube);
    scene.commands.clearUndoHistory();
    sel.setSelectionMode(ObjectMode);
    scene.selectObject(cube);

    run(163);
    EXPECT_FALSE(cube->isSymmetryOn());
    expectPartnersInside(cube);
    for (const Vertex* v : cube->vertices)
        if (v->partner) {
            EXPECT_NEAR(v->x, -v->partner->x, 1e-6f);
            EXPECT_NEAR(v->y, v->partner->y, 1e-6f);
            EXPECT_NEAR(v->z, v->partner->z, 1e-6f);
        }
}

// Links are not kept while symmetry is off: after a delete made with it off, the vertex at
// (+0.5, 0.5, 0.5) still names its partner, which the delete took. Restore Symmetry with
// symmetry off works from links to what the cube holds: that vertex, moved off its mirror
// image, has none left and stays, and nothing outside the cube is moved or read. With a
// history of one step the delete's record goes as Restore records its move, and what the
// delete took goes back to the pools.
TEST_F(SymmetryCommands, RestoreWithSymmetryOffAfterADeleteWorksFromWhatIsLeft)
{
    for (int history : {10, 1}) {
        SCOPED_TRACE(history == 1 ? "history of one step" : "the usual history");
        scene.reset();
        UndoManager::maxUndoLevel = history;
        Shape* cube = addCubeWithSymmetryTurnedOff();
        Vertex* kept = nullptr;
        for (Vertex* v : cube->vertices)
            if (v->x > 0 && v->y > 0 && v->z > 0)
                kept = v;
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(kept->partner, nullptr);
        kept->x = 0.7f;
        cube->refresh(true, true, -1);
        // kept's partner at (-0.5, 0.5, 0.5) goes with the faces.
        deleteTopFrontAndLeftFaces(cube);
        ASSERT_FALSE(cube->vertices.contains(kept->partner));

        sel.setSelectionMode(ObjectMode);
        scene.selectObject(cube);
        run(163);
        EXPECT_FALSE(cube->isSymmetryOn());
        EXPECT_EQ(checkMeshInvariants(*cube), "");
        EXPECT_FLOAT_EQ(kept->x, 0.7f);
        for (const Vertex* v : cube->vertices) {
            if (!v->partner)
                continue;
            EXPECT_TRUE(cube->vertices.contains(v->partner));
            EXPECT_NEAR(v->x, -v->partner->x, 1e-5f);
            EXPECT_NEAR(v->y, v->partner->y, 1e-5f);
        }
        for (const Face* f : cube->faces)
            EXPECT_TRUE(!f->partner || cube->faces.contains(f->partner));
        scene.commands.undo();
        EXPECT_FLOAT_EQ(kept->x, 0.7f);
        EXPECT_EQ(checkMeshInvariants(*cube), "");
    }
}

// Saving reads the links too: with symmetry off after a delete whose record is gone (what
// it took is back in the pools), the scene is written from links paired afresh, and read
// back every link names an element of the cube.
TEST_F(SymmetryCommands, SavingWithSymmetryOffAfterADeleteWritesOnlyLinksThatStand)
{
    Shape* cube = addCubeWithSymmetryTurnedOff();
    deleteTopFrontAndLeftFaces(cube);
    scene.commands.clearUndoHistory();
    sel.setSelectionMode(ObjectMode);

    const std::string bytes = binarySceneBytes(scene);
    expectPartnersInside(cube);
    DispatchScene other;
    ASSERT_FALSE(loadBinary(other, bytes).failed());
    ASSERT_EQ(other.objects.objects.count, 1);
    const Shape* back = other.objects.objects[0];
    EXPECT_EQ(checkMeshInvariants(*back), "");
    EXPECT_FALSE(back->isSymmetryOn());
    int linked = 0;
    for (const Vertex* v : back->vertices) {
        linked += v->partner != nullptr;
        EXPECT_TRUE(!v->partner || back->vertices.contains(v->partner));
    }
    EXPECT_GT(linked, 0);
}

TEST_F(SymmetryCommands, RestoreOnEveryVertexIsUndone)
{
    Shape* strip = addStrip(1.0f);
    scene.selectObject(strip);
    run(40);
    sel.deselectAll();
    Vertex* left = vertexAt(strip, 0, 0);
    Vertex* right = vertexAt(strip, 2, 0);
    left->set(-0.2f, 0.1f, 0.0f);
    strip->refresh(true, true, -1);

    run(163);
    EXPECT_NEAR(left->x, -0.1f, 1e-6f);
    EXPECT_NEAR(right->x, 2.1f, 1e-6f);
    EXPECT_NEAR(left->y, right->y, 1e-6f);

    scene.commands.undo();
    EXPECT_NEAR(left->x, -0.2f, 1e-6f);
    EXPECT_NEAR(left->y, 0.1f, 1e-6f);
    EXPECT_NEAR(right->x, 2.0f, 1e-6f);
    EXPECT_NEAR(right->y, 0.0f, 1e-6f);
}

// Each shape is made symmetric about its own plane: a second shape's vertices in the list
// are not moved by the first one's mirror.
TEST_F(SymmetryCommands, RestoreKeepsEveryShapeToItsOwnPlane)
{
    Shape* a = addStrip(1.0f);
    Shape* b = add(makeGridShape(2, 1));
    for (Vertex* v : b->vertices)
        v->y += 5.0f;
    b->setPivotPosition(Point3D(1.0f, 5.5f, 0));
    b->refresh(true, true, -1);
    sel.setSelectionMode(ObjectMode);
    for (Shape* s : {a, b})
        s->setSelected(true);
    sel.notifySelectionChanged(true);
    run(40);
    vertexAt(a, 0, 0)->x = -0.2f;
    vertexAt(b, 2, 5)->x = 2.4f;
    run(163);
    for (Shape* s : {a, b})
        for (Vertex* v : s->vertices) {
            ASSERT_NE(v->partner, nullptr);
            EXPECT_NEAR(v->x + v->partner->x, 2.0f, 1e-5f);
            EXPECT_NEAR(v->y, v->partner->y, 1e-5f);
        }
}

TEST_F(SymmetryCommands, HideUnselectedFacesOnlyWhereFacesAreSelected)
{
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    sel.setSelectionMode(FaceMode);
    ASSERT_EQ(sel.selectedObjects.count, 2) << "both active";
    a->faces[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    run(13);
    EXPECT_EQ(count(a, hiddenFace), 5);
    EXPECT_FALSE(a->faces[0]->isHidden());
    EXPECT_EQ(count(b, hiddenFace), 0);
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(SymmetryCommands, HideUnselectedObjects)
{
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    Shape* locked = add(makeCubeShape(Point3D(6, 0, 0)));
    locked->setMode(ModeLocked, true);
    scene.selectObject(a);
    run(13);
    EXPECT_FALSE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(locked->isHidden());
}

// The three refusals: the message exactly, and nothing changed.
TEST_F(SymmetryCommands, RefusalsChangeNothing)
{
    struct Case {
        int mode;
        int command;
        const char* message;
    };
    const Case cases[] = {
        {FaceMode, 13, "You must select at least one face to hide unselected faces"},
        {EdgeMode, 13, "You must select at least one face or object to hide unselected"},
        {VertexMode, 13, "You must select at least one face or object to hide unselected"},
        {ObjectMode, 40, "You must select at least one object or edge to calculate symmetry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        scene.reset();
        Shape* cube = add(makeCubeShape());
        sel.setSelectionMode(c.mode);
        sel.deselectAll();
        if (c.mode != ObjectMode)
            cube->edges[0]->setSelected(c.mode == EdgeMode);
        sel.notifySelectionChanged(true);
        run(c.command);
        ASSERT_EQ(statusLines().size(), 1u);
        EXPECT_EQ(statusLines()[0], c.message);
        EXPECT_EQ(count(cube, hiddenFace), 0);
        EXPECT_FALSE(cube->isHidden());
        EXPECT_FALSE(cube->isSymmetryOn());
    }
    scene.reset();
    run(259);
    ASSERT_EQ(statusLines().size(), 1u);
    EXPECT_EQ(statusLines()[0], "There are no shapes in the scene to toggle symmetry");
}

TEST_F(SymmetryCommands, GhostAndWireframeLeaveSelectedHiddenAndLockedObjects)
{
    for (int command : {84, 301}) {
        SCOPED_TRACE(command);
        scene.reset();
        Shape* selected = add(makeCubeShape());
        Shape* plain = add(makeCubeShape(Point3D(3, 0, 0)));
        Shape* hidden = add(makeCubeShape(Point3D(6, 0, 0)));
        Shape* locked = add(makeCubeShape(Point3D(9, 0, 0)));
        hidden->setHidden(true);
        locked->setMode(ModeLocked, true);
        scene.selectObject(selected);
        const int before = selected->shadingMode();
        run(command);
        EXPECT_EQ(plain->shadingMode(), command == 84 ? 4 : 3);
        EXPECT_EQ(plain->previousShadingMode(), before);
        EXPECT_EQ(selected->shadingMode(), before);
        EXPECT_EQ(hidden->shadingMode(), before);
        EXPECT_EQ(locked->shadingMode(), before);
    }
}
