#pragma once
// Undo record of a change that adds shapes to the scene (creation commands, paste, the
// modelling tools' new objects, breaking faces off). Undo takes the added shapes out and
// holds them; redo puts the same shapes back.

#include "Managers/URshapeLists.h"

class URaddShapes : public URshapeLists {
public:
    // Before the change: sceneShapes holds the snapshot until commit.
    URaddShapes(SceneObjectManager* manager, bool owns);

    // sceneShapes := the shapes of the scene that the snapshot did not hold. Shapes the
    // same command added and removed again are not recorded.
    bool commit() override;
    // Before commit: whether the scene now holds a shape the snapshot did not.
    bool addsShapes() const;
    bool undo() override;
    bool redo() override;
};
