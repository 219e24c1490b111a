#include "Files/SceneFileInput.h"

#include "Base/OutsideFile.h"

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

SceneInputFile::~SceneInputFile()
{
    input.reset();
    buffer.reset(); // closes the descriptor
}

bool openSceneFileForReading(const GrowString& path, qint64 maxBytes, SceneInputFile& file, GrowString* reason)
{
    // The shared opener refuses FIFOs, devices, folders and oversized files without
    // blocking; the readers then want a plain stream of their own descriptor.
    QFile opened;
    QString why;
    if (!openOutsideFile(path, maxBytes, opened, &why)) {
        if (reason)
            *reason = GrowString(why.toUtf8().constData());
        return false;
    }
    const int fd = ::fcntl(opened.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        if (reason)
            *reason = GrowString(QStringLiteral("Could not open %1").arg(QFile::decodeName(path.cStr())).toUtf8().constData());
        return false;
    }
    file.bytes = opened.size();
    opened.close();
    file.buffer.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::in, 1 << 16));
    file.input.reset(new std::istream(file.buffer.get()));
    return true;
}
