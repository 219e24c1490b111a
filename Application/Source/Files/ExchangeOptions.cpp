#include "Files/ExchangeOptions.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/ShapeInstance.h"

ExchangeOptions readExchangeOptions(SceneManagers& managers, int groupId)
{
    ExchangeOptions options;
    SceneApplicationManager* application = managers.applicationManager;
    if (!application)
        return options;
    options.importScale = application->getFloatOption(groupId, "Import Scale Factor");
    options.exportScale = application->getFloatOption(groupId, "Export Scale Factor");
    options.convertToYUp = application->getBoolOption(groupId, "Convert To Y Up");
    options.deTriangulate = application->getBoolOption(groupId, "De-Triangulate On Import");
    options.subdivisionMesh = application->getBoolOption(groupId, "Export Subdivision Mesh");
    return options;
}

bool forEachExportedObject(SceneManagers& managers, bool selectedOnly, bool subdivisionMesh,
                           const std::function<bool(const ExportedObject&)>& write)
{
    if (!managers.objectManager)
        return true;
    for (Shape* object : managers.objectManager->objects) {
        const int kind = object->shapeKind();
        if ((kind != 1 && kind != 2) || (selectedOnly && !object->isSelected()))
            continue;
        ExportedObject exported;
        exported.object = object;
        exported.instance = kind == 2 ? static_cast<ShapeInstance*>(object) : nullptr;
        exported.shape = exported.instance ? exported.instance->master : object;
        if (!exported.shape)
            continue;
        // As collectExportedObjects: levels left for a full rebuild are rebuilt first.
        if (subdivisionMesh)
            exported.shape->rebuildLevelsIfDirty();
        exported.mesh = subdivisionMesh ? exported.shape->displayLevelMesh() : exported.shape;
        if (exported.mesh && !write(exported))
            return false;
    }
    return true;
}
