// Selections by a property, through the dispatcher: Select Special Geometry with every
// kind of count and any "Type" a preference file may hold, the creased edges, the UV
// seams and the faces of the same material.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

enum { VertexMode = 0, EdgeMode = 1, FaceMode = 2, ObjectMode = 4 };

// A quad and a pentagon sharing the edge x = 1: vertices (1,0) and (1,1) have three edges,
// the others two; the shared edge has two faces, the seven others one.
Shape* makeQuadAndPentagon()
{
    Shape* s = new Shape;
    Vertex* a = addVertex(*s, 0, 0, 0);
    Vertex* b = addVertex(*s, 1, 0, 0);
    Vertex* c = addVertex(*s, 1, 1, 0);
    Vertex* d = addVertex(*s, 0, 1, 0);
    Vertex* e = addVertex(*s, 2, 0, 0);
    Vertex* f = addVertex(*s, 2.5f, 0.5f, 0);
    Vertex* g = addVertex(*s, 2, 1, 0);
    addFace(*s, {a, b, c, d});
    addFace(*s, {b, e, f, g, c});
    s->finishTopology();
    s->refresh(true, true, -1);
    return s;
}

class PropertySelection : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneSelectionManager& sel = scene.selection;
    int savedType = SceneSelectionManager::specialSelectType;
    int savedAmount = SceneSelectionManager::specialSelectAmount;

    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    std::vector<std::string> statusLines() const { return reportLines(scene.window); }
    void special(int type, int amount)
    {
        SceneSelectionManager::specialSelectType = type;
        SceneSelectionManager::specialSelectAmount = amount;
        run(43);
    }
    // Every selected component of the mode's kind in the shape, as addresses.
    static std::set<const void*> selectedOf(Shape* s)
    {
        std::set<const void*> out;
        for (Vertex* v : s->vertices)
            if (v->isSelected())
                out.insert(v);
        for (Edge* e : s->edges)
            if (e->isSelected())
                out.insert(e);
        for (Face* f : s->faces)
            if (f->isSelected())
                out.insert(f);
        return out;
    }
    void TearDown() override
    {
        SceneSelectionManager::specialSelectType = savedType;
        SceneSelectionManager::specialSelectAmount = savedAmount;
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "");
    }
};

} // namespace

TEST_F(PropertySelection, CountsSwitchModeAndReplaceTheSelection)
{
    struct Case {
        int type, amount, mode;
        int selected;
    };
    const Case cases[] = {
        {3, 4, FaceMode, 1},    // sides > 4: the pentagon
        {0, 4, FaceMode, 1},    // sides = 4: the quad
        {1, 4, FaceMode, 1},    // sides != 4
        {4, 3, VertexMode, 2},  // edges = 3
        {6, 3, VertexMode, 5},  // edges < 3
        {10, 2, EdgeMode, 7},   // faces < 2: the open border
        {8, 2, EdgeMode, 1},    // faces = 2
        {11, 0, EdgeMode, 8},   // faces > 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        scene.reset();
        Shape* shape = add(makeQuadAndPentagon());
        Shape* cube = add(makeCubeShape(Point3D(5, 0, 0)));
        sel.setSelectionMode(FaceMode);
        cube->faces[0]->setSelected(true);
        sel.notifySelectionChanged(true);
        sel.setSelectionMode(ObjectMode);
        sel.deselectAll();

        special(c.type, c.amount);
        EXPECT_EQ(sel.selectionMode, c.mode);
        EXPECT_EQ(int(selectedOf(shape).size()), c.selected);
        EXPECT_TRUE(shape->isSelected());
        if (c.type == 3) {
            EXPECT_TRUE(shape->faces[1]->isSelected()) << "the pentagon";
            EXPECT_TRUE(selectedOf(cube).empty()) << "a cube has no pentagon";
        }
    }
}

