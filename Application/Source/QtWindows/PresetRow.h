#pragma once
// The "Load", "Save" and presets row of the keyboard and mouse settings windows: the combo
// lists "Presets" and then the "*.tnp" files of the window's preset folder by name without
// extension. Each entry keeps the real file name it was listed from, so "Mine.TNP" is read
// as "Mine.TNP" and not as a "Mine.tnp" that is not there.

#include "Base/GrowString.h"

#include <QWidget>

class SceneApplicationManager;
class qnComIDButton;
class qnComboBox;

class PresetRow : public QWidget {
    Q_OBJECT
public:
    // The combo writes its current index into indexCell.
    PresetRow(QWidget* parent, int* indexCell);

    // The user folder + "Preferences/Presets/" + title + "/".
    static GrowString presetFolder(const SceneApplicationManager* application, const GrowString& title);
    // "Presets", then the folder's preset names; a missing folder leaves "Presets" alone.
    void fill(const GrowString& folder);
    // Entry `choice` after the question "Loading a preset will overwrite current
    // settings.  Continue?" was answered Yes: its file's path. Empty for "Presets", any
    // other answer, or a file gone since it was listed (which a box names). The combo goes
    // back to "Presets" first.
    GrowString askForPreset(int choice, const GrowString& folder, SceneApplicationManager* application);

    qnComIDButton* loadButton = nullptr;
    qnComIDButton* saveButton = nullptr;
    qnComboBox* presetList = nullptr;
};
