#pragma once
// The settings the exchange readers and writers read from their option group when they
// run. Without an application manager (no preference tree) the defaults hold.
#include "Base/GrowString.h"
// The objects the writers export (ExportedObject, forEachExportedObject).
#include "Files/ExportedObjects.h"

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
