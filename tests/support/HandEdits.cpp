/*
 * Rewires rings, edge face lists and mesh lists directly. The spin and dissolve edits first test
 * their edge, then read every vertex and edge they need out of the two old rings, and only then
 * rewrite those rings, since the rewrite empties them. setRing changes a face's side of the link
 * and the callers change the edges' side, so both must be done before the mesh is consistent. Each
 * edit bumps the change count before it touches the mesh.
 */
#include "support/HandEdits.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// Visits the outer ring and then each hole ring. A hole is itself a Face, but owner is the outer
// face each time, because that is the one the edges of a hole ring list.
void forEachRing(Face* face, void (*visit)(Face* owner, GrowArray<FaceCorner>& ring, void* data), void* data)
{
    visit(face, face->corners, data);
    for (Face& hole : face->holes)
        visit(face, hole.corners, data);
}

// Corner k of a quad, counted from the corner whose edge is edge.
Vertex* cornerFrom(const Face* quad, int start, int k) { return quad->corners[(start + k) % 4].vertex; }
// Edge k joins vertex k to vertex k + 1 in the same counting, so k = 0 gives the shared edge
// itself. The index wraps: start 3 and k 2 read corner 1.
Edge* edgeFrom(const Face* quad, int start, int k) { return quad->corners[(start + k) % 4].edge; }

bool isSharedByTwoQuads(const Edge* edge)
{
    if (edge->faces.count != 2)
        return false;
    for (const Face* f : edge->faces)
        if (f->corners.count != 4 || f->holes.count != 0 || f->edgeIndex(edge) < 0)
            return false;
    // A quad that uses the edge twice can fill both entries; there is then no second face to work
    // with.
    return edge->faces[0] != edge->faces[1];
}

// Pairs the lists by position: edge i must join vertex i to the next one, the last edge closing
// the ring. There must be at least as many edges as vertices.
void setRing(Face* face, std::initializer_list<Vertex*> vertices, std::initializer_list<Edge*> edges)
{
    face->corners.clear();
    auto e = edges.begin();
    for (Vertex* v : vertices)
        face->appendCorner(v, *e++);
    face->computeNormal();
}

// Swaps the entry in place, so the number of faces stays the same and the boundary bit remains
// right.
void replaceFaceOfEdge(Edge* edge, Face* from, Face* to)
{
    for (Face*& f : edge->faces)
        if (f == from)
            f = to;
}

} // namespace

void deleteFaceByHand(InnerShape& mesh, Face* face)
{
    mesh.bumpChangeCount();
    mesh.faces.remove(face);
    forEachRing(
        face,
        [](Face* owner, GrowArray<FaceCorner>& ring, void*) {
            for (FaceCorner& c : ring)
                if (c.edge) {
                    c.edge->faces.remove(owner);
                    c.edge->setBoundary(c.edge->faces.count <= 1);
                }
        },
        nullptr);
    // Edges go first, because the vertex marks below are taken from the edges that remain. Wire
    // edges that were already in the mesh go too.
    mesh.edges.compact([](Edge* e) { return e->faces.count > 0; });
    // Overwrites the mark of every vertex in the mesh; a vertex that no remaining edge touches
    // keeps 0 and is dropped.
    for (Vertex* v : mesh.vertices)
        v->mark = 0;
    for (Edge* e : mesh.edges)
        e->end1->mark = e->end2->mark = 1;
    mesh.vertices.compact([](Vertex* v) { return v->mark == 1; });
}

