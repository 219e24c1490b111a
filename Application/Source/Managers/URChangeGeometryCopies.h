#pragma once
// What a geometry record keeps of each element between its construction and its commit:
// the content a copy of the element would hold (Face::copyFrom, Edge::copyFrom,
// Vertex::copyFrom), in a few flat arrays instead of a pooled object and a list buffer
// per element. Most elements come through a change as they were; only those that differ
// get a real copy, made from the kept content at commit. A face with hole rings (rare) is
// kept as a whole copy from the start.

#include "Base/Face.h"
#include "Base/GrowArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class Material;
template <class T>
class PoolBatch;

class FlatElementCopies {
public:
    FlatElementCopies();
    FlatElementCopies(const FlatElementCopies&) = delete;
    FlatElementCopies& operator=(const FlatElementCopies&) = delete;
    ~FlatElementCopies();

    // Keeps the content of each listed element, in list order (replacing what was kept of
    // that kind).
    void takeFaces(const GrowArray<Face*>& list);
    // With seams, the positions in the list of the seam edges are appended to it on the way.
    void takeEdges(const GrowArray<Edge*>& list, GrowArray<int>* seams = nullptr);
    void takeVertices(const GrowArray<Vertex*>& list);

    int faceCount() const { return int(faces.size()); }
    int edgeCount() const { return int(edges.size()); }
    int vertexCount() const { return int(vertices.size()); }

    // The live element against the content kept at position i, as Face::hasSameCorners,
    // Edge::operator== and Vertex::equals compare an element with its copy.
    bool sameFace(int i, const Face& live) const;
    bool sameEdge(int i, const Edge& live) const;
    bool sameVertex(int i, const Vertex& live) const;

    // A pooled copy holding the content kept at position i, as copyFrom made it then; the
    // caller owns it. At most once an element. A change that alters most of a mesh asks for
    // a copy of nearly every element: they come a pool batch at a time, their lists in
    // lent room.
    Face* faceCopy(int i);
    Edge* edgeCopy(int i);
    Vertex* vertexCopy(int i);

    // Forgets everything; the whole copies not handed out go back to their pool.
    void clear();

private:
    struct FaceEntry {
        int32_t first; // into corners
        int32_t count;
        Material* material;
        Face* whole; // a face with hole rings, copied whole; null otherwise
    };
    struct EdgeEntry {
        Vertex* end1;
        Vertex* end2;
        int32_t first; // into edgeFaces
        int32_t count;
        int32_t mark;
        uint8_t flags;
        uint8_t flags2;
    };
    struct VertexEntry {
        float x, y, z;
        Vertex* partner;
    };
    std::vector<FaceEntry> faces;
    std::vector<FaceCorner> corners;
    std::vector<EdgeEntry> edges;
    std::vector<Face*> edgeFaces;
    std::vector<VertexEntry> vertices;
    std::unique_ptr<PoolBatch<Face>> faceBatch;
    std::unique_ptr<PoolBatch<Edge>> edgeBatch;
    std::unique_ptr<PoolBatch<Vertex>> vertexBatch;
};
