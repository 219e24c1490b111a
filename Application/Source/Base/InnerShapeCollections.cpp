// Element sets gathered from a mesh: the faces of vertices and edges, the symmetry partners
// of a face set, edge-connected islands, every vertex's face list, and the flat unfolding
// of a face set into texture coordinates.

#include "Base/Face.h"
#include "Base/ElementLists.h"
#include "Base/InnerShape.h"

#include <cmath>

void InnerShape::rebuildVertexFaceLists()
{
    // One block of four a vertex (reserve would take two on the way), or the block it has.
    for (Vertex* v : vertices) {
        PointerArray<Face>& list = v->facesToEdit();
        if (list.room() >= 4)
            list.count = 0;
        else
            list.reserveExactly(4);
    }
    for (Face* f : faces)
        for (const FaceCorner& c : f->corners)
            c.vertex->facesToEdit().append(f);
}

void InnerShape::collectFacesOfVertices(const GrowArray<Vertex*>& list, GrowArray<Face*>& out)
{
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : list)
        v->mark = stamp;
    for (Face* f : faces) {
        for (const FaceCorner& c : f->corners) {
            if (c.vertex->mark == stamp) {
                out.append(f);
                break;
            }
        }
    }
}

void InnerShape::collectFacesOfVertex(const Vertex* vertex, GrowArray<Face*>& out) const
{
    for (Face* f : faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex == vertex)
                out.append(f);
}

void InnerShape::collectFacesOfEdges(const GrowArray<Edge*>& list, GrowArray<Face*>& out)
{
    for (const Edge* e : list)
        for (Face* f : e->faces)
            f->mark = 0;
    for (const Edge* e : list) {
        for (Face* f : e->faces) {
            if (f->mark == 0) {
                f->mark = 1;
                out.append(f);
            }
        }
    }
}

void InnerShape::addSymmetryPartnerFaces(GrowArray<Face*>& list)
{
    appendSymmetryPartners(list);
    // The list ends exactly as long as it is.
    GrowArray<Face*> exact(list);
    list = std::move(exact);
}

void groupFacesIntoIslands(const GrowArray<Face*>& list, GrowArray<GrowArray<Face*>>& islands)
{
    const int listed = getUniqueLargeInt();
    const int done = getUniqueLargeInt();
    const int queued = getUniqueLargeInt();
    for (Face* f : list)
        f->mark = listed;

    GrowArray<Face*> island;
    for (Face* seed : list) {
        if (seed->mark != listed)
            continue;
        island.count = 0;
        island.append(seed);
        // A breadth-first walk over the island list as it grows: every face is expanded once,
        // so one walk reaches the whole island.
        for (int i = 0; i < island.count; i++) {
            Face* f = island.data[i];
            if (f->mark != listed && f->mark != queued)
                continue;
            f->mark = done;
            for (const FaceCorner& c : f->corners) {
                if (!c.edge)
                    continue;
                for (Face* g : c.edge->faces) {
                    if (g != f && g->mark == listed) {
                        g->mark = queued;
                        island.append(g);
                    }
                }
            }
        }
        islands.append(island); // an exact-size copy
    }
}

// ---- Unfolding

