/*
 * Finds the removed shapes by comparing two scene snapshots: the constructor takes one before the
 * change, and commit keeps the shapes missing from a second. Undo and redo then move shapes in and
 * out through the base class.
 */
#include "Managers/URdeleteShapes.h"

#include <unordered_set>

URdeleteShapes::URdeleteShapes(SceneObjectManager* manager, bool owns) : URshapeLists(manager, owns)
{
    heldShapes = snapshot();
    heldPlaces = placesOf(heldShapes);
}

bool URdeleteShapes::commit()
{
    // The snapshot is compared by address only: the change may have recycled its shapes.
    const GrowArray<Shape*> now = snapshot();
    std::unordered_set<const Shape*> present(now.begin(), now.end());
    GrowArray<Shape*> left;
    GrowArray<SceneObjectManager::ListPlaces> places;
    // With a snapshot of A, B, C and a scene now holding A and C, only B and its place are kept.
    for (int i = 0; i < heldShapes.count; i++)
        if (!present.count(heldShapes.data[i])) {
            left.append(heldShapes.data[i]);
            // A default place fills in for a missing one, so both lists stay matched by index.
            places.append(i < heldPlaces.count ? heldPlaces.data[i] : SceneObjectManager::ListPlaces());
        }
    heldShapes = std::move(left);
    heldPlaces = std::move(places);
    return true;
}

bool URdeleteShapes::removesShapes() const { return shapesNotIn(heldShapes, snapshot()).count > 0; }

bool URdeleteShapes::undo()
{
    putBackHeld();
    return true;
}

bool URdeleteShapes::redo()
{
    takeOutSceneShapes();
    return true;
}
