/*
 * Drives a scene through long lists of editing steps and checks after each one that the meshes are
 * sound and that undo and redo give back exactly the scenes seen before. Steps come from a seed or
 * from raw bytes through makeStep, and SoakRun applies them while it keeps a scene hash by depth
 * of the undo history. At the end it undoes and redoes everything. runSoakIsolated does the same
 * in a child process, so a crash becomes a result, and shrinkSoak reruns shorter lists there to
 * find a small one that still fails in the same way.
 */
#include "support/EditSoak.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/TranslateManipulator.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- The menus

// The commands of the Edit, Modify, Subdivision, Selection, UVs and Create menus that
// change a scene or what the next edit works on. Left out: the ones that open a file or a
// window, start a drawing tool, or only change how views look.
const int menuCommands[] = {
    // Edit and clipboard
    0, 1, 10, 11, 12, 13, 62, 70, 232, 65, 78,
    // Modify
    37, 40, 46, 59, 60, 61, 63, 64, 67, 73, 75, 76, 143, 163, 178, 187, 223, 231, 243, 245, 259,
    // Subdivision
    47, 48, 50, 88, 100,
    // Selection
    14, 16, 17, 18, 19, 20, 56, 179, 188, 235, 236, 32, 33, 34, 35,
    // UVs: views, seams, pins, recreation and editing
    260, 261, 30, 248, 249, 257, 258, 262, 266, 267, 268, 269, 276, 277, 278, 279, 280, 281, 282, 285, 286, 287,
    288, 289, 290, 291, 292, 294,
    // Create
    108, 105, 107, 109, 104, 103,
};
// The value tools: Local Move, Local Scale, Inset Scale, Bevel, Slide, Shell, Orient,
// Local Rotate.
const int valueToolCommands[] = {205, 216, 215, 39, 242, 66, 130, 100118};

// With more faces than this at the shown levels, only the steps that make a scene smaller
// run: the soak is about sequences, not sizes.
constexpr int bigScene = 6000;
// Looked up by apply() only while isBig() holds. Other commands and the value tools are then
// skipped, while selections, move drags, undo, redo and saves still run.
const int shrinkingCommands[] = {10, 50, 88, 188, 14, 16, 17, 18, 19, 32, 33, 34, 35};

// ---- Random numbers (one generator for every platform)

struct SplitMix {
    uint64_t state;
    // Only 64-bit unsigned arithmetic is used, which wraps by definition, so a state gives the
    // same sequence on every platform and a seed can be replayed elsewhere.
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The remainder keeps the result under n, and n == 0 gives 0 instead of a division by zero.
    uint32_t below(uint32_t n) { return n ? uint32_t(next() % n) : 0; }
};

// Turns raw numbers into a valid step: kindByte picks the kind by weight, choice picks the entry
// or mode within it, and b is passed through for the step to interpret. It draws no random numbers
// itself, so equal input gives an equal step.
SoakStep makeStep(uint8_t kindByte, uint32_t choice, uint32_t b, const SoakMenu& menu)
{
    // Weights out of 100: commands 46, selections 18, value tools 10, moves 7, UV
    // selections 5, undo and redo runs 14 (scaled by the menu's weight).
    struct Slot {
        int kind, weight;
    };
    const Slot slots[] = {{SoakCommand, menu.commands.empty() ? 0 : 46},
                          {SoakSelect, menu.selections ? 18 : 0},
                          {SoakValueTool, menu.valueTools.empty() ? 0 : 10},
                          {SoakMoveDrag, menu.moveDrags ? 7 : 0},
                          {SoakUVSelect, menu.uvSelections ? 5 : 0},
                          {SoakUndo, 8 * menu.undoRuns},
                          {SoakRedo, 6 * menu.undoRuns}};
    int total = 0;
    for (const Slot& s : slots)
        total += s.weight;
    SoakStep step;
    // A menu with everything switched off has no kind to choose, and the remainder below would
    // divide by zero.
    if (total == 0)
        return step;
    // Walks the slots and takes each weight off until pick falls inside one. With the full weights
    // of 100, kindByte 170 gives 70; less 46 is 24, less 18 is 6, and 6 is under 10, so the step
    // is a value tool. A slot of weight 0 cannot be chosen.
    int pick = int(kindByte % unsigned(total));
    int kind = SoakUndo;
    for (const Slot& s : slots) {
        if (pick < s.weight) {
            kind = s.kind;
            break;
        }
        pick -= s.weight;
    }
    step.kind = uint8_t(kind);
    step.b = b;
    switch (kind) {
    case SoakCommand:
        step.a = uint32_t(menu.commands[choice % menu.commands.size()]);
        break;
    case SoakValueTool:
        step.a = uint32_t(menu.valueTools[choice % menu.valueTools.size()]);
        break;
    case SoakSelect:
    case SoakUVSelect:
        // 0, 1 and 2 stand for vertices, edges and faces, 3 for the whole object and 4 for nothing
        // selected, as select() reads them.
        step.a = choice % 5;
        break;
    case SoakMoveDrag:
        step.a = choice % 3;
        break;
    default:
        // Undo and redo steps carry a run length from 1 to 4; a choice of 6 gives 3.
        step.a = 1 + choice % 4;
        break;
    }
    return step;
}

// ---- Scene hash: what each history depth must give back

