#include "Base/QtFileNames.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

QString pathToQString(const GrowString& path)
{
    return QFile::decodeName(QByteArray(path.cStr(), path.length()));
}

GrowString pathFromQString(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return GrowString(bytes.constData(), bytes.size());
}

QUrl localFileUrl(const GrowString& path)
{
    const QByteArray bytes(path.cStr(), path.length());
    const QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) == bytes)
        return QUrl::fromLocalFile(text);
    const QByteArray prefix = bytes.startsWith('/') ? "file://" : "file:";
    return QUrl::fromEncoded(prefix + bytes.toPercentEncoding("/"));
}
