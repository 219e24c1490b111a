/*
 * Passes a change's shapes between a list of those in the scene and a list of those held out, and
 * on destruction recycles what is still held. Putting back and taking out each empty one list into
 * the other, so a record has to alternate them.
 */
#include "Managers/URshapeLists.h"

#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <unordered_set>

URshapeLists::URshapeLists(SceneObjectManager* manager, bool owns) : objectManager(manager), ownsElements(owns) {}

URshapeLists::~URshapeLists()
{
    const bool holding = heldShapes.count > 0;
    std::unordered_set<const Shape*> recycled;
    for (Shape* shape : heldShapes) {
        // Only addresses are compared, so a repeated entry never touches a shape already recycled.
        if (!recycled.insert(shape).second)
            continue;
        // Layouts of the shape that stayed in the scene go before it does.
        if (objectManager)
            objectManager->deleteProxiesOfSource(shape);
        if (!ownsElements) {
            shape->vertices.clear();
            shape->edges.clear();
            shape->faces.clear();
        }
        shape->recycle();
    }
    // After the shapes, whose levels were built on them.
    if (!ownsElements && holding) {
        std::unordered_set<const Geometry*> once;
        for (Geometry* element : ownedWhileHeld)
            if (once.insert(element).second)
                element->recycle();
    }
}

GrowArray<Shape*> URshapeLists::snapshot() const
{
    return objectManager ? objectManager->collectAllShapes(true, true) : GrowArray<Shape*>();
}

GrowArray<Shape*> URshapeLists::shapesNotIn(const GrowArray<Shape*>& list, const GrowArray<Shape*>& other)
{
    // With list A, B, A, C and other B the result is A, A, C: order and repeats are kept.
    std::unordered_set<const Shape*> present(other.begin(), other.end());
    GrowArray<Shape*> out;
    for (Shape* shape : list)
        if (!present.count(shape))
            out.append(shape);
    return out;
}

GrowArray<SceneObjectManager::ListPlaces> URshapeLists::placesOf(const GrowArray<Shape*>& list) const
{
    GrowArray<SceneObjectManager::ListPlaces> out;
    // Without a manager a default entry is still appended, keeping places parallel to shapes.
    for (Shape* shape : list)
        out.append(objectManager ? objectManager->placesOf(shape) : SceneObjectManager::ListPlaces());
    return out;
}

void URshapeLists::putBackHeld()
{
    sceneShapes.clear();
    if (objectManager)
        objectManager->addShapesAt(heldShapes, heldPlaces);
    for (Shape* shape : heldShapes)
        sceneShapes.append(shape);
    heldShapes.clear();
    heldPlaces.clear();
}

void URshapeLists::takeOutSceneShapes()
{
    // Drops entries without recycling them, so no owned shape may still be listed here.
    heldShapes.clear();
    // Read before the removal, after which the shapes no longer stand in the scene's lists.
    heldPlaces = placesOf(sceneShapes);
    if (objectManager)
        objectManager->removeShapes(sceneShapes, false);
    heldShapes.assign(sceneShapes);
    sceneShapes.clear();
}
