// New texture coordinates from the source's geometry (the creation modes 1 to 4 of a
// layout): planar from above, per face, per nearly planar region, and continued from the
// surrounding faces. Each writes the source's corners and leaves a complete layout.
#include "Shapes/TextureProxy.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/UVLayout.h"

namespace {

// The faces a projection works on: the list, or every source face for none.
const GrowArray<Face*>& facesToProcess(const GrowArray<Face*>* list, const Shape& source)
{
    return list && list->count > 0 ? *list : source.faces;
}

// A new layout vertex standing for the corner's mesh vertex, listed in the proxy and the
// island.
ProxyVertex* linkedVertex(TextureProxy& proxy, Vertex* meshVertex, GrowArray<Vertex*>& island)
{
    ProxyVertex* v = new ProxyVertex(meshVertex);
    proxy.vertices.append(v);
    island.append(v);
    return v;
}

} // namespace

void TextureProxy::projectXYZ(const GrowArray<Face*>* list)
{
    clear();
    if (!source)
        return;
    setUVsFromXYZ(facesToProcess(list, *source));
    rebuildFromSource(list, false, false);
    fitToUnitSquare();
}

void TextureProxy::projectPerFace(const GrowArray<Face*>* list)
{
    clear();
    if (!source)
        return;
    const GrowArray<Face*>& todo = facesToProcess(list, *source);
    GrowArray<GrowArray<Vertex*>> islands;
    const Point3D up(0.0f, 0.0f, 1.0f), alongU(1.0f, 0.0f, 0.0f);
    for (Face* f : todo) {
        if (f->corners.count <= 2)
            continue;
        islands.append(GrowArray<Vertex*>());
        GrowArray<Vertex*>& island = islands.last();
        Face* p = new Face();
        p->reset();
        p->material = f->material;
        for (const FaceCorner& c : f->corners)
            p->appendVertex(linkedVertex(*this, c.vertex, island));
        for (const Face& hole : f->holes) {
            p->holes.append(Face());
            Face& ring = p->holes.last();
            for (const FaceCorner& c : hole.corners)
                ring.appendVertex(linkedVertex(*this, c.vertex, island));
        }
        for (Edge* e : p->createRingEdges())
            edges.append(e);
        // Hole rings get their own border edges too, so every ring corner has its edge.
        for (Face& ring : p->holes) {
            const int n = ring.corners.count;
            for (int i = 0; i < n; i++) {
                Edge* e = new Edge(ring.corners.data[i].vertex, ring.corners.data[(i + 1) % n].vertex);
                e->addFace(p);
                ring.corners.data[i].edge = e;
                edges.append(e);
            }
        }
        faces.append(p);
        facePairs.append(FacePair{p, f});
        // Flat onto the XY plane, then the first edge along +u.
        p->computeNormal();
        p->rotateAboutCenter(p->normal, up);
        const Point3D first = *p->corners.data[1].vertex - *p->corners.data[0].vertex;
        p->rotateAboutCenter(Point3D::normalized(first), alongU);
    }
    for (Edge* e : edges)
        e->setBoundary(true);
    renumberElements();
    layoutIslands(islands);
    markSourceSeams();
    fitToUnitSquare();
    applyUVsToSource();
    refresh(true, false, -1);
}

void TextureProxy::projectPlanarRegions(const GrowArray<Face*>* list)
{
    clear();
    if (!source)
        return;
    Shape& src = *source;
    const GrowArray<Face*>& todo = facesToProcess(list, src);
    // Pending faces by position: the region growth writes its own marks into the faces.
    src.renumberElements();
    GrowArray<char> pending;
    pending.reserve(src.faces.count);
    for (int i = 0; i < src.faces.count; i++)
        pending.append(0);
    for (Face* f : todo) {
        if (f->index < 0 || f->index >= src.faces.count || src.faces.data[f->index] != f)
            continue;
        f->computeNormal();
        pending.data[f->index] = 1;
    }
    GrowArray<GrowArray<Vertex*>> islands;
    const Point3D up(0.0f, 0.0f, 1.0f);
    for (Face* seed : todo) {
        if (seed->index < 0 || seed->index >= src.faces.count || src.faces.data[seed->index] != seed ||
            !pending.data[seed->index])
            continue;
        GrowArray<Face*> region;
        src.collectPlanarRegion(seed, region, uvPlanarRegionDegTol);
        islands.append(GrowArray<Vertex*>());
        GrowArray<Vertex*>& island = islands.last();
        for (Face* f : region) {
            if (!pending.data[f->index])
                continue;
            pending.data[f->index] = 0;
            // A temporary face of corners only: the rebuild below makes the real layout.
            Face* p = new Face();
            p->reset();
            faces.append(p);
            for (const FaceCorner& c : f->corners)
                p->appendVertex(linkedVertex(*this, c.vertex, island));
            facePairs.append(FacePair{p, f});
        }
        rotatePointsOnto(island, seed->normal, up);
    }
    layoutIslands(islands);
    fitToUnitSquare();
    applyUVsToSource();
    rebuildFromSource(list, false, false);
}

void TextureProxy::projectFromNeighbors(const GrowArray<Face*>* list)
{
    clear();
    if (!list || !source)
        return;
    source->fillRegionTextureCoordinates(*list);
    rebuildFromSource(list, false, false);
    for (Face* f : *list)
        for (FaceCorner& c : f->corners)
            if (c.edge)
                c.edge->setSeam(false);
}
