// The sculpting tool through the tool manager, without GL: a grid in front of the
// perspective view, faces found by projecting them. Strokes and their undo step, the press
// rules, the radius and strength drags, the wheel, the brush keys and the brush list.
#include "Base/Edge.h"
#include "Managers/UndoCommand.h"
#include "Managers/UndoManager.h"
#include "Shapes/DisplacementSnapshot.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/MeshInvariants.h"

#include "SculptScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Feeds presses, drags, wheel steps and keys straight to the tool of a fresh SculptScene in each
// test, at given pixels or ones got by projecting grid points, then reads back vertices, brush
// values and the undo count. A stroke runs press, drags, release, and its one undo entry is there
// after the release. Commands 68 and 69 dispatched to the scene undo and redo. Strokes on a plain
// grid move its own vertices, while strokes on a shown level go into displacement and leave the
// cage alone. The last test rebuilds the levels between a stroke and its undo, using the crease
// record and helper functions above it.
bool sameXYZ(const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(SculptingTool, PushRaisesTheCentreVertexByTheStepAndOneUndoRestoresIt)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    ASSERT_TRUE(s.toolOnStack());
    EXPECT_EQ(2, s.scene.selection.selectionMode);
    // The far corner (2, 2) lies about 2.83 from the centre, well outside this radius of 1.5, so
    // it serves as the vertex that must not move.
    s.useBrush(0, 1.5f);
    Vertex* centre = s.vertexAt(Point3D(0, 0, 0));
    Vertex* far = s.vertexAt(Point3D(2, 2, 0));
    const int before = s.undoCount();
    int x, y;
    // A point just off the vertex lies inside one face instead of on the corner that several faces
    // share. The offset is about 0.014, tiny beside the radius, and the tolerances below leave
    // room for it.
    s.pixelOf(Point3D(0.01f, 0.01f, 0), x, y);
    EXPECT_TRUE(s.tool->mousePress(x, y, 0, 0, 0, s.view()));
    // The press point is the stroke's first sample: 0.5 * 0.0025 along the normal.
    EXPECT_NEAR(0.00125f, centre->z, 2e-5f);
    // A drag that stays on the press pixel still counts as a sample: 0.00125 from the press plus
    // 0.00125 from this one gives 0.0025.
    EXPECT_TRUE(s.tool->mouseDrag(x, y, s.view()));
    EXPECT_NEAR(0.0025f, centre->z, 4e-5f);
    EXPECT_EQ(0.0f, far->z) << "beyond the radius nothing moves";
    s.tool->mouseRelease(x, y, s.view());
    // Two samples went into the stroke, yet the count rises by one: the whole stroke is a single
    // undo step.
    EXPECT_EQ(before + 1, s.undoCount());
    EXPECT_EQ("", checkMeshInvariants(*s.grid));
    // The undo is compared with exactly 0, without a tolerance, so the vertices must get their old
    // coordinates back and not merely come near them.
    s.scene.commands.commandDispatch(68, "", 0, 0, 0);
    for (Vertex* v : s.grid->vertices)
        EXPECT_EQ(0.0f, v->z);
}

TEST(SculptingTool, RightButtonPullsAgainstTheNormal)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    s.useBrush(0, 1.5f);
    // One drag at the press point with button 2. The press and the drag add up to 0.0025 as in the
    // push test, here with the sign turned.
    s.stroke(Point3D(0.01f, 0.01f, 0), Point3D(0.01f, 0.01f, 0), 1, 2);
    EXPECT_NEAR(-0.0025f, s.vertexAt(Point3D(0, 0, 0))->z, 4e-5f);
}

