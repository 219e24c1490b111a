/*
 * Writes the calls a manager receives into a log as its name, the operation and the arguments, so
 * the order of calls across several managers can be read from one list. The input events share one
 * preset answer, while the redraw and scene-change queries and their clearing go on to the base
 * class after logging. The set fills its record completely before handing it to the first manager.
 */
#include "support/RecordingManagers.h"

namespace {
// Spelled out because std::to_string would turn a bool into 1 or 0.
std::string flag(bool b)
{
    return b ? "true" : "false";
}
} // namespace

void RecordingManager::note(const std::string& entry)
{
    // Without a log a manager still answers its calls; it just records nothing.
    if (log)
        log->push_back(name + ":" + entry);
}

void RecordingManager::startUp() { note("startUp"); }
void RecordingManager::shutDown() { note("shutDown"); }
void RecordingManager::storePreferences() { note("storePreferences"); }
void RecordingManager::loadPreferences() { note("loadPreferences"); }

void RecordingManager::clearNeedsRedraw()
{
    note("clearNeedsRedraw");
    // The base class does the clearing, and needsRedraw takes its answer from there too, so
    // logging alone would leave the flag as it was.
    SceneManager::clearNeedsRedraw();
}

void RecordingManager::clearSceneChanged()
{
    note("clearSceneChanged");
    SceneManager::clearSceneChanged();
}

bool RecordingManager::mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                                  bool alreadyHandled)
{
    note("mousePress(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(buttonCode) + "," +
         std::to_string(modifierCode) + "," + std::to_string(boundCommand) + "," + flag(alreadyHandled) + ")");
    return handlesEvents;
}

bool RecordingManager::mouseDrag(int x, int y)
{
    note("mouseDrag(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return handlesEvents;
}

bool RecordingManager::mouseMove(int x, int y)
{
    note("mouseMove(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return handlesEvents;
}

bool RecordingManager::mouseRelease(int x, int y)
{
    note("mouseRelease(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return handlesEvents;
}

bool RecordingManager::enterPressed()
{
    note("enterPressed");
    return handlesEvents;
}

bool RecordingManager::escapePressed()
{
    note("escapePressed");
    return handlesEvents;
}

bool RecordingManager::deletePressed()
{
    note("deletePressed");
    return handlesEvents;
}

void RecordingManager::drawScreenOverlay() { note("drawScreenOverlay"); }
void RecordingManager::drawSceneOverlay() { note("drawSceneOverlay"); }
void RecordingManager::drawAfterSwap() { note("drawAfterSwap"); }

void RecordingManager::commandExecuted(int commandId, int commandType)
{
    note("commandExecuted(" + std::to_string(commandId) + "," + std::to_string(commandType) + ")");
}

void RecordingManager::drawManipulators() { note("drawManipulators"); }

bool RecordingManager::needsRedraw()
{
    // Asking is logged as well, so every poll adds an entry.
    note("needsRedraw");
    return SceneManager::needsRedraw();
}

bool RecordingManager::sceneChanged()
{
    note("sceneChanged");
    return SceneManager::sceneChanged();
}

void RecordingManager::handleSceneChange() { note("handleSceneChange"); }

RecordingManagerSet::RecordingManagerSet()
{
    // The order of this list decides both the slots in the record and the order of the setManagers
    // calls; the 6 below must match its length.
    std::vector<RecordingManager*> six = all();
    for (int i = 0; i < 6; i++)
        record.inListOrder[i] = six[i];
    for (RecordingManager* manager : six)
        manager->setManagers(&record);
}

std::vector<RecordingManager*> RecordingManagerSet::all()
{
    // Pointers to the set's own members, valid only while the set lives.
    return {&application, &command, &display, &object, &selection, &tool};
}
