// The program's start: the main window built as main builds it (sixteen tool windows, 41
// menus, the preferences seeded into a fresh user folder) up to its first drawn frame
// (target: under 500 ms); each tool window's first opening (target: under 100 ms each); the
// largest menu shown (target: under 16 ms).
#include "BenchHeld.h"
#include "Managers/SceneController.h"
#include "Managers/ToolWindowTable.h"
#include "QtWindows/TarnStartUp.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qtApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"

#include "BenchWidgets.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

char programName[] = "tarn";
char* programArgv[] = {programName, nullptr};

// The source tree's bin/ stands for the installed program's folder: its ../share/tarn holds
// the seed a first run copies into the user folder.
QByteArray programFolder() { return QByteArray(TARN_SOURCE_DIR) + "/bin"; }

// A home of its own for as long as it lives, so every start is a first run.
class FreshHome {
public:
    FreshHome() : saved(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(home.path())); }
    ~FreshHome() { qputenv("HOME", saved); }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

private:
    QTemporaryDir home;
    QByteArray saved;
};

// Runs events until the window and its view are on the screen (bounded: a display that
// never maps them ends the wait); then one frame drawn and finished.
bool firstFrame(qtApplicationWindow& window)
{
    for (int i = 0; i < 100000; i++) {
        QWindow* view = window.glWidget->windowHandle();
        if (window.windowHandle() && window.windowHandle()->isExposed() && view && view->isExposed()) {
            window.glWidget->drawNow();
            glFinish();
            return true;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

void startUpToFirstFrame(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<FreshHome> home(new FreshHome);
        state.ResumeTiming();
        std::unique_ptr<qtApplicationWindow> window = startMainWindow(1, programArgv, programFolder());
        const bool drawn = firstFrame(*window);
        state.PauseTiming();
        window.reset();
        home.reset();
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError("the window was never exposed");
            return;
        }
    }
}
BENCHMARK(startUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));

// Every tool window the start left closed, opened once in a newly started window; the
// slowest one is the figure held against the target, the whole round is what the case times.
void toolWindowsFirstOpening(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    double slowest = 0;
    int opened = 0, slowestPlace = -1;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<FreshHome> home(new FreshHome);
        std::unique_ptr<qtApplicationWindow> window = startMainWindow(1, programArgv, programFolder());
        // Those the start opened are part of the start's figure.
        std::vector<TarnWindow*> windows;
        std::vector<int> places; // in the table's order
        const auto all = window->toolWindows->inOrder();
        for (size_t i = 0; i < all.size(); i++)
            if (!all[i]->isOpen()) {
                windows.push_back(all[i]);
                places.push_back(int(i));
            }
        opened = int(windows.size());
        QApplication::processEvents();
        state.ResumeTiming();
        for (size_t i = 0; i < windows.size(); i++) {
            TarnWindow* tool = windows[i];
            const auto start = std::chrono::steady_clock::now();
            tool->open();
            QApplication::processEvents();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > slowest) {
                slowest = ms;
                slowestPlace = places[i];
            }
        }
        state.PauseTiming();
        for (TarnWindow* tool : windows)
            tool->close();
        window.reset();
        home.reset();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["windows"] = opened;
    state.counters["slowest_place"] = slowestPlace;
}
BENCHMARK(toolWindowsFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

// The menu with the most entries, popped up and painted, then hidden again.
void largestMenuShown(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    FreshHome home;
    std::unique_ptr<qtApplicationWindow> window = startMainWindow(1, programArgv, programFolder());
    qnCustomMenu* largest = nullptr;
    for (qnCustomMenu* menu : window->allMenus)
        if (!largest || menu->entries.count > largest->entries.count)
            largest = menu;
    for (auto _ : state) {
        largest->popupAt(QPoint(40, 40));
        largest->repaint();
        state.PauseTiming();
        largest->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = largest->entries.count;
}
BENCHMARK(largestMenuShown)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(20));

} // namespace
