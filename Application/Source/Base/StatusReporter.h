#pragma once
// Progress of long computations that run on the GUI thread (map baking). The reporter keeps
// the named tasks in the order they first reported, shows them joined in the main window's
// status bar, and lets the event loop run pending events other than user input, so that
// the window repaints while the computation goes on and clicks and keys wait.
//
// One reporter serves the whole process (defaultReporter, made at static initialisation
// and never destroyed). It reaches the main window only through the TarnApplicationWindow
// that the window installs at start; until then it keeps its list and shows nothing.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class TarnApplicationWindow;

struct ProgressEntry {
    GrowString task; // matched by exact equality: same length, same bytes
    int percent = 0;
};

class StatusReporter {
public:
    // The process-wide reporter; null only before static initialisation has run.
    static StatusReporter* defaultReporter;
    // The main window's services; null until the window installs them, then never cleared.
    static TarnApplicationWindow* applicationWindow;

    // Tasks in the order of their first reports.
    GrowArray<ProgressEntry> entries;

    // An empty list; the new reporter becomes defaultReporter.
    StatusReporter();
    // A reporter that is the default stops being it, so no dangling default is left.
    ~StatusReporter();
    StatusReporter(const StatusReporter&) = delete;
    StatusReporter& operator=(const StatusReporter&) = delete;

    static void setApplicationWindow(TarnApplicationWindow* window);

    // Records percent under task; above 99 the task counts as finished and is dropped with
    // every task that first reported after it (a lone task empties the list; the first of
    // several stays, showing its percent). Then, with a window installed, shows message()
    // and processes pending events other than user input: paint events, and with them
    // drawing code, may run inside this call.
    void report(const GrowString& task, int percent);

    // "task percent% Completed" for every entry, joined by " - "; "" for an empty list.
    GrowString message() const;
};

// report on the default reporter when there is one; nothing otherwise.
void reportProgress(const GrowString& task, int percent);