TEST(SculptingTool, LevelStrokeChangesDisplacementOnlyAndUndoZeroesIt)
{
    SculptScene s(4, 4, 1);
    s.scene.tools.toggleDisplacementTool();
    s.useBrush(0, 1.0f, 5.0f);
    // The checks below read displacement, so they mean something only if the sculpted mesh is a
    // level and not the cage.
    ASSERT_TRUE(s.mesh()->isLevelMesh());
    s.stroke(Point3D(-0.5f, 0.1f, 0), Point3D(0.5f, 0.1f, 0), 20);
    int displaced = 0;
    // A vertex may have no displacement at all, so the pointer is tested before its z.
    for (Vertex* v : s.mesh()->vertices)
        if (v->displacement && v->displacement->z > 0.0f) {
            displaced++;
            // A level vertex stands at the place its stencil gives plus its displacement. The cage
            // is flat, so the height seen here comes from the displacement.
            EXPECT_FLOAT_EQ(v->z, InnerShape::stencilPosition(*v).z + v->displacement->z);
        }
    // Guards against a loop that passes because the stroke touched nothing.
    EXPECT_GT(displaced, 3);
    for (Vertex* v : s.grid->vertices)
        EXPECT_EQ(0.0f, v->z) << "the cage stays";
    EXPECT_EQ("", checkMeshInvariants(*s.mesh()));
    s.scene.commands.commandDispatch(68, "", 0, 0, 0);
    for (Vertex* v : s.mesh()->vertices) {
        // After the undo a vertex may keep a displacement object, provided its z is zero. The
        // position has to be flat either way.
        if (v->displacement) {
            EXPECT_EQ(0.0f, v->displacement->z);
        }
        EXPECT_EQ(0.0f, v->z);
    }
}

TEST(SculptingTool, PressOffTheSurfaceIsNotHandledAndRecordsNothing)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    s.useBrush(0, 1.5f);
    const int before = s.undoCount();
    // Pixel (2, 2) is in the corner of the view, where the grid does not reach, so the press finds
    // no face and is left for others to handle.
    EXPECT_FALSE(s.tool->mousePress(2, 2, 0, 0, 0, s.view()));
    EXPECT_FALSE(s.tool->stroking);
    // A release without a stroke must be harmless: it comes after a refused press and may not
    // leave an empty undo step.
    s.tool->mouseRelease(2, 2, s.view());
    EXPECT_EQ(before, s.undoCount());
    // A right press with a modifier does nothing either.
    int x, y;
    s.pixelOf(Point3D(0, 0, 0), x, y);
    // This pixel does hit the surface, so it is button 2 together with modifier 4 that refuses the
    // press, not a missed pick.
    EXPECT_FALSE(s.tool->mousePress(x, y, 2, 4, 0, s.view()));
    EXPECT_FALSE(s.tool->stroking);
}

TEST(SculptingTool, ShiftLeftSmoothsWithoutChangingTheBrush)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    DisplacementBrush* brush = s.useBrush(0, 1.5f);
    int x, y;
    s.pixelOf(Point3D(0, 0, 0), x, y);
    EXPECT_TRUE(s.tool->mousePress(x, y, 0, 4, 0, s.view()));
    // Modifier 4 replaces the function for this stroke alone. The brush's own operation is not
    // consulted, and the same brush is still active after the release.
    EXPECT_EQ(&s.tool->smooth, s.tool->currentFunction);
    EXPECT_EQ(2, s.tool->strokeMode);
    s.tool->mouseRelease(x, y, s.view());
    EXPECT_EQ(brush, s.tool->activeBrush());
}

