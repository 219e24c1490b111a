// The shading cycle over the selection or, with none, over the visible unlocked objects:
// both directions run their full nine-state sequences, and an empty scene asks for nothing.
#include "Managers/SceneDisplayManager.h"

#include "Shapes/Shape.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using State = std::pair<int, bool>; // shading mode, wire overlay

State stateOf(const Shape* shape) { return {shape->shadingMode(), shape->hasMode(ModeShowWire)}; }

// Gives each test a fresh scene and display manager, joined only through the record. The tests
// write selectedObjects directly or leave it empty, which chooses between the two sources of
// shapes that cycleShading works on.
class ShadingCycle : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneDisplayManager dm;

    void SetUp() override
    {
        scene.record.displayManager = &dm;
        dm.managers = &scene.record;
    }
    void TearDown() override
    {
        dm.managers = nullptr;
        // The list is emptied before the scene, so it never refers to shapes that have been
        // cleared.
        scene.selection.selectedObjects.clear();
        scene.objects.clearScene();
    }
    static void setState(Shape* shape, State s)
    {
        shape->setShadingMode(s.first);
        shape->setMode(ModeShowWire, s.second);
    }
};

} // namespace

TEST_F(ShadingCycle, BothDirectionsRunTheirSequences)
{
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    scene.selection.selectedObjects.append(cube);
    // Both runs start from mode 0 without wire and return there on the ninth step. Forward turns
    // the wire on before moving to the next mode, reverse turns it off before moving down. Mode 4
    // comes up once in each: without wire going forward, with wire in reverse.
    const std::vector<State> forward = {{0, true}, {1, false}, {1, true}, {2, false}, {2, true},
                                        {3, false}, {3, true}, {4, false}, {0, false}};
    const std::vector<State> reverse = {{4, true}, {3, true}, {3, false}, {2, true}, {2, false},
                                        {1, true}, {1, false}, {0, true}, {0, false}};
    for (const auto& run : {std::make_pair(1, forward), std::make_pair(-1, reverse)}) {
        setState(cube, {0, false});
        for (size_t k = 0; k < run.second.size(); k++) {
            // Reset on each step, so every single change has to ask for its own redraw.
            dm.redrawRequested = false;
            dm.cycleShading(run.first);
            EXPECT_EQ(stateOf(cube), run.second[k]) << "direction " << run.first << " step " << k;
            EXPECT_TRUE(dm.redrawRequested);
        }
    }
    // From wireframe: forward gives flat without wire, reverse ghosted with wire.
    setState(cube, {4, true});
    // Each direction is now started from the mode 4 state that only the other one produces.
    dm.cycleShading(1);
    EXPECT_EQ(stateOf(cube), State(0, false));
    setState(cube, {4, false});
    dm.cycleShading(-1);
    EXPECT_EQ(stateOf(cube), State(3, true));
}

TEST_F(ShadingCycle, WithoutSelectionVisibleUnlockedObjectsFollowTheFirst)
{
    Shape* first = makeCubeShape();
    Shape* second = makeCubeShape(Point3D(3, 0, 0));
    Shape* hidden = makeCubeShape(Point3D(6, 0, 0));
    Shape* locked = makeCubeShape(Point3D(9, 0, 0));
    for (Shape* s : {first, second, hidden, locked})
        scene.objects.addShape(s);
    hidden->setHidden(true);
    locked->setMode(ModeLocked, true);
    setState(first, {2, false});
    // Stepping by its own state would take this shape to mode 0 with wire; ending at mode 2 with
    // wire shows that it copies the first shape's result.
    setState(second, {0, false});
    setState(hidden, {1, false});
    setState(locked, {1, false});
    dm.cycleShading(1);
    EXPECT_EQ(stateOf(first), State(2, true));
    EXPECT_EQ(stateOf(second), State(2, true));
    EXPECT_EQ(stateOf(hidden), State(1, false));
    EXPECT_EQ(stateOf(locked), State(1, false));
}

TEST_F(ShadingCycle, AnEmptySceneAsksForNoRedraw)
{
    dm.cycleShading(1);
    dm.cycleShading(-1);
    EXPECT_FALSE(dm.redrawRequested);
}
