/*
 * Tests the undo record of combining shapes: undo gives each shape back its own elements and name,
 * and redo brings back the combined lists. The record takes copies of the shapes before the
 * combine and swaps contents with them. The tests compare element pointers, so the very same
 * vertices, edges and faces have to return, not equal ones.
 */
#include "Managers/URmergeShapes.h"

#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PooledShape {
    Shape* shape = new Shape;
    ~PooledShape() { shape->recycle(); }
    Shape& operator*() { return *shape; }
    Shape* operator->() { return shape; }
};

std::vector<Geometry*> elements(const InnerShape& mesh)
{
    std::vector<Geometry*> out(mesh.vertices.begin(), mesh.vertices.end());
    out.insert(out.end(), mesh.edges.begin(), mesh.edges.end());
    out.insert(out.end(), mesh.faces.begin(), mesh.faces.end());
    return out;
}

int shapesInUse() { return int(Shape::shapePool.inUseCount()); }

TEST(MergeRecord, CombineUndoneGivesBothObjectsTheirListsAndRedoTheCombinedOnes)
{
    PooledShape first, second;
    buildCube(*first);
    buildGrid(*second, 2, 2);
    first->name = "First";
    const auto firstBefore = elements(*first);
    const auto secondBefore = elements(*second);
    // Counted before the record takes its copies from the pool. The inner block destroys the
    // history and with it the record, so the count must be back at this value afterwards.
    const int inUse = shapesInUse();
    {
        UndoManager history;
        GrowArray<Shape*> merged = listOf({first.shape, second.shape});
        auto* record = new URmergeShapes(merged);
        first->combine(listOf<InnerShape>({second.shape}));
        first->name = "Combined";
        // Combining moves the elements of the second shape into the first and leaves the second
        // empty, which is also the state redo has to reach.
        ASSERT_EQ(second->vertices.count, 0);
        const auto combined = elements(*first);
        history.add(record);

        history.undo();
        EXPECT_EQ(elements(*first), firstBefore);
        EXPECT_EQ(elements(*second), secondBefore);
        EXPECT_STREQ(first->name.cStr(), "First");
        EXPECT_MESH_VALID(*first);
        EXPECT_MESH_VALID(*second);

        history.redo();
        EXPECT_EQ(elements(*first), combined);
        EXPECT_TRUE(elements(*second).empty());
        EXPECT_MESH_VALID(*first);
    }
    // The copies went back to the pool without taking the elements with them.
    EXPECT_EQ(shapesInUse(), inUse);
    EXPECT_MESH_VALID(*first);
}

TEST(MergeRecord, CopiesThatDoNotMatchTheShapesAnswerFalse)
{
    PooledShape first, second;
    buildCube(*first);
    UndoManager history;
    auto* record = new URmergeShapes(listOf({first.shape}));
    history.add(record);
    // The record now lists two shapes but holds one copy. Undo and redo must refuse such a
    // mismatch, and lowering the count again makes one against one, so undo works.
    record->shapes.append(second.shape);
    EXPECT_FALSE(record->undo());
    EXPECT_FALSE(record->redo());
    record->shapes.count--;
    EXPECT_TRUE(record->undo());
}

} // namespace
