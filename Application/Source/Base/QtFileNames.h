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

// A name a file dialog answered, as the bytes of the file it names. The dialog lists names
// decoded with the file-name codec, which a name that is not valid text does not survive;
// so each part of the answer that does not name something as encoded is matched against
// the decoded names in its folder, and the one entry whose name decodes to it gives its
// own bytes. A part nothing matches (a new name typed into a save dialog), or more than one
// entry matches, is encoded as it stands.
GrowString pathFromChosenName(const QString& chosen);

// A local file's address. A name whose bytes the codec cannot decode would lose them on
// the way through QString, so its address is made from the bytes themselves,
// percent-encoded; a viewer given it opens that very file.
QUrl localFileUrl(const GrowString& path);
