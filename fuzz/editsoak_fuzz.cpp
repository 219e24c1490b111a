// The random edit and undo soak driven from bytes: the first byte picks the starting
// primitive, then every 5 bytes make a step (see soakStepsFromBytes). A fault of the soak
// (a mesh that fails the invariant checker, a history depth that does not give its scene
// back, a selection naming a recycled element) prints the steps and stops the fuzzer.
#include "support/EditSoak.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to 200 steps an input: long enough for the histories to matter, short enough for
    // the fuzzer to try many.
    if (size < 1 || size > 1 + 5 * 200)
        return 0;
    static const SoakMenu menu = fullSoakMenu();
    const int primitive = data[0] % soakPrimitiveCount;
    const std::vector<SoakStep> steps = soakStepsFromBytes(data + 1, size - 1, menu);
    const SoakFault fault = runSoak(primitive, steps);
    if (fault.found()) {
        std::fprintf(stderr, "after step %d: %s\n%s", fault.step, fault.what.c_str(),
                     describeSoak(primitive, steps).c_str());
        std::abort();
    }
    return 0;
}
