/*
 * Converts file names between the system's bytes and Qt's text and URLs. The plain conversions go
 * straight through QFile's codec, which can lose bytes it cannot decode. Where that loss matters,
 * the bytes behind a decoded name are looked up on disk, or percent-encoded directly into the
 * address.
 */
#include "Base/QtFileNames.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <dirent.h>
#include <sys/stat.h>

QString pathToQString(const GrowString& path)
{
    return QFile::decodeName(QByteArray(path.cStr(), path.length()));
}

GrowString pathFromQString(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return GrowString(bytes.constData(), bytes.size());
}

namespace {

// The entry of folder whose name decodes to name, when exactly one does.
QByteArray entryDecodingTo(const QByteArray& folder, const QString& name)
{
    // The caller's path is still empty at the root, hence the slash.
    DIR* listing = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!listing)
        return QByteArray();
    QByteArray found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray bytes(entry->d_name);
        if (QFile::decodeName(bytes) == name) {
            found = bytes;
            matches++;
        }
    }
    ::closedir(listing);
    // Different undecodable bytes can decode to the same text, so two matches leave no telling
    // which file was meant.
    return matches == 1 ? found : QByteArray();
}

} // namespace

GrowString pathFromChosenName(const QString& chosen)
{
    const QByteArray whole = QFile::encodeName(chosen);
    struct stat info;
    // lstat does not follow links, so a dangling link counts as existing and keeps its name.
    if (chosen.isEmpty() || !chosen.startsWith('/') || ::lstat(whole.constData(), &info) == 0)
        return GrowString(whole.constData(), whole.size());
    // Part by part from the root: each folder reached so far is named by its real bytes.
    QByteArray path;
    const QStringList parts = chosen.split('/');
    // The leading slash makes part 0 empty. Later empty parts, from doubled or trailing slashes,
    // skip the lookup but keep their slash.
    for (int i = 1; i < parts.size(); i++) {
        const QString& part = parts[i];
        QByteArray bytes = QFile::encodeName(part);
        const QByteArray tried = path + "/" + bytes;
        if (!part.isEmpty() && ::lstat(tried.constData(), &info) != 0) {
            const QByteArray real = entryDecodingTo(path, part);
            if (!real.isEmpty())
                bytes = real;
        }
        path += "/" + bytes;
    }
    return GrowString(path.constData(), path.size());
}

QUrl localFileUrl(const GrowString& path)
{
    const QByteArray bytes(path.cStr(), path.length());
    const QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) == bytes)
        return QUrl::fromLocalFile(text);
    const QByteArray prefix = bytes.startsWith('/') ? "file://" : "file:";
    // Slashes stay separators, while a byte 0xFF becomes %FF.
    return QUrl::fromEncoded(prefix + bytes.toPercentEncoding("/"));
}
