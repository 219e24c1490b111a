// The random edit and undo soak (tests/support/EditSoak.h) over a fixed set of seeds, each
// run in a child process so that a crash is reported and shrunk like a failed check, and
// the shortest failing sequences it has found, each kept as a test of its own.
#include "support/EditSoak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The seeds run on every test run; TARN_SOAK_STEPS sets a longer run by hand,
// TARN_SOAK_FIRST_SEED moves the window of seeds (1 unless set),
// TARN_SOAK_SHRINK_SECONDS gives a failing seed's shrinking more time (90 unless set), and
// TARN_SOAK_SAVE_EVERY=n saves the scene after every n-th step (never unless set).
constexpr int soakSeeds = 20;
constexpr int soakSteps = 150;

// Every command, value tool and selection of the menus is drawn.
SoakMenu soakMenu()
{
    SoakMenu menu = fullSoakMenu();
    // Selections in UV space are drawn; TARN_SOAK_UV=0 (by hand) leaves them out.
    const char* uv = std::getenv("TARN_SOAK_UV");
    menu.uvSelections = !(uv && std::atoi(uv) == 0);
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

int saveEvery()
{
    const char* text = std::getenv("TARN_SOAK_SAVE_EVERY");
    return text ? std::atoi(text) : 0;
}

class EditSoak : public ::testing::TestWithParam<int> {};

TEST_P(EditSoak, RandomEditsUndosAndRedosKeepEveryMeshSoundAndEveryDepthRestorable)
{
    const int seed = GetParam();
    const int primitive = seed % soakPrimitiveCount;
    const std::vector<SoakStep> steps =
        withSaveSteps(randomSoakSteps(uint64_t(seed), stepsPerSeed(), soakMenu()), saveEvery());
    const SoakFault fault = runSoakIsolated(primitive, steps, false);
    if (!fault.found())
        return;
    const char* shrinkText = std::getenv("TARN_SOAK_SHRINK_SECONDS");
    const double shrinkSeconds = shrinkText && std::atof(shrinkText) > 0 ? std::atof(shrinkText) : 90.0;
    const std::vector<SoakStep> shortest = shrinkSoak(primitive, steps, shrinkSeconds);
    const SoakFault again = runSoakIsolated(primitive, shortest, true);
    FAIL() << "seed " << seed << ": after step " << fault.step << ": " << fault.what << "\nshrunk ("
           << again.what << ") " << describeSoak(primitive, shortest);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditSoak, ::testing::Range(firstSeed(), firstSeed() + soakSeeds));

// A step list by hand, for shrinking and tracing a fault (TARN_SOAK_TRACE prints each step):
// TARN_SOAK_REPLAY="primitive;kind,a,b;kind,a,b;...", or "@file" holding such a list (a
// list of thousands of steps is longer than one environment string may be). Skipped when
// unset.
TEST(EditSoakReplay, StepsGivenByHand)
{
    const char* text = std::getenv("TARN_SOAK_REPLAY");
    if (!text)
        GTEST_SKIP() << "TARN_SOAK_REPLAY is not set";
    std::string list(text);
    if (!list.empty() && list[0] == '@') {
        std::ifstream file(list.substr(1));
        ASSERT_TRUE(file) << "cannot read " << list.substr(1);
        list.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<SoakStep> steps;
    const int primitive = std::atoi(list.c_str());
    size_t at = list.find(';');
    while (at != std::string::npos) {
        unsigned kind = 0, a = 0, b = 0;
        if (std::sscanf(list.c_str() + at + 1, "%u,%u,%u", &kind, &a, &b) >= 2)
            steps.push_back(SoakStep{uint8_t(kind), a, b});
        at = list.find(';', at + 1);
    }
    // TARN_SOAK_REPLAY_SHRINK=seconds shrinks a failing list further and prints it.
    if (const char* shrink = std::getenv("TARN_SOAK_REPLAY_SHRINK")) {
        const SoakFault fault = runSoakIsolated(primitive, steps, false);
        if (!fault.found())
            return;
        const std::vector<SoakStep> shortest = shrinkSoak(primitive, steps, std::atof(shrink));
        const SoakFault again = runSoakIsolated(primitive, shortest, true);
        FAIL() << "after step " << fault.step << ": " << fault.what << "\nshrunk (" << again.what << ") "
               << describeSoak(primitive, shortest);
    }
    const SoakFault fault = runSoak(primitive, steps);
    EXPECT_FALSE(fault.found()) << "after step " << fault.step << ": " << fault.what;
}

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
    // Making a texture shape must not change the seams of its object outside an undo step:
    // a UV view shown, a Recreate UVs refused (it still brings the UV views up), Duplicate
    // and Paste (which make the new objects' texture shapes at once).
    {"Recreate UVs with nothing selected on a holed quad", 1, {{SoakCommand, 248, 0}}},
    {"UV 2D View, then an undone move", 1,
     {{SoakSelect, 0, 7}, {SoakMoveDrag, 1, 0x00300030}, {SoakCommand, 260, 0}, {SoakUndo, 1, 0}}},
    {"UV 3D View on a grid", 2, {{SoakCommand, 261, 0}}},
    {"Duplicate", 1, {{SoakSelect, 3, 0}, {SoakCommand, 62, 0}, {SoakUndo, 1, 0}, {SoakRedo, 1, 0}}},
    {"Copy and Paste", 1, {{SoakSelect, 3, 0}, {SoakCommand, 0, 0}, {SoakCommand, 1, 0}, {SoakUndo, 1, 0}}},
    // Redo of a move whose record listed a vertex twice left it unmoved.
    {"Orient Selection To World, undo", 4, {{SoakSelect, 3, 191540498}, {SoakCommand, 78, 0}, {SoakUndo, 1, 0}}},
    {"Flatten, undo", 0, {{SoakSelect, 0, 2125190795}, {SoakCommand, 187, 0}, {SoakUndo, 1, 0}}},
    {"A Bevel drag, undo", 4, {{SoakSelect, 1, 3259886090}, {SoakValueTool, 39, 4237953673}, {SoakUndo, 1, 0}}},
    {"Cylinder, undo", 0, {{SoakCommand, 109, 0}, {SoakUndo, 1, 0}}},
    // Undoing a delete put the object back at the end of the object list.
    {"Delete the first of two objects, undo", 0,
     {{SoakCommand, 108, 0}, {SoakSelect, 3, 0}, {SoakCommand, 10, 0}, {SoakUndo, 1, 0}, {SoakRedo, 1, 0},
      {SoakUndo, 1, 0}}},
    // Recreate UVs Per Face on a face with a hole: the record kept outer rings only.
    {"Recreate UVs Per Face on a holed face, undo", 1,
     {{SoakSelect, 2, 0}, {SoakCommand, 276, 0}, {SoakUndo, 1, 0}, {SoakRedo, 1, 0}, {SoakUndo, 1, 0}}},
    // With live unwrapping a drag of layout points moves other points of their islands,
    // which the move's record left out.
    {"Live UV Unwrapping, a drag in the UV 3D view, undo", 3,
     {{SoakCommand, 262, 0}, {SoakSelect, 0, 2722550919}, {SoakCommand, 261, 0}, {SoakMoveDrag, 2, 2708800487}}},
    {"Live UV Unwrapping, a drag of faces in the UV 2D view, undo", 0,
     {{SoakCommand, 104, 0}, {SoakCommand, 262, 0}, {SoakSelect, 2, 840486581}, {SoakCommand, 260, 0},
      {SoakMoveDrag, 0, 302895620}}},
    // Spin Edge on a cube joined two vertices an edge already joined.
    {"Spin Edge on a cube", 0, {{SoakSelect, 1, 2301079879}, {SoakCommand, 143, 0}}},
    // Mark UV Seams Toggle after Convert To Faces changed seams of a shape it did not record.
    {"Convert To Faces, Mark UV Seams Toggle", 3,
     {{SoakSelect, 1, 522565986}, {SoakCommand, 17, 0}, {SoakCommand, 258, 0}}},
    // Orient Selection To World on a mirrored shape moved the mirror images unrecorded.
    {"Mirror Geometry, Orient Selection To World, undo", 3,
     {{SoakCommand, 104, 0}, {SoakCommand, 103, 0}, {SoakCommand, 243, 0}, {SoakSelect, 0, 1842131324},
      {SoakCommand, 67, 0}, {SoakCommand, 78, 0}, {SoakUndo, 1, 0}}},
    // The selection was copied onto a hidden layout whose shape had changed since it was
    // built: its face pairs named recycled faces.
    {"Selection copied onto a stale hidden layout", 2,
     {{SoakCommand, 103, 0},       {SoakCommand, 105, 0},       {SoakSelect, 0, 1215950802},
      {SoakCommand, 30, 0},        {SoakCommand, 290, 0},       {SoakCommand, 63, 0},
      {SoakCommand, 59, 0},        {SoakSelect, 3, 309197395},  {SoakMoveDrag, 1, 3014672360},
      {SoakCommand, 63, 0},        {SoakCommand, 46, 0},        {SoakCommand, 277, 0},
      {SoakCommand, 56, 0},        {SoakCommand, 108, 0},       {SoakMoveDrag, 1, 2824918686},
      {SoakCommand, 262, 0},       {SoakCommand, 258, 0},       {SoakCommand, 291, 0},
      {SoakSelect, 4, 1964716644}, {SoakCommand, 19, 0},        {SoakCommand, 20, 0},
      {SoakUndo, 3, 0},            {SoakUndo, 3, 0},            {SoakSelect, 2, 4238919231},
      {SoakCommand, 243, 0}}},
    {"Sphere, undo", 0, {{SoakCommand, 105, 0}, {SoakUndo, 1, 0}}},
    // With live unwrapping a value tool dragged on layout points moves other points of their
    // islands; the value tools' records left those out.
    {"Live UV Unwrapping, Local Scale on layout faces, undo", 0,
     {{SoakCommand, 104, 0}, {SoakCommand, 262, 0}, {SoakSelect, 2, 840486581}, {SoakCommand, 260, 0},
      {SoakValueTool, 216, 2483761892}, {SoakUndo, 1, 0}}},
    {"Live UV Unwrapping, Local Move on layout faces in the UV 3D view, undo", 4,
     {{SoakCommand, 262, 0}, {SoakSelect, 2, 1720724835}, {SoakCommand, 261, 0}, {SoakValueTool, 205, 3801095500},
      {SoakUndo, 1, 0}}},
    // A UV command's undo puts the source's coordinates back and leaves the layout to the
    // upkeep, idle while no UV view is shown; a move record of the layout's points then
    // swapped the stale points' values and wrote them all back into the source.
    {"Move a layout, Rotate UVs, select, undo both, redo the move", 0,
     {{SoakCommand, 105, 0}, {SoakCommand, 260, 0}, {SoakMoveDrag, 0, 370117427}, {SoakSelect, 0, 3768183831},
      {SoakCommand, 292, 0}, {SoakSelect, 2, 3276165838}}},
    {"Nudge UVs, undo, a drag of layout edges, undo", 4,
     {{SoakSelect, 1, 2862718734}, {SoakCommand, 287, 0}, {SoakUndo, 1, 0}, {SoakUVSelect, 1, 616780916},
      {SoakMoveDrag, 0, 4121117661}, {SoakUndo, 1, 0}}},
    // A move record named layout points by their place in the layout's list, which a
    // rebuild of the layout reorders.
    {"LSCM, a drag of a layout in UV space, later UV commands, undo all, redo all", 2,
     {{SoakCommand, 278, 0}, {SoakCommand, 103, 0}, {SoakUVSelect, 3, 3444945855}, {SoakMoveDrag, 2, 1088112040},
      {SoakSelect, 3, 528536954}, {SoakCommand, 105, 0}, {SoakSelect, 2, 1193753467}, {SoakCommand, 281, 0},
      {SoakSelect, 2, 1317061833}}},
    {"Orient Selection To World on a new cone's layout, Rotate UVs, undo all, redo all", 1,
     {{SoakCommand, 103, 0}, {SoakCommand, 260, 0}, {SoakCommand, 78, 0}, {SoakSelect, 4, 2513629548},
      {SoakCommand, 291, 0}, {SoakCommand, 104, 0}}},
    // Move and Sew with border edges of two layouts selected: sewing the first rebuilt its
    // layout, and the second read the first's recycled edges from the shared list (full
    // set, seed 11).
    {"Move and Sew across two layouts", 1,
     {{SoakUVSelect, 2, 56376764}, {SoakUndo, 4, 0}, {SoakCommand, 105, 0}, {SoakCommand, 188, 0},
      {SoakSelect, 0, 1945653912}, {SoakSelect, 4, 2793898464}, {SoakSelect, 2, 626111783},
      {SoakMoveDrag, 1, 1960846609}, {SoakCommand, 100, 0}, {SoakCommand, 63, 0}, {SoakCommand, 143, 0},
      {SoakCommand, 261, 0}, {SoakCommand, 19, 0}, {SoakCommand, 279, 0}, {SoakSelect, 3, 1305026308},
      {SoakCommand, 33, 0}, {SoakSelect, 2, 2484728547}, {SoakCommand, 46, 0}, {SoakSelect, 2, 1391349018},
      {SoakCommand, 235, 0}, {SoakSelect, 0, 2260012012}, {SoakCommand, 104, 0}, {SoakCommand, 63, 0},
      {SoakCommand, 33, 0}, {SoakCommand, 288, 0}, {SoakSelect, 0, 519189689},
      {SoakValueTool, 130, 3481351698}, {SoakSelect, 0, 936555591}, {SoakRedo, 3, 0}, {SoakRedo, 4, 0},
      {SoakCommand, 35, 0}, {SoakSelect, 0, 2084524994}, {SoakCommand, 258, 0}, {SoakSelect, 0, 1740966857},
      {SoakSelect, 3, 2087902221}, {SoakMoveDrag, 2, 2096364669}, {SoakCommand, 269, 0}, {SoakCommand, 11, 0},
      {SoakCommand, 105, 0}, {SoakCommand, 280, 0}, {SoakCommand, 187, 0}, {SoakRedo, 3, 0},
      {SoakCommand, 266, 0}, {SoakCommand, 64, 0}, {SoakUndo, 2, 0}, {SoakCommand, 260, 0},
      {SoakSelect, 2, 1048999756}, {SoakCommand, 33, 0}, {SoakCommand, 14, 0}, {SoakCommand, 282, 0},
      {SoakCommand, 243, 0}, {SoakCommand, 269, 0}, {SoakCommand, 285, 0}, {SoakCommand, 188, 0},
      {SoakUndo, 4, 0}}},
    // Flatten of layout points with live unwrapping: the solve moved other points of the
    // islands, which the record left out (seed 22 with selections in UV space).
    {"Live UV Unwrapping, Flatten of layout faces, undo", 2,
     {{SoakCommand, 262, 0}, {SoakCommand, 109, 0}, {SoakCommand, 104, 0}, {SoakUVSelect, 2, 4245244492},
      {SoakCommand, 187, 0}}},
    // Reverse Normals turned a layout's faces over: their corners no longer matched their
    // source faces', and every later write-back of the layout scrambled the UVs (seed 52
    // with selections in UV space).
    {"Reverse Normals on a layout between two drags of it, undo", 2,
     {{SoakUVSelect, 1, 1391103335}, {SoakMoveDrag, 2, 1742844562}, {SoakCommand, 76, 0},
      {SoakMoveDrag, 2, 2263430799}}},
    // A selection carried into UV space read a layout built before an undo of its shape.
    {"Shell, Unwrap UVs, undo, Create, select vertices", 4,
     {{SoakValueTool, 66, 1549786431}, {SoakCommand, 249, 0}, {SoakUndo, 1, 0}, {SoakCommand, 107, 0},
      {SoakSelect, 0, 3823435528}}},
    // Undo of Mirror Geometry with edges of the mirror half selected (committed set, seed 98).
    {"Mirror Geometry, Convert To Edges, undo, Unwrap UVs", 3,
     {{SoakSelect, 0, 4120051489}, {SoakCommand, 67, 0}, {SoakSelect, 2, 162647358}, {SoakCommand, 18, 0},
      {SoakUndo, 1, 0}, {SoakCommand, 249, 0}}},
    // Recreate UVs with faces of two objects selected built each object's layout from every
    // selected face: the first wrote the second's coordinates before its record was taken
    // (full set, seed 4).
    {"Cube, Sphere, undo, Grow Selection in face mode, Recreate UVs Using XYZ Coords", 0,
     {{SoakCommand, 108, 0}, {SoakCommand, 105, 0}, {SoakUndo, 1, 0}, {SoakCommand, 34, 0}, {SoakCommand, 235, 0},
      {SoakCommand, 248, 0}}},
    // Restore Symmetry on a layout moved its points without writing them into its object's
    // texture coordinates; the next edit of the layout wrote them all, and its undo kept
    // them (the edit soak's fuzz entry).
    {"Restore Symmetry on layout edges in UV space, Local Rotate, undo", 4,
     {{SoakUVSelect, 1, 3685513079}, {SoakCommand, 163, 0}, {SoakValueTool, 100118, 2168857287}}},
    // A move of layout points named the layout, which the upkeep deleted once its object
    // left the scene; with no UV view shown, undoing the delete made no new layout in its
    // place, and undoing the move read the deleted one.
    {"A drag of a layout, Delete the object, Free Perspective View, undo both", 0,
     {{SoakUVSelect, 3, 0}, {SoakMoveDrag, 0, 0x00300030}, {SoakSelect, 3, 0}, {SoakCommand, 10, 0},
      {SoakCommand, 30, 0}, {SoakUndo, 2, 0}}},
    // Bevel walked the fan of the second of two neighbouring border vertices with the first
    // walk's mark still on their shared edge: the face between them kept the old vertex.
    {"Quad with a hole, select vertices, Triangulate, Bevel drag", 1,
     {{SoakSelect, 0, 2111397098}, {SoakCommand, 46, 79812355}, {SoakValueTool, 39, 109226548}}},
    // Committed seed 3: Mark UV Seams Toggle on a pasted edge outline, whose edges have no
    // faces: the texture record kept seams only through face corners.
    {"Copy and Paste edges, new objects, Mark UV Seams Toggle on the pasted outline", 3,
     {{SoakSelect, 1, 4126011753}, {SoakCommand, 0, 0}, {SoakCommand, 1, 0}, {SoakCommand, 104, 0},
      {SoakCommand, 103, 0}, {SoakUVSelect, 1, 985981217}, {SoakSelect, 1, 3243507693}, {SoakCommand, 258, 0}}},
    // Committed seeds 15 and 20: the undone Cone's layout, left in the scene with no UV view
    // shown, was recycled when the Delete discarded the undone creation, and the Delete's
    // record, committed after that, held the layout and put it back on undo.
    {"Cone, its layout in UV space, Free Perspective View, undo, Delete the cube, undo", 0,
     {{SoakCommand, 103, 0}, {SoakUVSelect, 3, 1}, {SoakCommand, 30, 0}, {SoakUndo, 1, 0}, {SoakSelect, 3, 0},
      {SoakCommand, 10, 0}, {SoakUndo, 1, 0}}},
    // Committed seed 4: deleting every edge of a torus left a face whose rings ran along
    // the removed edges.
    {"Torus, Convert To Edges, Delete", 4, {{SoakCommand, 104, 0}, {SoakCommand, 18, 0}, {SoakCommand, 10, 0}}},
    // Committed seed 20 (after the mend of seeds 15 and 20 above): the clipboard kept a
    // layout copied in UV space after the upkeep deleted it.
    {"Copy a layout in UV space, Delete its object, Paste", 0,
     {{SoakUVSelect, 3, 0}, {SoakCommand, 0, 0}, {SoakSelect, 3, 0}, {SoakCommand, 10, 0}, {SoakCommand, 1, 0}}},
    // Committed seed 16: the undo of the torus's creation left it selected, its layout in
    // the scene (hidden, so the upkeep kept it), and Arrange UVs from model space recorded
    // the torus; the redo steps dropped with it recycled its faces before the record's undo.
    {"Torus, Smooth, Recreate UVs Using Neighbors, Arrange UVs, undo all, Arrange UVs, undo", 1,
     {{SoakCommand, 104, 1962565010}, {SoakCommand, 243, 2090418646}, {SoakCommand, 279, 73382898},
      {SoakUVSelect, 3, 2495182415}, {SoakCommand, 280, 1190387053}, {SoakSelect, 4, 3341208998},
      {SoakSelect, 3, 3858068016}, {SoakUndo, 3, 3336668419}, {SoakSelect, 0, 3069243215},
      {SoakUndo, 1, 4201089911}, {SoakSelect, 4, 960169293}, {SoakCommand, 280, 518925114}}},
    // Committed seed 1: Bevel of edges round a cone's apex after Delete left a face on the
    // apex it took out of the mesh; the layout rebuild after the tool's start read it.
    {"Cone, Grid, Delete edges, Invert Selection, Bevel drag", 1,
     {{SoakCommand, 103, 1160024886}, {SoakUVSelect, 4, 278664410}, {SoakSelect, 2, 421767684},
      {SoakCommand, 107, 1162391022}, {SoakSelect, 1, 3417675247}, {SoakCommand, 10, 4161060319},
      {SoakSelect, 1, 659421664}, {SoakCommand, 16, 3811487316}, {SoakValueTool, 39, 971174910}}},
    // Seed 6 (2,000 steps): a Shell's rim shares the hole ring of the quad; Break changed the
    // holed face, and the level points of the hole edges kept its recycled face point.
    {"Toggle Current Subdivision, a Shell drag, select edges, Break", 1,
     {{SoakCommand, 100, 3743418994}, {SoakValueTool, 66, 2421279091}, {SoakSelect, 1, 3778939375},
      {SoakCommand, 223, 1242625523}}},
    // Seed 16 (2,000 steps): the same with Subdivide and Merge.
    {"Grid, a Shell drag of faces, new objects, Hide Selection, Subdivide, Duplicate, select edges, Merge", 1,
     {{SoakCommand, 107, 2809757946}, {SoakSelect, 2, 3871367580}, {SoakValueTool, 66, 1330764823},
      {SoakCommand, 108, 3397808985}, {SoakCommand, 107, 522966182}, {SoakCommand, 62, 669429840},
      {SoakCommand, 107, 1494771476}, {SoakCommand, 108, 1334397183}, {SoakCommand, 11, 2012820082},
      {SoakCommand, 47, 1697753086}, {SoakCommand, 104, 2067965362}, {SoakCommand, 62, 3692343141},
      {SoakSelect, 1, 2017677582}, {SoakCommand, 73, 2356916087}}},
    // Widened seed 4: Cut put a point on every edge of the sphere; a bevelled edge ending
    // at one (a vertex on one other edge) got a strip with an edge from that vertex to
    // itself, and Shell at level 1 then made two edges on one pair.
    {"Sphere, Cut, Bevel drag of edges, Toggle Current Subdivision, Shell drag", 4,
     {{SoakCommand, 34, 3039958643}, {SoakCommand, 235, 4183370541}, {SoakCommand, 178, 401743680},
      {SoakSelect, 1, 2003381480}, {SoakValueTool, 39, 2879245935}, {SoakCommand, 100, 1116323877},
      {SoakValueTool, 66, 3902030807}}},
    // Seed 66: Unify Normals turned a hole ring of a face against its owner and left the
    // face; the record turned the whole face back on undo.
    {"Symmetry Mode Toggle, Torus, Break faces, Shell drag, Unify Normals, undo", 1,
     {{SoakCommand, 259, 416946607}, {SoakCommand, 104, 1240529483}, {SoakSelect, 2, 335125343},
      {SoakCommand, 223, 778873475}, {SoakValueTool, 66, 584968539}, {SoakSelect, 0, 2112807378},
      {SoakCommand, 75, 958046799}}},
    // Widened seed 4 (2,000 steps): after Cut and two Bevels a face of the sphere met the
    // mirror plane along an edge between kept corners; Mirror Geometry closed it as one ring
    // running along that edge and back, and level 1 made two edges on one pair.
    {"Symmetry Mode Toggle, Bevel drag, Toggle Current Subdivision, Cut, Bevel drag, Mirror Geometry", 4,
     {{SoakCommand, 259, 4087953748}, {SoakSelect, 1, 2003381480}, {SoakValueTool, 39, 2879245935},
      {SoakCommand, 100, 3355523452}, {SoakSelect, 4, 3090957731}, {SoakCommand, 178, 3365342290},
      {SoakUVSelect, 0, 1513226697}, {SoakValueTool, 39, 2028986016}, {SoakSelect, 4, 818553203},
      {SoakCommand, 67, 873528468}}},
    // Widened seed 6 (2,000 steps): a Shell's rim fills the hole of the quad; Bridge in object
    // mode deleted the rim and built quads on its ring, and the level update took the hole
    // edges' children out with the rim's while the holed face kept the edges.
    {"Symmetry, new objects, a Shell drag at level 1, Invert Selection, Bridge objects", 1,
     {{SoakSelect, 2, 1208302547}, {SoakCommand, 259, 4004526327}, {SoakCommand, 0, 2673132866},
      {SoakCommand, 1, 1566953482}, {SoakCommand, 107, 4232276783}, {SoakMoveDrag, 0, 674217575},
      {SoakCommand, 279, 1897315542}, {SoakCommand, 10, 1790770381}, {SoakUndo, 1, 1856793935},
      {SoakCommand, 109, 288127132}, {SoakCommand, 103, 585648035}, {SoakCommand, 107, 3069820395},
      {SoakSelect, 0, 4222203822}, {SoakCommand, 100, 3743418994}, {SoakValueTool, 66, 2421279091},
      {SoakSelect, 3, 1613591823}, {SoakCommand, 16, 4020495121}, {SoakCommand, 231, 2543896203}}},
    // Widened seed 80 (400 steps): Flatten and Cut left a sphere's Boolean with rings pressed
    // onto a line; two faces handed a corner across a side within the weld reach back and
    // forth, and Boolean Subtract never ended.
    {"Sphere, Flatten, Restore Symmetry, Cut, Toggle Current Subdivision, Boolean Subtract", 0,
     {{SoakCommand, 105, 30300708}, {SoakCommand, 187, 3483267458}, {SoakCommand, 163, 1368587361},
      {SoakCommand, 178, 1277498426}, {SoakSelect, 3, 3462728970}, {SoakCommand, 100, 2185643645},
      {SoakCommand, 59, 1631316618}}},
    // Uncrease Edges with no crease pushed nothing but, as every new edit does, emptied the
    // redo stack; the soak still took the undone Nudge's scene for the last one the history holds.
    {"Quad with a hole, select faces, Nudge UVs Rotation -, undo, select edges, Uncrease Edges", 1,
     {{SoakSelect, 2, 247680926}, {SoakCommand, 292, 2990512177}, {SoakUndo, 1, 1033354132},
      {SoakSelect, 1, 3796508427}, {SoakCommand, 64, 267286305}}},
    {"Grid, Cone, Subdivide, select edges, Delete", 2,
     {{SoakCommand, 103, 336429379}, {SoakCommand, 47, 364421675}, {SoakSelect, 1, 3733600827},
      {SoakCommand, 10, 1747190543}}},
    // Seed 1 (10,000 steps) failed so after step 8,456; this list, made by hand and shrunk,
    // fails the same way. The upkeep dropped the Cylinder's layout, listed before the Cone
    // in the list of every shape, while the Cone was deleted; undoing that delete put the
    // Cone back after the Torus there. Undoing the Delete of every object but the Grid then
    // put them back in that list's order, each at its object-list place: the Torus went in
    // before the Cone and landed after the Grid.
    {"Layouts between objects, delete two, undo both, Delete all but the Grid, undo", 1,
     {{SoakCommand, 108, 0}, {SoakCommand, 109, 0}, {SoakCommand, 260, 0}, {SoakCommand, 30, 0},
      {SoakCommand, 103, 0}, {SoakCommand, 104, 0}, {SoakCommand, 107, 0}, {SoakCommand, 260, 0},
      {SoakSelect, 3, 3}, {SoakCommand, 10, 0}, {SoakSelect, 3, 2}, {SoakCommand, 260, 0},
      {SoakCommand, 10, 0}, {SoakUndo, 2, 0}, {SoakSelect, 3, 5}, {SoakCommand, 16, 0},
      {SoakCommand, 10, 0}}},
    // Seed 35 (2,000 steps): Crease Edges in UV space recorded the layout's edges; the Shell
    // rebuilt the layout and recycled them, and undoing the crease wrote into them.
    {"Cube, select layout edges, Crease Edges, select edges, Shell drag", 0,
     {{SoakUVSelect, 1, 3699586431}, {SoakCommand, 63, 2214000151}, {SoakSelect, 1, 3007898253},
      {SoakValueTool, 66, 4044419820}}},
    // Seed 31 (2,000 steps), a drift of its shrink: Cut from a corner of the quad's outer ring
    // to a corner of its hole opens the hole into the outer ring, which then runs along the
    // new edge twice; level 1 has two spokes from the face point to that edge's point, as
    // the construction makes them, which the checker took for a fault.
    {"Toggle Current Subdivision, a Shell drag, select vertices, Cut", 1,
     {{SoakCommand, 100, 3821209041}, {SoakValueTool, 66, 1159969442}, {SoakSelect, 0, 1760331633},
      {SoakCommand, 178, 3308441030}}},
    // Seed 31 (2,000 steps) failed so after step 1,332; shrunk. The undo of Combine took a
    // point on no edge out of the Torus; its level points stayed, naming it, and the Bevel
    // after the undo that dropped Combine from the history recycled it.
    {"Objects, Delete, Subdivide, Duplicate, Combine, a Shell drag, undo x3, a Bevel drag", 1,
     {{SoakCommand, 107, 3733669426}, {SoakCommand, 103, 1652610989}, {SoakCommand, 104, 2024832426},
      {SoakCommand, 108, 536921497},  {SoakCommand, 10, 1734019504},  {SoakCommand, 104, 1712501394},
      {SoakCommand, 104, 1215968304}, {SoakUVSelect, 4, 1889466728},  {SoakSelect, 1, 1708480959},
      {SoakUndo, 1, 1993077307},      {SoakRedo, 4, 2941388711},      {SoakCommand, 47, 243071438},
      {SoakCommand, 109, 1011182142}, {SoakSelect, 0, 965723080},     {SoakCommand, 62, 3866236798},
      {SoakUVSelect, 2, 773910954},   {SoakSelect, 1, 83274605},      {SoakCommand, 70, 2654814017},
      {SoakValueTool, 66, 3686370794}, {SoakUndo, 3, 2362180507},     {SoakSelect, 3, 4057243284},
      {SoakValueTool, 39, 606038767}}},
    // Seed 9311 (600 steps) failed so; shrunk.
    {"Subdivide, a Shell drag, select faces, Break", 0,
     {{SoakCommand, 47, 1426716631}, {SoakValueTool, 66, 3027125515}, {SoakSelect, 2, 34107376},
      {SoakCommand, 223, 3260229318}}},
    // Seeds 11 and 17 (10,000 steps) stopped so at an autosave, at a step that depended on the
    // wall clock; with a save after every step they stop after steps 2,627 and 601; shrunk.
    // A hidden layout named faces recycled since it was built, and the save wrote it.
    {"Duplicate, Recreate UVs, Shell drag, Cube, Nudge UVs, undo x3, Merge, save", 1,
     {{SoakSelect, 3, 4213064210}, {SoakCommand, 62, 1138128731}, {SoakCommand, 248, 1940800973},
      {SoakValueTool, 66, 2460492645}, {SoakCommand, 108, 4017069752}, {SoakCommand, 290, 3169674715},
      {SoakUndo, 3, 3164272903}, {SoakCommand, 73, 3581205572}, {SoakSave, 0, 0}}},
    {"Recreate UVs, Torus, Nudge UVs, Triangulate, select edges, undo, a move, save", 2,
     {{SoakCommand, 277, 2129472726}, {SoakCommand, 104, 3952817042}, {SoakCommand, 289, 545764041},
      {SoakCommand, 46, 1059492331}, {SoakSelect, 1, 852839814}, {SoakUndo, 1, 2216442585},
      {SoakMoveDrag, 2, 3361021553}, {SoakSave, 0, 0}}},
    // Seed 5 (10,000 steps) stopped after step 223; shrunk. Bridge leaves edges of three and
    // four faces; Triangulate lays a quad's diagonal on a border edge that the layout had
    // marked as a seam, so a seam edge has three faces and the layout three borders there.
    {"Cylinder, Cut, Bridge, Recreate UVs, Shell drag, undo x4, Cone, Triangulate", 0,
     {{SoakCommand, 259, 3319404981}, {SoakCommand, 109, 1673548829}, {SoakCommand, 178, 4075054708},
      {SoakSelect, 2, 4115305492}, {SoakSelect, 2, 4045065425}, {SoakCommand, 105, 3757996264},
      {SoakCommand, 65, 265385474}, {SoakCommand, 48, 259503973}, {SoakCommand, 231, 3555129846},
      {SoakCommand, 76, 1183933576}, {SoakCommand, 248, 1937238551}, {SoakCommand, 107, 1716476346},
      {SoakMoveDrag, 0, 973730748}, {SoakCommand, 105, 707875495}, {SoakValueTool, 66, 2552201690},
      {SoakUndo, 4, 2682914330}, {SoakCommand, 105, 453318047}, {SoakCommand, 103, 3333429246},
      {SoakSelect, 3, 4186319187}, {SoakCommand, 46, 1555144232}}},
    // The edit soak's fuzz entry stopped so after 15 steps; shrunk. A Bevel's drag and Enter
    // changed the sphere's coordinates with no command after them, so the layout on screen
    // was the one from before; a Local Move in UV space moved its points, wrote the whole
    // stale layout back to the sphere, and its Undo gave back only the moved corners.
    {"UV view, select edges, a Bevel drag, select UV faces, a Local Move drag", 4,
     {{SoakUVSelect, 3, 3140136337}, {SoakSelect, 1, 3725370322}, {SoakValueTool, 39, 1592168376},
      {SoakUVSelect, 2, 649129366}, {SoakValueTool, 205, 4002283363}}},
    // The edit soak's fuzz entry again (23 steps from a cube; shrunk). Smooth of a layout shown
    // subdivided moved its points without writing them to the cube's coordinates; the next
    // move's record took the layout's points for the coordinates, and its Undo left them.
    {"Move a layout in UV space, Toggle Current Subdivision, Smooth, move it again", 0,
     {{SoakUVSelect, 3, 1988465139}, {SoakMoveDrag, 2, 2340629000}, {SoakCommand, 100, 858980352},
      {SoakCommand, 243, 0}, {SoakMoveDrag, 1, 387910664}}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, EditSoakFound, ::testing::ValuesIn(foundCases));

} // namespace
