// Snapping's lookups and arithmetic without GL: the snapping buffer is filled by hand (the
// whole picture one id), the view is the dispatch scene's 800 x 600 perspective view from
// (0, 0, 10). The snapping step after a tool's press or drag, component snapping and its
// refusals, grid planes and their tolerance, surface planes, and the edge flip.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"
#include "support/RecordingTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class Snapping : public ::testing::Test {
protected:
    Log log;
    std::vector<std::unique_ptr<RecordingTool>> made;
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    SelectionBuffer& buffer = *scene.tools.snapBuffer;
    const float savedSpacing = WorkGrid::universalSpacing;

    void TearDown() override
    {
        WorkGrid::universalSpacing = savedSpacing;
        // Nothing may point into the scene's shapes after it is emptied.
        buffer.idRanges.clear();
        tools.snapExcludedFaces.clear();
    }

    Viewport* view() { return scene.display->currentViewport(); }

    // The whole picture shows element index of the mode's kind of mesh.
    void fillBuffer(int mode, InnerShape* mesh, int index)
    {
        buffer.viewRect[0] = 0;
        buffer.viewRect[1] = 0;
        buffer.viewRect[2] = 800;
        buffer.viewRect[3] = 600;
        buffer.rowLength = 500;
        buffer.rowCount = 300;
        buffer.scaleX = 500.0f / 800.0f;
        buffer.scaleY = 300.0f / 600.0f;
        buffer.pickMode = mode;
        buffer.idRanges.clear();
        IdRange none;
        none.endId = 1;
        buffer.idRanges.append(none);
        IdRange range;
        range.shape = mesh;
        range.endId = 1 + 100000;
        buffer.idRanges.append(range);
        for (int i = 0; i < 500 * 300; i++) {
            SelectionBuffer::idColor(1 + index, buffer.idPixels + 4 * i);
            buffer.idPixels[4 * i + 3] = 255;
        }
    }

    // A selected cube whose frame starts at origin.
    Shape* selectedCubeAt(const Point3D& origin)
    {
        Shape* cube = scene.addCube();
        scene.selectObject(cube);
        frame.setOrigin(origin);
        frame.captureStart();
        return cube;
    }
    // An unselected cube to snap onto, two units along x.
    Shape* target()
    {
        Shape* cube = scene.addCube();
        cube->setSelected(false);
        for (Vertex* v : cube->vertices)
            v->set(*v + Point3D(2.0f, 0.0f, 0.0f));
        return cube;
    }
    RecordingTool* tool(const std::string& name)
    {
        made.emplace_back(new RecordingTool(name, &log));
        return made.back().get();
    }
    static void expectAt(const Point3D& p, const Point3D& q, float eps = 1e-5f)
    {
        EXPECT_NEAR(p.x, q.x, eps);
        EXPECT_NEAR(p.y, q.y, eps);
        EXPECT_NEAR(p.z, q.z, eps);
    }
    int indexOf(const Shape* s, const Vertex* v) { return s->vertices.indexOf(const_cast<Vertex*>(v)); }
};

// ---- The snapping step

TEST_F(Snapping, TheStepFollowsTheStyleAndWhatTheToolSnaps)
{
    selectedCubeAt(Point3D(1.01f, 2.5f, 0.0f));
    RecordingTool* dragging = tool("D");
    dragging->handles = {"mouseDrag"};
    dragging->snapsDragging = true;
    tools.toolStack.clear();
    tools.toolStack.append(dragging);

    // No style: the drag stays where it is.
    SceneToolManager::snappingStyle = 0;
    EXPECT_TRUE(tools.mouseDrag(3, 4));
    expectAt(frame.origin(), Point3D(1.01f, 2.5f, 0.0f));

    SceneToolManager::snappingStyle = 1;
    EXPECT_TRUE(tools.mouseDrag(3, 4));
    expectAt(frame.origin(), Point3D(1.0f, 2.5f, 0.0f));

    // A tool that does not snap its drag is left alone.
    frame.setOrigin(Point3D(1.01f, 2.5f, 0.0f));
    frame.captureStart();
    dragging->snapsDragging = false;
    EXPECT_TRUE(tools.mouseDrag(3, 4));
    expectAt(frame.origin(), Point3D(1.01f, 2.5f, 0.0f));

    // Surface style: the tool's own points, when it has any, and never the frame.
    Shape* quad = scene.addCube();
    fillBuffer(SelectionBuffer::Faces, quad, 0);
    dragging->usesTargets = true;
    SceneToolManager::snappingStyle = 3;
    EXPECT_TRUE(tools.mouseDrag(3, 4));
    EXPECT_EQ(RecordingTool::entriesOf(log, "collectSnapPoints"), (Log{"D:collectSnapPoints()"}));
    expectAt(frame.origin(), Point3D(1.01f, 2.5f, 0.0f));
}

