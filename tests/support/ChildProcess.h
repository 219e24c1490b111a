#pragma once
// Runs a piece of a test in a forked child that the kernel stops after two minutes
// (SIGALRM), so code that would hang (a FIFO opened for reading, a device read to its end)
// fails its test instead of stalling the whole run. The limit is far above any real run: a
// sanitized build on a loaded two-core machine took over ten seconds for a menu listing. Nothing waits on the clock in the
// test itself: the parent simply waits for the child to end, one way or the other.

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// The child's exit code (work's result, 0 to 255), or -1 when it was stopped or crashed.
inline int runInChild(const std::function<int()>& work, unsigned seconds = 120)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        const int result = work();
        _exit(result & 0xFF);
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
