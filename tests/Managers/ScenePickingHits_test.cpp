// Turning GL hit records into elements: every kind resolves, and hostile buffers (counts
// past the end, names past the end, shapes or elements that are not there) are skipped
// without a read outside the buffer. Buffers are exact-size heap blocks, so any over-read
// shows under the address sanitizer.
#include "Managers/SceneDisplayManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Shapes go back to their pool rather than being deleted.
struct Recycle {
    void operator()(Shape* shape) const { shape->recycle(); }
};
using ShapePtr = std::unique_ptr<Shape, Recycle>;

class NameHits : public ::testing::Test {
protected:
    ShapePtr a{makeCubeShape()};
    ShapePtr b{makeCubeShape(Point3D(3, 0, 0))};
    GrowArray<Shape*> shapes;
    GrowArray<Geometry*> out;

    void SetUp() override
    {
        shapes.append(a.get());
        shapes.append(b.get());
    }
    // Copies the words into a heap block of exactly their size.
    void collect(long long hits, const std::vector<unsigned int>& words)
    {
        std::unique_ptr<unsigned int[]> exact(new unsigned int[words.size() ? words.size() : 1]);
        std::copy(words.begin(), words.end(), exact.get());
        SceneDisplayManager::collectNameHits(hits, exact.get(), (long long)words.size(), shapes, out);
    }
    std::vector<Geometry*> got() const { return std::vector<Geometry*>(out.data, out.data + out.count); }
};

std::vector<unsigned int> record(unsigned int kind, unsigned int shape, unsigned int element)
{
    return {3, 10, 20, kind, shape, element};
}

std::vector<unsigned int> join(std::initializer_list<std::vector<unsigned int>> parts)
{
    std::vector<unsigned int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST_F(NameHits, EveryKindResolvesInHitOrder)
{
    collect(5, join({record(0, 0, 7), record(1, 1, 11), record(2, 1, 5), record(4, 1, 0), record(2, 0, 0)}));
    std::vector<Geometry*> expected = {a->vertices[7], b->edges[11], b->faces[5], b.get(), a->faces[0]};
    EXPECT_EQ(got(), expected);
}

TEST_F(NameHits, OtherNameCountsAndKindsAreSteppedOver)
{
    // A record of two names and one of four, then a multi-kind and an unknown kind.
    std::vector<unsigned int> words = {2, 1, 1, 2, 0};
    words.insert(words.end(), {4, 1, 1, 2, 0, 3, 0});
    auto rest = join({record(3, 0, 0), record(9, 0, 0), record(2, 0, 3)});
    words.insert(words.end(), rest.begin(), rest.end());
    collect(5, words);
    std::vector<Geometry*> expected = {a->faces[3]};
    EXPECT_EQ(got(), expected);
}

TEST_F(NameHits, IndicesOutsideTheListsAreSkipped)
{
    collect(6, join({record(2, 2, 0), record(2, 0xFFFFFFFFu, 0), record(0, 0, 8), record(1, 0, 12),
                     record(2, 1, 6), record(1, 0, 0xFFFFFFFFu)}));
    EXPECT_TRUE(got().empty());
}

TEST_F(NameHits, NothingIsReadPastTheBuffer)
{
    struct Case {
        const char* what;
        long long hits;
        std::vector<unsigned int> words;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"count beyond the records present", 50, join({record(2, 0, 1), record(2, 0, 2)}), 2},
        {"overflowed: the complete records that fit", -1, join({record(2, 0, 1), record(2, 0, 2), {3, 10, 20, 2, 0}}), 2},
        {"overflow mid header", -1, join({record(2, 0, 1), {3, 10}}), 1},
        {"names run past the end", 3, join({record(2, 0, 1), {1000, 10, 20, 2, 0, 1}}), 1},
        {"name count at its maximum", 2, {0xFFFFFFFFu, 1, 2, 3, 4, 5}, 0},
        {"empty buffer", 4, {}, 0},
        {"negative count on an empty buffer", -1, {}, 0},
        {"zero hits", 0, record(2, 0, 1), 0},
    };
    for (const Case& c : cases) {
        out.clear();
        collect(c.hits, c.words);
        EXPECT_EQ(size_t(out.count), c.expected) << c.what;
    }
}

TEST(SelectBufferSize, CoversARecordForEveryNameOfTheKind)
{
    // 1000 edges in 25 shapes: the old rule asked (50 + 1000) * 1.5 = 1575 entries, the
    // records alone can take six a name.
    std::vector<ShapePtr> owned;
    GrowArray<Shape*> shapes;
    int edges = 0, faces = 0;
    while (edges < 1000) {
        owned.emplace_back(makeGridShape(4, 2)); // 22 edges, 8 faces
        shapes.append(owned.back().get());
        edges += owned.back()->edges.count;
        faces += owned.back()->faces.count;
    }
    const long long n = shapes.count;
    EXPECT_GE(SceneDisplayManager::selectBufferSizeNeeded(1, shapes), 6 * (edges + n));
    EXPECT_GE(SceneDisplayManager::selectBufferSizeNeeded(1, shapes), 1575);
    EXPECT_GE(SceneDisplayManager::selectBufferSizeNeeded(2, shapes), 6 * (faces + n));
    EXPECT_GE(SceneDisplayManager::selectBufferSizeNeeded(4, shapes), 6 * n);
    EXPECT_GT(SceneDisplayManager::selectBufferSizeNeeded(1, GrowArray<Shape*>()), 0);
}
