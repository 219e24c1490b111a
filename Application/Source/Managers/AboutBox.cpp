/*
 * Assembles the product name, the data folder's path and the About text. The text takes the data
 * folder as an argument, so a caller can pass on what programDataFolder returns.
 */
#include "Managers/AboutBox.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#ifndef TARN_VERSION
#error "TARN_VERSION comes from the build"
#endif

const char* const toolkitLicenceFileName = "QtLicense.txt";

GrowString productNameAndVersion()
{
    return GrowString("Tarn ") + TARN_VERSION;
}

GrowString programDataFolder(const GrowString& startUpFolder)
{
    // As the start-up finds the seed: relative to bin/, with ".." resolved.
    const QDir start(QFile::decodeName(QByteArray(startUpFolder.cStr())));
    // Starting from /opt/tarn/bin this gives /opt/tarn/share/tarn. cleanPath works on the text
    // alone, so the folder need not exist.
    const QString folder = QDir::cleanPath(start.absoluteFilePath(QStringLiteral("../share/tarn")));
    return GrowString(QFile::encodeName(folder).constData());
}

GrowString aboutBoxText(const GrowString& dataFolder)
{
    GrowString text = productNameAndVersion();
    text += "\n\nCopyright \xC2\xA9 2026 the Tarn developers.";
    text += "\n\nUV unwrapping uses the least squares conformal maps (LSCM) method of "
            "B. L\xC3\xA9vy, S. Petitjean, N. Ray and J. Maillot (2002).";
    // Starts from a GrowString because two plain C strings cannot be joined with +. qVersion()
    // gives the version of Qt in use at run time.
    text += GrowString("\n\nThis program uses the Qt toolkit ") + qVersion() +
            " under the GNU Lesser General Public License version 3; its licence is in " + dataFolder + "/" +
            toolkitLicenceFileName + ".";
    return text;
}
