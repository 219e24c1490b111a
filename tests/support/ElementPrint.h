#pragma once
// A whole mesh written out element by element: each list's elements by address (so the same
// objects must come back), every corner's vertex and edge, every edge's ends and faces in
// order, every vertex's position and partner. Two prints are equal only when an undo put
// back everything, not merely the counts.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<const void*> elementPrintOf(const InnerShape& mesh)
{
    std::vector<const void*> out;
    for (const Face* f : mesh.faces) {
        out.push_back(f);
        for (const FaceCorner& c : f->corners) {
            out.push_back(c.vertex);
            out.push_back(c.edge);
        }
        out.push_back(nullptr);
    }
    for (const Edge* e : mesh.edges) {
        out.push_back(e);
        out.push_back(e->end1);
        out.push_back(e->end2);
        for (const Face* f : e->faces)
            out.push_back(f);
        out.push_back(nullptr);
    }
    for (const Vertex* v : mesh.vertices) {
        out.push_back(v);
        out.push_back(v->partner);
        for (float x : {v->x, v->y, v->z}) {
            uintptr_t bits = 0;
            std::memcpy(&bits, &x, sizeof x);
            out.push_back(reinterpret_cast<const void*>(bits));
        }
    }
    return out;
}
