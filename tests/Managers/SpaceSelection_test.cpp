// The selection in model space and in UV space: the saved selection of each space, the
// synchronisation of the selected bits through the texture proxies, and the queries that
// answer the selection as seen from either space.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/PointAssertions.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

enum { VertexMode = 0, EdgeMode = 1, FaceMode = 2, ObjectMode = 4 };

GrowArray<Shape*> listOf(std::initializer_list<Shape*> shapes)
{
    GrowArray<Shape*> list;
    for (Shape* s : shapes)
        list.append(s);
    return list;
}

template <class T>
std::set<const void*> asSet(const GrowArray<T*>& list)
{
    return std::set<const void*>(list.begin(), list.end());
}

// The proxy face that stands for the source face.
Face* proxyFaceOf(TextureProxy* proxy, const Face* source)
{
    for (const FacePair& pair : proxy->facePairs)
        if (pair.sourceFace == source)
            return pair.proxyFace;
    return nullptr;
}

class SpaceSelection : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneSelectionManager& sel = scene.selection;
    Shape* cube = nullptr;
    TextureProxy* proxy = nullptr;

    void addCubeWithProxy()
    {
        cube = makeCubeShape();
        scene.objects.addShape(cube);
        proxy = makeProxy(cube);
        scene.objects.addShapes(listOf({proxy}));
    }
    // As the display manager does when the current view changes space.
    void enterSpace(int space)
    {
        scene.objects.switchSpace(space);
        sel.syncSelectionWithOtherSpace();
    }
    void selectFaces(Shape* s, std::initializer_list<int> which)
    {
        for (int i : which)
            s->faces[i]->setSelected(true);
        sel.notifySelectionChanged(true);
    }
    int selectedFaceCount(const Shape* s) const
    {
        int n = 0;
        for (const Face* f : s->faces)
            n += f->isSelected();
        return n;
    }
    void TearDown() override
    {
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "") << s->name.cStr();
    }
};

} // namespace

TEST_F(SpaceSelection, FacesFollowTheirProxyFacesBothWays)
{
    addCubeWithProxy();
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {0, 3});

    enterSpace(1);
    ASSERT_EQ(sel.selectedFaces.count, 2);
    EXPECT_EQ(asSet(sel.selectedFaces),
              (std::set<const void*>{proxyFaceOf(proxy, cube->faces[0]), proxyFaceOf(proxy, cube->faces[3])}));
    EXPECT_EQ(sel.selectedObjects.count, 1);
    EXPECT_EQ(sel.selectedObjects[0], proxy);

    // A third face picked in UV space.
    proxyFaceOf(proxy, cube->faces[5])->setSelected(true);
    sel.notifySelectionChanged(true);
    EXPECT_EQ(sel.selectedFaces.count, 3);

    enterSpace(0);
    EXPECT_EQ(sel.selectionMode, FaceMode);
    EXPECT_EQ(asSet(sel.selectedFaces), (std::set<const void*>{cube->faces[0], cube->faces[3], cube->faces[5]}));
    EXPECT_EQ(selectedFaceCount(cube), 3);
    EXPECT_EQ(selectedFaceCount(proxy), 3);
}

TEST_F(SpaceSelection, WithoutProxiesEachSpaceKeepsItsOwnSelection)
{
    cube = makeCubeShape();
    scene.objects.addShape(cube);
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {1, 2});

    enterSpace(1);
    // Entered the first time there is no record: the next announcement rebuilds the lists
    // from the bits of the space's objects.
    sel.notifySelectionChanged(true);
    EXPECT_EQ(sel.selectedFaces.count, 0) << "no UV-space object holds a face";
    EXPECT_EQ(sel.selectedObjects.count, 0);
    EXPECT_EQ(selectedFaceCount(cube), 2) << "nothing is synchronised";

    enterSpace(0);
    EXPECT_EQ(sel.selectionMode, FaceMode);
    EXPECT_EQ(asSet(sel.selectedFaces), (std::set<const void*>{cube->faces[1], cube->faces[2]}));
}

