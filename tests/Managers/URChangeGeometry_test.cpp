#include "Managers/URChangeGeometry.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/ElementPrint.h"
#include "support/HandEdits.h"
#include "support/LevelSculpt.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Objects of each pool in use (taken and not given back).
struct InUse {
    int faces, edges, vertices, shapes;

    static InUse now()
    {
        return {int(Face::facePool.inUseCount()), int(Edge::edgePool.inUseCount()),
                int(Vertex::vertexPool.inUseCount()), int(Shape::shapePool.inUseCount())};
    }
    InUse operator-(const InUse& o) const
    {
        return {faces - o.faces, edges - o.edges, vertices - o.vertices, shapes - o.shapes};
    }
};

void expectInUseChange(const InUse& before, const InUse& after, InUse expected)
{
    InUse d = after - before;
    EXPECT_EQ(d.faces, expected.faces) << "faces";
    EXPECT_EQ(d.edges, expected.edges) << "edges";
    EXPECT_EQ(d.vertices, expected.vertices) << "vertices";
    EXPECT_EQ(d.shapes, expected.shapes) << "shapes";
}

// The element lists of a mesh, by object.
struct Lists {
    std::vector<Vertex*> vertices;
    std::vector<Edge*> edges;
    std::vector<Face*> faces;
    std::vector<std::vector<Vertex*>> rings;

    explicit Lists(const InnerShape& mesh)
        : vertices(mesh.vertices.begin(), mesh.vertices.end()), edges(mesh.edges.begin(), mesh.edges.end()),
          faces(mesh.faces.begin(), mesh.faces.end())
    {
        for (const Face* f : mesh.faces) {
            rings.emplace_back();
            for (const FaceCorner& c : f->corners)
                rings.back().push_back(c.vertex);
        }
    }
    bool operator==(const Lists& o) const
    {
        return vertices == o.vertices && edges == o.edges && faces == o.faces && rings == o.rings;
    }
};

std::vector<Geometry*> listed(const GrowArray<Geometry*>& list) { return std::vector<Geometry*>(list.begin(), list.end()); }

std::vector<int> seamPositions(const InnerShape& mesh)
{
    std::vector<int> out;
    for (int i = 0; i < mesh.edges.count; i++)
        if (mesh.edges[i]->isSeam())
            out.push_back(i);
    return out;
}

// A pooled shape recycled at the end of the test.
struct PooledShape {
    Shape* shape = new Shape;
    ~PooledShape() { shape->recycle(); }
    Shape& operator*() { return *shape; }
    Shape* operator->() { return shape; }
};

// Every vertex position of the levels, level by level.
std::vector<Point3D> levelPositions(Shape& s)
{
    std::vector<Point3D> out;
    for (int level = 1; level <= s.highestLevel(); level++)
        for (const Vertex* v : s.levelMesh(level)->vertices)
            out.push_back(Point3D(v->x, v->y, v->z));
    return out;
}

void expectSamePositions(const std::vector<Point3D>& got, const std::vector<Point3D>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].x, expected[i].x) << what << " vertex " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << what << " vertex " << i;
        EXPECT_EQ(got[i].z, expected[i].z) << what << " vertex " << i;
    }
}

// What the levels take from the cage, level by level from 1: each face's hidden bit and
// corner coordinates, each edge's and vertex's hidden bit; and the cage's seam positions.
struct LevelAttributes {
    std::vector<std::vector<float>> faces;
    std::vector<std::vector<bool>> hidden;
    std::vector<int> seams;

    explicit LevelAttributes(Shape& s) : seams(seamPositions(s))
    {
        for (int level = 1; level <= s.highestLevel(); level++) {
            const InnerShape& mesh = *s.levelMesh(level);
            faces.emplace_back();
            hidden.emplace_back();
            for (const Face* f : mesh.faces) {
                hidden.back().push_back(f->isHidden());
                for (const FaceCorner& c : f->corners)
                    faces.back().insert(faces.back().end(), {c.u, c.v, c.w});
            }
            for (const Edge* e : mesh.edges)
                hidden.back().push_back(e->isHidden());
            for (const Vertex* v : mesh.vertices)
                hidden.back().push_back(v->isHidden());
        }
    }
    bool operator==(const LevelAttributes& o) const
    {
        return faces == o.faces && hidden == o.hidden && seams == o.seams;
    }
};

