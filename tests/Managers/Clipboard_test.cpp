// Copy, Paste and Duplicate through the dispatcher: what each kind of copy pastes as, the
// undo step, the refusals, displacement carried at every level, and a paste after the
// copied elements were destroyed.
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include "support/EditCommandScene.h"
#include "support/ElementPrint.h"
#include "support/LevelSculpt.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"
#include "support/UVCommandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Clipboard : public ::testing::Test, public EditCommandScene {
public:
    // The object added since the listed ones, or null when not exactly one was.
    Shape* newObject(const GrowArray<Shape*>& before) const
    {
        Shape* found = nullptr;
        for (Shape* s : scene.objects.objects)
            if (!before.contains(s)) {
                if (found)
                    return nullptr;
                found = s;
            }
        return found;
    }
    GrowArray<Shape*> snapshot() const
    {
        GrowArray<Shape*> out;
        out.assign(scene.objects.objects);
        return out;
    }
    // What two adjacent quads paste as.
    static void expectTwoQuads(const Shape* s)
    {
        EXPECT_EQ(s->vertices.count, 6);
        EXPECT_EQ(s->faces.count, 2);
        EXPECT_EQ(s->edges.count, 7);
    }
    static Point3D displacementOf(const Vertex* v)
    {
        return v->displacement ? Point3D(v->displacement->x, v->displacement->y, v->displacement->z)
                               : Point3D(0.0f, 0.0f, 0.0f);
    }
    static bool hasPointAt(const Shape* s, float x, float y, float z)
    {
        for (const Vertex* v : s->vertices)
            if (std::fabs(v->x - x) < 1e-5f && std::fabs(v->y - y) < 1e-5f && std::fabs(v->z - z) < 1e-5f)
                return true;
        return false;
    }
};

TEST_F(Clipboard, TwoAdjacentQuadsPasteAsOneSelectedObjectThatUndoRemoves)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    selectFaces(grid, {0, 1});
    grid->faces[1]->corners[2].u = 0.25f;
    ASSERT_EQ(run(0), "");
    const GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* pasted = newObject(before);
    ASSERT_NE(pasted, nullptr);
    expectTwoQuads(pasted);
    for (const Vertex* v : grid->vertices)
        EXPECT_TRUE(hasPointAt(pasted, v->x, v->y, v->z)) << "where the copied faces are";
    EXPECT_FLOAT_EQ(pasted->faces[1]->corners[2].u, 0.25f) << "corner UVs come along";
    EXPECT_EQ(scene.selection.selectionMode, 4);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectedObjects[0], pasted);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(run(68), "");
    EXPECT_FALSE(scene.objects.objects.contains(pasted));
    ASSERT_EQ(run(69), "");
    EXPECT_TRUE(scene.objects.objects.contains(pasted)) << "redo brings back the same object";
}

TEST_F(Clipboard, AThreeEdgePathPastesAsALineAndVerticesAsPoints)
{
    Shape* grid = add(makeGridShape(3, 1), "Grid");
    // The bottom row of the grid: edges between vertices 0-1, 1-2, 2-3.
    GrowArray<Edge*> path;
    for (Edge* e : grid->edges)
        if (e->end1->y == 0.0f && e->end2->y == 0.0f)
            path.append(e);
    ASSERT_EQ(path.count, 3);
    selectComponents<Edge>(1, grid, {path[0], path[1], path[2]});
    ASSERT_EQ(run(0), "");
    GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* line = newObject(before);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->vertices.count, 4);
    EXPECT_EQ(line->edges.count, 3);
    EXPECT_EQ(line->faces.count, 0);

    selectVertices(grid, {0, 5});
    ASSERT_EQ(run(0), "");
    before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* points = newObject(before);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->vertices.count, 2);
    EXPECT_EQ(points->edges.count + points->faces.count, 0);
    EXPECT_TRUE(hasPointAt(points, grid->vertices[5]->x, grid->vertices[5]->y, 0.0f));
}

