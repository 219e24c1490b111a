/*
 * Turns the scene's objects into the flat list the writers work from. Each entry ties a scene
 * object to the shape and mesh that supply its geometry, and to its instance when it is one,
 * through which points and normals are placed in the world. Entries hold plain pointers into the
 * scene, so they are good only while those objects exist.
 */
#include "Files/ExportedObjects.h"

#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

// Without an instance the mesh coordinates are taken as world coordinates.
Point3D ExportedObject::worldPoint(const Point3D& p) const
{
    return instance ? instance->worldPoint(p) : Point3D(p.x, p.y, p.z);
}

Point3D ExportedObject::worldNormal(const Point3D& n) const
{
    return instance ? instance->worldDirection(n) : Point3D(n.x, n.y, n.z);
}

GrowArray<ExportedObject> collectExportedObjects(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh)
{
    GrowArray<ExportedObject> list;
    SceneObjectManager* scene = managers.objectManager;
    if (!scene)
        return list;
    for (Shape* object : scene->objects) {
        const int kind = object->shapeKind();
        if (kind != 1 && kind != 2)
            continue;
        // The selection of the scene object itself counts, not that of an instance's master.
        if (selectedOnly && !object->isSelected())
            continue;
        ExportedObject exported;
        exported.object = object;
        exported.shape = object;
        Shape* meshShape = object;
        // An instance has its geometry in its master, so instances of one master yield entries
        // that share a mesh and differ in placement. One without a master is left out.
        if (kind == 2) {
            exported.instance = static_cast<ShapeInstance*>(object);
            meshShape = exported.instance->master;
            if (!meshShape)
                continue;
            exported.shape = meshShape;
        }
        // A region update may have left the levels for a full rebuild: the file gets the
        // surface the levels stand for, not the interim one.
        if (subdivisionMesh)
            meshShape->rebuildLevelsIfDirty();
        // With subdivision off, the shape itself serves as the mesh.
        exported.mesh = subdivisionMesh ? meshShape->displayLevelMesh() : meshShape;
        if (!exported.mesh)
            continue;
        list.append(exported);
    }
    return list;
}

// The whole list is built before the first call of write. The first false from write ends the run
// and is returned; an empty list counts as success.
bool forEachExportedObject(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh,
                           const std::function<bool(const ExportedObject&)>& write)
{
    for (const ExportedObject& exported : collectExportedObjects(managers, selectedOnly, subdivisionMesh))
        if (!write(exported))
            return false;
    return true;
}