TEST(SculptingTool, MiddleDragChangesStrengthOrRadius)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    DisplacementBrush* brush = s.tool->activeBrush();
    // Known start values, since both drags below are measured from what the brush held at the
    // press.
    brush->setScreenRadius(50.0f);
    brush->setStrength(0.5f);
    EXPECT_TRUE(s.tool->mousePress(400, 300, 1, 0, 0, s.view()));
    s.tool->mouseDrag(400, 400, s.view()); // 100 pixels up (y counts upward)
    // Strength grows by 1.005 to the power of the pixels, less 1: 100 pixels give about 1.6467 -
    // 1, so 0.5 becomes about 1.1467. The radius stays as it was because the drag is vertical.
    EXPECT_NEAR(0.5 + std::pow(1.005, 100) - 1.0, brush->strength(), 1e-5);
    EXPECT_FLOAT_EQ(50.0f, brush->screenRadius(nullptr, nullptr));
    s.tool->mouseDrag(400, 0, s.view()); // far down: never below 0
    EXPECT_EQ(0.0f, brush->strength());
    s.tool->mouseRelease(400, 0, s.view());

    brush->setStrength(0.5f);
    s.tool->mousePress(400, 300, 1, 0, 0, s.view());
    // 30 pixels across against 5 up: the larger direction wins, so the radius becomes 50 + 30 = 80
    // and the strength keeps its value.
    s.tool->mouseDrag(430, 305, s.view());
    EXPECT_FLOAT_EQ(80.0f, brush->screenRadius(nullptr, nullptr));
    EXPECT_FLOAT_EQ(0.5f, brush->strength());
    // 1600 pixels to the right would make 1650, and the radius stops at its upper limit of 499.
    s.tool->mouseDrag(2000, 300, s.view());
    EXPECT_FLOAT_EQ(499.0f, brush->screenRadius(nullptr, nullptr));
    // 2400 pixels to the left would make the radius negative, so it stops at 1.
    s.tool->mouseDrag(-2000, 300, s.view());
    EXPECT_FLOAT_EQ(1.0f, brush->screenRadius(nullptr, nullptr));
    // The radius is worked out from the press point each time. Were the drags added up, going 2400
    // pixels back from the clamped 1 would end at 499 instead of 50.
    s.tool->mouseDrag(400, 300, s.view());
    EXPECT_FLOAT_EQ(50.0f, brush->screenRadius(nullptr, nullptr)) << "back at the press point";
    s.tool->mouseRelease(400, 300, s.view());
}

TEST(SculptingTool, WorldRadiusDragKeepsAPositiveRadius)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    DisplacementBrush* brush = s.useBrush(0, 0.5f);
    s.tool->mousePress(400, 300, 1, 0, 0, s.view());
    // 3400 pixels to the left, far more than a straight subtraction from 0.5 could survive. The
    // world radius must stay a finite number above zero.
    s.tool->mouseDrag(-3000, 300, s.view());
    EXPECT_GT(brush->worldRadius(nullptr, nullptr), 0.0f);
    EXPECT_TRUE(std::isfinite(brush->worldRadius(nullptr, nullptr)));
    s.tool->mouseRelease(-3000, 300, s.view());
}

TEST(SculptingTool, WheelScalesOnlyAScreenRadius)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    DisplacementBrush* brush = s.tool->activeBrush();
    brush->setScreenRadius(100.0f);
    // One wheel step multiplies a screen radius by 1.05, so 100 becomes 105.
    EXPECT_TRUE(s.tool->mouseWheel(1));
    EXPECT_FLOAT_EQ(105.0f, brush->screenRadius(nullptr, nullptr));
    // Setting a world radius takes the brush out of screen units. The wheel then reports the event
    // as not handled and leaves the 2.0 alone.
    brush->setWorldRadius(2.0f);
    EXPECT_FALSE(s.tool->mouseWheel(1));
    EXPECT_FLOAT_EQ(2.0f, brush->worldRadius(nullptr, nullptr));
}

