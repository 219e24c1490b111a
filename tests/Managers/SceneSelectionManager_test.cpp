// The selection model: mode changes, the lists rebuilt from the bits in selection order,
// the vertices of the selection, multi mode and the drag styles.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Selection : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneSelectionManager& sel = scene.selection;

    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    void TearDown() override { scene.objects.clearScene(); }
};

} // namespace

TEST_F(Selection, SwitchingModesActivatesVisibleUnlockedObjectsOnly)
{
    Shape* visible = add(makeCubeShape());
    Shape* hidden = add(makeCubeShape());
    Shape* locked = add(makeCubeShape());
    Shape* elementLocked = add(makeCubeShape());
    hidden->setHidden(true);
    locked->setMode(ModeLocked, true);
    elementLocked->setFlag2(GeomLocked, true);

    for (int mode : {2, 1, 0, 3}) {
        SCOPED_TRACE(mode);
        sel.setSelectionMode(4);
        sel.deselectAll();
        EXPECT_EQ(sel.setSelectionMode(mode), mode);
        ASSERT_EQ(sel.selectedObjects.count, 1);
        EXPECT_EQ(sel.selectedObjects[0], visible);
        EXPECT_FALSE(hidden->isSelected());
        EXPECT_FALSE(locked->isSelected());
        EXPECT_EQ(sel.editableShapes.count, 0);
        EXPECT_EQ(sel.selectedFaces.count + sel.selectedEdges.count + sel.selectedVertices.count, 0);
    }
}

TEST_F(Selection, AModeChangeDropsTheComponentSelection)
{
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(2);
    cube->faces[0]->setSelected(true);
    cube->faces[3]->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedFaces.count, 2);
    ASSERT_EQ(sel.editableShapes.count, 1);

    EXPECT_EQ(sel.setSelectionMode(1), 1);
    EXPECT_EQ(sel.selectedEdges.count, 0);
    EXPECT_EQ(sel.selectedFaces.count, 0);
    EXPECT_EQ(sel.selectedVertices.count, 0);
    EXPECT_EQ(sel.editableShapes.count, 0);
    EXPECT_FALSE(cube->faces[0]->isSelected());
    EXPECT_EQ(sel.selectedObjects.count, 1) << "the object stays active";
    EXPECT_EQ(sel.setSelectionMode(4), 4);
    EXPECT_TRUE(cube->isSelected()) << "the active object comes back selected";
}

TEST_F(Selection, WithoutObjectsComponentModesEndInObjectModeAndMultiStays)
{
    for (int mode : {0, 1, 2})
        EXPECT_EQ(sel.setSelectionMode(mode), 4) << mode;
    EXPECT_EQ(sel.setSelectionMode(3), 3);
    EXPECT_EQ(sel.selectionMode, 3);
}

TEST_F(Selection, MultiModeFollowsWhatIsSelectedAndComesBackWhenEmpty)
{
    Shape* cube = add(makeCubeShape());
    ASSERT_EQ(sel.setSelectionMode(3), 3);
    cube->edges[2]->setSelected(true);
    sel.notifySelectionChanged(true);
    EXPECT_EQ(sel.selectionMode, 1);
    ASSERT_EQ(sel.selectedEdges.count, 1);
    EXPECT_EQ(sel.selectedVertices.count, 2);

    // Edges and faces together: edge mode wins. (Faces are only read in multi mode.)
    sel.selectionMode = 3;
    cube->faces[1]->setSelected(true);
    sel.notifySelectionChanged(true);
    EXPECT_EQ(sel.selectionMode, 1);

    sel.deselectAll();
    EXPECT_EQ(sel.selectionMode, 3);
    EXPECT_EQ(sel.selectedEdges.count, 0);
}

TEST_F(Selection, ObjectsKeepTheOrderTheyWereSelectedIn)
{
    Shape* r = add(makeCubeShape());
    Shape* p = add(makeCubeShape());
    Shape* q = add(makeCubeShape());
    for (Shape* s : {p, q, r}) {
        s->setSelected(true);
        sel.notifySelectionChanged(true);
    }
    ASSERT_EQ(sel.selectedObjects.count, 3);
    EXPECT_EQ(sel.selectedObjects[0], p);
    EXPECT_EQ(sel.selectedObjects[1], q);
    EXPECT_EQ(sel.selectedObjects[2], r);
    q->setSelected(false);
    sel.notifySelectionChanged(true);
    q->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedObjects.count, 3);
    EXPECT_EQ(sel.selectedObjects[0], p);
    EXPECT_EQ(sel.selectedObjects[1], r);
    EXPECT_EQ(sel.selectedObjects[2], q);
    EXPECT_EQ(sel.editableShapes.count, 3);
    EXPECT_EQ(sel.editableShapes[2], q);
    // Object mode lists every vertex of the selected objects.
    EXPECT_EQ(sel.selectedVertices.count, 24);
}

