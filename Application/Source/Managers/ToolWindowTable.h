#pragma once
// The sixteen tool windows as the main window hands them to the application manager once
// at start-up. The five options windows are dialogs, since the core fills them from
// preference groups.

#include "Base/TarnDialog.h"
#include "Base/TarnWindow.h"

#include <array>

struct ToolWindowTable {
    static constexpr int windowCount = 16;

    TarnDialog* toolProperties = nullptr;
    TarnDialog* createProperties = nullptr;
    TarnWindow* brushEditor = nullptr;
    TarnWindow* materialEditor = nullptr;
    TarnWindow* sceneEditor = nullptr;
    TarnWindow* numericalEditor = nullptr;
    TarnWindow* sceneInfo = nullptr;
    TarnWindow* keyboardSettings = nullptr;
    TarnWindow* buttonSettings = nullptr;
    TarnWindow* mouseSettings = nullptr;
    TarnDialog* colorSettings = nullptr;
    TarnDialog* displaySettings = nullptr;
    TarnDialog* generalSettings = nullptr;
    TarnWindow* objectProperties = nullptr;
    TarnWindow* contextHelp = nullptr;
    TarnWindow* tutorials = nullptr;

    // All sixteen in the order above, which is the order of the layout and state lists.
    std::array<TarnWindow*, windowCount> inOrder() const
    {
        return {toolProperties, createProperties, brushEditor,      materialEditor,  sceneEditor,
                numericalEditor, sceneInfo,        keyboardSettings, buttonSettings,  mouseSettings,
                colorSettings,   displaySettings,  generalSettings,  objectProperties, contextHelp,
                tutorials};
    }
};