int hiddenFaceCount(const InnerShape& mesh)
{
    int n = 0;
    for (const Face* f : mesh.faces)
        n += f->isHidden();
    return n;
}

class GeometryRecord : public ::testing::Test {
protected:
    void TearDown() override { UndoManager::maxUndoLevel = 10; }
};

TEST_F(GeometryRecord, DeletingAFaceKeepsItAndItsEdgesAndBringsTheSameObjectsBack)
{
    PooledShape cube;
    buildCube(*cube);
    UndoManager history;
    const Lists before(*cube);
    Face* face = cube->faces[2];
    std::vector<Geometry*> ringEdges;
    for (Edge* e : cube->edges)
        if (face->edgeIndex(e) >= 0)
            ringEdges.push_back(e);
    ASSERT_EQ(ringEdges.size(), 4u);

    auto* record = new URChangeGeometry(cube.shape, true);
    deleteFaceByHand(*cube, face);
    ASSERT_MESH_VALID(*cube);
    const Lists after(*cube);
    history.add(record);

    EXPECT_EQ(listed(record->removedElements), std::vector<Geometry*>{face});
    EXPECT_TRUE(record->addedElements.isEmpty());
    std::vector<Geometry*> changed = ringEdges;
    changed.push_back(cube.shape);
    EXPECT_EQ(listed(record->changedElements), changed) << "the four edges that lost the face, then the shape";
    ASSERT_EQ(record->savedCopies.count, record->changedElements.count);
    EXPECT_EQ(record->savedCopies.last(), record->savedShape);

    history.undo();
    EXPECT_MESH_VALID(*cube);
    EXPECT_TRUE(Lists(*cube) == before);
    EXPECT_EQ(face->index, 2);
    face->setSelected(true);

    history.redo();
    EXPECT_MESH_VALID(*cube);
    EXPECT_TRUE(Lists(*cube) == after);
    EXPECT_FALSE(face->isSelected()) << "cleared as it leaves the shape";

    history.undo();
    EXPECT_MESH_VALID(*cube);
    EXPECT_TRUE(Lists(*cube) == before);
}

TEST_F(GeometryRecord, NoChangeKeepsOnlyTheShapePair)
{
    PooledShape grid;
    buildGrid(*grid, 3, 3);
    const Lists before(*grid);
    const InUse start = InUse::now();
    UndoManager history;
    auto* record = new URChangeGeometry(grid.shape, true);
    history.add(record);
    expectInUseChange(start, InUse::now(), {0, 0, 0, 1});
    EXPECT_EQ(listed(record->changedElements), std::vector<Geometry*>{grid.shape});
    EXPECT_TRUE(record->removedElements.isEmpty());
    EXPECT_TRUE(record->addedElements.isEmpty());

    history.undo();
    EXPECT_MESH_VALID(*grid);
    EXPECT_TRUE(Lists(*grid) == before);
    history.redo();
    EXPECT_MESH_VALID(*grid);
    EXPECT_TRUE(Lists(*grid) == before);
}

// A partner link to an element that another record has since given back to its pool is
// dropped without the element being read.
TEST_F(GeometryRecord, PartnersGivenBackSinceAreDroppedUnread)
{
    PooledShape grid;
    buildGrid(*grid, 2, 1);
    UndoManager history;
    history.add(new URChangeGeometry(grid.shape, true));
    Face* goneFace = new Face();
    Vertex* goneVertex = new Vertex();
    grid->faces[0]->partner = goneFace;
    grid->vertices[0]->partner = goneVertex;
    goneFace->recycle();
    goneVertex->recycle();

    history.undo();
    EXPECT_EQ(grid->faces[0]->partner, nullptr);
    EXPECT_EQ(grid->vertices[0]->partner, nullptr);
    EXPECT_MESH_VALID(*grid);
}