TEST(SculptingTool, TapSwitchesForGoodHoldReturns)
{
    SculptScene s;
    DisplacementBrush* a = s.tool->activeBrush();
    auto* b = new DisplacementBrush;
    b->shortcutKey = 'B';
    // The list takes the brush over. The test does not delete it, unlike brushes that were taken
    // out with removeBrush.
    s.tool->addBrush(b);
    // One key event with the result it must give. The phases used are 1 for a press, 2 for an
    // auto-repeat, 3 for the release after a repeat and 4 for a plain release.
    struct Step {
        int phase;
        int modifier;
        bool handled;
        DisplacementBrush* active;
    };
    // Tap: press and plain release.
    const Step tap[] = {{1, 0, true, b}, {4, 0, true, b}};
    // No repeat comes between press and release, so the brush switched to on the press stays
    // active for good.
    for (const Step& step : tap) {
        EXPECT_EQ(step.handled, s.tool->keyEvent('B', step.modifier, step.phase, 0));
        EXPECT_EQ(step.active, s.tool->activeBrush());
    }
    // The tap left b active. A hold can only show its return if it starts from another brush.
    s.tool->setActiveBrush(a);
    // Hold: press, auto-repeat, the plain release, then the release of the repeat.
    const Step hold[] = {{1, 0, true, b}, {2, 0, true, b}, {4, 0, true, b}, {3, 0, true, a}};
    // The repeat turns the press into a hold. The plain release in the middle still keeps b, and
    // only phase 3 brings a back.
    for (const Step& step : hold) {
        EXPECT_EQ(step.handled, s.tool->keyEvent('B', step.modifier, step.phase, 0));
        EXPECT_EQ(step.active, s.tool->activeBrush());
    }
    EXPECT_FALSE(s.tool->keyEvent('B', 4, 1, 0)) << "a modifier";
    EXPECT_FALSE(s.tool->keyEvent('Q', 0, 1, 0)) << "no brush has the key";
}

TEST(SculptingTool, BrushListKeepsAnActiveBrush)
{
    SculptScene s;
    DisplacementBrush* first = s.tool->activeBrush();
    EXPECT_EQ(1, s.tool->brushList().count);
    EXPECT_FLOAT_EQ(100.0f, first->screenRadius(nullptr, nullptr));
    // Any key other than 0 will do: it shows that a duplicate starts without a shortcut, so two
    // brushes do not answer to one key.
    first->shortcutKey = 7;
    DisplacementBrush* copy = s.tool->duplicateBrush(first);
    EXPECT_EQ(first, s.tool->activeBrush());
    EXPECT_EQ(0, copy->shortcutKey);
    EXPECT_FALSE(copy->active);
    // The active brush leaves the list, so the remaining one has to take its place.
    s.tool->removeBrush(first);
    EXPECT_EQ(copy, s.tool->activeBrush());
    // removeBrush only takes the brush out of the list; from then on it belongs to the caller.
    delete first;
    // The deleted brush must not be reached through this pointer when the next removal looks for a
    // brush to activate.
    s.tool->previousBrush = nullptr;
    s.tool->removeBrush(copy);
    delete copy;
    // With the list emptied, asking for the active brush gives a new default one with a radius of
    // 100 instead of null.
    DisplacementBrush* fallback = s.tool->activeBrush();
    EXPECT_STREQ("New Brush", fallback->name.cStr());
    EXPECT_FLOAT_EQ(100.0f, fallback->screenRadius(nullptr, nullptr));
    // An operation outside the list runs Push.
    fallback->setOperation(9);
    // Picks the function from the active brush's operation, which is why the operation is set
    // first.
    s.tool->selectFunction();
    EXPECT_EQ(&s.tool->push, s.tool->currentFunction);
}

TEST(SculptingTool, NothingToSculptEndsAtOnce)
{
    SculptScene s;
    s.grid->setFlag(GeomHidden, true);
    // Mode 0 is set before the toggle because a running tool switches to mode 2. Finding 0
    // afterwards shows that ending at once left no trace.
    s.scene.selection.setSelectionMode(0);
    s.scene.tools.toggleDisplacementTool();
    EXPECT_FALSE(s.toolOnStack());
    EXPECT_EQ(0, s.scene.selection.selectionMode);
}

