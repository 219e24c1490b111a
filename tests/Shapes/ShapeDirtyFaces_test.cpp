#include "Shapes/Shape.h"
#include "Shapes/ShapeHandOff.h"

#include "Base/Face.h"
#include "Base/QuadTriangles.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Cols = 10;

Vertex* gridVertex(Shape& s, int i, int j) { return s.vertices.data[j * (Cols + 1) + i]; }
Face* gridFace(Shape& s, int i, int j) { return s.faces.data[j * Cols + i]; }

// A 10 x 10 grid with some relief, so that normals differ from vertex to vertex.
void buildReliefGrid(Shape& s, float dx = 0.0f)
{
    buildGrid(s, Cols, Cols);
    for (Vertex* v : s.vertices) {
        v->x += dx;
        v->z = 0.05f * v->x * v->x + 0.1f * v->y;
    }
    s.renumberElements();
}

std::vector<Point3D> positionsOf(const InnerShape* mesh)
{
    std::vector<Point3D> out;
    for (const Vertex* v : mesh->vertices)
        out.push_back(Point3D(v->x, v->y, v->z));
    return out;
}

// The drag calls in their order: changed flags, changed faces, the move, the refresh.
void dragVertex(Shape& s, Vertex* v, const Point3D& by)
{
    s.clearVertexChangedFlags();
    v->setChanged(true);
    s.collectChangedFaces();
    v->set(v->x + by.x, v->y + by.y, v->z + by.z);
    s.refreshDirtyFaces(true, true, -1);
}

void expectSamePoints(const std::vector<Point3D>& a, const std::vector<Point3D>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-5f) << what << " vertex " << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-5f) << what << " vertex " << i;
        EXPECT_NEAR(a[i].z, b[i].z, 1e-5f) << what << " vertex " << i;
    }
}

} // namespace

TEST(ShapeDirtyFaces, OneDraggedVertexListsItsFacesAndOneRingAround)
{
    Shape s;
    buildReliefGrid(s);
    s.setDisplayLevel(2);
    s.clearVertexChangedFlags();
    gridVertex(s, 5, 5)->setChanged(true);
    s.collectChangedFaces();
    EXPECT_EQ(16, s.dirtyFaces.count);
    for (int j = 3; j < 7; j++)
        for (int i = 3; i < 7; i++)
            EXPECT_TRUE(s.dirtyFaces.contains(gridFace(s, i, j))) << i << "," << j;
    // The faces round the vertex come first.
    for (int k = 0; k < 4; k++)
        EXPECT_NE(-1, s.dirtyFaces.data[k]->vertexIndex(gridVertex(s, 5, 5)));
}

TEST(ShapeDirtyFaces, APartialRefreshMatchesAFullOneInSmoothAndArrayModes)
{
    for (int mode : {1, 2}) {
        Shape s;
        buildReliefGrid(s);
        s.setShadingMode(mode);
        s.setDisplayLevel(2);
        Vertex* moved = gridVertex(s, 5, 5);
        // An entry far from the drag, spoilt on purpose: an update in place leaves it.
        const int far = s.vertexAtLevel(gridVertex(s, 0, 0), 2)->index;
        if (mode == 2)
            s.fastPositions.data[3 * far] = 1234.0f;
        dragVertex(s, moved, Point3D(0.3f, -0.2f, 0.7f));
        ASSERT_EQ(16, s.dirtyFaces.count);

        std::vector<Point3D> partial[3], partialNormals;
        for (int level = 1; level <= 2; level++)
            partial[level] = positionsOf(s.levelMesh(level));
        InnerShape* top = s.levelMesh(2);
        // Normals of the vertices inside the region: those of the children of the four
        // faces round the moved vertex.
        GrowArray<Face*> inner, children;
        for (int j = 4; j < 6; j++)
            for (int i = 4; i < 6; i++)
                inner.append(gridFace(s, i, j));
        s.collectChildFacesAtLevel(inner, children, 2);
        EXPECT_EQ(4 * 16, children.count);
        GrowArray<Vertex*> region;
        s.collectFaceVertices(children, region);
        for (Vertex* v : region)
            partialNormals.push_back(Point3D(v->normal.x, v->normal.y, v->normal.z));
        if (mode == 2) {
            ASSERT_EQ(3 * top->vertices.count, s.fastPositions.count);
            EXPECT_EQ(1234.0f, s.fastPositions.data[3 * far]);
            for (int i = 0; i < top->vertices.count; i++) {
                if (i == far)
                    continue;
                const Vertex* v = top->vertices.data[i];
                EXPECT_EQ(v->x, s.fastPositions.data[3 * i]);
                EXPECT_EQ(v->z, s.fastPositions.data[3 * i + 2]);
                EXPECT_EQ(v->normal.y, s.fastNormals.data[3 * i + 1]);
            }
        }

        s.refresh(true, true, -1);
        for (int level = 1; level <= 2; level++)
            expectSamePoints(partial[level], positionsOf(s.levelMesh(level)), mode == 1 ? "mode 1" : "mode 2");
        std::vector<Point3D> fullNormals;
        for (Vertex* v : region)
            fullNormals.push_back(Point3D(v->normal.x, v->normal.y, v->normal.z));
        expectSamePoints(partialNormals, fullNormals, "normals");
        EXPECT_MESH_VALID(s);
    }
}