uint64_t mix(uint64_t h, uint64_t v)
{
    // Feeds the value in byte by byte, lowest first, so the result does not depend on the
    // machine's byte order. It does depend on the order of the calls, which is why reordered
    // elements change a hash.
    for (int i = 0; i < 8; i++) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 0x100000001B3ull;
    }
    return h;
}
// Compares floats by their bits, without tolerance: undo has to bring back the very same value,
// and 0 and -0 count as different.
uint64_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The order matches sectionNames and is also the order in which differences() looks, so a changed
// element count is named before the positions and topology it upsets.
enum Section { Counts, Positions, Topology, UVs, Creases, Seams, SectionCount };
const char* const sectionNames[SectionCount] = {"element counts", "positions", "topology", "UVs", "creases", "seams"};

// The object pointer is only compared, not followed, so a hash may outlast its shape. The name
// serves the messages alone; a rename is not reported as a difference.
struct ObjectHash {
    const Shape* object;
    std::string name;
    uint64_t section[SectionCount];
};
// Objects in the order of the object list (the order files are written in): undoing a
// delete must bring the same object back to the place it had.
using SceneHash = std::vector<ObjectHash>;

ObjectHash hashObject(Shape& shape)
{
    ObjectHash out;
    out.object = &shape;
    out.name = shape.name.cStr();
    for (uint64_t& s : out.section)
        s = 0xCBF29CE484222325ull;
    // Vertices are hashed by their place in the list and not by address, so the topology section
    // says which corners are joined however the vertices were allocated.
    std::unordered_map<const Vertex*, uint64_t> index;
    for (int i = 0; i < shape.vertices.count; i++)
        index[shape.vertices[i]] = uint64_t(i);
    auto at = [&](const Vertex* v) -> uint64_t {
        // A vertex that is not in the shape's list gets the largest value, which no real index
        // reaches, so a stray reference still shows in the hash.
        auto it = index.find(v);
        return it == index.end() ? ~uint64_t(0) : it->second;
    };
    uint64_t* s = out.section;
    s[Counts] = mix(mix(mix(s[Counts], uint64_t(shape.vertices.count)), uint64_t(shape.edges.count)),
                    uint64_t(shape.faces.count));
    for (const Vertex* v : shape.vertices)
        s[Positions] = mix(mix(mix(s[Positions], bits(v->x)), bits(v->y)), bits(v->z));
    for (const Edge* e : shape.edges) {
        // Both the order of the edges and the direction of each one count; swapping end1 and end2
        // changes the hash.
        s[Topology] = mix(mix(s[Topology], at(e->end1)), at(e->end2));
        s[Creases] = mix(s[Creases], e->isCreased());
        s[Seams] = mix(s[Seams], e->isSeam());
    }
    for (const Face* f : shape.faces) {
        // Round -1 is the outer ring and the rounds from 0 on are the holes, so one loop body
        // covers both.
        for (int r = -1; r < f->holes.count; r++) {
            const GrowArray<FaceCorner>& ring = r < 0 ? f->corners : f->holes[r].corners;
            // The ring's size and number go in ahead of its corners, so the same corners divided
            // differently among rings do not hash alike. An outer ring of 4 gives 1024, a first
            // hole of 4 gives 1025.
            s[Topology] = mix(s[Topology], uint64_t(ring.count) << 8 | uint64_t(r + 1));
            for (const FaceCorner& c : ring) {
                s[Topology] = mix(s[Topology], at(c.vertex));
                s[UVs] = mix(mix(mix(s[UVs], bits(c.u)), bits(c.v)), bits(c.w));
            }
        }
    }
    return out;
}

SceneHash hashScene(DispatchScene& scene)
{
    SceneHash out;
    for (Shape* shape : scene.objects.objects)
        if (shape->shapeKind() == 1)
            out.push_back(hashObject(*shape));
    return out;
}

// Reports the first difference only, or "" when the scenes match. shrinkSoak sorts faults by the
// words "objects where", "stands where" and "differ", so a change of wording here needs the same
// change there.
std::string differences(const SceneHash& now, const SceneHash& then)
{
    std::ostringstream s;
    if (now.size() != then.size()) {
        s << now.size() << " objects where " << then.size() << " were";
        return s.str();
    }
    for (size_t i = 0; i < now.size(); i++) {
        // Identity comes before content: an equal copy at this place does not count as the object
        // that stood there.
        if (now[i].object != then[i].object) {
            s << "object " << now[i].name << " stands where another was";
            return s.str();
        }
        for (int k = 0; k < SectionCount; k++)
            if (now[i].section[k] != then[i].section[k]) {
                s << "object " << now[i].name << ": " << sectionNames[k] << " differ";
                return s.str();
            }
    }
    return "";
}

// Pairs of vertices joined by two or more edges of one face each: a cut's end or a seam's
// end in a UV layout (more than two where the seam's edge has more faces). The checker is
// told how many there are and checks the rest.
int countSlits(const InnerShape& mesh)
{
    std::map<std::pair<const Vertex*, const Vertex*>, std::pair<int, int>> pairs;
    for (const Edge* e : mesh.edges) {
        const Vertex* a = e->end1;
        const Vertex* b = e->end2;
        // Ordering the two ends makes edges that run in opposite directions share an entry. The
        // entry counts the edges and, of those, the ones with exactly one face.
        auto& entry = pairs[{std::min(a, b), std::max(a, b)}];
        entry.first++;
        entry.second += e->faces.count == 1;
    }
    int slits = 0;
    // A pair counts when it has at least two edges and all of them have one face: (2, 2) adds one,
    // (2, 1) adds nothing, and (3, 3) still adds only one.
    for (const auto& p : pairs)
        slits += p.second.first >= 2 && p.second.second == p.second.first;
    return slits;
}

