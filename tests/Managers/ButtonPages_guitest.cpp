// The button pages in the frame: the current page and the persistent ones are drawn over
// the viewports, other pages are not, nothing is while the buttons are hidden, and a
// pressed button shows its pressed look.
#include "Managers/SceneDisplayManager.h"

#include "Managers/OnScreenButtons.h"
#include "support/SceneFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

namespace {

const int W = 640, H = 480;

int redAt(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0];
}

// A 32 x 32 half-transparent white button (no image file) at a fixed anchor.
PageButton* makeButton(int anchor)
{
    PageButton* b = new PageButton(77, GrowString(""), 0, 0, 0, 0);
    b->setAnchor(anchor);
    return b;
}

class ButtonFrame : public ::testing::Test {
protected:
    QGLWidget widget;
    SceneFixture scene;
    SceneDisplayManager display;
    GrowArray<SceneManager*> none;
    PageButton* centre = nullptr;    // current page
    PageButton* topRight = nullptr;  // a persistent page
    PageButton* topLeft = nullptr;   // a page neither current nor persistent

    void SetUp() override
    {
        widget.resize(W, H);
        widget.show();
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        SceneDisplayManager::showButtons = true;
        scene.record.displayManager = &display;
        display.managers = &scene.record;
        display.resize(W, H);

        ButtonPage* main = new ButtonPage(GrowString("Main"));
        main->buttons.append(centre = makeButton(12));
        ButtonPage* always = new ButtonPage(GrowString("Always"));
        always->persistent = true;
        always->buttons.append(topRight = makeButton(7));
        ButtonPage* other = new ButtonPage(GrowString("Other"));
        other->buttons.append(topLeft = makeButton(4));
        display.addButtonPage(main);
        display.addButtonPage(always);
        display.addButtonPage(other);
        display.layoutButtonPages();
    }
    void TearDown() override
    {
        SceneDisplayManager::showButtons = true;
        display.clearButtonPages();
    }

    void draw() { display.drawViewports(none); }
};

TEST_F(ButtonFrame, CurrentAndPersistentPagesAreDrawn)
{
    draw();
    const int background = redAt(100, 100);
    // White at half alpha over the dark background.
    EXPECT_GT(redAt(centre->x + 16, centre->y + 16), background + 80);
    EXPECT_GT(redAt(topRight->x + 16, topRight->y + 16), background + 80);
    EXPECT_EQ(redAt(topLeft->x + 16, topLeft->y + 16), background) << "a page not shown is not drawn";
}

TEST_F(ButtonFrame, PressedButtonShowsItsPressedLook)
{
    draw();
    const int up = redAt(centre->x + 16, centre->y + 16);
    centre->press();
    draw();
    const int down = redAt(centre->x + 16, centre->y + 16);
    EXPECT_LT(down, up - 30);
    EXPECT_GT(down, redAt(100, 100));
}

TEST_F(ButtonFrame, HiddenButtonsAreNotDrawn)
{
    SceneDisplayManager::showButtons = false;
    draw();
    const int background = redAt(100, 100);
    EXPECT_EQ(redAt(centre->x + 16, centre->y + 16), background);
    EXPECT_EQ(redAt(topRight->x + 16, topRight->y + 16), background);
}

} // namespace
