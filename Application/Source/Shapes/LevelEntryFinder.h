#pragma once
// Map index of a base element at one level: the expected index when it names the element,
// else an entry near it, otherwise a look-up table over the level's map, built once when
// first needed. An edit that renumbered the base leaves the maps in their old order until
// the levels follow; the table keeps each look-up from searching the whole map. The maps
// searched name each base element once.

#include "Base/GrowArray.h"

#include <unordered_map>

template <class Entry, class T>
class LevelEntryFinder {
public:
    explicit LevelEntryFinder(const GrowArray<Entry>& entries) : map(entries) {}

    // The entry naming element; -1 when none does.
    int find(const T* element, int expected)
    {
        if (names(expected, element))
            return expected;
        if (!built) {
            // An edit that took k elements out (or put some in) before this one shifts it by
            // about k in the old order, and the shift grows slowly along the list: look
            // near the last shift found before building the table.
            for (int d = 0; d <= nearby; d++) {
                if (names(expected + shift + d, element)) {
                    shift += d;
                    return expected + shift;
                }
                if (d > 0 && names(expected + shift - d, element)) {
                    shift -= d;
                    return expected + shift;
                }
            }
            built = true;
            table.reserve(size_t(map.count));
            for (int i = 0; i < map.count; i++)
                table.emplace(map.data[i].base, i);
        }
        auto it = table.find(element);
        return it == table.end() ? -1 : it->second;
    }

private:
    bool names(int i, const T* element) const { return i >= 0 && i < map.count && map.data[i].base == element; }

    static constexpr int nearby = 256;
    const GrowArray<Entry>& map;
    std::unordered_map<const T*, int> table;
    bool built = false;
    int shift = 0;
};
