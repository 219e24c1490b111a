#include "Shapes/FaceBudget.h"

#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

TEST(FaceBudget, RefusesWhatCouldNotFitAndCountsTheNextLevel)
{
    EXPECT_TRUE(faceBudgetAllows(0));
    EXPECT_TRUE(faceBudgetAllows(100000));
    EXPECT_FALSE(faceBudgetAllows(-1));
    EXPECT_FALSE(faceBudgetAllows(maxLevelFaces + 1));
    EXPECT_FALSE(faceBudgetAllows(INT64_MAX));
    const int64_t memory = physicalMemoryBytes();
    if (memory > 0) {
        const int64_t half = memory / 2 / bytesPerLevelFace;
        if (half <= maxLevelFaces) {
            EXPECT_TRUE(faceBudgetAllows(half - 1));
            EXPECT_FALSE(faceBudgetAllows(half));
        }
    }

    InnerShape cube;
    buildCube(cube);
    EXPECT_EQ(24, nextLevelFaceCount(cube));
    InnerShape mixed;
    buildGrid(mixed, 2, 1);
    addFace(mixed, {mixed.vertices.data[0], mixed.vertices.data[1], mixed.vertices.data[4]});
    EXPECT_EQ(11, nextLevelFaceCount(mixed));
}

namespace {
int64_t fourMegabytesFree() { return int64_t(4) << 20; }
int64_t unknownFree() { return 0; }
} // namespace

TEST(FaceBudget, ANewLevelAlsoFitsTheMemoryFreeNow)
{
    const int64_t memory = physicalMemoryBytes();
    const int64_t available = availableMemoryBytes();
    EXPECT_GT(available, 0);
    if (memory > 0) {
        EXPECT_LE(available, memory);
    }

    int64_t (*const saved)() = memoryAvailableNow;
    // Three quarters of 4 MB at bytesPerLevelFace a face: just under 4,500 faces.
    memoryAvailableNow = fourMegabytesFree;
    EXPECT_TRUE(newLevelFits(4000));
    EXPECT_FALSE(newLevelFits(5000));
    EXPECT_FALSE(newLevelFits(-1));
    // A grid of 100 faces makes 400 at its next level; one of 1,600 would make 6,400.
    Shape small;
    buildGrid(small, 10, 10);
    EXPECT_TRUE(small.subdivide());
    EXPECT_EQ(1, small.displayLevel());
    EXPECT_EQ("", checkMeshInvariants(*small.displayLevelMesh()));
    Shape large;
    buildGrid(large, 40, 40);
    EXPECT_FALSE(large.subdivide());
    EXPECT_EQ(0, large.displayLevel());
    // When the free memory cannot be told, the budget by the machine's memory alone holds.
    memoryAvailableNow = unknownFree;
    EXPECT_TRUE(newLevelFits(5000));
    EXPECT_TRUE(large.subdivide());
    EXPECT_EQ("", checkMeshInvariants(*large.displayLevelMesh()));
    memoryAvailableNow = saved;
}

// An edge without faces makes two edges and a point at the next level: a long line grows
// by a face's worth of memory an edge each time it is subdivided, and the budget counts it.
TEST(FaceBudget, EdgesWithoutFacesCountTowardTheNextLevel)
{
    Shape line;
    Vertex* previous = addVertex(line, 0, 0, 0);
    for (int i = 1; i <= 100; i++) {
        Vertex* v = addVertex(line, float(i), 0, 0);
        addEdge(line, previous, v);
        previous = v;
    }
    EXPECT_EQ(100, nextLevelFaceCount(line));
    const int64_t savedLimit = Shape::levelFaceLimit;
    Shape::levelFaceLimit = 150;
    EXPECT_TRUE(line.subdivide());
    EXPECT_EQ(200, nextLevelFaceCount(*line.displayLevelMesh()));
    EXPECT_EQ(200, nextShownLevelFaceCount(line));
    EXPECT_FALSE(line.subdivide());
    EXPECT_EQ(1, line.displayLevel());
    Shape::levelFaceLimit = savedLimit;

    // A file's line still reaches the levels it asks for: its limit counts the line's
    // edges as the cage's faces.
    const int64_t savedFloor = fileLevelFaceFloor;
    fileLevelFaceFloor = 16;
    Shape saved;
    previous = addVertex(saved, 0, 0, 0);
    for (int i = 1; i <= 4; i++) {
        Vertex* v = addVertex(saved, float(i), 0, 0);
        addEdge(saved, previous, v);
        previous = v;
    }
    EXPECT_EQ(4, subdivideForFile(saved, 4));
    EXPECT_EQ("", checkMeshInvariants(*saved.displayLevelMesh()));
    fileLevelFaceFloor = savedFloor;
}