TEST_F(SpaceSelection, AHiddenProxyFaceIsNeverSelectedThroughTheSync)
{
    addCubeWithProxy();
    Face* hidden = proxyFaceOf(proxy, cube->faces[0]);
    hidden->setHidden(true);
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {0, 1});
    EXPECT_FALSE(hidden->isSelected());
    EXPECT_TRUE(proxyFaceOf(proxy, cube->faces[1])->isSelected());

    enterSpace(1);
    EXPECT_EQ(sel.selectedFaces.count, 1);
    enterSpace(0);
    // Coming back from UV space the hidden proxy face had no bit to give back.
    EXPECT_EQ(selectedFaceCount(cube), 1);
}

TEST_F(SpaceSelection, EdgesVerticesAndObjectsFollowToo)
{
    addCubeWithProxy();
    struct Case {
        int mode;
        std::function<void()> select;
        std::function<int()> countInUV;
    };
    const Case cases[] = {
        {EdgeMode, [&] { cube->edges[0]->setSelected(true); },
         [&] {
             int n = 0;
             for (Edge* e : proxy->edges)
                 n += e->isSelected();
             return n;
         }},
        {VertexMode, [&] { cube->vertices[0]->setSelected(true); },
         [&] {
             int n = 0;
             for (Vertex* v : proxy->vertices)
                 n += v->isSelected();
             return n;
         }},
        {ObjectMode, [&] { cube->setSelected(true); }, [&] { return int(proxy->isSelected()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sel.setSelectionMode(c.mode);
        sel.deselectAll();
        c.select();
        sel.notifySelectionChanged(true);
        EXPECT_GE(c.countInUV(), 1);
        enterSpace(1);
        EXPECT_EQ(sel.selectionMode, c.mode);
        EXPECT_GE(sel.selectedVertices.count, 1);
        enterSpace(0);
    }
}

TEST_F(SpaceSelection, QueriesInBothSpaces)
{
    addCubeWithProxy();
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {2, 4});
    Face* p2 = proxyFaceOf(proxy, cube->faces[2]);
    Face* p4 = proxyFaceOf(proxy, cube->faces[4]);
    const std::set<const void*> proxyFaces{p2, p4};
    const std::set<const void*> modelFaces{cube->faces[2], cube->faces[4]};
    std::set<const void*> proxyCorners;
    for (Face* f : {p2, p4})
        for (const FaceCorner& c : f->corners)
            proxyCorners.insert(c.vertex);

    struct Row {
        const char* query;
        std::function<std::set<const void*>()> answer;
        std::set<const void*> model, uv;
    };
    const std::set<const void*> none;
    const Row rows[] = {
        {"selectedUVObjects", [&] { return asSet(sel.selectedUVObjects()); }, {proxy}, {proxy}},
        {"editableUVShapes", [&] { return asSet(sel.editableUVShapes()); }, {proxy}, {proxy}},
        {"selectedUVFaces", [&] { return asSet(sel.selectedUVFaces()); }, proxyFaces, proxyFaces},
        {"selectedUVVertices", [&] { return asSet(sel.selectedUVVertices()); }, proxyCorners, proxyCorners},
        {"selectedUVEdges", [&] { return asSet(sel.selectedUVEdges()); }, none, none},
        {"editableModelShapes", [&] { return asSet(sel.editableModelShapes()); }, {cube}, {cube}},
        {"selectedModelFaces", [&] { return asSet(sel.selectedModelFaces()); }, modelFaces, modelFaces},
        {"selectedModelEdges", [&] { return asSet(sel.selectedModelEdges()); }, none, none},
        {"textureProxiesToEdit", [&] { return asSet(sel.textureProxiesToEdit()); }, none, none},
        {"selectedObjectsInObjectMode", [&] { return asSet(sel.selectedObjectsInObjectMode()); }, none, none},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.answer(), r.model) << r.query << " in model space";
    // In model space selectedModelFaces is the list itself, in its order.
    GrowArray<Face*> copy = sel.selectedModelFaces();
    ASSERT_EQ(copy.count, sel.selectedFaces.count);
    for (int i = 0; i < copy.count; i++)
        EXPECT_EQ(copy[i], sel.selectedFaces[i]);

    enterSpace(1);
    for (const Row& r : rows)
        EXPECT_EQ(r.answer(), r.uv) << r.query << " in UV space";
    enterSpace(0);
}

TEST_F(SpaceSelection, EdgeQueriesAndObjectModeQueries)
{
    addCubeWithProxy();
    sel.setSelectionMode(EdgeMode);
    Edge* edge = cube->edges[3];
    edge->setSelected(true);
    sel.notifySelectionChanged(true);
    GrowArray<Edge*> uv = sel.selectedUVEdges();
    ASSERT_GE(uv.count, 1);
    for (int i = 0; i < proxy->edges.count; i++)
        if (uv.contains(proxy->edges[i])) {
            EXPECT_EQ(proxy->sourceEdgeOf(i), edge);
        }
    enterSpace(1);
    GrowArray<Edge*> model = sel.selectedModelEdges();
    ASSERT_GE(model.count, 1);
    for (Edge* e : model)
        EXPECT_EQ(e, edge);
    enterSpace(0);

    sel.setSelectionMode(ObjectMode);
    cube->setSelected(true);
    sel.notifySelectionChanged(true);
    EXPECT_EQ(asSet(sel.textureProxiesToEdit()), (std::set<const void*>{proxy}));
    EXPECT_EQ(asSet(sel.selectedObjectsInObjectMode()), (std::set<const void*>{cube}));
    enterSpace(1);
    EXPECT_EQ(asSet(sel.textureProxiesToEdit()), (std::set<const void*>{proxy}));
    enterSpace(0);
}

TEST_F(SpaceSelection, AnInactiveSourceGivesNoUVFaces)
{
    addCubeWithProxy();
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {0});
    ASSERT_EQ(sel.selectedUVFaces().count, 1);
    // Its faces stay selected, but the object is no longer active.
    cube->setSelected(false);
    EXPECT_EQ(sel.selectedUVFaces().count, 0);
    EXPECT_EQ(sel.selectedUVObjects().count, 0);
}

// The undo of a shape's creation takes the shape out with its selected bits set; its layout
// stays among the scene's shapes until the upkeep deletes it. No query may offer that
// layout to a command: the shape belongs to the history, which recycles it with its
// faces when the step is dropped, and a record of the command would name them.
TEST_F(SpaceSelection, ALayoutWhoseShapeLeftTheSceneIsReachedByNoQuery)
{
    addCubeWithProxy();
    sel.setSelectionMode(ObjectMode);
    cube->setSelected(true);
    sel.notifySelectionChanged(true);
    ASSERT_EQ(asSet(sel.textureProxiesToEdit()), (std::set<const void*>{proxy}));
    scene.objects.removeShapes(listOf({cube}), false);
    ASSERT_TRUE(cube->isSelected());
    EXPECT_EQ(sel.textureProxiesToEdit().count, 0);
    EXPECT_EQ(sel.selectedUVObjects().count, 0);
    EXPECT_EQ(sel.editableUVShapes().count, 0);
    sel.setSelectionMode(FaceMode);
    cube->faces[0]->setSelected(true);
    EXPECT_EQ(sel.selectedUVFaces().count, 0);
    cube->faces[0]->setSelected(false);
    // Its return brings the layout back within reach.
    scene.objects.addShape(cube);
    cube->setSelected(true);
    sel.setSelectionMode(ObjectMode);
    EXPECT_EQ(asSet(sel.textureProxiesToEdit()), (std::set<const void*>{proxy}));
}

TEST_F(SpaceSelection, HighlightFoundAsProxyElement)
{
    addCubeWithProxy();
    Geometry* element = nullptr;
    Shape* owner = nullptr;
    sel.highlightShape = cube;
    sel.highlightFace = cube->faces[1];
    sel.highlightedUVComponent(&element, &owner);
    EXPECT_EQ(element, proxyFaceOf(proxy, cube->faces[1]));
    EXPECT_EQ(owner, proxy);

    sel.clearHighlight();
    sel.highlightShape = cube;
    sel.highlightVertex = cube->vertices[6];
    sel.highlightedUVComponent(&element, &owner);
    ASSERT_TRUE(static_cast<Vertex*>(element)->isProxy());
    EXPECT_EQ(static_cast<ProxyVertex*>(element)->sourceVertex, cube->vertices[6]);

    // Nothing highlighted: the outputs stay.
    sel.clearHighlight();
    Geometry* before = element;
    sel.highlightedUVComponent(&element, &owner);
    EXPECT_EQ(element, before);
}

TEST_F(SpaceSelection, ReturningRestoresTheFrame)
{
    // The frame is neither refitted nor re-oriented by the announcement here, so what
    // comes back is the saved one.
    ShapeAdjuster::allowReposition = false;
    addCubeWithProxy();
    ShapeAdjuster* frame = scene.tools.shapeAdjuster;
    frame->autoOrientMode = 4;
    frame->setOrigin(Point3D(1, 2, 3));
    frame->setAxes(Point3D(0, 1, 0), Point3D(-1, 0, 0), Point3D(0, 0, 1));
    enterSpace(1);
    frame->setOrigin(Point3D(-5, 0, 0));
    frame->setAxes(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1));
    enterSpace(0);
    expectPoint(frame->origin(), 1, 2, 3);
    expectPoint(frame->xAxis(), 0, 1, 0);
    expectPoint(frame->yAxis(), -1, 0, 0);
    enterSpace(1);
    expectPoint(frame->origin(), -5, 0, 0);
    enterSpace(0);
}

