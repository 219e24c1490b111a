// How objects are drawn, not what they are: the wire overlay, the normals, the shading
// mode and the textures of the selected objects, or of every visible, unlocked object when
// none is selected. Display state only: nothing is recorded for Undo.
#include "Managers/EditCommandSupport.h"

namespace {

GrowArray<Shape*> displayTargets(const EditContext& c)
{
    if (c.selection && c.selection->selectedObjects.count > 0)
        return c.selection->selectedObjects;
    return c.objects ? c.objects->collectObjects(false, false) : GrowArray<Shape*>();
}

// The shading mode of a command: 80 wireframe, 219 smooth, 220 fast, 183 ghosted.
struct ShadingCommand {
    int commandId;
    int mode;
};
constexpr ShadingCommand shadingCommands[] = {
    {80, ShadingWireframe},
    {219, ShadingSmooth},
    {220, ShadingFast},
    {183, ShadingGhosted},
};

} // namespace

void SceneCommandManager::setWireOverlay(bool on)
{
    EditContext c(*this);
    for (Shape* shape : displayTargets(c))
        shape->setMode(ModeShowWire, on);
    redrawRequested = true;
}

void SceneCommandManager::setShowNormals(bool on)
{
    EditContext c(*this);
    for (Shape* shape : displayTargets(c))
        shape->setMode(ModeShowNormals, on);
    redrawRequested = true;
}

void SceneCommandManager::setShadingMode(int commandId)
{
    EditContext c(*this);
    redrawRequested = true;
    sceneWasChanged = true;
    int mode = ShadingFlat;
    for (const ShadingCommand& row : shadingCommands)
        if (row.commandId == commandId)
            mode = row.mode;
    const GrowArray<Shape*> targets = displayTargets(c);
    for (Shape* shape : targets)
        shape->setShadingMode(mode);
    // Every mode is set before any refresh, so a refresh never meets a half-changed scene.
    for (Shape* shape : targets)
        shape->refresh(true, false, -1);
}

void SceneCommandManager::setShowTextures(bool on)
{
    EditContext c(*this);
    for (Shape* shape : displayTargets(c))
        shape->setShowTextures(on);
    redrawRequested = true;
}