TEST(SculptingTool, ToggleEndsAndTheViewTurnsAboutTheBrush)
{
    SculptScene s;
    s.scene.selection.setSelectionMode(0);
    // Command 250 is the toggle: the first dispatch starts the tool and the second, below, ends it
    // and brings selection mode 0 back.
    s.scene.commands.commandDispatch(250, "", 0, 0, 0);
    ASSERT_TRUE(s.toolOnStack());
    s.useBrush(0, 1.0f);
    s.stroke(Point3D(1.2f, 0.7f, 0), Point3D(1.2f, 0.7f, 0), 1);
    // The view turns about the last brushed point. The tolerance of 0.05 allows for the stroke
    // going through whole pixels.
    const Point3D c = s.scene.tools.navigationCenter();
    EXPECT_NEAR(1.2f, c.x, 0.05f);
    EXPECT_NEAR(0.7f, c.y, 0.05f);
    s.scene.commands.commandDispatch(250, "", 0, 0, 0);
    EXPECT_FALSE(s.toolOnStack());
    EXPECT_EQ(0, s.scene.selection.selectionMode);
}

TEST(SculptingTool, MoveBackToTheStartRestoresExactly)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    // Operation 5 grabs the region under the press and carries it along with the pointer.
    s.useBrush(5, 1.5f);
    GrowArray<Point3D> before;
    for (Vertex* v : s.grid->vertices)
        before.append(Point3D(*v));
    int x, y;
    s.pixelOf(Point3D(0.1f, 0.1f, 0), x, y);
    s.tool->mousePress(x, y, 0, 0, 0, s.view());
    s.tool->mouseDrag(x + 40, y + 10, s.view());
    bool moved = false;
    for (int i = 0; i < before.count; i++)
        moved = moved || !sameXYZ(*s.grid->vertices[i], before[i]);
    EXPECT_TRUE(moved);
    // Off the surface it goes on with the grabbed region.
    s.tool->mouseDrag(790, 590, s.view());
    // Exact equality is possible only if each drag starts again from the grabbed positions. Adding
    // up small steps would leave rounding errors after the detour.
    s.tool->mouseDrag(x, y, s.view());
    for (int i = 0; i < before.count; i++)
        EXPECT_TRUE(sameXYZ(*s.grid->vertices[i], before[i])) << i;
    s.tool->mouseRelease(x, y, s.view());
}

TEST(SculptingTool, ChangedDisplayLevelMakesThePickBufferStale)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    // Cleared by hand so the two calls below can be told apart: a command that changed nothing
    // keeps it false, a new display level sets it.
    s.tool->pickBufferStale = false;
    s.tool->commandExecuted(181, 0);
    EXPECT_FALSE(s.tool->pickBufferStale);
    s.grid->setDisplayLevel(1);
    s.tool->commandExecuted(181, 0);
    EXPECT_TRUE(s.tool->pickBufferStale);
    // A shape that left the scene is no longer sculpted.
    GrowArray<Shape*> gone;
    gone.append(s.grid);
    s.scene.objects.removeShapes(gone, false);
    s.tool->commandExecuted(181, 0);
    EXPECT_EQ(0, s.tool->sculptedShapes.count);
    // Puts the grid back, so the scene ends with the shape it was built with.
    s.scene.objects.addShape(s.grid);
}

// What a crease does to the levels, and its undo: the edge's sharpness flips and every
// level is built again (recycling every level vertex), the displacement carried over by
// base face.
// The levels built again (recycling every level vertex), the displacement carried over by
// base face.
void rebuildKeepingDisplacement(Shape* shape)
{
    // The capture has to come before the rebuild, because the level vertices that hold the
    // displacement are recycled by it.
    DisplacementSnapshot kept;
    kept.capture(shape);
    shape->levels.rebuildAll();
    shape->displayLevelMesh()->rebuildVertexFaceLists();
    kept.restore(nullptr);
    kept.clear();
}

// An undo entry whose constructor also performs the edit. Shape and edge are borrowed, so both
// must outlive the record.
class CreaseRecord : public UndoCommand {
public:
    CreaseRecord(Shape* s, Edge* e) : shape(s), edge(e) { flip(); }
    bool commit() override { return true; }
    bool undo() override
    {
        flip();
        return true;
    }
    // Flipping twice gives the first state again, so undo and redo are the same step.
    bool redo() override { return undo(); }

private:
    void flip()
    {
        // The sharpness changes first, since the levels are then built from it.
        edge->setCreased(!edge->isCreased());
        rebuildKeepingDisplacement(shape);
    }
    Shape* shape;
    Edge* edge;
};

