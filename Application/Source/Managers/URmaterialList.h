#pragma once
// Undo record of a change of the scene's material list: a material added, copied, removed
// or made the default. It saves the list and the default material before and after, and
// for a removal the faces that carried the removed material. Materials that leave the list
// stay with the scene's deleted materials, so undo and redo can bring them back.

#include "Base/GrowArray.h"
#include "Base/Image.h"
#include "Managers/UndoCommand.h"

class Face;
class Material;
class SceneObjectManager;
class Shape;

struct FaceMaterial {
    Shape* shape;
    Face* face;
    Material* material;
};

class URmaterialList : public UndoCommand {
public:
    SceneObjectManager* objects;
    GrowArray<Material*> listBefore, listAfter;
    Material* defaultBefore = nullptr;
    Material* defaultAfter = nullptr;
    // The faces of the scene's shapes that carried `removing` before the change.
    GrowArray<FaceMaterial> faces;
    // The removal deletes the material's GL texture: undo uploads these pixels again (named
    // after the texture's file) and gives back the picture's proportions.
    Material* removed = nullptr;
    Image removedTexture;
    float removedAspect = 1.0f;

    // Before the change; removing names the material about to be deleted, or null.
    URmaterialList(SceneObjectManager* objects, Material* removing);

    // Takes the list after the change; false when neither the list nor the default changed.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    void put(const GrowArray<Material*>& list, Material* defaultMaterial);
};
