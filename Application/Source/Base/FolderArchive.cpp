#include "Base/FolderArchive.h"

#include "Base/FormatString.h"
#include "Base/OutsideFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTextCodec>

#include <cstdint>
#include <cstring>

namespace {

const char recordTag[4] = {'F', 'I', 'L', 'E'};
// Entry names are single file names; the file systems Tarn runs on allow 255 bytes.
const int maxNameLength = 1024;
const qint64 copyChunk = 64 * 1024;

void setError(GrowString* error, const GrowString& message)
{
    if (error)
        *error = message;
}

// The folder that path names, always ending in "/" so that names join onto it.
GrowString folderOf(const GrowString& path)
{
    GrowString folder = path.directoryPart();
    if (!folder.isEmpty() && folder.charAt(folder.length() - 1) != '/')
        folder += '/';
    return folder;
}

QString localPath(const GrowString& path)
{
    return QFile::decodeName(QByteArray(path.cStr(), path.length()));
}

// Folders and archives are handled through Qt by name, so a name whose bytes the file-name
// codec cannot carry would reach a different file (its bytes turned into U+FFFD): refused.
bool nameCarriesOver(const GrowString& path, GrowString* error)
{
    const QByteArray bytes(path.cStr(), path.length());
    if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
        return true;
    setError(error, formatString("The name %s is not valid text here; it cannot be used for an archive or its folder.",
                                 path.cStr()));
    return false;
}

void putInt32(char* out, int32_t value)
{
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; i++)
        out[i] = char((v >> (8 * i)) & 0xff);
}

int32_t getInt32(const char* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(in[i])) << (8 * i);
    return int32_t(v);
}

bool writeAll(QIODevice& out, const char* bytes, qint64 n)
{
    return out.write(bytes, n) == n;
}

// Reads exactly n bytes; false on a short read.
bool readExactly(QIODevice* in, char* bytes, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        qint64 got = in->read(bytes + done, n - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// The bytes left on a device of known size; -1 for a sequential device.
qint64 bytesLeft(QIODevice* in)
{
    if (in->isSequential())
        return -1;
    return in->size() - in->pos();
}

// A name that stays inside the folder: a plain file name.
bool isSafeName(const QByteArray& name)
{
    if (name.isEmpty() || name == ".")
        return false;
    if (name.contains('/') || name.contains('\\') || name.contains('\0'))
        return false;
    if (name.contains(".."))
        return false;
    return true;
}

// Why the bytes of a name cannot name a file faithfully, or null when they can. A NUL
// would cut the name short; bytes that are not UTF-8 would turn into replacement
// characters, so that two different names could become one file and the second be skipped
// as if it had been there before.
const char* nameTextFault(const QByteArray& name)
{
    if (name.contains('\0'))
        return "has a NUL byte in it";
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(name.constData(), name.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return "is not valid UTF-8 text";
    if (QFile::encodeName(QFile::decodeName(name)) != name)
        return "cannot be written as a file name here";
    return nullptr;
}

} // namespace

bool packFolderArchive(const GrowString& path, const GrowString& archiveFile, GrowString* error)
{
    GrowString folder = folderOf(path);
    if (folder.isEmpty() || archiveFile.isEmpty()) {
        setError(error, "No folder or no archive file was given.");
        return false;
    }
    if (!nameCarriesOver(folder, error) || !nameCarriesOver(archiveFile, error))
        return false;
    QDir dir(localPath(folder));
    if (!dir.exists()) {
        setError(error, formatString("The folder %s does not exist.", folder.cStr()));
        return false;
    }
    // Files only: folders, and the links and devices that are not regular files, are
    // not packed. Name order keeps archives of the same folder alike.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QString archivePath = localPath(archiveFile);
    QString archiveAbsolute = QFileInfo(archivePath).absoluteFilePath();

    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, formatString("Could not write the archive %s: %s", archiveFile.cStr(),
                                     out.errorString().toUtf8().constData()));
        return false;
    }
    auto fail = [&](const GrowString& message) {
        out.cancelWriting();
        setError(error, message);
        return false;
    };

    QByteArray buffer(int(copyChunk), Qt::Uninitialized);
    for (const QString& qname : names) {
        QString filePath = dir.filePath(qname);
        if (QFileInfo(filePath).absoluteFilePath() == archiveAbsolute)
            continue; // the archive being replaced
        QFile in(filePath);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        qint64 first = in.read(buffer.data(), copyChunk);
        if (first <= 0)
            continue; // empty or unreadable: nothing to keep
        QByteArray name = QFile::encodeName(qname);
        if (in.size() > INT32_MAX || name.size() > maxNameLength)
            return fail(formatString("The file %s is too large for an archive.", name.constData()));

        char header[4];
        putInt32(header, int32_t(name.size()));
        qint64 lengthAt = 0;
        bool ok = writeAll(out, recordTag, 4) && writeAll(out, header, 4) &&
                  writeAll(out, name.constData(), name.size());
        lengthAt = out.pos();
        putInt32(header, 0);
        ok = ok && writeAll(out, header, 4);
        qint64 copied = 0;
        qint64 got = first;
        while (ok && got > 0) {
            if (copied + got > INT32_MAX)
                return fail(formatString("The file %s is too large for an archive.", name.constData()));
            ok = writeAll(out, buffer.constData(), got);
            copied += got;
            got = in.read(buffer.data(), copyChunk);
        }
        if (ok && got < 0)
            return fail(formatString("Could not read %s.", name.constData()));
        // The length is known only once the file is copied: go back and fill it in.
        putInt32(header, int32_t(copied));
        qint64 end = out.pos();
        ok = ok && out.seek(lengthAt) && writeAll(out, header, 4) && out.seek(end);
        if (!ok)
            return fail(formatString("Could not write the archive %s: %s", archiveFile.cStr(),
                                     out.errorString().toUtf8().constData()));
    }
    if (!out.commit()) {
        setError(error, formatString("Could not write the archive %s: %s", archiveFile.cStr(),
                                     out.errorString().toUtf8().constData()));
        return false;
    }
    return true;
}

