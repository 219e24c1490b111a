#include "Managers/URChangeGeometryCopies.h"

#include "Base/BulkElements.h"

namespace {

// The elements are pooled objects, mostly in list order but not always next to each
// other: the one a few places on is asked for while this one is read.
constexpr int lookAhead = 8;

template <class T>
void prefetchAhead(const GrowArray<T*>& list, int i)
{
    if (i + lookAhead < list.count)
        __builtin_prefetch(list.data[i + lookAhead]);
}

// The batch a copy of a kept element comes from, made at the first copy: no more is taken
// from the pool than there are elements of the kind kept.
template <class T>
PoolBatch<T>& batchOf(std::unique_ptr<PoolBatch<T>>& batch, GeometryPool<T>& pool, size_t kept)
{
    if (!batch)
        batch.reset(new PoolBatch<T>(pool, int64_t(kept)));
    return *batch;
}

} // namespace

FlatElementCopies::FlatElementCopies() = default;

FlatElementCopies::~FlatElementCopies() { clear(); }

void FlatElementCopies::takeFaces(const GrowArray<Face*>& list)
{
    for (FaceEntry& entry : faces)
        if (entry.whole)
            entry.whole->recycle();
    faces.clear();
    corners.clear();
    faces.reserve(size_t(list.count));
    // Quads mostly: a larger mesh grows the corner array once or twice.
    corners.reserve(size_t(list.count) * 4);
    for (int i = 0; i < list.count; i++) {
        prefetchAhead(list, i);
        const Face* face = list.data[i];
        FaceEntry entry{int32_t(corners.size()), face->corners.count, face->material, nullptr};
        if (face->holes.count > 0) {
            entry.whole = new Face;
            entry.whole->copyFrom(face);
        } else {
            corners.insert(corners.end(), face->corners.data, face->corners.data + face->corners.count);
        }
        faces.push_back(entry);
    }
}

void FlatElementCopies::takeEdges(const GrowArray<Edge*>& list, GrowArray<int>* seams)
{
    edges.clear();
    edgeFaces.clear();
    edges.reserve(size_t(list.count));
    edgeFaces.reserve(size_t(list.count) * 2);
    for (int i = 0; i < list.count; i++) {
        prefetchAhead(list, i);
        const Edge* edge = list.data[i];
        edges.push_back(EdgeEntry{edge->end1, edge->end2, int32_t(edgeFaces.size()), edge->faces.count, edge->mark,
                                  edge->flags, edge->flags2});
        edgeFaces.insert(edgeFaces.end(), edge->faces.data, edge->faces.data + edge->faces.count);
        if (seams && edge->isSeam())
            seams->append(i);
    }
}

void FlatElementCopies::takeVertices(const GrowArray<Vertex*>& list)
{
    vertices.clear();
    vertices.reserve(size_t(list.count));
    for (int i = 0; i < list.count; i++) {
        prefetchAhead(list, i);
        const Vertex* v = list.data[i];
        vertices.push_back(VertexEntry{v->x, v->y, v->z, v->partner});
    }
}

bool FlatElementCopies::sameFace(int i, const Face& live) const
{
    const FaceEntry& entry = faces[size_t(i)];
    if (entry.whole)
        return live.hasSameCorners(*entry.whole);
    if (live.holes.count != 0 || live.corners.count != entry.count)
        return false;
    const FaceCorner* kept = corners.data() + entry.first;
    for (int k = 0; k < entry.count; k++)
        if (live.corners.data[k].vertex != kept[k].vertex || live.corners.data[k].edge != kept[k].edge)
            return false;
    return true;
}

bool FlatElementCopies::sameEdge(int i, const Edge& live) const
{
    const EdgeEntry& entry = edges[size_t(i)];
    if (live.end1 != entry.end1 || live.end2 != entry.end2 || live.faces.count != entry.count)
        return false;
    const Face* const* kept = edgeFaces.data() + entry.first;
    for (int k = 0; k < entry.count; k++)
        if (live.faces.data[k] != kept[k])
            return false;
    return true;
}

bool FlatElementCopies::sameVertex(int i, const Vertex& live) const
{
    // Exactly equal coordinates: a NaN is never the same, as in Vertex::equals.
    const VertexEntry& entry = vertices[size_t(i)];
    return live.partner == entry.partner && live.x == entry.x && live.y == entry.y && live.z == entry.z;
}

Face* FlatElementCopies::faceCopy(int i)
{
    FaceEntry& entry = faces[size_t(i)];
    if (entry.whole) {
        Face* copy = entry.whole;
        entry.whole = nullptr;
        return copy;
    }
    Face* copy = batchOf(faceBatch, Face::facePool, faces.size()).make(Face::WithoutRoom{});
    lendExactly(copy->corners, entry.count);
    const FaceCorner* kept = corners.data() + entry.first;
    for (int k = 0; k < entry.count; k++)
        copy->corners.data[k] = kept[k];
    copy->corners.count = entry.count;
    copy->material = entry.material;
    return copy;
}

Edge* FlatElementCopies::edgeCopy(int i)
{
    const EdgeEntry& entry = edges[size_t(i)];
    Edge* copy = batchOf(edgeBatch, Edge::edgePool, edges.size()).make(entry.end1, entry.end2);
    lendExactly(copy->faces, entry.count);
    Face* const* kept = edgeFaces.data() + entry.first;
    for (int k = 0; k < entry.count; k++)
        copy->faces.data[k] = kept[k];
    copy->faces.count = entry.count;
    copy->mark = entry.mark;
    copy->setDiagonal(entry.flags2 & EdgeDiagonal);
    copy->setSubdivisionMark(entry.flags & EdgeSubdivisionMark);
    return copy;
}

Vertex* FlatElementCopies::vertexCopy(int i)
{
    const VertexEntry& entry = vertices[size_t(i)];
    Vertex* copy = batchOf(vertexBatch, Vertex::vertexPool, vertices.size()).make(entry.x, entry.y, entry.z);
    copy->partner = entry.partner;
    return copy;
}

void FlatElementCopies::clear()
{
    for (FaceEntry& entry : faces)
        if (entry.whole)
            entry.whole->recycle();
    // What the batches took and did not make goes back to the pools.
    faceBatch.reset();
    edgeBatch.reset();
    vertexBatch.reset();
    // The memory goes too: a record in the history keeps none of it.
    std::vector<FaceEntry>().swap(faces);
    std::vector<FaceCorner>().swap(corners);
    std::vector<EdgeEntry>().swap(edges);
    std::vector<Face*>().swap(edgeFaces);
    std::vector<VertexEntry>().swap(vertices);
}
