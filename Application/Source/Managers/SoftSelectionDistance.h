#pragma once
// How far each vertex of a shape lies from the seeds of a soft selection: straight through
// space (a tree over the seeds, so no vertex meets every seed) or along the surface (a front
// ordered by distance that crosses the faces as it reaches them).
//
// Both write into D, one float per vertex in list order, which the caller fills first: 0
// for the shape's own seeds, -1 elsewhere ("no distance yet"). Only distances below the
// radius are exact; beyond it a vertex may keep -1.

#include "Base/GrowArray.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

class InnerShape;
class SceneSelectionManager;
class Point3D;
class Vertex;

// The seeds' positions in a k-d tree with a box per node. The nearest seed is exact: a node
// is passed over only when its box is at least as far as the best seed found, and a seed's
// distance is never smaller than its box's, so the answer equals the smallest
// SceneSelectionManager::pointDistance over all seeds, bit for bit.
class SeedPointTree {
public:
    // Seeds with a coordinate that is not finite are left out.
    explicit SeedPointTree(const GrowArray<Vertex*>& seeds);

    bool isEmpty() const { return nodes.empty(); }
    // The smallest distance from p to a seed when it is below limit; -1 otherwise.
    float nearestWithin(const Point3D& p, float limit) const;

private:
    struct Node {
        float low[3], high[3];
        // Leaves: first and end into xyz (in points). Inner nodes: end is 0 and first the
        // index of the left child; the right child follows the left one's subtree.
        int first, end, right;
    };
    static constexpr int leafSize = 8;
    std::vector<float> xyz;
    std::vector<Node> nodes;

    int build(std::vector<int>& order, int lo, int hi, const std::vector<float>& source);
};

// Type 0 ("Spherical"): D of every vertex of shape whose nearest seed lies below radius.
void sphericalSoftDistances(const InnerShape& shape, const SeedPointTree& seeds, float radius, std::vector<float>& D);

// Type 1 ("Surface"): the distance along the triangles of the faces (InnerShape::
// triangleIndices, one face at a time as the front reaches it). A triangle holding a seed
// (distance exactly 0) takes straight distances from its seeds; any other with two known
// corners the unfolded distance across it. Vertices are expanded in order of distance and
// again whenever their distance drops; none at or beyond radius plus the longest side of
// the shape's face rings (as found when the tables were made, or longer on the faces
// reached if the shape has been moved since).
//
// The tables are kept from one run to the next while the shape's elements stay as they
// are (its change count, vertex and face counts): each vertex's faces, each face's corners
// by list position, and the distances, which carry the run's stamp so that a run reads and
// writes only the vertices it reaches. A run then costs what the front reaches, not what
// the shape holds.
//
// Within a run each reached triangle keeps its sides and when it was last relaxed, and each
// distance when it was last set: a step whose two distances were both set before the
// triangle was last relaxed reads what it read then, which cannot lower anything (the
// distances only fall), so it is passed over. The front is a binary heap over vertex
// indices, ordered by distance and then index; a vertex whose distance falls enters again
// and its older entry is passed over.
//
// A face's triangles and sides are kept from run to run too, made when a front first
// reaches the face: a later run checks each corner's position once against the one last
// seen (a move changes no count) and makes again only the faces around a vertex that has
// moved since their triangles were made.
//
// Each vertex's entry for a face carries the face's kept triangles, so that a run takes
// them straight from there without reading the face or its corners' positions while the
// front moves. Once the front has stopped, the corners of every face so taken are looked
// at; when one has moved (the rare case: a move between runs, where the front had not
// been since) the run is made again, this time looking at each face as it reaches it,
// which gives what that would have given from the start.
class SurfaceDistances {
public:
    SurfaceDistances();

    // Makes the tables for mesh unless they were made for it and it has not changed since;
    // true when they were kept. Making them numbers every vertex's index and mark by its
    // list position.
    bool prepare(InnerShape& mesh);
    // The list position of one of the shape's vertices by its index; -1 when the index does
    // not lead back to it (not this shape's, or numbered otherwise since).
    int positionOf(const Vertex* v) const;
    // A new run: every distance unknown.
    void beginRun();
    // Vertex i (a list position) is a seed: distance 0.
    void seed(int i);
    // The front from the seeds, over the prepared shape.
    void spread(float radius);
    // The vertices given a distance this run (seeds first), in no set order.
    const GrowArray<int>& reached() const { return reachedVertices; }
    // Vertex i's distance this run; -1 when it has none.
    float distance(int i) const { return reach[size_t(i)].setAt > runStart ? reach[size_t(i)].distance : -1.0f; }
    // Gives back the tables' memory.
    void release();
    InnerShape* preparedShape() const { return shape; }

