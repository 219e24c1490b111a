#include "Tools/ShellManipulator.h"

#include "Base/CommandNames.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/URinitTool.h"

ShellManipulator::ShellManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(66)));
}

bool ShellManipulator::begin()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (!selection || !commands || !managers->toolManager || !shapeAdjuster)
        return false;
    // Only plain meshes have a surface to thicken: a light's or a layout's points would be
    // copied into a list that nothing frees.
    GrowArray<Shape*> shapes = selection->targetShapesOrAll();
    shapes.compact([](Shape* s) { return s->shapeKind() == 1; });
    if (shapes.count == 0) {
        refuse("You must select at least one object to perform a shell operation");
        return false;
    }
    shapeAdjuster->reset();
    GrowArray<InnerShape*> edited;
    for (Shape* shape : shapes)
        edited.append(shape);
    shapeAdjuster->addEditedShapes(edited);
    UndoManager* history = commands->editHistory;
    history->beginGroup();
    commands->addUndo(new URinitTool(managers->toolManager));
    for (Shape* shape : shapes) {
        URChangeGeometry* record = new URChangeGeometry(shape, true);
        shape->shell(shapeAdjuster);
        commands->addUndo(record);
    }
    history->endGroup();
    relistSelection();
    // The group already holds the change: a drag needs no move undo of its own.
    startPending = false;
    grabFreeHandle();
    return true;
}

bool ShellManipulator::mouseMove(int x, int y, Viewport* viewport)
{
    ValueManipulator::mouseMove(x, y, viewport);
    currentHandleNumber = 0;
    return false;
}

bool ShellManipulator::allowsHighlight() { return false; }
