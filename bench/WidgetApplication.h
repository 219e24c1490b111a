#pragma once
// A widget application for the benchmarks of windows: made here when the process has no
// application yet (and then owned by the caller's pointer), refused without a display or
// when another benchmark made an application without widgets.
#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

inline bool widgetApplication(benchmark::State& state, std::unique_ptr<QApplication>& app)
{
    if (!QCoreApplication::instance()) {
        // Widgets need a display, as the drawing benchmarks' windows do.
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no display");
            return false;
        }
        static int argc = 1;
        static char name[] = "tarnbench";
        static char* argv[] = {name, nullptr};
        app.reset(new QApplication(argc, argv));
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("another benchmark holds an application without widgets");
        return false;
    }
    return true;
}
