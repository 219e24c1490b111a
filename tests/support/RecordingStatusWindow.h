#pragma once
// A main window for tests of progress reporting: it records every status message shown
// and can run a callback at each one (to look at the reporter from inside a report).

#include "Base/TarnApplicationWindow.h"

#include <functional>
#include <string>
#include <vector>

class RecordingStatusWindow : public TarnApplicationWindow {
public:
    std::vector<std::string> messages;
    std::function<void(const std::string&)> onMessage;

    void showStatusMessage(const GrowString& text) override
    {
        messages.push_back(text.cStr());
        if (onMessage)
            onMessage(messages.back());
    }
    std::string lastMessage() const { return messages.empty() ? std::string("(none)") : messages.back(); }
};