TEST_F(Snapping, AnAcceptedPressSnapsAfterItsDrag)
{
    selectedCubeAt(Point3D(0.98f, 0.0f, 0.0f));
    RecordingTool* pressing = tool("P");
    pressing->handles = {"mousePress", "mouseDrag"};
    pressing->snapsDragging = true;
    tools.toolStack.clear();
    tools.toolStack.append(pressing);
    SceneToolManager::snappingStyle = 1;
    EXPECT_TRUE(tools.mousePress(5, 6, 0, 0, 9001, false));
    EXPECT_EQ(log, (Log{"P:mousePress(5,6,0,0,9001)", "P:mouseDrag(5,6)"}));
    expectAt(frame.origin(), Point3D(1.0f, 0.0f, 0.0f));

    frame.setOrigin(Point3D(0.98f, 0.0f, 0.0f));
    frame.captureStart();
    pressing->pressFirst = true;
    EXPECT_TRUE(tools.mousePressFirst(5, 6, 0, 0, 9001, false));
    expectAt(frame.origin(), Point3D(1.0f, 0.0f, 0.0f));
}

// ---- Components

TEST_F(Snapping, TheOriginSnapsOntoAVertexAnEdgeMiddleOrAFaceCentre)
{
    // Adding a shape drops the selection: the target comes first.
    Shape* other = target();
    Shape* cube = selectedCubeAt(Point3D(0.0f, 0.0f, 0.0f));
    Vertex* v = other->vertices[3];
    const Point3D corner = *cube->vertices[0];
    fillBuffer(SelectionBuffer::Vertices, other, 3);
    tools.snapToComponent(400, 300, Point3D(0, 0, 0));
    expectAt(frame.origin(), *v);
    EXPECT_EQ(tools.snapHighlightElement, v);
    EXPECT_EQ(tools.snapHighlightMesh, other);
    // The selection moved with the frame.
    expectAt(*cube->vertices[0], corner + *v);

    Edge* e = other->edges[5];
    fillBuffer(SelectionBuffer::Edges, other, 5);
    tools.snapToComponent(400, 300, Point3D(0, 0, 0));
    expectAt(frame.origin(), (*e->end1 + *e->end2) * 0.5f);

    Face* f = other->faces[2];
    Point3D centre;
    setToFaceCenter(centre, f);
    fillBuffer(SelectionBuffer::Faces, other, 2);
    tools.snapToComponent(400, 300, Point3D(0, 0, 0));
    expectAt(frame.origin(), centre);
}

TEST_F(Snapping, NothingSnapsOntoWhatMovesOrWhatIsExcluded)
{
    Shape* other = target();
    Shape* cube = selectedCubeAt(Point3D(0.25f, 0.25f, 0.25f));
    const Point3D start = frame.origin();
    struct Case {
        const char* name;
        int mode;
        int index;
    };
    // The selected cube's own vertex, an edge and a face touching its moving vertices.
    for (const Case& c : {Case{"vertex", SelectionBuffer::Vertices, 0}, Case{"edge", SelectionBuffer::Edges, 0},
                          Case{"face", SelectionBuffer::Faces, 0}}) {
        SCOPED_TRACE(c.name);
        fillBuffer(c.mode, cube, c.index);
        tools.snapToComponent(400, 300, Point3D(0, 0, 0));
        expectAt(frame.origin(), start);
        EXPECT_EQ(tools.snapHighlightElement, nullptr);
    }
    // A face of the excluded list, though nothing of it moves.
    tools.snapExcludedFaces.append(other->faces[1]);
    fillBuffer(SelectionBuffer::Faces, other, 1);
    tools.snapToComponent(400, 300, Point3D(0, 0, 0));
    expectAt(frame.origin(), start);
    // Nothing under the cursor.
    std::memset(buffer.idPixels, 0, 500 * 300 * 4);
    tools.snapToComponent(400, 300, Point3D(0, 0, 0));
    expectAt(frame.origin(), start);
}

