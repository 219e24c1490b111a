#include "QtWindows/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <vector>

QByteArray executableFolder()
{
    // readlink does not say how long the name is: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return QByteArray();
        if (size_t(n) < buffer.size()) {
            // The kernel names the file absolutely: its folder is everything before the last
            // "/", kept as bytes ("/" itself for a program in the root).
            const QByteArray file(buffer.data(), int(n));
            const int slash = file.lastIndexOf('/');
            return slash <= 0 ? QByteArray("/") : file.left(slash);
        }
        if (buffer.size() >= (1u << 20))
            return QByteArray();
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
