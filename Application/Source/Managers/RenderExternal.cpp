// "Render External": the scene is written to "RenderScene." + the chosen format in the
// working folder, then the user's render program runs on that file, without a shell.
#include "Managers/SceneCommandManager.h"

#include "Managers/ExternalRenderRunner.h"
#include "Managers/SceneApplicationManager.h"

namespace {
// "Render External Options".
const int renderOptionsGroup = 191;
} // namespace

GrowString SceneCommandManager::renderSceneFileName()
{
    GrowString name("RenderScene.");
    if (managers && managers->applicationManager)
        name += managers->applicationManager->getChoiceOptionText(renderOptionsGroup, "File Format");
    return name;
}

bool SceneCommandManager::renderSavedScene(const GrowString& savedPath)
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application)
        return false;
    application->showMessage(GrowString(""), 0);
    const RenderRunResult result =
        runRenderProgram(application->getStringOption(renderOptionsGroup, "Render Command"), savedPath,
                         application->getStringOption(renderOptionsGroup, "Command Line Options"));
    application->showMessage(result.message, 0);
    return result.succeeded;
}
