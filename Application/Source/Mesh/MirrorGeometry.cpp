// Mirroring a mesh across a world coordinate plane through the origin: the half on the
// chosen side stays, the other half goes, the kept half is copied mirrored, vertices on the
// plane are shared by both halves and faces that straddled the plane are closed across it.
//
// A straddling ring (x: dropped corners, A on the plane, B C kept, ' the mirror images):
//
//      x---A---B---C---x        becomes the ring  A B C C' B'   (A is its own image)
//
// Every run of corners that are not dropped gives one such ring: the run, then its images
// backwards, a corner equal to the one before it (or, cyclically, after it) left out.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cmath>
#include <initializer_list>
#include <unordered_set>
#include <utility>

namespace {

// Vertex marks during the operation.
enum MirrorClass { OnPlane = 0, Kept = 1, Dropped = 2, Image = 3 };

// What a ring holds, by corner classes.
struct RingMix {
    int kept = 0;
    int dropped = 0;
};

RingMix mixOf(const GrowArray<FaceCorner>& ring)
{
    RingMix mix;
    for (const FaceCorner& c : ring) {
        if (c.vertex->mark == Kept)
            mix.kept++;
        else if (c.vertex->mark == Dropped)
            mix.dropped++;
    }
    return mix;
}

// A vertex's image: its mirrored copy when kept, itself on the plane (the partner links
// are set up that way before any ring is built).
Vertex* imageOf(const Vertex* v) { return v->partner; }

bool isOldAndStays(const Vertex* v) { return v->mark == OnPlane || v->mark == Kept; }

Edge* newEdge(Vertex* a, Vertex* b, GrowArray<Edge*>& made)
{
    Edge* e = new Edge(a, b);
    made.append(e);
    return e;
}

// The made edges the edge rebuild left out of the kept list, each once: nothing else holds
// them.
void recycleDroppedEdges(const GrowArray<Edge*>& made, const GrowArray<Edge*>& kept)
{
    std::unordered_set<const Edge*> stays(kept.begin(), kept.end());
    for (Edge* e : made)
        if (stays.insert(e).second)
            e->recycle();
}

// Gives every corner of the ring a new edge to the next corner's vertex.
void giveRingNewEdges(GrowArray<FaceCorner>& ring, GrowArray<Edge*>& made)
{
    for (int k = 0; k < ring.count; k++)
        ring.data[k].edge = newEdge(ring.data[k].vertex, ring.data[(k + 1) % ring.count].vertex, made);
}

// The mirror copy of a ring: corners in reverse order, so the copy faces away from the
// plane as its source does, each with its source corner's texture coordinates and a new
// edge that is creased where the source edge it mirrors is.
void mirrorRing(const GrowArray<FaceCorner>& ring, GrowArray<FaceCorner>& copy, GrowArray<Edge*>& made)
{
    const int n = ring.count;
    copy.reserve(n);
    for (int k = n - 1; k >= 0; k--) {
        const FaceCorner& source = ring.data[k];
        const FaceCorner& previous = ring.data[(k + n - 1) % n];
        FaceCorner c;
        c.vertex = imageOf(source.vertex);
        c.edge = newEdge(c.vertex, imageOf(previous.vertex), made);
        c.edge->setCreased(previous.edge && previous.edge->isCreased());
        c.u = source.u;
        c.v = source.v;
        c.w = source.w;
        copy.append(c);
    }
}

// The closed rings of a straddling ring, one per run of two or more corners that are not
// dropped (a run parts where it goes along the plane). A run with no kept corner lies along
// the plane and encloses nothing; it, and any ring left with fewer than three corners, is not
// made: such a face (two corners, or a ring that runs out and back over the same edges) would
// break drawing, export and the edge structure.
void closeStraddlingRing(const GrowArray<FaceCorner>& ring, GrowArray<GrowArray<FaceCorner>>& closed,
                         GrowArray<Edge*>& made)
{
    const int n = ring.count;
    int lastDropped = -1;
    for (int k = 0; k < n; k++)
        if (ring.data[k].vertex->mark == Dropped)
            lastDropped = k;
    if (lastDropped < 0)
        return;

    GrowArray<Vertex*> run;
    bool runHasKept = false;
    auto closeRun = [&]() {
        if (run.count >= 2 && runHasKept) {
            GrowArray<Vertex*> loop;
            for (Vertex* v : run)
                loop.append(v);
            for (int i = run.count - 1; i >= 0; i--) {
                Vertex* image = imageOf(run.data[i]);
                if (image != loop.last())
                    loop.append(image);
            }
            GrowArray<FaceCorner> corners;
            for (int i = 0; i < loop.count; i++) {
                if (loop.data[i] == loop.data[(i + 1) % loop.count])
                    continue;
                FaceCorner c;
                c.vertex = loop.data[i];
                corners.append(c);
            }
            if (corners.count >= 3) {
                giveRingNewEdges(corners, made);
                closed.append(std::move(corners));
            }
        }
        run.count = 0;
        runHasKept = false;
    };
    for (int j = 1; j <= n; j++) {
        Vertex* v = ring.data[(lastDropped + j) % n].vertex;
        if (v->mark == Dropped) {
            closeRun();
        } else {
            // An edge along the plane inside a run: closed as one ring the run would go
            // out along it and back, one face holding the edge twice. The run parts there.
            //   k0 p1 p2 k3  ->  k0 p1 k0'  and  p2 k3 k3'   (p1-p2 on the plane goes)
            if (v->mark == OnPlane && run.count > 0 && run.last()->mark == OnPlane)
                closeRun();
            run.append(v);
            runHasKept = runHasKept || v->mark == Kept;
        }
    }
    closeRun();
}

Face* newFaceWithRing(GrowArray<FaceCorner>&& ring, Material* material)
{
    Face* f = new Face();
    f->corners = std::move(ring);
    f->material = material;
    return f;
}

} // namespace

