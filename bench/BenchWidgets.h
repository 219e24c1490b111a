#pragma once
// A widget application for the window benchmarks, made once per case that needs one.

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

// True when widgets can be made: an application exists or was made into app. Without a
// display, or when another benchmark holds an application without widgets, the case is
// skipped with the reason.
inline bool haveWidgetApplication(benchmark::State& state, std::unique_ptr<QApplication>& app)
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