template <class T>
bool anyRecycled(const GrowArray<T*>& list)
{
    for (T* element : list)
        if (element && elementIsRecycled(element))
            return true;
    return false;
}

// ---- The run

class SoakRun {
public:
    explicit SoakRun(int primitive);
    ~SoakRun();
    SoakFault run(const std::vector<SoakStep>& steps);

private:
    DispatchScene scene;
    // How many doCommand() calls are running inside each other; the onSend handler reads it to cut
    // off endless chains of sends.
    int nesting = 0;
    // The scene hash at each depth of the edit history; known[d] false where a step pushed
    // several records and the states between them were never seen.
    std::vector<SceneHash> atDepth;
    // Kept at the same length as atDepth; each place that resizes one resizes the other.
    std::vector<bool> known;
    // The undo stack's record addresses, bottom first, as they stood after the last step.
    // afterEdit() compares them with the stack to tell which records are new, so they must be
    // noted again after every change of the history.
    std::vector<const void*> undoRecords;

    std::time_t (*savedClock)() = nullptr;
    static std::time_t standingClock() { return 0; }

    UndoManager& history() { return *scene.commands.editHistory; }
    int depth() { return history().undoStack.count; }
    void noteUndoRecords()
    {
        undoRecords.assign(history().undoStack.data, history().undoStack.data + history().undoStack.count);
    }

    void doCommand(int id, int type = 0);
    void refresh() { scene.application.refreshManagers(); }
    void mouseMove(int x, int y);
    void drag(int x0, int y0, int x1, int y1);
    void select(int mode, uint32_t raw, bool uv);
    void valueTool(int id, int32_t dx);
    void moveDrag(int axis, uint32_t raw);
    int visibleFaces();
    bool isBig() { return visibleFaces() > bigScene; }

    std::string checkMeshes();
    std::string afterEdit();
    std::string afterUndo(int before, int redoBefore);
    std::string afterRedo(int before);
    void save();
    std::string apply(const SoakStep& step);
};

SoakRun::SoakRun(int primitive)
{
    scene.application.buildPreferences();
    // Autosave is never due: its last attempt stands at the clock's one time.
    savedClock = SceneApplicationManager::autosaveClock;
    SceneApplicationManager::autosaveClock = standingClock;
    scene.application.lastAutosaveTime = standingClock();
    // Sends of windows and menus come back through the controller's path.
    scene.window.onSend = [this](int id, const char*) {
        // A command may send another, which then runs inside it. Once eight are nested, further
        // sends are dropped, so commands that send each other come to an end.
        if (nesting < 8)
            doCommand(id);
    };
    // The move manipulator rests on the stack, as in the program.
    scene.tools.toolStack.clear();
    scene.tools.toolStack.append(scene.tools.translateManipulator);
    scene.tools.rememberPersistent();
    scene.tools.updateManipulatorKind();
    // Every step stays in the history, so the whole run can be undone.
    UndoManager::maxUndoLevel = 1 << 20;
    // Stays null in the default case, where command 105 makes the object itself; the naming and
    // adding further down are then skipped.
    Shape* shape = nullptr;
    switch (primitive % soakPrimitiveCount) {
    case 0:
        shape = makeCubeShape();
        break;
    case 1:
        shape = new Shape();
        buildQuadWithHole(*shape);
        break;
    case 2:
        shape = makeGridShape(3, 2);
        break;
    case 3:
        shape = new Shape();
        buildMirroredGrid(*shape, 4, 2);
        break;
    default:
        doCommand(105);
        break;
    }
    if (shape) {
        shape->name = "Soak";
        shape->refresh(true, true, -1);
        scene.objects.addShape(shape);
    }
    // The setup must not be undoable: depth 0 has to mean the finished starting scene, whose hash
    // is stored below and compared again when everything has been undone.
    scene.commands.clearUndoHistory();
    scene.selection.deselectAll();
    scene.selection.notifySelectionChanged(true);
    refresh();
    atDepth.assign(1, hashScene(scene));
    known.assign(1, true);
}

SoakRun::~SoakRun()
{
    // The handler captured this object, so it is taken off before anything else is torn down.
    scene.window.onSend = nullptr;
    scene.tools.toolStack.clear();
    scene.tools.toolStack.append(&scene.restingTool);
    freePreferenceTree(scene.application);
    // The clock is static and would otherwise stay replaced for later users of the process. The
    // changed undo limit is put back by the scene's own destructor.
    SceneApplicationManager::autosaveClock = savedClock;
}

void SoakRun::doCommand(int id, int type)
{
    // Raised before the dispatch so that sends made during it already see the new depth.
    nesting++;
    scene.commands.commandDispatch(id, "", type, 0, 0);
    SceneManager* const order[] = {scene.display,    &scene.commands, &scene.objects,
                                   &scene.selection, &scene.tools,    &scene.application};
    // All six managers hear of the command, whichever of them handled it. A command sent during
    // the dispatch has finished its own round by then.
    for (SceneManager* manager : order)
        manager->commandExecuted(id, type);
    refresh();
    nesting--;
}

void SoakRun::mouseMove(int x, int y)
{
    SceneManager* display = scene.display;
    SceneManager* selection = &scene.selection;
    // The move is offered to the display, then the tools, then the selection; the first of the
    // first two that returns true keeps it from the rest.
    if (!display->mouseMove(x, y) && !scene.tools.mouseMove(x, y))
        selection->mouseMove(x, y);
    refresh();
}

