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
#include <sstream>
#include <string>
#include <unordered_map>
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

// A mesh written out with elements as list positions (-1: not listed), so two meshes made
// apart compare: every vertex, every edge's ends, bits, mark and face list, every face's
// corners (vertex, edge, coordinates), holes, material and normal.
inline std::string describeTopology(const InnerShape& m)
{
    std::unordered_map<const void*, int> at;
    for (int i = 0; i < m.vertices.count; i++)
        at[m.vertices[i]] = i;
    for (int i = 0; i < m.edges.count; i++)
        at[m.edges[i]] = i;
    for (int i = 0; i < m.faces.count; i++)
        at[m.faces[i]] = i;
    auto place = [&at](const void* p) { return at.count(p) ? at[p] : -1; };
    std::ostringstream out;
    for (const Vertex* v : m.vertices)
        out << "v " << v->x << ' ' << v->y << ' ' << v->z << " n " << v->normal.x << ' ' << v->normal.y << ' '
            << v->normal.z << " m " << v->mark << " i " << v->index << '\n';
    for (const Edge* e : m.edges) {
        out << "e " << place(e->end1) << ' ' << place(e->end2) << " f " << int(e->flags) << ' ' << int(e->flags2)
            << " m " << e->mark << " i " << e->index << " :";
        for (const Face* f : e->faces)
            out << ' ' << place(f);
        out << '\n';
    }
    auto ring = [&](const GrowArray<FaceCorner>& corners) {
        for (const FaceCorner& c : corners)
            out << " (" << place(c.vertex) << ' ' << place(c.edge) << ' ' << c.u << ' ' << c.v << ' ' << c.w << ')';
    };
    for (const Face* f : m.faces) {
        out << "f " << f->material << " n " << f->normal.x << ' ' << f->normal.y << ' ' << f->normal.z << " i "
            << f->index << ':';
        ring(f->corners);
        for (const Face& hole : f->holes) {
            out << " hole";
            ring(hole.corners);
        }
        out << '\n';
    }
    return out.str();
}
