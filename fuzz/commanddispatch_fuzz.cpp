// Commands reach the dispatcher from menus, keys, mouse bindings, buttons, settings files
// and the windows' own text: any id (negative, unnamed, mouse-only, options, custom files,
// far out of range), any type, any text and any position must run to completion on a small
// scene, with both undo histories kept within their limit and nested commands bounded.
//
// The tool-window table holds recording windows, so the commands that open windows and
// fill options groups run their whole path.
//
// Input: a setup byte (undo limit, a selected cube, UV space, a tool on the stack), then
// up to 48 commands of 12 bytes: id selector, 4 id bytes, type, text length, text seed,
// x and y (2 bytes each). A selector from 240 on acts on the scene instead (see
// sceneAction): it adds the edit scene (a cube, a holed quad and a fin of three faces on
// one edge), selects or highlights elements of it or of its texture proxies, sets the edit
// or UV commands' options, or shows the UV view and runs the after-command hooks.
// After every command (and the selection's after-command hook, which the controller always
// runs) each mesh of the scene passes the invariant checker and no selection list or
// highlight names a recycled element. Once the scene is emptied after
// the input, the element pools hold as many objects as when it was first emptied: an
// element an edit dropped without recycling it is never seen by the leak checker (the pools
// are scanned as roots), and over a long run such elements kept the memory growing.
#include "FuzzBytes.h"
#include "NestingWindow.h"
#include "RecordingToolWindows.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/RecordingTool.h"
#include "support/SceneFixtures.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

using Bytes = FuzzBytes;

// Nested commands go straight back into the dispatcher, as the controller sends them; a
// chain deeper than this is a loop.
constexpr int maxNesting = 8;

struct FuzzScene {
    DispatchScene scene;
    NestingWindow window{maxNesting};
    RecordingTool tool{"fuzz", nullptr};
    RecordingToolWindows toolWindows;

    FuzzScene()
    {
        window.commands = &scene.commands;
        scene.application.applicationWindow = &window;
        scene.application.setToolWindows(&toolWindows.table);
    }
};

int takeId(Bytes& in)
{
    const uint8_t selector = in.next();
    const uint32_t raw = in.next32();
    switch (selector % 8) {
    case 0:
        return int(raw % 320); // the menu commands and a few past them
    case 1:
        return 9000 + int(raw % 20); // mouse-only commands
    case 2:
        return 100000 + int(raw % 200); // options, changes and menu titles
    case 3:
        return 200000 + int(raw % 100000); // custom files menu
    case 4:
        return -1 - int(raw % 1000);
    case 5:
        return int(raw); // anything
    case 6: {
        static const int edges[] = {INT_MIN, INT_MAX, 0, 150, 181, 306, 307, 308, 9999, 99999, 300000, 199999};
        return edges[raw % (sizeof(edges) / sizeof(edges[0]))];
    }
    default: {
        // The ids with rows and special steps.
        static const int routed[] = {5,   8,   14,  21,  22,  24,  30,  32,  35,  36,  37,  38,  41,  45,
                                     51,  68,  69,  92,  93,  105, 108, 121, 123, 131, 145, 146, 148, 149,
                                     181, 182, 184, 188, 206, 213, 214, 233, 234, 247, 253, 254, 260, 261,
                                     262, 276, 302, 9011, 9012, 9013, 9014, 100051, 100065, 100067, 100071,
                                     100072, 100110, 100116, 65,  77,  78,  198, 200, 232, 308, 100053, 100054,
                                     // The edit, topology and clipboard commands.
                                     0,   1,   62,  10,  63,  64,  46,  47,  50,  88,  100, 48,  59,  60,
                                     61,  67,  70,  73,  75,  76,  143, 178, 187, 243, 223, 231, 245, 307,
                                     // The UV, map image and shape display commands.
                                     249, 257, 266, 267, 268, 258, 269, 280, 281, 282, 285, 286, 287, 288,
                                     289, 290, 291, 292, 294, 295, 58,  270, 80,  81,  183, 219, 220, 82,
                                     83,  89,  90,  136, 137, 260};
        return routed[raw % (sizeof(routed) / sizeof(routed[0]))];
    }
    }
}

