#pragma once
// Sorting a list of strings in strcmp order (GrowString::operator>), a quicksort with a
// random pivot. Strings equal to the pivot go to its right; equal strings keep no order.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <cstdlib>

// Exchanges two strings of the list; nothing when either index is outside 0 .. count - 1.
inline void swap(GrowArray<GrowString>& list, int i, int j)
{
    if (i < 0 || j < 0 || i >= list.count || j >= list.count || i == j)
        return;
    list.data[i].swapContents(list.data[j]);
}

// Moves the string at pivot to its sorted place within first .. last, smaller strings
// before it, and returns that place. -1 when the indexes do not lie in the list.
inline int partition(GrowArray<GrowString>& list, int first, int last, int pivot)
{
    if (first < 0 || last >= list.count || pivot < first || pivot > last)
        return -1;
    // The pivot waits at last, where no swap below touches it.
    swap(list, pivot, last);
    int store = first;
    for (int i = first; i < last; i++) {
        if (list.data[last] > list.data[i]) {
            swap(list, i, store);
            store++;
        }
    }
    swap(list, last, store);
    return store;
}

// Sorts the strings from first to last (both included) ascending.
inline void quickSort(GrowArray<GrowString>& list, int first, int last)
{
    if (first < 0)
        first = 0;
    if (last >= list.count)
        last = list.count - 1;
    // Recurse into the smaller part and loop on the larger, so the stack stays shallow.
    while (last > first) {
        int store = partition(list, first, last, first + std::rand() % (last - first));
        if (store - first < last - store) {
            quickSort(list, first, store - 1);
            first = store + 1;
        } else {
            quickSort(list, store + 1, last);
            last = store - 1;
        }
    }
}
