// Vertex bevel: each bevelled vertex becomes one copy on every edge that meets it, every face
// round it gets a cut between two copies, and a cap polygon fills the hole. The copies start
// on the old position; the frame's value slides each along its own edge.
//
//   before:   a ---- V ---- b        after:   a ---- ka  kb ---- b
//                    |                              \   /
//                    c                          cap  kc
//                                                    |
//                                                    c
//
// Vertex marks: the one's complement of the list position, the position itself on a bevelled
// vertex; every copy carries its vertex's mark, so the end of an edge that carries V's mark is
// V's copy on that edge.

#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// The vertex's end of the edge: the end carrying mark.
Vertex* endWithMark(const Edge* e, int mark) { return e->end1->mark == mark ? e->end1 : e->end2; }

// True when the faces round the vertex (through its edges) form one fan a walk can follow:
// no edge has more than two faces, each face meets the vertex on exactly two of its edges,
// the faces hang together across two-face edges, and there are no or two border edges.
bool formsOneFan(const PointerArray<Edge>& around)
{
    PointerArray<Face> fan;
    int border = 0;
    for (const Edge* e : around) {
        if (e->faces.count > 2)
            return false;
        if (e->faces.count == 1)
            border++;
        for (Face* f : e->faces)
            if (!fan.contains(f))
                fan.append(f);
    }
    if (fan.isEmpty() || (border != 0 && border != 2))
        return false;
    for (const Face* f : fan) {
        int uses = 0;
        for (const Edge* e : around)
            for (const Face* g : e->faces)
                if (g == f)
                    uses++;
        if (uses != 2)
            return false;
    }
    // Connected across two-face edges: grow from the first face.
    PointerArray<Face> reached;
    reached.append(fan.data[0]);
    for (int i = 0; i < reached.count; i++) {
        for (const Edge* e : around) {
            if (e->faces.count != 2)
                continue;
            Face* a = e->faces.data[0];
            Face* b = e->faces.data[1];
            if (a == reached.data[i] && !reached.contains(b))
                reached.append(b);
            else if (b == reached.data[i] && !reached.contains(a))
                reached.append(a);
        }
    }
    return reached.count == fan.count;
}

// Inserts the cut from k to s into face in place of vertex (outer ring first, then the first
// hole ring holding it). The corner that held the vertex keeps its edge: when that edge is
// next, the cut runs k, s along the ring, otherwise s, k. False when the face no longer holds
// the vertex (a border fan walked back).
bool insertCut(Face* face, Vertex* vertex, Edge* next, Vertex* k, Vertex* s, Edge* cut)
{
    GrowArray<FaceCorner>* ring = &face->corners;
    int at = face->vertexIndex(vertex);
    if (at < 0) {
        int h = face->holeIndexOfVertex(vertex);
        if (h < 0)
            return false;
        ring = &face->holes.data[h].corners;
        for (int i = 0; i < ring->count && at < 0; i++)
            if (ring->data[i].vertex == vertex)
                at = i;
    }
    ring->append(FaceCorner());
    for (int i = ring->count - 1; i > at; i--)
        ring->data[i] = ring->data[i - 1];
    FaceCorner& added = ring->data[at];
    FaceCorner& held = ring->data[at + 1];
    added = FaceCorner();
    added.edge = cut;
    const bool kFirst = held.edge == next;
    added.vertex = kFirst ? k : s;
    held.vertex = kFirst ? s : k;
    return true;
}

bool isHiddenOrLocked(const Edge* e) { return e->isHidden() || (e->flags2 & GeomLocked); }

} // namespace

