// Boolean Subtract, Combine and Intersect of the two selected objects: the result enters
// the scene selected and, with deleteOriginalFromBoolean, the operands leave it; one step.
#include "Managers/EditCommandSupport.h"

#include "Managers/URaddShapes.h"
#include "Managers/URdeleteShapes.h"

void SceneCommandManager::booleanOperation(int kind)
{
    EditContext c(*this);
    if (!c.ready())
        return;
    GrowArray<Shape*> operands;
    operands.assign(c.selection->selectedObjects);
    if (operands.count != 2 || operands[0]->shapeKind() != 1 || operands[1]->shapeKind() != 1) {
        c.say("You must select exactly two shapes in order to perform a boolean operation");
        return;
    }
    // A failure leaves the scene and both histories as they were: no step is opened for it.
    Shape* result = operands[1]->booleanWith(operands[0], kind);
    if (!result) {
        c.say("Could not perform the boolean operation (mesh has edges with more than 2 adjacent faces)");
        return;
    }
    {
        UndoStep step(*this);
        URaddShapes* adding = new URaddShapes(c.objects, true);
        c.objects->addShape(result);
        addUndo(adding);
        redrawRequested = true;
        operands[0]->setSelected(false);
        operands[1]->setSelected(false);
        SceneSelectionManager::selectIfFree(result);
        if (deleteOriginalFromBoolean) {
            URdeleteShapes* removal = new URdeleteShapes(c.objects, true);
            c.objects->removeShapes(operands, false);
            addUndo(removal);
        }
    }
    c.announce();
}
