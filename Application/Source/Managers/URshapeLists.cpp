#include "Managers/URshapeLists.h"

#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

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

GrowArray<SceneObjectManager::ListPlaces> URshapeLists::placesOf(const GrowArray<Shape*>& list) const
{
    GrowArray<SceneObjectManager::ListPlaces> out;
    for (Shape* shape : list)
        out.append(objectManager ? objectManager->placesOf(shape) : SceneObjectManager::ListPlaces());
    return out;
}

void URshapeLists::putBackHeld()
{
    sceneShapes.clear();
    // Lowest place first: each shape then goes where it stood, the later ones after it.
    std::vector<int> order(size_t(heldShapes.count));
    for (int i = 0; i < heldShapes.count; i++)
        order[size_t(i)] = i;
    auto placeOf = [this](int i) { return i < heldPlaces.count ? heldPlaces.data[i].all : -1; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int pa = placeOf(a), pb = placeOf(b);
        // Unknown places (-1) go last, appended as before.
        if ((pa < 0) != (pb < 0))
            return pb < 0;
        return pa < pb;
    });
    for (int i : order) {
        Shape* shape = heldShapes.data[i];
        if (objectManager)
            objectManager->addShapeAt(shape, i < heldPlaces.count ? heldPlaces.data[i] : SceneObjectManager::ListPlaces());
    }
    for (Shape* shape : heldShapes)
        sceneShapes.append(shape);
    heldShapes.clear();
    heldPlaces.clear();
}

void URshapeLists::takeOutSceneShapes()
{
    heldShapes.clear();
    heldPlaces = placesOf(sceneShapes);
    if (objectManager)
        objectManager->removeShapes(sceneShapes, false);
    heldShapes.assign(sceneShapes);
    sceneShapes.clear();
}
