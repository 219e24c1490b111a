#pragma once
// The program's start: Qt's plug-in folder, the application object, the interface palette
// and style, the main window, one drawing of the scene, then the event loop until the
// window closes. main() only calls it with the folder of the running executable; tests and
// other entry points give another folder and run the same code.

#include <QByteArray>

#include <memory>

class qtApplicationWindow;

// argc and argv go unchanged to the application object and the main window. programFolder
// is the executable's folder as the system's bytes; empty means
// QCoreApplication::applicationDirPath once the application object exists. Answers the
// event loop's exit code.
int runTarn(int& argc, char** argv, const QByteArray& programFolder);
// What runTarn does once the application object exists, up to the event loop: the
// interface palette and style, the main window built and shown, the scene drawn once.
std::unique_ptr<qtApplicationWindow> startMainWindow(int argc, char** argv, const QByteArray& programFolder);
