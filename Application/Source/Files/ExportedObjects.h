#pragma once
// What the exchange writers export: the plain shapes and shape instances of the scene, in
// list order (only the selected ones on request), each with the mesh it stands for. Lights
// and UV layouts are never exported. An instance is its master's mesh placed in the world.
#include "Base/GrowArray.h"
#include "Base/Point3D.h"

#include <functional>

class InnerShape;
class Shape;
class ShapeInstance;
struct SceneManagers;

// The one description of an exported object that every exchange writer shares.
struct ExportedObject {
    Shape* object = nullptr;
    // The object itself or, for an instance, its master.
    Shape* shape = nullptr;
    // The mesh of shape; at the display level with subdivisionMesh.
    InnerShape* mesh = nullptr;
    // Set for an instance.
    ShapeInstance* instance = nullptr;

    // A point or a normal of the mesh in world space.
    Point3D worldPoint(const Point3D& p) const;
    Point3D worldNormal(const Point3D& n) const;
};

GrowArray<ExportedObject> collectExportedObjects(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh);

// Calls write for every object collectExportedObjects gives, in order. A write that answers
// false ends the walk, and so the result.
bool forEachExportedObject(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh,
                           const std::function<bool(const ExportedObject&)>& write);
