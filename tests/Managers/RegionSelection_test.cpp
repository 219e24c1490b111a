// The release of an area or lasso drag, headless on a scripted picker: point releases,
// fully enclosed faces and edges, other objects, object mode, multi mode, and the lasso's
// even-odd rule, span ends and hostile points.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedPicker.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

class RegionSelection : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneSelectionManager& sel = scene.selection;
    ScriptedPicker picker;
    Shape* grid = nullptr;

    void SetUp() override
    {
        grid = makeGridShape(3, 3);
        scene.objects.addShape(grid);
        picker.selection = &sel;
        picker.shapes.append(grid);
        sel.picker = &picker;
    }
    void TearDown() override
    {
        SceneSelectionManager::selectFullyEnclosed = false;
        EXPECT_EQ(checkMeshInvariants(*grid), "");
        scene.objects.clearScene();
    }

    int px(float x) const { return int(picker.offsetX + picker.scale * x); }
    int py(float y) const { return int(picker.offsetY + picker.scale * y); }
    Face* face(int col, int row) const { return grid->faces[row * 3 + col]; }

    void area(int x0, int y0, int x1, int y1, int operation = 1)
    {
        sel.dragSelectionStyle = 0;
        sel.pressX = x0;
        sel.pressY = y0;
        sel.releaseX = x1;
        sel.releaseY = y1;
        sel.selectInDragRegion(operation, false);
    }
    void lasso(std::initializer_list<std::pair<int, int>> points, int operation = 1)
    {
        sel.lassoPoints.clear();
        for (const auto& p : points) {
            sel.lassoPoints.append(p.first);
            sel.lassoPoints.append(p.second);
        }
        sel.selectInDragRegion(operation, true);
    }
    int selectedFaces() const
    {
        int n = 0;
        for (Face* f : grid->faces)
            n += f->isSelected();
        return n;
    }
};

} // namespace

TEST_F(RegionSelection, ASamePixelReleasePicksAPoint)
{
    sel.setSelectionMode(2);
    area(px(1.5f), py(1.5f), px(1.5f), py(1.5f));
    EXPECT_TRUE(face(1, 1)->isSelected());
    EXPECT_EQ(selectedFaces(), 1);
    ASSERT_EQ(picker.countOf("pickElements"), 1);
    EXPECT_EQ(picker.calls[0].x0, picker.calls[0].x1);
}

TEST_F(RegionSelection, FullyEnclosedNeedsEveryVertexInside)
{
    SceneSelectionManager::selectFullyEnclosed = true;
    sel.setSelectionMode(2);
    // The box covers vertices x 0..2, y 0..1: faces (0,0) and (1,0) wholly.
    area(px(0) - 1, py(0) - 1, px(2) + 1, py(1) + 1);
    EXPECT_EQ(selectedFaces(), 2);
    EXPECT_TRUE(face(0, 0)->isSelected());
    EXPECT_TRUE(face(1, 0)->isSelected());
    ASSERT_EQ(picker.countOf("pickElements"), 1);
    EXPECT_EQ(picker.calls[0].mode, 0) << "the pick runs on vertices";
    EXPECT_TRUE(picker.calls[0].rerender);
    EXPECT_EQ(sel.selectionMode, 2) << "and the mode comes back";

    sel.setSelectionMode(1);
    area(px(0) - 1, py(0) - 1, px(1) + 1, py(0) + 1);
    ASSERT_EQ(sel.selectedEdges.count, 1);
    EXPECT_TRUE(sel.selectedEdges[0]->end1->y == 0.0f && sel.selectedEdges[0]->end2->y == 0.0f);

    // Vertex mode: the same as a plain area release.
    sel.setSelectionMode(0);
    area(px(0) - 1, py(0) - 1, px(1) + 1, py(1) + 1);
    EXPECT_EQ(sel.selectedVertices.count, 4);
}

TEST_F(RegionSelection, EnclosureSkipsOtherObjectsFacesButSelectsTheObjects)
{
    Shape* other = makeGridShape(1, 1);
    scene.objects.addShape(other);
    SceneSelectionManager::selectFullyEnclosed = true;
    sel.setSelectionMode(2);
    // Only the grid is active; the other object's pick gives the object itself.
    other->setSelected(false);
    grid->setSelected(true);
    sel.notifySelectionChanged(true);
    picker.scriptElements = true;
    picker.elements.append(other);
    for (Vertex* v : grid->vertices)
        picker.elements.append(v);
    for (Vertex* v : other->vertices)
        picker.elements.append(v);
    area(0, 0, 799, 599);
    EXPECT_EQ(selectedFaces(), 9);
    EXPECT_FALSE(other->faces[0]->isSelected());
    EXPECT_TRUE(other->isSelected()) << "the object becomes editable";
}

