#include "Managers/URshapeLists.h"

#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <unordered_set>

URshapeLists::URshapeLists(SceneObjectManager* manager, bool owns) : objectManager(manager), ownsElements(owns) {}

URshapeLists::~URshapeLists()
{
    std::unordered_set<const Shape*> recycled;
    for (Shape* shape : heldShapes) {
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
}

GrowArray<Shape*> URshapeLists::snapshot() const
{
    return objectManager ? objectManager->collectAllShapes(true, true) : GrowArray<Shape*>();
}

GrowArray<Shape*> URshapeLists::shapesNotIn(const GrowArray<Shape*>& list, const GrowArray<Shape*>& other)
{
    std::unordered_set<const Shape*> present(other.begin(), other.end());
    GrowArray<Shape*> out;
    for (Shape* shape : list)
        if (!present.count(shape))
            out.append(shape);
    return out;
}

void URshapeLists::putBackHeld()
{
    sceneShapes.clear();
    for (Shape* shape : heldShapes) {
        if (objectManager)
            objectManager->addShape(shape);
        sceneShapes.append(shape);
    }
    heldShapes.clear();
}

void URshapeLists::takeOutSceneShapes()
{
    heldShapes.clear();
    if (objectManager)
        objectManager->removeShapes(sceneShapes, false);
    heldShapes.assign(sceneShapes);
    sceneShapes.clear();
}
