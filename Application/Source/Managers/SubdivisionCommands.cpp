// The subdivision commands: Subdivide, Unsubdivide, Toggle Current Subdivision and Clear
// Higher Subdivision on the selected objects (every visible, unlocked object of the
// current space when none is selected), and Refine Control Mesh, which makes the shown
// level the new cage under one undo step.
#include "Managers/EditCommandSupport.h"

#include "Tools/SceneToolManager.h"

namespace {

// The selected objects, or every visible, unlocked object of the current space.
GrowArray<Shape*> subdivisionTargets(const EditContext& c)
{
    GrowArray<Shape*> out;
    out.assign(c.selection->selectedObjects);
    if (out.count == 0)
        out = c.objects->collectObjects(false, false);
    return meshShapes(out);
}

template <class Operation>
void eachTarget(SceneCommandManager& m, bool windows, Operation operation)
{
    EditContext c(m);
    if (!c.ready())
        return;
    for (Shape* shape : subdivisionTargets(c))
        operation(c, shape);
    m.redrawRequested = true;
    m.sceneWasChanged = true;
    if (windows && c.application)
        c.application->requestSelectionWindowsUpdate();
}

} // namespace

void SceneCommandManager::toggleCurrentSubdivision()
{
    eachTarget(*this, true, [](const EditContext&, Shape* shape) { shape->toggleCurrentSubdivision(); });
}

void SceneCommandManager::unsubdivideObjects()
{
    eachTarget(*this, true, [](const EditContext&, Shape* shape) { shape->unsubdivide(); });
}

void SceneCommandManager::subdivideObjects()
{
    bool refused = false;
    eachTarget(*this, true, [&](const EditContext&, Shape* shape) {
        if (!shape->subdivide())
            refused = true;
    });
    if (refused && managers && managers->applicationManager)
        managers->applicationManager->showMessage(
            GrowString("Could not subdivide further: the highest level or the face budget is reached"), 0);
}

void SceneCommandManager::clearHigherSubdivision()
{
    eachTarget(*this, false, [](const EditContext&, Shape* shape) { shape->clearHigherSubdivision(); });
}

void SceneCommandManager::refineControlMesh()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (c.tools)
        c.tools->endActiveTools();
    const GrowArray<Shape*> editable = meshShapes(c.selection->editableShapes);
    if (editable.count == 0) {
        // Snapshot, refine, then record: the record sees the change and holds the old cage.
        UndoStep step(*this);
        recordEachShape(*this, meshShapes(c.objects->collectObjects(false, false)), true,
                        [](Shape* shape) { shape->refineControlMesh(); });
        redrawRequested = true;
        sceneWasChanged = true;
        return;
    }
    {
        UndoStep step(*this);
        GrowArray<Shape*> plain;
        plain.assign(editable);
        plain.compact([](Shape* s) { return s->shapeKind() == 1; });
        recordEachShape(*this, plain, true, [](Shape* shape) { shape->refineControlMesh(); });
    }
    // Every shape refined above shows its cage now, so a second pass without records
    // would change nothing; shapes of other kinds are left alone, since a refine without a
    // record would lose their old cage.
    c.announce();
    redrawRequested = true;
    sceneWasChanged = true;
}