TEST_F(GeometryRecord, SpinKeepsTheTwoFacesAndThreeEdgesItChanged)
{
    PooledShape grid;
    buildGrid(*grid, 2, 1);
    Edge* middle = grid->findEdge(grid->vertices[1], grid->vertices[4]);
    ASSERT_NE(middle, nullptr);
    const Lists before(*grid);
    UndoManager history;
    auto* record = new URChangeGeometry(grid.shape, true);
    ASSERT_TRUE(spinEdgeByHand(*grid, middle));
    ASSERT_MESH_VALID(*grid);
    const Lists after(*grid);
    history.add(record);
    EXPECT_EQ(record->changedElements.count, 2 + 3 + 1);
    EXPECT_TRUE(record->removedElements.isEmpty());

    history.undo();
    EXPECT_MESH_VALID(*grid);
    EXPECT_TRUE(Lists(*grid) == before);
    EXPECT_TRUE(middle->joins(grid->vertices[1], grid->vertices[4]));
    history.redo();
    EXPECT_MESH_VALID(*grid);
    EXPECT_TRUE(Lists(*grid) == after);
}

TEST_F(GeometryRecord, SeamFlagsComeBackByPosition)
{
    PooledShape cube;
    buildCube(*cube);
    cube->edges[0]->setSeam(true);
    cube->edges[5]->setSeam(true);
    UndoManager history;
    auto* record = new URChangeGeometry(cube.shape, true);
    // The change moves the seams about along with the geometry.
    cube->edges[0]->setSeam(false);
    cube->edges[7]->setSeam(true);
    ASSERT_TRUE(spinEdgeByHand(*cube, cube->edges[3]));
    history.add(record);

    history.undo();
    EXPECT_EQ(seamPositions(*cube), (std::vector<int>{0, 5}));
    history.redo();
    EXPECT_EQ(seamPositions(*cube), (std::vector<int>{5, 7}));
    history.undo();
    EXPECT_EQ(seamPositions(*cube), (std::vector<int>{0, 5}));
    EXPECT_MESH_VALID(*cube);
}

TEST_F(GeometryRecord, DiscardedFromTheRedoStackItRecyclesWhatTheChangeHadAddedOnce)
{
    PooledShape grid;
    buildGrid(*grid, 2, 2);
    Edge* border = grid->findEdge(grid->vertices[0], grid->vertices[1]);
    UndoManager history;
    auto* record = new URChangeGeometry(grid.shape, true);
    Face* quad = attachQuadByHand(*grid, border, 0, -1, 0);
    ASSERT_NE(quad, nullptr);
    ASSERT_MESH_VALID(*grid);
    history.add(record);
    EXPECT_EQ(record->addedElements.count, 1 + 3 + 2);

    history.undo();
    ASSERT_MESH_VALID(*grid);
    EXPECT_EQ(grid->faces.count, 4);
    EXPECT_EQ(record->removedElements.count, 1 + 3 + 2);

    // A new record discards the undone one; it owns the quad, its three edges and two
    // vertices, and the copy of the border edge it kept.
    const InUse start = InUse::now();
    history.add(new URChangeGeometry(grid.shape, true));
    expectInUseChange(start, InUse::now(), {-1, -4, -2, 0});
    EXPECT_MESH_VALID(*grid);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(quad));
    }
}

TEST_F(GeometryRecord, DroppedFromTheUndoBottomItRecyclesTheRemovedFaceOnly)
{
    UndoManager::maxUndoLevel = 1;
    PooledShape cube;
    buildCube(*cube);
    UndoManager history;
    Face* face = cube->faces[0];
    auto* record = new URChangeGeometry(cube.shape, true);
    deleteFaceByHand(*cube, face);
    history.add(record);

    const InUse start = InUse::now();
    history.add(new URChangeGeometry(cube.shape, true));
    // The face, and the copies of the four edges that lost it; the next record's shape
    // copy takes the place of the dropped one's.
    expectInUseChange(start, InUse::now(), {-1, -4, 0, 0});
    EXPECT_MESH_VALID(*cube);
    EXPECT_EQ(cube->faces.count, 5);
}

