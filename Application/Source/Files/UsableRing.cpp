/*
 * Cleans a face's ring in place and judges whether it can still form a face, copying it only when
 * a repeat is found.
 */
#include "Files/UsableRing.h"

bool keepUsableRing(GrowArray<FaceCorner>& ring)
{
    bool repeats = false;
    for (int i = 0; i < ring.count && !repeats; i++)
        repeats = ring[i].vertex == ring[(i + 1) % ring.count].vertex;
    if (repeats) {
        GrowArray<FaceCorner> kept;
        for (int i = 0; i < ring.count; i++)
            if (kept.count == 0 || kept.last().vertex != ring[i].vertex)
                kept.append(ring[i]);
        // The ring is closed, so its end is also compared with its start: A B C A becomes A B C.
        while (kept.count > 1 && kept.last().vertex == kept[0].vertex)
            kept.count--;
        ring = std::move(kept);
    }
    if (ring.count < 3)
        return false;
    // Three distinct vertices: the first, the first other one, the first of a third.
    const Vertex* a = ring[0].vertex;
    // Counting corners is not enough: A B A B has four corners and no neighbouring repeats, but
    // only two vertices, so it is refused.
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