TEST_F(Clipboard, ALightAndAnInstancePasteAsCopiesThatTakeTheSelection)
{
    Shape* master = add(makeCubeShape(), "Master");
    Light* light = static_cast<Light*>(add(makePointLight(Point3D(3, 0, 0)), "Lamp"));
    ShapeInstance* instance = static_cast<ShapeInstance*>(add(makeInstance(master, Point3D(0, 3, 0)), "Inst"));
    selectObjects({light, instance});
    ASSERT_EQ(run(0), "");
    const GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    ASSERT_EQ(objectCount(), before.count + 2);
    int lights = 0, instances = 0;
    for (Shape* s : scene.selection.selectedObjects) {
        EXPECT_FALSE(before.contains(s)) << "only the copies are selected";
        if (s->shapeKind() == 3)
            lights++;
        if (s->shapeKind() == 2) {
            instances++;
            EXPECT_EQ(static_cast<ShapeInstance*>(s)->master, instance->master);
        }
    }
    EXPECT_EQ(lights, 1);
    EXPECT_EQ(instances, 1);
    EXPECT_FALSE(light->isSelected());
    EXPECT_EQ(steps(), 1);
}

// Pasted objects alone are selected afterwards, in the order they were copied, with every
// selection list as a fresh announcement makes it and no element of any object selected:
// two pasted in object mode, in face mode with faces selected since the copy, and one
// pasted with another object's bit set without its being listed.
TEST_F(Clipboard, PastedObjectsAloneAreSelectedAndListedAsAnnounced)
{
    enum Since { Nothing, FacesSelected, UnlistedObject };
    for (Since since : {Nothing, FacesSelected, UnlistedObject}) {
        SCOPED_TRACE(int(since));
        Shape* first = add(makeCubeShape(), "First");
        Shape* second = add(makeGridShape(2, 2), "Second");
        Shape* other = add(makeGridShape(1, 1), "Other");
        std::vector<Shape*> copied = {first, second};
        if (since == UnlistedObject)
            copied.pop_back();
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        for (Shape* object : copied)
            object->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        ASSERT_EQ(run(0), "");
        if (since == FacesSelected)
            selectFaces(first, {0, 1});
        if (since == UnlistedObject)
            other->setSelected(true);
        const GrowArray<Shape*> before = snapshot();
        ASSERT_EQ(run(1), "");
        ASSERT_EQ(objectCount(), before.count + int(copied.size()));
        std::vector<Shape*> copies;
        for (int i = before.count; i < objectCount(); i++)
            copies.push_back(scene.objects.objects[i]);
        for (size_t i = 0; i < copied.size(); i++)
            EXPECT_EQ(copies[i]->faces.count, copied[i]->faces.count);
        SceneSelectionManager& s = scene.selection;
        EXPECT_EQ(s.selectionMode, 4);
        EXPECT_EQ(copies, std::vector<Shape*>(s.selectedObjects.begin(), s.selectedObjects.end()));
        int copiedVertices = 0;
        for (Shape* object : scene.objects.objects) {
            const bool isCopy = std::find(copies.begin(), copies.end(), object) != copies.end();
            EXPECT_EQ(object->isSelected(), isCopy) << object->name.cStr();
            copiedVertices += isCopy ? object->vertices.count : 0;
            for (const Vertex* v : object->vertices)
                EXPECT_FALSE(v->isSelected());
            for (const Edge* e : object->edges)
                EXPECT_FALSE(e->isSelected());
            for (const Face* f : object->faces)
                EXPECT_FALSE(f->isSelected());
        }
        const std::vector<Vertex*> listed(s.selectedVertices.begin(), s.selectedVertices.end());
        const std::vector<Shape*> editable(s.editableShapes.begin(), s.editableShapes.end());
        EXPECT_EQ(int(listed.size()), copiedVertices);
        EXPECT_EQ(s.selectedFaces.count + s.selectedEdges.count, 0);
        s.notifySelectionChanged(true);
        EXPECT_EQ(listed, std::vector<Vertex*>(s.selectedVertices.begin(), s.selectedVertices.end()));
        EXPECT_EQ(editable, std::vector<Shape*>(s.editableShapes.begin(), s.editableShapes.end()));
    }
}

