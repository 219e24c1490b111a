#pragma once
// Objects a benchmark builds once and shares between the iterations of a case (a mesh of a
// million faces takes seconds to build) are held only until that case has been reported:
// the next case builds its own. So one run's peak memory is its largest case's, not the sum
// of every case before it.

#include "Base/Geometry.h"

#include <functional>
#include <type_traits>

// release runs after the current case is reported (newest first), before the next starts.
void releaseWhenCaseEnds(std::function<void()> release);

// Runs every release registered so far. The benchmark main calls it after each case.
void releaseHeldObjects();

// Gives a held object back: meshes and shapes to their pools, anything else to the heap.
template <class T>
void releaseHeld(T* object)
{
    if constexpr (std::is_base_of_v<Geometry, T>)
        object->recycle();
    else
        delete object;
}

// The object in slot, built by make when the slot is empty and released (the slot emptied)
// when the case ends.
template <class T, class Make>
T& heldForCase(T*& slot, Make make)
{
    if (!slot) {
        slot = make();
        releaseWhenCaseEnds([&slot] {
            releaseHeld(slot);
            slot = nullptr;
        });
    }
    return *slot;
}

// A smoke run (TARN_BENCH_SMOKE set, as the tests set it) runs each case once: it shows that
// every case still runs after every other, not how fast any is.
bool benchSmokeRun();
// A case's fixed iteration count, or 1 in a smoke run.
int caseIterations(int iterations);
// A case's minimum time, or almost none in a smoke run.
double caseMinTime(double seconds);
// A fixture's size, or the smaller one in a smoke run: a case that builds a large mesh
// whatever its arguments would otherwise cost the smoke run minutes under the sanitizers.
inline int caseSize(int size, int smokeSize) { return benchSmokeRun() ? smokeSize : size; }
