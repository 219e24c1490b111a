// Sequences of the edit and undo soak (tests/support/EditSoak.h) that broke subdivision
// levels or symmetry partners: recycled elements read by the level upkeep, level meshes
// with doubled edges or missing boundary bits, and undo records that missed what a
// symmetric edit moved. Each runs in a child process, so a sanitizer report fails the
// case instead of ending the test program.
#include "support/EditSoak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    {"Delete vertices of a subdivided cube", Cube, {{SoakCommand, 47, 0}, {SoakSelect, 0, 3041712678}, {SoakCommand, 10, 0}}},
    {"Spin Edges on a cube", Cube, {{SoakCommand, 47, 0}, {SoakSelect, 1, 3428989595}, {SoakCommand, 143, 0}}},
    {"Mirror Geometry after moves, creases and an undone Subdivide", Sphere,
     {{SoakSelect, 0, 4217056731}, {SoakMoveDrag, 0, 720599940}, {SoakCommand, 18, 0}, {SoakCommand, 63, 0},
      {SoakMoveDrag, 0, 698471688}, {SoakCommand, 47, 0}, {SoakUndo, 1, 0}, {SoakCommand, 67, 0}}},
    {"Toggle Current Subdivision, Shell, then Mirror Geometry", Sphere,
     {{SoakSelect, 0, 2382856770}, {SoakMoveDrag, 0, 1654373808}, {SoakCommand, 100, 0}, {SoakValueTool, 66, 1213838181},
      {SoakCommand, 67, 0}}},
    {"Restore Symmetry on a sphere never set up, then undo", Sphere, {{SoakSelect, 0, 759309877}, {SoakCommand, 163, 0}}},
    {"Break on a mirrored, refined cube, then Triangulate and Break into pieces", Cube,
     {{SoakCommand, 259, 0}, {SoakCommand, 47, 0}, {SoakCommand, 48, 0}, {SoakSelect, 0, 2153038259},
      {SoakCommand, 20, 0}, {SoakCommand, 223, 0}, {SoakSelect, 3, 3589736710}, {SoakCommand, 46, 0},
      {SoakCommand, 223, 0}}},
    {"Merge vertices of a subdivided holed quad", HoledQuad,
     {{SoakCommand, 47, 0}, {SoakSelect, 0, 3428989595}, {SoakCommand, 73, 0}}},
    {"Delete vertices of a subdivided cube down to a ring with no outer corners, undo and redo", Cube,
     {{SoakCommand, 47, 0}, {SoakSelect, 0, 1013904226}, {SoakCommand, 10, 0}}},
    {"Break, drags, Calculate Symmetry, Shell and Deletes on the subdivided symmetric grid", SymmetricGrid,
     {{SoakSelect, 1, 3059816479}, {SoakCommand, 47, 0}, {SoakCommand, 223, 0}, {SoakValueTool, 205, 227596732},
      {SoakSelect, 1, 3203066841}, {SoakCommand, 40, 0}, {SoakValueTool, 66, 3309005468}, {SoakSelect, 1, 2353239862},
      {SoakCommand, 10, 0}, {SoakSelect, 0, 920522718}, {SoakCommand, 10, 0}}},
    {"Toggle Current Subdivision, Unsubdivide, select the cube, Clear Higher Subdivision, then a move drag", Cube,
     {{SoakCommand, 100, 0}, {SoakCommand, 50, 0}, {SoakSelect, 3, 1008559389}, {SoakCommand, 88, 0},
      {SoakMoveDrag, 2, 55382294}}},
    // Level seed 206.
    {"Break edges of a sphere, then Mirror Geometry", Sphere,
     {{SoakSelect, 1, 555912651}, {SoakCommand, 223, 3956691847}, {SoakCommand, 67, 992867972}}},
    // Level seeds 237, 154 and 17: a vertex dissolved between two edges that both led to
    // one neighbour left an edge from that neighbour to itself, doubled at level 1.
    {"Delete three parallel edges of a subdivided cube", Cube,
     {{SoakCommand, 47, 0}, {SoakSelect, 1, 2373925733}, {SoakCommand, 10, 0}}},
    {"Delete vertices of triangles broken off the subdivided symmetric grid", SymmetricGrid,
     {{SoakSelect, 0, 3650920116}, {SoakCommand, 46, 0}, {SoakSelect, 2, 1456574242}, {SoakCommand, 223, 0},
      {SoakCommand, 47, 0}, {SoakSelect, 0, 1440041063}, {SoakCommand, 10, 0}}},
    {"Delete everything of a mirrored, broken sphere shown subdivided", Sphere,
     {{SoakSelect, 3, 2142010244}, {SoakCommand, 100, 0}, {SoakCommand, 67, 0}, {SoakSelect, 0, 3887667143},
      {SoakCommand, 223, 0}, {SoakSelect, 1, 1300305999}, {SoakCommand, 56, 0}, {SoakCommand, 14, 0},
      {SoakCommand, 10, 0}}},
    // Level seeds 42 and 50: symmetry switched on again after a delete made with it off
    // kept links to what the delete took, and Triangulate mirrored onto them.
    {"Symmetry on, off, Delete faces, on again, Triangulate", Cube,
     {{SoakCommand, 259, 0}, {SoakCommand, 259, 0}, {SoakSelect, 2, 223045190}, {SoakCommand, 10, 0},
      {SoakCommand, 259, 0}, {SoakCommand, 46, 0}}},
    {"Calculate Symmetry, off, Delete vertices, on again, Triangulate", Sphere,
     {{SoakSelect, 2, 3410519909}, {SoakCommand, 40, 0}, {SoakCommand, 259, 0}, {SoakSelect, 0, 1131644773},
      {SoakCommand, 10, 0}, {SoakCommand, 259, 0}, {SoakCommand, 46, 0}}},
    // Level seed 190: the move frame of a displaced object held level vertices that the
    // level update after Triangulate had recycled.
    {"Move, Subdivide, Restore Symmetry, Triangulate, then a move of the object", SymmetricGrid,
     {{SoakSelect, 3, 3505260857}, {SoakMoveDrag, 0, 2486167934}, {SoakCommand, 47, 0}, {SoakCommand, 163, 0},
      {SoakCommand, 46, 0}, {SoakMoveDrag, 0, 3096875603}}},
    // Level seed 248: Mirror Geometry closed a face across the plane along an edge of it
    // that lay on the plane between kept corners, so the face held that edge twice.
    {"Shell, Calculate Symmetry, Cut, Reverse Normals, Spin Edge, Shell, Toggle Current Subdivision, "
     "Mirror Geometry",
     Sphere,
     {{SoakValueTool, 66, 1153135159}, {SoakSelect, 2, 281991312}, {SoakCommand, 16, 0}, {SoakUndo, 1, 0},
      {SoakCommand, 40, 0}, {SoakCommand, 178, 0}, {SoakSelect, 2, 1539918133}, {SoakCommand, 76, 0},
      {SoakSelect, 1, 1070232981}, {SoakCommand, 143, 0}, {SoakValueTool, 66, 3502021765}, {SoakCommand, 100, 0},
      {SoakCommand, 67, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Found, SoakLevels, ::testing::ValuesIn(levelCases));

// ---- A longer run by hand over subdivided and symmetric starts

// TARN_SOAK_LEVEL_SEEDS=n runs n seeds (from TARN_SOAK_FIRST_SEED, 1 unless set) of
// TARN_SOAK_STEPS steps (400 unless set), each on a cube, the symmetric grid or the sphere,
// every other one subdivided first, with the level and symmetry commands in the menu and
// the UV side left out (its known faults would stop most runs first); a failing seed is
// shrunk for TARN_SOAK_SHRINK_SECONDS (60 unless set). Skipped when unset.
int fromEnvironment(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : otherwise;
}

TEST(SoakLevelsByHand, LevelAndSymmetryHeavySeeds)
{
    const int seeds = fromEnvironment("TARN_SOAK_LEVEL_SEEDS", 0);
    if (seeds == 0)
        GTEST_SKIP() << "set TARN_SOAK_LEVEL_SEEDS to run";
    const int first = fromEnvironment("TARN_SOAK_FIRST_SEED", 1);
    const int steps = fromEnvironment("TARN_SOAK_STEPS", 400);
    // UV views and commands, Duplicate and Paste (they make texture shapes), the Create
    // commands, Orient Selection To World, Flatten, Bevel and Slide: faults of the UV and
    // undo side, listed with the soak's issue.
    const int left[] = {260, 261, 262, 248, 249, 257, 258, 266, 267, 268, 269, 276, 277, 278, 279, 280, 281, 282,
                        285, 286, 287, 288, 289, 290, 291, 292, 294, 30,  62,  1,   78,  187, 39,  242, 108, 105,
                        107, 109, 104, 103};
    SoakMenu menu = fullSoakMenu();
    for (std::vector<int>* list : {&menu.commands, &menu.valueTools})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](int id) { return std::find(std::begin(left), std::end(left), id) != std::end(left); }),
                    list->end());
    menu.uvSelections = false;
    const int starts[] = {Cube, SymmetricGrid, Sphere};
    int failed = 0;
    for (int seed = first; seed < first + seeds; seed++) {
        const int primitive = starts[seed % 3];
        std::vector<SoakStep> list = randomSoakSteps(uint64_t(seed) + 7919, steps, menu);
        if (seed % 2 == 0)
            list.insert(list.begin(), SoakStep{SoakCommand, 47, 0});
        const SoakFault fault = runSoakIsolated(primitive, list, true);
        if (!fault.found())
            continue;
        failed++;
        const std::vector<SoakStep> shortest =
            shrinkSoak(primitive, list, double(fromEnvironment("TARN_SOAK_SHRINK_SECONDS", 60)));
        const SoakFault again = runSoakIsolated(primitive, shortest, true);
        ADD_FAILURE() << "seed " << seed << ": after step " << fault.step << ": " << fault.what << "\nshrunk ("
                      << again.what << ") " << describeSoak(primitive, shortest);
    }
    std::printf("%d of %d seeds x %d steps clean\n", seeds - failed, seeds, steps);
}

} // namespace
