// Commands reach the dispatcher from menus, keys, mouse bindings, buttons, settings files
// and the windows' own text: any id (negative, unnamed, mouse-only, options, custom files,
// far out of range), any type, any text and any position must run to completion on a small
// scene, with both undo histories kept within their limit and nested commands bounded.
//
// Input: a setup byte (undo limit, a selected cube, UV space, a tool on the stack), then
// up to 48 commands of 12 bytes: id selector, 4 id bytes, type, text length, text seed,
// x and y (2 bytes each).
#include "FuzzBytes.h"
#include "NestingWindow.h"

#include "Managers/SceneCommandManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/RecordingTool.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Bytes = FuzzBytes;

// Nested commands go straight back into the dispatcher, as the controller sends them; a
// chain deeper than this is a loop.
constexpr int maxNesting = 8;

struct FuzzScene {
    DispatchScene scene;
    NestingWindow window{maxNesting};
    RecordingTool tool{"fuzz", nullptr};

    FuzzScene()
    {
        window.commands = &scene.commands;
        scene.application.applicationWindow = &window;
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
                                     100072, 100110, 100116, 65,  77,  78,  198, 200, 232, 308, 100053, 100054};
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
    fuzz->window.log.clear();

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

    for (int i = 0; i < 48 && in.more(); i++) {
        const int id = takeId(in);
        const int type = takeType(in);
        const std::string text = takeText(in);
        const int x = takeCoordinate(in);
        const int y = takeCoordinate(in);
        if (scene.commands.commandDispatch(id, text.c_str(), type, x, y) != 1)
            std::abort();
        checkLimits(scene, fuzz->window);
        fuzz->window.log.clear();
    }
    return 0;
}
