#include "support/MeshInvariants.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

bool recycledElementsDetectable()
{
#ifdef TARN_ASAN
    return true;
#else
    return false;
#endif
}

bool elementIsRecycled(const void* element)
{
#ifdef TARN_ASAN
    return element && __asan_address_is_poisoned(element) != 0;
#else
    (void)element;
    return false;
#endif
}

namespace {

bool isRecycled(const void* p) { return elementIsRecycled(p); }

template <class T>
std::string indexElements(const PointerArray<T>& list, const char* kind,
                          std::unordered_map<const T*, int>& index)
{
    for (int i = 0; i < list.count; i++) {
        const T* p = list.data[i];
        std::ostringstream s;
        if (!p) {
            s << kind << " " << i << " is null";
            return s.str();
        }
        if (isRecycled(p)) {
            s << kind << " " << i << " has been recycled";
            return s.str();
        }
        auto inserted = index.emplace(p, i);
        if (!inserted.second) {
            s << kind << " " << i << " is also listed at " << inserted.first->second;
            return s.str();
        }
    }
    return std::string();
}

} // namespace

std::string checkMeshInvariants(const InnerShape& mesh, int slits)
{
    std::unordered_map<const Vertex*, int> vertexIndex;
    std::unordered_map<const Edge*, int> edgeIndex;
    std::unordered_map<const Face*, int> faceIndex;
    std::string fault = indexElements(mesh.vertices, "vertex", vertexIndex);
    if (fault.empty())
        fault = indexElements(mesh.edges, "edge", edgeIndex);
    if (fault.empty())
        fault = indexElements(mesh.faces, "face", faceIndex);
    if (!fault.empty())
        return fault;

    auto vertexName = [&](const Vertex* v) {
        std::ostringstream s;
        auto it = vertexIndex.find(v);
        if (it != vertexIndex.end())
            s << "v" << it->second;
        else
            s << "v?";
        return s.str();
    };

    // Edge ends, and one edge per vertex pair (two where a slit is expected).
    using VertexPair = std::pair<const Vertex*, const Vertex*>;
    std::map<VertexPair, int> pairs;
    std::map<VertexPair, int> secondEdges;
    for (int i = 0; i < mesh.edges.count; i++) {
        const Edge* e = mesh.edges.data[i];
        std::ostringstream s;
        for (const Vertex* end : {e->end1, e->end2}) {
            if (!end || isRecycled(end) || !vertexIndex.count(end)) {
                s << "edge " << i << " has an end that is "
                  << (!end ? "null" : isRecycled(end) ? "recycled" : "not a vertex of the mesh");
                return s.str();
            }
        }
        auto key = std::minmax(e->end1, e->end2);
        const VertexPair pair(key.first, key.second);
        auto inserted = pairs.emplace(pair, i);
        if (inserted.second)
            continue;
        if (slits == 0) {
            s << "edges " << inserted.first->second << " and " << i << " both join " << vertexName(e->end1)
              << " and " << vertexName(e->end2) << " (with " << mesh.edges.data[inserted.first->second]->faces.count
              << " and " << e->faces.count << " faces)";
            return s.str();
        }
        auto second = secondEdges.emplace(pair, i);
        if (!second.second) {
            s << "edges " << inserted.first->second << ", " << second.first->second << " and " << i
              << " all join " << vertexName(e->end1) << " and " << vertexName(e->end2);
            return s.str();
        }
    }

    // Corners: vertex and edge of the mesh, the edge joining this corner to the next; the
    // uses of each edge, counted per face.
    std::unordered_map<const Edge*, std::map<const Face*, int>> uses;
    for (int fi = 0; fi < mesh.faces.count; fi++) {
        const Face* f = mesh.faces.data[fi];
        for (int r = -1; r < f->holes.count; r++) {
            const GrowArray<FaceCorner>& ring = r < 0 ? f->corners : f->holes.data[r].corners;
            for (int k = 0; k < ring.count; k++) {
                const FaceCorner& c = ring.data[k];
                const Vertex* next = ring.data[(k + 1) % ring.count].vertex;
                std::ostringstream s;
                s << "face " << fi << (r < 0 ? " outer ring" : " hole ring ") ;
                if (r >= 0)
                    s << r;
                s << " corner " << k;
                if (!c.vertex || isRecycled(c.vertex) || !vertexIndex.count(c.vertex))
                    return s.str() + " has a vertex that is not a vertex of the mesh";
                if (!c.edge)
                    return s.str() + " has no edge";
                if (isRecycled(c.edge))
                    return s.str() + " holds a recycled edge";
                if (!edgeIndex.count(c.edge))
                    return s.str() + " holds an edge that is not in the edge list";
                if (!((c.edge->end1 == c.vertex && c.edge->end2 == next) ||
                      (c.edge->end1 == next && c.edge->end2 == c.vertex))) {
                    s << " holds edge " << edgeIndex[c.edge] << " (" << vertexName(c.edge->end1) << "-"
                      << vertexName(c.edge->end2) << ") instead of one joining " << vertexName(c.vertex)
                      << " and " << vertexName(next);
                    return s.str();
                }
                uses[c.edge][f]++;
            }
        }
    }

    // Edge face lists and boundary bits.
    for (int i = 0; i < mesh.edges.count; i++) {
        const Edge* e = mesh.edges.data[i];
        std::map<const Face*, int> listed;
        std::ostringstream s;
        s << "edge " << i << " (" << vertexName(e->end1) << "-" << vertexName(e->end2) << ")";
        for (const Face* f : e->faces) {
            if (!f || isRecycled(f))
                return s.str() + " lists a " + (f ? "recycled" : "null") + " face";
            if (!faceIndex.count(f))
                return s.str() + " lists a face that is not in the face list";
            listed[f]++;
        }
        auto it = uses.find(e);
        const std::map<const Face*, int> none;
        const std::map<const Face*, int>& used = it == uses.end() ? none : it->second;
        if (listed != used) {
            s << " lists " << e->faces.count << " face entries that do not match the rings using it:";
            for (const auto& u : used)
                s << " face " << faceIndex[u.first] << " uses it " << u.second << "x, listed "
                  << (listed.count(u.first) ? listed[u.first] : 0) << "x;";
            return s.str();
        }
        bool boundary = e->faces.count <= 1;
        if (e->isBoundary() != boundary)
            return s.str() + (boundary ? " has at most one face but no boundary bit"
                                       : " has two or more faces but the boundary bit");
    }

    // Slits: both edges of a doubled pair have one face each, and there are as many as expected.
    for (const auto& second : secondEdges) {
        const int first = pairs[second.first];
        for (int i : {first, second.second})
            if (mesh.edges.data[i]->faces.count != 1) {
                std::ostringstream s;
                s << "edges " << first << " and " << second.second << " both join " << vertexName(second.first.first)
                  << " and " << vertexName(second.first.second) << " but are no slit: edge " << i << " has "
                  << mesh.edges.data[i]->faces.count << " faces";
                return s.str();
            }
    }
    if (int(secondEdges.size()) != slits) {
        std::ostringstream s;
        s << secondEdges.size() << " slits where " << slits << " were expected";
        return s.str();
    }
    return std::string();
}