TEST_F(Selection, ComponentsKeepTheOrderTheyWereSelectedIn)
{
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(2);
    Face* f[6];
    for (int i = 0; i < 6; i++)
        f[i] = cube->faces[i];
    for (int i : {4, 1, 2}) {
        f[i]->setSelected(true);
        sel.notifySelectionChanged(true);
    }
    f[1]->setSelected(false);
    f[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedFaces.count, 3);
    EXPECT_EQ(sel.selectedFaces[0], f[4]);
    EXPECT_EQ(sel.selectedFaces[1], f[2]);
    EXPECT_EQ(sel.selectedFaces[2], f[0]);
}

TEST_F(Selection, FaceModeListsEveryCornerOnceHolesTooWithWeightOne)
{
    Shape* grid = add(makeHoledGridShape());
    for (Vertex* v : grid->vertices)
        v->weight = 0.25f;
    sel.setSelectionMode(2);
    grid->faces[0]->setSelected(true);
    grid->faces[1]->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedVertices.count, 10);
    std::set<Vertex*> distinct(sel.selectedVertices.begin(), sel.selectedVertices.end());
    EXPECT_EQ(distinct.size(), 10u);
    for (Vertex* v : sel.selectedVertices)
        EXPECT_EQ(v->weight, 1.0f);
    EXPECT_TRUE(sel.hasSelectedVertices());

    grid->faces[0]->setSelected(false);
    sel.notifySelectionChanged(true);
    EXPECT_EQ(sel.selectedVertices.count, 4) << "the hole's corners go with their face";
}

TEST_F(Selection, ALockedElementOrObjectLosesItsSelection)
{
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape());
    a->setSelected(true);
    b->setSelected(true);
    b->setMode(ModeLocked, true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedObjects.count, 1);
    EXPECT_EQ(sel.selectedObjects[0], a);
    EXPECT_FALSE(b->isSelected());
}

TEST_F(Selection, DeselectAllKeepsTheActiveObjectsInAComponentMode)
{
    Shape* cube = add(makeCubeShape());
    sel.setSelectionMode(0);
    cube->vertices[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(sel.selectedVertices.count, 1);
    sel.deselectAll();
    EXPECT_EQ(sel.selectedVertices.count, 0);
    EXPECT_FALSE(cube->vertices[0]->isSelected());
    EXPECT_EQ(sel.selectedObjects.count, 1);
    EXPECT_TRUE(sel.needsRedraw());
}

TEST_F(Selection, AskingForTheCurrentDragStyleSwapsBackAndForth)
{
    struct Step {
        int ask, style, previous;
    };
    // Starts at 1 with 0 before it.
    const Step steps[] = {{2, 2, 1}, {2, 1, 2}, {2, 2, 1}, {0, 0, 2}, {0, 2, 0}};
    for (const Step& s : steps) {
        sel.setDragSelectionStyle(s.ask);
        EXPECT_EQ(sel.dragSelectionStyle, s.style) << s.ask;
        EXPECT_EQ(sel.previousDragSelectionStyle, s.previous) << s.ask;
    }
    // Both equal: 0 becomes 1, anything else 0.
    sel.dragSelectionStyle = sel.previousDragSelectionStyle = 0;
    sel.setDragSelectionStyle(0);
    EXPECT_EQ(sel.dragSelectionStyle, 1);
    EXPECT_EQ(sel.previousDragSelectionStyle, 0);
    sel.dragSelectionStyle = sel.previousDragSelectionStyle = 2;
    sel.setDragSelectionStyle(2);
    EXPECT_EQ(sel.dragSelectionStyle, 0);
    EXPECT_EQ(sel.previousDragSelectionStyle, 2);
}

TEST_F(Selection, GroupTypesMapToModes)
{
    const int types[] = {0, 1, 2, 3, 4, -1, 7};
    const int modes[] = {0, 1, 2, 4, -1, -1, -1};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(SceneSelectionManager::selectionModeForGroupType(types[i]), modes[i]) << types[i];
}

TEST_F(Selection, StartUpSwitchesSoftSelectionOff)
{
    sel.softSelectionEnabled = true;
    sel.startUp();
    EXPECT_FALSE(sel.softSelectionEnabled);
    EXPECT_EQ(sel.dragSelectionStyle, 1);
    EXPECT_EQ(SceneSelectionManager::highlightRadius, 30);
    EXPECT_TRUE(SceneSelectionManager::showHighlighting);
}
