#include "Managers/URmovePoints.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/LevelSculpt.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct PooledShape {
    Shape* shape = new Shape;
    ~PooledShape() { shape->recycle(); }
    Shape& operator*() { return *shape; }
    Shape* operator->() { return shape; }
};

std::vector<P3> positions(const InnerShape& mesh)
{
    std::vector<P3> out;
    for (const Vertex* v : mesh.vertices)
        out.push_back({v->x, v->y, v->z});
    return out;
}

void expectPositions(const InnerShape& mesh, const std::vector<P3>& expected)
{
    ASSERT_EQ(int(expected.size()), mesh.vertices.count);
    for (int i = 0; i < mesh.vertices.count; i++)
        expectPoint(*mesh.vertices[i], expected[i], 0.0f, "vertex");
}

void movePoints(const GrowArray<Vertex*>& points, float dx)
{
    for (Vertex* v : points)
        v->x += dx;
}

TEST(MoveRecord, UndoRedoAndUndoAgainSwapThePositions)
{
    PooledShape cube;
    buildCube(*cube);
    UndoManager history;
    GrowArray<Vertex*> moved = listOf({cube->vertices[1], cube->vertices[4], cube->vertices[6]});
    const std::vector<P3> before = positions(*cube);
    history.add(new URmovePoints(moved, listOf({cube.shape}), false, false));
    movePoints(moved, 2.0f);
    const std::vector<P3> after = positions(*cube);

    history.undo();
    expectPositions(*cube, before);
    history.redo();
    expectPositions(*cube, after);
    history.undo();
    expectPositions(*cube, before);
    EXPECT_MESH_VALID(*cube);
}

// A 1 x 1 grid in a scene, its UVs its positions, and its layout.
struct LayoutScene {
    SceneFixture scene;
    Shape* grid = makeGridShape(1, 1);
    TextureProxy* layout = nullptr;

    LayoutScene()
    {
        for (Face* f : grid->faces)
            for (FaceCorner& c : f->corners) {
                c.u = c.vertex->x;
                c.v = c.vertex->y;
            }
        scene.objects.addShape(grid);
        layout = addLayout();
    }
    ~LayoutScene() { scene.objects.clearScene(); }
    TextureProxy* addLayout()
    {
        TextureProxy* made = new TextureProxy(grid, ProxyFromSourceUVs, nullptr);
        scene.objects.addShapes(listOf({static_cast<Shape*>(made)}));
        return made;
    }
};

// Every corner of the grid with the UVs (x + du, y) at the moved vertex, its position
// elsewhere; and every point of the layout, when given, on its corners' UVs.
void expectLayoutUVs(const LayoutScene& s, const TextureProxy* layout, const Vertex* moved, float du)
{
    for (const Face* f : s.grid->faces)
        for (const FaceCorner& c : f->corners) {
            EXPECT_EQ(c.vertex->x + (c.vertex == moved ? du : 0.0f), c.u);
            EXPECT_EQ(c.vertex->y, c.v);
        }
    if (!layout)
        return;
    for (const FacePair& pair : layout->facePairs)
        for (int k = 0; k < pair.proxyFace->corners.count; k++) {
            EXPECT_EQ(pair.sourceFace->corners.data[k].u, pair.proxyFace->corners.data[k].vertex->x);
            EXPECT_EQ(pair.sourceFace->corners.data[k].v, pair.proxyFace->corners.data[k].vertex->y);
        }
}

TEST(MoveRecord, UndoingAMoveOfLayoutPointsWritesTheSourceBack)
{
    LayoutScene s;
    UndoManager history;
    GrowArray<Vertex*> moved = listOf({s.layout->vertices[2]});
    const Vertex* source = static_cast<const ProxyVertex*>(s.layout->vertices[2])->sourceVertex;
    history.add(new URmovePoints(moved, listOf({static_cast<Shape*>(s.layout)}), false, false, &s.scene.objects));
    movePoints(moved, 0.5f);
    s.layout->applyUVsToSource();
    expectLayoutUVs(s, s.layout, source, 0.5f);

    history.undo();
    expectLayoutUVs(s, s.layout, source, 0.0f);
    history.redo();
    expectLayoutUVs(s, s.layout, source, 0.5f);
}

