#pragma once
// A scene for the tool manager's tests: the object, selection and tool managers wired
// through one record (the display manager added where a test needs a viewport), and
// recording tools to put on the stack. The frame's static modes are restored afterwards.

#include "Managers/SceneDisplayManager.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/Tool.h"

#include "support/RecordingTool.h"
#include "support/SceneFixtures.h"

#include <memory>
#include <string>
#include <vector>

struct ToolScene : SceneFixture {
    SceneToolManager tools;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingTool>> made;
    bool savedEditMode = ShapeAdjuster::editMode;
    bool savedShowing = SceneToolManager::showingManips;
    bool savedReposition = ShapeAdjuster::allowReposition;

    ToolScene()
    {
        record.toolManager = &tools;
        record.inListOrder[5] = &tools;
        tools.setManagers(&record);
        tools.startUp();
        // The tests build their stacks from recording tools: the resting move manipulator
        // and its return slot are set aside.
        tools.toolStack.clear();
        tools.returnManipulator = nullptr;
        tools.updateManipulatorKind();
    }
    ~ToolScene()
    {
        // Nothing may outlive the scene through the stack or the frame.
        tools.toolStack.clear();
        tools.shapeAdjuster->reset();
        objects.clearScene();
        ShapeAdjuster::editMode = savedEditMode;
        SceneToolManager::showingManips = savedShowing;
        ShapeAdjuster::allowReposition = savedReposition;
        Tool::setManagers(nullptr);
    }

    RecordingTool* tool(const std::string& name)
    {
        made.emplace_back(new RecordingTool(name, &log));
        return made.back().get();
    }
    // Recording tools named by the letters, pushed in order.
    std::vector<RecordingTool*> stack(const std::string& names)
    {
        std::vector<RecordingTool*> out;
        for (char c : names) {
            out.push_back(tool(std::string(1, c)));
            tools.toolStack.append(out.back());
        }
        return out;
    }
};