TEST_F(RegionSelection, ObjectModeLassoTakesEveryObjectInItsBox)
{
    sel.setSelectionMode(4);
    SceneSelectionManager::selectFullyEnclosed = true;
    lasso({{90, 90}, {141, 91}, {140, 141}, {91, 140}});
    EXPECT_TRUE(grid->isSelected());
    EXPECT_EQ(picker.calls.back().mode, 4);
}

TEST_F(RegionSelection, MultiModeEnclosureSelectsNoComponents)
{
    sel.setSelectionMode(3);
    lasso({{90, 89}, {141, 90}, {140, 141}, {89, 140}});
    for (Vertex* v : grid->vertices)
        EXPECT_FALSE(v->isSelected());
    EXPECT_EQ(selectedFaces(), 0);
}

TEST_F(RegionSelection, LassoShapes)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> points;
        // Vertices (x, y) of the grid expected inside.
        std::initializer_list<std::pair<int, int>> inside;
    };
    // Grid vertices sit at pixels 100, 110, 120, 130 each way.
    const Case cases[] = {
        {"one row", {{90, 115}, {140, 115}, {95, 115}}, {}},
        // (Consecutive points on one row collapse, so the shapes lean a pixel.)
        {"square", {{105, 104}, {126, 105}, {125, 126}, {104, 125}}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        // Both lobes of a figure eight are inside.
        {"figure eight",
         {{95, 95}, {135, 115}, {135, 95}, {95, 115}},
         {{0, 0}, {3, 0}, {0, 1}, {3, 1}}},
        // Wound twice round: outside.
        {"doubly wound",
         {{105, 104}, {126, 105}, {125, 126}, {104, 125}, {105, 104}, {126, 105}, {125, 126}, {104, 125}},
         {}},
        // A vertex exactly on the crossing: in at the span's left end, out at its right end.
        {"span ends",
         {{110, 95}, {130, 96}, {130, 125}, {110, 124}},
         {{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        // Points below the window's bottom row.
        {"below zero", {{95, -20}, {135, -21}, {135, 105}, {95, 104}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    };
    sel.setSelectionMode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sel.deselectAll();
        lasso(c.points);
        int count = 0;
        for (Vertex* v : grid->vertices)
            count += v->isSelected();
        EXPECT_EQ(count, int(c.inside.size()));
        for (const auto& p : c.inside) {
            bool found = false;
            for (Vertex* v : grid->vertices)
                if (v->x == float(p.first) && v->y == float(p.second))
                    found = v->isSelected();
            EXPECT_TRUE(found) << p.first << "," << p.second;
        }
    }
}

TEST_F(RegionSelection, ThroughPicksReachHiddenVerticesVisiblePicksDoNot)
{
    sel.setSelectionMode(0);
    // A visible pick sees only the front vertex; a through pick all of them.
    Vertex* front = grid->vertices[5];
    for (bool through : {false, true}) {
        SCOPED_TRACE(through);
        sel.deselectAll();
        picker.scriptElements = true;
        picker.elements.clear();
        if (through) {
            for (Vertex* v : grid->vertices)
                picker.elements.append(v);
        } else {
            picker.elements.append(grid);
            picker.elements.append(front);
        }
        sel.selectThrough = through;
        lasso({{95, 94}, {136, 95}, {135, 136}, {94, 135}});
        EXPECT_EQ(picker.calls.back().through, through);
        EXPECT_EQ(sel.selectedVertices.count, through ? 16 : 1);
    }
}

TEST_F(RegionSelection, HostileLassoPointsNeitherHangNorAllocateWithoutBound)
{
    sel.setSelectionMode(0);
    lasso({{-2147483647, -2147483647}, {2147483647, 2147483647}, {0, 2147483647}});
    lasso({{0, 0}});
    lasso({});
    lasso({{-5, -5}, {5, -9}, {3, -1}});
    for (Vertex* v : grid->vertices)
        EXPECT_FALSE(v->isSelected());
}
