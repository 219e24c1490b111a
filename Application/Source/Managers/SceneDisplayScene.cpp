// The display operations in the form the commands and the other managers call them: what
// they work on (objects, bounds, selection, editing space) is read from the object and
// selection managers and handed to the operations that take it as arguments.

#include "Base/Face.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URchangeMaterials.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

namespace {

// A missing manager gives an empty list, so callers can loop over the result without a check of
// their own.
GrowArray<Shape*> sceneObjects(const SceneManagers* managers)
{
    if (!managers || !managers->objectManager)
        return GrowArray<Shape*>();
    return managers->objectManager->objects;
}

GrowArray<Shape*> visibleObjects(const SceneManagers* managers)
{
    if (!managers || !managers->objectManager)
        return GrowArray<Shape*>();
    return managers->objectManager->collectObjects(false, true);
}

} // namespace

void SceneDisplayManager::beginRotateView(int x, int y, const Point3D& navigationCenter)
{
    // The empty list makes this call record only the press and switch no object. The scene's own
    // beginImperfectDrawing follows, because it counts one list and switches another, while the
    // form with arguments uses a single list for both.
    beginRotateView(x, y, navigationCenter, GrowArray<Shape*>());
    beginImperfectDrawing();
}

void SceneDisplayManager::beginZoomView(int x, int y, const Point3D& navigationCenter)
{
    beginZoomView(x, y, navigationCenter, GrowArray<Shape*>());
    beginImperfectDrawing();
}

void SceneDisplayManager::beginPanView(int x, int y, const Point3D& navigationCenter)
{
    beginPanView(x, y, navigationCenter, GrowArray<Shape*>());
    beginImperfectDrawing();
}

// Space 0 is the model and 1 the UV space, matching the test on camera->space in the form with
// arguments. Without an object manager both lists stay empty and the ranges cover just the grid
// and the manipulator's reach.
void SceneDisplayManager::updateClippingPlanes(const Point3D& frameOrigin)
{
    GrowArray<Point3D> modelCorners, uvCorners;
    if (managers && managers->objectManager) {
        managers->objectManager->appendBoundsCorners(0, modelCorners);
        managers->objectManager->appendBoundsCorners(1, uvCorners);
    }
    updateClippingPlanes(modelCorners, uvCorners, frameOrigin);
}

void SceneDisplayManager::zoomViewByDrag(int x, int y, const Point3D& frameOrigin)
{
    // The corners can be gathered before the zoom, since zooming changes the camera and not the
    // objects.
    GrowArray<Point3D> modelCorners, uvCorners;
    if (managers && managers->objectManager) {
        managers->objectManager->appendBoundsCorners(0, modelCorners);
        managers->objectManager->appendBoundsCorners(1, uvCorners);
    }
    zoomViewByDrag(x, y, modelCorners, uvCorners, frameOrigin);
}

// Selected vertices take precedence, and without any the vertices of all visible objects are used.
// A single selected vertex gives a list of one point, which selectionCentre turns down, so there
// is no fallback to the whole scene in that case.
GrowArray<Point3D> SceneDisplayManager::selectionPoints() const
{
    GrowArray<Point3D> points;
    const SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (selection && selection->selectedVertices.count > 0) {
        for (Vertex* v : selection->selectedVertices)
            points.append(Point3D(v->x, v->y, v->z));
        return points;
    }
    for (Shape* object : visibleObjects(managers))
        for (Vertex* v : object->vertices)
            points.append(Point3D(v->x, v->y, v->z));
    return points;
}

void SceneDisplayManager::focusSelection()
{
    focusSelection(selectionPoints());
}

void SceneDisplayManager::frameSelection()
{
    // The points are collected once, so centring and fitting work on the same set.
    frameSelection(selectionPoints());
}

bool SceneDisplayManager::exceedsImperfectFaceLimit() const
{
    return exceedsImperfectFaceLimit(visibleObjects(managers));
}

// The limit counts the visible objects of the current space; the switch goes to every
// model-space object.
void SceneDisplayManager::beginImperfectDrawing()
{
    // Without this test small scenes would lose detail during a drag for no gain in speed.
    if (!exceedsImperfectFaceLimit())
        return;
    for (Shape* object : sceneObjects(managers))
        object->setDrawImperfect(true);
}

void SceneDisplayManager::endImperfectDrawing()
{
    // Uses the same list as beginImperfectDrawing, so objects hidden during the drag get their
    // flag cleared too.
    endImperfectDrawing(sceneObjects(managers));
}

// Applies the material through the form with arguments, then carries the change between layouts
// and their sources. The record is returned to the caller; it is null without a selection manager.
URchangeMaterials* SceneDisplayManager::applyMaterial(Material* material)
{
    const SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection)
        return nullptr;
    // With faces selected the change concerns the shapes being edited, otherwise the objects
    // selected as a whole. Only these need their materials synchronized afterwards.
    const GrowArray<Shape*>& shapes =
        selection->selectedFaces.count > 0 ? selection->editableShapes : selection->selectedObjects;
    URchangeMaterials* record =
        applyMaterial(material, selection->selectedFaces, selection->editableShapes, selection->selectedObjects);
    // The layouts show the materials of their sources: a layout's own faces pass theirs
    // on to its source, a source's go to its layouts.
    if (record) {
        for (Shape* shape : shapes) {
            // Kind 4 marks a TextureProxy, and the cast is valid for that kind alone.
            if (shape->shapeKind() == 4)
                static_cast<TextureProxy*>(shape)->copyMaterialsToSource();
            else if (managers && managers->objectManager)
                managers->objectManager->syncProxyMaterials(shape);
        }
    }
    return record;
}

// Call it after the current viewport may have changed, with the space that was current before.
// When the space is the same nothing happens.
void SceneDisplayManager::followCurrentSpace(int previousSpace)
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera || viewport->camera->space == previousSpace)
        return;
    // The object manager switches first, so the selection is synchronized with the new space
    // already in place.
    if (managers && managers->objectManager)
        managers->objectManager->switchSpace(viewport->camera->space);
    if (managers && managers->selectionManager)
        managers->selectionManager->syncSelectionWithOtherSpace();
}
