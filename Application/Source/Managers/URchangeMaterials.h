#pragma once
// Undo record of a material assignment: each face with the material it had before. Undo
// and redo swap the saved materials with the faces' current ones.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Face;
class Material;

class URchangeMaterials : public UndoCommand {
public:
    GrowArray<Face*> faces;         // not owned
    GrowArray<Material*> materials; // not owned; one per face

    URchangeMaterials() = default;
    // Saves the face's current material; commit keeps a face listed twice once.
    void add(Face* face);

    // Drops the faces whose material did not change and repeated faces; false when none
    // changed.
    bool commit() override;
    bool undo() override;
    bool redo() override { return undo(); }
};