TEST_F(Snapping, AlongAnAxisTheOriginMovesOnlyOnTheAxis)
{
    Shape* other = target();
    selectedCubeAt(Point3D(0.0f, 0.0f, 0.0f));
    Vertex* v = other->vertices[6];
    fillBuffer(SelectionBuffer::Vertices, other, 6);
    tools.snapToComponent(400, 300, Point3D(0, 2, 0));
    expectAt(frame.origin(), Point3D(0.0f, v->y, 0.0f));
}

// ---- The grid

TEST_F(Snapping, EachCoordinateSnapsToTheNearerPlaneWithinFivePixels)
{
    // Five pixels at the origin's depth, in world units.
    selectedCubeAt(Point3D(0, 0, 0));
    const float tolerance = view()->pixelsToWorldLength(5, Point3D(0, 0, 0));
    ASSERT_GT(tolerance, 0.01f);
    const float in = tolerance * 0.5f, out = tolerance * 2.0f;
    struct Case {
        Point3D origin, snapped;
    };
    const Case cases[] = {
        // x snaps down, y stays beyond the tolerance, z snaps up.
        {Point3D(1.0f + in, 2.0f + out, 3.0f - in), Point3D(1.0f, 2.0f + out, 3.0f)},
        // Below zero the planes are the truncation toward zero and one spacing further out.
        {Point3D(-1.0f + in, -in, -2.0f - in), Point3D(-1.0f, 0.0f, -2.0f)},
        // Exactly 0 uses the planes 0 and -d.
        {Point3D(0.0f, 0.0f, 1.0f - in), Point3D(0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        frame.setOrigin(c.origin);
        frame.captureStart();
        tools.snapToGrid(Point3D(0, 0, 0));
        expectAt(frame.origin(), c.snapped);
    }
}

TEST_F(Snapping, AConstrainedDragTakesTheNearestPlaneItsLineMeets)
{
    selectedCubeAt(Point3D(0, 0, 0));
    const float tolerance = view()->pixelsToWorldLength(5, Point3D(1, 1, 0));
    const float a = tolerance * 0.2f, b = tolerance * 0.4f;
    // Along x only x planes are met.
    frame.setOrigin(Point3D(1.0f + a, 1.0f + a, 0.5f));
    frame.captureStart();
    tools.snapToGrid(Point3D(3, 0, 0));
    expectAt(frame.origin(), Point3D(1.0f, 1.0f + a, 0.5f));
    // Diagonally the nearer crossing wins, and the origin stays on the line.
    frame.setOrigin(Point3D(1.0f + a, 1.0f + b, 0.5f));
    frame.captureStart();
    tools.snapToGrid(Point3D(1, 1, 0));
    expectAt(frame.origin(), Point3D(1.0f, 1.0f + b - a, 0.5f));
    // Nothing within reach: nothing moves.
    frame.setOrigin(Point3D(1.5f, 1.5f, 0.5f));
    frame.captureStart();
    tools.snapToGrid(Point3D(1, 0, 0));
    expectAt(frame.origin(), Point3D(1.5f, 1.5f, 0.5f));
}

TEST_F(Snapping, ASpacingThatIsNoPositiveNumberSnapsNothing)
{
    selectedCubeAt(Point3D(0, 0, 0));
    for (float spacing : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        WorkGrid::universalSpacing = spacing;
        frame.setOrigin(Point3D(0.001f, 0.0f, 0.0f));
        frame.captureStart();
        tools.snapToGrid(Point3D(0, 0, 0));
        tools.snapToGrid(Point3D(1, 0, 0));
        expectAt(frame.origin(), Point3D(0.001f, 0.0f, 0.0f), 0.0f);
    }
}

// ---- Surfaces

class SurfaceSnapping : public Snapping {
protected:
    // A face in the plane z = -1 seen through the whole picture.
    Shape* floor = nullptr;

    void SetUp() override
    {
        floor = new Shape;
        Vertex* a = addVertex(*floor, -5.0f, -5.0f, -1.0f);
        Vertex* b = addVertex(*floor, 5.0f, -5.0f, -1.0f);
        Vertex* c = addVertex(*floor, 5.0f, 5.0f, -1.0f);
        Vertex* d = addVertex(*floor, -5.0f, 5.0f, -1.0f);
        addFace(*floor, {a, b, c, d});
        floor->finishTopology();
        scene.objects.addShape(floor);
        fillBuffer(SelectionBuffer::Faces, floor, 0);
    }
};

TEST_F(SurfaceSnapping, APointMovesAlongItsViewRayOntoThePlane)
{
    Vertex* point = addVertex(*scene.addCube(), 0.3f, 0.2f, 2.0f);
    point->normal.set(0.0f, 0.0f, 1.0f);
    const Point3D screen = view()->worldToScreen(*point);
    tools.snapPointToSurface(point);
    EXPECT_NEAR(point->z, -1.0f, 1e-4f);
    // Seen from the eye it stays where it was (within the pixel it was truncated to).
    const Point3D after = view()->worldToScreen(*point);
    EXPECT_NEAR(after.x, screen.x, 1.0f);
    EXPECT_NEAR(after.y, screen.y, 1.0f);
    EXPECT_EQ(point->normal.x, 0.0f);
    EXPECT_EQ(point->normal.z, 0.0f);
}

TEST_F(SurfaceSnapping, NoFaceOrAFaceWithoutAPlaneMovesNothing)
{
    Shape* holder = scene.addCube();
    Vertex* point = addVertex(*holder, 0.3f, 0.2f, 2.0f);
    // A vertex under the point: not a surface.
    fillBuffer(SelectionBuffer::Vertices, floor, 0);
    tools.snapPointToSurface(point);
    EXPECT_EQ(point->z, 2.0f);

    // Two corners, and three corners in a line.
    Shape* flat = new Shape;
    Vertex* a = addVertex(*flat, 0, 0, -1);
    Vertex* b = addVertex(*flat, 1, 0, -1);
    Vertex* c = addVertex(*flat, 2, 0, -1);
    Vertex* d = addVertex(*flat, 1, 1, -1);
    addFace(*flat, {a, b});
    addFace(*flat, {a, b, c, d});
    scene.objects.addShape(flat);
    for (int index : {0, 1}) {
        fillBuffer(SelectionBuffer::Faces, flat, index);
        tools.snapPointToSurface(point);
        EXPECT_EQ(point->z, 2.0f) << index;
        tools.snapToSurfaceUnderCursor(400, 300);
        EXPECT_EQ(frame.origin().z, 0.0f) << index;
    }
}

TEST_F(SurfaceSnapping, TheFrameSnapsOntoTheSurfaceUnderTheCursor)
{
    tools.snapToSurfaceUnderCursor(400, 300);
    const Point3D ray = view()->unproject(400, 300, 0.0f);
    EXPECT_NEAR(frame.origin().z, -1.0f, 1e-4f);
    EXPECT_NEAR(frame.origin().x, ray.x, 0.01f);
}

TEST_F(SurfaceSnapping, ToolPointsSnapOnlyWithSurfaceStyleAndATargetTool)
{
    Vertex* point = addVertex(*scene.addCube(), 0.3f, 0.2f, 2.0f);
    RecordingTool* placing = tool("A");
    placing->snapPoints = {point};
    for (int style : {0, 1, 2}) {
        SceneToolManager::snappingStyle = style;
        placing->usesTargets = true;
        tools.snapToolPointsToSurface(placing);
    }
    SceneToolManager::snappingStyle = 3;
    placing->usesTargets = false;
    tools.snapToolPointsToSurface(placing);
    tools.snapToolPointsToSurface(nullptr);
    EXPECT_EQ(point->z, 2.0f);
    placing->usesTargets = true;
    tools.snapToolPointsToSurface(placing);
    EXPECT_NEAR(point->z, -1.0f, 1e-4f);
}

// ---- Turning an axis

TEST_F(Snapping, AHeldEdgeSnapFlipsTheAxisAtTheFifteenthEvent)
{
    Shape* other = target();
    selectedCubeAt(Point3D(0, 0, 0));
    Edge* e = other->edges[0];
    const Point3D forward = (*e->end1 - *e->end2).normalized();
    fillBuffer(SelectionBuffer::Edges, other, 0);
    for (int event = 1; event <= 31; event++) {
        frame.captureStart();
        tools.snapRotationToEdge(400, 300, 0);
        const bool flipped = event >= 15 && event <= 29;
        SCOPED_TRACE(event);
        expectAt(frame.xAxis(), flipped ? -forward : forward, 1e-4f);
        EXPECT_EQ(tools.snapHighlightElement, e);
    }
    // Any other element starts the count again.
    fillBuffer(SelectionBuffer::Vertices, other, 2);
    frame.captureStart();
    tools.snapRotationToEdge(400, 300, 1);
    EXPECT_EQ(tools.edgeRotationSnapCount, 0);
    expectAt(frame.yAxis(), (*other->vertices[2] - frame.origin()).normalized(), 1e-4f);
}

} // namespace
