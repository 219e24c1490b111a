// Lookups in synthetic id pictures: the cell under a window pixel, ids resolved through
// the range table in every mode, the spiral of pickNear and its preference for vertices
// and edges, rectangle collection, and how ids are handed out near the 24-bit limit.
#include "Managers/SelectionBuffer.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <utility>

namespace {

// A 500 x 300 picture standing for a window rectangle; ids are planted per window pixel.
class SyntheticPicture : public ::testing::Test {
protected:
    SelectionBuffer buffer{500, 300};
    InnerShape a, b;

    void SetUp() override
    {
        buildGrid(a, 2, 2); // 9 vertices, 12 edges, 4 faces
        buildQuad(b);       // 4 vertices, 4 edges, 1 face
        standFor(0, 0, 500, 300);
    }

    void standFor(int x0, int y0, int x1, int y1)
    {
        buffer.viewRect[0] = x0;
        buffer.viewRect[1] = y0;
        buffer.viewRect[2] = x1;
        buffer.viewRect[3] = y1;
        buffer.rowLength = 500;
        buffer.rowCount = 300;
        buffer.scaleX = 500.0f / float(x1 - x0);
        buffer.scaleY = 300.0f / float(y1 - y0);
    }

    void table(int mode, std::initializer_list<std::pair<InnerShape*, int>> ranges)
    {
        buffer.pickMode = mode;
        buffer.idRanges.clear();
        IdRange none;
        none.endId = 1;
        buffer.idRanges.append(none);
        for (const auto& r : ranges) {
            IdRange range;
            range.shape = r.first;
            range.endId = r.second;
            buffer.idRanges.append(range);
        }
    }

    void plantCell(int column, int row, int id)
    {
        unsigned char* cell = buffer.idPixels + (row * 500 + column) * 4;
        SelectionBuffer::idColor(id, cell);
        cell[3] = 255;
    }
    void clear() { std::memset(buffer.idPixels, 0, 500 * 300 * 4); }
};

} // namespace

TEST(SelectionBufferIds, ColourEncoding)
{
    unsigned char rgb[4] = {0, 0, 0, 0};
    SelectionBuffer::idColor(1, rgb);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    SelectionBuffer::idColor(257, rgb);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], 1);
    EXPECT_EQ(rgb[2], 0);
    SelectionBuffer::idColor(PickIdCounter::maxId, rgb);
    EXPECT_EQ(SelectionBuffer::idOfCell(rgb), 0xFFFFFF);
}

TEST(SelectionBufferIds, NumberingStopsAtTheLastEncodableId)
{
    const int last = PickIdCounter::maxId; // 16,777,215
    struct Case {
        std::vector<int> counts;
        std::vector<int> endIds;
        bool ranOut;
    } cases[] = {
        {{3, 5}, {4, 9}, false},
        {{last}, {last + 1}, false},
        {{last - 1, 1}, {last, last + 1}, false},
        {{last - 1, 1, 1}, {last, last + 1, last + 1}, true},
        {{last - 2, 5, 0, 7}, {last - 1, last + 1, last + 1, last + 1}, true},
        {{INT_MAX, 4}, {last + 1, last + 1}, true},
    };
    for (const Case& c : cases) {
        PickIdCounter counter;
        std::vector<int> ends;
        for (int count : c.counts) {
            int granted = 0;
            int first = counter.takeBlock(count, &granted);
            EXPECT_LE(granted, count);
            EXPECT_LE(first + granted - 1, last);
            ends.push_back(first + granted);
        }
        EXPECT_EQ(ends, c.endIds);
        EXPECT_EQ(counter.ranOut, c.ranOut);
    }
}

TEST_F(SyntheticPicture, CellsStretchOverTheViewAndNeverWrap)
{
    standFor(100, 50, 1100, 650); // scale 0.5 both ways
    EXPECT_EQ(buffer.cellAt(100, 50), buffer.idPixels);
    EXPECT_EQ(buffer.cellAt(103, 55), buffer.idPixels + (2 * 500 + 1) * 4);
    EXPECT_EQ(buffer.cellAt(1099, 649), buffer.idPixels + (299 * 500 + 499) * 4);
    // Outside the columns or rows: a column past either side would land in another row.
    for (auto p : {std::make_pair(1100, 60), std::make_pair(1101, 60), std::make_pair(99, 60),
                   std::make_pair(500, 650), std::make_pair(500, 49), std::make_pair(INT_MAX, INT_MAX),
                   std::make_pair(INT_MIN, 60)})
        EXPECT_EQ(buffer.cellAt(p.first, p.second), nullptr) << p.first << "," << p.second;
    // A view of zero size stands for no picture.
    buffer.viewRect[2] = buffer.viewRect[0];
    buffer.scaleX = 0.0f;
    EXPECT_EQ(buffer.cellAt(100, 60), nullptr);
}

