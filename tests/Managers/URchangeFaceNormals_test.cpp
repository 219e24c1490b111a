/*
 * Tests the undo record for turned faces: which rings a commit finds reversed, and that undo and
 * redo turn those and no others. Each test makes the record while the mesh is untouched, turns
 * faces by hand, and then gives the record to an UndoManager, whose add commits it. Results are
 * compared as lists of vertex pointers per ring, taken before and after the turn. The shapes are
 * declared ahead of the history, so the history and its record are destroyed while the faces still
 * exist.
 */
#include "Managers/URchangeFaceNormals.h"

#include "Base/Face.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes a shape for the length of a scope and returns it to its pool at the end. Do not copy one,
// because each copy would recycle the same shape.
struct PooledShape {
    Shape* shape = new Shape;
    ~PooledShape() { shape->recycle(); }
    Shape& operator*() { return *shape; }
    Shape* operator->() { return shape; }
};

// Outer rings only, as vertex pointers in ring order. Two results are equal only if each face has
// the same vertices, in the same direction and from the same first corner.
std::vector<std::vector<Vertex*>> rings(const InnerShape& mesh)
{
    std::vector<std::vector<Vertex*>> out;
    for (const Face* f : mesh.faces)
        out.push_back(ringOf(f));
    return out;
}

TEST(FaceNormalsRecord, KeepsTheThreeTurnedFacesOfTenAndTurnsExactlyThoseBack)
{
    PooledShape grid;
    buildGrid(*grid, 5, 2);
    UndoManager history;
    GrowArray<Face*> all;
    for (Face* f : grid->faces)
        all.append(f);
    const auto before = rings(*grid);
    auto* record = new URchangeFaceNormals(all, listOf({grid.shape}));
    // The faces are turned in the order 7, 2, 4, but the record must list them as 2, 4, 7, the
    // order in which it was given the faces.
    for (int k : {7, 2, 4})
        grid->faces[k]->reverseWinding();
    const auto after = rings(*grid);
    history.add(record);
    EXPECT_EQ(toVector(record->changedFaces), (std::vector<Face*>{grid->faces[2], grid->faces[4], grid->faces[7]}));
    EXPECT_EQ(record->savedFaces.count, 0) << "the copies are freed at commit";

    history.undo();
    EXPECT_EQ(rings(*grid), before);
    EXPECT_MESH_VALID(*grid);
    history.redo();
    EXPECT_EQ(rings(*grid), after);
}

TEST(FaceNormalsRecord, WholeShapesAreReversedAgainOnUndo)
{
    PooledShape cube, grid;
    buildCube(*cube);
    buildGrid(*grid, 2, 2);
    const auto cubeBefore = rings(*cube);
    const auto gridBefore = rings(*grid);
    UndoManager history;
    // With false the record saves no faces and only notes that whole shapes were turned. Reversing
    // is its own inverse, so undo and redo can both simply reverse every face again.
    auto* record = new URchangeFaceNormals(listOf({cube.shape, grid.shape}), false);
    EXPECT_TRUE(record->wholeShapes);
    EXPECT_EQ(record->faces.count, 0);
    cube->reverseAllNormals();
    grid->reverseAllNormals();
    history.add(record);
    history.undo();
    EXPECT_EQ(rings(*cube), cubeBefore);
    EXPECT_EQ(rings(*grid), gridBefore);
    history.redo();
    EXPECT_NE(rings(*cube), cubeBefore);
    EXPECT_MESH_VALID(*cube);
    EXPECT_MESH_VALID(*grid);
}

TEST(FaceNormalsRecord, SavingAllFacesOfSeveralShapesTurnsEachChangedFaceOnce)
{
    PooledShape cube, grid;
    buildCube(*cube);
    buildGrid(*grid, 2, 2);
    const auto cubeBefore = rings(*cube);
    const auto gridBefore = rings(*grid);
    UndoManager history;
    auto* record = new URchangeFaceNormals(listOf({cube.shape, grid.shape}), true);
    EXPECT_FALSE(record->wholeShapes);
    // The cube gives 6 faces and the 2 by 2 grid gives 4. All ten are saved, but only the two
    // turned below remain in changedFaces after the commit.
    EXPECT_EQ(record->faces.count, 6 + 4);
    cube->faces[5]->reverseWinding();
    grid->faces[0]->reverseWinding();
    history.add(record);
    EXPECT_EQ(toVector(record->changedFaces), (std::vector<Face*>{cube->faces[5], grid->faces[0]}));
    history.undo();
    EXPECT_EQ(rings(*cube), cubeBefore);
    EXPECT_EQ(rings(*grid), gridBefore);
}

// Every ring of every face, hole rings after their outer ring.
std::vector<std::vector<Vertex*>> allRings(const InnerShape& mesh)
{
    std::vector<std::vector<Vertex*>> out;
    for (const Face* f : mesh.faces) {
        out.push_back(ringOf(f));
        for (const Face& hole : f->holes)
            out.push_back(ringOf(&hole));
    }
    return out;
}

// Unify turns a hole ring against its owner on its own, and may turn a face whose hole it
// then turns back: undo turns back the rings that turned, not the whole face.
TEST(FaceNormalsRecord, TurnsBackOnlyTheRingsOfAFaceThatTurned)
{
    struct Case {
        const char* what;
        bool turnFace;
        bool turnHole;
    };
    // In the second case both flags are set: turning the face takes its hole ring along, and
    // turning the hole then brings that ring back, so only the outer ring ends up reversed.
    const Case cases[] = {{"the hole ring alone", false, true}, {"the outer ring alone", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PooledShape quad;
        buildQuadWithHole(*quad);
        Face* face = quad->faces[0];
        const auto before = allRings(*quad);
        UndoManager history;
        auto* record = new URchangeFaceNormals(listOf({face}), listOf({quad.shape}));
        if (c.turnFace)
            face->reverseWinding();
        if (c.turnHole)
            face->holes[0].reverseWinding();
        const auto after = allRings(*quad);
        history.add(record);
        history.undo();
        EXPECT_EQ(allRings(*quad), before);
        EXPECT_MESH_VALID(*quad);
        history.redo();
        EXPECT_EQ(allRings(*quad), after);
        EXPECT_MESH_VALID(*quad);
    }
}

} // namespace