int takeType(Bytes& in)
{
    const uint8_t b = in.next();
    return (b & 0x80) ? int(int8_t(b)) * 1000 : int(b % 5);
}

std::string takeText(Bytes& in)
{
    const uint8_t length = in.next();
    const uint8_t seed = in.next();
    const size_t n = length == 255 ? 5000 : length;
    std::string text(n, 'a');
    for (size_t i = 0; i < n; i++)
        text[i] = char(seed + i * 7); // any byte but the terminating NUL
    for (char& c : text)
        if (c == 0)
            c = 1;
    return text;
}

int takeCoordinate(Bytes& in)
{
    const int16_t v = in.next16();
    if (v == INT16_MIN)
        return INT_MIN;
    if (v == INT16_MAX)
        return INT_MAX;
    return v;
}

// ---- The edit scene and the actions on it

void addEditScene(DispatchScene& scene)
{
    Shape* cube = makeCubeShape(Point3D(0, 0, 0), 0.5f);
    cube->name = "Cube";
    scene.objects.addShape(cube);
    Shape* holed = new Shape();
    buildQuadWithHole(*holed);
    holed->name = "Holed";
    holed->refresh(true, true, -1);
    scene.objects.addShape(holed);
    Shape* fin = makeFinShape(Point3D(0, 0, 3));
    fin->name = "Fin";
    scene.objects.addShape(fin);
}

Shape* pickObject(DispatchScene& scene, uint32_t raw)
{
    const GrowArray<Shape*>& list = scene.objects.objects;
    return list.count > 0 ? list[int(raw % uint32_t(list.count))] : nullptr;
}

// Selects (add) the element numbered by raw's high bits of the picked object in the mode.
void selectElement(DispatchScene& scene, int mode, uint32_t raw)
{
    Shape* object = pickObject(scene, raw);
    if (!object || object->shapeKind() != 1)
        return;
    SceneSelectionManager& s = scene.selection;
    if (s.selectionMode != mode) {
        s.setSelectionMode(4);
        object->setSelected(true);
        s.notifySelectionChanged(true);
        s.setSelectionMode(mode);
    }
    const uint32_t k = raw >> 8;
    Geometry* element = nullptr;
    if (mode == 0 && object->vertices.count > 0)
        element = object->vertices[int(k % uint32_t(object->vertices.count))];
    else if (mode == 1 && object->edges.count > 0)
        element = object->edges[int(k % uint32_t(object->edges.count))];
    else if (mode == 2 && object->faces.count > 0)
        element = object->faces[int(k % uint32_t(object->faces.count))];
    else if (mode == 4)
        element = object;
    if (element)
        element->setSelected(true);
    s.notifySelectionChanged(true);
}

void highlightElement(DispatchScene& scene, uint32_t raw)
{
    Shape* object = pickObject(scene, raw);
    SceneSelectionManager& s = scene.selection;
    s.clearHighlight();
    if (!object || object->shapeKind() != 1)
        return;
    // As the pointer sets it: stamped with the shape's change count, so the hook after a
    // command that changed the shape drops it.
    const uint32_t k = raw >> 8;
    if ((raw & 0x80) && object->edges.count > 0)
        s.setHighlight(object, object->edges[int(k % uint32_t(object->edges.count))]);
    else if (object->faces.count > 0)
        s.setHighlight(object, object->faces[int(k % uint32_t(object->faces.count))]);
}

