#pragma once
// A window that sends nested commands straight back into the dispatcher, as the controller
// does; a chain deeper than its limit is a loop, and stops the fuzzer.

#include "Managers/SceneCommandManager.h"
#include "support/RecordingApplicationWindow.h"

#include <cstdlib>

class NestingWindow : public RecordingApplicationWindow {
public:
    explicit NestingWindow(int maxNesting) : maxNesting(maxNesting) {}

    SceneCommandManager* commands = nullptr;
    int depth = 0;

    bool sendCommand(int commandId, const char* text, int sourceKind, int x, int y) override
    {
        if (++depth > maxNesting)
            std::abort();
        commands->commandDispatch(commandId, text, sourceKind, x, y);
        --depth;
        return true;
    }

private:
    const int maxNesting;
};