TEST_F(SyntheticPicture, IdsResolveByModeThroughTheRanges)
{
    // Vertices: a holds 1..9, b 10..13.
    table(SelectionBuffer::Vertices, {{&a, 10}, {&b, 14}});
    plantCell(10, 10, 1);
    plantCell(11, 10, 12);
    plantCell(12, 10, 14); // past every range
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    EXPECT_EQ(buffer.pickAt(10, 10, &element, &shape), 1);
    EXPECT_EQ(element, a.vertices[0]);
    EXPECT_EQ(shape, &a);
    EXPECT_EQ(buffer.pickAt(11, 10, &element, &shape), 12);
    EXPECT_EQ(element, b.vertices[2]);
    EXPECT_EQ(shape, &b);
    EXPECT_EQ(buffer.pickAt(12, 10, &element, &shape), 0);
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(buffer.pickAt(13, 10, &element, &shape), 0);
    // Outside the picture nothing is written.
    element = a.vertices[3];
    EXPECT_EQ(buffer.pickAt(-1, 10, &element, &shape), 0);
    EXPECT_EQ(element, a.vertices[3]);

    table(SelectionBuffer::Edges, {{&a, 13}, {&b, 17}});
    EXPECT_EQ(buffer.pickAt(11, 10, &element, &shape), 12);
    EXPECT_EQ(element, a.edges[11]);
    table(SelectionBuffer::Faces, {{&a, 5}, {&b, 6}});
    plantCell(13, 10, 5);
    EXPECT_EQ(buffer.pickAt(13, 10, &element, &shape), 5);
    EXPECT_EQ(element, b.faces[0]);

    // Objects: object j has id j + 1 and comes back in both outputs.
    table(SelectionBuffer::Objects, {{&a, 2}, {&b, 3}});
    plantCell(14, 10, 2);
    EXPECT_EQ(buffer.pickAt(14, 10, &element, &shape), 2);
    EXPECT_EQ(element, &b);
    EXPECT_EQ(shape, &b);

    // Multi: vertex block 1..13, face block 14..18, edge block 19..34.
    table(SelectionBuffer::Multi, {{&a, 10}, {&b, 14}, {&a, 18}, {&b, 19}, {&a, 31}, {&b, 35}});
    buffer.vertexIdFirst = 1;
    buffer.vertexIdLast = 13;
    buffer.faceIdFirst = 14;
    buffer.faceIdLast = 18;
    buffer.edgeIdFirst = 19;
    buffer.edgeIdLast = 34;
    struct Case {
        int id;
        Geometry* element;
        InnerShape* shape;
    } cases[] = {{9, a.vertices[8], &a}, {13, b.vertices[3], &b}, {15, a.faces[1], &a},
                 {18, b.faces[0], &b},   {19, a.edges[0], &a},    {34, b.edges[3], &b}};
    for (const Case& c : cases) {
        plantCell(20, 20, c.id);
        EXPECT_EQ(buffer.pickAt(20, 20, &element, &shape), c.id);
        EXPECT_EQ(element, c.element) << c.id;
        EXPECT_EQ(shape, c.shape) << c.id;
    }
}