// The options the edit commands read, from raw bits: in range, at the edges and beyond.
void setEditOptions(DispatchScene& scene, uint32_t raw, int x, int y)
{
    SceneApplicationManager& app = scene.application;
    const float wild[] = {0.0f, -1.0f, 0.5f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 3.0f};
    if (app.preferenceGroups.count == 0)
        app.buildPreferences();
    // The items exist once the tree is built; a missing one is left alone.
    if (int* sections = app.getIntOptionPointer(49, "Cut Sections"))
        *sections = x;
    if (int* axis = app.getIntOptionPointer(177, "Mirror From Axis"))
        *axis = y;
    if (float* tolerance = app.getFloatOptionPointer(177, "Tolerance"))
        *tolerance = wild[raw & 7];
    if (float* degrees = app.getFloatOptionPointer(100120, "Degree Tolerance"))
        *degrees = wild[(raw >> 3) & 7];
    SceneCommandManager::smoothIterations = int(int16_t(raw >> 6)) % 50;
    SceneCommandManager::smoothVolumePreserve = wild[(raw >> 22) & 7];
    SceneCommandManager::flattenAxis = int((raw >> 25) & 7);
    SceneCommandManager::deleteOriginalFromBoolean = (raw >> 28) & 1;
}

// The UV and map commands' settings (Nudge UVs, the two map bakes, the UV export) from raw
// bits: in range, at the edges and beyond. The dialogs are cancelled, so no image is made.
void setUVOptions(uint32_t raw, int x, int y)
{
    const float wild[] = {0.0f, -1.0f, 0.5f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 45.0f};
    TextureProxy::nudgeUAmount = wild[raw & 7];
    TextureProxy::nudgeVAmount = wild[(raw >> 3) & 7];
    TextureProxy::nudgeRotateAmount = wild[(raw >> 6) & 7];
    SceneCommandManager::normalMapWidth = x;
    SceneCommandManager::normalMapHeight = y;
    SceneCommandManager::normalMapCoords = int((raw >> 9) & 3);
    SceneCommandManager::normalMapSwap = int((raw >> 11) & 7);
    SceneCommandManager::normalMapInvertRed = (raw >> 14) & 1;
    SceneCommandManager::normalMapInvertGreen = (raw >> 15) & 1;
    SceneCommandManager::normalMapInvertBlue = (raw >> 16) & 1;
    SceneCommandManager::normalMapRaytrace = (raw >> 17) & 1;
    SceneCommandManager::normalMapSamples = x * y;
    SceneCommandManager::normalMapRayLength = wild[(raw >> 18) & 7];
    SceneCommandManager::displacementMapWidth = y;
    SceneCommandManager::displacementMapHeight = x;
    SceneCommandManager::displacementMapSamples = -x;
    SceneCommandManager::displacementMapRayLength = wild[(raw >> 21) & 7];
    TextureProxy::imageExportWidth = x * 1000;
    TextureProxy::imageExportHeight = y;
    for (int i = 0; i < 4; i++) {
        TextureProxy::imageExportBG[i] = wild[(raw >> (24 + i)) & 7];
        TextureProxy::imageExportFG[i] = wild[(raw >> (25 + i)) & 7];
    }
}

// What the settings above change, put back after each input.
struct UVSettings {
    float nudgeU = TextureProxy::nudgeUAmount, nudgeV = TextureProxy::nudgeVAmount,
          nudgeRotate = TextureProxy::nudgeRotateAmount;
    int nw = SceneCommandManager::normalMapWidth, nh = SceneCommandManager::normalMapHeight,
        nc = SceneCommandManager::normalMapCoords, swap = SceneCommandManager::normalMapSwap;
    bool ir = SceneCommandManager::normalMapInvertRed, ig = SceneCommandManager::normalMapInvertGreen,
         ib = SceneCommandManager::normalMapInvertBlue, self = SceneCommandManager::normalMapRaytrace;
    int ns = SceneCommandManager::normalMapSamples;
    float nl = SceneCommandManager::normalMapRayLength;
    int dw = SceneCommandManager::displacementMapWidth, dh = SceneCommandManager::displacementMapHeight,
        ds = SceneCommandManager::displacementMapSamples;
    float dl = SceneCommandManager::displacementMapRayLength;
    int ew = TextureProxy::imageExportWidth, eh = TextureProxy::imageExportHeight;
    float bg[4], fg[4];

