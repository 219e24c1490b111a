#pragma once
// What the two object undo records share: the shapes a record keeps out of the scene and
// those of its change that are in the scene, the scene snapshot they are found from, and
// the moves between the two through the object manager.
//
// A record is built before its change (the snapshot of every scene shape, hidden and
// locked ones included) and committed after it; the shapes that entered or left the scene
// in between are found by comparing addresses, never by reading the snapshot's shapes.
// A change under a record takes shapes out without recycling them: the record holds them.

#include "Base/GrowArray.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/UndoCommand.h"

class Geometry;
class Shape;

class URshapeLists : public UndoCommand {
public:
    // Held out of the scene, owned: recycled when the record is discarded.
    GrowArray<Shape*> heldShapes;
    // Per held shape, where it stood in the scene's lists when it left (none known: -1).
    GrowArray<SceneObjectManager::ListPlaces> heldPlaces;
    // In the scene; the scene owns them.
    GrowArray<Shape*> sceneShapes;
    SceneObjectManager* objectManager;
    // true: a held shape is recycled with its elements; false: its element lists are
    // emptied first, so the elements (which another shape holds) stay alive.
    bool ownsElements;
    // With ownsElements false: elements that only the held shapes list (the copies along a
    // break's cut), recycled with them when the record is discarded holding them. While the
    // shapes are in the scene, the scene owns these.
    GrowArray<Geometry*> ownedWhileHeld;

protected:
    URshapeLists(SceneObjectManager* manager, bool owns);
    // Recycles every held shape once, however often it is listed.
    ~URshapeLists() override;

    // Every shape of the scene, hidden and locked ones included.
    GrowArray<Shape*> snapshot() const;
    // The entries of list whose address other does not hold, in list order.
    static GrowArray<Shape*> shapesNotIn(const GrowArray<Shape*>& list, const GrowArray<Shape*>& other);
    // Where each shape of the list stands in the scene's lists now.
    GrowArray<SceneObjectManager::ListPlaces> placesOf(const GrowArray<Shape*>& list) const;
    // heldShapes go back into the scene, each where it stood in every list, and become
    // sceneShapes.
    void putBackHeld();
    // sceneShapes leave the scene (not recycled) and become heldShapes.
    void takeOutSceneShapes();
};
