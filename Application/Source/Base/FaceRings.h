#pragma once
// Walking every corner ring of a face list, holes included.

#include "Base/Face.h"
#include "Base/GrowArray.h"

// Calls visit(ring, owner) for the outer ring and then every hole ring of every face, in
// face-list order. For a hole ring the owner is the face that holds the hole.
template <class Visit>
void forEachRing(GrowArray<Face*>& faces, Visit visit)
{
    for (Face* f : faces) {
        visit(f->corners, f);
        for (Face& hole : f->holes)
            visit(hole.corners, f);
    }
}

// Calls visit(corner) for every corner of one face, its outer ring first, then its holes.
template <class Visit>
void forEachCorner(Face* face, Visit&& visit)
{
    for (FaceCorner& c : face->corners)
        visit(c);
    for (Face& hole : face->holes)
        for (FaceCorner& c : hole.corners)
            visit(c);
}
