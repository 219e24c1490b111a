#pragma once
// Sources with texture coordinates and layouts made from them, shared by the UV tests.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include "support/MeshFixtures.h"

#include <memory>

struct RecycleShape {
    void operator()(Shape* s) const { s->recycle(); }
};
using ShapePtr = std::unique_ptr<Shape, RecycleShape>;
using ProxyPtr = std::unique_ptr<TextureProxy, RecycleShape>;

// Every corner (holes too) takes (x, y, 0) of its vertex: continuous coordinates.
inline void setUVsFromPositions(InnerShape& mesh)
{
    auto set = [](GrowArray<FaceCorner>& ring) {
        for (FaceCorner& c : ring) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
            c.w = 0.0f;
        }
    };
    for (Face* f : mesh.faces) {
        set(f->corners);
        for (Face& h : f->holes)
            set(h.corners);
    }
}

// A cols x rows grid shape (see buildGrid) whose coordinates are its x and y.
inline ShapePtr gridSource(int cols, int rows)
{
    ShapePtr s(new Shape);
    buildGrid(*s, cols, rows);
    setUVsFromPositions(*s);
    s->renumberElements();
    return s;
}

inline ShapePtr cubeSource()
{
    ShapePtr s(new Shape);
    buildCube(*s);
    s->renumberElements();
    return s;
}

// The layout of the source's stored coordinates (creation mode 0).
inline ProxyPtr proxyOf(Shape& source, int mode = ProxyFromSourceUVs, const GrowArray<Face*>* faces = nullptr)
{
    return ProxyPtr(new TextureProxy(&source, mode, faces));
}

inline int islandCount(const InnerShape& proxy)
{
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(proxy.faces, islands);
    return islands.count;
}

inline int seamCount(const InnerShape& mesh)
{
    int n = 0;
    for (const Edge* e : mesh.edges)
        n += e->isSeam();
    return n;
}

// Every source corner paired with a proxy corner carries that corner's vertex position.
inline bool sourceMatchesProxy(const TextureProxy& proxy)
{
    auto same = [](const GrowArray<FaceCorner>& p, const GrowArray<FaceCorner>& s) {
        if (p.count != s.count)
            return false;
        for (int k = 0; k < p.count; k++) {
            const Vertex* v = p.data[k].vertex;
            if (s.data[k].u != v->x || s.data[k].v != v->y || s.data[k].w != v->z)
                return false;
        }
        return true;
    };
    for (const FacePair& pair : proxy.facePairs) {
        if (!same(pair.proxyFace->corners, pair.sourceFace->corners))
            return false;
        for (int j = 0; j < pair.proxyFace->holes.count; j++)
            if (!same(pair.proxyFace->holes.data[j].corners, pair.sourceFace->holes.data[j].corners))
                return false;
    }
    return true;
}

// The mesh vertex a layout vertex stands for.
inline Vertex* meshVertexOf(const Vertex* v) { return static_cast<const ProxyVertex*>(v)->sourceVertex; }