namespace {

// The texture coordinates of p, and of each other corner of a ring, continue the direction
// p → q in texture space turned by the corner's angle at p in space, scaled by the ratio of
// texture to space length along p → q.
void unfoldRing(GrowArray<FaceCorner>& ring, int skipP, int skipQ, bool outer, const FaceCorner& p,
                const FaceCorner& q, const Point3D& normal)
{
    const Point3D& pp = *p.vertex;
    Point3D pq = *q.vertex - pp;
    float spaceLength = pq.length();
    if (spaceLength == 0.0f)
        spaceLength = 0.001f;
    const float du = q.u - p.u, dv = q.v - p.v;
    const int n = ring.count;
    // The outer ring is walked from the corner after q round to the one before p.
    const int first = outer ? skipQ + 1 : 0;
    for (int k = 0; k < n; k++) {
        int i = (first + k) % n;
        if (outer && (i == skipP || i == skipQ))
            continue;
        FaceCorner& c = ring.data[i];
        Point3D pc = *c.vertex - pp;
        double angle = std::acos(double(Point3D::dot(pq.normalized(), pc.normalized())));
        if (std::isnan(angle))
            angle = std::acos(0.0); // a right angle
        if (Point3D::dot(Point3D::cross(pq, pc), normal) < 0.0f)
            angle = -angle;
        float scale = pc.length() / spaceLength;
        float cs = float(std::cos(angle)), sn = float(std::sin(angle));
        c.u = p.u + (du * cs - dv * sn) * scale;
        c.v = p.v + (du * sn + dv * cs) * scale;
    }
}

// The texture coordinates of v's corner in g (outer ring, else a hole ring); false when g
// does not hold v.
bool cornerCoordinates(const Face* g, const Vertex* v, float& u, float& vv)
{
    int i = g->vertexIndex(v);
    if (i >= 0) {
        u = g->corners.data[i].u;
        vv = g->corners.data[i].v;
        return true;
    }
    for (const Face& hole : g->holes) {
        int k = hole.vertexIndex(v);
        if (k >= 0) {
            u = hole.corners.data[k].u;
            vv = hole.corners.data[k].v;
            return true;
        }
    }
    return false;
}

// Lays one face out from its entry edge (or from scratch) and marks it 2. False for a face
// with fewer than three corners, which is left as it is.
bool unfoldOneFace(Face* f, Edge* entry)
{
    const int n = f->corners.count;
    if (n < 3)
        return false;
    for (int i = 0; i < n; i++)
        f->corners.data[i].vertex->mark = i;

    int p = 0, q = 1;
    bool fromEntry = entry && f->edgeIndex(entry) >= 0;
    if (!fromEntry) {
        FaceCorner& c0 = f->corners.data[0];
        FaceCorner& c1 = f->corners.data[1];
        c0.u = 0.0f;
        c0.v = 1.0f;
        c1.u = 0.0f;
        c1.v = 0.0f;
    } else {
        p = entry->end1->mark;
        q = entry->end2->mark;
        FaceCorner& cp = f->corners.data[p];
        FaceCorner& cq = f->corners.data[q];
        if (cp.u == 0.0f && cp.v == 0.0f && cq.u == 0.0f && cq.v == 0.0f) {
            cp.u = 0.0f;
            cp.v = 1.0f;
            cq.u = 0.0f;
            cq.v = 0.0f;
        }
        if (p == (q + 1) % n) {
            int t = p;
            p = q;
            q = t;
        }
        Face* other = f->neighbourAcross(entry);
        if (other) {
            for (int k : {p, q}) {
                FaceCorner& c = f->corners.data[k];
                // Corner fields are packed: the coordinates pass through locals.
                float u = c.u, v = c.v;
                cornerCoordinates(other, c.vertex, u, v);
                c.u = u;
                c.v = v;
            }
        }
    }
    const FaceCorner cp = f->corners.data[p];
    const FaceCorner cq = f->corners.data[q];
    unfoldRing(f->corners, p, q, true, cp, cq, f->normal);
    for (Face& hole : f->holes)
        unfoldRing(hole.corners, -1, -1, false, cp, cq, f->normal);
    f->mark = 2;
    return true;
}

struct UnfoldFrame {
    Face* face;
    int ring;
    int corner;
};

} // namespace

void InnerShape::unfoldFace(Face* face, Edge* entryEdge)
{
    if (!face || !unfoldOneFace(face, entryEdge))
        return;
    // Depth first over the faces still marked 1, on an explicit stack: a large connected
    // region must not be limited by the call stack.
    GrowArray<UnfoldFrame> stack;
    stack.append(UnfoldFrame{face, 0, 0});
    while (stack.count > 0) {
        UnfoldFrame& top = stack.last();
        Face* f = top.face;
        if (top.ring > f->holes.count) {
            stack.count--;
            continue;
        }
        const GrowArray<FaceCorner>& ring = top.ring == 0 ? f->corners : f->holes.data[top.ring - 1].corners;
        if (top.corner >= ring.count) {
            top.ring++;
            top.corner = 0;
            continue;
        }
        Edge* e = ring.data[top.corner++].edge;
        if (!e)
            continue;
        Face* next = nullptr;
        for (Face* g : e->faces) {
            if (g != f && g->mark == 1) {
                next = g;
                break;
            }
        }
        if (next && unfoldOneFace(next, e))
            stack.append(UnfoldFrame{next, 0, 0}); // top is not used after this
    }
}

void InnerShape::unfoldFaces(const GrowArray<Face*>& list)
{
    markListedElements(faces, list);
    for (Face* f : faces)
        if (f->mark == 1)
            unfoldFace(f, nullptr);
}
