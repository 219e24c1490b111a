#include "QtWindows/qtApplicationWindow.h"

qtApplicationWindow* qtApplicationWindow::staticApplicationWindow = nullptr;

// The meta-object code goes into this object file rather than the library's shared one, so
// only programs that use the main window need its slots.
#include "moc_qtApplicationWindow.cpp"
