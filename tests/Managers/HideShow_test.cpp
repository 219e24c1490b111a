// Hide Selection and Show All through the dispatcher: objects and faces, the face under
// the pointer standing in for an empty selection, the refusals, and the levels following.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends command 11 to hide and command 12 to show everything again, then counts flags on the
// meshes. A test adds cubes, picks a selection mode, marks components or objects, tells the
// selection manager about it and only then runs the command. What a command touches depends on the
// mode: faces in face mode, whole shapes in object mode. After each test TearDown checks the mesh
// invariants of the shapes in the scene, so a command that leaves a mesh inconsistent fails even
// when the counts are right.
enum { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// Compared with the status line as a whole, so a change of wording in the command has to be made
// here too.
const char* const refusal = "You must select at least one object or face to hide";

class HideShow : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneSelectionManager& sel = scene.selection;

    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    std::vector<std::string> statusLines() const { return reportLines(scene.window); }
    // Adds up booleans, each hidden face counting as 1. It takes an InnerShape so that the mesh of
    // a display level can be counted like the shape itself.
    static int hiddenFaces(const InnerShape* s)
    {
        int n = 0;
        for (const Face* f : s->faces)
            n += f->isHidden();
        return n;
    }
    static int selectedFaces(const InnerShape* s)
    {
        int n = 0;
        for (const Face* f : s->faces)
            n += f->isSelected();
        return n;
    }
    void TearDown() override
    {
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "");
    }
};

} // namespace

TEST_F(HideShow, HidingFacesClearsTheWholeSelection)
{
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    sel.setSelectionMode(FaceMode);
    // Bottom and -y share an edge.
    a->faces[0]->setSelected(true);
    a->faces[2]->setSelected(true);
    b->faces[2]->setSelected(true);
    // The flags above were set on the faces directly, so the manager has to be told before a
    // command relies on its selection.
    sel.notifySelectionChanged(true);

    run(11);
    EXPECT_TRUE(a->faces[0]->isHidden() && a->faces[2]->isHidden() && b->faces[2]->isHidden());
    EXPECT_EQ(hiddenFaces(a) + hiddenFaces(b), 3);
    EXPECT_EQ(sel.selectedFaces.count, 0);
    // The selection lives in two places, the manager's list and the flags on the faces, and both
    // must be empty.
    EXPECT_EQ(selectedFaces(a) + selectedFaces(b), 0);
    // The edge between the two hidden faces of a is hidden with them, the others are not.
    int hiddenEdges = 0;
    // Two neighbouring faces have 4 + 4 - 1 = 7 edges between them. Six of these also border a
    // visible face and must stay, which leaves one.
    for (Edge* e : a->edges)
        hiddenEdges += e->isHidden();
    EXPECT_EQ(hiddenEdges, 1);
    EXPECT_TRUE(statusLines().empty());

    run(12);
    EXPECT_EQ(hiddenFaces(a) + hiddenFaces(b), 0);
    for (Edge* e : a->edges)
        EXPECT_FALSE(e->isHidden());
}

TEST_F(HideShow, TheFaceUnderThePointerStandsInForAnEmptySelection)
{
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(FaceMode);
    // Shape and face are set together, as the face alone does not say which shape it belongs to.
    // Nothing is selected, so the highlight is all the command has to go on.
    sel.highlightShape = cube;
    sel.highlightFace = cube->faces[4];
    run(11);
    EXPECT_TRUE(cube->faces[4]->isHidden());
    EXPECT_EQ(hiddenFaces(cube), 1);
}

TEST_F(HideShow, RefusedWithoutFacesOrObjects)
{
    const int modes[] = {VertexMode, EdgeMode, MultiMode, FaceMode, ObjectMode};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        // A fresh scene per mode keeps one mode's cube, selection and status line from reaching
        // the next.
        scene.reset();
        Shape* cube = add(makeCubeShape());
        sel.setSelectionMode(mode);
        // A selected vertex or edge is still not a face, so these modes are refused although
        // something is selected. Face mode runs with neither a selection nor a highlight.
        if (mode == VertexMode || mode == MultiMode)
            cube->vertices[0]->setSelected(true);
        if (mode == EdgeMode)
            cube->edges[0]->setSelected(true);
        if (mode == ObjectMode)
            sel.deselectAll();
        sel.notifySelectionChanged(true);
        run(11);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(statusLines().size(), 1u);
        EXPECT_EQ(statusLines()[0], refusal);
        EXPECT_EQ(hiddenFaces(cube), 0);
        EXPECT_FALSE(cube->isHidden());
    }
}

TEST_F(HideShow, ShowAllInAComponentModeOnlyTheSelectedObjectsFaces)
{
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    Shape* gone = add(makeCubeShape(Point3D(6, 0, 0)));
    gone->setHidden(true);
    a->faces[0]->setHidden(true);
    b->faces[0]->setHidden(true);
    a->propagateHidden();
    b->propagateHidden();
    // The object is selected before the switch to face mode and must remain selected through it;
    // the assertion below guards that, since the command reads this list.
    scene.selectObject(a);
    sel.setSelectionMode(FaceMode);
    ASSERT_EQ(sel.selectedObjects.count, 1);

    run(12);
    EXPECT_EQ(hiddenFaces(a), 0);
    EXPECT_EQ(hiddenFaces(b), 1) << "not among the selected objects";
    EXPECT_TRUE(gone->isHidden()) << "objects stay hidden outside object mode";
    EXPECT_EQ(sel.selectionMode, FaceMode);
}

TEST_F(HideShow, ShowAllInObjectModeUnhidesEverythingLockedIncluded)
{
    Shape* a = add(makeCubeShape());
    Shape* locked = add(makeCubeShape(Point3D(3, 0, 0)));
    // The shape is hidden in two ways, through one face and as a whole, and is locked as well.
    // Showing it has to undo both kinds of hiding.
    locked->faces[2]->setHidden(true);
    locked->propagateHidden();
    locked->setHidden(true);
    locked->setMode(ModeLocked, true);
    scene.selectObject(a);
    // Here the command hides the shape itself and drops it from the selected objects.
    run(11);
    ASSERT_TRUE(a->isHidden());
    EXPECT_EQ(sel.selectedObjects.count, 0);

    run(12);
    EXPECT_FALSE(a->isHidden());
    EXPECT_FALSE(locked->isHidden());
    EXPECT_EQ(hiddenFaces(locked), 0);
    for (Vertex* v : locked->vertices)
        EXPECT_FALSE(v->isHidden());
    EXPECT_EQ(sel.selectedObjects.count, 0) << "showing changes no selection";
}

// The levels follow: a cube shown at level 2 draws none of a hidden face's 16 children.
TEST_F(HideShow, HiddenFacesReachTheLevels)
{
    Shape* cube = add(makeCubeShape());
    cube->setDisplayLevel(2);
    // Makes sure level 2 exists before its mesh is used. Each level splits a face into four, so
    // one face becomes 4 and then 16.
    ASSERT_EQ(cube->highestLevel(), 2);
    sel.setSelectionMode(FaceMode);
    cube->faces[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    run(11);
    EXPECT_EQ(hiddenFaces(cube->levelMesh(2)), 16);
    run(12);
    EXPECT_EQ(hiddenFaces(cube->levelMesh(2)), 0);
}
