// Selecting with the mouse, headless: clicks, the four operations, the drag styles and
// their click undo, clamping, multi mode and Tweak, on a scripted picker.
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

#include <climits>

namespace {

// Drives the selection manager with presses, drags and releases on a 3 by 3 grid, while a scripted
// picker stands in for the picking done on screen. Picker and manager point at each other, and the
// picker reports elements from its own shape list, which a test can empty or override with a
// scripted element. Tests follow the order press, select, drag, release, because drags measure
// from the press and the release ends the stroke. As the tests use them, modes 1 to 4 are edge,
// face, multi and object, and operations 1 to 4 are new, add, subtract and complement.
class MouseSelection : public ::testing::Test {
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
        // The mesh is checked before clearScene, while the grid is still part of the scene. A
        // selection operation that damaged the grid therefore fails whichever test ran it.
        EXPECT_EQ(checkMeshInvariants(*grid), "");
        scene.objects.clearScene();
    }

    // Window pixel of the centre of grid face (col, row).
    int fx(int col) const { return int(picker.offsetX + picker.scale * (col + 0.5f)); }
    int fy(int row) const { return int(picker.offsetY + picker.scale * (row + 0.5f)); }
    // Faces are stored row by row, three to a row, so face(2, 1) is faces[5].
    Face* face(int col, int row) const { return grid->faces[row * 3 + col]; }

    // Press and release share one pixel, so no drag takes place. The press comes before the
    // selection, as the drag tests also have it.
    void click(int x, int y, int operation, bool through = false)
    {
        sel.mousePress(x, y, 0, 0, 9010, false);
        sel.selectAtPoint(x, y, operation, through);
        sel.mouseRelease(x, y);
    }
    int selectedFaceCount() const
    {
        int n = 0;
        for (Face* f : grid->faces)
            n += f->isSelected();
        return n;
    }
};

} // namespace

TEST_F(MouseSelection, NewClickSelectsTheElementAloneAndOnEmptySpaceNothing)
{
    sel.setSelectionMode(2);
    face(0, 0)->setSelected(true);
    face(2, 2)->setSelected(true);
    // The flags were set on the faces directly, behind the manager's back, so it has to be told
    // before the click relies on its state.
    sel.notifySelectionChanged(true);

    click(fx(1), fy(1), 1);
    EXPECT_EQ(selectedFaceCount(), 1);
    EXPECT_TRUE(face(1, 1)->isSelected());
    EXPECT_TRUE(grid->isSelected());
    ASSERT_EQ(sel.selectedFaces.count, 1);

    // This pixel lies off the grid, so the new selection is empty, yet in face mode just the faces
    // are dropped.
    click(700, 500, 1);
    EXPECT_EQ(selectedFaceCount(), 0);
    EXPECT_EQ(sel.selectedObjects.count, 1) << "the object stays active";

    // In object mode a click on nothing deselects every object.
    sel.setSelectionMode(4);
    grid->setSelected(true);
    sel.notifySelectionChanged(true);
    click(700, 500, 1);
    EXPECT_FALSE(grid->isSelected());
}

TEST_F(MouseSelection, TheHighlightWinsOverTheBufferAndAMissLooksFivePixelsAround)
{
    sel.setSelectionMode(2);
    sel.highlightShape = grid;
    sel.highlightFace = face(2, 2);
    // The click lands on face (0, 0) while the highlight names (2, 2), so the result shows which
    // of the two was used.
    click(fx(0), fy(0), 1);
    EXPECT_TRUE(face(2, 2)->isSelected());
    EXPECT_FALSE(face(0, 0)->isSelected());
    EXPECT_EQ(picker.countOf("pickElements"), 0);
    EXPECT_EQ(sel.highlightFace, nullptr) << "the pick clears the highlight";

    // Nothing under the point: the nearest element within 5 pixels.
    picker.scriptNear = true;
    picker.nearElement = face(1, 0);
    picker.nearShape = grid;
    click(300, 300, 1);
    EXPECT_TRUE(face(1, 0)->isSelected());
    EXPECT_EQ(selectedFaceCount(), 1);
    // Stops the test here if no near pick was made, since calls.back() below needs a recorded
    // call.
    ASSERT_GE(picker.countOf("pickNear"), 1);
    EXPECT_EQ(picker.calls.back().radius, 5);
}

