#pragma once
// The settings the exchange readers and writers read from their option group when they
// run. Without an application manager (no preference tree) the defaults hold.
#include "Base/GrowString.h"

#include <functional>

struct SceneManagers;

struct ExchangeOptions {
    float importScale = 1.0f;
    float exportScale = 1.0f;
    bool convertToYUp = true;
    bool deTriangulate = true;
    bool subdivisionMesh = false;
};

// The items "Import Scale Factor", "Export Scale Factor", "Convert To Y Up",
// "De-Triangulate On Import" and "Export Subdivision Mesh" of the group; a missing item
// reads as 0 or false, as every option getter answers.
ExchangeOptions readExchangeOptions(SceneManagers& managers, int groupId);

class InnerShape;
class Shape;
class ShapeInstance;

// What an exchange writer writes for one object of the scene: a shape, or an instance
// placing its master's mesh in world space.
struct ExportedObject {
    Shape* object = nullptr;
    const ShapeInstance* instance = nullptr; // null for a plain shape
    Shape* shape = nullptr;                  // the object, or the instance's master
    InnerShape* mesh = nullptr;              // the shape, or its display-level mesh
};

// Calls write for every shape and instance of the object list in order (only the selected
// ones with selectedOnly; lights and UV layouts never), the mesh being the display-level
// mesh with subdivisionMesh. A write that answers false ends the walk, and so the result.
bool forEachExportedObject(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh,
                           const std::function<bool(const ExportedObject&)>& write);
