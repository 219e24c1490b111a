// Appending one polygon through a list of vertices, old or new.
//
// The face is stitched to the mesh by the edge rebuild (a side the mesh already has an edge
// for uses that edge), turned to agree with the faces it touches, and, under live symmetry,
// mirrored. Nothing is added when the list already spans a face of the mesh.

#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// True when some face has every outer-ring corner vertex marked 1. A face without corners
// counts as spanned by any list.
bool someFaceIsSpanned(const InnerShape& mesh)
{
    for (const Face* f : mesh.faces) {
        bool spanned = true;
        for (const FaceCorner& c : f->corners) {
            if (c.vertex->mark != 1) {
                spanned = false;
                break;
            }
        }
        if (spanned)
            return true;
    }
    return false;
}

// The face through ring, appended to the mesh's face list and to created. Ring vertices the
// mesh does not list yet join its vertex list, in ring order.
void appendRingFace(InnerShape& mesh, const GrowArray<Vertex*>& ring, GrowArray<Face*>& created)
{
    for (Vertex* v : ring)
        v->mark = 0;
    for (Vertex* v : mesh.vertices)
        v->mark = 1;
    for (Vertex* v : ring) {
        if (v->mark == 0) {
            v->mark = 1; // a vertex repeated in the ring joins once
            mesh.vertices.append(v);
        }
    }

    Face* face = new Face();
    created.append(face);
    // The corners start without edges: the rebuild gives each the edge the mesh already has
    // for its vertex pair, or a new plain edge appended in corner order, so no edge is made
    // only to be dropped again as a duplicate.
    for (Vertex* v : ring)
        face->appendVertex(v);
    mesh.faces.append(face);
    mesh.rebuildEdges(false);

    GrowArray<Face*> single;
    single.append(face);
    mesh.unifyNormals(single);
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

void InnerShape::appendPolygon(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    // A polygon needs three corners; a shorter or broken list would leave a degenerate face.
    if (list.count < 3)
        return;
    for (const Vertex* v : list)
        if (!v)
            return;
    const int stamp = getUniqueLargeInt();

    fillVertexMarks(-1);
    for (Vertex* v : list)
        v->mark = 1;
    if (someFaceIsSpanned(*this))
        return;

    GrowArray<Face*> created;
    for (Vertex* v : list)
        v->tag = stamp;
    appendRingFace(*this, list, created);

    if (isSymmetryOn()) {
        GrowArray<Vertex*> mirrorRing;
        mirrorRing.reserve(list.count);
        if (!collectMirrorRing(*this, list, stamp, mirrorRing))
            appendRingFace(*this, mirrorRing, created);
    }

    fillRegionTextureCoordinates(created);
    reapplySymmetry();
}