void SoakRun::drag(int x0, int y0, int x1, int y1)
{
    // The pointer is first moved to the start, so tools can react to what lies under it before the
    // button goes down. The press, drag and release go straight to the tool manager, past the
    // display and the selection.
    mouseMove(x0, y0);
    scene.tools.mousePressFirst(x0, y0, 1, 0, -1, false);
    scene.tools.mousePress(x0, y0, 1, 0, -1, false);
    refresh();
    const int steps = 4;
    for (int i = 1; i <= steps; i++) {
        // Multiplying before dividing makes the last move land exactly on the end point. From 400
        // to 410 the stops are 402, 405, 407 and 410.
        scene.tools.mouseDrag(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        refresh();
    }
    scene.tools.mouseRelease(x1, y1);
    refresh();
}

// Counts each object by the larger of its base mesh and its highest level, so a base of 6 faces
// with a level mesh of 96 adds 96. Objects without levels add their base faces.
int SoakRun::visibleFaces()
{
    int faces = 0;
    for (Shape* shape : scene.objects.objects)
        if (shape->shapeKind() == 1)
            faces += std::max(shape->faces.count, shape->highestLevel() > 0
                                                      ? shape->levelMesh(shape->highestLevel())->faces.count
                                                      : 0);
    return faces;
}

// Picks up to four elements of one object (or texture shape) in the mode, with the
// selection calls the mouse and the menus use.
void SoakRun::select(int mode, uint32_t raw, bool uv)
{
    SceneSelectionManager& s = scene.selection;
    // UV space follows the current view: a user picks layout elements in a UV view, where
    // the upkeep has brought the layouts up to date after the last command.
    if (uv) {
        const Viewport* view = scene.display->currentViewport();
        if (!view || !view->camera || view->camera->space != 1)
            doCommand(260);
    }
    scene.objects.setSpace(uv ? 1 : 0);
    const GrowArray<Shape*>& pool = uv ? scene.objects.textureProxies : scene.objects.objects;
    // Starts from object mode with nothing selected, so the outcome does not depend on the
    // selection the previous step left.
    s.setSelectionMode(4);
    s.deselectAll();
    // An empty pool is caught here, before its count is used as a divisor. The notice is still
    // sent, because the selection has just been emptied.
    if (mode == 4 || pool.count == 0) {
        s.notifySelectionChanged(true);
        return;
    }
    Shape* shape = pool[int(raw % uint32_t(pool.count))];
    if (shape->isHidden() || (!uv && shape->shapeKind() != 1)) {
        s.notifySelectionChanged(true);
        return;
    }
    shape->setSelected(true);
    s.notifySelectionChanged(true);
    // Mode 3 exists only in the steps; for the selection manager the whole object is mode 4, which
    // is already set.
    if (mode == 3)
        return;
    s.setSelectionMode(mode);
    // Seeded from the step's own number, so the same step on the same scene picks the same
    // elements again, whatever was drawn elsewhere.
    SplitMix pick{raw};
    // One to four draws, and two of them may hit the same element, so fewer can end up selected.
    const int n = 1 + int(pick.below(4));
    for (int i = 0; i < n; i++) {
        Geometry* element = nullptr;
        if (mode == 0 && shape->vertices.count)
            element = shape->vertices[int(pick.below(uint32_t(shape->vertices.count)))];
        else if (mode == 1 && shape->edges.count)
            element = shape->edges[int(pick.below(uint32_t(shape->edges.count)))];
        else if (mode == 2 && shape->faces.count)
            element = shape->faces[int(pick.below(uint32_t(shape->faces.count)))];
        // A hidden element is left out but its draw is spent, and an empty list leaves element
        // null, so the selection may stay empty.
        if (element && !element->isHidden())
            element->setSelected(true);
    }
    s.notifySelectionChanged(true);
    refresh();
}

void SoakRun::valueTool(int id, int32_t dx)
{
    // The tool at the bottom of the stack is noted first, so that the check below can tell whether
    // the command put a tool of its own on top. If it did not, the mouse moves are left out.
    Tool* resting = scene.tools.toolStack.count ? scene.tools.toolStack[0] : nullptr;
    doCommand(id);
    const Tool* top =
        scene.tools.toolStack.count ? scene.tools.toolStack[scene.tools.toolStack.count - 1] : nullptr;
    if (top && top != resting) {
        // The first move brings the pointer to a fixed place and the second shifts it sideways by
        // dx, so the distance does not depend on where the last step left it.
        mouseMove(400, 300);
        mouseMove(400 + dx, 300);
    }
    scene.tools.enterPressed();
    refresh();
}

void SoakRun::moveDrag(int axis, uint32_t raw)
{
    TranslateManipulator* m = scene.tools.translateManipulator;
    const Tool* top =
        scene.tools.toolStack.count ? scene.tools.toolStack[scene.tools.toolStack.count - 1] : nullptr;
    // The drag makes sense only while the move manipulator is the active tool; otherwise the step
    // does nothing.
    if (top != m)
        return;
    Viewport* view = scene.display->currentViewport();
    if (!view)
        return;
    // The scale is computed for the current view before the frame is used to find where the handle
    // lies on screen.
    m->computeScreenScale(view->viewMatrices());
    Point3D local(0, 0, 0);
    (&local.x)[axis] = 0.85f;
    const Point3D at = view->worldToScreen(m->frameMatrix().transformPoint(local));
    // A point that projects to infinity or far off the screen is given up before the rounding,
    // since the conversion to int needs a value that fits.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e5f || std::fabs(at.y) > 1e5f)
        return;
    const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
    // Each half of raw is read as a signed 16-bit number and cut to -119..119. For 0x0005FFF6 the
    // low half gives dx = -10 and the high half dy = 5.
    const int dx = int(int16_t(raw & 0xffff)) % 120, dy = int(int16_t(raw >> 16)) % 120;
    drag(x, y, x + dx, y + dy);
}

std::string SoakRun::checkMeshes()
{
    for (Shape* shape : scene.objects.allShapes) {
        if (shape->shapeKind() != 1 && shape->shapeKind() != 4)
            continue;
        // Both objects and texture shapes are checked at every level. Entry 0 is reported without
        // a level number; from entry 1 on, the spokes expected in a mesh are counted on the level
        // before it.
        GrowArray<InnerShape*> meshes;
        shape->collectLevelMeshes(meshes);
        for (int level = 0; level < meshes.count; level++) {
            const int spokes = level > 0 ? keyholeSpokesAbove(*meshes[level - 1]) : 0;
            const std::string fault = checkMeshInvariants(*meshes[level], countSlits(*meshes[level]), spokes);
            if (!fault.empty()) {
                std::ostringstream s;
                s << (shape->shapeKind() == 4 ? "texture shape " : "object ") << shape->name.cStr();
                if (level > 0)
                    s << " level " << level;
                s << ": " << fault;
                return s.str();
            }
        }
    }
    // The selection must not keep pointers to elements that an edit has given back. The lists are
    // tried in turn and the first bad one is named.
    const SceneSelectionManager& s = scene.selection;
    const char* list = anyRecycled(s.selectedVertices) ? "vertex"
                       : anyRecycled(s.selectedEdges)  ? "edge"
                       : anyRecycled(s.selectedFaces)  ? "face"
                       : anyRecycled(s.selectedObjects) || anyRecycled(s.editableShapes) ? "object"
                                                                                           : nullptr;
    if (list)
        return std::string("a selection list names a recycled element (the ") + list + " list)";
    return "";
}

// After a step that is no undo or redo: the records it pushed give the new depth its scene;
// a step that pushed none must have left the scene as it was.
std::string SoakRun::afterEdit()
{
    const SceneHash now = hashScene(scene);
    const int d1 = depth();
    const int d0 = int(undoRecords.size());
    // Finds how many records at the bottom of the stack are still the same ones. Depth alone would
    // miss a replaced record: going from A, B, C to A, B, D keeps the depth at 3 but lowers common
    // to 2.
    int common = std::min(d0, d1);
    while (common > 0 && history().undoStack[common - 1] != undoRecords[size_t(common - 1)])
        common--;
    noteUndoRecords();
    if (common == d0 && d1 == d0) {
        // An edit whose record committed nothing still empties the redo stack: the undone
        // scenes are out of reach, and the last one the history holds is this depth's.
        const size_t reachable = size_t(d0) + 1 + size_t(history().redoStack.count);
        if (atDepth.size() > reachable) {
            atDepth.resize(reachable);
            known.resize(reachable);
        }
        if (!known[size_t(d0)])
            return "";
        const std::string diff = differences(now, atDepth[size_t(d0)]);
        if (!diff.empty()) {
            atDepth[size_t(d0)] = now;
            return "the scene changed without an undo step: " + diff;
        }
        return "";
    }
    // Cutting to the new depth also drops the scenes that could only be reached by redo, as a new
    // record makes them obsolete.
    atDepth.resize(size_t(d1) + 1);
    known.resize(size_t(d1) + 1);
    // When one step pushes several records, only the scene after the last was seen. Going from
    // depth 3 to 5 marks 4 as unknown and stores 5, and undo to 4 is then not compared.
    for (int d = common + 1; d < d1; d++)
        known[size_t(d)] = false;
    atDepth[size_t(d1)] = now;
    known[size_t(d1)] = true;
    return "";
}

std::string SoakRun::afterUndo(int before, int redoBefore)
{
    // The arguments were read before the command and depth() is read after it. One undo must take
    // exactly one record off the undo stack and put one on the redo stack.
    const int d = depth();
    noteUndoRecords();
    if (before == 0)
        return d == 0 ? "" : "undo with an empty history changed its depth";
    if (d != before - 1)
        return "undo left the history at depth " + std::to_string(d);
    if (history().redoStack.count != redoBefore + 1) {
        // The record refused its undo and was deleted: its step is gone.
        atDepth.resize(size_t(d) + 1);
        known.resize(size_t(d) + 1);
        return "an undo record refused to undo";
    }
    if (!known[size_t(d)])
        return "";
    const std::string diff = differences(hashScene(scene), atDepth[size_t(d)]);
    return diff.empty() ? "" : "undo to depth " + std::to_string(d) + " did not restore the scene: " + diff;
}

std::string SoakRun::afterRedo(int before)
{
    const int d = depth();
    noteUndoRecords();
    // An unchanged depth is accepted, which covers a redo with nothing left to redo.
    if (d == before)
        return "";
    if (d != before + 1)
        return "redo left the history at depth " + std::to_string(d);
    // A depth with no stored scene means that redo reached a state this run has not recorded, so
    // there would be nothing to compare it with.
    if (size_t(d) >= atDepth.size())
        return "redo went past the last step";
    if (!known[size_t(d)])
        return "";
    const std::string diff = differences(hashScene(scene), atDepth[size_t(d)]);
    return diff.empty() ? "" : "redo to depth " + std::to_string(d) + " did not give the scene back: " + diff;
}

// Saves the scene as Autosave does, to a scratch file that is removed again.
void SoakRun::save()
{
    const char* folder = std::getenv("TMPDIR");
    // The process id keeps runs that go on at the same time from writing to one another's file.
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tarn-soak-save-" +
                       std::to_string(long(getpid())) + ".tnb";
    scene.application.saveSceneAs(GrowString(path.c_str()), false, false, false, false, GrowString("Scene"));
    std::remove(path.c_str());
}

std::string SoakRun::apply(const SoakStep& step)
{
    std::string fault;
    switch (step.kind) {
    case SoakUndo:
    case SoakRedo:
        // Each undo or redo of the run is checked by itself, so the message names the exact depth,
        // and the run ends at the first fault.
        for (uint32_t i = 0; i < step.a && fault.empty(); i++) {
            const int before = depth();
            const int redoBefore = history().redoStack.count;
            doCommand(step.kind == SoakUndo ? 68 : 69);
            fault = checkMeshes();
            if (fault.empty())
                fault = step.kind == SoakUndo ? afterUndo(before, redoBefore) : afterRedo(before);
        }
        // Returns past afterEdit(): afterUndo() and afterRedo() have already noted the records,
        // and a changed scene is what these steps are for.
        return fault;
    case SoakCommand: {
        const int id = int(step.a);
        if (isBig() && std::find(std::begin(shrinkingCommands), std::end(shrinkingCommands), id) ==
                           std::end(shrinkingCommands))
            return "";
        doCommand(id);
        break;
    }
    case SoakSelect:
        select(int(step.a), step.b, false);
        break;
    case SoakUVSelect:
        select(int(step.a), step.b, true);
        break;
    case SoakValueTool:
        if (isBig())
            return "";
        // The low 16 bits are read as signed and cut to -149..149; describeSoakStep repeats the
        // formula so that its text shows the real distance.
        valueTool(int(step.a), int32_t(int16_t(step.b & 0xffff)) % 150);
        break;
    case SoakMoveDrag:
        moveDrag(int(step.a) % 3, step.b);
        break;
    case SoakSave:
        // A save falls through to the same checks as an edit, so one that alters the scene without
        // an undo step is reported.
        save();
        break;
    default:
        return "";
    }
    // The meshes are checked first; if one is broken, the history is not compared, and run() stops
    // at this step anyway.
    fault = checkMeshes();
    return fault.empty() ? afterEdit() : fault;
}

// In a child of runSoakIsolated: where it tells its parent which step it is on, so that a
// crash names its step and the shrinker can drop every step after it.
int progressChannel = -1;

void tellStep(size_t i)
{
    if (progressChannel < 0)
        return;
    // The "@" tells these lines from the result that follows them in the same pipe. Step 12 is
    // sent as "@12" and a newline, which runSoakIsolated() takes apart.
    const std::string line = "@" + std::to_string(i) + "\n";
    if (write(progressChannel, line.data(), line.size()) < 0)
        progressChannel = -1;
}

SoakFault SoakRun::run(const std::vector<SoakStep>& steps)
{
    SoakFault fault;
    // The first step needs a list to compare with, even though the history is still empty.
    noteUndoRecords();
    const bool trace = std::getenv("TARN_SOAK_TRACE") != nullptr;
    for (size_t i = 0; i < steps.size(); i++) {
        // Told before the step is applied, so that a crash inside it is charged to this step and
        // not to the one before.
        tellStep(i);
        if (trace)
            std::fprintf(stderr, "step %zu: %s\n", i, describeSoakStep(steps[i]).c_str());
        const std::string what = apply(steps[i]);
        if (trace)
            std::fprintf(stderr, "  depth %d, redo %d\n", depth(), history().redoStack.count);
        scene.window.log.clear();
        if (!what.empty()) {
            fault.step = int(i);
            fault.what = what;
            return fault;
        }
    }
    // The number after the last step stands for the final undo and redo, in the pipe as well as in
    // the faults set below.
    tellStep(steps.size());
    // Everything undone gives the first scene back; everything redone the last one the
    // history holds (the top of the redo stack when the run ended with undos).
    for (int guard = depth() + 1; depth() > 0 && guard > 0; guard--) {
        // Read before the command, because afterUndo() judges by the change. The guard in the
        // loop's head allows one round more than there were records, so the loop ends even if the
        // depth stops falling.
        const int before = depth();
        const int redoBefore = history().redoStack.count;
        doCommand(68);
        std::string what = checkMeshes();
        if (what.empty())
            what = afterUndo(before, redoBefore);
        if (!what.empty()) {
            fault.step = int(steps.size());
            fault.what = "undoing everything: " + what;
            return fault;
        }
    }
    std::string what = differences(hashScene(scene), atDepth[0]);
    if (!what.empty()) {
        fault.step = int(steps.size());
        fault.what = "everything undone is not the first scene: " + what;
        return fault;
    }
    // afterRedo() accepts an unchanged depth, so a redo that has no effect is not a fault there;
    // the guard is then what ends this loop. With three records to redo it allows four rounds.
    for (int guard = history().redoStack.count + 1; history().redoStack.count > 0 && guard > 0; guard--) {
        const int before = depth();
        doCommand(69);
        what = checkMeshes();
        if (what.empty())
            what = afterRedo(before);
        if (!what.empty()) {
            fault.step = int(steps.size());
            fault.what = "redoing everything: " + what;
            return fault;
        }
    }
    // The top scene is compared only if it was seen.
    what = known.back() ? differences(hashScene(scene), atDepth.back()) : std::string();
    if (!what.empty()) {
        fault.step = int(steps.size());
        fault.what = "everything redone is not the last scene: " + what;
    }
    return fault;
}

} // namespace

