#pragma once
// The text a preference file reader walks: the whole file in memory (it is bounded by the
// reader's size limit), read element by element.

#include <cstdint>

struct PreferenceSource {
    // The largest element read; a longer one ends the reading.
    static constexpr int64_t maxElementBytes = int64_t(1) << 20;
    // The largest preference file read at all.
    static constexpr int64_t maxFileBytes = int64_t(16) << 20;
    // Words of one element turned into tokens; the reader uses the first four.
    static constexpr int maxWords = 16;

    const char* text = nullptr;
    int64_t length = 0;
    int64_t position = 0;
    // Set when an element longer than maxElementBytes was met.
    bool oversizedElement = false;

    PreferenceSource(const char* text, int64_t length) : text(text), length(length) {}
};