TEST_F(MouseSelection, AnAreaDragUndoesTheClickAt31PixelsAndALassoAt21Points)
{
    struct Case {
        int style;
        int dx, dy;
        int lassoSteps;
        bool undone;
    };
    // The drag length is the sum of both distances: (20, 11) gives 31 and undoes the click, while
    // (15, 15) gives 30 and keeps it. A straight-line distance would be about 23 for the former.
    // For the lasso, 20 drags keep the click and 21 undo it.
    const Case cases[] = {
        {0, 30, 0, 0, false}, {0, 20, 11, 0, true}, {0, 31, 0, 0, true}, {0, 15, 15, 0, false},
        {2, 0, 0, 20, false}, {2, 0, 0, 21, true},
    };
    sel.setSelectionMode(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.dx << "," << c.dy << " " << c.lassoSteps);
        sel.deselectAll();
        sel.dragSelectionStyle = c.style;
        // Nothing else lies under the drag: only the click's element matters.
        picker.shapes.clear();
        picker.scriptPoint = false;
        sel.mousePress(fx(1), fy(1), 0, 0, 9010, false);
        // The grid is visible to the picker just for the click and is taken away again before the
        // drag. A change to the face during the drag can then come from nothing but the undo.
        picker.shapes.append(grid);
        sel.selectAtPoint(fx(1), fy(1), 1, false);
        picker.shapes.clear();
        ASSERT_TRUE(face(1, 1)->isSelected());
        // The lasso path ends at most 20 + 2 = 22 pixels from the press, below the 30 allowed to
        // an area drag, so distance cannot be what undoes that click.
        if (c.style == 0) {
            sel.mouseDrag(fx(1) + c.dx, fy(1) + c.dy);
        } else {
            // The lasso's first drag adds the press point too.
            for (int i = 0; i < c.lassoSteps; i++)
                sel.mouseDrag(fx(1) + i, fy(1) + i % 3);
        }
        EXPECT_EQ(face(1, 1)->isSelected(), !c.undone);
        sel.mouseRelease(fx(1) + c.dx, fy(1) + c.dy);
        picker.shapes.append(grid);
    }
}

TEST_F(MouseSelection, AComplementStrokeFollowsWhereItStarts)
{
    sel.setSelectionMode(2);
    sel.dragSelectionStyle = 1;
    face(0, 0)->setSelected(true);
    face(1, 0)->setSelected(true);
    sel.notifySelectionChanged(true);

    // Started on a selected face: the press deselects it and the stroke subtracts.
    sel.mousePress(fx(0), fy(0), 0, 0, 9007, false);
    sel.selectAtPoint(fx(0), fy(0), 4, false);
    EXPECT_FALSE(face(0, 0)->isSelected());
    // The complement operation is settled by the first face: it was selected, so the whole stroke
    // becomes a subtraction instead of flipping face after face.
    EXPECT_EQ(sel.dragOperation, 3);
    sel.mouseDrag(fx(1), fy(0));
    EXPECT_FALSE(face(1, 0)->isSelected());
    sel.mouseRelease(fx(1), fy(0));

    // Started on an unselected face: the stroke adds.
    sel.mousePress(fx(0), fy(1), 0, 0, 9007, false);
    sel.selectAtPoint(fx(0), fy(1), 4, false);
    EXPECT_TRUE(face(0, 1)->isSelected());
    EXPECT_EQ(sel.dragOperation, 2);
    // One drag jumps from column 0 to column 2. The face between them must be selected too, so the
    // stroke covers the line between the points and not just its ends.
    sel.mouseDrag(fx(2), fy(1));
    EXPECT_TRUE(face(1, 1)->isSelected());
    EXPECT_TRUE(face(2, 1)->isSelected());
    sel.mouseRelease(fx(2), fy(1));
    EXPECT_EQ(sel.dragOperation, 0);
}

