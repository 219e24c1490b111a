// "Instance Mirror Toggle": each selected object turns its live mirror on (across the axis
// of "Instance Mirror Options") or off, on its own. The former states are recorded, so the
// toggle can be undone and counts as a change of the scene.
#include "Managers/SceneCommandManager.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URinstanceMirror.h"
#include "Shapes/Shape.h"

namespace {
// "Instance Mirror Options".
const int mirrorOptionsGroup = 124;
} // namespace

void SceneCommandManager::toggleInstanceMirror()
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!application || !selection)
        return;
    const int axis = application->getIntOption(mirrorOptionsGroup, "Mirror From Axis");
    if (selection->selectedObjects.count == 0) {
        application->showMessage(GrowString("You must select at least one object to set instance mirroring"), 0);
        return;
    }
    GrowArray<Shape*> objects;
    objects.assign(selection->selectedObjects);
    URinstanceMirror* record = new URinstanceMirror(objects);
    for (Shape* object : objects)
        if (object)
            object->setInstanceMirror(object->instanceMirror == nullptr, axis);
    addUndo(record);
    redrawRequested = true;
}
