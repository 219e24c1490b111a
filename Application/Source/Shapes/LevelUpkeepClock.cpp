/*
 * Sums, separately for each thread, the CPU time between construction and destruction of the
 * outermost counting scope; a depth count keeps nested scopes from adding theirs again.
 */
#include "Shapes/LevelUpkeepClock.h"

#include <ctime>

namespace {

thread_local double upkeepSeconds = 0.0;
thread_local int openScopes = 0;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

LevelUpkeepClock::LevelUpkeepClock(bool counts) : counted(counts), outermost(counts && openScopes == 0)
{
    if (!counts)
        return;
    openScopes++;
    if (outermost)
        started = threadSeconds();
}

LevelUpkeepClock::~LevelUpkeepClock()
{
    if (!counted)
        return;
    openScopes--;
    if (outermost)
        upkeepSeconds += threadSeconds() - started;
}

// A scope still open is not in the sum until its destructor runs.
double LevelUpkeepClock::total() { return upkeepSeconds; }
