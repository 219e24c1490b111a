#pragma once
// Small operations on element lists that work through the elements' scratch marks.

#include "Base/GrowArray.h"

// Keeps the first occurrence of every element, in order, in one pass. Overwrites the
// marks of the listed elements.
template <class T>
void removeRepeatedElements(GrowArray<T*>& list)
{
    for (T* e : list)
        e->mark = 0;
    list.compact([](T* e) {
        if (e->mark != 0)
            return false;
        e->mark = 1;
        return true;
    });
}

// Appends the symmetry partner of every listed element that has one, then drops repeats.
template <class T>
void appendSymmetryPartners(GrowArray<T*>& list)
{
    const int n = list.count;
    for (int i = 0; i < n; i++)
        if (list.data[i]->partner)
            list.append(list.data[i]->partner);
    removeRepeatedElements(list);
}

// Marks 1 on the listed elements that belong to `all`, 0 on the rest of `all`; listed
// elements from elsewhere are left for the caller to ignore.
template <class T>
void markListedElements(const GrowArray<T*>& all, const GrowArray<T*>& list)
{
    for (T* e : all)
        e->mark = 0;
    for (T* e : list)
        e->mark = 1;
}