TEST_F(Clipboard, TwoPastesOfOneCopyAreIndependentObjects)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    selectFaces(grid, {0});
    ASSERT_EQ(run(0), "");
    GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* first = newObject(before);
    before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* second = newObject(before);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (Vertex* v : first->vertices)
        EXPECT_FALSE(second->vertices.contains(v));
    first->vertices[0]->x = 42.0f;
    EXPECT_FALSE(hasPointAt(second, 42.0f, first->vertices[0]->y, first->vertices[0]->z));
    EXPECT_EQ(steps(), 2);
}

TEST_F(Clipboard, RefusalsLeaveTheSceneAndHistoryAlone)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    selectFaces(grid, {0});
    scene.selection.setSelectionMode(3);
    ASSERT_EQ(run(0), "");
    EXPECT_EQ(scene.commands.clipboardElements, nullptr) << "multi mode copies nothing";
    EXPECT_EQ(scene.commands.clipboardObjects.count, 0);
    ASSERT_EQ(run(1), "");
    EXPECT_EQ(status(), "There is nothing copied to the clipboard to paste");
    selectObjects({});
    ASSERT_EQ(run(62), "");
    EXPECT_EQ(status(), "You must select vertices, edges, faces, or objects to duplicate");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(steps(), 0);
}

namespace {

Shape* fanOfFortyTriangles()
{
    Shape* shape = new Shape();
    Vertex* centre = addVertex(*shape, 0, 0, 0);
    Vertex* ring[40];
    for (int k = 0; k < 40; k++)
        ring[k] = addVertex(*shape, std::cos(0.157f * float(k)), std::sin(0.157f * float(k)), 0);
    for (int k = 0; k < 40; k++)
        addFace(*shape, {centre, ring[k], ring[(k + 1) % 40]});
    shape->rebuildEdges(false);
    return shape;
}

Shape* gridWithAStaleCornerEdge()
{
    Shape* grid = makeGridShape(3, 2);
    grid->faces[4]->corners[1].edge = grid->faces[0]->corners[0].edge;
    return grid;
}

Shape* holedQuadBesideAGrid()
{
    Shape* shape = makeGridShape(2, 2);
    Vertex* q[8];
    for (int k = 0; k < 4; k++)
        q[k] = addVertex(*shape, 4.0f + 3.0f * float(k == 1 || k == 2), 3.0f * float(k >= 2), 0);
    for (int k = 0; k < 4; k++)
        q[4 + k] = addVertex(*shape, 5.0f + float(k == 0 || k == 1), 1.0f + float(k >= 2), 0);
    Face* holed = addFace(*shape, {q[0], q[1], q[2], q[3]});
    addHoleRing(holed, {q[4], q[5], q[6], q[7]});
    shape->rebuildEdges(false);
    return shape;
}

struct CopiedFacesCase {
    const char* name;
    Shape* (*make)();
    std::vector<int> faces; // empty: every face
};

} // namespace

// Copied faces get the edges finishTopology makes of their rings (made where a ring first
// runs along a pair, faces listed in order), whether the copy takes them from the source's
// edges (a sound mesh) or leaves them to finishTopology (a pole, a stale corner edge).
TEST_F(Clipboard, CopiedFacesGetTheEdgesTheirRingsMake)
{
    const CopiedFacesCase cases[] = {
        {"scattered grid faces", [] { return makeGridShape(4, 3); }, {6, 0, 5, 11, 2, 7}},
        {"whole cube", [] { return makeCubeShape(); }, {0, 1, 2, 3, 4, 5}},
        {"faces beside a holed face", holedQuadBesideAGrid, {1, 3, 4}},
        {"part of a fan", fanOfFortyTriangles, {0, 1, 2, 3, 10, 20, 30, 39}},
        {"fan round a pole", fanOfFortyTriangles, {}},
        {"stale corner edge", gridWithAStaleCornerEdge, {0, 1, 4, 5}},
    };
    for (const CopiedFacesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* shape = add(c.make(), "Source");
        selectObjects({shape});
        scene.selection.setSelectionMode(2);
        for (int i : c.faces)
            shape->faces[i]->setSelected(true);
        if (c.faces.empty())
            for (Face* f : shape->faces)
                f->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        scene.commands.commandDispatch(0, "", 0, 0, 0);
        Shape* held = scene.commands.clipboardElements;
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->faces.count, c.faces.empty() ? shape->faces.count : int(c.faces.size()));
        EXPECT_MESH_VALID(*held);
        const std::string copied = describeTopology(*held);
        stripEdges(*held);
        held->finishTopology();
        EXPECT_EQ(copied, describeTopology(*held));
        scene.commands.clearClipboard();
    }
}

