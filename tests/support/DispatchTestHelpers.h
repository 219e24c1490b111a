#pragma once
// Small helpers for tests that run commands on a DispatchScene: the status line the user
// would read last, and freeing the preference tree a test built.

#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "support/RecordingApplicationWindow.h"

#include <string>
#include <vector>

// The text of the window's last "status:" entry; "" when none was shown.
inline std::string lastStatusLine(const RecordingApplicationWindow& window)
{
    for (auto it = window.log.rbegin(); it != window.log.rend(); ++it)
        if (it->compare(0, 7, "status:") == 0)
            return it->substr(7);
    return "";
}

// The refusals and reports shown on the status line, in order: the entries that begin
// "You must" or "There are" (the dispatcher also shows each command's name there).
inline std::vector<std::string> reportLines(const RecordingApplicationWindow& window)
{
    std::vector<std::string> out;
    for (const std::string& entry : window.log)
        if (entry.rfind("status:You must", 0) == 0 || entry.rfind("status:There are", 0) == 0)
            out.push_back(entry.substr(7));
    return out;
}

// In the program the tree lives for the run; a test's tree goes with its scene.
inline void freePreferenceTree(SceneApplicationManager& application)
{
    for (PrefGroup* group : application.preferenceGroups) {
        group->deleteItems();
        delete group;
    }
    application.preferenceGroups.clear();
}
