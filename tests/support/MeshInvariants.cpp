#include "support/MeshInvariants.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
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

// Element to list position, in one sorted array: the checker runs after every step of every
// test, and a node per element costs more than the checks themselves under the sanitizers.
template <class T>
class ElementIndex {
public:
    int find(const T* p) const
    {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(p, -1));
        return it != sorted.end() && it->first == p ? it->second : -1;
    }
    bool count(const T* p) const { return find(p) >= 0; }

    std::string build(const PointerArray<T>& list, const char* kind)
    {
        sorted.reserve(size_t(list.count));
        for (int i = 0; i < list.count; i++) {
            const T* p = list.data[i];
            if (!p || isRecycled(p)) {
                std::ostringstream s;
                s << kind << " " << i << (p ? " has been recycled" : " is null");
                return s.str();
            }
            sorted.emplace_back(p, i);
        }
        std::sort(sorted.begin(), sorted.end());
        // Listed twice: name the first repeat in list order, against where it was listed first.
        int repeat = -1, firstAt = -1;
        for (size_t k = 1; k < sorted.size(); k++)
            if (sorted[k].first == sorted[k - 1].first && (repeat < 0 || sorted[k].second < repeat)) {
                repeat = sorted[k].second;
                firstAt = sorted[k - 1].second;
            }
        if (repeat >= 0) {
            std::ostringstream s;
            s << kind << " " << repeat << " is also listed at " << firstAt;
            return s.str();
        }
        return std::string();
    }

private:
    std::vector<std::pair<const T*, int>> sorted;
};

} // namespace