// The upkeep deletes a layout whose object left the scene and makes another when a UV
// view is shown after the object came back: the record finds the layout there is.
TEST(MoveRecord, UndoFindsTheLayoutOfTheSourceAfterTheNamedOneWasDeleted)
{
    for (bool remade : {false, true}) {
        SCOPED_TRACE(remade ? "a new layout made" : "no layout made");
        LayoutScene s;
        UndoManager history;
        GrowArray<Vertex*> moved = listOf({s.layout->vertices[2]});
        const Vertex* source = static_cast<const ProxyVertex*>(s.layout->vertices[2])->sourceVertex;
        history.add(new URmovePoints(moved, listOf({static_cast<Shape*>(s.layout)}), false, false, &s.scene.objects));
        movePoints(moved, 0.5f);
        s.layout->applyUVsToSource();
        s.scene.objects.deleteTextureProxies(listOf({static_cast<Shape*>(s.layout)}));
        TextureProxy* again = remade ? s.addLayout() : nullptr;

        history.undo();
        expectLayoutUVs(s, again, source, 0.0f);
        history.redo();
        expectLayoutUVs(s, again, source, 0.5f);
        EXPECT_MESH_VALID(*s.grid);
    }
}

// A layout made again after the move shares a point wherever the move left a mesh vertex's
// corners on one coordinate: undo gives each corner its own coordinates back all the same.
TEST(MoveRecord, UndoAfterTheLayoutWasMadeAgainGivesEachCornerItsOwnCoordinates)
{
    SceneFixture scene;
    Shape* grid = makeGridShape(2, 1);
    // The two faces apart in UV space: the corners of their shared vertices differ.
    for (int f = 0; f < grid->faces.count; f++)
        for (FaceCorner& c : grid->faces[f]->corners) {
            c.u = c.vertex->x + 10.0f * float(f);
            c.v = c.vertex->y;
        }
    scene.objects.addShape(grid);
    auto* layout = new TextureProxy(grid, ProxyFromSourceUVs, nullptr);
    scene.objects.addShapes(listOf({static_cast<Shape*>(layout)}));
    ASSERT_EQ(layout->vertices.count, 8);
    auto uvs = [&] {
        std::vector<std::array<float, 3>> out;
        for (const Face* f : grid->faces)
            for (const FaceCorner& c : f->corners)
                out.push_back({c.u, c.v, c.w});
        return out;
    };
    const auto before = uvs();

    UndoManager history;
    GrowArray<Vertex*> moved(layout->vertices);
    history.add(new URmovePoints(moved, listOf({static_cast<Shape*>(layout)}), false, false, &scene.objects));
    for (Vertex* v : moved)
        v->x = 0.5f;
    layout->applyUVsToSource();
    const auto after = uvs();
    // As the upkeep makes it when a UV view is shown, with the grid's seams as they were
    // before its first layout marked the borders of the faces' islands.
    for (Edge* e : grid->edges)
        e->setSeam(false);
    layout->rebuildFromSource(nullptr, true, false);
    ASSERT_LT(layout->vertices.count, 8);

    // A layout still taken as built from the grid shows the grid's coordinates.
    auto expectLayoutShowsGrid = [&] {
        if (!layout->isCurrent())
            return;
        for (const FacePair& pair : layout->facePairs)
            for (int k = 0; k < pair.proxyFace->corners.count; k++) {
                EXPECT_EQ(pair.sourceFace->corners.data[k].u, pair.proxyFace->corners.data[k].vertex->x);
                EXPECT_EQ(pair.sourceFace->corners.data[k].v, pair.proxyFace->corners.data[k].vertex->y);
            }
    };
    history.undo();
    EXPECT_EQ(uvs(), before);
    expectLayoutShowsGrid();
    history.redo();
    EXPECT_EQ(uvs(), after);
    expectLayoutShowsGrid();
    history.undo();
    EXPECT_EQ(uvs(), before);
    expectLayoutShowsGrid();
    EXPECT_MESH_VALID(*grid);
    scene.objects.clearScene();
}

