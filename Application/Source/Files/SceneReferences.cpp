/*
 * Keeps scene references stable between saving and loading. A writer takes each shape as it writes
 * it and later asks for its number, while paths are stored relative to the scene's folder. On
 * reading, a stored texture path is searched for and loaded, and a group member is found again by
 * its position in the shape's list. Failures come back as -1, null or a note, so one lost
 * reference need not end a read.
 */
#include "Files/SceneReferences.h"

#include "Base/FormatString.h"
#include "Base/Group.h"
#include "Base/Image.h"
#include "Base/ImageLoader.h"
#include "Base/Material.h"
#include "Base/PathHelpers.h"
#include "Shapes/Shape.h"

int WrittenObjects::numberOf(const Shape* shape) const
{
    auto it = numbers.find(shape);
    return it == numbers.end() ? -1 : it->second;
}

void WrittenObjects::take(Shape* shape)
{
    // The count before the append is the index the shape is about to get, so its number and its
    // place in the list agree: the first shape gets 0. Appending first would shift every number by
    // one.
    numbers[shape] = written.count;
    written.append(shape);
}

GrowString storedScenePath(const GrowString& path, const GrowString& folder)
{
    return folder.length() > 0 ? path.relativeTo(folder.cStr()) : path;
}

GrowString loadStoredTexture(Material* material, const GrowString& stored, const GrowString& folder)
{
    const GrowString path = findExistingFile(stored, folder);
    if (path.length() == 0) {
        material->textureFileName = stored;
        return formatString("The texture %s of material \"%s\" was not found", stored.cStr(), material->name.cStr());
    }
    const Image image(path);
    if (image.hasData() && material->setTextureImage(image))
        return GrowString("");
    // Set even when the picture did not load, so the material still refers to the file that was
    // found.
    material->textureFileName = path;
    if (image.hasData() || !Image::staticImageLoader)
        return GrowString(""); // a picture, not shown yet; or no reader to tell
    return formatString("The texture %s of material \"%s\" was not loaded (%s)", stored.cStr(),
                        material->name.cStr(), Image::staticImageLoader->lastError().cStr());
}

Geometry* groupElementAt(Shape* object, int groupType, int position)
{
    if (!object || position < 0)
        return nullptr;
    if (groupType == GroupVertices && position < object->vertices.count)
        return object->vertices[position];
    if (groupType == GroupEdges && position < object->edges.count)
        return object->edges[position];
    if (groupType == GroupFaces && position < object->faces.count)
        return object->faces[position];
    return nullptr;
}