TEST(ShapeDirtyFaces, LiveSymmetryAddsTheFacesRoundThePartner)
{
    Shape s;
    buildReliefGrid(s, -0.5f * float(Cols));
    s.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    s.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    s.setSymmetryMode(true);
    ASSERT_EQ(gridVertex(s, 8, 5), gridVertex(s, 2, 5)->partner);
    s.clearVertexChangedFlags();
    gridVertex(s, 2, 5)->setChanged(true);
    s.collectChangedFaces();
    EXPECT_EQ(32, s.dirtyFaces.count);
    for (int j = 3; j < 7; j++)
        for (int i : {0, 1, 2, 3, 6, 7, 8, 9})
            EXPECT_TRUE(s.dirtyFaces.contains(gridFace(s, i, j))) << i << "," << j;
}

TEST(ShapeDirtyFaces, AnEmptyOrFullListRefreshesEverything)
{
    for (bool full : {false, true}) {
        Shape s;
        buildReliefGrid(s);
        s.setDisplayLevel(2);
        // Moved without collecting: only a full refresh brings the levels along.
        Vertex* moved = gridVertex(s, 2, 2);
        moved->z += 1.0f;
        if (full)
            for (Face* f : s.faces)
                s.dirtyFaces.append(f);
        s.refreshDirtyFaces(true, true, -1);
        std::vector<Point3D> after = positionsOf(s.levelMesh(2));
        s.refresh(true, true, -1);
        expectSamePoints(after, positionsOf(s.levelMesh(2)), full ? "full list" : "empty list");
    }
}

TEST(ShapeDirtyFaces, ChildFacesAtALevelFollowTheListOrder)
{
    Shape s;
    buildGrid(s, 2, 1);
    s.setDisplayLevel(2);
    GrowArray<Face*> list, out;
    list.append(s.faces.data[1]);
    list.append(s.faces.data[0]);
    s.collectChildFacesAtLevel(list, out, 2);
    ASSERT_EQ(32, out.count);
    int count = 0;
    Face** second = s.childFaces(s.faces.data[1], 2, &count);
    EXPECT_EQ(second[0], out.data[0]);
    EXPECT_EQ(s.childFaces(s.faces.data[0], 2, &count)[0], out.data[16]);
    // At or above the level count: nothing.
    out.count = 0;
    s.collectChildFacesAtLevel(list, out, 3);
    EXPECT_EQ(0, out.count);
}

TEST(ShapeFastDrawArrays, ArraysFollowTheDisplayLevelInModeTwoOnly)
{
    Shape s;
    buildReliefGrid(s);
    s.setDisplayLevel(1);
    EXPECT_EQ(0, s.fastPositions.count);
    s.setShadingMode(2);
    InnerShape* level = s.levelMesh(1);
    ASSERT_EQ(3 * level->vertices.count, s.fastPositions.count);
    ASSERT_EQ(6 * level->faces.count, s.fastQuadIndices.count);
    for (int f = 0; f < level->faces.count; f++)
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(level->faces.data[f]->corners.data[quadTriangleCorners[k]].vertex,
                      level->vertices.data[s.fastQuadIndices.data[6 * f + k]]);
    // A refill of the same size keeps the storage; a much larger one replaces it with one
    // of exactly the size needed.
    const float* storage = s.fastPositions.data;
    s.rebuildFastDrawArrays();
    EXPECT_EQ(storage, s.fastPositions.data);
    s.setDisplayLevel(2);
    EXPECT_EQ(3 * s.levelMesh(2)->vertices.count, s.fastPositions.capacity);
}

