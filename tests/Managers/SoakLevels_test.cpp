// Sequences of the edit and undo soak (tests/support/EditSoak.h) that broke subdivision
// levels or symmetry partners: recycled elements read by the level upkeep, level meshes
// with doubled edges or missing boundary bits, and undo records that missed what a
// symmetric edit moved. Each runs in a child process, so a sanitizer report fails the
// case instead of ending the test program.
#include "support/EditSoak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum Start { Cube = 0, HoledQuad = 1, Grid3x2 = 2, SymmetricGrid = 3, Sphere = 4 };

struct LevelCase {
    const char* what;
    int primitive;
    std::vector<SoakStep> steps;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.what; }

class SoakLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SoakLevels, RunsCleanWithEveryDepthRestorable)
{
    const LevelCase& c = GetParam();
    const SoakFault fault = runSoakIsolated(c.primitive, c.steps, false);
    EXPECT_FALSE(fault.found()) << c.what << ": after step " << fault.step << ": " << fault.what;
}

const LevelCase levelCases[] = {
    {"Break on a subdivided cube", Cube, {{SoakCommand, 47, 0}, {SoakSelect, 0, 1202523467}, {SoakCommand, 223, 0}}},
    {"Refine Control Mesh after a move on a subdivided holed quad, then undo all",
     HoledQuad,
     {{SoakCommand, 47, 0}, {SoakSelect, 3, 2087902221}, {SoakMoveDrag, 2, 2096364669}, {SoakCommand, 48, 0}}},
    {"Refine Control Mesh after paste, redo, a move, Duplicate and Invert Selection",
     Cube,
     {{SoakSelect, 1, 1727360685},
      {SoakCommand, 0, 0},
      {SoakCommand, 1, 0},
      {SoakCommand, 47, 0},
      {SoakRedo, 1, 0},
      {SoakMoveDrag, 0, 1143790097},
      {SoakCommand, 62, 0},
      {SoakCommand, 16, 0},
      {SoakCommand, 48, 0}}},
    {"Shell on a subdivided face with a hole", HoledQuad, {{SoakCommand, 47, 0}, {SoakValueTool, 66, 3618373791}}},
    {"Shell on a face with a hole, then Subdivide", HoledQuad, {{SoakValueTool, 66, 3618373791}, {SoakCommand, 47, 0}}},
    {"Toggle Current Subdivision, Extrude, Symmetry Mode Toggle, undo, Reverse Normals",
     Sphere,
     {{SoakCommand, 100, 0},
      {SoakSelect, 2, 1844474089},
      {SoakCommand, 37, 0},
      {SoakCommand, 259, 0},
      {SoakUndo, 1, 0},
      {SoakCommand, 76, 0}}},
    {"Smooth on a mirrored sphere, then undo",
     Sphere,
     {{SoakSelect, 1, 2932960092},
      {SoakCommand, 67, 0},
      {SoakCommand, 35, 0},
      {SoakCommand, 17, 0},
      {SoakCommand, 10, 0},
      {SoakUndo, 1, 0},
      {SoakCommand, 178, 0},
      {SoakSelect, 1, 2280220286},
      {SoakCommand, 243, 0},
      {SoakUndo, 1, 0}}},
    {"Spin Edges on the symmetric grid", SymmetricGrid, {{SoakSelect, 1, 605273427}, {SoakCommand, 143, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Found, SoakLevels, ::testing::ValuesIn(levelCases));

} // namespace
