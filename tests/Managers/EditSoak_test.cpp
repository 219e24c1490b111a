// The random edit and undo soak (tests/support/EditSoak.h) over a fixed set of seeds, each
// run in a child process so that a crash is reported and shrunk like a failed check, and
// the shortest failing sequences it has found, each kept as a test of its own.
#include "support/EditSoak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The seeds run on every test run; TARN_SOAK_STEPS sets a longer run by hand, and
// TARN_SOAK_FIRST_SEED moves the window of seeds (1 unless set).
constexpr int soakSeeds = 20;
constexpr int soakSteps = 150;

// What the soak does not draw yet, because it still breaks a scene or its history (each is a
// known fault, listed with its shortest sequence in the closing note of the soak's issue):
// - every UV view and UV command, Duplicate and Paste: making a texture shape (the upkeep
//   after them) marks its borders as seams of the source without an undo step;
// - Orient Selection To World and Flatten: redo after undo gives other positions;
// - Bevel (its undo keeps dragged UVs), Shell and Slide;
// - the Create commands (a cylinder's undo and redo leaves a second object);
// - the subdivision commands and Break: recycled vertices read by the level upkeep and by
//   the move record's undo after Refine Control Mesh;
// - the symmetry commands: recycled faces read while copying symmetry partners to the levels.
const int notYet[] = {260, 261, 262, 248, 249, 257, 258, 266, 267, 268, 269, 276, 277, 278, 279, 280, 281,
                      282, 285, 286, 287, 288, 289, 290, 291, 292, 294, 62,  1,   78,  187, 39,  66,  242,
                      108, 105, 107, 109, 104, 103, 47,  48,  50,  88,  100, 223, 40,  259, 163};

SoakMenu soakMenu()
{
    SoakMenu menu = fullSoakMenu();
    auto left = [](std::vector<int>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](int id) { return std::find(std::begin(notYet), std::end(notYet), id) != std::end(notYet); }),
                   list.end());
    };
    left(menu.commands);
    left(menu.valueTools);
    menu.uvSelections = false;
    return menu;
}

int firstSeed()
{
    const char* text = std::getenv("TARN_SOAK_FIRST_SEED");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1;
}

int stepsPerSeed()
{
    const char* text = std::getenv("TARN_SOAK_STEPS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : soakSteps;
}

class EditSoak : public ::testing::TestWithParam<int> {};

TEST_P(EditSoak, RandomEditsUndosAndRedosKeepEveryMeshSoundAndEveryDepthRestorable)
{
    const int seed = GetParam();
    const int primitive = seed % soakPrimitiveCount;
    const std::vector<SoakStep> steps = randomSoakSteps(uint64_t(seed), stepsPerSeed(), soakMenu());
    const SoakFault fault = runSoakIsolated(primitive, steps, false);
    if (!fault.found())
        return;
    const std::vector<SoakStep> shortest = shrinkSoak(primitive, steps, 90.0);
    const SoakFault again = runSoakIsolated(primitive, shortest, true);
    FAIL() << "seed " << seed << ": after step " << fault.step << ": " << fault.what << "\nshrunk ("
           << again.what << ") " << describeSoak(primitive, shortest);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditSoak, ::testing::Range(firstSeed(), firstSeed() + soakSeeds));

// ---- Sequences the soak found, from its shrunk step lists

struct FoundCase {
    const char* what;
    int primitive;
    std::vector<SoakStep> steps;
};

class EditSoakFound : public ::testing::TestWithParam<FoundCase> {};

TEST_P(EditSoakFound, RunsClean)
{
    const FoundCase& c = GetParam();
    const SoakFault fault = runSoak(c.primitive, c.steps);
    EXPECT_FALSE(fault.found()) << c.what << ": after step " << fault.step << ": " << fault.what;
}

const FoundCase foundCases[] = {
    {"UV 3D view, then Toggle Current Subdivision", 0, {{SoakCommand, 261, 0}, {SoakCommand, 100, 0}}},
    {"Mirror Geometry, Undo, Triangulate", 1,
     {{SoakSelect, 3, 3824198393}, {SoakCommand, 67, 0}, {SoakUndo, 1, 0}, {SoakCommand, 46, 0}}},
    {"Mirror Geometry, Undo, Extrude, a move, then undo and redo", 2,
     {{SoakSelect, 0, 3480979828}, {SoakCommand, 67, 0}, {SoakUndo, 1, 0}, {SoakSelect, 1, 3016034426},
      {SoakCommand, 16, 0}, {SoakCommand, 37, 0}, {SoakMoveDrag, 0, 2413465504}}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, EditSoakFound, ::testing::ValuesIn(foundCases));

} // namespace