TEST_F(GeometryRecord, WithoutOwnershipFacesBrokenOffIntoANewShapeAreNeverRecycled)
{
    PooledShape both;
    buildTwoCubes(*both);
    PooledShape broken;
    UndoManager history;
    const InUse start = InUse::now();
    auto* record = new URChangeGeometry(both.shape, false);
    // The second cube (x beyond 2) moves into its own shape.
    both->faces.compact([&](Face* f) { return f->corners[0].vertex->x < 2 || (broken->faces.append(f), false); });
    both->edges.compact([&](Edge* e) { return e->end1->x < 2 || (broken->edges.append(e), false); });
    both->vertices.compact([&](Vertex* v) { return v->x < 2 || (broken->vertices.append(v), false); });
    ASSERT_MESH_VALID(*both);
    ASSERT_MESH_VALID(*broken);
    history.add(record);
    EXPECT_EQ(record->removedElements.count, 6 + 12 + 8);

    history.clear();
    expectInUseChange(start, InUse::now(), {0, 0, 0, 0});
    EXPECT_MESH_VALID(*both);
    EXPECT_MESH_VALID(*broken);
}

// Until its commit the record keeps the elements' content in arrays of its own: from the
// pools it takes only the saved shape and a whole copy of the face with a hole ring.
TEST_F(GeometryRecord, DestroyedBeforeCommitItReturnsEveryCopy)
{
    PooledShape cube;
    buildCube(*cube);
    buildQuadWithHole(*cube);
    const InUse start = InUse::now();
    auto* record = new URChangeGeometry(cube.shape, true);
    expectInUseChange(start, InUse::now(), {1, 0, 0, 1});
    delete record;
    expectInUseChange(start, InUse::now(), {0, 0, 0, 0});
    EXPECT_MESH_VALID(*cube);
}

TEST_F(GeometryRecord, CommittedAndDestroyedOutsideTheHistoryItRecyclesWhatADissolveDropped)
{
    PooledShape grid;
    buildGrid(*grid, 2, 1);
    Edge* middle = grid->findEdge(grid->vertices[1], grid->vertices[4]);
    Face* second = grid->faces[1];
    const InUse start = InUse::now();
    auto* record = new URChangeGeometry(grid.shape, true);
    ASSERT_TRUE(dissolveEdgeByHand(*grid, middle));
    ASSERT_MESH_VALID(*grid);
    record->commit();
    EXPECT_EQ(listed(record->removedElements), (std::vector<Geometry*>{second, middle}));
    delete record;
    expectInUseChange(start, InUse::now(), {-1, -1, 0, 0});
    EXPECT_MESH_VALID(*grid);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(middle));
        EXPECT_TRUE(elementIsRecycled(second));
    }
}

TEST_F(GeometryRecord, UnequalPairListsAnswerFalseAndLeaveTheShapeAlone)
{
    PooledShape grid;
    buildGrid(*grid, 2, 1);
    auto* record = new URChangeGeometry(grid.shape, true);
    ASSERT_TRUE(spinEdgeByHand(*grid, grid->findEdge(grid->vertices[1], grid->vertices[4])));
    record->commit();
    const Lists after(*grid);
    record->changedElements.append(grid.shape);
    EXPECT_FALSE(record->undo());
    EXPECT_TRUE(Lists(*grid) == after);
    record->changedElements.count--;
    delete record;
    EXPECT_MESH_VALID(*grid);
}

