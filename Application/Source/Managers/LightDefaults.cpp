// Option group "Light Options" changed: its values become the settings of every selected
// light. The former settings are recorded, so the change can be undone and counts as a
// change of the scene.
#include "Managers/SceneCommandManager.h"

#include "Managers/SceneSelectionManager.h"
#include "Managers/URchangeLights.h"
#include "Shapes/Light.h"

void SceneCommandManager::applyLightDefaults()
{
    redrawRequested = true;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection)
        return;
    GrowArray<Light*> lights;
    for (Shape* object : selection->selectedObjects)
        if (object && object->shapeKind() == 3)
            if (Light* light = dynamic_cast<Light*>(object))
                lights.append(light);
    if (lights.count == 0)
        return;
    URchangeLights* record = new URchangeLights(lights);
    for (Light* light : lights) {
        if (Light::defaultType != int(light->type)) {
            if (Light::defaultType == LightPoint)
                light->setPointLight();
            else if (Light::defaultType == LightSpot)
                light->setSpotLight();
            else if (Light::defaultType == LightDirectional)
                light->setDirectionalLight();
        }
        light->setAmbient(Light::defaultAmbient);
        light->setDiffuse(Light::defaultDiffuse);
        light->setSpecular(Light::defaultSpecular);
        light->constantAttenuation = Light::defaultConstantAttenuation;
        light->linearAttenuation = Light::defaultLinearAttenuation;
        light->quadraticAttenuation = Light::defaultQuadraticAttenuation;
        light->spotCutoff = Light::defaultSpotCutoff;
        light->spotExponent = Light::defaultSpotExponent;
    }
    addUndo(record);
}
