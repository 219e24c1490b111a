#pragma once
// Undo record of a change that takes shapes out of the scene (Delete, combining and
// bridging objects, booleans). While the removal is in force the record holds the removed
// shapes; undo puts the same shapes back, redo takes them out again.

#include "Managers/URshapeLists.h"

class URdeleteShapes : public URshapeLists {
public:
    // Before the change: heldShapes holds the snapshot until commit.
    URdeleteShapes(SceneObjectManager* manager, bool owns);

    // heldShapes := the snapshot's shapes that left the scene, in snapshot order. Shapes
    // the same command removed and added again are not recorded.
    bool commit() override;
    // Before commit: whether a shape of the snapshot has left the scene.
    bool removesShapes() const;
    bool undo() override;
    bool redo() override;
};
