#pragma once
// The main window's layout bytes are read back from a file, so they may be anything.
// QMainWindow::restoreState trusts the counts and area numbers it finds (a wrong dock area
// number indexes past its table; a large toolbar-line count spins long after the data has
// ended; nested dock sequences recurse as deep as the data says), so the bytes are walked
// here first, in the layout that QMainWindow::saveState writes, and only bytes that pass go
// on to Qt.

class QByteArray;

// True when state is exactly what a main window's saveState (with that version) could
// have written: the version header, the dock section, any floating-tab sections and the
// toolbar section, in that order and nothing after; every count backed by data, areas and
// orientations in range, nesting at most a few levels.
bool isReadableLayoutState(const QByteArray& state, int version);