// A layout copied in UV space is deleted by the layout upkeep once its object has gone:
// it leaves the clipboard then, as an object leaving the scene does, and a paste reads
// nothing recycled.
TEST_F(Clipboard, ALayoutCopiedInUVSpaceLeavesTheClipboardWhenDeleted)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    TextureProxy* layout = makeProxy(cube);
    GrowArray<Shape*> layouts;
    layouts.append(layout);
    scene.objects.addShapes(layouts);
    scene.objects.setSpace(1);
    selectObjects({layout});
    ASSERT_EQ(run(0), "");
    ASSERT_EQ(scene.commands.clipboardObjects.count, 1);
    scene.objects.setSpace(0);
    scene.objects.deleteTextureProxies(layouts);
    EXPECT_EQ(scene.commands.clipboardObjects.count, 0);
    ASSERT_EQ(run(1), "");
    EXPECT_EQ(status(), "The copied objects are no longer in the scene");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(steps(), 0);
}

TEST_F(Clipboard, DuplicateCopiesAndPastesInOneStep)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    ASSERT_EQ(run(62), "");
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(steps(), 1);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_NE(scene.selection.selectedObjects[0], cube);
}

TEST_F(Clipboard, FacesOfADisplacedObjectPasteWithTheirDisplacementAtEveryLevel)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    ASSERT_TRUE(cube->subdivide());
    ASSERT_TRUE(cube->subdivide());
    sculpt(*cube, 2, 3);
    ASSERT_TRUE(cube->hasDisplacement());
    selectFaces(cube, {0, 1});
    ASSERT_EQ(run(0), "");
    const GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* pasted = newObject(before);
    ASSERT_NE(pasted, nullptr);
    ASSERT_GE(pasted->highestLevel(), 2);
    int displaced = 0;
    for (int level = 1; level <= 2; level++) {
        for (int f = 0; f < 2; f++) {
            GrowArray<Vertex*> from, to;
            cube->collectChildFaceVertices(cube->faces[f], level, from);
            pasted->collectChildFaceVertices(pasted->faces[f], level, to);
            ASSERT_EQ(from.count, to.count);
            // The surface around an open patch subdivides differently from the closed
            // cube: what travels is the sculpted offset of every level vertex.
            for (int k = 0; k < from.count; k++) {
                const Point3D a = displacementOf(from[k]), b = displacementOf(to[k]);
                EXPECT_NEAR(a.x, b.x, 1e-5f) << "level " << level;
                EXPECT_NEAR(a.y, b.y, 1e-5f) << "level " << level;
                EXPECT_NEAR(a.z, b.z, 1e-5f) << "level " << level;
                displaced += a.x != 0.0f || a.y != 0.0f || a.z != 0.0f;
            }
        }
    }
    EXPECT_GT(displaced, 0) << "the copied faces carried sculpted vertices";
}

// The copy holds what it needs: the copied faces deleted and their record dropped from
// a full history (the pools recycle what the record held) still paste as copied.
TEST_F(Clipboard, PasteAfterTheCopiedFacesWereDeletedAndTheirRecordDroppedBuildsFromTheCopy)
{
    UndoManager::maxUndoLevel = 1;
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    Shape* other = add(makeGridShape(1, 1), "Other");
    const float x = grid->vertices[4]->x, y = grid->vertices[4]->y;
    selectFaces(grid, {0, 1});
    ASSERT_EQ(run(0), "");
    ASSERT_EQ(run(10), "");
    ASSERT_EQ(grid->faces.count, 0);
    // Another change pushes the deletion's record off the one-step history.
    selectFaces(other, {0});
    ASSERT_EQ(run(10), "");
    ASSERT_EQ(steps(), 1);
    // Fresh elements from the pools take the recycled ones' places.
    add(makeGridShape(4, 4), "Filler");
    const GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    Shape* pasted = newObject(before);
    ASSERT_NE(pasted, nullptr);
    expectTwoQuads(pasted);
    EXPECT_TRUE(hasPointAt(pasted, x, y, 0.0f));
}

