#pragma once
// The random edit and undo soak, shared by its test and its fuzz entry (no gtest here).
//
// A run starts from a fresh scene holding one primitive and applies steps as the controller
// runs them: a command goes through the dispatcher, then every manager's after-command
// hook, then the refresh; selections are made with the selection calls, in model space or on
// a texture shape in UV space; a value tool is started by its command, dragged and ended
// with Enter; a move is a drag of an axis handle of the move manipulator; and runs of Undo
// and Redo come between. After every step (and every single Undo or Redo of a run) each
// mesh, texture shape and subdivision level passes the invariant checker, no selection list
// names a recycled element, and the scene at the history's depth equals the scene that was
// there before (positions bit for bit, counts, topology, UVs, creases, seams, all in list
// order). The display level is not compared: the subdivision commands change it without an
// undo step, so it is view state, and the levels are checked by the invariant checker
// instead. At the end everything is undone (the first scene must come back) and redone (the
// last one must).
//
// Autosave's clock stands still during a run: a save after the minutes set would otherwise
// come at whatever step the run had reached by then, and a fault it met would not come
// back. Saves are steps of their own instead, listed by hand or added to a seed's steps.
//
// A fault found in a run is shrunk by running shorter step lists, each in a child process,
// so that a crash or a sanitizer report shrinks as well as a failed check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SoakKind : uint8_t {
    SoakCommand,   // a: command id
    SoakSelect,    // a: mode 0 vertices, 1 edges, 2 faces, 3 objects, 4 none; b: what is picked
    SoakValueTool, // a: the tool's command id; b: the horizontal drag in pixels (signed)
    SoakMoveDrag,  // a: axis 0-2; b: the drag (two signed 16-bit pixel offsets)
    SoakUndo,      // a: how many
    SoakRedo,      // a: how many
    SoakUVSelect,  // a: mode as for SoakSelect; b: what is picked
    SoakKindCount,
    // Never drawn (only listed by hand or added with TARN_SOAK_SAVE_EVERY): the scene saved
    // to a scratch file as Autosave saves it.
    SoakSave = 100
};

struct SoakStep {
    uint8_t kind = SoakCommand;
    uint32_t a = 0;
    uint32_t b = 0;
};

// What a run may draw its steps from.
struct SoakMenu {
    std::vector<int> commands;
    std::vector<int> valueTools;
    bool moveDrags = true;
    bool selections = true;
    bool uvSelections = true;
    int undoRuns = 1; // relative weight of undo and redo runs
};

// Every scene-editing command of the menus, the value tools, drags and selections.
SoakMenu fullSoakMenu();

// The starting scenes: 0 a cube, 1 a quad with a hole, 2 a 3 x 2 grid, 3 a 4 x 2 grid with
// live symmetry, 4 a sphere made by its command.
constexpr int soakPrimitiveCount = 5;

struct SoakFault {
    int step = -1; // index of the step after which the check failed; -1: clean
    std::string what;
    bool found() const { return step >= 0; }
};

std::vector<SoakStep> randomSoakSteps(uint64_t seed, int count, const SoakMenu& menu);
// The steps with a save step after every `every`-th one (none for every <= 0).
std::vector<SoakStep> withSaveSteps(const std::vector<SoakStep>& steps, int every);
// Steps read from bytes (5 a step: kind, choice, three bytes of b), for the fuzz entry.
std::vector<SoakStep> soakStepsFromBytes(const uint8_t* data, size_t size, const SoakMenu& menu);

// Runs the steps in this process from a fresh scene with the primitive.
SoakFault runSoak(int primitive, const std::vector<SoakStep>& steps);
// The same in a child process: a crash or a sanitizer abort there is reported as a fault
// (with the step unknown, the last step counted). quiet: the child's error output is dropped.
SoakFault runSoakIsolated(int primitive, const std::vector<SoakStep>& steps, bool quiet);
// The shortest failing step list found within the time given (seconds), from a failing one.
std::vector<SoakStep> shrinkSoak(int primitive, std::vector<SoakStep> steps, double seconds);

std::string describeSoakStep(const SoakStep& step);
std::string describeSoak(int primitive, const std::vector<SoakStep>& steps);
