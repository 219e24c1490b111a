/*
 * Counts the process's heap use through two allocator hooks that do nothing unless the watching
 * flag is up. Constructing a watch zeroes the counters and raises the flag; destroying it lowers
 * the flag. The counters are global, so watches must not overlap: a second one resets the first.
 */
#include "support/AllocationWatch.h"

#include <algorithm>
#include <atomic>

// The sanitizer's allocator hooks, weak so that a build without it still links.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*))
    __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

namespace {

std::atomic<bool> watching{false};
// Signed, since freeing blocks older than the watch takes it below zero: free 100, take 60, and it
// is -40 while peak stays 0.
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};
std::atomic<size_t> largest{0};

void onMalloc(const volatile void*, size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    const int64_t now = held.fetch_add(int64_t(size)) + int64_t(size);
    int64_t top = peak.load();
    // A failed exchange reloads top, so the loop ends once another thread has stored an equal or
    // higher peak.
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
    size_t big = largest.load();
    while (size > big && !largest.compare_exchange_weak(big, size)) {
    }
}

// Runs before the block is freed, so its size can still be asked.
void onFree(const volatile void* p)
{
    if (!p || !watching.load(std::memory_order_relaxed))
        return;
    held.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)));
}

bool installHooks()
{
    // Weak symbols are null when absent, so both are tested before the call.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}

} // namespace

AllocationWatch::AllocationWatch()
{
    if (!installHooks())
        return;
    held = 0;
    peak = 0;
    largest = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

bool AllocationWatch::available() { return installHooks(); }

size_t AllocationWatch::largestBlock() const { return largest.load(); }

int64_t AllocationWatch::peakGrowth() const { return peak.load(); }
