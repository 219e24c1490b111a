#pragma once
// Undo record of an edit of one material's settings: its four colours, shininess and name
// before the edit; undo and redo swap them with the material's, so one record serves both
// directions. The texture is not part of it.

#include "Base/GrowString.h"
#include "Managers/UndoCommand.h"

class Material;
class SceneObjectManager;

struct MaterialSettings {
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emission[4] = {0, 0, 0, 0};
    float shininess = 0.0f;
    GrowString name;

    void readFrom(const Material& material);
    void applyTo(Material& material) const;
    bool operator==(const MaterialSettings& other) const;
};

class URmaterialSettings : public UndoCommand {
public:
    // Not owned: the scene keeps every material it listed until the scene goes.
    Material* material;
    MaterialSettings saved;
    // When given, undo and redo ask for a redraw and the materials window to follow.
    SceneObjectManager* objects;

    // Before the change: saves the material's settings.
    explicit URmaterialSettings(Material* edited, SceneObjectManager* sceneObjects = nullptr);

    // false when nothing changed.
    bool commit() override;
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    bool swap();
};