// Only the two lists are filled; the switches for selections, drags and undo runs keep the
// defaults of SoakMenu.
SoakMenu fullSoakMenu()
{
    SoakMenu menu;
    menu.commands.assign(std::begin(menuCommands), std::end(menuCommands));
    menu.valueTools.assign(std::begin(valueToolCommands), std::end(valueToolCommands));
    return menu;
}

std::vector<SoakStep> randomSoakSteps(uint64_t seed, int count, const SoakMenu& menu)
{
    SplitMix random{seed * 0x2545F4914F6CDD1Dull + 1};
    std::vector<SoakStep> steps;
    for (int i = 0; i < count; i++) {
        // Every step takes two draws: the first gives the kind from its low byte and the choice
        // from the 24 bits above, the second gives b. A longer run with the same seed and menu
        // therefore begins with the same steps as a shorter one.
        const uint64_t r = random.next();
        steps.push_back(makeStep(uint8_t(r), uint32_t(r >> 8) & 0xffffff, uint32_t(random.next()), menu));
    }
    return steps;
}

std::vector<SoakStep> withSaveSteps(const std::vector<SoakStep>& steps, int every)
{
    if (every <= 0)
        return steps;
    std::vector<SoakStep> out;
    out.reserve(steps.size() + steps.size() / size_t(every));
    for (size_t i = 0; i < steps.size(); i++) {
        out.push_back(steps[i]);
        // With every = 3, seven steps get a save after the third and the sixth, nine in all, which
        // is the size reserved above.
        if ((i + 1) % size_t(every) == 0)
            out.push_back(SoakStep{SoakSave, 0, 0});
    }
    return out;
}