// A topology edit that keeps every count (one face's corners start one place later) leaves
// the level's lists in a new order: the incremental update alone must not leave arrays
// whose quad numbers still name the old order.
TEST(ShapeFastDrawArrays, AnUpdateThatKeepsTheCountsLeavesNoStaleQuadNumbers)
{
    Shape s;
    buildReliefGrid(s);
    s.setDisplayLevel(2);
    s.setShadingMode(2);
    InnerShape* level = s.levelMesh(2);
    const int vertexCount = level->vertices.count, faceCount = level->faces.count;
    ASSERT_EQ(6 * faceCount, s.fastQuadIndices.count);

    GrowArray<FaceCorner>& ring = gridFace(s, 4, 4)->corners;
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    ASSERT_MESH_VALID(s);
    s.levels.updateAfterEdit();
    level = s.levelMesh(2);
    ASSERT_EQ(vertexCount, level->vertices.count);
    ASSERT_EQ(faceCount, level->faces.count);

    if (s.fastQuadIndices.count == 0)
        return; // dropped: the next draw goes through the faces
    ASSERT_TRUE(s.fastDrawArraysMatchDisplayLevel());
    for (int f = 0; f < faceCount; f++)
        for (int k = 0; k < 6; k++)
            ASSERT_EQ(level->faces.data[f]->corners.data[quadTriangleCorners[k]].vertex,
                      level->vertices.data[s.fastQuadIndices.data[6 * f + k]])
                << "face " << f << " corner " << k;
    for (int i = 0; i < vertexCount; i++) {
        const Vertex* v = level->vertices.data[i];
        ASSERT_EQ(v->x, s.fastPositions.data[3 * i]) << i;
        ASSERT_EQ(v->normal.z, s.fastNormals.data[3 * i + 2]) << i;
    }
}

namespace {

struct ChangedState {
    std::vector<Face*> dirty;
    std::vector<bool> vertexBits, faceBits;
};

// The dirty faces and every changed bit after collecting with the listed vertices changed,
// by the pass over every face or from the list.
ChangedState collectWith(Shape& s, const std::vector<Vertex*>& changed, bool fromList)
{
    s.clearVertexChangedFlags();
    for (Face* f : s.faces)
        f->setChanged(false);
    GrowArray<Vertex*> list;
    for (Vertex* v : changed) {
        v->setChanged(true);
        list.append(v);
    }
    if (fromList)
        collectChangedFacesAround(s, list);
    else
        s.collectChangedFaces();
    ChangedState out;
    out.dirty.assign(s.dirtyFaces.begin(), s.dirtyFaces.end());
    for (const Vertex* v : s.vertices)
        out.vertexBits.push_back(v->isChanged());
    for (const Face* f : s.faces)
        out.faceBits.push_back(f->isChanged());
    return out;
}

void expectSameCollection(Shape& s, const std::vector<Vertex*>& changed)
{
    const ChangedState scanned = collectWith(s, changed, false);
    const ChangedState listed = collectWith(s, changed, true);
    EXPECT_EQ(listed.dirty, scanned.dirty);
    EXPECT_EQ(listed.vertexBits, scanned.vertexBits);
    EXPECT_EQ(listed.faceBits, scanned.faceBits);
}

} // namespace