bool spinEdgeByHand(InnerShape& mesh, Edge* edge)
{
    if (!isSharedByTwoQuads(edge))
        return false;
    mesh.bumpChangeCount();
    Face* f1 = edge->faces[0];
    Face* f2 = edge->faces[1];
    // f1 = [a b p q] and f2 = [b a r s], each counted from its corner whose edge is edge.
    int i1 = f1->edgeIndex(edge), i2 = f2->edgeIndex(edge);
    Vertex *a = cornerFrom(f1, i1, 0), *b = cornerFrom(f1, i1, 1), *p = cornerFrom(f1, i1, 2),
           *q = cornerFrom(f1, i1, 3);
    Vertex *r = cornerFrom(f2, i2, 2), *s = cornerFrom(f2, i2, 3);
    Edge *bp = edgeFrom(f1, i1, 1), *pq = edgeFrom(f1, i1, 2), *qa = edgeFrom(f1, i1, 3);
    Edge *ar = edgeFrom(f2, i2, 1), *rs = edgeFrom(f2, i2, 2), *sb = edgeFrom(f2, i2, 3);
    edge->end1 = r;
    edge->end2 = p;
    setRing(f1, {p, q, a, r}, {pq, qa, ar, edge});
    setRing(f2, {r, s, b, p}, {rs, sb, bp, edge});
    // Only these two edges change sides: a-r moves to f1 and b-p to f2. The spun edge still lists
    // both faces, and the other four stay with their quad.
    replaceFaceOfEdge(ar, f2, f1);
    replaceFaceOfEdge(bp, f1, f2);
    return true;
}

bool dissolveEdgeByHand(InnerShape& mesh, Edge* edge)
{
    if (!isSharedByTwoQuads(edge))
        return false;
    mesh.bumpChangeCount();
    Face* f1 = edge->faces[0];
    Face* f2 = edge->faces[1];
    int i1 = f1->edgeIndex(edge), i2 = f2->edgeIndex(edge);
    Vertex *a = cornerFrom(f1, i1, 0), *b = cornerFrom(f1, i1, 1), *p = cornerFrom(f1, i1, 2),
           *q = cornerFrom(f1, i1, 3);
    Vertex *r = cornerFrom(f2, i2, 2), *s = cornerFrom(f2, i2, 3);
    Edge *bp = edgeFrom(f1, i1, 1), *pq = edgeFrom(f1, i1, 2), *qa = edgeFrom(f1, i1, 3);
    Edge *ar = edgeFrom(f2, i2, 1), *rs = edgeFrom(f2, i2, 2), *sb = edgeFrom(f2, i2, 3);
    // Starts at b and goes round f1 to a, then on through f2's far side back to b, which leaves
    // out a-b.
    setRing(f1, {b, p, q, a, r, s}, {bp, pq, qa, ar, rs, sb});
    for (Edge* e : {ar, rs, sb})
        replaceFaceOfEdge(e, f2, f1);
    mesh.faces.remove(f2);
    mesh.edges.remove(edge);
    return true;
}

Face* attachQuadByHand(InnerShape& mesh, Edge* edge, float dx, float dy, float dz)
{
    if (edge->faces.count != 1)
        return nullptr;
    Face* face = edge->faces[0];
    int k = face->edgeIndex(edge);
    if (k < 0)
        return nullptr;
    mesh.bumpChangeCount();
    // The face runs u -> w along the edge; the new quad runs w -> u.
    Vertex* u = face->corners[k].vertex;
    // The modulo matters when the edge is the ring's last one: in a quad, k = 3 takes w from
    // corner 0.
    Vertex* w = face->corners[(k + 1) % face->corners.count].vertex;
    Vertex* u2 = new Vertex(u->x + dx, u->y + dy, u->z + dz);
    Vertex* w2 = new Vertex(w->x + dx, w->y + dy, w->z + dz);
    mesh.vertices.append(u2);
    mesh.vertices.append(w2);
    Edge* uu = new Edge(u, u2);
    Edge* uw = new Edge(u2, w2);
    Edge* ww = new Edge(w2, w);
    Face* quad = new Face;
    setRing(quad, {w, u, u2, w2}, {edge, uu, uw, ww});
    for (Edge* e : {uu, uw, ww}) {
        e->addFace(quad);
        e->setBoundary(true);
        mesh.edges.append(e);
    }
    edge->addFace(quad);
    edge->setBoundary(false);
    mesh.faces.append(quad);
    return quad;
}