std::vector<SoakStep> soakStepsFromBytes(const uint8_t* data, size_t size, const SoakMenu& menu)
{
    std::vector<SoakStep> steps;
    // Five bytes make a step and a shorter rest is ignored, so 12 bytes give two steps. The choice
    // is a single byte here, so it reaches at most the first 256 entries of a menu list.
    for (size_t i = 0; i + 5 <= size; i += 5) {
        // b needs four bytes but only three are left, so its top byte is mixed from the first and
        // the last of them.
        const uint32_t b = uint32_t(data[i + 2]) | uint32_t(data[i + 3]) << 8 | uint32_t(data[i + 4]) << 16 |
                           uint32_t(data[i + 2] ^ data[i + 4]) << 24;
        steps.push_back(makeStep(data[i], data[i + 1], b, menu));
    }
    return steps;
}

// Runs in the calling process, so a crash takes the caller down with it.
SoakFault runSoak(int primitive, const std::vector<SoakStep>& steps)
{
    SoakRun run(primitive);
    return run.run(steps);
}

SoakFault runSoakIsolated(int primitive, const std::vector<SoakStep>& steps, bool quiet)
{
    int channel[2];
    // Without a pipe or a child the steps are still run, only without the protection from a crash.
    if (pipe(channel) != 0)
        return runSoak(primitive, steps);
    // Flushed before the fork so that the child does not start with a copy of output the parent
    // has not written yet.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return runSoak(primitive, steps);
    }
    if (child == 0) {
        close(channel[0]);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, 2);
        }
        progressChannel = channel[1];
        const SoakFault fault = runSoak(primitive, steps);
        progressChannel = -1;
        const std::string message = std::to_string(fault.step) + "\n" + fault.what;
        size_t written = 0;
        // A write may take only part of the message, so it is repeated from where the last one
        // stopped.
        while (written < message.size()) {
            const ssize_t n = write(channel[1], message.data() + written, message.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        close(channel[1]);
        // No exit handlers: the leak checker has nothing to say about a finished run.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop below would not see the end of
    // the data after the child is gone.
    close(channel[1]);
    std::string message;
    char buffer[4096];
    ssize_t n;
    // Everything is read before waitpid(): a child that fills the pipe would wait for a reader
    // while the parent waited for the child.
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The step lines come first; the last names the step a crash stopped in (the steps'
    // count: in the final undo and redo of everything).
    int lastStep = int(steps.size()) - 1;
    while (!message.empty() && message[0] == '@') {
        const size_t end = message.find('\n');
        // A last line without its newline was cut off by a crash, so its number is not used and
        // the previous one stands.
        if (end == std::string::npos)
            break;
        lastStep = std::atoi(message.c_str() + 1);
        message.erase(0, end + 1);
    }
    SoakFault fault;
    const size_t newline = message.find('\n');
    // The result counts only if the child exited normally and the line with its step arrived; the
    // text after the first newline is the fault, and it is empty for a clean run.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && newline != std::string::npos) {
        fault.step = std::atoi(message.substr(0, newline).c_str());
        fault.what = message.substr(newline + 1);
        return fault;
    }
    // A crash in the final undo and redo was told as the number of steps, which is no index. With
    // 10 steps, 10 becomes 9, so nothing is cut from the list when it is shrunk.
    fault.step = std::min(lastStep, int(steps.size()) - 1);
    if (WIFSIGNALED(status))
        fault.what = "the run crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    else
        fault.what = "the run stopped (exit status " + std::to_string(WEXITSTATUS(status)) + ", a sanitizer report)";
    return fault;
}

std::vector<SoakStep> shrinkSoak(int primitive, std::vector<SoakStep> steps, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    // A shorter list must fail the same way: a crash, a check of the meshes, or a history
    // depth whose scene differs in the same part.
    auto kind = [](const SoakFault& f) {
        // These words come from runSoakIsolated(), which puts them at the start of its crash
        // messages.
        if (f.what.rfind("the run", 0) == 0)
            return std::string("crash");
        // Keeps only the text from the last colon on. "undo to depth 3 did not restore the scene:
        // object Soak: UVs differ" becomes ": UVs differ", so the depth and the object may change
        // while the list shrinks.
        const size_t at = f.what.rfind(": ");
        if (f.what.find("differ") != std::string::npos && at != std::string::npos)
            return f.what.substr(at);
        if (f.what.find("objects where") != std::string::npos)
            return std::string("objects");
        if (f.what.find("stands where") != std::string::npos)
            return std::string("order");
        return std::string("mesh");
    };
    std::string wanted;
    auto fails = [&](const std::vector<SoakStep>& candidate, SoakFault* out) {
        // Each trial gets its own child, so a crash does not end the search and no static state
        // passes from one trial to the next. While wanted is empty any fault will do, which is how
        // the first run sets the kind to look for.
        const SoakFault fault = runSoakIsolated(primitive, candidate, true);
        if (out)
            *out = fault;
        return fault.found() && (wanted.empty() || kind(fault) == wanted);
    };
    SoakFault fault;
    // A list that does not fail has nothing to shrink and comes back as it was.
    if (!fails(steps, &fault))
        return steps;
    wanted = kind(fault);
    // A fault after step k needs no later step.
    if (fault.step >= 0 && size_t(fault.step) + 1 < steps.size())
        steps.resize(size_t(fault.step) + 1);
    // Chunks of halving size taken out while the list still fails; then single steps.
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1 && Clock::now() < end;) {
        bool removed = false;
        for (size_t start = 0; start < steps.size() && Clock::now() < end;) {
            // The candidate is the list without the steps from start up to start + chunk, or up to
            // the end if fewer are left.
            std::vector<SoakStep> candidate(steps.begin(), steps.begin() + long(start));
            candidate.insert(candidate.end(), steps.begin() + long(std::min(steps.size(), start + chunk)), steps.end());
            SoakFault f;
            if (!candidate.empty() && fails(candidate, &f)) {
                // start stays where it is after a removal, because the steps that followed have
                // moved into its place.
                steps = candidate;
                if (f.step >= 0 && size_t(f.step) + 1 < steps.size())
                    steps.resize(size_t(f.step) + 1);
                removed = true;
            } else {
                // These steps are needed for the fault, so the search goes on behind them.
                start += chunk;
            }
        }
        // Removing a step can make an earlier one unnecessary, so passes with single steps repeat
        // until one removes nothing. Ten steps that cannot be shortened are tried with chunks of
        // 5, 2 and 1.
        if (chunk == 1 && !removed)
            break;
        if (!removed || chunk > 1)
            chunk = chunk > 1 ? chunk / 2 : 1;
    }
    // Shorter undo and redo runs where they still fail.
    for (size_t i = 0; i < steps.size() && Clock::now() < end; i++)
        while ((steps[i].kind == SoakUndo || steps[i].kind == SoakRedo) && steps[i].a > 1 && Clock::now() < end) {
            std::vector<SoakStep> candidate = steps;
            // The run length goes down by one at a time and stops at 1; taking the whole step out
            // was already tried above.
            candidate[i].a--;
            if (!fails(candidate, nullptr))
                break;
            steps = candidate;
        }
    return steps;
}