// A bevel of every cube edge makes a corner triangle and strip quads whose shared sides it
// makes twice; the edge rebuild keeps one of each pair. Through the record's life (kept, or
// undone and dropped from the redo side), the pools hold the shape's elements and nothing
// else: a repeat dropped by the rebuild went back too.
TEST_F(GeometryRecord, BevelThroughTheRecordLeavesNothingOutsideTheShape)
{
    for (const bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone" : "kept");
        const InUse start = InUse::now();
        PooledShape cube;
        buildCube(*cube);
        cube->refresh(true, true, -1);
        GrowArray<Edge*> all;
        all.assign(cube->edges);
        auto* record = new URChangeGeometry(cube.shape, true);
        ASSERT_TRUE(cube->bevelEdges(all, nullptr));
        ASSERT_MESH_VALID(*cube);
        ASSERT_EQ(cube->faces.count, 6 + 8 + 12);
        record->commit();
        if (undone) {
            ASSERT_TRUE(record->undo());
        }
        delete record;
        EXPECT_MESH_VALID(*cube);
        expectInUseChange(start, InUse::now(), {cube->faces.count, cube->edges.count, cube->vertices.count, 1});
    }
}

} // namespace

// The record keeps the displacement of the state not showing: undo brings back every level's
// sculpting as it was when the record was made, redo the sculpting undo replaced, including
// vertices displaced in one state and not in the other.
TEST_F(GeometryRecord, DisplacementOfEveryLevelIsSwappedWithTheGeometry)
{
    PooledShape cube;
    buildCube(*cube);
    cube->setDisplayLevel(2);
    sculpt(*cube, 1, 0);
    sculpt(*cube, 2, 0);
    const std::vector<Point3D> levelsBefore = levelPositions(*cube);
    const Lists before(*cube);

    UndoManager history;
    auto* record = new URChangeGeometry(cube.shape, true);
    ASSERT_NE(record->displacementSnapshot, nullptr);
    Edge* spun = cube->edges[0];
    ASSERT_TRUE(spinEdgeByHand(*cube, spun));
    cube->levels.rebuildAll();
    for (int level = 1; level <= 2; level++)
        for (Vertex* v : cube->levelMesh(level)->vertices)
            if (v->displacement)
                v->displacement->set(0.0f, 0.0f, 0.0f);
    sculpt(*cube, 2, 1);
    const std::vector<Point3D> levelsAfter = levelPositions(*cube);
    const Lists after(*cube);
    history.add(record);

    for (int round = 0; round < 2; round++) {
        history.undo();
        EXPECT_MESH_VALID(*cube);
        EXPECT_TRUE(Lists(*cube) == before);
        expectSamePositions(levelPositions(*cube), levelsBefore, "levels after undo");
        history.redo();
        EXPECT_MESH_VALID(*cube);
        EXPECT_TRUE(Lists(*cube) == after);
        expectSamePositions(levelPositions(*cube), levelsAfter, "levels after redo");
    }
}

TEST_F(GeometryRecord, AShapeWithoutDisplacementKeepsNoSnapshot)
{
    PooledShape cube;
    buildCube(*cube);
    cube->setDisplayLevel(1);
    URChangeGeometry record(cube.shape, true);
    EXPECT_EQ(record.displacementSnapshot, nullptr);
}

// Undo and redo rebuild the levels on the faces they bring back: after an edit and its
// undo the levels are those a fresh cube builds, after redo those of the edited cube.
TEST_F(GeometryRecord, UndoAndRedoRebuildTheLevels)
{
    PooledShape cube, fresh;
    buildCube(*cube);
    buildCube(*fresh);
    cube->setDisplayLevel(2);
    fresh->setDisplayLevel(2);

    UndoManager history;
    auto* record = new URChangeGeometry(cube.shape, true);
    ASSERT_TRUE(spinEdgeByHand(*cube, cube->edges[0]));
    // The edit's own incremental update, then the full build the redo is held to.
    cube->rebuildLevels();
    cube->levels.rebuildAll();
    const std::vector<Point3D> edited = levelPositions(*cube);
    history.add(record);

    for (int round = 0; round < 2; round++) {
        history.undo();
        ASSERT_EQ(cube->highestLevel(), 2);
        EXPECT_EQ(cube->displayLevel(), 2);
        for (int level = 1; level <= 2; level++) {
            EXPECT_MESH_VALID(*cube->levelMesh(level));
            EXPECT_EQ(cube->levelMesh(level)->faces.count, fresh->levelMesh(level)->faces.count);
        }
        expectSamePositions(levelPositions(*cube), levelPositions(*fresh), "levels after undo");
        history.redo();
        for (int level = 1; level <= 2; level++)
            EXPECT_MESH_VALID(*cube->levelMesh(level));
        expectSamePositions(levelPositions(*cube), edited, "levels after redo");
    }
}

