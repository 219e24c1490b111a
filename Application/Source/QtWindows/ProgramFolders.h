#pragma once
// Where the program finds its own files. Everything is found from the folder of the running
// executable as the kernel names it (/proc/self/exe), never from argv[0]: started through a
// link or through PATH, argv[0] names the link or a bare name.
//
// Installed layout, with P the installation prefix:
//   P/bin/tarn                   the program
//   P/share/tarn/seed/           the user folder's first contents
//   P/lib/tarn/qt5/plugins/      Qt plug-ins shipped with the program, when there are any

#include <QByteArray>
#include <QString>

// The folder of the running executable, without a closing "/", as the system's own bytes:
// an installation under a name that is not valid text keeps its real name. Read before the
// application object exists. Empty when the link cannot be read.
QByteArray executableFolder();

// The Qt plug-in folder for a program in programFolder: from programFolder's parent, change
// into "lib", "tarn", "qt5" and "plugins" in turn; a change into a missing folder is skipped
// and the next one tried from where the path stands. Absolute.
QString pluginFolderFor(const QString& programFolder);

// Puts pluginFolderFor(programFolder) first among Qt's library paths; before the
// application object is made, so the platform plug-in can come from there.
void putPluginFolderFirst(const QString& programFolder);
