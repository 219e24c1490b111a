#pragma once
// The text a preference file reader walks: the whole file in memory (it is bounded by the
// reader's size limit), read element by element.

#include "Base/GrowString.h"

#include <cstdint>
#include <cstring>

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

// The words of one element as they stand in the source: each word's key (the text before
// its "=", the whole word without one) and its value (between its first two quotes, empty
// without a quote). Nothing is copied: a 16 MB file holds about a million words, and a
// string made for each was most of the reading time. Values are taken apart from their
// entities ("&amp;" ...) only when asked for as text.
struct PreferenceWords {
    struct Word {
        const char* key = nullptr;
        int keyLength = 0;
        const char* value = nullptr;
        int valueLength = 0;
    };
    Word words[PreferenceSource::maxWords];
    int count = 0;

    bool keyIs(int i, const char* text) const
    {
        const size_t n = std::strlen(text);
        return i < count && size_t(words[i].keyLength) == n && std::memcmp(words[i].key, text, n) == 0;
    }
    // The value with its entities replaced.
    GrowString valueText(int i) const;
    // The value as a number (0 when it is none), as GrowString::toDouble reads it.
    double valueNumber(int i) const;
    // The value's item type code, as SceneApplicationManager::preferenceTypeCode gives it.
    int typeCode(int i) const;
};

// The type code of length characters of text; -1 for any other word.
int preferenceTypeCode(const char* word, int length);

// The next element of the source; false at the end (an element the file ends inside is
// dropped). Words beyond maxWords are not kept.
bool readPreferenceWords(PreferenceSource& source, PreferenceWords& words);
