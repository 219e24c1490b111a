#pragma once
// The heap use of a stretch of code as AddressSanitizer's allocator sees it (the test build
// runs under it): the largest single block taken and the peak of the bytes held above what
// was held when the watch began. Every malloc, realloc and new of the process counts,
// whichever library makes it. Without the sanitizer available() is false and a test skips.

#include <cstddef>
#include <cstdint>

class AllocationWatch {
public:
    AllocationWatch();  // starts counting
    ~AllocationWatch(); // stops
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available();
    size_t largestBlock() const;
    int64_t peakGrowth() const;
};