TEST_F(MouseSelection, MultiModeTakesItsKindFromTheClickAndComplementActsAsNew)
{
    for (int operation : {1, 4}) {
        SCOPED_TRACE(operation);
        // The click leaves the manager in edge mode, so both passes go through object mode before
        // they enter multi mode.
        sel.setSelectionMode(4);
        sel.setSelectionMode(3);
        ASSERT_EQ(sel.selectionMode, 3);
        Edge* edge = grid->edges[4];
        sel.highlightShape = grid;
        sel.highlightEdge = edge;
        // The pixel is irrelevant here, because the highlighted edge supplies the element.
        click(0, 0, operation);
        EXPECT_EQ(sel.selectionMode, 1);
        EXPECT_TRUE(edge->isSelected());
        ASSERT_EQ(sel.selectedEdges.count, 1);
        // Clears the edge for the second pass. Complement would be expected to deselect an edge
        // that was still selected, which would hide whether it acts as new.
        edge->setSelected(false);
    }
}

TEST_F(MouseSelection, SubtractingEveryFaceKeepsTheObjectActive)
{
    sel.setSelectionMode(2);
    sel.selectAll();
    ASSERT_EQ(selectedFaceCount(), 9);
    GrowArray<Geometry*> list;
    for (Face* f : grid->faces)
        list.append(f);
    // The list names the shape along with its faces. Subtracting must clear the faces but not
    // treat this entry as a request to deselect the object.
    list.append(grid);
    sel.applySubtractSelection(list);
    EXPECT_EQ(selectedFaceCount(), 0);
    ASSERT_EQ(sel.selectedObjects.count, 1);
    EXPECT_TRUE(grid->isSelected());

    // Complement flips an entry listed twice once.
    GrowArray<Geometry*> twice;
    twice.append(face(0, 0));
    twice.append(grid);
    twice.append(face(1, 0));
    twice.append(grid);
    sel.applyComplementSelection(twice);
    EXPECT_TRUE(face(0, 0)->isSelected());
    EXPECT_TRUE(face(1, 0)->isSelected());
    // The shape appears after each face in the list and still has to end up active.
    EXPECT_TRUE(grid->isSelected());
}

TEST_F(MouseSelection, HiddenAndLockedEntriesAreNeverSelected)
{
    sel.setSelectionMode(2);
    face(0, 0)->setHidden(true);
    face(1, 0)->setFlag2(GeomLocked, true);
    GrowArray<Geometry*> list;
    list.append(face(0, 0));
    list.append(face(1, 0));
    list.append(face(2, 0));
    sel.applyAddSelection(list);
    EXPECT_FALSE(face(0, 0)->isSelected());
    EXPECT_FALSE(face(1, 0)->isSelected());
    EXPECT_TRUE(face(2, 0)->isSelected());
    // The list is the same, but face (2, 0) is now selected and gets flipped off. The hidden and
    // the locked face are unselected, so a plain flip would turn them on and the count would not
    // be 0.
    sel.applyComplementSelection(list);
    EXPECT_EQ(selectedFaceCount(), 0);
}

TEST_F(MouseSelection, PressDragAndReleasePointsAreClampedToTheViewport)
{
    sel.setSelectionMode(2);
    sel.dragSelectionStyle = 0;
    // The bounds are left, top, right and bottom, so x is held to 10 to 400 and y to 20 to 300.
    picker.bounds[0] = 10;
    picker.bounds[1] = 20;
    picker.bounds[2] = 400;
    picker.bounds[3] = 300;
    // A press far off the view: the distance a drag measures from it must not overflow.
    sel.mousePress(INT_MIN, INT_MAX, 0, 0, 9010, false);
    EXPECT_EQ(sel.pressX, 10);
    EXPECT_EQ(sel.pressY, 300);
    sel.mouseRelease(INT_MAX, INT_MIN);
    EXPECT_EQ(sel.releaseX, 400);
    EXPECT_EQ(sel.releaseY, 20);
    sel.mousePress(50, 50, 0, 0, 9010, false);
    EXPECT_TRUE(sel.mouseDrag(-100, 5000));
    EXPECT_EQ(sel.dragX, 10);
    EXPECT_EQ(sel.dragY, 300);
    sel.dragSelectionStyle = 2;
    // Emptying the points makes the next drag count as the lasso's first. It stores the press
    // point (50, 50) and then the clamped drag, two numbers per point, which makes 4.
    sel.lassoPoints.clear();
    sel.mouseDrag(9999, -9999);
    ASSERT_EQ(sel.lassoPoints.count, 4);
    EXPECT_EQ(sel.lassoPoints[2], 400);
    EXPECT_EQ(sel.lassoPoints[3], 20);
}

