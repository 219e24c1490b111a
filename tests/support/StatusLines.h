#pragma once
// The status line a recording window shows last, as the user would read it.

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
