#pragma once
// A custom menu whose lines are the model files of one folder, each running a generated
// command id (base id + position). Running such an id asks the menu back for the file
// behind it; the answer comes from the listing the menu shows, so a file removed or added
// since cannot move the id onto another file.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "QtWindows/qnCustomMenu.h"

class qnCustomFilesMenu : public qnCustomMenu {
    Q_OBJECT
public:
    // The folder is given with or without its closing "/".
    qnCustomFilesMenu(int menuId, GrowString folder, int baseId, QWidget* parent);
    ~qnCustomFilesMenu() override;

    // Lists the folder again: one line per model file (regular files only), sorted by name,
    // case ignored, as many as fit on the screen.
    void rebuild();
    // The full path listed under the id; empty for an id the listing does not have.
    GrowString fileNameForId(int id) const;

    GrowString folder; // ends with "/"
    int baseId;

private:
    void addLine(QAction* action);
    QRect screenArea() const;

    GrowArray<GrowString> listedPaths;  // position i is the file of baseId + i
    GrowArray<QAction*> listedActions; // this menu's children, made by the last rebuild
};
