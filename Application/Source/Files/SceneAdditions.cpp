/*
 * Collects what a reader produced and either hands it to the scene or frees it. While the lists
 * hold objects, materials and groups, they own them; commit passes them on and empties the lists,
 * and the destructor calls discard for what remains. SceneReadResult travels beside them and
 * builds one message from the notes and the reason for an early end.
 */
#include "Files/SceneAdditions.h"

#include "Base/FormatString.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

bool isDefaultMaterialName(const GrowString& name)
{
    return name == GrowString("Default") || name == GrowString("Material0");
}

void SceneReadResult::addNote(const GrowString& note)
{
    if (note.length() == 0)
        return;
    if (message.length() > 0)
        message += "; ";
    message += note;
}

GrowString nonFiniteNote(int count)
{
    // An empty string for 0 is dropped by addNote, so noteNonFinite may be called without testing
    // the count first.
    return count > 0 ? formatString("Numbers that were not finite were read as 0 (%i)", count) : GrowString("");
}

void SceneReadResult::noteNonFinite(int count) { addNote(nonFiniteNote(count)); }

// Wraps the notes gathered so far: with "a; b" noted, the reason "cut short" gives "cut short (a;
// b)". A note added later lands after the parentheses.
void SceneReadResult::markPartial(const GrowString& why)
{
    status = SceneReadStatus::Partial;
    GrowString text = why;
    if (message.length() > 0) {
        text += " (";
        text += message;
        text += ")";
    }
    message = text;
}

SceneReadResult SceneReadResult::failure(const GrowString& why)
{
    SceneReadResult result;
    result.status = SceneReadStatus::Failed;
    result.message = why;
    return result;
}

SceneAdditions::~SceneAdditions() { discard(); }

bool SceneAdditions::isEmpty() const
{
    return objects.count == 0 && materials.count == 0 && groups.count == 0 && referenceImages.count == 0;
}

void SceneAdditions::discard()
{
    // Shapes go before the materials their faces may point at. Each list is cleared once its
    // contents are freed, so a second discard, such as the destructor's, finds nothing to free
    // twice.
    for (Shape* shape : objects)
        shape->recycle();
    objects.clear();
    for (Material* material : materials)
        delete material;
    materials.clear();
    for (Group* group : groups)
        delete group;
    groups.clear();
    referenceImages.clear();
}

void SceneAdditions::commit(SceneManagers& managers)
{
    SceneObjectManager* scene = managers.objectManager;
    if (!scene) {
        discard();
        return;
    }
    if (objects.count > 0)
        scene->addShapes(objects);
    // The scene owns the shapes now; left in the list, they would be recycled by the destructor
    // while still in use.
    objects.clear();
    for (Group* group : groups)
        scene->addGroup(group);
    groups.clear();
    GrowArray<Material*> kept;
    for (Material* material : materials) {
        if (isDefaultMaterialName(material->name))
            delete material;
        else
            kept.append(material);
    }
    materials.clear();
    scene->addMaterials(kept);
    if (managers.displayManager)
        for (const ReferenceImageAddition& image : referenceImages)
            managers.displayManager->setReferenceImage(image.viewKind, image.path, image.corners, image.texCoords);
    referenceImages.clear();
}
