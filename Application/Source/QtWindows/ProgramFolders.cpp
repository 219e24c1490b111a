#include "QtWindows/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <vector>

QString executableFolder()
{
    // readlink does not say how long the name is: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return QString();
        if (size_t(n) < buffer.size())
            return QFileInfo(QFile::decodeName(QByteArray(buffer.data(), int(n)))).absolutePath();
        if (buffer.size() >= (1u << 20))
            return QString();
        buffer.resize(buffer.size() * 2);
    }
}

QString pluginFolderFor(const QString& programFolder)
{
    QDir dir(programFolder);
    dir.cdUp();
    for (const char* step : {"lib", "tarn", "qt5", "plugins"})
        dir.cd(step);
    return dir.absolutePath();
}

void putPluginFolderFirst(const QString& programFolder)
{
    QStringList paths = QCoreApplication::libraryPaths();
    paths.prepend(pluginFolderFor(programFolder));
    QCoreApplication::setLibraryPaths(paths);
}
