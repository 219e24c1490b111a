#pragma once
// Undo record of a change of lights' settings (type, colours, attenuation, spot cone and
// target): it saves each light's settings before the change; undo and redo swap the saved
// settings with the current ones, so one record serves both directions.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/UndoCommand.h"

class Light;

// The settings of one light that the light options set.
struct LightSettings {
    int type = 0;
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float constantAttenuation = 0.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    float spotCutoff = 0.0f;
    float spotExponent = 0.0f;
    Point3D target;

    void readFrom(const Light& light);
    // The type through the light's own switch (it lists the target vertex or not), then
    // every value as saved.
    void applyTo(Light& light) const;
    bool operator==(const LightSettings& other) const;
};

class URchangeLights : public UndoCommand {
public:
    // Not owned: a light that leaves the scene is held by the record of its removal.
    GrowArray<Light*> lights;
    // One per light, in the same order.
    GrowArray<LightSettings> saved;

    // Before the change: saves the settings of every listed light.
    explicit URchangeLights(const GrowArray<Light*>& changedLights);

    // false when no light's settings changed: there is no step to keep.
    bool commit() override;
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    bool swap();
};