// Collecting from the changed vertices gives the same faces in the same order, and the same
// changed bits, as the pass over every face: on a grid, at its border, with a hole in it,
// under live symmetry, round a hole ring, with a vertex of another mesh in the list.
TEST(ShapeDirtyFaces, FacesFromTheChangedVerticesMatchThePassOverEveryFace)
{
    Shape other;
    buildQuad(other);
    struct Case {
        const char* name;
        int mesh; // 0 relief grid, 1 grid with a face left out, 2 mirrored grid, 3 quad with a hole
        std::vector<int> changed;
    };
    const std::vector<Case> cases = {
        {"one inner vertex", 0, {60}},
        {"a corner and a border vertex", 0, {0, 5, 120}},
        {"neighbours and a repeat", 0, {24, 25, 36, 25}},
        {"round a missing face", 1, {45, 46, 57}},
        {"under live symmetry", 2, {13, 40, 74}},
        {"a hole ring corner", 3, {4}},
        {"an outer corner of a holed face", 3, {0}},
        {"nothing changed", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s;
        if (c.mesh == 0)
            buildReliefGrid(s);
        else if (c.mesh == 1)
            buildGrid(s, Cols, Cols, true, 44);
        else if (c.mesh == 2)
            buildMirroredGrid(s, Cols, Cols);
        else
            buildQuadWithHole(s);
        s.renumberElements();
        std::vector<Vertex*> changed;
        for (int i : c.changed)
            changed.push_back(s.vertices.data[i]);
        changed.push_back(other.vertices.data[0]);
        expectSameCollection(s, changed);
        EXPECT_MESH_VALID(s);
    }
}

// The vertex-to-face table outlives one call; a topology edit, or a face that lost the
// changed corner the table has it for (edited by hand, with no change count), does not
// leave it answering with the faces it had.
TEST(ShapeDirtyFaces, FacesFromTheChangedVerticesFollowTopologyChanges)
{
    Shape s;
    buildReliefGrid(s);
    expectSameCollection(s, {gridVertex(s, 5, 5)});
    Face* f = gridFace(s, 7, 7);
    f->corners.data[0].vertex = gridVertex(s, 5, 5);
    expectSameCollection(s, {gridVertex(s, 7, 7)});
    f->corners.data[0].vertex = gridVertex(s, 7, 7);
    // A face taken away through the mesh.
    GrowArray<Face*> gone;
    gone.append(gridFace(s, 4, 4));
    s.deleteFaces(gone);
    expectSameCollection(s, {gridVertex(s, 5, 5), gridVertex(s, 4, 4)});
    EXPECT_MESH_VALID(s);
}

// Hand-offs one after another clear only what the last one set, and still end with the
// bits of a pass that cleared every vertex first; also across a topology edit.
TEST(ShapeDirtyFaces, EachHandOffClearsWhatTheLastOneSet)
{
    Shape s;
    buildReliefGrid(s);
    auto handOff = [&s](const std::vector<Vertex*>& points) {
        clearHandOffChangedFlags(s);
        GrowArray<Vertex*> list;
        for (Vertex* v : points) {
            v->setChanged(true);
            list.append(v);
        }
        collectChangedFacesAround(s, list);
        std::vector<bool> bits;
        for (const Vertex* v : s.vertices)
            bits.push_back(v->isChanged());
        return bits;
    };
    auto scanned = [&s](const std::vector<Vertex*>& points) {
        return collectWith(s, points, false).vertexBits;
    };
    const std::vector<Vertex*> first = {gridVertex(s, 2, 2), gridVertex(s, 3, 2)};
    const std::vector<Vertex*> second = {gridVertex(s, 8, 8)};
    const std::vector<bool> expectedFirst = scanned(first), expectedSecond = scanned(second);
    EXPECT_EQ(handOff(first), expectedFirst);
    EXPECT_EQ(handOff(second), expectedSecond);
    EXPECT_EQ(handOff(first), expectedFirst);
    // A face taken away: the next hand-off cannot trust what it kept and clears everything.
    GrowArray<Face*> gone;
    gone.append(gridFace(s, 5, 5));
    s.deleteFaces(gone);
    for (Vertex* v : s.vertices)
        v->setChanged(true);
    const std::vector<bool> expectedAfter = scanned(second);
    for (Vertex* v : s.vertices)
        v->setChanged(true);
    EXPECT_EQ(handOff(second), expectedAfter);
    EXPECT_MESH_VALID(s);
}

// Handing the same list over again with nothing changed sets again what the last hand-off
// set, even where bits and the list were cleared since; a different list, a topology edit
// or live symmetry take the full way. Each hand-off ends as the pass over every face does
// (face bits, which no hand-off clears, at least where it sets them).
TEST(ShapeDirtyFaces, TheSameListHandedOverAgainEndsAsThePassOverEveryFace)
{
    struct Step {
        const char* name;
        int list;       // 0 or 1
        int before;     // 0 nothing, 1 every bit and the dirty list cleared, 2 a face deleted
        bool repeats;
    };
    const std::vector<Step> steps = {
        {"first hand-off", 0, 0, false},     {"again", 0, 0, true},
        {"again, bits cleared", 0, 1, true}, {"another list", 1, 0, false},
        {"the first list back", 0, 0, false}, {"after a face went", 0, 2, false},
        {"again after it", 0, 1, true},
    };
    for (int mesh = 0; mesh < 2; mesh++) {
        SCOPED_TRACE(mesh == 0 ? "relief grid" : "under live symmetry");
        Shape s, reference;
        for (Shape* m : {&s, &reference}) {
            if (mesh == 0)
                buildReliefGrid(*m);
            else
                buildMirroredGrid(*m, Cols, Cols);
            m->renumberElements();
        }
        auto listOf = [](Shape& m, int which) {
            std::vector<Vertex*> out;
            for (int i : which == 0 ? std::vector<int>{24, 25, 60, 0, 119} : std::vector<int>{70})
                out.push_back(m.vertices.data[i]);
            return out;
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.before == 1) {
                s.clearVertexChangedFlags();
                for (Face* f : s.faces)
                    f->setChanged(false);
                s.dirtyFaces.count = 0;
            } else if (step.before == 2) {
                for (Shape* m : {&s, &reference}) {
                    GrowArray<Face*> gone;
                    gone.append(m->faces.data[40]);
                    m->deleteFaces(gone);
                }
            }
            GrowArray<Vertex*> list;
            for (Vertex* v : listOf(s, step.list))
                list.append(v);
            const bool repeated = repeatLastHandOff(s, list);
            EXPECT_EQ(repeated, step.repeats && mesh == 0);
            if (!repeated) {
                clearHandOffChangedFlags(s);
                for (Vertex* v : list)
                    v->setChanged(true);
                collectChangedFacesAround(s, list);
            }
            const ChangedState expected = collectWith(reference, listOf(reference, step.list), false);
            ASSERT_EQ(s.dirtyFaces.count, int(expected.dirty.size()));
            for (int i = 0; i < s.dirtyFaces.count; i++)
                EXPECT_EQ(s.faces.indexOf(s.dirtyFaces.data[i]), reference.faces.indexOf(expected.dirty[size_t(i)]));
            for (int i = 0; i < s.vertices.count; i++)
                EXPECT_EQ(s.vertices.data[i]->isChanged(), bool(expected.vertexBits[size_t(i)])) << "vertex " << i;
            // Face bits are set by hand-offs and cleared by none.
            for (int i = 0; i < s.faces.count; i++)
                if (expected.faceBits[size_t(i)]) {
                    EXPECT_TRUE(s.faces.data[i]->isChanged()) << "face " << i;
                }
        }
        EXPECT_MESH_VALID(s);
    }
}

