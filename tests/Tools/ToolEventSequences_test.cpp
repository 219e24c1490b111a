// Seeded random sequences of presses, drags, releases, right clicks, Backspace and Return
// for each modelling tool over a cube and a grid, the highlight set through the selection
// manager's fields (and the merge drag's lookup set as it would find a vertex): the meshes
// stay sound after every event, undoing everything gives the fixture back, and once the
// history is gone every pool holds as many elements as before (nothing leaked; a second
// recycle would trip the pools' poisoning).
//
// CTest runs a few sequences per tool; TARN_TOOL_SEQUENCES sets another count (the long
// run uses 1000), TARN_TOOL_FIRST_SEED the first seed, to replay one sequence, and
// TARN_TOOL_EVENTS the shortest sequence (60 unless set; a sequence runs up to twice that);
// TARN_TOOL_STOP ends each sequence after that many events, to find the one that breaks it;
// TARN_TOOL_TRACE set lists every event with what was under the pointer.
#include "Tools/AddPointsTool.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/AppendPolygonTool.h"
#include "Tools/MergeTool.h"
#include "Tools/SplitTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/EditCommandScene.h"
#include "support/ElementPrint.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

int sequenceCount()
{
    const char* text = std::getenv("TARN_TOOL_SEQUENCES");
    const int asked = text ? std::atoi(text) : 0;
    return asked > 0 ? asked : 6;
}

int shortestSequence()
{
    const char* text = std::getenv("TARN_TOOL_EVENTS");
    const int asked = text ? std::atoi(text) : 0;
    return asked > 0 ? asked : 60;
}

enum class Kind { Edges, Polygon, Split, Merge };

struct PoolCounts {
    size_t vertices, edges, faces, shapes;
    bool operator==(const PoolCounts& o) const
    {
        return vertices == o.vertices && edges == o.edges && faces == o.faces && shapes == o.shapes;
    }
};

PoolCounts poolCounts()
{
    return {Vertex::vertexPool.inUseCount(), Edge::edgePool.inUseCount(), Face::facePool.inUseCount(),
            Shape::shapePool.inUseCount()};
}

// Counts and a sum of positions: what undoing everything must give back.
struct MeshPrint {
    int vertices = 0, edges = 0, faces = 0;
    double sum = 0.0;
    bool operator==(const MeshPrint& o) const
    {
        return vertices == o.vertices && edges == o.edges && faces == o.faces && std::fabs(sum - o.sum) < 1e-3;
    }
};

std::ostream& operator<<(std::ostream& out, const MeshPrint& p)
{
    return out << p.vertices << " vertices, " << p.edges << " edges, " << p.faces << " faces, sum " << p.sum;
}

MeshPrint printOf(const Shape* s)
{
    MeshPrint p{s->vertices.count, s->edges.count, s->faces.count, 0.0};
    for (const Vertex* v : s->vertices)
        p.sum += double(v->x) * 1.0 + double(v->y) * 3.0 + double(v->z) * 7.0;
    return p;
}

class ToolEventSequences : public ::testing::TestWithParam<Kind>, public EditCommandScene {
protected:
    SceneToolManager& tools = scene.tools;
    unsigned state = 1;

