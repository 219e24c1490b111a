#pragma once
// Moving between Tarn's lists and the standard containers that test expectations use.
#include "Base/Face.h"
#include "Base/GrowArray.h"

#include <initializer_list>
#include <vector>

template <class T>
GrowArray<T*> listOf(std::initializer_list<T*> items)
{
    GrowArray<T*> list;
    for (T* x : items)
        list.append(x);
    return list;
}

template <class T>
std::vector<T> toVector(const GrowArray<T>& list)
{
    return std::vector<T>(list.begin(), list.end());
}

// The vertices of a face's outer ring, in order.
inline std::vector<Vertex*> ringOf(const Face* f)
{
    std::vector<Vertex*> out;
    for (const FaceCorner& c : f->corners)
        out.push_back(c.vertex);
    return out;
}
