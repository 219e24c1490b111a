#include "QtWindows/qnCustomFilesMenu.h"

#include "Base/PathHelpers.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnWindow.h"

#include <QDir>
#include <QStringList>

namespace {

// The formats the scene loader reads.
const char* const modelPatterns[] = {"*.tnb", "*.tna", "*.obj", "*.dxf", "*.3ds", "*.fac"};

} // namespace

qnCustomFilesMenu::qnCustomFilesMenu(int menuId, GrowString folder, int baseId, QWidget* parent)
    : qnCustomMenu(menuId, parent), folder(folder), baseId(baseId)
{
    if (!this->folder.isEmpty() && this->folder.charAt(this->folder.length() - 1) != '/')
        this->folder += "/";
    rebuild();
}

qnCustomFilesMenu::~qnCustomFilesMenu() = default;

void qnCustomFilesMenu::rebuild()
{
    clear();
    for (QAction* action : listedActions)
        delete action;
    listedActions.clear();
    listedPaths.clear();
    if (folder.isEmpty())
        return;

    QStringList patterns;
    for (const char* pattern : modelPatterns)
        patterns << QLatin1String(pattern);
    // Files only: a folder named like a model is no line. Name filters ignore case.
    QDir dir(folder.toQString());
    QStringList names = dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        GrowString path = folder + growStringFromQString(name);
        // A name that does not survive decoding names no file: it is left out.
        if (!fileExists(path) || directoryExists(path))
            continue;
        int id = baseId + listedPaths.count;
        QByteArray label = name.left(name.length() - 4).toUtf8(); // without ".obj"
        qnMenuAction* action = new qnMenuAction(id, label.constData(), this);
        listedPaths.append(path);
        listedActions.append(action);
        // Lines go in directly and are laid out once: a full folder is not measured
        // again for every file.
        MenuEntry entry;
        entry.action = action;
        entries.append(entry);
        actions.append(action);
    }
    relayout();
}

GrowString qnCustomFilesMenu::fileNameForId(int id) const
{
    int index = id - baseId;
    if (index < 0 || index >= listedPaths.count)
        return GrowString();
    return listedPaths[index];
}