TEST(MoveRecord, PointsAreMatchedToTheLaterListedShapeAndTheirIndex)
{
    struct Expect {
        Shape* shape;
        int index;
    };
    // Without partners, and with partners that are points already, in another listed shape,
    // in none, or named twice: each entry as it is matched, partners after the points.
    for (const bool withPartners : {false, true}) {
        SCOPED_TRACE(withPartners ? "with partners" : "plain");
        PooledShape a, b;
        buildGrid(*a, 2, 2);
        buildCube(*b);
        PooledShape unlisted;
        buildQuad(*unlisted);
        // b's list also holds one of a's vertices (as a shape mid-combine would).
        b->vertices.append(a->vertices[4]);
        if (withPartners) {
            b->vertices[3]->partner = a->vertices[4];
            a->vertices[4]->partner = b->vertices[6];
            unlisted->vertices[2]->partner = unlisted->vertices[0];
            a->vertices[0]->partner = b->vertices[6];
        }
        GrowArray<Vertex*> points =
            listOf({b->vertices[3], a->vertices[4], unlisted->vertices[2], a->vertices[0], b->vertices[3]});
        URmovePoints record(points, listOf({a.shape, b.shape}), withPartners, false);
        b->vertices.count--;

        // The repeat of b's vertex 3 is saved once, with its first entry.
        std::vector<Vertex*> vertices = {points[0], points[1], points[2], points[3]};
        std::vector<Expect> expected = {{b.shape, 3}, {b.shape, 8}, {nullptr, 0}, {a.shape, 0}};
        if (withPartners) {
            vertices.push_back(b->vertices[6]);
            expected.push_back({b.shape, 6});
            vertices.push_back(unlisted->vertices[0]);
            expected.push_back({nullptr, 0});
        }
        ASSERT_EQ(record.savedPoints.count, int(expected.size()));
        for (int i = 0; i < record.savedPoints.count; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(record.savedPoints[i]->vertex, vertices[size_t(i)]);
            EXPECT_EQ(record.savedPoints[i]->shape, expected[size_t(i)].shape);
            if (expected[size_t(i)].shape) {
                EXPECT_EQ(record.savedPoints[i]->index, expected[size_t(i)].index);
            }
            EXPECT_EQ(record.savedPoints[i]->x, vertices[size_t(i)]->x);
            EXPECT_EQ(record.savedPoints[i]->y, vertices[size_t(i)]->y);
            EXPECT_EQ(record.savedPoints[i]->z, vertices[size_t(i)]->z);
        }
    }
}

TEST(MoveRecord, PartnersAreSavedOnceAfterThePoints)
{
    PooledShape grid;
    buildGrid(*grid, 2, 1);
    // Mirror across x = 1: columns 0 and 2 are partners, column 1 is on the plane.
    InnerShape& g = *grid;
    for (int j = 0; j < 2; j++) {
        Vertex* left = g.vertices[j * 3];
        Vertex* middle = g.vertices[j * 3 + 1];
        Vertex* right = g.vertices[j * 3 + 2];
        left->partner = right;
        right->partner = left;
        middle->partner = middle;
    }
    UndoManager history;
    Vertex* left = g.vertices[0];
    Vertex* right = g.vertices[2];
    Vertex* middle = g.vertices[1];
    Vertex* upperLeft = g.vertices[3];
    Vertex* upperRight = g.vertices[5];
    const std::vector<P3> before = positions(g);
    auto* record = new URmovePoints(listOf({left, middle, upperLeft, upperRight}), listOf({grid.shape}), true, false);
    ASSERT_EQ(record->savedPoints.count, 5) << "the four points, then right: the others' partners are listed";
    EXPECT_EQ(record->savedPoints[4]->vertex, right);
    EXPECT_EQ(record->savedPoints[4]->index, 2);
    history.add(record);
    // The move with live symmetry: each point and its mirror image.
    left->x -= 0.5f;
    right->x += 0.5f;
    middle->y -= 0.25f;
    upperLeft->z = upperRight->z = 1.0f;

    history.undo();
    expectPositions(g, before);
    history.redo();
    EXPECT_EQ(right->x, 2.5f);
    EXPECT_EQ(left->x, -0.5f);
}

