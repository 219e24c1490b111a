#pragma once
// A main window for tests of progress reporting: it records every status message shown
// and can run a callback at each one (to look at the reporter from inside a report).

#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"

#include <gtest/gtest.h>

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

// A fresh reporter as the default, with a recording main window installed; the process's
// own reporter and window come back afterwards.
class RecordingStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedReporter = StatusReporter::defaultReporter;
        savedWindow = StatusReporter::applicationWindow;
        reporter = new StatusReporter;
        StatusReporter::setApplicationWindow(&window);
    }
    void TearDown() override
    {
        delete reporter;
        StatusReporter::defaultReporter = savedReporter;
        StatusReporter::setApplicationWindow(savedWindow);
    }

    StatusReporter* reporter = nullptr;
    RecordingStatusWindow window;
    StatusReporter* savedReporter = nullptr;
    TarnApplicationWindow* savedWindow = nullptr;
};
