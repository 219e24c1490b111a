#pragma once
// The user folder's first contents come from the seed that is installed beside the program
// (share/tarn/seed). The copy runs in this process, never through a shell, and never leaves
// a half-made user folder behind:
// - no user folder: the whole seed is copied into a temporary sibling of the user folder,
//   which is then renamed into place; on any failure the sibling is removed and no user
//   folder exists;
// - a user folder that lacks some seed files (an interrupted copy, an older seed): just
//   those are copied, each into a temporary file beside its target that is then renamed
//   to the target's name without ever replacing a file that is there;
// - a complete user folder: nothing is copied.
// Paths are handled as the system's own bytes throughout, so a home folder or a seed file
// whose name is not valid text is found and copied under its real name. Only regular files
// are copied (a FIFO or a device in the seed is refused with its reason, never read), and a
// temporary sibling left by a start that was killed while copying is removed by the next.

#include <QByteArray>
#include <QString>

struct UserFolderSeeding {
    // The one line the program prints on standard output when it copied anything; empty
    // when nothing was copied.
    QString consoleLine;
    // Why seeding failed, for the status bar and standard error; empty on success.
    QString failure;
    // Files copied (folders not counted).
    int filesCopied = 0;
    // The whole folder was made from the seed (rather than refilled).
    bool madeFolder = false;

    bool failed() const { return !failure.isEmpty(); }
};

// The shared data folder of a program whose executable lies in programFolder:
// programFolder/../share/tarn, cleaned, without a closing "/".
QString sharedDataFolder(const QString& programFolder);

// The seed inside the shared data folder.
QString seedFolder(const QString& programFolder);
// The same with the program folder as the system's bytes, kept as they are.
QByteArray nativeSeedFolder(const QByteArray& programFolder);

// Makes or completes userFolder (with or without its closing "/") from seed.
UserFolderSeeding seedUserFolder(const QString& seed, const QString& userFolder);
// The same with both paths as the system's file-name bytes.
UserFolderSeeding seedUserFolder(const QByteArray& seed, const QByteArray& userFolder);

// The largest seed file copied; a larger one fails the copy with its reason.
extern const qint64 maxSeedFileBytes;