TEST_F(Clipboard, AnObjectDeletedAfterCopyIsSkippedWithAStatusLine)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    Shape* other = add(makeCubeShape(Point3D(3, 0, 0)), "Other");
    selectObjects({cube, other});
    ASSERT_EQ(run(0), "");
    selectObjects({cube});
    ASSERT_EQ(run(10), "");
    ASSERT_FALSE(scene.objects.objects.contains(cube));
    const GrowArray<Shape*> before = snapshot();
    ASSERT_EQ(run(1), "");
    EXPECT_EQ(objectCount(), before.count + 1) << "only the object still in the scene is pasted";
    EXPECT_EQ(status(), "Copied objects that are no longer in the scene were skipped");
    // Alone on the clipboard, a deleted object leaves nothing to paste.
    selectObjects({other});
    ASSERT_EQ(run(0), "");
    ASSERT_EQ(run(10), "");
    const int count = objectCount();
    ASSERT_EQ(run(1), "");
    EXPECT_EQ(objectCount(), count);
    EXPECT_EQ(status(), "The copied objects are no longer in the scene");
}

} // namespace

// ---- The layout a pasted object gets

namespace {

class ClipboardLayouts : public ::testing::Test, public UVCommandScene {};

// A layout written out element by element: positions (as bits), the source elements and
// layout elements each names by position, and the border, seam and pin bits.
std::vector<long long> describeLayout(const TextureProxy& layout)
{
    const Shape& source = *layout.source;
    std::vector<long long> out;
    auto bits = [](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return (long long)b;
    };
    auto place = [](const auto& list, const auto* element) -> long long {
        for (int i = 0; i < list.count; i++)
            if (list.data[i] == element)
                return i;
        return -1;
    };
    for (const Vertex* v : layout.vertices) {
        out.insert(out.end(), {bits(v->x), bits(v->y), bits(v->z), (long long)(v->flags2 & VertexPinned)});
        out.push_back(place(source.vertices, static_cast<const ProxyVertex*>(v)->sourceVertex));
    }
    out.push_back(-2);
    for (const Edge* e : layout.edges) {
        out.insert(out.end(), {place(layout.vertices, e->end1), place(layout.vertices, e->end2),
                               (long long)e->isBoundary(), (long long)e->isSeam()});
        for (const Face* f : e->faces)
            out.push_back(place(layout.faces, f));
        out.push_back(-3);
    }
    for (const FacePair& pair : layout.facePairs) {
        out.push_back(place(layout.faces, pair.proxyFace));
        out.push_back(place(source.faces, pair.sourceFace));
        for (int r = -1; r < pair.proxyFace->holes.count; r++) {
            const GrowArray<FaceCorner>& ring = r < 0 ? pair.proxyFace->corners : pair.proxyFace->holes[r].corners;
            for (const FaceCorner& c : ring)
                out.insert(out.end(), {place(layout.vertices, c.vertex), place(layout.edges, c.edge), bits(c.u),
                                       bits(c.v), bits(c.w)});
            out.push_back(-4);
        }
    }
    return out;
}

std::vector<bool> seamsOf(const Shape* shape)
{
    std::vector<bool> out;
    for (const Edge* e : shape->edges)
        out.push_back(e->isSeam());
    out.push_back(shape->flags2 & EdgeSeam);
    return out;
}

// A 4 x 3 grid whose right half is drawn apart in UV (a jump with no seam) and cut from the
// left along x = 2 by a seam that stops a row short of the border (a slit).
Shape* cutGrid()
{
    Shape* grid = makeGridShape(4, 3);
    for (Face* f : grid->faces) {
        float cx = 0.0f;
        for (const FaceCorner& c : f->corners)
            cx += c.vertex->x / float(f->corners.count);
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x / 4.0f + (cx > 2.0f ? 0.5f : 0.0f);
            c.v = c.vertex->y / 3.0f;
        }
    }
    for (Edge* e : grid->edges)
        if (e->end1->x == 2.0f && e->end2->x == 2.0f && std::max(e->end1->y, e->end2->y) <= 2.0f)
            e->setSeam(true);
    grid->setFlag2(EdgeSeam, true);
    return grid;
}