std::string describeSoakStep(const SoakStep& step)
{
    // In the order of the numbers makeStep() gives out and select() takes.
    static const char* const modes[] = {"vertices", "edges", "faces", "object", "nothing"};
    std::ostringstream s;
    switch (step.kind) {
    case SoakCommand:
        s << "command " << step.a;
        break;
    case SoakSelect:
        s << "select " << modes[step.a % 5] << " " << step.b;
        break;
    case SoakUVSelect:
        s << "select in UV space " << modes[step.a % 5] << " " << step.b;
        break;
    case SoakValueTool:
        s << "value tool " << step.a << " dragged " << int32_t(int16_t(step.b & 0xffff)) % 150 << ", Enter";
        break;
    case SoakMoveDrag:
        // The same split and limits as in moveDrag(), so the text shows the pixels the drag really
        // covers.
        s << "move axis " << step.a % 3 << " by " << int(int16_t(step.b & 0xffff)) % 120 << ","
          << int(int16_t(step.b >> 16)) % 120;
        break;
    case SoakUndo:
        s << "undo x" << step.a;
        break;
    case SoakRedo:
        s << "redo x" << step.a;
        break;
    case SoakSave:
        s << "save";
        break;
    default:
        s << "step kind " << int(step.kind);
        break;
    }
    // The raw values come last, in the order of SoakStep's braces, so a printed step can be copied
    // back into code as it stands.
    s << "   {" << int(step.kind) << ", " << step.a << ", " << step.b << "}";
    return s.str();
}

std::string describeSoak(int primitive, const std::vector<SoakStep>& steps)
{
    // The order must follow the switch in SoakRun's constructor, which picks the starting object
    // by the same remainder.
    static const char* const names[soakPrimitiveCount] = {"a cube", "a quad with a hole", "a 3 x 2 grid",
                                                         "a 4 x 2 grid with live symmetry", "a sphere"};
    std::ostringstream s;
    s << "from " << names[primitive % soakPrimitiveCount] << ", " << steps.size() << " steps:\n";
    for (size_t i = 0; i < steps.size(); i++)
        s << "  " << i << ": " << describeSoakStep(steps[i]) << "\n";
    return s.str();
}