    UVSettings()
    {
        std::memcpy(bg, TextureProxy::imageExportBG, sizeof bg);
        std::memcpy(fg, TextureProxy::imageExportFG, sizeof fg);
    }
    void restore() const
    {
        TextureProxy::nudgeUAmount = nudgeU;
        TextureProxy::nudgeVAmount = nudgeV;
        TextureProxy::nudgeRotateAmount = nudgeRotate;
        SceneCommandManager::normalMapWidth = nw;
        SceneCommandManager::normalMapHeight = nh;
        SceneCommandManager::normalMapCoords = nc;
        SceneCommandManager::normalMapSwap = swap;
        SceneCommandManager::normalMapInvertRed = ir;
        SceneCommandManager::normalMapInvertGreen = ig;
        SceneCommandManager::normalMapInvertBlue = ib;
        SceneCommandManager::normalMapRaytrace = self;
        SceneCommandManager::normalMapSamples = ns;
        SceneCommandManager::normalMapRayLength = nl;
        SceneCommandManager::displacementMapWidth = dw;
        SceneCommandManager::displacementMapHeight = dh;
        SceneCommandManager::displacementMapSamples = ds;
        SceneCommandManager::displacementMapRayLength = dl;
        TextureProxy::imageExportWidth = ew;
        TextureProxy::imageExportHeight = eh;
        std::memcpy(TextureProxy::imageExportBG, bg, sizeof bg);
        std::memcpy(TextureProxy::imageExportFG, fg, sizeof fg);
    }
};

// Selects (add) an element of a texture proxy in UV space, or highlights it (raw bit 7).
void pickUVElement(DispatchScene& scene, uint32_t raw)
{
    const GrowArray<Shape*>& proxies = scene.objects.textureProxies;
    if (proxies.count == 0)
        return;
    Shape* proxy = proxies[int(raw % uint32_t(proxies.count))];
    SceneSelectionManager& s = scene.selection;
    scene.objects.setSpace(1);
    const uint32_t k = raw >> 10;
    const int mode = int((raw >> 8) & 3) == 3 ? 4 : int((raw >> 8) & 3);
    if (raw & 0x80) {
        s.clearHighlight();
        if (proxy->vertices.count > 0)
            s.setHighlight(proxy, proxy->vertices[int(k % uint32_t(proxy->vertices.count))]);
        return;
    }
    if (s.selectionMode != mode) {
        s.setSelectionMode(4);
        proxy->setSelected(true);
        s.notifySelectionChanged(true);
        s.setSelectionMode(mode);
    }
    Geometry* element = proxy;
    if (mode == 0 && proxy->vertices.count > 0)
        element = proxy->vertices[int(k % uint32_t(proxy->vertices.count))];
    else if (mode == 1 && proxy->edges.count > 0)
        element = proxy->edges[int(k % uint32_t(proxy->edges.count))];
    else if (mode == 2 && proxy->faces.count > 0)
        element = proxy->faces[int(k % uint32_t(proxy->faces.count))];
    element->setSelected(true);
    s.notifySelectionChanged(true);
}

// The UV view on screen as the program puts it there: by a command, whose after-command
// hooks then run (the layouts' upkeep among them, so that no layout is left from before the
// last edit), and from then on after every command.
void showUVView(DispatchScene& scene, bool& afterHooks)
{
    if (scene.display->showsUVView() && afterHooks)
        return;
    scene.display->setViewCamera(8);
    afterHooks = true;
    for (SceneManager* manager : scene.commands.managerList)
        manager->commandExecuted(0, 0);
}