Shape* makeCubeShapeAtOrigin() { return makeCubeShape(); }

Shape* quadWithHole()
{
    Shape* shape = new Shape();
    buildQuadWithHole(*shape);
    return shape;
}

struct PastedLayoutCase {
    const char* name;
    Shape* (*make)();
    int command; // 62 Duplicate, else Copy then Paste
    bool stale;  // the object's texture coordinates changed after its layout was built
    bool laidOut; // the object has its layout before the copy (else the paste makes both)
};

class PastedLayout : public ClipboardLayouts, public ::testing::WithParamInterface<PastedLayoutCase> {};

} // namespace

// The pasted object's layout is the one the upkeep would build from the copy: element for
// element, with no pin, and the copy's seams as they were copied.
TEST_P(PastedLayout, IsTheLayoutTheCopyWouldBeBuilt)
{
    const PastedLayoutCase& c = GetParam();
    Shape* object = add(c.make(), "Object");
    if (c.laidOut) {
        scene.commands.updateTextureProxies(true);
        ASSERT_EQ(proxiesOf(object).size(), 1u);
        proxiesOf(object)[0]->vertices[1]->setFlag2(VertexPinned, true);
    }
    if (c.stale) {
        object->faces[0]->corners[0].u += 0.25f;
        object->bumpChangeCount();
    }
    const std::vector<bool> seams = seamsOf(object);
    selectObjects({object});
    if (c.command == 62) {
        ASSERT_EQ(run(62), "");
    } else {
        ASSERT_EQ(run(0), "");
        ASSERT_EQ(run(1), "");
    }
    ASSERT_EQ(objectCount(), 2);
    Shape* copy = scene.objects.objects[1];
    ASSERT_EQ(proxiesOf(copy).size(), 1u);
    ASSERT_EQ(proxiesOf(object).size(), 1u);
    // Layouts made in one run are listed in their shapes' order.
    if (!c.laidOut) {
        EXPECT_LT(scene.objects.textureProxies.indexOf(proxiesOf(object)[0]),
                  scene.objects.textureProxies.indexOf(proxiesOf(copy)[0]));
    }
    EXPECT_EQ(checkAll(), "");
    EXPECT_EQ(seamsOf(copy), seams);
    EXPECT_TRUE(proxiesOf(copy)[0]->isSelected());
    const std::vector<long long> pasted = describeLayout(*proxiesOf(copy)[0]);
    TextureProxy* built = new TextureProxy(copy, ProxyFromSourceUVs, nullptr);
    EXPECT_EQ(pasted, describeLayout(*built));
    built->recycle();
    // Undo takes the copy and its layout away.
    scene.commands.undo();
    scene.commands.updateTextureProxies(true);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PastedLayout,
                         ::testing::Values(PastedLayoutCase{"CutGridPasted", cutGrid, 1, false, true},
                                           PastedLayoutCase{"CutGridDuplicated", cutGrid, 62, false, true},
                                           PastedLayoutCase{"CubeDuplicated", makeCubeShapeAtOrigin, 62, false, true},
                                           PastedLayoutCase{"HoleDuplicated", quadWithHole, 62, false, true},
                                           PastedLayoutCase{"StaleLayoutPasted", cutGrid, 1, true, true},
                                           PastedLayoutCase{"CutGridDuplicatedUnlaid", cutGrid, 62, false, false},
                                           PastedLayoutCase{"CubePastedUnlaid", makeCubeShapeAtOrigin, 1, false, false},
                                           PastedLayoutCase{"HoleDuplicatedUnlaid", quadWithHole, 62, false, false}),
                         [](const ::testing::TestParamInfo<PastedLayoutCase>& info) { return info.param.name; });
