#pragma once
// Small helpers for tests that run commands on a DispatchScene: the status line the user
// would read last, and freeing the preference tree a test built.

#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "support/RecordingApplicationWindow.h"

#include <string>

// The text of the window's last "status:" entry; "" when none was shown.
inline std::string lastStatusLine(const RecordingApplicationWindow& window)
{
    for (auto it = window.log.rbegin(); it != window.log.rend(); ++it)
        if (it->compare(0, 7, "status:") == 0)
            return it->substr(7);
    return "";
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
