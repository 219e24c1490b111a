// Feeds bytes to the folder archive extractor through a QBuffer, extracting into a fresh
// folder inside a temporary one. Anything that appears beside that folder was written
// outside it, which aborts the run.
#include "Base/FolderArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// In memory (/dev/shm) where there is one, as the exchange entries' folder: on a disk file
// system every run's folder making and removal waited for the disk, which held a campaign to
// two hundred runs a second (against thousands in memory).
QString rootTemplate()
{
    const QDir shm("/dev/shm");
    return shm.exists() ? shm.filePath("tarn-archive-fuzz-XXXXXX") : QDir::temp().filePath("tarn-archive-fuzz-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root(rootTemplate());
    if (!root.isValid())
        std::abort();
    QString out = root.path() + "/out/";
    QDir(out).removeRecursively();
    if (!QDir().mkpath(out))
        std::abort();

    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GrowString error;
    bool ok = extractArchiveFiles(&buffer, GrowString::fromQString(out), &error);
    if (!ok && error.isEmpty())
        std::abort(); // a failure always says why

    QStringList beside = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{"out"}) {
        std::fprintf(stderr, "archive wrote outside its folder: %s\n",
                     beside.join(",").toLocal8Bit().constData());
        std::abort();
    }
    QDir(out).removeRecursively();
    return 0;
}