// Undo and redo rebuild every level in full: the new level elements take the hidden bits
// and texture coordinates of the cage again, and the seams come back on the cage. The
// deleted face lies next to the hidden one: the edge they share, hidden while the hidden
// face was its only face, must not hide the face that comes back.
TEST_F(GeometryRecord, UndoAndRedoGiveTheRebuiltLevelsTheirAttributes)
{
    PooledShape cube;
    buildCube(*cube);
    int corner = 0;
    for (Face* f : cube->faces)
        for (FaceCorner& c : f->corners) {
            c.u = 0.1f * float(corner++);
            c.v = c.vertex->y + 0.5f;
            c.w = c.vertex->z;
        }
    cube->edges[1]->setSeam(true);
    cube->edges[7]->setSeam(true);
    cube->faces[0]->setHidden(true);
    cube->setDisplayLevel(2);
    cube->carryAttributesToLevels();
    ASSERT_EQ(hiddenFaceCount(*cube->levelMesh(1)), 4);
    ASSERT_EQ(hiddenFaceCount(*cube->levelMesh(2)), 16);
    const LevelAttributes before(*cube);

    UndoManager history;
    auto* record = new URChangeGeometry(cube.shape, true);
    Face* deleted = cube->faces[3];
    ASSERT_GE(deleted->edgeIndex(cube->edges[1]), 0) << "beside the hidden face";
    deleteFaceByHand(*cube, deleted);
    ASSERT_MESH_VALID(*cube);
    cube->rebuildLevels();
    // The full rebuild a save would make: the order of level elements undo and redo rebuild.
    ASSERT_TRUE(cube->levels.levelsDirty);
    cube->rebuildLevelsIfDirty();
    const LevelAttributes after(*cube);
    ASSERT_EQ(after.faces.size(), 2u);
    EXPECT_EQ(after.faces[0].size(), 20u * 4 * 3);
    EXPECT_EQ(hiddenFaceCount(*cube->levelMesh(1)), 4) << "kept by the full rebuild";
    history.add(record);

    for (int round = 0; round < 2; round++) {
        history.undo();
        for (int level = 1; level <= 2; level++)
            EXPECT_MESH_VALID(*cube->levelMesh(level));
        EXPECT_FALSE(deleted->isHidden());
        EXPECT_EQ(hiddenFaceCount(*cube->levelMesh(1)), 4);
        EXPECT_TRUE(LevelAttributes(*cube) == before) << "after undo, round " << round;
        history.redo();
        EXPECT_TRUE(LevelAttributes(*cube) == after) << "after redo, round " << round;
    }
}

