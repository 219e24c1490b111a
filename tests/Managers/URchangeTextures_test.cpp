/*
 * Tests the undo record for texture coordinates and seam flags: what it keeps at commit, and how
 * undo and redo swap it with the mesh. The record copies every face when it is made, and the
 * commit done by UndoManager::add throws away the faces that did not change. Tests therefore
 * create the record first, edit the grid, and add the record last. The fixture's 3 by 3 grid gives
 * each face its own u, so coordinates put back on the wrong face would show up.
 */
#include "Managers/URchangeTextures.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Managers/UndoManager.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Every corner's u, v, w and edge seam flag, face by face.
std::vector<float> uvState(const InnerShape& mesh)
{
    // Four floats per corner, the seam flag as 1 or 0, with 0 for a corner without an edge. NaN is
    // not equal to itself, so a mesh holding one cannot be compared this way, and the NaN test
    // reads single corners instead.
    std::vector<float> out;
    for (const Face* f : mesh.faces)
        for (const FaceCorner& c : f->corners) {
            out.insert(out.end(), {c.u, c.v, c.w});
            out.push_back(c.edge && c.edge->isSeam() ? 1.0f : 0.0f);
        }
    return out;
}

class TextureRecord : public ::testing::Test {
protected:
    InnerShape grid;
    UndoManager history;

    void SetUp() override
    {
        buildGrid(grid, 3, 3);
        for (int k = 0; k < grid.faces.count; k++)
            for (FaceCorner& c : grid.faces[k]->corners) {
                // Face k gets u = k / 10 at all its corners, so face 2 has 0.2, the value the NaN
                // test expects back after undo.
                c.u = float(k) / 10.0f;
                c.v = c.vertex->y / 3.0f;
            }
    }
};

TEST_F(TextureRecord, NoChangeKeepsNoSnapshotAndUndoOnlyRaisesTheChangeCount)
{
    std::vector<float> before = uvState(grid);
    auto* record = new URchangeTextures(&grid);
    EXPECT_EQ(record->faceSnapshots.count, 9);
    history.add(record);
    EXPECT_EQ(record->faceSnapshots.count, 0);
    // Read after the commit, so the two steps below count only what undo and redo add: one each,
    // even with nothing to swap.
    int count = grid.changeCount();
    history.undo();
    EXPECT_EQ(grid.changeCount(), count + 1);
    history.redo();
    EXPECT_EQ(grid.changeCount(), count + 2);
    EXPECT_EQ(uvState(grid), before);
}

TEST_F(TextureRecord, KeepsTheChangedFacesInOrderAndSwapsTheirCoordinates)
{
    std::vector<float> before = uvState(grid);
    auto* record = new URchangeTextures(&grid);
    // Face 7 is edited before face 1, and u, v and w are each touched once. The record must still
    // list the faces in mesh order, 1 and then 7.
    grid.faces[7]->corners[2].w = 0.5f;
    grid.faces[1]->corners[0].u = 0.9f;
    grid.faces[1]->corners[3].v = -1.0f;
    std::vector<float> after = uvState(grid);
    history.add(record);
    ASSERT_EQ(record->faceSnapshots.count, 2);
    EXPECT_EQ(record->faceSnapshots[0].face, grid.faces[1]);
    EXPECT_EQ(record->faceSnapshots[1].face, grid.faces[7]);

    history.undo();
    EXPECT_EQ(uvState(grid), before);
    history.redo();
    EXPECT_EQ(uvState(grid), after);
    // A second undo works only if redo stored the old coordinates again when it put the new ones
    // in.
    history.undo();
    EXPECT_EQ(uvState(grid), before);
    EXPECT_MESH_VALID(grid);
}

TEST_F(TextureRecord, SeamFlagsComeBackWithTheCoordinates)
{
    // The edge between faces 0 and 1 is a corner edge of both.
    Edge* shared = grid.faces[0]->corners[1].edge;
    ASSERT_EQ(grid.faces[1]->corners[3].edge, shared);
    auto* record = new URchangeTextures(&grid);
    // No coordinate moves here. The flag belongs to the edge, and both faces have a corner on it,
    // so one change makes two faces count as changed.
    shared->setSeam(true);
    history.add(record);
    EXPECT_EQ(record->faceSnapshots.count, 2) << "both faces of the seam edge changed";

    history.undo();
    EXPECT_FALSE(shared->isSeam());
    history.redo();
    EXPECT_TRUE(shared->isSeam());
}

TEST_F(TextureRecord, TheSeamOfAnEdgeNoFaceHasComesBack)
{
    // No corner carries the seam flag of an edge without faces (a pasted edge outline).
    Edge* wire = addEdge(grid, grid.vertices[0], grid.vertices[grid.vertices.count - 1]);
    Edge* shared = grid.faces[0]->corners[1].edge;
    auto* record = new URchangeTextures(&grid);
    wire->setSeam(true);
    shared->setSeam(true);
    history.add(record);
    // Only the wire is kept as a loose edge. The shared edge changed too, but its flag travels
    // with the corners of its two faces.
    EXPECT_EQ(record->looseEdges.count, 1);

    history.undo();
    EXPECT_FALSE(wire->isSeam());
    EXPECT_FALSE(shared->isSeam());
    history.redo();
    EXPECT_TRUE(wire->isSeam());
    EXPECT_TRUE(shared->isSeam());
}

TEST_F(TextureRecord, NaNCountsAsChangedAndAFaceWithOtherCornersIsLeftAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN is there before the snapshot and is not touched again. Compared with its own copy it
    // still differs, so face 4 is kept along with faces 2 and 5.
    grid.faces[4]->corners[0].u = nan;
    auto* record = new URchangeTextures(&grid);
    grid.faces[2]->corners[0].u = 0.75f;
    // Face 5 loses a corner after the snapshot: its coordinates cannot be put back.
    grid.faces[5]->corners[1].u = 0.25f;
    // Face 5 now has three corners against the four in its snapshot. Undo and redo have to pass
    // over it, so the 0.25 written above stays through both.
    grid.faces[5]->corners.removeAt(3);
    history.add(record);
    ASSERT_EQ(record->faceSnapshots.count, 3);
    EXPECT_EQ(record->faceSnapshots[0].face, grid.faces[2]);
    EXPECT_EQ(record->faceSnapshots[1].face, grid.faces[4]);
    EXPECT_EQ(record->faceSnapshots[2].face, grid.faces[5]);

    history.undo();
    EXPECT_EQ(grid.faces[2]->corners[0].u, 0.2f);
    EXPECT_TRUE(std::isnan(grid.faces[4]->corners[0].u));
    EXPECT_EQ(grid.faces[5]->corners[1].u, 0.25f) << "corner count changed: untouched";
    history.redo();
    EXPECT_EQ(grid.faces[2]->corners[0].u, 0.75f);
    EXPECT_EQ(grid.faces[5]->corners[1].u, 0.25f);
}

} // namespace