    int next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % unsigned(n));
    }
    Tool* tool() const
    {
        switch (GetParam()) {
        case Kind::Edges:
            return tools.appendEdgesTool;
        case Kind::Polygon:
            return tools.appendPolygonTool;
        case Kind::Split:
            return tools.splitTool;
        default:
            return tools.mergeTool;
        }
    }
    void start()
    {
        switch (GetParam()) {
        case Kind::Edges:
            tools.startEdgeTool();
            break;
        case Kind::Polygon:
            tools.startPolygonTool();
            break;
        case Kind::Split:
            tools.startSplitTool();
            break;
        default:
            tools.startMergeTool();
            break;
        }
    }
    Viewport* view() const { return scene.display->currentViewport(); }
    void screenOf(const Point3D& p, int* x, int* y) const
    {
        const Point3D s = view()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    Shape* randomMesh()
    {
        const GrowArray<Shape*>& all = scene.objects.objects;
        Shape* s = all.count ? all[next(all.count)] : nullptr;
        return s && s->shapeKind() == 1 && s->vertices.count ? s : nullptr;
    }
    void clearHighlight()
    {
        scene.selection.highlightShape = nullptr;
        scene.selection.highlightVertex = nullptr;
        scene.selection.highlightEdge = nullptr;
        scene.selection.highlightFace = nullptr;
    }
    // A press with something under the pointer: a vertex, an edge or a face of some mesh (the
    // split tool takes all three, the others vertices), a point near the chain's first
    // point, or nothing.
    void press(int x, int y)
    {
        clearHighlight();
        Shape* s = randomMesh();
        const int what = next(GetParam() == Kind::Split ? 5 : 3);
        if (s && what == 0) {
            Vertex* v = s->vertices[next(s->vertices.count)];
            scene.selection.highlightShape = s;
            scene.selection.highlightVertex = v;
            screenOf(*v, &x, &y);
        } else if (s && what == 1 && GetParam() != Kind::Split) {
            AddPointsTool* adding = GetParam() == Kind::Edges ? static_cast<AddPointsTool*>(tools.appendEdgesTool)
                                                               : tools.appendPolygonTool;
            if (GetParam() != Kind::Merge && adding->points.count > 0) {
                screenOf(*adding->points[0], &x, &y);
                x += next(7) - 3;
                y += next(7) - 3;
            }
        } else if (s && what == 3 && s->edges.count) {
            Edge* e = s->edges[next(s->edges.count)];
            scene.selection.highlightShape = s;
            scene.selection.highlightEdge = e;
            const float t = 0.1f + 0.8f * float(next(1000)) / 1000.0f;
            screenOf(*e->end1 + (*e->end2 - *e->end1) * t, &x, &y);
        } else if (s && what == 4 && s->faces.count) {
            Face* f = s->faces[next(s->faces.count)];
            scene.selection.highlightShape = s;
            scene.selection.highlightFace = f;
            Point3D c;
            for (const FaceCorner& corner : f->corners)
                c = c + *corner.vertex * (1.0f / float(f->corners.count));
            screenOf(c, &x, &y);
        }
        if (std::getenv("TARN_TOOL_TRACE")) {
            const auto& h = scene.selection;
            std::fprintf(stderr, "  press %d %d on %s v%d e%d f%d\n", x, y,
                         h.highlightShape ? h.highlightShape->name.cStr() : "nothing",
                         h.highlightVertex && h.highlightShape ? h.highlightShape->vertices.indexOf(h.highlightVertex) : -1,
                         h.highlightEdge && h.highlightShape ? h.highlightShape->edges.indexOf(h.highlightEdge) : -1,
                         h.highlightFace && h.highlightShape ? h.highlightShape->faces.indexOf(h.highlightFace) : -1);
        }
        tools.mousePress(x, y, 0, 0, -1, false);
    }
    void drag(int x, int y)
    {
        tools.mouseDrag(x, y);
        // The merge drag's lookup: the vertex under the pointer, perhaps of another object.
        if (GetParam() == Kind::Merge && tools.mergeTool->sourceVertex && next(3) > 0) {
            if (Shape* s = randomMesh()) {
                MergeTool* merge = tools.mergeTool;
                merge->targetVertex = s->vertices[next(s->vertices.count)];
                merge->targetShape = s->isSelected() ? s : nullptr;
            }
        }
    }
    // One seeded sequence over the grid and the cube, with every check; it ends after
    // stopAfter events at most.
    void runSequence(int seed, int stopAfter)
    {
        scene.reset();
        UndoManager::maxUndoLevel = 1000000;
        Shape* grid = makeGridShape(3, 3);
        grid->name = "Grid";
        grid->refresh(true, true, -1);
        scene.objects.addShape(grid);
        Shape* cube = scene.addCube();
        cube->name = "Cube";
        for (Vertex* v : cube->vertices)
            v->x -= 2.5f;
        cube->refresh(true, true, -1);
        // Each object alone, or both (the point tools then make new objects).
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        const int chosen = seed % 3;
        grid->setSelected(chosen != 1);
        cube->setSelected(chosen != 0);
        scene.selection.notifySelectionChanged(true);
        const MeshPrint gridStart = printOf(grid), cubeStart = printOf(cube);
        const std::vector<const void*> gridTopology = elementPrintOf(*grid), cubeTopology = elementPrintOf(*cube);
        const PoolCounts poolsStart = poolCounts();

        state = unsigned(seed) * 2654435761u + unsigned(GetParam());
        const int shortest = shortestSequence();
        const int events = std::min(shortest + next(shortest), stopAfter);
        for (int step = 0; step < events; step++) {
            if (!tools.toolStack.contains(tool()))
                start();
            const int x = next(800), y = next(600);
            const int kind = next(8);
            if (std::getenv("TARN_TOOL_TRACE"))
                std::fprintf(stderr, "step %d: event %d at %d %d\n", step, kind, x, y);
            switch (kind) {
            case 0:
            case 1:
                press(x, y);
                break;
            case 2:
            case 3:
                drag(x, y);
                break;
            case 4:
                tools.mouseRelease(x, y);
                break;
            case 5:
                clearHighlight();
                tools.mousePress(x, y, 2, 0, -1, false);
                break;
            case 6:
                tools.deletePressed();
                break;
            default:
                tools.enterPressed();
                break;
            }
            clearHighlight();
            ASSERT_EQ(checkScene(), "") << "seed " << seed << " step " << step;
        }
        tools.escapePressed();
        for (int before = scene.commands.editHistory->undoStack.count; before > 0;
             before = scene.commands.editHistory->undoStack.count) {
            scene.commands.undo();
            ASSERT_LT(scene.commands.editHistory->undoStack.count, before) << "seed " << seed;
        }
        ASSERT_EQ(checkScene(), "") << "seed " << seed;
        EXPECT_EQ(scene.objects.objects.count, 2) << "seed " << seed;
        EXPECT_TRUE(printOf(grid) == gridStart) << "seed " << seed << ": " << gridStart << " -> " << printOf(grid);
        EXPECT_TRUE(printOf(cube) == cubeStart) << "seed " << seed << ": " << cubeStart << " -> " << printOf(cube);
        EXPECT_TRUE(elementPrintOf(*grid) == gridTopology) << "seed " << seed << ": the grid's elements differ";
        EXPECT_TRUE(elementPrintOf(*cube) == cubeTopology) << "seed " << seed << ": the cube's elements differ";
        scene.commands.clearUndoHistory();
        const PoolCounts poolsEnd = poolCounts();
        EXPECT_TRUE(poolsEnd == poolsStart)
            << "seed " << seed << ": vertices " << poolsStart.vertices << " -> " << poolsEnd.vertices << ", edges "
            << poolsStart.edges << " -> " << poolsEnd.edges << ", faces " << poolsStart.faces << " -> "
            << poolsEnd.faces << ", shapes " << poolsStart.shapes << " -> " << poolsEnd.shapes;
    }
};

