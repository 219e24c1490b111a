#pragma once
// Map index of a base element at one level: the expected index when it names the element,
// otherwise a look-up table over the level's map, built once when first needed. An edit
// that renumbered the base leaves the maps in their old order until the levels are
// rebuilt; the table keeps each look-up from searching the whole map.

#include "Base/GrowArray.h"

#include <unordered_map>

template <class Entry, class T>
class LevelEntryFinder {
public:
    explicit LevelEntryFinder(const GrowArray<Entry>& entries) : map(entries) {}

    // The first entry naming element; -1 when none does.
    int find(const T* element, int expected)
    {
        if (expected >= 0 && expected < map.count && map.data[expected].base == element)
            return expected;
        if (!built) {
            built = true;
            table.reserve(size_t(map.count));
            for (int i = 0; i < map.count; i++)
                table.emplace(map.data[i].base, i);
        }
        auto it = table.find(element);
        return it == table.end() ? -1 : it->second;
    }

private:
    const GrowArray<Entry>& map;
    std::unordered_map<const T*, int> table;
    bool built = false;
};
