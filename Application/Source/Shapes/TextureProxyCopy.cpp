// Copying a layout onto a copy of its source. Paste and Duplicate of a whole object give the
// copy the layout its source shows; a rebuild of a dense layout (every corner matched against
// the faces round its vertex, then the join across every edge) is most of such a paste, while
// the copy is one pass over the layout.
#include "Shapes/TextureProxyCopy.h"

#include "Base/BulkElements.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/TextureProxy.h"

namespace {

// The positions the copy reads: a layout element's from its index (numbered by every
// rebuild), a source element's from its mark. Each is checked against its list, so a stale
// number is found, never followed.
template <class T>
int placeByIndex(const GrowArray<T*>& list, const T* element)
{
    const int i = element ? element->index : -1;
    return i >= 0 && i < list.count && list.data[i] == element ? i : -1;
}

template <class T>
int placeByMark(const GrowArray<T*>& list, const T* element)
{
    const int i = element ? element->mark : -1;
    return i >= 0 && i < list.count && list.data[i] == element ? i : -1;
}

template <class T>
void numberInMarks(const GrowArray<T*>& list)
{
    for (int i = 0; i < list.count; i++)
        list.data[i]->mark = i;
}

// One pass over the layout making the copy's, each element numbered by its place and each
// edge given its border and seam bits as it is made; null (the partial copy given back) at
// the first element whose number does not lead back to it.
TextureProxy* copyOnce(TextureProxy& layout, Shape* source, Shape* copy)
{
    TextureProxy* proxy = new TextureProxy();
    proxy->initFromSource(copy);
    auto fail = [proxy]() -> TextureProxy* {
        proxy->recycle();
        return nullptr;
    };
    const int nv = layout.vertices.count, ne = layout.edges.count, nf = layout.faces.count;
    if (layout.facePairs.count != nf)
        return fail();
    // Lists and rings in lent room, as the rebuild makes them.
    lendExactly(proxy->vertices, nv);
    lendExactly(proxy->edges, ne);
    lendExactly(proxy->faces, nf);
    lendExactly(proxy->facePairs, nf);
    {
        PoolBatch<ProxyVertex> batch(ProxyVertex::proxyVertexPool, nv);
        for (int i = 0; i < nv; i++) {
            const Vertex* v = layout.vertices.data[i];
            const int m = v->isProxy() ? placeByMark(source->vertices, static_cast<const ProxyVertex*>(v)->sourceVertex) : -1;
            if (m < 0 || v->index != i)
                return fail();
            ProxyVertex* pv = batch.make();
            pv->set(v->x, v->y, v->z);
            pv->sourceVertex = copy->vertices.data[m];
            pv->mark = 0;
            pv->index = i;
            proxy->vertices.append(pv);
        }
    }
    {
        PoolBatch<Edge> batch(Edge::edgePool, ne);
        for (int i = 0; i < ne; i++) {
            const Edge* e = layout.edges.data[i];
            const int a = placeByIndex(layout.vertices, e->end1), b = placeByIndex(layout.vertices, e->end2);
            if (a < 0 || b < 0 || e->index != i)
                return fail();
            Edge* made = batch.make(proxy->vertices.data[a], proxy->vertices.data[b]);
            lendExactly(made->faces, e->faces.count > 2 ? e->faces.count : 2);
            made->mark = 0;
            made->index = i;
            proxy->edges.append(made);
        }
    }
    auto copyRing = [&](GrowArray<FaceCorner>& to, const GrowArray<FaceCorner>& from) {
        for (const FaceCorner& c : from) {
            const int v = placeByIndex(layout.vertices, c.vertex);
            const int e = c.edge ? placeByIndex(layout.edges, c.edge) : -2;
            if (v < 0 || e == -1)
                return false;
            to.append(FaceCorner{proxy->vertices.data[v], e >= 0 ? proxy->edges.data[e] : nullptr});
        }
        return true;
    };
    {
        PoolBatch<Face> batch(Face::facePool, nf);
        for (int i = 0; i < nf; i++) {
            const FacePair& pair = layout.facePairs.data[i];
            const Face* from = pair.proxyFace;
            const int s = placeByMark(source->faces, pair.sourceFace);
            if (from != layout.faces.data[i] || from->index != i || s < 0)
                return fail();
            Face* sourceFace = copy->faces.data[s];
            Face* face = batch.make(Face::WithoutRoom{});
            face->material = sourceFace->material;
            face->index = i;
            proxy->faces.append(face);
            proxy->facePairs.append(FacePair{face, sourceFace});
            lendExactly(face->corners, from->corners.count);
            if (!copyRing(face->corners, from->corners))
                return fail();
            for (const Face& hole : from->holes) {
                face->holes.append(Face());
                if (!copyRing(face->holes.last().corners, hole.corners))
                    return fail();
            }
        }
    }
    // Each edge lists its faces in the order the layout's does, and is a border, and so a
    // seam of the layout, when it lists at most one.
    for (int i = 0; i < ne; i++) {
        Edge* made = proxy->edges.data[i];
        for (const Face* f : layout.edges.data[i]->faces) {
            const int k = placeByIndex(layout.faces, f);
            if (k < 0)
                return fail();
            made->addFace(proxy->faces.data[k]);
        }
        const bool border = made->faces.count <= 1;
        made->setBoundary(border);
        made->setSeam(border);
    }
    return proxy;
}

} // namespace

TextureProxy* copyLayoutForCopy(TextureProxy& layout, Shape* copy)
{
    Shape* source = layout.source;
    if (!source || !copy || source == copy || source->vertices.count != copy->vertices.count ||
        source->faces.count != copy->faces.count)
        return nullptr;
    // The copy just numbered the source's vertices in their marks; its faces are numbered
    // here. Any layout element out of its place is numbered afresh and the copy tried once
    // more.
    numberInMarks(source->faces);
    TextureProxy* proxy = copyOnce(layout, source, copy);
    if (!proxy) {
        numberInMarks(source->vertices);
        layout.renumberElements();
        proxy = copyOnce(layout, source, copy);
    }
    if (!proxy)
        return nullptr;

    // As the rebuild finishes, less marking the copy's seams: the upkeep puts a shape's seams
    // back after building its layout, so the copy keeps those it was copied with. The
    // borders and the numbers were written as the elements were made.
    if (proxy->levels.levelCount() > 1)
        proxy->renumberElements();
    proxy->applyUVsToSource();
    proxy->refresh(true, false, -1);
    copy->freeVertexData();
    proxy->resetAxes();
    copy->bumpChangeCount();
    return proxy;
}