TEST_F(MouseSelection, TheLassoSmoothsThePointBeforeTheNewest)
{
    sel.dragSelectionStyle = 2;
    sel.mousePress(100, 100, 0, 0, 9010, false);
    sel.mouseDrag(111, 100);
    sel.mouseDrag(110, 111);
    // Three points, two numbers each: the press and both drags. The newest stays exactly where the
    // mouse was.
    ASSERT_EQ(sel.lassoPoints.count, 6);
    EXPECT_EQ(sel.lassoPoints[4], 110);
    // The x is 111 / 2 + 97 / 2 = 55 + 48 = 103, where halving the sum 208 would give 104. The
    // point (111, 100) enters unsmoothed, so smoothing did not yet happen when the third point
    // arrived.
    sel.mouseDrag(97, 121);
    ASSERT_EQ(sel.lassoPoints.count, 8);
    // (110, 111) became the midpoint of (111, 100) and (97, 121), each half truncated.
    EXPECT_EQ(sel.lassoPoints[4], 55 + 48);
    EXPECT_EQ(sel.lassoPoints[5], 50 + 60);
}

TEST_F(MouseSelection, TweakSelectsForTheDragAndTheReleaseTakesItAway)
{
    sel.setSelectionMode(2);
    sel.mousePress(fx(1), fy(1), 0, 0, 9001, false);
    sel.tweak(fx(1), fy(1));
    EXPECT_TRUE(face(1, 1)->isSelected());
    EXPECT_TRUE(sel.tweaking);
    // The temporary selection is not a selection stroke, so no drag operation may be left running
    // that would pick up more faces.
    EXPECT_EQ(sel.dragOperation, 0);
    sel.mouseRelease(fx(1), fy(1));
    EXPECT_EQ(selectedFaceCount(), 0);
    EXPECT_FALSE(sel.tweaking);

    // With a selection, Tweak moves it and selects nothing new.
    face(0, 0)->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.tweak(fx(2), fy(2));
    // Because tweaking stays false, the release has no temporary selection to remove and the
    // user's own one survives.
    EXPECT_FALSE(sel.tweaking);
    EXPECT_FALSE(face(2, 2)->isSelected());
}

TEST_F(MouseSelection, HoverHighlightsOnlyTheModesKind)
{
    sel.setSelectionMode(2);
    picker.scriptNear = true;
    picker.nearShape = grid;
    picker.nearElement = face(1, 1);
    // The picker's answer is scripted, so the mouse position plays no part in what is found.
    sel.mouseMove(0, 0);
    EXPECT_EQ(sel.highlightFace, face(1, 1));
    EXPECT_TRUE(sel.redrawRequested);
    sel.redrawRequested = false;
    picker.nearElement = grid->edges[0];
    sel.mouseMove(0, 0);
    EXPECT_EQ(sel.highlightFace, face(1, 1)) << "an edge leaves a face highlight as it was";
    // Finding nothing clears the highlight, unlike finding an element of the wrong kind.
    picker.nearElement = nullptr;
    sel.mouseMove(0, 0);
    EXPECT_EQ(sel.highlightFace, nullptr);
    EXPECT_EQ(picker.calls.back().radius, SceneSelectionManager::highlightRadius);
}