// A saved selection may name faces an edit recycled since; the pools poison what they hold,
// so reading through such an entry would fail. After the switch back nothing is selected
// that is not in the scene.
TEST_F(SpaceSelection, SavedFacesRecycledBeforeTheSwitch)
{
    // The cube with the proxy keeps the synchronisation running; the plain one loses the
    // faces its saved selection names.
    addCubeWithProxy();
    Shape* plain = makeCubeShape(Point3D(3, 0, 0));
    scene.objects.addShape(plain);
    sel.setSelectionMode(FaceMode);
    selectFaces(plain, {0, 1, 2});
    selectFaces(cube, {4});
    enterSpace(1);
    GrowArray<Face*> doomed;
    for (int i = 0; i < 3; i++)
        doomed.append(plain->faces[i]);
    plain->deleteFaces(doomed);
    // The recycled memory handed out again, to faces that are not selected.
    Shape* other = makeCubeShape(Point3D(6, 0, 0));
    scene.objects.addShapes(listOf({other}));
    sel.notifySelectionChanged(true);
    enterSpace(0);
    GrowArray<Shape*> live = scene.objects.collectObjects(true, true);
    for (Face* f : sel.selectedFaces) {
        bool inScene = false;
        for (Shape* s : live)
            inScene |= s->faces.contains(f);
        EXPECT_TRUE(inScene);
    }
    EXPECT_EQ(asSet(sel.selectedFaces), (std::set<const void*>{cube->faces[4]}));
    EXPECT_EQ(selectedFaceCount(other), 0);
}

