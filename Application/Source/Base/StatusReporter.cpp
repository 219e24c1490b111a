/*
 * Keeps a list of running tasks with their percentages and shows it as one status line. Progress
 * enters through reportProgress, which hands it to the current default reporter; report updates
 * the list, drops finished tasks and has message build the text. Without a window the list is
 * still kept.
 */
#include "Base/StatusReporter.h"

#include "Base/TarnApplicationWindow.h"

#include <QCoreApplication>
#include <QEventLoop>

StatusReporter* StatusReporter::defaultReporter = new StatusReporter;
TarnApplicationWindow* StatusReporter::applicationWindow = nullptr;

StatusReporter::StatusReporter()
{
    // The newest reporter takes over as the default.
    defaultReporter = this;
}

StatusReporter::~StatusReporter()
{
    // A later reporter may have taken over; its pointer must stay.
    if (defaultReporter == this)
        defaultReporter = nullptr;
}

void StatusReporter::setApplicationWindow(TarnApplicationWindow* window)
{
    applicationWindow = window;
}

void StatusReporter::report(const GrowString& task, int percent)
{
    int i = 0;
    while (i < entries.count && !(entries[i].task == task))
        i++;
    if (i < entries.count) {
        entries[i].percent = percent;
    } else {
        ProgressEntry entry;
        entry.task = task;
        entry.percent = percent;
        entries.append(entry);
    }

    // With tasks A, B, C listed, B at 100 gives i = 1, so B and C go and A stays.
    if (percent > 99) {
        if (entries.count == 1) {
            entries.clear();
        } else if (i >= 1) {
            // Nested tasks finish in the reverse order of their first reports: whatever
            // reported after this one is finished with it.
            for (int j = i; j < entries.count; j++)
                entries[j] = ProgressEntry();
            entries.count = i;
        }
    }

    if (!applicationWindow)
        return;
    applicationWindow->showStatusMessage(message());
    // Lets the window repaint during long work; user input stays queued, so it cannot start
    // another action midway.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Two entries read like "A 40% Completed - B 10% Completed"; an empty list gives empty text.
GrowString StatusReporter::message() const
{
    GrowString text("");
    for (int i = 0; i < entries.count; i++) {
        if (i > 0)
            text += " - ";
        text += entries[i].task;
        text += " ";
        text += entries[i].percent;
        text += "% Completed";
    }
    return text;
}

void reportProgress(const GrowString& task, int percent)
{
    if (StatusReporter::defaultReporter)
        StatusReporter::defaultReporter->report(task, percent);
}
