// Progress reporting: the task list, the joined status text, the installed window and the
// events processed inside a report.
#include "Base/StatusReporter.h"

#include "support/RecordingStatusWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Copies the list into standard pairs so one EXPECT_EQ can compare names, percents and order
// together. The text is copied into std::string, so the result stays valid when the reporter later
// cuts its list.
Entries entriesOf(const StatusReporter& r)
{
    Entries out;
    for (const ProgressEntry& e : r.entries)
        out.emplace_back(e.task.cStr(), e.percent);
    return out;
}

// Adds nothing of its own; `reporter` and `window` are inherited, and the derived name gives these
// tests their own suite.
class StatusReporterTest : public RecordingStatusTest {};

// Counts the posted events it receives and what the window had shown by then.
class EventCounter : public QObject {
public:
    explicit EventCounter(const RecordingStatusWindow* w) : window(w) {}
    // Borrowed, not owned: the window must outlive any event delivered to this object.
    const RecordingStatusWindow* window;
    // One element per User event, so the size counts deliveries and each value tells how many
    // messages came first.
    std::vector<size_t> messagesSeen;

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            messagesSeen.push_back(window->messages.size());
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(StatusReporter, ProcessHasADefaultReporterFromStaticInitialisation)
{
    // A plain TEST, because the fixture's own reporter becomes the default and would hide the one
    // made before main.
    EXPECT_NE(StatusReporter::defaultReporter, nullptr);
}

TEST_F(StatusReporterTest, NewReporterBecomesTheDefaultAndReportProgressReachesIt)
{
    EXPECT_EQ(StatusReporter::defaultReporter, reporter);
    reportProgress("Raycasting Normal Map", 49);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"Raycasting Normal Map", 49}}));
    EXPECT_EQ(window.lastMessage(), "Raycasting Normal Map 49% Completed");
}

TEST_F(StatusReporterTest, RepeatedTaskKeepsOneEntryAtItsLatestPercent)
{
    reporter->report("Bake", 10);
    reporter->report("Bake", 50);
    // The second report finds "Bake" by name and overwrites 10 with 50 instead of appending, yet
    // each report still sends its own message.
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"Bake", 50}}));
    EXPECT_EQ(window.messages, (std::vector<std::string>{"Bake 10% Completed", "Bake 50% Completed"}));
}

TEST_F(StatusReporterTest, NestedTasksFinishInReverseOrder)
{
    reporter->report("A", 10);
    reporter->report("B", 20);
    EXPECT_EQ(window.lastMessage(), "A 10% Completed - B 20% Completed");
    // 100 finishes B, so its entry is cut and the text shrinks back to A alone.
    reporter->report("B", 100);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"A", 10}}));
    EXPECT_EQ(window.lastMessage(), "A 10% Completed");
    // A is now the only entry, so finishing it empties the list, and the window receives an empty
    // text that clears the last message.
    reporter->report("A", 100);
    EXPECT_EQ(reporter->entries.count, 0);
    EXPECT_EQ(reporter->entries.data, nullptr) << "an emptied list frees its storage";
    EXPECT_EQ(window.lastMessage(), "");
}

TEST_F(StatusReporterTest, FinishingTaskDropsEveryTaskReportedAfterIt)
{
    reporter->report("A", 10);
    reporter->report("B", 20);
    reporter->report("C", 30);
    // Anything from 100 up counts as finished. B sits at index 1, so the list is cut there and C
    // goes with it, although C was only at 30.
    reporter->report("B", 101);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"A", 10}}));
    // The list grows again from where it was cut.
    reporter->report("D", 5);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"A", 10}, {"D", 5}}));
}

TEST_F(StatusReporterTest, FirstTaskFinishingWhileOthersAreListedStaysAndShowsItsPercent)
{
    reporter->report("A", 10);
    reporter->report("B", 20);
    // Unlike the cut at B above, finishing the entry at index 0 while B is still listed removes
    // nothing: A's percent just changes from 10 to 100.
    reporter->report("A", 100);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"A", 100}, {"B", 20}}));
    EXPECT_EQ(window.lastMessage(), "A 100% Completed - B 20% Completed");
}

TEST_F(StatusReporterTest, TaskFinishedOnItsFirstReportIsDroppedAtOnce)
{
    reporter->report("Quick", 250);
    EXPECT_EQ(reporter->entries.count, 0);
    EXPECT_EQ(window.lastMessage(), "");
    // 99 is not finished yet.
    reporter->report("Slow", 99);
    // With the limit at 100, 99 keeps the entry.
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"Slow", 99}}));
}

TEST_F(StatusReporterTest, TasksDifferingOnlyInCaseAreDifferentTasks)
{
    reporter->report("Bake", 10);
    reporter->report("bake", 20);
    reporter->report("Bake ", 30);
    // Names match exactly, trailing space included, so three entries appear rather than one
    // updated twice.
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"Bake", 10}, {"bake", 20}, {"Bake ", 30}}));
}

TEST_F(StatusReporterTest, WithoutAWindowReportsChangeTheListAndShowNothing)
{
    // Only the reporter's link is removed; the recording window still exists, so its messages can
    // be checked below.
    StatusReporter::setApplicationWindow(nullptr);
    reporter->report("A", 10);
    reporter->report("B", 20);
    reporter->report("B", 100);
    EXPECT_EQ(entriesOf(*reporter), (Entries{{"A", 10}}));
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(StatusReporterTest, WithoutADefaultReporterReportProgressDoesNothing)
{
    delete reporter;
    // Cleared so the fixture member does not keep the address of the deleted object.
    reporter = nullptr;
    EXPECT_EQ(StatusReporter::defaultReporter, nullptr) << "no dangling default";
    reportProgress("A", 10);
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(StatusReporterTest, PendingEventsRunInsideAReportAfterTheMessageIsShown)
{
    // QCoreApplication keeps referring to argc and argv, so these locals are declared first and
    // outlive it.
    int argc = 1;
    char name[] = "statusreporter-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EventCounter counter(&window);

    // postEvent only queues the event and takes ownership of it, hence the `new` without a delete.
    // Nothing runs until the report processes events.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    reporter->report("A", 10);
    // One element means one delivery, and its value 1 means the message was already shown. A 0
    // would mean events ran first.
    EXPECT_EQ(counter.messagesSeen, std::vector<size_t>{1});

    // Without a window the reporter lets no event run.
    StatusReporter::setApplicationWindow(nullptr);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    reporter->report("A", 20);
    EXPECT_EQ(counter.messagesSeen, std::vector<size_t>{1});
    // Delivers the held event by hand, which proves the report left it queued rather than losing
    // it.
    QCoreApplication::sendPostedEvents(&counter);
    EXPECT_EQ(counter.messagesSeen.size(), 2u);
}
