#include "Base/QtFileNames.h"

#include <QByteArray>
#include <QFile>

QString pathToQString(const GrowString& path)
{
    return QFile::decodeName(QByteArray(path.cStr(), path.length()));
}

GrowString pathFromQString(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return GrowString(bytes.constData(), bytes.size());
}