TEST_P(ToolEventSequences, KeepTheMeshesSoundUndoToTheFixtureAndBalanceThePools)
{
    const int sequences = sequenceCount();
    const char* from = std::getenv("TARN_TOOL_FIRST_SEED");
    const int first = from ? std::atoi(from) : 1;
    const char* stop = std::getenv("TARN_TOOL_STOP");
    const int stopAfter = stop ? std::atoi(stop) : 1 << 30;
    for (int seed = first; seed < first + sequences && !HasFailure(); seed++)
        runSequence(seed, stopAfter);
}

// Sequences that once broke, replayed exactly as far as the event that broke them.
TEST_P(ToolEventSequences, ReplayedSequencesThatOnceFailed)
{
    struct Replay {
        Kind kind;
        int seed;
        int events;
        const char* fault;
    };
    const Replay replays[] = {
        // The release merged two opposite corners of a grid quad: the two-corner piece the
        // face repair split off left the mesh without going back to the pool.
        {Kind::Merge, 16, 68, "a face neither in the mesh nor in the pool"},
        // A face split through a point inside a cube face and a vertex inserted into its
        // edge, then a knife line whose crossings an edge already joined: the knife cut a
        // face between them again, a second edge between the same two points.
        {Kind::Split, 443, 25, "two edges joining the same two vertices"},
        // An edge insert next to an end of a very short edge, released twice: the second
        // release dissolved the end the point had snapped to, a mesh vertex, unrecorded.
        {Kind::Split, 650, 92, "an unrecorded dissolve Undo could not give back"},
    };
    for (const Replay& r : replays) {
        if (r.kind != GetParam())
            continue;
        SCOPED_TRACE(r.fault);
        runSequence(r.seed, r.events);
    }
}

std::string kindName(const ::testing::TestParamInfo<Kind>& info)
{
    const char* names[] = {"EdgeTool", "PolygonTool", "SplitTool", "MergeTool"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachTool, ToolEventSequences,
                         ::testing::Values(Kind::Edges, Kind::Polygon, Kind::Split, Kind::Merge), kindName);

} // namespace