bool unpackFolderArchive(const GrowString& path, const GrowString& archiveFile, bool force,
                         GrowString* error, bool* folderExisted)
{
    GrowString folder = folderOf(path);
    if (folder.isEmpty()) {
        setError(error, "No folder was given.");
        return false;
    }
    if (!nameCarriesOver(folder, error))
        return false;
    QString folderPath = localPath(folder);
    bool existed = QFileInfo(folderPath).isDir();
    if (folderExisted)
        *folderExisted = existed;
    if (existed && !force)
        return true;
    if (!existed && !QDir().mkpath(folderPath)) {
        setError(error, formatString("Could not make the folder %s.", folder.cStr()));
        return false;
    }
    if (archiveFile.isEmpty())
        return true;
    // Regular files only: a FIFO or a device named as the archive is refused at once.
    QFile in;
    QString why;
    if (!openOutsideFile(archiveFile, -1, in, &why)) {
        setError(error, formatString("Could not open the archive %s: %s", archiveFile.cStr(),
                                     why.toUtf8().constData()));
        return false;
    }
    return extractArchiveFiles(&in, path, error);
}

bool extractArchiveFiles(QIODevice* device, const GrowString& path, GrowString* error)
{
    if (!device || !device->isOpen() || !device->isReadable()) {
        setError(error, "The archive is not open for reading.");
        return false;
    }
    GrowString folder = folderOf(path);
    if (folder.isEmpty()) {
        setError(error, "No folder was given.");
        return false;
    }
    if (!nameCarriesOver(folder, error))
        return false;
    QByteArray buffer(int(copyChunk), Qt::Uninitialized);
    for (;;) {
        char tag[4];
        // A file or a buffer ends with a read of 0, a process or a socket with one of -1.
        qint64 got = device->read(tag, 4);
        if (got <= 0 && device->atEnd())
            return true;
        if (got != 4) {
            setError(error, "The archive is truncated: a record tag is cut short.");
            return false;
        }
        // Anything but a record tag is stepped over four bytes at a time.
        if (std::memcmp(tag, recordTag, 4) != 0)
            continue;

        char number[4];
        if (!readExactly(device, number, 4)) {
            setError(error, "The archive is truncated: a name length is missing.");
            return false;
        }
        int32_t nameLength = getInt32(number);
        qint64 left = bytesLeft(device);
        if (nameLength <= 0 || nameLength > maxNameLength || (left >= 0 && nameLength > left)) {
            setError(error, formatString("The archive holds a bad name length (%d).", nameLength));
            return false;
        }
        QByteArray name(nameLength, Qt::Uninitialized);
        if (!readExactly(device, name.data(), nameLength)) {
            setError(error, "The archive is truncated inside a file name.");
            return false;
        }
        GrowString shownName(name.constData(), name.size());
        // Refused before the other checks: the name shown in their messages would be cut
        // at the NUL or garbled.
        if (const char* fault = nameTextFault(name)) {
            setError(error, formatString("The archive holds a name that %s; nothing more was "
                                         "extracted.",
                                         fault));
            return false;
        }
        if (!isSafeName(name)) {
            setError(error, formatString("The archive holds the name \"%s\", which would be "
                                         "written outside its folder; nothing more was extracted.",
                                         shownName.cStr()));
            return false;
        }
        if (!readExactly(device, number, 4)) {
            setError(error, formatString("The archive is truncated after the name \"%s\".",
                                         shownName.cStr()));
            return false;
        }
        int32_t contentLength = getInt32(number);
        left = bytesLeft(device);
        if (contentLength < 0) {
            setError(error, formatString("The archive gives \"%s\" a negative length (%d).",
                                         shownName.cStr(), contentLength));
            return false;
        }
        if (left >= 0 && contentLength > left) {
            setError(error, formatString("The archive is truncated: \"%s\" needs %d bytes but "
                                         "only %lld are left.",
                                         shownName.cStr(), contentLength, (long long)left));
            return false;
        }

        QString target = localPath(folder) + QFile::decodeName(name);
        QFileInfo targetInfo(target);
        // A link counts as existing even when it points nowhere: writing through it
        // could land outside the folder.
        bool exists = targetInfo.exists() || targetInfo.isSymLink();
        QFile out(target);
        if (!exists && !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setError(error, formatString("Could not write %s%s: %s", folder.cStr(), shownName.cStr(),
                                         out.errorString().toUtf8().constData()));
            return false;
        }
        qint64 remaining = contentLength;
        while (remaining > 0) {
            qint64 step = remaining < copyChunk ? remaining : copyChunk;
            if (!readExactly(device, buffer.data(), step)) {
                if (out.isOpen())
                    out.remove();
                setError(error, formatString("The archive is truncated inside \"%s\".",
                                             shownName.cStr()));
                return false;
            }
            if (out.isOpen() && !writeAll(out, buffer.constData(), step)) {
                GrowString reason = GrowString::fromQString(out.errorString());
                out.remove();
                setError(error, formatString("Could not write %s%s: %s", folder.cStr(),
                                             shownName.cStr(), reason.cStr()));
                return false;
            }
            remaining -= step;
        }
        if (out.isOpen()) {
            out.close();
            if (out.error() != QFileDevice::NoError) {
                GrowString reason = GrowString::fromQString(out.errorString());
                out.remove();
                setError(error, formatString("Could not write %s%s: %s", folder.cStr(),
                                             shownName.cStr(), reason.cStr()));
                return false;
            }
        }
    }
}
