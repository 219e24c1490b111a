/*
 * Saves the scene's material list and default material on both sides of a change and puts either
 * side back whole. The constructor runs before the change and, for a removal, also notes the
 * texture and the faces using the material; commit reads the other side. Undo and redo both go
 * through put, then set the texture and the faces' materials, and last let each touched shape
 * propagate to its levels. Without a scene object manager, commit, undo and redo answer false.
 */
#include "Managers/URmaterialList.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

URmaterialList::URmaterialList(SceneObjectManager* sceneObjects, Material* removing) : objects(sceneObjects)
{
    defaultBefore = Face::defaultMaterial;
    if (!objects)
        return;
    listBefore.assign(objects->materials);
    // With no removal, or when the default material is named, no faces or texture are recorded:
    // undo and redo then exchange only the list and the default.
    if (!removing || removing == Face::defaultMaterial)
        return;
    if (removing->hasTexture() && removing->textureImage.hasData()) {
        removed = removing;
        removedTexture = removing->textureImage;
        removedTexture.name = removing->textureFileName;
        removedAspect = removing->aspect;
    }
    for (Shape* shape : objects->allShapes)
        if (shape)
            for (Face* face : shape->faces)
                if (face->material == removing)
                    faces.append(FaceMaterial{shape, face, removing});
}

bool URmaterialList::commit()
{
    if (!objects)
        return false;
    listAfter.assign(objects->materials);
    defaultAfter = Face::defaultMaterial;
    // The counts are compared first, so the loop below can index both lists. A mere change of
    // order counts as a change too.
    if (defaultAfter != defaultBefore || listAfter.count != listBefore.count)
        return true;
    for (int i = 0; i < listAfter.count; i++)
        if (listAfter[i] != listBefore[i])
            return true;
    return false;
}

void URmaterialList::put(const GrowArray<Material*>& list, Material* defaultMaterial)
{
    // Whatever leaves the list is kept with the deleted materials, which the scene frees
    // once (a material both listed and kept there is freed once too).
    for (Material* m : objects->materials)
        if (m && !list.contains(m) && m != defaultMaterial && !objects->deletedMaterials.contains(m))
            objects->deletedMaterials.append(m);
    // The default material need not be in the list, so the loop above can miss it.
    if (Face::defaultMaterial && Face::defaultMaterial != defaultMaterial && !list.contains(Face::defaultMaterial) &&
        !objects->deletedMaterials.contains(Face::defaultMaterial))
        objects->deletedMaterials.append(Face::defaultMaterial);
    // Overwritten only now, because the loop above finds the outgoing materials in the old list.
    objects->materials.assign(list);
    Face::defaultMaterial = defaultMaterial;
    objects->redrawRequested = true;
    // The materials window follows the list.
    if (objects->managers && objects->managers->applicationManager)
        objects->managers->applicationManager->requestObjectWindowsUpdate();
}

bool URmaterialList::undo()
{
    if (!objects)
        return false;
    put(listBefore, defaultBefore);
    // Uploaded into the current GL context, the viewport's while the program runs.
    if (removed && !removed->hasTexture() && removed->setTextureImage(removedTexture))
        removed->aspect = removedAspect;
    // Each shape is listed once: three changed faces of one shape cost one propagation, after all
    // of them are set.
    GrowArray<Shape*> touched;
    for (const FaceMaterial& f : faces) {
        f.face->material = f.material;
        if (!touched.contains(f.shape))
            touched.append(f.shape);
    }
    for (Shape* shape : touched)
        shape->propagateUVsToLevels();
    return true;
}

bool URmaterialList::redo()
{
    if (!objects)
        return false;
    // Must precede the face loop, which hands out Face::defaultMaterial: by then it is
    // defaultAfter.
    put(listAfter, defaultAfter);
    // Set only when the pixels were saved, so undo has an image to upload again.
    if (removed)
        removed->deleteTexture();
    GrowArray<Shape*> touched;
    for (const FaceMaterial& f : faces) {
        f.face->material = Face::defaultMaterial;
        if (!touched.contains(f.shape))
            touched.append(f.shape);
    }
    for (Shape* shape : touched)
        shape->propagateUVsToLevels();
    return true;
}
