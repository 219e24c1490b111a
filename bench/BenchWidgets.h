#pragma once
// The window benchmarks' check that widgets can be made: the benchmark main makes one
// widget application for the whole run when there is a display.

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

// True when a widget application is there; otherwise the case is skipped with the reason.
inline bool haveWidgetApplication(benchmark::State& state)
{
    if (!QCoreApplication::instance()) {
        state.SkipWithError("no display");
        return false;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("the application was made without widgets");
        return false;
    }
    return true;
}