std::string checkMeshInvariants(const InnerShape& mesh, int slits, int keyholeSpokes)
{
    ElementIndex<Vertex> vertexIndex;
    ElementIndex<Edge> edgeIndex;
    ElementIndex<Face> faceIndex;
    std::string fault = vertexIndex.build(mesh.vertices, "vertex");
    if (fault.empty())
        fault = edgeIndex.build(mesh.edges, "edge");
    if (fault.empty())
        fault = faceIndex.build(mesh.faces, "face");
    if (!fault.empty())
        return fault;

    auto vertexName = [&](const Vertex* v) {
        const int at = vertexIndex.find(v);
        return at >= 0 ? "v" + std::to_string(at) : std::string("v?");
    };

    // Stencil sources (a level's parents and its own face points) are read at every refresh.
    for (int i = 0; i < mesh.vertices.count; i++)
        for (const StencilEntry& entry : mesh.vertices.data[i]->stencil())
            if (isRecycled(entry.vertex())) {
                std::ostringstream s;
                s << "vertex " << i << " has a recycled vertex in its stencil";
                return s.str();
            }

    // Under live symmetry the mirrored edits follow the links: none may name an element back
    // in its pool. With it off a link may be stale; only its address is ever read then.
    if (mesh.isSymmetryOn()) {
        for (int i = 0; i < mesh.vertices.count; i++)
            if (isRecycled(mesh.vertices.data[i]->partner))
                return "vertex " + std::to_string(i) + " has a recycled partner";
        for (int i = 0; i < mesh.faces.count; i++)
            if (isRecycled(mesh.faces.data[i]->partner))
                return "face " + std::to_string(i) + " has a recycled partner";
    }

    // Edge ends, and one edge per vertex pair (two where a slit is expected).
    using VertexPair = std::pair<const Vertex*, const Vertex*>;
    std::vector<std::pair<VertexPair, int>> pairs;
    pairs.reserve(size_t(mesh.edges.count));
    for (int i = 0; i < mesh.edges.count; i++) {
        const Edge* e = mesh.edges.data[i];
        for (const Vertex* end : {e->end1, e->end2}) {
            if (!end || isRecycled(end) || !vertexIndex.count(end)) {
                std::ostringstream s;
                s << "edge " << i << " has an end that is "
                  << (!end ? "null" : isRecycled(end) ? "recycled" : "not a vertex of the mesh");
                return s.str();
            }
        }
        if (e->end1 == e->end2) {
            std::ostringstream s;
            s << "edge " << i << " joins " << vertexName(e->end1) << " to itself";
            return s.str();
        }
        auto key = std::minmax(e->end1, e->end2);
        pairs.emplace_back(VertexPair(key.first, key.second), i);
    }
    std::sort(pairs.begin(), pairs.end());
    // Edges on one vertex pair: more than one (with no slit expected) or more than two but
    // in a slit is a fault, named at the first edge in list order that goes over.
    struct Slit {
        int first, second;
    };
    std::vector<Slit> secondEdges;
    const bool doubledExpected = slits > 0 || keyholeSpokes > 0;
    const size_t allowed = doubledExpected ? 2 : 1;
    int over = -1;
    size_t overGroup = 0;
    for (size_t g = 0; g < pairs.size();) {
        size_t end = g + 1;
        while (end < pairs.size() && pairs[end].first == pairs[g].first)
            end++;
        // More edges than two on a pair are one slit only where each has one face: the
        // borders a seam along an edge of several faces leaves, one for each of them.
        bool manySidedSlit = end - g > 2 && slits > 0;
        for (size_t k = g; manySidedSlit && k < end; k++)
            manySidedSlit = mesh.edges.data[pairs[k].second]->faces.count == 1;
        if (end - g > allowed && !manySidedSlit && (over < 0 || pairs[g + allowed].second < over)) {
            over = pairs[g + allowed].second;
            overGroup = g;
        }
        if ((end - g == 2 && doubledExpected) || manySidedSlit)
            secondEdges.push_back({pairs[g].second, pairs[g + 1].second});
        g = end;
    }
    if (over >= 0) {
        const Edge* e = mesh.edges.data[over];
        const int first = pairs[overGroup].second;
        std::ostringstream s;
        if (!doubledExpected)
            s << "edges " << first << " and " << over << " both join " << vertexName(e->end1) << " and "
              << vertexName(e->end2) << " (with " << mesh.edges.data[first]->faces.count << " and "
              << e->faces.count << " faces)";
        else
            s << "edges " << first << ", " << pairs[overGroup + 1].second << " and " << over << " all join "
              << vertexName(e->end1) << " and " << vertexName(e->end2);
        return s.str();
    }

    // Corners: vertex and edge of the mesh, the edge joining this corner to the next; the
    // uses of each edge, as (edge, face) index pairs.
    std::vector<std::pair<int, int>> uses;
    for (int fi = 0; fi < mesh.faces.count; fi++) {
        const Face* f = mesh.faces.data[fi];
        for (int r = -1; r < f->holes.count; r++) {
            const GrowArray<FaceCorner>& ring = r < 0 ? f->corners : f->holes.data[r].corners;
            for (int k = 0; k < ring.count; k++) {
                const FaceCorner& c = ring.data[k];
                const Vertex* next = ring.data[(k + 1) % ring.count].vertex;
                // The corner's name is made only for a fault: the checker runs after every step.
                auto where = [&] {
                    std::ostringstream s;
                    s << "face " << fi << (r < 0 ? " outer ring" : " hole ring ");
                    if (r >= 0)
                        s << r;
                    s << " corner " << k;
                    return s.str();
                };
                if (!c.vertex || isRecycled(c.vertex) || !vertexIndex.count(c.vertex))
                    return where() + " has a vertex that is not a vertex of the mesh";
                if (!c.edge)
                    return where() + " has no edge";
                if (isRecycled(c.edge))
                    return where() + " holds a recycled edge";
                const int edgeAt = edgeIndex.find(c.edge);
                if (edgeAt < 0)
                    return where() + " holds an edge that is not in the edge list";
                if (!((c.edge->end1 == c.vertex && c.edge->end2 == next) ||
                      (c.edge->end1 == next && c.edge->end2 == c.vertex))) {
                    std::ostringstream s;
                    s << where() << " holds edge " << edgeAt << " (" << vertexName(c.edge->end1) << "-"
                      << vertexName(c.edge->end2) << ") instead of one joining " << vertexName(c.vertex)
                      << " and " << vertexName(next);
                    return s.str();
                }
                uses.emplace_back(edgeAt, fi);
            }
        }
    }
    std::sort(uses.begin(), uses.end());

    // Edge face lists and boundary bits: each edge lists exactly the faces whose rings use it,
    // as often as they use it.
    size_t used = 0;
    std::vector<std::pair<int, int>> listed;
    for (int i = 0; i < mesh.edges.count; i++) {
        const Edge* e = mesh.edges.data[i];
        auto name = [&] {
            std::ostringstream s;
            s << "edge " << i << " (" << vertexName(e->end1) << "-" << vertexName(e->end2) << ")";
            return s.str();
        };
        listed.clear();
        for (const Face* f : e->faces) {
            if (!f || isRecycled(f))
                return name() + " lists a " + (f ? "recycled" : "null") + " face";
            const int faceAt = faceIndex.find(f);
            if (faceAt < 0)
                return name() + " lists a face that is not in the face list";
            listed.emplace_back(i, faceAt);
        }
        std::sort(listed.begin(), listed.end());
        const size_t first = used;
        while (used < uses.size() && uses[used].first == i)
            used++;
        if (!std::equal(listed.begin(), listed.end(), uses.begin() + long(first), uses.begin() + long(used))) {
            std::map<int, int> listedCount, usedCount;
            for (const auto& l : listed)
                listedCount[l.second]++;
            for (size_t u = first; u < used; u++)
                usedCount[uses[u].second]++;
            std::ostringstream s;
            s << name() << " lists " << e->faces.count << " face entries that do not match the rings using it:";
            for (const auto& u : usedCount)
                s << " face " << u.first << " uses it " << u.second << "x, listed "
                  << (listedCount.count(u.first) ? listedCount[u.first] : 0) << "x;";
            return s.str();
        }
        bool boundary = e->faces.count <= 1;
        if (e->isBoundary() != boundary)
            return name() + (boundary ? " has at most one face but no boundary bit"
                                      : " has two or more faces but the boundary bit");
    }

    // Slits: both edges of a doubled pair have one face each; a keyhole's spokes two each.
    // There are as many of each as expected.
    int slitsFound = 0, spokesFound = 0;
    for (const Slit& slit : secondEdges) {
        const int a = mesh.edges.data[slit.first]->faces.count;
        const int b = mesh.edges.data[slit.second]->faces.count;
        if (a == 1 && b == 1 && slits > 0) {
            slitsFound++;
            continue;
        }
        if (a == 2 && b == 2 && keyholeSpokes > 0) {
            spokesFound++;
            continue;
        }
        const Edge* e = mesh.edges.data[slit.first];
        std::ostringstream s;
        s << "edges " << slit.first << " and " << slit.second << " both join " << vertexName(e->end1) << " and "
          << vertexName(e->end2) << " but are no slit: edge " << (a != 1 ? slit.first : slit.second) << " has "
          << (a != 1 ? a : b) << " faces";
        if (keyholeSpokes > 0)
            s << " (and no keyhole's spokes: " << a << " and " << b << " faces)";
        return s.str();
    }
    if (slitsFound != slits) {
        std::ostringstream s;
        s << slitsFound << " slits where " << slits << " were expected";
        return s.str();
    }
    if (spokesFound != keyholeSpokes) {
        std::ostringstream s;
        s << spokesFound << " doubled keyhole spokes where " << keyholeSpokes << " were expected";
        return s.str();
    }
    return std::string();
}

int keyholeSpokesAbove(const InnerShape& parent)
{
    int spokes = 0;
    for (const Face* f : parent.faces) {
        const int n = f->corners.count;
        for (int i = 0; i < n; i++)
            for (int j = i + 2; j < n; j++)
                if (f->corners.data[i].edge && f->corners.data[i].edge == f->corners.data[j].edge &&
                    !(i == 0 && j == n - 1))
                    spokes++;
    }
    return spokes;
}