TEST(ShapeDirtyFaces, EveryVertexChangedListsEveryFaceOnceInListOrderEachFlagged)
{
    // No first-ring face has a vertex left to mark: the faces are those of the first pass.
    Shape s;
    buildReliefGrid(s);
    s.clearVertexChangedFlags();
    for (Face* f : s.faces)
        f->setChanged(false);
    for (Vertex* v : s.vertices)
        v->setChanged(true);
    s.collectChangedFaces();
    ASSERT_EQ(s.faces.count, s.dirtyFaces.count);
    for (int i = 0; i < s.faces.count; i++) {
        EXPECT_EQ(s.faces.data[i], s.dirtyFaces.data[i]) << i;
        EXPECT_TRUE(s.faces.data[i]->isChanged()) << i;
    }

    // One face's corners changed: its neighbours still join as the second ring, after it,
    // and only the first ring is flagged.
    s.clearVertexChangedFlags();
    for (Face* f : s.faces)
        f->setChanged(false);
    Face* centre = gridFace(s, 5, 5);
    for (const FaceCorner& c : centre->corners)
        c.vertex->setChanged(true);
    s.collectChangedFaces();
    EXPECT_EQ(25, s.dirtyFaces.count);
    int flagged = 0;
    for (Face* f : s.faces)
        flagged += f->isChanged() ? 1 : 0;
    EXPECT_EQ(9, flagged);
    EXPECT_TRUE(centre->isChanged());
}
