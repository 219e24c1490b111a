/*
 * Binds a manager to the shared record and supplies default event answers: no mouse event is
 * handled.
 */
#include "Managers/SceneManager.h"

void SceneManager::setManagers(SceneManagers* record)
{
    managers = record;
    // A null record unbinds the manager but leaves managerList as it was.
    if (!record)
        return;
    for (SceneManager* manager : record->inListOrder)
        managerList.append(manager);
}

SceneManager::~SceneManager()
{
    managerList.clear();
}

bool SceneManager::mousePress(int, int, int, int, int, bool)
{
    return false;
}

bool SceneManager::mouseDrag(int, int)
{
    return false;
}

bool SceneManager::mouseMove(int, int)
{
    return false;
}

bool SceneManager::mouseRelease(int, int)
{
    return false;
}

void SceneManager::commandExecuted(int, int) {}