TEST_F(SyntheticPicture, SpiralTriesThreeThenThirteenCells)
{
    table(SelectionBuffer::Faces, {{&a, 5}});
    const std::set<std::pair<int, int>> radiusOne = {{0, 0}, {1, 0}, {1, 1}};
    const std::set<std::pair<int, int>> radiusTwo = {{0, 0},  {1, 0},  {1, 1},  {0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                                     {0, -1}, {1, -1}, {2, -1}, {2, 0},  {2, 1},  {2, 2}};
    ASSERT_EQ(radiusTwo.size(), 13u);
    for (int dy = -3; dy <= 3; dy++)
        for (int dx = -3; dx <= 3; dx++) {
            clear();
            plantCell(100 + dx, 100 + dy, 3);
            for (int radius : {1, 2}) {
                const auto& tried = radius == 1 ? radiusOne : radiusTwo;
                Geometry* element = nullptr;
                InnerShape* shape = nullptr;
                int id = buffer.pickNear(100, 100, radius, &element, &shape, 0);
                bool expected = tried.count({dx, dy}) > 0;
                EXPECT_EQ(id != 0, expected) << "radius " << radius << " cell " << dx << "," << dy;
                if (expected) {
                    EXPECT_EQ(element, a.faces[2]);
                }
            }
        }
    // The first cell on the spiral wins over a later one.
    clear();
    plantCell(99, 99, 1);
    plantCell(100, 101, 2);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    EXPECT_EQ(buffer.pickNear(100, 100, 2, &element, &shape, 0), 2);
}

TEST_F(SyntheticPicture, SpiralStaysInsideTheViewAndEnds)
{
    table(SelectionBuffer::Faces, {{&a, 5}});
    standFor(0, 0, 500, 300);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    // On the right or top edge the point is outside.
    plantCell(499, 150, 1);
    EXPECT_EQ(buffer.pickNear(500, 150, 3, &element, &shape, 0), 0);
    EXPECT_EQ(buffer.pickNear(499, 150, 3, &element, &shape, 0), 1);
    EXPECT_EQ(buffer.pickNear(250, 300, 3, &element, &shape, 0), 0);
    // Cells across the view's edge are skipped, not wrapped into the next row.
    clear();
    plantCell(0, 151, 4);
    EXPECT_EQ(buffer.pickNear(499, 150, 2, &element, &shape, 0), 0);
    // An empty picture with any radius: the search ends once it encloses the view.
    clear();
    EXPECT_EQ(buffer.pickNear(3, 290, INT_MAX, &element, &shape, 0), 0);
    // ... and still finds the farthest corner.
    plantCell(499, 0, 4);
    EXPECT_EQ(buffer.pickNear(3, 290, INT_MAX, &element, &shape, 0), 4);
    EXPECT_EQ(element, a.faces[3]);
}

TEST_F(SyntheticPicture, PreferenceTakesAVertexThenAnEdge)
{
    // Multi ids: vertices of a 1..9, faces 10..13, edges 14..25.
    table(SelectionBuffer::Multi, {{&a, 10}, {&a, 14}, {&a, 26}});
    buffer.vertexIdFirst = 1;
    buffer.vertexIdLast = 9;
    buffer.faceIdFirst = 10;
    buffer.faceIdLast = 13;
    buffer.edgeIdFirst = 14;
    buffer.edgeIdLast = 25;
    for (int dy = -5; dy <= 5; dy++)
        for (int dx = -5; dx <= 5; dx++)
            plantCell(200 + dx, 100 + dy, 11); // face a.faces[1]
    plantCell(202, 102, 16);                   // edge a.edges[2]
    plantCell(201, 98, 17);                    // edge a.edges[3]
    plantCell(198, 104, 5);                    // vertex a.vertices[4]

    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    EXPECT_EQ(buffer.pickNear(200, 100, 3, &element, &shape, 0), 11);
    EXPECT_EQ(element, a.faces[1]);
    EXPECT_EQ(buffer.pickNear(200, 100, 3, &element, &shape, 5), 5);
    EXPECT_EQ(element, a.vertices[4]);
    // Without a vertex in reach, the first edge met row by row.
    EXPECT_EQ(buffer.pickNear(200, 100, 3, &element, &shape, 3), 17);
    EXPECT_EQ(element, a.edges[3]);
    EXPECT_EQ(shape, &a);
    // Nothing to prefer in reach: the spiral's hit stays.
    EXPECT_EQ(buffer.pickNear(200, 100, 3, &element, &shape, 1), 11);
}

TEST_F(SyntheticPicture, RectanglesCollectIdsRowByRow)
{
    table(SelectionBuffer::Faces, {{&a, 5}, {&b, 6}});
    standFor(0, 0, 1000, 600); // two window pixels a cell
    plantCell(10, 10, 1);
    plantCell(11, 10, 1);
    plantCell(12, 10, 2);
    plantCell(10, 11, 1);
    plantCell(12, 11, 5);
    GrowArray<int> ids;
    buffer.collectIds(20, 20, 26, 24, ids); // columns 10..12, rows 10..11
    std::vector<int> got(ids.begin(), ids.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 1, 0, 5}));
    // Corners in any order; a rectangle of zero width still reads one column.
    ids.clear();
    buffer.collectIds(24, 24, 24, 20, ids);
    got.assign(ids.begin(), ids.end());
    EXPECT_EQ(got, (std::vector<int>{2, 5}));
    // Clipped to the picture (the last column and row are never reached).
    ids.clear();
    buffer.collectIds(-500, -500, 5000, 5000, ids);
    EXPECT_GE(ids.count, 1);

    GrowArray<Geometry*> elements;
    GrowArray<InnerShape*> shapes;
    elements.append(a.faces[0]);
    buffer.pickInRectangle(20, 20, 26, 24, elements, shapes);
    ASSERT_EQ(elements.count, 4);
    EXPECT_EQ(elements[0], a.faces[0]);
    EXPECT_EQ(elements[1], a.faces[1]);
    EXPECT_EQ(elements[3], b.faces[0]);
    EXPECT_EQ(shapes[3], &b);
    GrowArray<Geometry*> pairs;
    buffer.pickPairsInRectangle(20, 20, 26, 24, pairs);
    ASSERT_EQ(pairs.count, 8);
    EXPECT_EQ(pairs[6], &b);
    EXPECT_EQ(pairs[7], b.faces[0]);

    // A view of zero size finds nothing.
    buffer.viewRect[3] = buffer.viewRect[1];
    ids.clear();
    buffer.collectIds(20, 20, 26, 24, ids);
    EXPECT_EQ(ids.count, 0);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    EXPECT_EQ(buffer.pickNear(20, 20, 5, &element, &shape, 0), 0);
}
