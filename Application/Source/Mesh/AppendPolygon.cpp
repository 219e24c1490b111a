// Appending one polygon through a list of vertices, old or new.
//
// The face is stitched to the mesh as the edge rebuild would stitch it (a side the mesh
// already has an edge for uses that edge), turned to agree with the faces it touches, and,
// under live symmetry, mirrored. Nothing is added when the list already spans a face of the
// mesh. Only the neighbourhood of the list's vertices is read or written, so the cost follows
// the polygon, not the mesh, but for one pass over the edge and vertex lists' addresses and
// the numbering and normals refresh every edit ends with.

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/InnerShapeNormals.h"
#include "Base/VertexNeighbourhood.h"
#include "Mesh/AppendPolygons.h"

#include <algorithm>

namespace {

// True when some face has every outer-ring corner vertex tagged stamp. Such a face runs
// through the tagged vertices, so only the faces through them are looked at.
bool someFaceIsSpanned(const VertexNeighbourhood& near, int stamp)
{
    for (const Face* f : near.faces) {
        bool spanned = true;
        for (const FaceCorner& c : f->corners) {
            if (c.vertex->tag != stamp) {
                spanned = false;
                break;
            }
        }
        if (spanned)
            return true;
    }
    return false;
}

// The face through ring, appended to the mesh's face list and to created, stitched to the
// mesh as the edge rebuild would stitch it: each corner takes the edge the mesh has for its
// vertex pair, or a new plain edge appended in corner order; the face goes last in those
// edges' face lists and their boundary bits follow their face counts. Ring vertices the mesh
// does not list yet join its vertex list, in ring order. Then it is turned to agree with the
// faces it touches. Only the ring's neighbourhood is read or written.
void appendRingFace(InnerShape& mesh, const GrowArray<Vertex*>& ring, GrowArray<Face*>& created)
{
    VertexNeighbourhood near(mesh, ring);
    // Which ring vertices the mesh lists: a pass over the list's addresses alone.
    GrowArray<char> listed;
    listed.reserve(near.sorted.count);
    for (int i = 0; i < near.sorted.count; i++)
        listed.append(0);
    for (Vertex* v : mesh.vertices) {
        Vertex* const* at = std::lower_bound(near.sorted.begin(), near.sorted.end(), v);
        if (at != near.sorted.end() && *at == v)
            listed.data[at - near.sorted.begin()] = 1;
    }
    for (Vertex* v : ring) {
        const int i = int(std::lower_bound(near.sorted.begin(), near.sorted.end(), v) - near.sorted.begin());
        if (!listed.data[i]) {
            listed.data[i] = 1; // a vertex repeated in the ring joins once
            mesh.vertices.append(v);
        }
    }

    Face* face = new Face();
    created.append(face);
    for (Vertex* v : ring)
        face->appendVertex(v);
    mesh.faces.append(face);
    const int n = face->corners.count;
    for (int k = 0; k < n; k++) {
        FaceCorner& c = face->corners.data[k];
        Vertex* next = face->corners.data[(k + 1) % n].vertex;
        Edge* e = near.edgeJoining(c.vertex, next);
        if (!e) {
            e = new Edge();
            e->end1 = c.vertex;
            e->end2 = next;
            mesh.edges.append(e);
            near.edges.append(e);
        }
        e->faces.append(face);
        c.edge = e;
    }
    for (FaceCorner& c : face->corners)
        c.edge->setBoundary(c.edge->faces.count <= 1);

    orientAppendedFace(mesh, face);
    face->computeNormal();
}

// The mirror ring: the listed vertices' partners, the first first and the rest backwards, so
// the mirror face's normal is the mirror image of the first face's (the partners in list
// order would make a face turned towards the plane where the first one turns away from it).
// A vertex without a partner gets a new vertex at its mirror image, linked to it. True when
// every partner is itself a listed vertex (tagged stamp): the polygon is its own mirror image.
bool collectMirrorRing(InnerShape& mesh, const GrowArray<Vertex*>& list, int stamp, GrowArray<Vertex*>& ring)
{
    const MirrorPlane& plane = mesh.mirrorPlane();
    bool selfMirrored = true;
    for (int k = 0; k < list.count; k++) {
        Vertex* p = list.data[k == 0 ? 0 : list.count - k];
        Vertex* q = p->partner;
        if (!q) {
            q = new Vertex(plane.reflectPoint(*p));
            p->partner = q;
            q->partner = p;
            mesh.vertices.append(q);
        }
        if (q->tag != stamp)
            selfMirrored = false;
        ring.append(q);
    }
    return selfMirrored;
}

} // namespace

bool polygonRing(const GrowArray<Vertex*>& list, GrowArray<Vertex*>& ring)
{
    ring.clear();
    ring.reserve(list.count);
    for (Vertex* v : list) {
        if (!v)
            return false;
        if (ring.count == 0 || ring.last() != v)
            ring.append(v);
    }
    while (ring.count > 1 && ring.last() == ring.data[0])
        ring.count--;
    return ring.count >= 3;
}

void InnerShape::appendPolygon(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    // A polygon needs three corners; a shorter or broken list would leave a degenerate face.
    GrowArray<Vertex*> ring;
    if (!polygonRing(list, ring))
        return;
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : ring)
        v->tag = stamp;
    for (const Face* f : faces)
        if (f->corners.count == 0)
            return; // a face without corners counts as spanned by any list
    if (someFaceIsSpanned(VertexNeighbourhood(*this, ring), stamp))
        return;

    GrowArray<Face*> created;
    appendRingFace(*this, ring, created);

    if (isSymmetryOn()) {
        GrowArray<Vertex*> mirrorRing;
        mirrorRing.reserve(ring.count);
        if (!collectMirrorRing(*this, ring, stamp, mirrorRing))
            appendRingFace(*this, mirrorRing, created);
    }

    fillRegionTextureCoordinates(created);
    // The numbering and the normals as after any edit (the normals, as unifyNormals left
    // them, only once there is more than one face): both passes only write. This mesh's
    // own: a shape's levels no longer match it until its level update, which numbers and
    // refreshes what it changes there.
    InnerShape::renumberElements();
    if (faces.count >= 2)
        InnerShape::refresh(true, false, -1);
    reapplySymmetry();
}