TEST_F(SpaceSelection, CopySelectionToProxiesAfterARebuild)
{
    addCubeWithProxy();
    sel.setSelectionMode(FaceMode);
    selectFaces(cube, {1});
    // A rebuilt proxy starts with no bits.
    for (Face* f : proxy->faces)
        f->setSelected(false);
    proxy->setSelected(false);
    sel.copySelectionToProxies();
    EXPECT_TRUE(proxy->isSelected());
    EXPECT_TRUE(proxyFaceOf(proxy, cube->faces[1])->isSelected());
    EXPECT_EQ(selectedFaceCount(proxy), 1);
}

namespace {

// Every proxy face carries its source face's bit where it may be selected, and nothing
// else: what clearing every proxy face and copying every pair would give.
std::string proxyBitsOutOfStep(const TextureProxy* proxy)
{
    std::string out;
    for (int j = 0; j < proxy->facePairs.count; j++) {
        const FacePair& pair = proxy->facePairs[j];
        const bool allowed = !pair.proxyFace->isHidden() && !(pair.proxyFace->flags2 & GeomLocked);
        if (pair.proxyFace->isSelected() != (pair.sourceFace->isSelected() && allowed))
            out += " pair " + std::to_string(j);
    }
    return out;
}

const SavedSelection* savedRecord(const SceneSelectionManager& sel, int key)
{
    for (const SavedSelection& record : sel.savedSelections)
        if (record.key == key)
            return &record;
    return nullptr;
}

} // namespace

