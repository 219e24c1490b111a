// What the creating commands share: the selection they start from, the selected bit of a
// new object, the one announcement at the end, and the report of a refused build.
#include "Managers/SceneObjectManager.h"

#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"

void SceneObjectManager::showStatus(const GrowString& text)
{
    if (managers && managers->applicationManager)
        managers->applicationManager->showMessage(text, 0);
}

GrowArray<Shape*> SceneObjectManager::selectedObjectsAtStart() const
{
    // addShape clears the selection, so the commands work from a copy.
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    return selection ? GrowArray<Shape*>(selection->selectedObjects) : GrowArray<Shape*>();
}

void SceneObjectManager::selectNew(Shape* shape)
{
    if (!shape->isHidden() && !shape->hasMode(ModeLocked))
        shape->setSelected(true);
}

void SceneObjectManager::announceSelection()
{
    if (SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr)
        selection->notifySelectionChanged(true);
}

bool SceneObjectManager::keepBuilt(Shape* shape, const GrowString& refusal)
{
    if (shape->vertices.count > 0)
        return true;
    shape->recycle();
    showStatus(refusal);
    return false;
}

void SceneObjectManager::addCreatedShapes(const GrowArray<Shape*>& created)
{
    if (created.count == 0)
        return;
    if (SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr) {
        selection->setSelectionMode(4);
        selection->deselectAll();
    }
    // New shapes are in no list and own no layouts yet: no look-ups needed.
    objects.reserve(objects.count + created.count);
    allShapes.reserve(allShapes.count + created.count);
    for (Shape* shape : created) {
        if (shape->shapeKind() == 4) {
            textureProxies.append(shape);
        } else {
            objects.append(shape);
            if (shape->shapeKind() == 3)
                lights.append(shape);
        }
        allShapes.append(shape);
    }
    redrawRequested = true;
    requestObjectWindowsUpdate();
    updateBounds();
}

void SceneObjectManager::addAndSelect(const GrowArray<Shape*>& created)
{
    addCreatedShapes(created);
    for (Shape* shape : created)
        selectNew(shape);
    announceSelection();
}
