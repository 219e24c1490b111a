// Array (2), Instance (3) and Add Light (192): new objects placed from the selection or
// at the origin, added in one pass and selected.
#include "Managers/SceneObjectManager.h"

#include "Base/GrowString.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"

void SceneObjectManager::createArray()
{
    GrowArray<Shape*> selected = selectedObjectsAtStart();
    if (selected.count != 2) {
        showStatus("You must select exactly two objects to create an array");
        return;
    }
    Shape* source = selected[0];
    Shape* pattern = selected[1];
    // One instance per base vertex; an instance or a light as pattern lists none of its own.
    GrowArray<Shape*> created;
    created.reserve(pattern->vertices.count);
    for (Vertex* v : pattern->vertices) {
        ShapeInstance* instance = new ShapeInstance(source, false);
        instance->pivot().set(v->x, v->y, v->z);
        instance->pivot().normal = v->normal;
        created.append(instance);
    }
    addAndSelect(created);
}

void SceneObjectManager::createInstances()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    GrowArray<Shape*> selected;
    if (selection && selection->selectionMode == 4)
        selected = selectedObjectsAtStart();
    if (selected.count == 0) {
        showStatus("You must select at least one object in object selection mode to create an instance");
        return;
    }
    GrowArray<Shape*> created;
    for (Shape* object : selected)
        created.append(new ShapeInstance(object, false));
    addAndSelect(created);
}

void SceneObjectManager::addLight()
{
    Light* light = new Light(LightType(Light::defaultType), Point3D(0.0f, 0.0f, 0.0f), nullptr);
    addShape(light);
    selectNew(light);
    announceSelection();
    Light::globalVisibility = true;
}