TEST_F(SpaceSelection, FaceModeAnnouncementsKeepEveryProxyInStep)
{
    // Two sources with a proxy each; every step ends in an announcement from model space.
    Shape* grid = makeGridShape(4, 4);
    scene.objects.addShape(grid);
    TextureProxy* gridProxy = makeProxy(grid);
    scene.objects.addShapes(listOf({gridProxy}));
    addCubeWithProxy();
    sel.setSelectionMode(FaceMode);
    sel.deselectAll();
    auto proxyOf = [&](int i) { return proxyFaceOf(gridProxy, grid->faces[i]); };
    auto pick = [&](Shape* s, std::initializer_list<int> which, bool on) {
        for (int i : which)
            s->faces[i]->setSelected(on);
        s->setSelected(true);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"three grid faces", [&] { pick(grid, {0, 5, 9}, true); }},
        {"a cube face as well", [&] { pick(cube, {2}, true); }},
        {"one grid face dropped", [&] { pick(grid, {5}, false); }},
        {"nothing", [&] { sel.deselectAll(); }},
        {"a hidden proxy face's source",
         [&] {
             proxyOf(2)->setHidden(true);
             pick(grid, {1, 2, 3}, true);
         }},
        {"a proxy face locked while selected",
         [&] {
             proxyOf(3)->flags2 |= GeomLocked;
             pick(grid, {7}, true);
         }},
        {"the same again", [] {}},
        {"the grid made inactive, its faces still set", [&] { grid->setSelected(false); }},
        {"a cube face while the grid is inactive", [&] { pick(cube, {4}, true); }},
        {"the grid active again", [&] { grid->setSelected(true); }},
        {"a face picked in UV space",
         [&] {
             enterSpace(1);
             proxyOf(12)->setSelected(true);
             sel.notifySelectionChanged(true);
             enterSpace(0);
         }},
        {"the grid's layout rebuilt",
         [&] {
             gridProxy->rebuildFromSource(nullptr, false, false);
             pick(grid, {10}, true);
         }},
        {"after the rebuild", [&] { pick(grid, {1}, false); }},
        {"copied to the proxies", [&] { sel.copySelectionToProxies(); }},
        {"one more face", [&] { pick(grid, {15}, true); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        sel.notifySelectionChanged(true);
        ASSERT_EQ(sel.selectionMode, FaceMode);
        EXPECT_EQ(proxyBitsOutOfStep(gridProxy), "");
        EXPECT_EQ(proxyBitsOutOfStep(proxy), "");
        // UV space's lists as the rebuild's walk gives them: selected proxies in scene
        // order, their selected faces in face order.
        GrowArray<Face*> walked;
        for (Shape* p : scene.objects.textureProxies)
            if (p->isSelected())
                for (Face* f : p->faces)
                    if (f->isSelected())
                        walked.append(f);
        const SavedSelection* uv = savedRecord(sel, 1);
        ASSERT_NE(uv, nullptr);
        ASSERT_EQ(uv->faces.count, walked.count);
        for (int i = 0; i < walked.count; i++)
            EXPECT_EQ(uv->faces[i], walked[i]) << i;
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            ASSERT_EQ(checkMeshInvariants(*s), "") << s->name.cStr();
    }
    EXPECT_TRUE(proxyOf(15)->isSelected());
}

TEST_F(SpaceSelection, ObjectsLeftSelectedInTheOtherSpaceHeadItsObjectList)
{
    // In object mode the other space's clearing drops only the objects its list names; one
    // selected there without an announcement stays selected and, as before, comes first.
    Shape* first = makeCubeShape();
    Shape* second = makeCubeShape(Point3D(3, 0, 0));
    scene.objects.addShape(first);
    scene.objects.addShape(second);
    TextureProxy* firstProxy = makeProxy(first);
    TextureProxy* secondProxy = makeProxy(second);
    scene.objects.addShapes(listOf({firstProxy, secondProxy}));
    sel.setSelectionMode(ObjectMode);
    sel.deselectAll();
    secondProxy->setSelected(true);
    first->setSelected(true);
    second->setSelected(true);
    sel.notifySelectionChanged(true);
    const SavedSelection* uv = savedRecord(sel, 1);
    ASSERT_NE(uv, nullptr);
    ASSERT_EQ(uv->objects.count, 2);
    EXPECT_EQ(uv->objects[0], secondProxy);
    EXPECT_EQ(uv->objects[1], firstProxy);
    enterSpace(1);
    ASSERT_EQ(sel.selectedObjects.count, 2);
    EXPECT_EQ(sel.selectedObjects[0], secondProxy);
    EXPECT_EQ(sel.selectedObjects[1], firstProxy);
    enterSpace(0);
}
