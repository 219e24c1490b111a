#pragma once
// The main window's status line. A message is shown with no time-out, and the whole text
// is also the status bar's tooltip: a line too long for the window is cut off on screen but
// can still be read whole by pointing at it.

class QStatusBar;
class QString;

void showStatusLine(QStatusBar* bar, const QString& text);
