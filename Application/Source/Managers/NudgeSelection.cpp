// "Move Selection Up/Down/Left/Right": the selection moves by one pixel of the current
// viewport, measured at the depth of the selection's centre, so the step looks the same
// whatever the zoom.
#include "Managers/SceneCommandManager.h"

#include "Base/SaturatingInt.h"
#include "Base/Vertex.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

void SceneCommandManager::nudgeSelection(int dx, int dy)
{
    if (!managers || !managers->displayManager || !managers->selectionManager || !managers->toolManager)
        return;
    Viewport* viewport = managers->displayManager->currentViewport();
    ShapeAdjuster* adjuster = managers->toolManager->shapeAdjuster;
    if (!viewport || !adjuster)
        return;
    // Nothing would move: no step for the history either.
    if (!adjuster->hasMovingPoints())
        return;
    const Point3D centre = managers->selectionManager->selectionCenter();
    const Point3D window = viewport->worldToScreen(centre);
    const Point3D target =
        viewport->screenToWorld(centre, saturatingInt(double(dx) + window.x), saturatingInt(double(dy) + window.y));

    // The record names the points the move will move: a command may have made the levels
    // of a selected object again since the hand-over.
    adjuster->regatherIfLevelsReplaced();
    addMovePointsUndo(adjuster->pointsToRecord(), adjuster->editedObjects(), true, false);
    adjuster->translate(target - centre);
    redrawRequested = true;
}
