#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevels.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A regular polygon of n corners in the z = 0 plane, as one face.
void buildPolygon(InnerShape& mesh, int n)
{
    Face* f = new Face();
    for (int k = 0; k < n; k++) {
        float a = float(2.0 * M_PI * k / n);
        Vertex* v = addVertex(mesh, std::cos(a), std::sin(a), 0.0f);
        f->appendVertex(v);
    }
    mesh.faces.append(f);
    mesh.finishTopology();
}

} // namespace

TEST(SubdivisionLevels, WithoutLevelsEveryBaseElementStandsForItself)
{
    for (int n : {3, 4, 8}) {
        Shape shape;
        buildPolygon(shape, n);
        SubdivisionLevels& levels = shape.levels;
        for (int i = 0; i < n; i++)
            EXPECT_EQ(shape.vertices.data[i], levels.vertexAtDisplayLevel(i));
        EXPECT_EQ(shape.vertices.data[1], levels.levelVertexOf(shape.vertices.data[1], 0));

        int count = -1;
        levels.childEdges(shape.edges.data[0], 0, &count);
        EXPECT_EQ(0, count) << "level 0 has no edge map until a re-sort";

        Face* face = shape.faces.data[0];
        Face** children = levels.childFaces(face, 0, &count);
        ASSERT_EQ(1, count) << n;
        EXPECT_EQ(face, children[0]);
        children = levels.childFacesByIndex(0, 0, &count);
        ASSERT_EQ(1, count);
        EXPECT_EQ(face, children[0]);

        EXPECT_EQ(0, levels.firstChildFaceIndex(0));
        EXPECT_EQ(n - 1, levels.firstChildEdgeIndex(n - 1));
        EXPECT_EQ(1, levels.displayChildEdgeCount());

        GrowArray<InnerShape*> meshes;
        levels.collectLevelMeshes(meshes);
        ASSERT_EQ(1, meshes.count);
        EXPECT_EQ(&shape, meshes.data[0]);
    }
}

TEST(SubdivisionLevels, FailedLookUpsGiveNothingAtLevelZero)
{
    Shape shape;
    buildQuad(shape);
    InnerShape other;
    buildQuad(other);
    SubdivisionLevels& levels = shape.levels;
    int count = -1;

    EXPECT_EQ(nullptr, levels.vertexAtDisplayLevel(4));
    EXPECT_EQ(nullptr, levels.vertexAtDisplayLevel(-1));
    EXPECT_EQ(nullptr, levels.levelVertexOf(shape.vertices.data[0], 1));
    EXPECT_EQ(nullptr, levels.levelVertexOf(shape.vertices.data[0], -1));
    EXPECT_EQ(nullptr, levels.childFaces(other.faces.data[0], 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childFacesByIndex(1, 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childFaces(shape.faces.data[0], 1, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childEdgesByIndex(0, 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childEdgesByIndex(0, 3, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, levels.childFaceCount(0, 0));
    EXPECT_EQ(0, levels.childFaceCount(0, 1));
    EXPECT_EQ(0, levels.displayChildFaceCount(0));
    EXPECT_EQ(-1, levels.firstChildFaceIndex(1));
    EXPECT_EQ(-1, levels.firstChildEdgeIndex(4));

    Shape empty;
    EXPECT_EQ(nullptr, empty.levels.levelVertexOf(shape.vertices.data[0], 0));
    EXPECT_EQ(nullptr, empty.levels.vertexAtDisplayLevel(0));
}