// Selector 240 on: 0 the edit scene, 1-3 select a vertex, edge or face, 4 select an object,
// 5 highlight, 6 options, 7 deselect, 8 the UV view shown and the after-command hooks run
// at once and from then on (the texture proxy upkeep among them), 9 the UV settings, 10 a
// UV element selected or highlighted, in the UV view; the rest add the scene too.
void sceneAction(DispatchScene& scene, uint8_t selector, uint32_t raw, int x, int y, bool& afterHooks)
{
    switch (selector - 240) {
    case 8:
        showUVView(scene, afterHooks);
        break;
    case 9:
        setUVOptions(raw, x, y);
        break;
    case 10:
        // UV elements are picked in a UV view: the program is in UV space only while the
        // current view shows one.
        showUVView(scene, afterHooks);
        pickUVElement(scene, raw);
        break;
    case 1:
    case 2:
    case 3:
        selectElement(scene, selector - 241, raw);
        break;
    case 4:
        selectElement(scene, 4, raw);
        break;
    case 5:
        highlightElement(scene, raw);
        break;
    case 6:
        setEditOptions(scene, raw, x, y);
        break;
    case 7:
        scene.selection.deselectAll();
        scene.selection.notifySelectionChanged(true);
        break;
    default:
        if (scene.objects.objects.count < 24)
            addEditScene(scene);
        break;
    }
}

template <class T>
void checkNotRecycled(const GrowArray<T*>& list)
{
    for (T* element : list)
        if (element && elementIsRecycled(element))
            std::abort();
}

// Pairs of vertices joined by two edges or more, of one face each: what Break leaves where a
// cut ends inside the surface, and a layout's borders along a seam edge of several faces
// (one for each face). The checker is told how many there are and checks the rest.
int countSlits(const Shape& shape)
{
    std::map<std::pair<const Vertex*, const Vertex*>, std::pair<int, int>> pairs;
    for (const Edge* e : shape.edges) {
        const Vertex* a = std::min(e->end1, e->end2);
        const Vertex* b = std::max(e->end1, e->end2);
        auto& entry = pairs[{a, b}];
        entry.first++;
        entry.second += e->faces.count == 1;
    }
    int slits = 0;
    for (const auto& p : pairs)
        slits += p.second.first >= 2 && p.second.second == p.second.first;
    return slits;
}

// Every mesh sound, and nothing the selection names recycled.
void checkScene(const DispatchScene& scene)
{
    for (Shape* shape : scene.objects.allShapes) {
        if (shape->shapeKind() != 1 && shape->shapeKind() != 4)
            continue;
        const std::string fault = checkMeshInvariants(*shape, countSlits(*shape));
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", shape->name.cStr(), fault.c_str());
            std::abort();
        }
    }
    const SceneSelectionManager& s = scene.selection;
    checkNotRecycled(s.selectedVertices);
    checkNotRecycled(s.selectedEdges);
    checkNotRecycled(s.selectedFaces);
    checkNotRecycled(s.selectedObjects);
    checkNotRecycled(s.editableShapes);
    for (const void* p : {(const void*)s.highlightShape, (const void*)s.highlightFace, (const void*)s.highlightEdge,
                          (const void*)s.highlightVertex})
        if (p && elementIsRecycled(p))
            std::abort();
}

// Pool objects in use: what the scene's fixtures keep between inputs, once it is emptied.
struct PoolsInUse {
    size_t vertices, edges, faces, shapes;

    static PoolsInUse now()
    {
        return {Vertex::vertexPool.inUseCount(), Edge::edgePool.inUseCount(), Face::facePool.inUseCount(),
                Shape::shapePool.inUseCount()};
    }
    bool operator!=(const PoolsInUse& o) const
    {
        return vertices != o.vertices || edges != o.edges || faces != o.faces || shapes != o.shapes;
    }
};

// The scene emptied after an input holds what it held when it was first emptied: the input
// left no element behind.
void checkPoolsAfterReset(const PoolsInUse& first)
{
    const PoolsInUse now = PoolsInUse::now();
    if (now != first) {
        std::fprintf(stderr, "the last input left elements in use: vertices %zu, edges %zu, faces %zu, shapes %zu "
                             "(after the first emptying: %zu, %zu, %zu, %zu)\n",
                     now.vertices, now.edges, now.faces, now.shapes, first.vertices, first.edges, first.faces,
                     first.shapes);
        std::abort();
    }
}

