#include "QtWindows/qnCustomFilesMenu.h"

#include "Base/OutsideFile.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnWindow.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

#include <dirent.h>

namespace {

// The formats the scene loader reads.
const char* const modelExtensions[] = {".tnb", ".tna", ".obj", ".dxf", ".3ds", ".fac"};

// The name without its extension when it ends with one of a model file, ignoring case.
bool isModelName(const QByteArray& name)
{
    for (const char* extension : modelExtensions)
        if (name.size() > 4 && name.right(4).toLower() == extension)
            return true;
    return false;
}

struct ListedFile {
    QByteArray name;  // as the folder holds it
    QString shown;    // decoded, for the line and the order
};

} // namespace

qnCustomFilesMenu::qnCustomFilesMenu(int menuId, GrowString folder, int baseId, QWidget* parent)
    : qnCustomMenu(menuId, parent), folder(folder), baseId(baseId)
{
    if (!this->folder.isEmpty() && this->folder.charAt(this->folder.length() - 1) != '/')
        this->folder += "/";
    rebuild();
}

qnCustomFilesMenu::~qnCustomFilesMenu() = default;

QRect qnCustomFilesMenu::screenArea() const
{
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    return where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
}

void qnCustomFilesMenu::rebuild()
{
    clear();
    for (QAction* action : listedActions)
        delete action;
    listedActions.clear();
    listedPaths.clear();
    if (folder.isEmpty())
        return;

    // The folder is read as the system names its files, so a name that is not valid text
    // is still listed and opened. Regular files only (after links): a folder, a FIFO or a
    // device named like a model is no line.
    std::vector<ListedFile> files;
    const QByteArray folderBytes(folder.cStr());
    if (DIR* dir = opendir(folderBytes.constData())) {
        while (dirent* entry = readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (isModelName(name) && isRegularOutsideFile(folderBytes + name))
                files.push_back({name, QFile::decodeName(name)});
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    // The menu stays on the screen: as many lines as fit, the last one saying how many
    // files were left out; names too wide are shortened in the middle.
    const QRect area = screenArea();
    const int fitting = std::max(2, area.height() / RowHeight);
    const int listed = int(files.size()) <= fitting ? int(files.size()) : fitting - 1;
    const int widest = std::max<int>(MinimumLabelWidth, std::min<int>(400, area.width() / 2 - LabelMargin - OptionWidth));
    for (int i = 0; i < listed; i++) {
        const ListedFile& file = files[size_t(i)];
        QString label = file.shown.left(file.shown.length() - 4); // without ".obj"
        label = fontMetrics().elidedText(label, Qt::ElideMiddle, widest);
        // A "&" in a name is a character, not a shortcut mark.
        label.replace(QLatin1Char('&'), QLatin1String("&&"));
        qnMenuAction* action = new qnMenuAction(baseId + listedPaths.count, label.toUtf8().constData(), this);
        listedPaths.append(folder + file.name.constData());
        listedActions.append(action);
        addLine(action);
    }
    if (listed < int(files.size())) {
        QAction* note = new QAction(QString("%1 more files not listed").arg(int(files.size()) - listed), this);
        note->setEnabled(false);
        listedActions.append(note);
        addLine(note);
    }
    relayout();
}

// Lines go in directly and are laid out once: a full folder is not measured again for
// every file.
void qnCustomFilesMenu::addLine(QAction* action)
{
    MenuEntry entry;
    entry.action = action;
    entries.append(entry);
    actions.append(action);
}

GrowString qnCustomFilesMenu::fileNameForId(int id) const
{
    int index = id - baseId;
    if (index < 0 || index >= listedPaths.count)
        return GrowString();
    return listedPaths[index];
}