    // The vertices soft selection weighed at its last run on this shape (list positions),
    // while weighedKnown: outside them every weight is 0 or 1.
    GrowArray<int> weighedLast;
    bool weighedKnown = false;
    // Room the weights' pass fills from run to run (the positions in range, and the sort's
    // second list), kept with the tables rather than made anew at each run.
    GrowArray<int> inRange, sortRoom;

private:
    struct Front;
    int stampKey;
    InnerShape* shape = nullptr;
    int vertexCount = 0;
    int faceCount = 0;
    float longestSide = 0.0f;
    std::vector<int> faceCorners;
    // Each vertex's faces (from vertexStart[i] to vertexStart[i + 1]), in face order, and
    // beside each face its kept triangles when a run may take them without looking at the
    // face: first is -1 while it may not (not made yet, made for one run only, without
    // triangles, or a corner seen to move since this vertex last reached the face). Beside them the longest
    // side of the face's rings, which widens the cut-off as the face is reached.
    struct FanEntry {
        int face, first, count;
        float ringLongest;
    };
    std::vector<int> vertexStart;
    std::vector<FanEntry> fan;
    // A vertex's distance, valid when it was set after the run began (setAt, a value of
    // setClock), and where its entries in fan are: all a front reads of a vertex, so that
    // several share a cache line.
    struct Reach {
        uint32_t setAt;
        float distance;
        int fanFirst, fanEnd;
    };
    std::vector<Reach> reach;
    // A vertex's position as last seen, the run that last looked (0: none), and when it
    // was last seen to move: 0 before it is first seen, 1 when seen first, else a value of
    // moveClock taken then.
    struct Seen {
        uint32_t checked;
        uint32_t moved;
        float x, y, z;
    };
    std::vector<Seen> seen;
    uint32_t run = 0;
    uint32_t moveClock = 1;
    // Counts every distance set, from one run to the next; runStart is its value when the
    // run began, below every distance the run sets.
    uint32_t setClock = 1;
    uint32_t runStart = 1;
    // The next value of setClock; it stays at its end, where every step is read again.
    uint32_t tick() { return setClock < UINT32_MAX ? ++setClock : setClock; }
    GrowArray<int> reachedVertices;
    // A triangle of a reached face: its corners (list positions), side k from corner k to
    // corner k + 1, setClock when the front last relaxed it (runStart when reached this run
    // and not relaxed yet; below runStart when not reached this run), and the corners at
    // distance 0 when it holds a seed (with, on a face's first triangle, whether the
    // face's triangles hold all its corners). Two share a cache line: a quad's pair is one
    // line.
    struct alignas(32) Triangle {
        int corner[3];
        float side[3];
        uint32_t relaxedAt;
        int seedCorners;
    };
    // Room on cache-line boundaries.
    template <class T>
    struct LineAligned {
        using value_type = T;
        LineAligned() = default;
        template <class U>
        LineAligned(const LineAligned<U>&)
        {
        }
        T* allocate(size_t n);
        void deallocate(T* p, size_t) { std::free(p); }
        bool operator==(const LineAligned&) const { return true; }
        bool operator!=(const LineAligned&) const { return false; }
    };
    // Each face's triangles, made when a front first reaches it (first is -1 until then)
    // and kept while no corner moves: the run that last began them (0: none), the
    // moveClock when they were made (0: made afresh every run, as for a face with a
    // corner of no list), and the longest side of the face's rings then. Beside them the
    // face's corners in faceCorners, outer ring then holes.
    struct alignas(32) FaceTriangles {
        int first, count;
        uint32_t stamp;
        uint32_t madeAt;
        float ringLongest;
        int cornerFirst, cornerEnd;
    };
    std::vector<FaceTriangles> faceTriangles;
    std::vector<Triangle, LineAligned<Triangle>> triangles;
    // The faces a run took as they were kept, whose corners it sees once it has stopped
    // (or, for a face whose triangles hold all its corners, those corners not yet seen
    // when it was reached); and the run's seeds, for running it again when one of those
    // corners had moved.
    GrowArray<int> reachedFaces;
    GrowArray<int> cornersToSee;
    GrowArray<int> runSeeds;
    // Slots of triangles made again elsewhere; when they are most of the list, every face
    // is made afresh as it is reached.
    int wastedTriangles = 0;
    // Scratch of a face's triangulation.
    GrowArray<int> corners;
    // The heap's keys: a distance's bits above its vertex's index, so that ordering them
    // reads no vertex.
    std::vector<uint64_t> heap;
};

// The same over D, one float per vertex in list order filled as for the spherical type
// (tables made for this call only).
void surfaceSoftDistances(InnerShape& shape, float radius, std::vector<float>& D);

// The surface tables of one selection manager, one per shape it weighs, made on first use;
// dropped with the manager and when soft selection is switched off.
namespace SoftSurfaceTables {
std::vector<std::shared_ptr<SurfaceDistances>>& of(const SceneSelectionManager* owner);
void drop(const SceneSelectionManager* owner);
} // namespace SoftSurfaceTables