void checkLimits(const DispatchScene& scene, const NestingWindow& window)
{
    const int limit = UndoManager::undoLimit();
    for (const UndoManager* history : {scene.commands.editHistory, scene.commands.selectionHistory})
        if (history->undoStack.count > limit || history->redoStack.count > limit)
            std::abort();
    if (window.depth != 0 || scene.tools.toolStack.count > maxNesting)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    // The managers live for the whole run, as in the program; each input starts afresh.
    static FuzzScene* fuzz = new FuzzScene;
    DispatchScene& scene = fuzz->scene;
    scene.reset();
    fuzz->toolWindows.closeAll();
    fuzz->window.log.clear();
    static const PoolsInUse emptied = PoolsInUse::now();
    // Subdivide and Repeat may ask for levels up to half the machine's memory, which the
    // product allows and the run's memory cap does not: levels stay small, and the refusal
    // and its message are still met.
    Shape::levelFaceLimit = int64_t(1) << 16;

    Bytes in{data, size};
    const uint8_t setup = in.next();
    UndoManager::maxUndoLevel = 1 + setup % 12;
    if (setup & 0x10)
        scene.selectObject(scene.addCube());
    if (setup & 0x20)
        scene.objects.setSpace(1);
    if (setup & 0x40) {
        fuzz->tool.handles.clear();
        if (setup & 0x80)
            fuzz->tool.handles.insert("handleCommand");
        GrowArray<Tool*> stack;
        stack.append(&fuzz->tool);
        for (Tool* t : scene.tools.toolStack)
            stack.append(t);
        scene.tools.toolStack = stack;
    }

    const int savedIterations = SceneCommandManager::smoothIterations;
    const float savedVolume = SceneCommandManager::smoothVolumePreserve;
    const int savedAxis = SceneCommandManager::flattenAxis;
    const bool savedDelete = SceneCommandManager::deleteOriginalFromBoolean;
    const UVSettings savedUV;
    bool afterHooks = false;
    for (int i = 0; i < 48 && in.more(); i++) {
        const uint8_t selector = in.peek();
        if (selector >= 240) {
            in.next();
            const uint32_t raw = in.next32();
            in.next(); // type
            in.next(); // text length
            in.next(); // text seed
            const int x = in.next16();
            const int y = in.next16();
            sceneAction(scene, selector, raw, x, y, afterHooks);
            continue;
        }
        const int id = takeId(in);
        const int type = takeType(in);
        const std::string text = takeText(in);
        const int x = takeCoordinate(in);
        const int y = takeCoordinate(in);
        if (scene.commands.commandDispatch(id, text.c_str(), type, x, y) != 1)
            std::abort();
        // The controller runs every manager's hook after a command; the selection's (which
        // drops a highlight on a shape the command changed) always, the rest from the
        // scene action that asks for them on, or from the first command that puts a UV view
        // on screen (a view layout can): while one is shown the program keeps the layouts up
        // after every command, and the UV commands count on that.
        afterHooks = afterHooks || scene.display->showsUVView();
        if (afterHooks)
            for (SceneManager* manager : scene.commands.managerList)
                manager->commandExecuted(id, type);
        else
            scene.selection.commandExecuted(id, type);
        checkLimits(scene, fuzz->window);
        if (std::getenv("TARN_FUZZ_TRACE"))
            std::fprintf(stderr, "command %d type %d\n", id, type);
        checkScene(scene);
        fuzz->window.log.clear();
    }
    scene.selection.clearHighlight();
    SceneCommandManager::smoothIterations = savedIterations;
    SceneCommandManager::smoothVolumePreserve = savedVolume;
    SceneCommandManager::flattenAxis = savedAxis;
    SceneCommandManager::deleteOriginalFromBoolean = savedDelete;
    savedUV.restore();
    scene.reset();
    checkPoolsAfterReset(emptied);
    return 0;
}
