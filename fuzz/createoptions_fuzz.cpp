// The create commands read their option groups as the user or a preference file left them:
// any int, any float (NaN, infinities, huge, negative) and any bool. Whatever the values,
// a creation then Undo and Redo must leave valid meshes with finite positions and nothing
// over the face budget, or leave the scene as it was.
//
// Input: a setup byte (which objects to add and select), a command selector, then four
// bytes for each value item of groups 164-176 in their order (ints and floats read from the
// bytes, a bool from the low bit, a choice index as any int).
#include "FuzzBytes.h"
#include "NestingWindow.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The create commands with option groups, the object commands that read 169-171, and the
// change ids that remake a primitive.
const int commandIds[] = {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 2, 3, 85, 192,
                          100051, 100060, 100061, 100062, 100063, 100064, 100065, 100066};
const int firstGroup = 164, lastGroup = 176;

struct FuzzScene {
    DispatchScene scene;
    NestingWindow window{4};
    FuzzScene()
    {
        window.commands = &scene.commands;
        scene.application.applicationWindow = &window;
        scene.application.buildPreferences();
    }
};

void fillGroups(SceneApplicationManager& app, FuzzBytes& in)
{
    for (int id = firstGroup; id <= lastGroup; id++) {
        PrefGroup* group = app.getPrefGroup(id);
        if (!group)
            continue;
        for (OptionsValue* item : group->items) {
            const int kind = item->valueType();
            const bool isValue = kind == OptionsValue::TypeInt || kind == OptionsValue::TypeChoice ||
                                 kind == OptionsValue::TypeBool || kind == OptionsValue::TypeFloat;
            if (!isValue)
                continue; // the Create buttons take no bytes
            const uint32_t raw = in.next32();
            switch (kind) {
            case OptionsValue::TypeInt:
                item->setInt(int(raw));
                break;
            case OptionsValue::TypeChoice:
                item->setChoiceIndex(int(raw));
                break;
            case OptionsValue::TypeBool:
                item->setBool(raw & 1);
                break;
            case OptionsValue::TypeFloat: {
                float f;
                std::memcpy(&f, &raw, sizeof f);
                item->setFloat(f);
                break;
            }
            default:
                break;
            }
        }
    }
}

void check(const DispatchScene& scene)
{
    for (Shape* shape : scene.objects.allShapes) {
        if (shape->shapeKind() != 1)
            continue;
        if (!checkMeshInvariants(*shape).empty())
            std::abort();
        if (!faceBudgetAllows(shape->faces.count))
            std::abort();
        for (const Vertex* v : shape->vertices)
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    static FuzzScene* fuzz = new FuzzScene;
    DispatchScene& scene = fuzz->scene;
    scene.reset();
    fuzz->window.log.clear();

    FuzzBytes in{data, size};
    const uint8_t setup = in.next();
    const int commandId = commandIds[in.next() % (sizeof(commandIds) / sizeof(commandIds[0]))];
    fillGroups(scene.application, in);

    // A cube, a profile line and an instance to work on, selected by the setup bits.
    Shape* cube = scene.addCube();
    Point3D a(1, 0, 0), b(1, 1, 0), c(2, 2, 0);
    GrowArray<Point3D*> points;
    points.append(&a);
    points.append(&b);
    points.append(&c);
    Shape* line = new Lineseg(points, 1);
    scene.objects.addShape(line);
    Shape* instance = new ShapeInstance(cube, false);
    scene.objects.addShape(instance);
    scene.commands.lastRepeatableCommand = 100 + (setup >> 4) % 10;
    Shape* candidates[] = {cube, line, instance};
    for (int i = 0; i < 3; i++)
        candidates[i]->setSelected(setup & (1 << i));
    scene.selection.notifySelectionChanged(true);

    scene.commands.commandDispatch(commandId, "", 0, 0, 0);
    check(scene);
    scene.commands.commandDispatch(68, "", 0, 0, 0);
    check(scene);
    scene.commands.commandDispatch(69, "", 0, 0, 0);
    check(scene);
    if (fuzz->window.depth != 0)
        std::abort();
    return 0;
}
