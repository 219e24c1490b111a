/*
 * Copies a material's settings out, compares them and writes them back. The constructor saves the
 * state before the edit and commit compares it with the material as it then stands. Each swap
 * exchanges the two, so saved holds the state the material is not showing.
 */
#include "Managers/URmaterialSettings.h"

#include "Base/Material.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"

#include <cstring>

void MaterialSettings::readFrom(const Material& m)
{
    std::memcpy(diffuse, m.diffuse, sizeof diffuse);
    std::memcpy(ambient, m.ambient, sizeof ambient);
    std::memcpy(specular, m.specular, sizeof specular);
    std::memcpy(emission, m.emission, sizeof emission);
    shininess = m.shininess;
    name = m.name;
}

void MaterialSettings::applyTo(Material& m) const
{
    m.setDiffuse(diffuse);
    m.setAmbient(ambient);
    m.setSpecular(specular);
    m.setEmission(emission);
    m.setShininess(shininess);
    m.name = name;
}

bool MaterialSettings::operator==(const MaterialSettings& o) const
{
    // The colours are compared byte by byte, so 0.0 and -0.0 differ, while shininess uses the
    // float comparison, where they are equal.
    return std::memcmp(diffuse, o.diffuse, sizeof diffuse) == 0 && std::memcmp(ambient, o.ambient, sizeof ambient) == 0 &&
           std::memcmp(specular, o.specular, sizeof specular) == 0 &&
           std::memcmp(emission, o.emission, sizeof emission) == 0 && shininess == o.shininess && name == o.name;
}

URmaterialSettings::URmaterialSettings(Material* edited, SceneObjectManager* sceneObjects)
    : material(edited), objects(sceneObjects)
{
    if (material)
        saved.readFrom(*material);
}

bool URmaterialSettings::commit()
{
    if (!material)
        return false;
    MaterialSettings now;
    now.readFrom(*material);
    return !(now == saved);
}

bool URmaterialSettings::swap()
{
    if (!material)
        return false;
    MaterialSettings now;
    // Read before saved is applied, or the way back would be lost. With shininess 10 saved and 50
    // in the material, undo leaves 10 in the material and 50 in saved, ready for redo.
    now.readFrom(*material);
    saved.applyTo(*material);
    saved = now;
    if (objects) {
        objects->redrawRequested = true;
        if (objects->managers && objects->managers->applicationManager)
            objects->managers->applicationManager->requestObjectWindowsUpdate();
    }
    return true;
}
