#include "Managers/SceneCommandManager.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoCommand.h"
#include "Managers/UndoManager.h"

int SceneCommandManager::smoothIterations = 5;
float SceneCommandManager::smoothVolumePreserve = 0.1f;
int SceneCommandManager::flattenAxis = 0;
bool SceneCommandManager::deleteOriginalFromBoolean = true;
int SceneCommandManager::displacementMapWidth = 512;
int SceneCommandManager::displacementMapHeight = 512;
int SceneCommandManager::displacementMapSamples = 1000000;
float SceneCommandManager::displacementMapRayLength = 1.0f;
int SceneCommandManager::normalMapWidth = 512;
int SceneCommandManager::normalMapHeight = 512;
int SceneCommandManager::normalMapCoords = 0;
int SceneCommandManager::normalMapSwap = 0;
bool SceneCommandManager::normalMapInvertRed = false;
bool SceneCommandManager::normalMapInvertGreen = false;
bool SceneCommandManager::normalMapInvertBlue = false;
int SceneCommandManager::normalMapSamples = 1000000;
float SceneCommandManager::normalMapRayLength = 1.0f;
bool SceneCommandManager::normalMapRaytrace = true;

// The edit history first: whoever asks for the modified state reads it.
SceneCommandManager::SceneCommandManager()
{
    editHistory = new UndoManager;
    selectionHistory = new UndoManager;
}

// The clipboard only points at scene elements: their storage goes, never the elements.
// The histories own their records, which own the shapes they hold outside the scene.
SceneCommandManager::~SceneCommandManager()
{
    clearClipboard();
    delete selectionHistory;
    selectionHistory = nullptr;
    delete editHistory;
    editHistory = nullptr;
}

bool SceneCommandManager::mousePress(int x, int y, int, int, int boundCommand, bool alreadyHandled)
{
    // A negative id means nothing is bound to the button: there is nothing to send.
    if (!alreadyHandled && boundCommand >= 0 && managers && managers->applicationManager)
        managers->applicationManager->sendCommand(boundCommand, "", 1, x, y);
    return true;
}

bool SceneCommandManager::mouseWheel(int x, int y, int wheelCode, int modifierCode, int boundCommand,
                                     bool alreadyHandled)
{
    return SceneCommandManager::mousePress(x, y, wheelCode, modifierCode, boundCommand, alreadyHandled);
}

bool SceneCommandManager::deletePressed()
{
    if (managers && managers->applicationManager)
        managers->applicationManager->sendCommand(10, "", 0, 0, 0);
    return true;
}

void SceneCommandManager::addUndo(UndoCommand* record)
{
    if (!record)
        return;
    const bool wasModified = editHistory->isModified();
    editHistory->add(record);
    // Only the first change needs the title's modification mark; later ones find it there.
    if (!wasModified && managers && managers->applicationManager)
        managers->applicationManager->updateWindowTitle();
}

void SceneCommandManager::addMovePointsUndo(const GrowArray<Vertex*>& points, const GrowArray<Shape*>& shapes,
                                            bool withPartners, bool withDisplacement)
{
    addUndo(new URmovePoints(points, shapes, withPartners, withDisplacement, managers ? managers->objectManager : nullptr));
}

bool SceneCommandManager::isModified() const { return editHistory && editHistory->isModified(); }

void SceneCommandManager::clearUndoHistory()
{
    editHistory->clear();
    editHistory->clearModified();
    selectionHistory->clear();
    selectionHistory->clearModified();
}


