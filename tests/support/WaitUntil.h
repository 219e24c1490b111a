#pragma once
// Waits for the window system (a window mapped, exposed, a frame shown, a child process
// answering) by processing events until done answers true. The limit is only a safety net
// against a test that would never finish: it is a minute because a sanitized build on a
// loaded two-core machine has taken many seconds for a single map and expose, and a test
// that passes returns as soon as done answers true.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return done();
        // Events for ten milliseconds, sleeping while there are none: a busy loop would take
        // the processor from the X server it waits for.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