// A point listed twice (with or without its partner listed too) used to be saved twice:
// undo put it back, but redo swapped it out and in again and left it unmoved.
TEST(MoveRecord, APointListedTwiceIsMovedBackAndForthByUndoAndRedo)
{
    struct Case {
        const char* what;
        bool withPartners;
    };
    const Case cases[] = {{"plain", false}, {"with partners", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PooledShape grid;
        buildGrid(*grid, 2, 1);
        InnerShape& g = *grid;
        g.vertices[0]->partner = g.vertices[2];
        g.vertices[2]->partner = g.vertices[0];
        UndoManager history;
        const std::vector<P3> before = positions(g);
        Vertex* p = g.vertices[0];
        history.add(new URmovePoints(listOf({p, g.vertices[4], p}), listOf({grid.shape}), c.withPartners, false));
        p->set(-3, 2, 1);
        if (c.withPartners)
            g.vertices[2]->set(5, 2, 1);
        g.vertices[4]->z = 2;
        const std::vector<P3> after = positions(g);
        history.undo();
        expectPositions(g, before);
        history.redo();
        expectPositions(g, after);
        history.clear();
    }
}

TEST(MoveRecord, APointOfNoListedShapeIsRestoredThroughItsPointer)
{
    PooledShape listed, other;
    buildQuad(*listed);
    buildQuad(*other);
    UndoManager history;
    Vertex* stray = other->vertices[2];
    history.add(new URmovePoints(listOf({listed->vertices[0], stray}), listOf({listed.shape}), false, false));
    stray->set(5, 5, 5);
    listed->vertices[0]->set(-1, -1, 0);
    history.undo();
    expectPoint(*stray, 1, 1, 0);
    expectPoint(*listed->vertices[0], 0, 0, 0);
}

TEST(MoveRecord, SculptingValuesAreWhatUndoPutsBack)
{
    PooledShape quad;
    buildQuad(*quad);
    UndoManager history;
    GrowArray<Vertex*> points = listOf({quad->vertices[1], quad->vertices[3]});
    GrowArray<Point3D> overwritten;
    overwritten.append(Point3D(1, 0, -1));
    overwritten.append(Point3D(0, 1, -1));
    // The stroke already ran: the points stand raised.
    quad->vertices[1]->z = quad->vertices[3]->z = 2.0f;
    history.add(new URmovePoints(points, overwritten, listOf({quad.shape})));
    history.undo();
    expectPoint(*quad->vertices[1], 1, 0, -1);
    expectPoint(*quad->vertices[3], 0, 1, -1);
    history.redo();
    EXPECT_EQ(quad->vertices[1]->z, 2.0f);
}

TEST(MoveRecord, SculptingWithMismatchedCountsIsAnEmptyRecordThatChangesNothing)
{
    PooledShape cube;
    buildCube(*cube);
    GrowArray<Vertex*> points = listOf({cube->vertices[0], cube->vertices[1], cube->vertices[2], cube->vertices[3]});
    GrowArray<Point3D> values;
    for (int i = 0; i < 3; i++)
        values.append(Point3D(9, 9, 9));
    URmovePoints record(points, values, listOf({cube.shape}));
    EXPECT_EQ(record.points.count, 0);
    EXPECT_EQ(record.shapes.count, 0);
    EXPECT_EQ(record.savedPoints.count, 0);
    const std::vector<P3> before = positions(*cube);
    EXPECT_TRUE(record.commit());
    EXPECT_TRUE(record.undo());
    EXPECT_TRUE(record.redo());
    expectPositions(*cube, before);
}

// A level vertex follows its stencil: undoing a stroke swaps its displacement and puts it
// where a full refresh of its level puts it, nested entries included (one whose source has
// a stencil of its own, and one whose source has none and so adds its position).
TEST(MoveRecord, ADisplacedLevelVertexEndsWhereAFullRefreshPutsIt)
{
    PooledShape cage;
    buildQuad(*cage);
    InnerShape level;
    Vertex* a = cage->vertices[0];
    Vertex* b = cage->vertices[1];
    Vertex* c = cage->vertices[2];
    Vertex* mid = addVertex(level, 0, 0, 0);
    mid->stencilToEdit().append(StencilEntry{b, 0.5f, 0});
    mid->stencilToEdit().append(StencilEntry{c, 0.5f, 0});
    Vertex* sculpted = addVertex(level, 0, 0, 0);
    sculpted->stencilToEdit().append(StencilEntry{a, 0.25f, StencilEntry::Nested});
    sculpted->stencilToEdit().append(StencilEntry{mid, 0.75f, StencilEntry::Nested});
    sculpted->ensureDisplacement().set(0, 0, 0.5f);
    level.refresh(false, true, -1);
    const FloatTriple strokeBefore = *sculpted->displacement;

    // The stroke raises the displacement; the record gets the value it overwrote.
    sculpted->displacement->set(0.1f, 0, 1.5f);
    level.refresh(false, true, -1);
    GrowArray<Point3D> overwritten;
    overwritten.append(Point3D(strokeBefore));
    UndoManager history;
    history.add(new URmovePoints(listOf({sculpted}), overwritten, listOf({cage.shape})));

    history.undo();
    EXPECT_EQ(sculpted->displacement->z, 0.5f);
    Point3D undone(*sculpted);
    level.refresh(false, true, -1);
    expectPoint(undone, P3{sculpted->x, sculpted->y, sculpted->z}, 1e-6f, "undo against refresh");
    // 0.25 a + 0.75 (b + c) / 2 + (0, 0, 0.5)
    expectPoint(undone, 0.75f, 0.375f, 0.5f, 1e-6f);

    history.redo();
    EXPECT_EQ(sculpted->displacement->z, 1.5f);
    Point3D redone(*sculpted);
    level.refresh(false, true, -1);
    expectPoint(redone, P3{sculpted->x, sculpted->y, sculpted->z}, 1e-6f, "redo against refresh");
}

} // namespace

