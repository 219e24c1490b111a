// Where the brush outline saves the pixels beneath it, and its fallback without a
// readable front buffer.
#include "Tools/BrushCursor.h"

#include "SculptScene.h"

#include <gtest/gtest.h>

namespace {

TEST(BrushCursor, SavedSquareStartsInsideTheWindowOnWholeEights)
{
    struct Case {
        int x, y, diameter;
        int savedX, savedY, side;
    };
    const Case cases[] = {
        {5, 7, 100, 0, 0, 128},        // near the lower left corner: from (0, 0); 120 gains a full 8
        {300, 200, 101, 240, 140, 128}, // 121 rounds up to 128
        {300, 200, 1000, 0, 0, 1000},   // never more than 1000
        {600, 500, 20, 580, 480, 48},
    };
    for (const Case& c : cases) {
        BrushCursor cursor;
        cursor.placeSquare(c.x, c.y, c.diameter, 800, 600);
        EXPECT_EQ(c.savedX, cursor.savedX) << c.diameter;
        EXPECT_EQ(c.savedY, cursor.savedY) << c.diameter;
        EXPECT_EQ(c.side, cursor.savedWidth) << c.diameter;
        EXPECT_EQ(c.side, cursor.savedHeight) << c.diameter;
    }
    BrushCursor cursor;
    EXPECT_EQ(500, cursor.maxRadius());
}

TEST(BrushCursor, WithoutAFrontBufferItAsksForARepaint)
{
    BrushCursor cursor;
    cursor.drawsIntoFrontBuffer = false;
    cursor.draw(100, 100, 700, GrowString(""), 800, 600);
    EXPECT_TRUE(cursor.repaintRequested);
    cursor.forget(true);
    EXPECT_EQ(-1, cursor.savedX);
    EXPECT_EQ(-1, cursor.savedWidth);
}

// The fast redraw shares the outline's overlay: without a front buffer it draws nothing
// and the tool asks for a full frame instead, the request not left pending on the overlay.
TEST(BrushCursor, FastRedrawWithoutAFrontBufferAsksTheToolForAFrame)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    ASSERT_FALSE(s.tool->cursor.drawsIntoFrontBuffer);
    GrowArray<Face*> faces;
    faces.append(s.mesh()->faces[0]);
    s.tool->needsRedraw = false;
    s.tool->redrawFaces(faces, s.view());
    EXPECT_TRUE(s.tool->needsRedraw);
    EXPECT_FALSE(s.tool->cursor.repaintRequested);
    // No faces: nothing to draw and nothing asked.
    s.tool->needsRedraw = false;
    s.tool->redrawFaces(GrowArray<Face*>(), s.view());
    EXPECT_FALSE(s.tool->needsRedraw);
}

} // namespace
