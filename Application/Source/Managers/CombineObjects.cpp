// Combine Objects and the combine step of Merge, Bridge and the merge tool: the shapes
// after the first leave the scene and their elements join the first.
#include "Managers/EditCommandSupport.h"

#include "Managers/URdeleteShapes.h"
#include "Managers/URmergeShapes.h"

Shape* SceneCommandManager::combineObjects(const GrowArray<Shape*>& shapes)
{
    EditContext c(*this);
    if (!c.ready() || shapes.count < 2)
        return shapes.count > 0 ? shapes[0] : nullptr;
    // The list may be the selection's own, which the removal rebuilds: work on a copy.
    GrowArray<Shape*> list;
    list.assign(shapes);
    URdeleteShapes* removal = new URdeleteShapes(c.objects, false);
    URmergeShapes* merging = new URmergeShapes(list);
    GrowArray<Shape*> others;
    GrowArray<InnerShape*> otherMeshes;
    for (int i = 1; i < list.count; i++) {
        others.append(list[i]);
        otherMeshes.append(list[i]);
    }
    c.objects->removeShapes(others, false);
    addUndo(removal);
    list[0]->combine(otherMeshes);
    addUndo(merging);
    c.announce();
    return list[0];
}

void SceneCommandManager::combineSelectedObjects()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    GrowArray<Shape*> objects = meshShapes(c.selection->selectedObjects);
    // Only plain shapes have elements to join.
    objects.compact([](Shape* s) { return s->shapeKind() == 1; });
    if (objects.count < 2) {
        c.say("You must select faces, edges, or multiple shapes or vertices to merge");
        return;
    }
    UndoStep step(*this);
    combineObjects(objects);
    redrawRequested = true;
    sceneWasChanged = true;
}
