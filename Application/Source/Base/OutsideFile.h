#pragma once
// The one way Tarn opens a file that comes from outside (images, cursors, the seed, scene
// and exchange files): a regular file of bounded size or nothing. A FIFO, a device, a
// folder or a link to one of them is refused at once with a reason, never waited on.
//
// The check and the open are one step: the file is opened without blocking, the opened
// descriptor is examined (so a file swapped in after a name check cannot slip through),
// and only then is it made blocking and handed to the QFile. The size is the file's size
// when it was opened; a reader still reads no more than it needs.

#include <QtGlobal>

class GrowString;
class QByteArray;
class QFile;
class QString;

// Opens `path` for reading only if, after following links, it is a regular file of at most
// maxBytes; otherwise false with a clear reason ("... is not a regular file", "... is
// larger than ...", permission, not found).
bool openOutsideFile(const QString& path, qint64 maxBytes, QFile& file, QString* reason);

// The same for a path given as the system's own bytes (from the environment, a directory
// listing or a GrowString): no text decoding stands between the name and the file, so a
// name in any encoding opens.
bool openOutsideFile(const QByteArray& nativePath, qint64 maxBytes, QFile& file, QString* reason);
bool openOutsideFile(const GrowString& path, qint64 maxBytes, QFile& file, QString* reason);

// True when `nativePath`, after following links, is a regular file; a FIFO or a device is
// not opened to find out.
bool isRegularOutsideFile(const QByteArray& nativePath);

// True when something (a file, a folder, a link, even a broken one) is there under the
// name's own bytes; for telling "not there" from "there but unusable".
bool outsidePathExists(const QByteArray& nativePath);
bool outsidePathExists(const GrowString& path);

// "256 MB", "1 MB", "600 KB" or "27 bytes": a size for a message.
QString byteCountText(qint64 bytes);
