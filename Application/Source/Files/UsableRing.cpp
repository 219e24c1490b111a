#include "Files/UsableRing.h"

bool keepUsableRing(GrowArray<FaceCorner>& ring)
{
    const Vertex* previous = nullptr;
    ring.compact([&previous](const FaceCorner& c) {
        const bool keep = c.vertex != previous;
        previous = c.vertex;
        return keep;
    });
    while (ring.count > 1 && ring.last().vertex == ring[0].vertex)
        ring.count--;
    if (ring.count < 3)
        return false;
    // Three distinct vertices: the first, the first other one, the first of a third.
    const Vertex* a = ring[0].vertex;
    const Vertex* b = nullptr;
    for (int i = 1; i < ring.count; i++) {
        const Vertex* v = ring[i].vertex;
        if (!b && v != a)
            b = v;
        else if (b && v != a && v != b)
            return true;
    }
    return false;
}
