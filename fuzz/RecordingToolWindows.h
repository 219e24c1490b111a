#pragma once
// The sixteen tool windows as dialogs that only remember whether they are open and which
// group filled them last, so the commands that open windows and fill options groups run
// their whole path.

#include "Base/PrefGroup.h"
#include "Base/TarnDialog.h"
#include "Managers/ToolWindowTable.h"

class RecordingToolWindow : public TarnDialog {
public:
    void open() override { opened = true; }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void fillFromGroup(PrefGroup* group) override { filledFrom = group ? group->groupId : -1; }

    bool opened = false;
    int filledFrom = 0;
};

struct RecordingToolWindows {
    RecordingToolWindow windows[ToolWindowTable::windowCount];
    ToolWindowTable table{&windows[0], &windows[1],  &windows[2],  &windows[3],  &windows[4],  &windows[5],
                          &windows[6], &windows[7],  &windows[8],  &windows[9],  &windows[10], &windows[11],
                          &windows[12], &windows[13], &windows[14], &windows[15]};

    // Closed, as at start-up.
    void closeAll()
    {
        for (RecordingToolWindow& w : windows) {
            w.opened = false;
            w.filledFrom = 0;
        }
    }
};
