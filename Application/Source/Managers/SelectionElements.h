#pragma once
// The selection's lists of vertices, edges, faces and shapes gathered into one element
// list, as the selection record and the groups take them.

#include "Base/GrowArray.h"

class Geometry;

template <class T>
void appendAll(GrowArray<Geometry*>& to, const GrowArray<T*>& from)
{
    for (T* element : from)
        to.append(element);
}