void InnerShape::mirrorGeometry(int axis, float tolerance)
{
    bumpChangeCount();
    const int k = ((axis % 3) + 3) % 3;
    const bool keepPositive = ((axis % 6) + 6) % 6 < 3;
    const float t = maxOf(tolerance, 1e-6f);

    Point3D planePoint(mirror.point);
    Point3D planeNormal(0.0f, 0.0f, 0.0f);
    (k == 0 ? planePoint.x : k == 1 ? planePoint.y : planePoint.z) = 0.0f;
    (k == 0 ? planeNormal.x : k == 1 ? planeNormal.y : planeNormal.z) = 1.0f;
    mirror.set(planePoint, planeNormal);

    // Classes and images. A coordinate that is no number counts as kept: nothing the user
    // made disappears because of it.
    GrowArray<Vertex*> copies;
    for (Vertex* v : vertices) {
        const float along = k == 0 ? v->x : k == 1 ? v->y : v->z;
        const float c = keepPositive ? along : -along;
        if (std::fabs(c) <= t) {
            v->mark = OnPlane;
            v->partner = v;
        } else if (c < -t) {
            v->mark = Dropped;
        } else {
            v->mark = Kept;
            Vertex* copy = new Vertex(*v);
            copy->mark = MirrorClass::Image;
            copy->partner = v;
            v->partner = copy;
            copies.append(copy);
        }
    }
    scalePoints(copies, k == 0 ? -1.0f : 1.0f, k == 1 ? -1.0f : 1.0f, k == 2 ? -1.0f : 1.0f);

    // Wire edges: a kept-kept or kept-on-plane edge gets a mirrored twin; a kept-dropped one
    // swings its dropped end over to the kept end's image.
    GrowArray<Edge*> wireCopies;
    for (Edge* e : edges) {
        if (e->faces.count != 0)
            continue;
        Vertex* a = e->end1;
        Vertex* b = e->end2;
        if (a->mark != Kept) {
            std::swap(a, b);
            if (a->mark != Kept)
                continue;
        }
        if (b->mark == Kept || b->mark == OnPlane)
            newEdge(imageOf(a), imageOf(b), wireCopies);
        else if (b->mark == Dropped)
            e->replaceEnd(b, imageOf(a));
    }

    // Faces, each followed by what it makes; hole rings go to the face made last for it.
    PointerArray<Face> newFaces;
    newFaces.reserve(faces.count * 2);
    GrowArray<Edge*> copyEdges;
    GrowArray<Edge*> closingEdges;
    GrowArray<GrowArray<FaceCorner>> closed;
    for (Face* f : faces) {
        const RingMix outer = mixOf(f->corners);
        Face* made = nullptr;
        const bool keepsFace = outer.dropped == 0;
        if (keepsFace) {
            newFaces.append(f);
            if (outer.kept > 0) {
                GrowArray<FaceCorner> copy;
                mirrorRing(f->corners, copy, copyEdges);
                made = newFaceWithRing(std::move(copy), f->material);
                newFaces.append(made);
            }
        } else if (outer.kept > 0) {
            closed.count = 0;
            closeStraddlingRing(f->corners, closed, closingEdges);
            for (GrowArray<FaceCorner>& ring : closed) {
                made = newFaceWithRing(std::move(ring), f->material);
                newFaces.append(made);
            }
        }

        for (int h = 0; h < f->holes.count; h++) {
            const GrowArray<FaceCorner>& ring = f->holes.data[h].corners;
            const RingMix mix = mixOf(ring);
            if (mix.kept > 0 && mix.dropped == 0) {
                if (made) {
                    Face hole;
                    mirrorRing(ring, hole.corners, copyEdges);
                    made->holes.append(std::move(hole));
                }
            } else if (mix.kept > 0) {
                if (made) {
                    closed.count = 0;
                    closeStraddlingRing(ring, closed, closingEdges);
                    for (GrowArray<FaceCorner>& closedRing : closed) {
                        Face hole;
                        hole.corners = std::move(closedRing);
                        made->holes.append(std::move(hole));
                    }
                }
            }
        }
        // A kept face cannot keep a hole ring through removed vertices (only a face far
        // from flat has one).
        if (keepsFace) {
            f->holes.compact([](const Face& hole) { return mixOf(hole.corners).dropped == 0; });
        }
    }
    faces = std::move(newFaces);

    // Edges: the old ones that stay (and the closing rings' edges between old vertices),
    // before every other new edge, so the rebuild keeps the old edge of a pair. An old edge
    // that had faces is stamped: should no face use it afterwards it is a leftover of a
    // removed face, not a wire edge.
    const int hadFaces = getUniqueLargeInt();
    PointerArray<Edge> newEdges;
    newEdges.reserve(edges.count + wireCopies.count + copyEdges.count + closingEdges.count);
    for (Edge* e : edges) {
        const bool staysOld = isOldAndStays(e->end1) && isOldAndStays(e->end2);
        const bool keptWire = e->faces.count == 0 && (e->end1->mark == Kept || e->end2->mark == Kept);
        if (!staysOld && !keptWire)
            continue;
        if (e->faces.count > 0)
            e->mark = hadFaces;
        newEdges.append(e);
    }
    for (Edge* e : closingEdges)
        if (isOldAndStays(e->end1) && isOldAndStays(e->end2))
            newEdges.append(e);
    for (Edge* e : wireCopies)
        newEdges.append(e);
    for (Edge* e : copyEdges)
        newEdges.append(e);
    edges = std::move(newEdges);
    // Every edge made here, listed or not: a closing edge to an image is held by its corner
    // alone, and the rebuild drops it where a mirrored edge already joins the pair.
    GrowArray<Edge*> made;
    made.reserve(closingEdges.count + wireCopies.count + copyEdges.count);
    for (const GrowArray<Edge*>* list : {&closingEdges, &wireCopies, &copyEdges})
        for (Edge* e : *list)
            made.append(e);

    vertices.compact([](Vertex* v) { return v->mark != Dropped; });
    for (Vertex* c : copies)
        vertices.append(c);

    // Two old edges may join one pair (Break leaves a slit so); the one the rebuild drops
    // leaves the mesh unrecycled like every old element taken out here, for the undo record
    // that holds it. Only the surplus edges made here go back to the pool.
    rebuildEdges(false);
    recycleDroppedEdges(made, edges);
    // A ring closed across the plane can run out to a vertex and straight back where its
    // kept vertices meet on-plane ones; the spike goes, or the face would hold one edge
    // twice, which no subdivision level can.
    for (Face* f : faces)
        removeDanglingCorners(f);
    edges.compact([hadFaces](Edge* e) { return e->mark != hadFaces || e->faces.count > 0; });
    renumberElements();
}
