#pragma once
// Empties the caches of what the last round left in them. A case that repeats its edit on
// one fixture finds a small mesh where the round before left it, in the caches, while a mesh
// larger than the caches is fetched from memory every round: the small size would be
// measured warm and the large one cold. Called with the timer paused before each round, it
// puts every size on the same footing. The lines are read, not written, so the timed part
// has no write-backs of them to pay.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline void evictCaches()
{
    // Twice the machine's last-level cache (8 MB), one word read per 64-byte line.
    constexpr size_t bytes = size_t(16) << 20;
    static const std::vector<uint64_t> lines(bytes / sizeof(uint64_t), 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < lines.size(); i += 64 / sizeof(uint64_t))
        sum += lines[i];
    benchmark::DoNotOptimize(sum);
}
