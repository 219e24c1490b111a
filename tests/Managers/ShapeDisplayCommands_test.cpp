// The shape display commands through the dispatcher: which objects they reach, the mode
// bits and shading modes they set, and that they record nothing.
#include "Base/Group.h"

#include "support/EditCommandScene.h"

#include <gtest/gtest.h>

namespace {

// Joins the gtest fixture with the shared edit scene, so each test can add shapes, select them and
// run commands by id, where an empty string from run means success.
class ShapeDisplayCommands : public ::testing::Test, public EditCommandScene {};

} // namespace

TEST_F(ShapeDisplayCommands, WithNothingSelectedTheVisibleUnlockedObjectsChange)
{
    Shape* shown = add(makeCubeShape(), "Shown");
    Shape* hidden = add(makeCubeShape(Point3D(2, 0, 0)), "Hidden");
    Shape* locked = add(makeCubeShape(Point3D(4, 0, 0)), "Locked");
    hidden->setHidden(true);
    locked->setMode(ModeLocked, true);
    // An empty selection is the precondition for the fallback to every object that is neither
    // hidden nor locked.
    selectObjects({});
    struct Case {
        int id;
        uint16_t bit;
        bool on;
    };
    const Case cases[] = {{82, ModeShowWire, true},      {83, ModeShowWire, false},
                          {89, ModeShowNormals, true},   {90, ModeShowNormals, false},
                          {136, ModeShowTextures, true}, {137, ModeShowTextures, false}};
    for (const Case& c : cases) {
        // Each shape starts at the opposite of the expected value: for 82 all three start with the
        // bit off, so only a shape the command reached can end with it on.
        for (Shape* s : {shown, hidden, locked})
            s->setMode(c.bit, !c.on);
        // Cleared per case, or the request left by the previous command would satisfy the check.
        scene.commands.redrawRequested = false;
        ASSERT_EQ(run(c.id), "") << c.id;
        EXPECT_EQ(shown->hasMode(c.bit), c.on) << c.id;
        EXPECT_EQ(hidden->hasMode(c.bit), !c.on) << c.id;
        EXPECT_EQ(locked->hasMode(c.bit), !c.on) << c.id;
        EXPECT_TRUE(scene.commands.redrawRequested) << c.id;
    }
    EXPECT_EQ(steps(), 0);
}

TEST_F(ShapeDisplayCommands, TheSelectedObjectsAloneChangeWhenThereAreAny)
{
    Shape* a = add(makeCubeShape(), "A");
    Shape* b = add(makeCubeShape(Point3D(2, 0, 0)), "B");
    a->setMode(ModeShowWire, false);
    b->setMode(ModeShowWire, false);
    // A is visible and unlocked too, so its bit staying off shows that a selection replaces the
    // fallback.
    selectObjects({b});
    ASSERT_EQ(run(82), "");
    EXPECT_FALSE(a->hasMode(ModeShowWire));
    EXPECT_TRUE(b->hasMode(ModeShowWire));
}

TEST_F(ShapeDisplayCommands, ShadingModesByIdAndUndoDoesNotTakeThemBack)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    const int cases[][2] = {{80, ShadingWireframe}, {219, ShadingSmooth}, {220, ShadingFast},
                            {183, ShadingGhosted},  {81, ShadingFlat}};
    for (const auto& c : cases) {
        scene.commands.sceneWasChanged = false;
        ASSERT_EQ(run(c[0]), "") << c[0];
        EXPECT_EQ(cube->shadingMode(), c[1]) << c[0];
        EXPECT_TRUE(scene.commands.sceneWasChanged) << c[0];
    }
    // Any other id is flat.
    scene.commands.setShadingMode(80);
    scene.commands.setShadingMode(12345);
    EXPECT_EQ(cube->shadingMode(), ShadingFlat);
    ASSERT_EQ(run(80), "");
    EXPECT_EQ(steps(), 0);
    // The cube went from flat to wireframe just before, so an undo that reverted shading would
    // show up as flat.
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cube->shadingMode(), ShadingWireframe);
}
