#pragma once
// A small scene with all six real managers wired through one record, for the tests and
// the fuzz entry point of the command dispatcher: a recording main window (sends, status
// lines, help, titles), a single perspective view 800 x 600 looking at the origin, and
// helpers to add a cube. The settings that commands toggle are restored afterwards.

#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Tools/SceneToolManager.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingTool.h"

class Shape;

struct DispatchScene {
    RecordingApplicationWindow window;
    // The persistent manipulator that rests on the stack, as in the program: it allows
    // selection-mode changes and declines everything else. It logs nothing.
    RecordingTool restingTool{"resting", nullptr};
    SceneObjectManager objects;
    SceneSelectionManager selection;
    SceneToolManager tools;
    // Deleted with the scene; what its constructor made (cameras, layouts) lives for the
    // whole run as in the program (see tests/lsan.supp).
    SceneDisplayManager* display = new SceneDisplayManager;
    SceneApplicationManager application{&window, GrowString("/nonexistent-start-folder/")};
    SceneCommandManager commands;
    SceneManagers record;

    DispatchScene();
    // Empties the tool stack, the scene and both histories, and puts back the settings.
    ~DispatchScene();
    DispatchScene(const DispatchScene&) = delete;
    DispatchScene& operator=(const DispatchScene&) = delete;

    // A unit cube at the origin, added to the scene (object mode, nothing selected).
    Shape* addCube();
    // Selects the object in object mode and announces it.
    void selectObject(Shape* object);
    // Back to the state after construction: empty scene and histories, object mode, model
    // space, the single view, only the resting tool, the settings as they were, the window log empty.
    void reset();

private:
    struct SavedSettings {
        int snappingStyle;
        bool showingManips, editMode, allowReposition;
        bool showGrids, showViewportImages, showUVSeams, useCustomLighting, lockCustomLights, lockDefaultLights,
            walkthrough;
        bool lightsVisible, liveUnwrapping;
        int maxUndoLevel;
    };
    SavedSettings saved;
    void restoreSettings();
};
