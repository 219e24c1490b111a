/*
 * Copies one option group into an ExchangeOptions, with groupId choosing the group. Values are
 * passed on as the getters return them, so range checks on the scales are left to the caller.
 */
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
    // From here on each default is overwritten, even when the group lacks the item.
    options.importScale = application->getFloatOption(groupId, "Import Scale Factor");
    options.exportScale = application->getFloatOption(groupId, "Export Scale Factor");
    options.convertToYUp = application->getBoolOption(groupId, "Convert To Y Up");
    options.deTriangulate = application->getBoolOption(groupId, "De-Triangulate On Import");
    options.subdivisionMesh = application->getBoolOption(groupId, "Export Subdivision Mesh");
    return options;
}

