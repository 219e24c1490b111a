#include "Managers/URchangeMaterials.h"

#include "Base/Face.h"

#include <unordered_set>
#include <utility>

void URchangeMaterials::add(Face* face)
{
    faces.append(face);
    materials.append(face->material);
}

bool URchangeMaterials::commit()
{
    GrowArray<Face*> keptFaces;
    GrowArray<Material*> keptMaterials;
    std::unordered_set<Face*> seen;
    for (int i = 0; i < faces.count; i++) {
        // Swapping a face twice would undo its own undo.
        if (faces[i]->material == materials[i] || !seen.insert(faces[i]).second)
            continue;
        keptFaces.append(faces[i]);
        keptMaterials.append(materials[i]);
    }
    std::swap(faces, keptFaces);
    std::swap(materials, keptMaterials);
    return faces.count > 0;
}

bool URchangeMaterials::undo()
{
    // Back to front, so a face listed twice ends with its first saved material.
    for (int i = faces.count - 1; i >= 0; i--)
        std::swap(faces[i]->material, materials[i]);
    return true;
}
