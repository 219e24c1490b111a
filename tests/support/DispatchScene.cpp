/*
 * Wires six managers to one shared record and brings them, together with static settings that
 * outlive the scene, to a known starting state. The constructor copies the statics first, fills
 * the record, hands it out, starts the tools and then calls reset(), which a test can call again
 * between cases. The destructor empties what refers to the scene's own members, writes the copied
 * statics back and only then deletes the display manager.
 */
#include "support/DispatchScene.h"

#include "Managers/Camera.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/Tool.h"

DispatchScene::DispatchScene()
{
    // The initialisers are matched to SavedSettings by position, and most of them are bool, so a
    // swapped pair would compile and restore the wrong setting.
    saved = SavedSettings{SceneToolManager::snappingStyle,
                          SceneToolManager::showingManips,
                          ShapeAdjuster::editMode,
                          ShapeAdjuster::allowReposition,
                          SceneDisplayManager::showGrids,
                          SceneDisplayManager::showViewportImages,
                          SceneDisplayManager::showUVSeams,
                          SceneDisplayManager::useCustomLighting,
                          SceneDisplayManager::lockCustomLightsToCamera,
                          SceneDisplayManager::lockDefaultLightsToCamera,
                          SceneDisplayManager::walkthroughMode,
                          Light::globalVisibility,
                          TextureProxy::liveUnwrapping,
                          UndoManager::maxUndoLevel};
    record.objectManager = &objects;
    record.toolManager = &tools;
    record.selectionManager = &selection;
    record.displayManager = display;
    record.applicationManager = &application;
    record.commandManager = &commands;
    SceneManager* inOrder[6] = {&application, &commands, display, &objects, &selection, &tools};
    for (int i = 0; i < 6; i++)
        record.inListOrder[i] = inOrder[i];
    // The record is complete before the first manager gets it, so no manager is handed a pointer
    // that is still unset.
    for (SceneManager* manager : inOrder)
        manager->setManagers(&record);
    tools.startUp();
    restingTool.persistent = true;
    reset();
}

DispatchScene::~DispatchScene()
{
    // The stack can hold the address of restingTool, a member of this scene, so it is emptied
    // while that tool still exists.
    tools.toolStack.clear();
    tools.shapeAdjuster->reset();
    objects.clearScene();
    commands.clearUndoHistory();
    restoreSettings();
    // The record dies with this scene, so Tool's static link to the managers is cut here.
    Tool::setManagers(nullptr);
    delete display;
}

void DispatchScene::restoreSettings()
{
    SceneToolManager::snappingStyle = saved.snappingStyle;
    SceneToolManager::showingManips = saved.showingManips;
    ShapeAdjuster::editMode = saved.editMode;
    ShapeAdjuster::allowReposition = saved.allowReposition;
    SceneDisplayManager::showGrids = saved.showGrids;
    SceneDisplayManager::showViewportImages = saved.showViewportImages;
    SceneDisplayManager::showUVSeams = saved.showUVSeams;
    SceneDisplayManager::useCustomLighting = saved.useCustomLighting;
    SceneDisplayManager::lockCustomLightsToCamera = saved.lockCustomLights;
    SceneDisplayManager::lockDefaultLightsToCamera = saved.lockDefaultLights;
    SceneDisplayManager::walkthroughMode = saved.walkthrough;
    Light::globalVisibility = saved.lightsVisible;
    TextureProxy::liveUnwrapping = saved.liveUnwrapping;
    UndoManager::maxUndoLevel = saved.maxUndoLevel;
}

void DispatchScene::reset()
{
    tools.toolStack.clear();
    tools.toolStack.append(&restingTool);
    tools.rememberPersistent();
    tools.shapeAdjuster->reset();
    objects.clearScene();
    commands.clearUndoHistory();
    commands.clearClipboard();
    commands.lastRepeatableCommand = 150;
    objects.setSpace(0);
    selection.setSelectionMode(4);
    selection.deselectAll();
    restoreSettings();
    // This has to follow restoreSettings(), which would put the saved style back; a reset scene
    // starts with style 0 whatever was saved.
    SceneToolManager::snappingStyle = 0;
    display->viewManipulationMode = false;
    display->navigationMode = 5;
    display->currentLayout = display->singleLayout;
    display->currentLayoutId = 0;
    display->alternateLayoutId = 1;
    display->singleLayout->viewports[0]->camera = display->perspectiveCamera;
    display->resize(800, 600);
    Camera* camera = display->perspectiveCamera;
    camera->eye = Vertex(0, 0, 10);
    camera->target = Vertex(0, 0, 0);
    camera->up = Vertex(0, 1, 0);
    camera->projection = 1;
    camera->fieldOfView = 20;
    application.recentFiles.clear();
    // Cleared at the end because the calls above may have raised these flags or logged something;
    // a test then sees only what it caused itself.
    for (SceneManager* manager : record.inListOrder) {
        manager->redrawRequested = false;
        manager->sceneWasChanged = false;
    }
    window.log.clear();
}

Shape* DispatchScene::addCube()
{
    Shape* cube = new Box(1, 1, 1, 1.0f, 1.0f, 1.0f);
    cube->refresh(true, true, -1);
    objects.addShape(cube);
    return cube;
}

// There is no deselectAll() here, so this function does not itself drop objects picked earlier;
// deselect first where exactly one object is needed.
void DispatchScene::selectObject(Shape* object)
{
    selection.setSelectionMode(4);
    object->setSelected(true);
    selection.notifySelectionChanged(true);
}
