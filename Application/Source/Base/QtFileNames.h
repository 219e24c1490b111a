#pragma once
// File names crossing between GrowString (the system's own bytes) and Qt: decoded and
// encoded with the local 8-bit file-name codec (QFile::decodeName / encodeName), never as
// UTF-8 text, which is for labels and messages. A name whose bytes that codec cannot
// decode is best opened from its bytes (OutsideFile.h).

#include "Base/GrowString.h"

#include <QString>

QString pathToQString(const GrowString& path);
GrowString pathFromQString(const QString& path);