// Nothing found, and any type outside 0-11 a preference file may hold (or an amount no
// count can be less than): the selection and the mode stay.
TEST_F(PropertySelection, NothingFoundKeepsSelectionAndMode)
{
    struct Case {
        int type, amount;
    };
    const Case cases[] = {{0, 7}, {2, -1}, {12, 4}, {-1, 4}, {-5, 4}, {20, 4}, {1000, 4}, {-4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        scene.reset();
        Shape* shape = add(makeQuadAndPentagon());
        sel.setSelectionMode(EdgeMode);
        shape->edges[0]->setSelected(true);
        sel.notifySelectionChanged(true);
        special(c.type, c.amount);
        EXPECT_EQ(sel.selectionMode, EdgeMode);
        ASSERT_EQ(sel.selectedEdges.count, 1);
        EXPECT_EQ(sel.selectedEdges[0], shape->edges[0]);
    }
}

TEST_F(PropertySelection, HiddenAndLockedObjectsAreNeverSearched)
{
    Shape* hidden = add(makeQuadAndPentagon());
    Shape* locked = add(makeQuadAndPentagon());
    add(makeCubeShape(Point3D(5, 0, 0)));
    hidden->setHidden(true);
    locked->setMode(ModeLocked, true);
    sel.setSelectionMode(ObjectMode);
    special(3, 4);
    EXPECT_EQ(sel.selectionMode, ObjectMode);
    EXPECT_TRUE(selectedOf(hidden).empty());
    EXPECT_TRUE(selectedOf(locked).empty());
}

TEST_F(PropertySelection, CreasedEdgesAndSeams)
{
    struct Case {
        int command;
        void (*mark)(Edge*);
    };
    const Case cases[] = {
        {298, [](Edge* e) { e->setCreased(true); }},
        {299, [](Edge* e) { e->setSeam(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // From face mode: the flagged edges alone.
        scene.reset();
        Shape* cube = add(makeCubeShape());
        c.mark(cube->edges[1]);
        c.mark(cube->edges[5]);
        sel.setSelectionMode(FaceMode);
        cube->faces[0]->setSelected(true);
        sel.notifySelectionChanged(true);
        run(c.command);
        EXPECT_EQ(sel.selectionMode, EdgeMode);
        EXPECT_EQ(selectedOf(cube), (std::set<const void*>{cube->edges[1], cube->edges[5]}));

        // Already in edge mode: added to what was selected.
        sel.deselectAll();
        cube->edges[3]->setSelected(true);
        sel.notifySelectionChanged(true);
        run(c.command);
        EXPECT_EQ(selectedOf(cube), (std::set<const void*>{cube->edges[1], cube->edges[3], cube->edges[5]}));
        EXPECT_EQ(sel.selectedEdges.count, 3);
    }
    // Nothing flagged: nothing changes, not even the mode.
    scene.reset();
    add(makeCubeShape());
    sel.setSelectionMode(FaceMode);
    run(298);
    EXPECT_EQ(sel.selectionMode, FaceMode);
}

TEST_F(PropertySelection, SameMaterial)
{
    Material* first = new Material(1, 0, 0, 1);
    Material* second = new Material(0, 1, 0, 1);
    scene.objects.addMaterial(first, true);
    scene.objects.addMaterial(second, true);
    Shape* shape = add(makeQuadAndPentagon());
    Shape* cube = add(makeCubeShape(Point3D(5, 0, 0)));
    shape->faces[0]->material = first;
    shape->faces[1]->material = second;
    cube->faces[3]->material = first;
    sel.setSelectionMode(FaceMode);
    ASSERT_EQ(sel.selectedObjects.count, 2);

    run(297);
    ASSERT_EQ(statusLines().size(), 1u);
    EXPECT_EQ(statusLines()[0], "You must select at least one face to select all with same material");
    EXPECT_EQ(sel.selectedFaces.count, 0);

    shape->faces[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    run(297);
    EXPECT_EQ(selectedOf(shape), (std::set<const void*>{shape->faces[0]}));
    EXPECT_EQ(selectedOf(cube), (std::set<const void*>{cube->faces[3]}));

    // The material window's form, with both materials.
    GrowArray<Material*> both;
    both.append(first);
    both.append(second);
    sel.selectFacesWithMaterials(both);
    EXPECT_EQ(selectedOf(shape).size(), 2u);
    EXPECT_EQ(sel.selectedFaces.count, 3);
}
