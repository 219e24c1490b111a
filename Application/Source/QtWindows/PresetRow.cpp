/*
 * Lists a folder's preset files and turns a picked entry back into a path; reading or writing the
 * settings is left to the caller. fill keeps each real file name as the entry's data, and
 * askForPreset appends that name to the folder it is given, so both calls need the same folder.
 * Index 0 is the heading, which stands for no file.
 */
#include "QtWindows/PresetRow.h"

#include "Managers/SceneApplicationManager.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QSignalBlocker>

PresetRow::PresetRow(QWidget* parent, int* indexCell) : QWidget(parent)
{
    QGridLayout* grid = new QGridLayout(this);
    loadButton = new qnComIDButton("Load", this, -1);
    saveButton = new qnComIDButton("Save", this, -1);
    loadButton->setFixedWidth(60);
    saveButton->setFixedWidth(60);
    presetList = new qnComboBox(this, indexCell);
    grid->addWidget(loadButton, 0, 1);
    grid->addWidget(saveButton, 0, 2);
    grid->addWidget(presetList, 0, 3);
    // The empty outer columns keep the three centred.
    grid->setColumnStretch(0, 100);
    grid->setColumnStretch(4, 100);
    grid->setContentsMargins(4, 4, 4, 4);
}

GrowString PresetRow::presetFolder(const SceneApplicationManager* application, const GrowString& title)
{
    GrowString folder;
    if (application)
        folder = application->userFolder;
    // With no application the path is relative: title "Mouse" gives "Preferences/Presets/Mouse/".
    return folder + "Preferences/" + "Presets/" + title + "/";
}

void PresetRow::fill(const GrowString& folder)
{
    // Clearing and refilling moves the current index; without the blocker, listeners would take
    // that for a choice by the user.
    QSignalBlocker quiet(presetList);
    presetList->clear();
    presetList->addItem(QStringLiteral("Presets"));
    // QDir's defaults: hidden files left out, the pattern matched without regard to case,
    // sorted by name ignoring case.
    const QStringList files = QDir(folder.toQString()).entryList(QStringList(QStringLiteral("*.tnp")), QDir::Files);
    for (const QString& file : files)
        presetList->addItem(file.left(file.size() - 4), file);
    presetList->setCurrentIndex(0);
}

GrowString PresetRow::askForPreset(int choice, const GrowString& folder, SceneApplicationManager* application)
{
    // The reset to index 0 below is not blocked, so a listener may call again with 0; that call
    // ends here, before any question.
    if (choice <= 0 || choice >= presetList->count())
        return GrowString();
    const QString file = presetList->itemData(choice).toString();
    presetList->setCurrentIndex(0);
    if (!application ||
        application->messageBox("Loading a preset will overwrite current settings.  Continue?", false) != 1 ||
        file.isEmpty())
        return GrowString();
    const GrowString path = folder + growStringFromQString(file);
    if (!QFileInfo(path.toQString()).isFile()) {
        application->messageBox(GrowString("The preset file ") + path + " is no longer there.", true);
        return GrowString();
    }
    return path;
}
