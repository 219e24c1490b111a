// Drawing a UV layout: the island borders and the pinned vertices on top of the shape's
// own drawing, and what each selection mode leaves out.
#include "Shapes/TextureProxy.h"

#include "ShapeGL.h"
#include "UVFixtures.h"

#include <gtest/gtest.h>

namespace {

class TextureProxyDrawing : public ShapeGL {
protected:
    void SetUp() override
    {
        ShapeGL::SetUp();
        src = gridSource(2, 1);
        proxy = proxyOf(*src);
        // No wire overlay: every line drawn is a border.
        proxy->setMode(ModeShowWire, false);
        proxy->vertices.data[0]->setFlag2(VertexPinned, true);
    }

    template <class Draw>
    void countDrawn(Draw draw, int& points, int& lines)
    {
        const std::vector<FeedbackPrimitive> drawn = feedback(draw);
        points = countOf(drawn, GL_POINT_TOKEN);
        lines = countOf(drawn, GL_LINE_TOKEN);
    }

    ShapePtr src;
    ProxyPtr proxy;
};

TEST_F(TextureProxyDrawing, ObjectModeShowsBordersAndPinsOnlyWhileNotSelected)
{
    // Measured against the shape's own object-mode drawing of the same layout.
    int points = 0, lines = 0, shapePoints = 0, shapeLines = 0;
    countDrawn([&] { proxy->Shape::drawObjectMode(); }, shapePoints, shapeLines);
    countDrawn([&] { proxy->drawObjectMode(); }, points, lines);
    EXPECT_EQ(shapePoints + 1, points);
    EXPECT_EQ(shapeLines + 6, lines); // the outline of the 2 x 1 layout

    proxy->setSelected(true);
    countDrawn([&] { proxy->Shape::drawObjectMode(); }, shapePoints, shapeLines);
    countDrawn([&] { proxy->drawObjectMode(); }, points, lines);
    EXPECT_EQ(shapePoints, points);
    EXPECT_EQ(shapeLines, lines);
}

TEST_F(TextureProxyDrawing, PinsAndBordersSkipSelectedOnesOnlyInTheirOwnMode)
{
    int points = 0, lines = 0;
    proxy->vertices.data[0]->setSelected(true);
    for (Edge* e : proxy->edges)
        e->setSelected(true);
    countDrawn([&] { proxy->drawPins(true); }, points, lines);
    EXPECT_EQ(0, points);
    countDrawn([&] { proxy->drawPins(false); }, points, lines);
    EXPECT_EQ(1, points);
    countDrawn([&] { proxy->drawSeams(true); }, points, lines);
    EXPECT_EQ(0, lines);
    countDrawn([&] { proxy->drawSeams(false); }, points, lines);
    EXPECT_EQ(6, lines);

    proxy->setHidden(true);
    countDrawn([&] {
        proxy->drawPins(false);
        proxy->drawSeams(false);
    }, points, lines);
    EXPECT_EQ(0, points + lines);
}

} // namespace
