#pragma once
// File names crossing between GrowString (the system's own bytes) and Qt: decoded and
// encoded with the local 8-bit file-name codec (QFile::decodeName / encodeName), never as
// UTF-8 text, which is for labels and messages. A name whose bytes that codec cannot
// decode is best opened from its bytes (OutsideFile.h).

#include "Base/GrowString.h"

#include <QString>

class QUrl;

QString pathToQString(const GrowString& path);
GrowString pathFromQString(const QString& path);

// A local file's address. A name whose bytes the codec cannot decode would lose them on
// the way through QString, so its address is made from the bytes themselves,
// percent-encoded; a viewer given it opens that very file.
QUrl localFileUrl(const GrowString& path);
