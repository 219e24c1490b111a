// Appending a batch of polygons. The first one goes in the plain way, which leaves its
// corners and edges agreeing and each vertex pair with one edge. From there each further
// polygon needs only what appendPolygon's passes would find near it, kept for the batch's
// vertices: the faces through them, whether the mesh lists them, the edges between them.
#include "Mesh/AppendPolygons.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/InnerShapeNormals.h"

#include <unordered_map>
#include <utility>
#include <vector>

PolygonBatch::PolygonBatch(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists, int from) : mesh(mesh)
{
    for (int k = from; k < lists.count; k++)
        for (Vertex* v : lists.data[k])
            around.emplace(v, Around());
    for (Vertex* v : mesh.vertices) {
        auto found = around.find(v);
        if (found != around.end())
            found->second.listed = true;
    }
    gather();
}

PolygonBatch::PolygonBatch(InnerShape& mesh) : mesh(mesh)
{
    around.reserve(size_t(mesh.vertices.count));
    for (Vertex* v : mesh.vertices)
        around[v].listed = true;
    gather();
}

size_t PolygonBatch::PairHash::operator()(const Pair& p) const
{
    return std::hash<const Vertex*>()(p.first) * 31u ^ std::hash<const Vertex*>()(p.second);
}

void PolygonBatch::gather()
{
    for (Face* f : mesh.faces) {
        if (f->corners.count == 0)
            cornerless = true;
        for (const FaceCorner& c : f->corners) {
            auto found = around.find(c.vertex);
            if (found != around.end())
                found->second.faces.push_back(f);
        }
    }
    // After a rebuild each pair has one edge; the first listed would win anyway.
    for (Edge* e : mesh.edges)
        if (around.count(e->end1) && around.count(e->end2))
            pairs.emplace(pairOf(e->end1, e->end2), e);
}

// A face the list spans has every outer corner among the list's vertices, so it is among
// the faces through them; a face without corners is spanned by any list. A vertex the
// batch was not told of is on no face it knows: it joins unlisted, as the plain way finds it.
bool PolygonBatch::someFaceIsSpanned(const GrowArray<Vertex*>& list)
{
    if (cornerless)
        return true;
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : list)
        v->mark = stamp;
    for (Vertex* v : list) {
        for (const Face* f : around[v].faces) {
            bool spanned = true;
            for (const FaceCorner& c : f->corners) {
                if (c.vertex->mark != stamp) {
                    spanned = false;
                    break;
                }
            }
            if (spanned)
                return true;
        }
    }
    return false;
}

// The new face and its vertices joined to the lists, with what the edge rebuild would
// do for it alone: each corner takes its pair's edge (a new one appended, in corner
// order, for a pair without), the face goes last in those edges' face lists, and their
// boundary bits follow their face counts. The rest of the mesh is as the rebuild leaves it.
Face* PolygonBatch::appendRingFace(const GrowArray<Vertex*>& ring)
{
    for (Vertex* v : ring) {
        Around& a = around[v];
        if (!a.listed) {
            a.listed = true; // a vertex repeated in the ring joins once
            mesh.vertices.append(v);
        }
    }
    Face* face = new Face();
    for (Vertex* v : ring)
        face->appendVertex(v);
    mesh.faces.append(face);
    const int n = face->corners.count;
    for (int k = 0; k < n; k++) {
        FaceCorner& c = face->corners.data[k];
        Vertex* next = face->corners.data[(k + 1) % n].vertex;
        Edge*& e = pairs[pairOf(c.vertex, next)];
        if (!e) {
            e = new Edge(c.vertex, next);
            mesh.edges.append(e);
        }
        e->faces.append(face);
        c.edge = e;
        around[c.vertex].faces.push_back(face);
    }
    for (FaceCorner& c : face->corners)
        c.edge->setBoundary(c.edge->faces.count <= 1);
    return face;
}

bool PolygonBatch::append(const GrowArray<Vertex*>& list)
{
    mesh.bumpChangeCount();
    if (!polygonRing(list, ring) || someFaceIsSpanned(ring))
        return false;
    Face* face = appendRingFace(ring);
    orientAppendedFace(mesh, face);
    face->computeNormal();
    // Faces without a usable texture frame (points that coincide) were walked past once
    // per polygon in search of one: a batch of many made that walk quadratic.
    while (noFrameBefore < mesh.faces.count && !InnerShape::hasUsableTextureFrame(mesh.faces.data[noFrameBefore]))
        noFrameBefore++;
    GrowArray<Face*> created;
    created.append(face);
    mesh.fillRegionTextureCoordinates(created, noFrameBefore);
    appended = true;
    return true;
}

void PolygonBatch::finish()
{
    if (!appended)
        return;
    appended = false;
    mesh.renumberElements();
    mesh.refresh(true, false, -1);
    mesh.reapplySymmetry();
}

void appendPolygons(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists)
{
    int k = 0;
    while (k < lists.count) {
        const int before = mesh.faces.count;
        mesh.InnerShape::appendPolygon(lists.data[k++]);
        if (mesh.faces.count != before && !mesh.isSymmetryOn())
            break;
    }
    if (k == lists.count)
        return;

    PolygonBatch batch(mesh, lists, k);
    for (; k < lists.count; k++)
        batch.append(lists.data[k]);
    batch.finish();
}