bool InnerShape::bevelVertices(const GrowArray<Vertex*>& list, EditFrame* frame)
{
    bumpChangeCount();
    GrowArray<Vertex*> chosen(list);
    if (isSymmetryOn())
        addSymmetryPartners(chosen);

    // Phase 1: which vertices are bevelled.
    VertexEdgeTables tables;
    buildVertexEdgeTables(tables);
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = ~i;
    for (Vertex* v : chosen) {
        if (!v || v->mark >= 0 || ~v->mark >= vertices.count || vertices.data[~v->mark] != v)
            continue;
        const PointerArray<Edge>& around = tables.data[~v->mark];
        // Two edges or fewer leave nothing to cut; a vertex whose faces are not one fan has
        // no single cap to make.
        if (around.count > 2 && formsOneFan(around))
            v->mark = ~v->mark;
    }
    PointerArray<Vertex> bevelled;
    for (Vertex* v : vertices)
        if (v->mark >= 0)
            bevelled.append(v);

    // Phase 2: a copy of the vertex at every edge end, sliding along that edge.
    PointerArray<Vertex> copies;
    GrowArray<Point3D> directions;
    for (Vertex* v : bevelled) {
        for (Edge* q : tables.data[v->mark]) {
            Vertex* c = new Vertex(*v);
            c->mark = v->mark;
            copies.append(c);
            vertices.append(c);
            q->replaceEnd(v, c);
            Vertex* other = q->end1 == c ? q->end2 : q->end1;
            directions.append(Point3D::normalized(*other - *c));
        }
    }

    // Phase 3: walk the fan round every bevelled vertex, cutting each face's corner off.
    PointerArray<Face> caps;
    for (Vertex* v : bevelled) {
        // A mark of this walk's own: two bevelled border vertices share a border edge, and
        // the first walk's mark on it must not keep the second from taking it.
        const int visited = getUniqueLargeInt();
        const PointerArray<Edge>& around = tables.data[v->mark];
        for (Edge* e : around)
            e->setSelected(false);
        // A border fan is walked from a border edge, so the walk passes each face once and
        // ends on the other border edge.
        Edge* current = nullptr;
        for (Edge* e : around)
            if (!current && e->faces.count == 1)
                current = e;
        for (Edge* e : around)
            if (!current && e->faces.count > 0)
                current = e;
        Face* face = current->faces.data[0];
        PointerArray<Vertex> ring;
        for (int step = 0; step < around.count; step++) {
            current->mark = visited;
            if (!isHiddenOrLocked(current))
                current->setSelected(true);
            Vertex* k = endWithMark(current, v->mark);

            Edge* next = nullptr;
            Face* nextFace = nullptr;
            for (Edge* e : around) {
                if (e != current && e->faces.count == 2 && (e->faces.data[0] == face || e->faces.data[1] == face)) {
                    next = e;
                    nextFace = e->faces.data[0] == face ? e->faces.data[1] : e->faces.data[0];
                    break;
                }
            }
            if (!next) {
                for (Edge* e : around) {
                    if (e->mark != visited && e->faces.count == 1) {
                        next = e;
                        nextFace = e->faces.data[0];
                        break;
                    }
                }
            }
            if (!ring.contains(k))
                ring.append(k);
            if (!next)
                continue;
            Vertex* s = endWithMark(next, v->mark);
            // Where the face no longer holds the vertex (the walk back along a border fan) the
            // cut exists already, so no edge is made for it.
            if (face->vertexIndex(v) >= 0 || face->holeIndexOfVertex(v) >= 0) {
                Edge* cut = new Edge(k, s);
                edges.append(cut);
                insertCut(face, v, next, k, s, cut);
            }
            current = next;
            face = nextFace;
        }
        if (ring.count >= 3) {
            // The cap's sides are the cuts already made (and, on a border, one new side): the
            // edge rebuild gives its corners those edges.
            Face* cap = new Face();
            for (Vertex* k : ring)
                cap->appendVertex(k);
            faces.append(cap);
            caps.append(cap);
        }
    }

    // Phase 4: the bevelled vertices leave; edges, texture coordinates and orientation.
    for (Vertex* v : vertices)
        v->mark = 0;
    for (Vertex* v : bevelled)
        v->mark = 1;
    vertices.compact([](Vertex* v) { return v->mark == 0; });
    for (Vertex* c : copies)
        c->mark = 2;
    PointerArray<Face> region;
    for (Face* f : faces) {
        for (const FaceCorner& c : f->corners) {
            if (c.vertex->mark == 2) {
                region.append(f);
                break;
            }
        }
    }
    rebuildEdges(false);
    fillRegionTextureCoordinates(region);
    unifyNormals(caps);
    rebuildLevels();
    // Without a frame the bevel stays at zero width.
    if (frame) {
        for (int i = 0; i < copies.count; i++)
            frame->addMovingPoint(copies.data[i], directions.data[i]);
        frame->setValue(0.01f); // copies apart while normals and symmetry are worked out
    }
    refresh(true, false, -1);
    reapplySymmetry();
    if (frame)
        frame->setValue(0.0f);
    for (Vertex* c : copies)
        c->setChanged(true);
    return true;
}
