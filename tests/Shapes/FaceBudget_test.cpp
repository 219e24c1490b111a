#include "Shapes/FaceBudget.h"

#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"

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
