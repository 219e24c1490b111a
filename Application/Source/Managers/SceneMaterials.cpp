/*
 * Maintains the scene's material list beside the default material, which is kept out of it.
 * Deleting takes a material off the list and off every listed shape, yet keeps the object
 * allocated in a second list.
 */
#include "Managers/SceneObjectManager.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Shapes/Shape.h"

#include <string>
#include <unordered_set>

namespace {

const int lastMaterialNumber = 999;

} // namespace

void SceneObjectManager::addMaterial(Material* material, bool nameIt)
{
    if (!material)
        return;
    materials.append(material);
    if (!nameIt)
        return;
    // The material is listed by now, so its own name counts as taken.
    std::unordered_set<std::string> taken;
    for (const Material* listed : materials)
        if (listed)
            taken.insert(listed->name.cStr());
    GrowString candidate;
    // With Material1 and Material3 taken, i = 2 finds Material2 free and stops. With all 999 taken
    // the loop runs out and candidate stays Material999, a duplicate.
    for (int i = 1; i <= lastMaterialNumber; i++) {
        candidate = GrowString("Material") + i;
        if (!taken.count(candidate.cStr()))
            break;
    }
    material->name = candidate;
}

void SceneObjectManager::addMaterials(const GrowArray<Material*>& list)
{
    // The list may be our own.
    GrowArray<Material*> adding(list);
    for (Material* material : adding)
        materials.append(material);
}

void SceneObjectManager::setDefaultMaterial(Material* material)
{
    if (!material)
        return;
    Material* old = Face::defaultMaterial;
    Face::defaultMaterial = material;
    if (old && old != material && !materials.contains(old))
        materials.append(old);
    // The predicate tells what stays, so every occurrence of the new default leaves; the appending
    // methods make no duplicate check and may have listed it twice.
    materials.compact([material](Material* listed) { return listed != material; });
}

void SceneObjectManager::deleteMaterial(Material* material)
{
    if (!material || material == Face::defaultMaterial)
        return;
    materials.remove(material);
    for (Shape* shape : allShapes)
        shape->removeMaterial(material);
    // Still allocated, so the drawing's current material may go on naming it.
    material->deleteTexture();
    if (!deletedMaterials.contains(material))
        deletedMaterials.append(material);
    redrawRequested = true;
    requestObjectWindowsUpdate();
}