// A record made around the vertices an edit touches keeps what the whole record keeps: as
// many changed, removed and added elements, and undo and redo give back every element,
// corner, edge face list, seam and position exactly. Each edit runs on two identical 3 x 3
// grids, one under each record.
TEST_F(GeometryRecord, ARecordAroundTheEditedVerticesKeepsWhatTheWholeRecordKeeps)
{
    struct Case {
        const char* name;
        std::vector<int> around; // the grid vertices the edit touches
        void (*edit)(Shape& grid);
    };
    const Case cases[] = {
        {"a polygon through two border vertices and a new point", {0, 1},
         [](Shape& grid) {
             GrowArray<Vertex*> ring;
             ring.append(grid.vertices[1]);
             ring.append(grid.vertices[0]);
             ring.append(new Vertex(0.5f, -1.0f, 0.0f));
             grid.appendPolygon(ring);
         }},
        {"a face cut through a new inner point", {5, 10},
         [](Shape& grid) {
             GrowArray<Vertex*> chain;
             chain.append(grid.vertices[5]);
             chain.append(new Vertex(1.6f, 1.3f, 0.0f));
             chain.append(grid.vertices[10]);
             grid.splitFaceAtPoints(chain, nullptr);
         }},
        {"a vertex inserted into an inner edge", {5, 6},
         [](Shape& grid) {
             GrowArray<Vertex*> one;
             one.append(new Vertex(1.5f, 1.0f, 0.0f));
             grid.splitEdgeWithMirror(grid.findEdge(grid.vertices[5], grid.vertices[6]), one);
         }},
        {"a face deleted", {5, 6, 9, 10}, [](Shape& grid) { deleteFaceByHand(grid, grid.faces[4]); }},
        // Wire edges: one along an edge the grid has, one across a face, one to a new point.
        {"an edge chain through grid vertices and a new point", {5, 6, 11},
         [](Shape& grid) {
             GrowArray<Vertex*> chain;
             chain.append(grid.vertices[5]);
             chain.append(grid.vertices[6]);
             chain.append(grid.vertices[11]);
             chain.append(new Vertex(4.0f, 4.0f, 0.0f));
             grid.appendEdges(chain);
         }},
        {"a closed edge chain of new points", {},
         [](Shape& grid) {
             GrowArray<Vertex*> chain;
             chain.append(new Vertex(5.0f, 0.0f, 0.0f));
             chain.append(new Vertex(6.0f, 0.0f, 0.0f));
             chain.append(new Vertex(6.0f, 1.0f, 0.0f));
             chain.append(chain[0]);
             grid.appendEdges(chain);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PooledShape whole, local;
        buildGrid(*whole, 3, 3);
        buildGrid(*local, 3, 3);
        // A seam within the reach and one outside it: both stay where they are.
        local->findEdge(local->vertices[5], local->vertices[6])->setSeam(true);
        local->edges[local->edges.count - 1]->setSeam(true);
        UndoManager wholeHistory, localHistory;

        auto* wholeRecord = new URChangeGeometry(whole.shape, true);
        k.edit(*whole);
        wholeHistory.add(wholeRecord);

        const std::vector<const void*> before = elementPrintOf(*local);
        const std::vector<int> seams = seamPositions(*local);
        GrowArray<Vertex*> around;
        for (int i : k.around)
            around.append(local->vertices[i]);
        auto* localRecord = new URChangeGeometry(local.shape, true, around);
        k.edit(*local);
        ASSERT_MESH_VALID(*local);
        localHistory.add(localRecord);
        const std::vector<const void*> after = elementPrintOf(*local);

        EXPECT_EQ(localRecord->changedElements.count, wholeRecord->changedElements.count);
        EXPECT_EQ(localRecord->removedElements.count, wholeRecord->removedElements.count);
        EXPECT_EQ(localRecord->addedElements.count, wholeRecord->addedElements.count);

        for (int round = 0; round < 2; round++) {
            localHistory.undo();
            EXPECT_MESH_VALID(*local);
            EXPECT_TRUE(elementPrintOf(*local) == before) << "undo " << round;
            EXPECT_EQ(seamPositions(*local), seams);
            localHistory.redo();
            EXPECT_MESH_VALID(*local);
            EXPECT_TRUE(elementPrintOf(*local) == after) << "redo " << round;
        }
    }
}

namespace {

// What an element copy carries, element by element in list order: each face's corners
// (vertex, edge, coordinates), hole rings and material; each edge's ends, faces, diagonal
// bit and subdivision mark; each vertex's position and partner.
std::string copiedContent(const InnerShape& mesh)
{
    std::ostringstream out;
    auto ring = [&](const GrowArray<FaceCorner>& corners) {
        for (const FaceCorner& c : corners)
            out << " (" << c.vertex << ' ' << c.edge << ' ' << c.u << ' ' << c.v << ' ' << c.w << ')';
    };
    for (const Face* f : mesh.faces) {
        out << "f " << f << ' ' << f->material << ':';
        ring(f->corners);
        for (const Face& hole : f->holes) {
            out << " hole";
            ring(hole.corners);
        }
        out << '\n';
    }
    for (const Edge* e : mesh.edges) {
        out << "e " << e << ' ' << e->end1 << ' ' << e->end2 << ' ' << e->isDiagonal() << ' '
            << e->hasSubdivisionMark() << ':';
        for (const Face* f : e->faces)
            out << ' ' << f;
        out << '\n';
    }
    for (const Vertex* v : mesh.vertices)
        out << "v " << v << ' ' << v->x << ' ' << v->y << ' ' << v->z << ' ' << v->partner << '\n';
    return out.str();
}

// Distinct coordinates on every corner, no material on every other face, the diagonal bit
// and the subdivision mark on some edges, a partner on some vertices.
void giveEveryElementContent(InnerShape& mesh)
{
    float next = 0.25f;
    for (int i = 0; i < mesh.faces.count; i++) {
        Face* f = mesh.faces[i];
        if (i % 2 == 1)
            f->material = nullptr;
        for (FaceCorner& c : f->corners) {
            c.u = next;
            c.v = next + 0.5f;
            c.w = next + 0.75f;
            next += 1.0f;
        }
    }
    for (int i = 0; i < mesh.edges.count; i++) {
        mesh.edges[i]->setDiagonal(i % 3 == 0);
        mesh.edges[i]->setSubdivisionMark(i % 3 == 1);
    }
    for (int i = 0; i + 1 < mesh.vertices.count; i += 2)
        mesh.vertices[i]->partner = mesh.vertices[i + 1];
}

} // namespace

// Whatever a change alters, undo gives every element back all the content its copy holds,
// and redo the changed content: for changes that alter nearly every element (a whole
// triangulation), a face with a hole ring, and elements altered by hand.
TEST_F(GeometryRecord, EveryAlteredElementComesBackWithAllItsContent)
{
    struct Case {
        const char* name;
        void (*build)(InnerShape& mesh);
        void (*change)(Shape& shape);
    };
    const Case cases[] = {
        {"a grid triangulated", [](InnerShape& m) { buildGrid(m, 3, 2); }, [](Shape& s) { s.triangulateAll(); }},
        {"a face with a hole triangulated", [](InnerShape& m) { buildQuadWithHole(m); },
         [](Shape& s) { s.triangulateAll(); }},
        {"a hole ring turned, an outer ring turned and corners moved on", [](InnerShape& m) { buildQuadWithHole(m); },
         [](Shape& s) {
             Face* f = s.faces[0];
             f->holes[0].reverseWinding();
             f->reverseWinding();
             for (FaceCorner& c : f->corners)
                 c.u += 10.0f;
         }},
        {"edges given other faces and bits, vertices moved and unpartnered",
         [](InnerShape& m) { buildGrid(m, 2, 2); },
         [](Shape& s) {
             for (Edge* e : s.edges) {
                 std::swap(e->end1, e->end2);
                 e->setDiagonal(!e->isDiagonal());
                 e->setSubdivisionMark(!e->hasSubdivisionMark());
             }
             for (Vertex* v : s.vertices) {
                 v->x += 2.0f;
                 v->partner = nullptr;
             }
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PooledShape shape;
        k.build(*shape);
        giveEveryElementContent(*shape);
        const std::string before = copiedContent(*shape);
        UndoManager history;
        auto* record = new URChangeGeometry(shape.shape, true);
        k.change(*shape);
        ASSERT_MESH_VALID(*shape);
        history.add(record);
        const std::string after = copiedContent(*shape);
        ASSERT_NE(before, after);
        for (int round = 0; round < 2; round++) {
            history.undo();
            EXPECT_MESH_VALID(*shape);
            EXPECT_EQ(copiedContent(*shape), before) << "undo " << round;
            history.redo();
            EXPECT_MESH_VALID(*shape);
            EXPECT_EQ(copiedContent(*shape), after) << "redo " << round;
        }
    }
}
