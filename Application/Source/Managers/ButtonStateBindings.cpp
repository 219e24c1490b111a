// Which program state each on-screen button shows as its pressed look: the state its
// command switches. The binding holds the state's address, so the look follows the
// state at every draw.

#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

namespace {

using IntState = int* (*)(SceneDisplayManager*);
using BoolState = bool* (*)(SceneDisplayManager*);

SceneSelectionManager* selectionOf(SceneDisplayManager* d)
{
    return d->managers ? d->managers->selectionManager : nullptr;
}

SceneToolManager* toolsOf(SceneDisplayManager* d) { return d->managers ? d->managers->toolManager : nullptr; }

int* selectionMode(SceneDisplayManager* d)
{
    SceneSelectionManager* s = selectionOf(d);
    return s ? &s->selectionMode : nullptr;
}

int* dragSelectionStyle(SceneDisplayManager* d)
{
    SceneSelectionManager* s = selectionOf(d);
    return s ? &s->dragSelectionStyle : nullptr;
}

int* snappingStyle(SceneDisplayManager*) { return &SceneToolManager::snappingStyle; }

int* manipulatorKind(SceneDisplayManager* d)
{
    SceneToolManager* t = toolsOf(d);
    return t ? &t->manipulatorKind : nullptr;
}

int* autoOrientMode(SceneDisplayManager* d)
{
    SceneToolManager* t = toolsOf(d);
    return t && t->shapeAdjuster ? &t->shapeAdjuster->autoOrientMode : nullptr;
}

int* layoutId(SceneDisplayManager* d) { return &d->currentLayoutId; }
int* pageIndex(SceneDisplayManager* d) { return &d->currentButtonPageIndex; }

// Pressed while the state holds the value.
struct IntBinding {
    int commandId;
    IntState state;
    int value;
};

const IntBinding intBindings[] = {
    {32, selectionMode, 0},       // "Vertex Selection Mode"
    {33, selectionMode, 1},       // "Edge Selection Mode"
    {34, selectionMode, 2},       // "Face Selection Mode"
    {246, selectionMode, 3},      // "Multi Selection Mode"
    {35, selectionMode, 4},       // "Object Selection Mode"
    {186, dragSelectionStyle, 0}, // "Area-Style Selection"
    {185, dragSelectionStyle, 1}, // "Paint-Style Selection"
    {42, dragSelectionStyle, 2},  // "Lasso-Style Selection"
    {38, snappingStyle, 0},       // "No Snapping"
    {247, snappingStyle, 1},      // "Grid Snapping"
    {184, snappingStyle, 2},      // "Component Snapping"
    {148, snappingStyle, 3},      // "Surface Snapping"
    {53, manipulatorKind, 0},     // "Move Manipulator Tool"
    {55, manipulatorKind, 1},     // "Scale Manipulator Tool"
    {54, manipulatorKind, 2},     // "Rotate Manipulator Tool"
    {52, manipulatorKind, 3},     // "Universal Manipulator Tool"
    {304, manipulatorKind, 4},    // "Snap Manipulator Tool"
    {265, manipulatorKind, 5},    // "No Manipulator Tool"
    {202, autoOrientMode, 0},     // "Auto Orient Manip Standard"
    {198, autoOrientMode, 1},     // "Auto Orient Manip To World"
    {199, autoOrientMode, 2},     // "Auto Orient Manip To Object"
    {200, autoOrientMode, 3},     // "Auto Orient Manip To Normal"
    {201, autoOrientMode, 4},     // "Auto Orient Manip Off"
    {92, layoutId, 0},            // "Single View Layout"
    {91, layoutId, 1},            // "4 View Layout"
    {94, layoutId, 2},            // "Vertical Split Layout"
    {93, layoutId, 3},            // "Horizontal Split Layout"
    {255, layoutId, 4},           // "3 View Layout (Right)"
    {256, layoutId, 5},           // "3 View Layout (Left)"
    {151, pageIndex, 0},          // "Button Page 1" ...
    {152, pageIndex, 1},
    {153, pageIndex, 2},
    {154, pageIndex, 3},
    {155, pageIndex, 4},
    {156, pageIndex, 5},
    {157, pageIndex, 6},
    {158, pageIndex, 7},
    {159, pageIndex, 8}, // ... "Button Page 9"
};

// The soft selection's switch lives in its option group; until that group has the item
// the button binds nothing.
bool* softSelectionEnabled(SceneDisplayManager* d)
{
    SceneApplicationManager* a = d->managers ? d->managers->applicationManager : nullptr;
    return a ? a->getBoolOptionPointer(161, "Enabled") : nullptr;
}

// Pressed while the state is true.
struct BoolBinding {
    int commandId;
    BoolState state;
};

const BoolBinding boolBindings[] = {
    {21, [](SceneDisplayManager*) { return &SceneDisplayManager::walkthroughMode; }},
    {22, [](SceneDisplayManager*) { return &ShapeAdjuster::editMode; }},
    {36, [](SceneDisplayManager*) { return &SceneDisplayManager::lockCustomLightsToCamera; }},
    {121, [](SceneDisplayManager*) { return &ShapeAdjuster::allowReposition; }},
    {123, [](SceneDisplayManager*) { return &SceneToolManager::showingManips; }},
    {131, [](SceneDisplayManager*) { return &SceneDisplayManager::showGrids; }},
    {132, [](SceneDisplayManager*) { return &SceneDisplayManager::showButtons; }},
    {149, [](SceneDisplayManager*) { return &SceneDisplayManager::showViewportImages; }},
    {160, softSelectionEnabled},
    {195, [](SceneDisplayManager*) { return &SceneDisplayManager::useCustomLighting; }},
    {196, [](SceneDisplayManager*) { return &Light::globalVisibility; }},
    {262, [](SceneDisplayManager*) { return &TextureProxy::liveUnwrapping; }},
};

} // namespace

void SceneDisplayManager::bindButtonStates()
{
    for (ButtonPage* page : buttonPages) {
        for (PageButton* button : page->buttons) {
            for (const IntBinding& row : intBindings)
                if (row.commandId == button->commandId)
                    if (int* state = row.state(this))
                        button->bindIntState(state, row.value);
            for (const BoolBinding& row : boolBindings)
                if (row.commandId == button->commandId)
                    if (bool* state = row.state(this))
                        button->bindBoolState(state, true);
        }
    }
}