namespace {

// Every vertex of levels 1 and 2, level by level.
std::vector<P3> levelPositions(Shape& s)
{
    std::vector<P3> out;
    for (int level = 1; level <= s.highestLevel(); level++)
        for (P3 p : positions(*s.levelMesh(level)))
            out.push_back(p);
    return out;
}

void expectSame(const std::vector<P3>& got, const std::vector<P3>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++)
        expectPoint(Point3D(got[i].x, got[i].y, got[i].z), expected[i], 0.0f, what);
}

bool differ(const std::vector<P3>& a, const std::vector<P3>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return true;
    return false;
}

// A move that re-expresses the sculpting (as carrying displacement does): undo and redo
// bring back the cage and every level position exactly, including level vertices the move
// displaced afresh and ones whose displacement it removed.
TEST(MoveRecord, WithDisplacementUndoAndRedoBringBackEveryLevelExactly)
{
    PooledShape cube;
    buildCube(*cube);
    cube->setDisplayLevel(2);
    sculpt(*cube, 1, 0);
    sculpt(*cube, 2, 0);
    const std::vector<P3> cageBefore = positions(*cube);
    const std::vector<P3> levelsBefore = levelPositions(*cube);

    UndoManager history;
    GrowArray<Vertex*> moved = listOf({cube->vertices[0], cube->vertices[5]});
    auto* record = new URmovePoints(moved, listOf({cube.shape}), false, true);
    ASSERT_EQ(record->displacementSnapshots.count, 1);
    history.add(record);
    movePoints(moved, 0.5f);
    for (int level = 1; level <= 2; level++)
        for (Vertex* v : cube->levelMesh(level)->vertices)
            if (v->displacement)
                v->displacement->set(0.0f, 0.0f, 0.0f);
    sculpt(*cube, 2, 1);
    const std::vector<P3> cageAfter = positions(*cube);
    const std::vector<P3> levelsAfter = levelPositions(*cube);
    ASSERT_TRUE(differ(levelsBefore, levelsAfter));

    for (int round = 0; round < 2; round++) {
        history.undo();
        expectSame(positions(*cube), cageBefore, "cage after undo");
        expectSame(levelPositions(*cube), levelsBefore, "levels after undo");
        history.redo();
        expectSame(positions(*cube), cageAfter, "cage after redo");
        expectSame(levelPositions(*cube), levelsAfter, "levels after redo");
    }
    EXPECT_MESH_VALID(*cube);
    EXPECT_MESH_VALID(*cube->levelMesh(2));
}

// Without the flag the levels' displacement is left as the move left it.
TEST(MoveRecord, WithoutDisplacementTheLevelsKeepTheirSculpting)
{
    PooledShape cube;
    buildCube(*cube);
    cube->setDisplayLevel(1);
    UndoManager history;
    auto* record = new URmovePoints(listOf({cube->vertices[2]}), listOf({cube.shape}), false, false);
    EXPECT_EQ(record->displacementSnapshots.count, 0);
    history.add(record);
    sculpt(*cube, 1, 2);
    const std::vector<P3> sculpted = levelPositions(*cube);
    history.undo();
    expectSame(levelPositions(*cube), sculpted, "levels after undo");
}

} // namespace