// Copies the points instead of keeping vertex pointers, as a rebuild recycles those. Results can
// be compared index by index when the levels have the same edges' sharpness.
std::vector<Point3D> levelPositions(InnerShape* mesh)
{
    std::vector<Point3D> out;
    for (Vertex* v : mesh->vertices)
        out.push_back(Point3D(*v));
    return out;
}

// Sculpt, crease, undo, undo: the stroke's record finds its vertices again although the
// levels were rebuilt in between (three times: the crease, a rebuild by another edit, the
// crease's undo), so the surface comes back flat; redo, redo brings the stroke back exactly.
TEST(SculptingTool, StrokeUndoFindsItsLevelVerticesAfterTheLevelsWereRebuilt)
{
    SculptScene s(4, 4, 2);
    const std::vector<Point3D> flat = levelPositions(s.mesh());
    s.scene.tools.toggleDisplacementTool();
    s.useBrush(0, 1.2f, 5.0f);
    s.stroke(Point3D(-0.7f, 0.3f, 0), Point3D(0.6f, -0.2f, 0), 12);
    const std::vector<Point3D> sculpted = levelPositions(s.mesh());
    GrowArray<Vertex*> before;
    for (Vertex* v : s.mesh()->vertices)
        before.append(v);

    // Looks for an inner edge, one with two faces, whose ends both have x above 0.5. The last
    // match is used.
    Edge* far = nullptr;
    for (Edge* e : s.grid->edges)
        if (e->faces.count == 2 && e->end1->x > 0.5f && e->end2->x > 0.5f)
            far = e;
    ASSERT_NE(nullptr, far);
    // The constructor has already creased the edge, so the stack now holds the stroke with the
    // crease on top.
    s.scene.commands.addUndo(new CreaseRecord(s.grid, far));
    // The rebuild hands the recycled vertices out in another order: a record naming them by
    // pointer would now write into the wrong ones.
    int moved = 0;
    for (int i = 0; i < before.count && i < s.mesh()->vertices.count; i++)
        if (s.mesh()->vertices[i] != before[i])
            moved++;
    // Without a changed order, a record that kept plain pointers would pass too and the test would
    // prove nothing.
    EXPECT_GT(moved, 0);
    // Stands for a rebuild by some other edit and adds no undo entry, so the next two undos still
    // meet the crease and then the stroke.
    rebuildKeepingDisplacement(s.grid);

    s.scene.commands.commandDispatch(68, "", 0, 0, 0);
    s.scene.commands.commandDispatch(68, "", 0, 0, 0);
    EXPECT_FALSE(far->isCreased());
    const std::vector<Point3D> undone = levelPositions(s.mesh());
    ASSERT_EQ(flat.size(), undone.size());
    for (size_t i = 0; i < flat.size(); i++)
        EXPECT_NEAR(0.0f, undone[i].distanceTo(flat[i]), 1e-6f) << i;
    EXPECT_EQ("", checkMeshInvariants(*s.mesh()));

    // Redo runs the other way round: first the stroke, then the crease.
    s.scene.commands.commandDispatch(69, "", 0, 0, 0);
    s.scene.commands.commandDispatch(69, "", 0, 0, 0);
    EXPECT_TRUE(far->isCreased());
    // The crease is undone once more because the sculpted positions were taken with the edge still
    // smooth; a creased surface could not be compared with them.
    s.scene.commands.commandDispatch(68, "", 0, 0, 0);
    const std::vector<Point3D> redone = levelPositions(s.mesh());
    ASSERT_EQ(sculpted.size(), redone.size());
    for (size_t i = 0; i < sculpted.size(); i++)
        EXPECT_NEAR(0.0f, redone[i].distanceTo(sculpted[i]), 1e-5f) << i;
}

} // namespace
