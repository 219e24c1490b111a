// Bevelling edges: every listed edge becomes a strip face between two copies of itself,
// built at zero width. Each end vertex V splits into one copy per unbevelled edge (sliding
// along that edge) and one per face that V holds between two bevelled edges (moving along
// that corner's bisector); where three or more of those copies go round V they close a
// corner polygon.
//
//      before                      after (one edge E bevelled between two quads)
//   a ---- V ---- b             a ---- v1 ---- b          v1, v2: copies of V sliding
//   |      |      |             |      |strip|  |          along a-V and b-V; the strip
//   |  F1  E  F2  |             |  F1  |     |F2 |          quad runs between the two
//   |      |      |             |      |     |   |          replacement edges of E
//   c ---- W ---- d             c ---- w1 -- w2 - d
//
// The topology is built first with every new vertex on its original; the frame's value then
// moves the copies, so the dragged amount is the bevel's distance from the old edges.
#include "Shapes/Shape.h"

#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/InnerShapeNormals.h"

#include <cmath>
#include <cstdint>

namespace {

// The largest bisector weight: the single-precision value just below 1000.
constexpr float bisectorWeightCap = 999.99994f;

// A ring of a face (the outer ring or one hole ring) and a corner position in it.
struct RingCorner {
    GrowArray<FaceCorner>* ring = nullptr;
    int corner = -1;
    bool hole = false;
};

bool findEdgeCorner(Face* face, const Edge* edge, RingCorner& out)
{
    int i = face->edgeIndex(edge);
    if (i >= 0) {
        out = RingCorner{&face->corners, i, false};
        return true;
    }
    const int h = face->holeIndexOfEdge(edge);
    if (h < 0)
        return false;
    GrowArray<FaceCorner>& ring = face->holes.data[h].corners;
    for (int k = 0; k < ring.count; k++)
        if (ring.data[k].edge == edge) {
            out = RingCorner{&ring, k, true};
            return true;
        }
    return false;
}

bool findVertexCorner(Face* face, const Vertex* vertex, RingCorner& out)
{
    int i = face->vertexIndex(vertex);
    if (i >= 0) {
        out = RingCorner{&face->corners, i, false};
        return true;
    }
    const int h = face->holeIndexOfVertex(vertex);
    if (h < 0)
        return false;
    GrowArray<FaceCorner>& ring = face->holes.data[h].corners;
    for (int k = 0; k < ring.count; k++)
        if (ring.data[k].vertex == vertex) {
            out = RingCorner{&ring, k, true};
            return true;
        }
    return false;
}

// The end of the edge whose mark is m; null when neither end has it.
Vertex* endWithMark(const Edge* edge, int m)
{
    if (!edge)
        return nullptr;
    if (edge->end1->mark == m)
        return edge->end1;
    if (edge->end2->mark == m)
        return edge->end2;
    return nullptr;
}

// The unit normal of a ring by the sum over its sides; corners sitting on one another (the
// copies on their originals) add nothing, so the zero-width ring still has its normal.
Point3D ringNormal(const GrowArray<FaceCorner>& ring)
{
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int k = 0; k < ring.count; k++) {
        const Vertex* a = ring.data[k].vertex;
        const Vertex* b = ring.data[(k + 1) % ring.count].vertex;
        nx += (double(a->y) - b->y) * (double(a->z) + b->z);
        ny += (double(a->z) - b->z) * (double(a->x) + b->x);
        nz += (double(a->x) - b->x) * (double(a->y) + b->y);
    }
    return Point3D::normalized(Point3D(float(nx), float(ny), float(nz)));
}

// 1 / sin(half the angle whose cosine is c); 1 for nearly straight or folded corners
// (|c| within 0.05 of 1), capped so that a closed corner stays finite.
float bisectorWeight(float c)
{
    if (std::fabs(c) > 0.95f && std::fabs(c) < 1.05f)
        return 1.0f;
    const double clamped = c < -1.0f ? -1.0 : (c > 1.0f ? 1.0 : double(c));
    const double s = std::sin(std::acos(clamped) * 0.5);
    if (s == 0.0 || 1.0 / s > bisectorWeightCap)
        return bisectorWeightCap;
    return float(1.0 / s);
}

// The direction of the copy at corner i of the ring: into the face along the corner's
// bisector, scaled so that the amount is its distance from both sides.
Point3D cornerBisector(const GrowArray<FaceCorner>& ring, int i, const Point3D& faceNormal, bool hole)
{
    const int n = ring.count;
    const Vertex* at = ring.data[i].vertex;
    const Point3D toNext = *ring.data[(i + 1) % n].vertex - *at;
    const Point3D toPrev = *ring.data[(i + n - 1) % n].vertex - *at;
    const Point3D un = Point3D::normalized(toNext);
    const Point3D up = Point3D::normalized(toPrev);
    const float c = Point3D::dot(un, up);
    float weight = bisectorWeight(c);
    const Point3D normal = hole ? ringNormal(ring) : faceNormal;
    Point3D b = Point3D::normalized(un + up);
    const float length = b.length();
    if (length < 0.95f || length > 1.05f) {
        // A straight corner: square off the side.
        b = Point3D::normalized(Point3D::cross(toPrev, normal));
        weight = 1.0f;
    }
    if (Point3D::dot(normal, Point3D::cross(toNext, toPrev)) < 0.0f)
        b = b * -1.0f;
    if (hole)
        b = b * -1.0f;
    return b * weight;
}

// The corners at the vertex in all of the face's rings.
int cornersAt(const Face* face, const Vertex* vertex)
{
    int n = 0;
    for (const FaceCorner& c : face->corners)
        n += c.vertex == vertex;
    for (const Face& hole : face->holes)
        for (const FaceCorner& c : hole.corners)
            n += c.vertex == vertex;
    return n;
}

// True when the faces round a vertex (those of its table edges) are joined into one fan by
// its two-face edges, and each holds the vertex at one corner: the walk round the vertex
// finds a face's corner there by the vertex, so a face through it twice would be cut at
// the wrong corner. Faces get stamp when seen and stamp + 1 when reached.
bool facesFormOneFan(const Vertex* vertex, const PointerArray<Edge>& around, int stamp, GrowArray<Face*>& work)
{
    int total = 0;
    Face* seed = nullptr;
    for (Edge* e : around)
        for (Face* f : e->faces)
            if (f->mark != stamp && f->mark != stamp + 1) {
                if (cornersAt(f, vertex) != 1)
                    return false;
                f->mark = stamp;
                total++;
                if (!seed)
                    seed = f;
            }
    if (!seed)
        return true;
    work.count = 0;
    seed->mark = stamp + 1;
    work.append(seed);
    for (int k = 0; k < work.count; k++) {
        const Face* f = work.data[k];
        for (Edge* e : around) {
            if (e->faces.count != 2 || (e->faces.data[0] != f && e->faces.data[1] != f))
                continue;
            Face* other = e->faces.data[0] == f ? e->faces.data[1] : e->faces.data[0];
            if (other->mark == stamp) {
                other->mark = stamp + 1;
                work.append(other);
            }
        }
    }
    return work.count == total;
}

// The strips' sides repeat the corner polygons' sides, and the edge rebuild keeps the
// first edge of each pair: the made edges it dropped are in no list and no undo record.
// The rebuild numbers the kept list, so a made edge is kept when its number names it
// there: no pass over every kept edge.
void recycleDroppedEdges(const GrowArray<Edge*>& made, const GrowArray<Edge*>& kept)
{
    for (Edge* e : made) {
        if (e->index >= 0 && e->index < kept.count && kept.data[e->index] == e)
            e->mark = 0;
        else
            e->recycle();
    }
}

} // namespace

bool Shape::bevelEdges(const GrowArray<Edge*>& list, EditFrame* frame)
{
    // 1. This shape's listed edges (an edge belongs when its index names its place here),
    // with their mirror edges under live symmetry.
    bumpChangeCount();
    bool onMoreThanTwoFaces = false;
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        e->index = i;
        onMoreThanTwoFaces = onMoreThanTwoFaces || e->faces.count > 2;
    }
    GrowArray<Edge*> listed;
    listed.reserveKeeping(list.count);
    for (Edge* e : list)
        if (e && e->index >= 0 && e->index < edges.count && edges.data[e->index] == e)
            listed.append(e);
    if (isSymmetryOn() && listed.count > 0)
        addSymmetryPartnerEdges(listed);

    // 2. No end may lie on an edge with more than two faces (the numbering saw whether
    // there is one; the table below numbers the vertex marks afresh).
    if (onMoreThanTwoFaces) {
        fillVertexMarks(0);
        for (Edge* e : edges)
            if (e->faces.count > 2) {
                e->end1->mark = 1;
                e->end2->mark = 1;
            }
        for (Edge* e : listed)
            if (e->end1->mark == 1 || e->end2->mark == 1)
                return false;
    }

    // 3, 4. The fan of edges round every vertex before the split; vertex marks: the
    // complement of the index, the index itself on the ends of bevelled edges.
    VertexEdgeTables table;
    buildVertexEdgeTables(table);
    if (frame)
        frame->addEditedShape(this);
    for (Vertex* v : vertices)
        v->mark = ~v->mark;
    fillEdgeMarks(-1);
    for (Edge* e : listed) {
        e->mark = 1;
        if (e->end1->mark < 0)
            e->end1->mark = ~e->end1->mark;
        if (e->end2->mark < 0)
            e->end2->mark = ~e->end2->mark;
    }

    // 5. Refusals, before any change: an edge without two faces (one face on both sides, a
    // slit into it, has no second face: its ring runs the edge twice, and the strip between
    // the two replacements would be the face itself), or an end whose faces form more than
    // one fan or that a face holds twice (its split could not keep every face whole).
    GrowArray<Edge*> bevelled;
    bevelled.reserveKeeping(listed.count);
    // Edges are only appended from here on: the bevelled ones stay among the first.
    const int edgesBefore = edges.count;
    for (Edge* e : edges)
        if (e->mark >= 0) {
            if (e->faces.count != 2 || e->faces.data[0] == e->faces.data[1])
                return false;
            bevelled.append(e);
        }
    GrowArray<Vertex*> bevelVertices;
    for (Vertex* v : vertices)
        if (v->mark >= 0)
            bevelVertices.append(v);
    if (bevelVertices.count > 0) {
        fillFaceMarks(-1);
        GrowArray<Face*> work;
        for (int k = 0; k < bevelVertices.count; k++)
            if (!facesFormOneFan(bevelVertices.data[k], table.data[bevelVertices.data[k]->mark], 2 * k, work))
                return false;
    }

    // 6. One copy of V per unbevelled edge, taking that edge's end and sliding along it.
    // Every vertex appended from here on is a copy, listed in made in the same order.
    const int verticesBefore = vertices.count;
    GrowArray<Vertex*> made;
    GrowArray<Point3D> directions;
    // Room for what steps 6 to 9 add, each list grown once instead of doubling its way up
    // (fresh memory at every doubling, on a large bevel). Bounds: every copy stands at an
    // edge end round a bevel vertex; the made edges are two replacements and at most two
    // strip sides per bevelled edge, and at most one join and one corner polygon side per
    // such edge end; the faces one strip per bevelled edge and one polygon per vertex.
    int ends = 0;
    for (Vertex* V : bevelVertices)
        ends += table.data[V->mark].count;
    const int edgesMade = 4 * bevelled.count + 2 * ends;
    const int facesMade = bevelled.count + bevelVertices.count;
    vertices.reserveKeeping(vertices.count + ends);
    made.reserveKeeping(ends);
    directions.reserveKeeping(ends);
    edges.reserveKeeping(edges.count + edgesMade);
    faces.reserveKeeping(faces.count + facesMade);
    for (Vertex* V : bevelVertices)
        for (Edge* q : table.data[V->mark]) {
            if (q->mark >= 0)
                continue;
            Vertex* copy = new Vertex(*V);
            copy->mark = V->mark;
            vertices.append(copy);
            q->replaceEnd(V, copy);
            made.append(copy);
            directions.append(Point3D::normalized(*q->otherEnd(copy) - *copy));
        }

    // 7. Inside its two faces a bevelled edge gives way to a new edge between the corners'
    // new vertices (V stays where the neighbouring edge is bevelled too: step 8 splits it).
    GrowArray<Edge*> replacements;
    replacements.reserveKeeping(2 * bevelled.count);
    // Every edge made here: those the edge rebuild drops as repeats of a pair no undo record
    // has seen, so they go back to the pool here.
    GrowArray<Edge*> madeEdges;
    madeEdges.reserveKeeping(edgesMade);
    for (Edge* E : bevelled)
        for (Face* F : E->faces) {
            RingCorner at;
            if (!findEdgeCorner(F, E, at)) {
                replacements.append(nullptr);
                continue;
            }
            GrowArray<FaceCorner>& ring = *at.ring;
            const int n = ring.count;
            FaceCorner& corner = ring.data[at.corner];
            FaceCorner& following = ring.data[(at.corner + 1) % n];
            if (Vertex* v = endWithMark(ring.data[(at.corner + n - 1) % n].edge, corner.vertex->mark))
                corner.vertex = v;
            if (Vertex* v = endWithMark(following.edge, following.vertex->mark))
                following.vertex = v;
            Edge* replacement = new Edge(corner.vertex, following.vertex);
            edges.append(replacement);
            madeEdges.append(replacement);
            replacements.append(replacement);
            corner.edge = replacement;
        }

    // 8. Round every bevel vertex: cut the faces that hold V between two unbevelled edges,
    // give a bisector copy to those that hold it between two bevelled ones, and gather the
    // corner polygon. The walk starts on a border edge when V has one, so an open fan is
    // walked from end to end; it takes one step per edge with a face.
    // The new faces are appended to the face list as they are listed here: they follow
    // the first facesBefore faces, in this list's order.
    const int facesBefore = faces.count;
    GrowArray<Face*> newFaces;
    newFaces.reserveKeeping(facesMade);
    GrowArray<Vertex*> cornerList;
    for (Vertex* V : bevelVertices) {
        const PointerArray<Edge>& around = table.data[V->mark];
        const int m = V->mark;
        Edge* current = nullptr;
        for (Edge* e : around)
            if (e->faces.count == 1) {
                current = e;
                break;
            }
        if (!current)
            for (Edge* e : around)
                if (e->faces.count > 0) {
                    current = e;
                    break;
                }
        if (!current)
            continue;
        int steps = 0;
        for (Edge* e : around) {
            e->tag = 0;
            if (e->faces.count > 0)
                steps++;
        }
        Face* face = current->faces.data[0];
        cornerList.count = 0;
        for (int s = 0; s < steps; s++) {
            current->tag = 1;
            Vertex* v = endWithMark(current, m);
            Edge* next = nullptr;
            Face* nextFace = nullptr;
            for (Edge* e : around)
                if (e != current && e->faces.count == 2 && (e->faces.data[0] == face || e->faces.data[1] == face)) {
                    next = e;
                    nextFace = e->faces.data[0] == face ? e->faces.data[1] : e->faces.data[0];
                    break;
                }
            if (!next)
                for (Edge* e : around)
                    if (e->tag == 0 && e->faces.count == 1) {
                        next = e;
                        nextFace = e->faces.data[0];
                        break;
                    }
            if (!next)
                continue;
            const bool currentBevelled = current->mark >= 0;
            const bool nextBevelled = next->mark >= 0;
            if (!currentBevelled) {
                cornerList.append(v);
                RingCorner at;
                if (!nextBevelled && findVertexCorner(face, V, at)) {
                    // The face loses V and gains both sliding copies with an edge between.
                    Vertex* w = endWithMark(next, m);
                    Edge* join = new Edge(v, w);
                    edges.append(join);
                    madeEdges.append(join);
                    GrowArray<FaceCorner>& ring = *at.ring;
                    FaceCorner inserted;
                    inserted.edge = join;
                    ring.append(inserted);
                    for (int k = ring.count - 1; k > at.corner; k--)
                        ring.data[k] = ring.data[k - 1];
                    ring.data[at.corner] = inserted;
                    FaceCorner& after = ring.data[(at.corner + 1) % ring.count];
                    const bool nextFollows = after.edge == next;
                    ring.data[at.corner].vertex = nextFollows ? v : w;
                    after.vertex = nextFollows ? w : v;
                }
            } else if (nextBevelled) {
                RingCorner at;
                if (findVertexCorner(face, V, at)) {
                    Vertex* copy = new Vertex(*V);
                    copy->mark = m;
                    vertices.append(copy);
                    made.append(copy);
                    cornerList.append(copy);
                    GrowArray<FaceCorner>& ring = *at.ring;
                    ring.data[at.corner].vertex = copy;
                    for (FaceCorner& c : ring)
                        if (c.edge && c.edge->hasEnd(V))
                            c.edge->replaceEnd(V, copy);
                    directions.append(cornerBisector(ring, at.corner, face->normal, at.hole));
                }
            }
            current = next;
            face = nextFace;
        }
        if (cornerList.count > 2) {
            Face* polygon = new Face();
            for (int k = 0; k < cornerList.count; k++) {
                Edge* side = new Edge(cornerList.data[k], cornerList.data[(k + 1) % cornerList.count]);
                edges.append(side);
                madeEdges.append(side);
                polygon->appendCorner(cornerList.data[k], side);
            }
            faces.append(polygon);
            newFaces.append(polygon);
        }
    }

    // 9. The strips, one quad between the two replacements of every bevelled edge. An end
    // on only one unbevelled edge has one copy, which both replacements reach: the strip has
    // no side there (a triangle), and with both ends so it is no face at all (the edge
    // rebuild makes the two replacements one edge).
    for (int k = 0; k < bevelled.count; k++) {
        Edge* r0 = replacements.data[2 * k];
        Edge* r1 = replacements.data[2 * k + 1];
        if (!r0 || !r1)
            continue;
        const bool sameWay = r0->end1->mark == r1->end1->mark;
        Vertex* c2 = sameWay ? r1->end2 : r1->end1;
        Vertex* c3 = sameWay ? r1->end1 : r1->end2;
        const bool side1Open = r0->end2 != c2;
        const bool side2Open = c3 != r0->end1;
        if (!side1Open && !side2Open)
            continue;
        Face* strip = new Face();
        strip->appendCorner(r0->end1, r0);
        if (side1Open) {
            Edge* side1 = new Edge(r0->end2, c2);
            edges.append(side1);
            madeEdges.append(side1);
            strip->appendCorner(r0->end2, side1);
        }
        strip->appendCorner(c2, r1);
        if (side2Open) {
            Edge* side2 = new Edge(c3, r0->end1);
            edges.append(side2);
            madeEdges.append(side2);
            strip->appendCorner(c3, side2);
        }
        faces.append(strip);
        newFaces.append(strip);
    }

    // 10. The split vertices and the bevelled edges leave the lists (not recycled: the
    // caller's list still names the edges); the rebuild region is every face on a new vertex.
    // Marks: 1 on the split vertices, 2 on the copies (the vertices after the first
    // verticesBefore), 0 on the others, set on the compacting pass (no mark of a listed
    // vertex is INT32_MIN: they are indices and their complements).
    for (Vertex* v : bevelVertices)
        v->mark = INT32_MIN;
    int at = 0;
    vertices.compact([&](Vertex* v) {
        const bool split = v->mark == INT32_MIN;
        v->mark = split ? 1 : (at >= verticesBefore ? 2 : 0);
        at++;
        return !split;
    });
    GrowArray<Face*> region;
    for (Face* f : faces) {
        bool touches = false;
        for (const FaceCorner& c : f->corners)
            touches = touches || c.vertex->mark == 2;
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                touches = touches || c.vertex->mark == 2;
        if (touches)
            region.append(f);
    }
    // Every edge unselected; the bevelled ones (among the first edgesBefore, the only ones
    // there with a mark of 0 or more) leave with mark 1, the others stay with mark 0. One
    // pass, writing only what changes.
    int place = 0;
    edges.compact([&](Edge* e) {
        const bool wasBevelled = place++ < edgesBefore && e->mark >= 0;
        if (e->isSelected())
            e->setSelected(false);
        const int mark = wasBevelled ? 1 : 0;
        if (e->mark != mark)
            e->mark = mark;
        return !wasBevelled;
    });

    // 11-13. One edge per vertex pair, new faces turned to agree with the old, levels.
    rebuildEdges(false);
    recycleDroppedEdges(madeEdges, edges);
    // unifyNormals(newFaces) without its closing refresh: nothing before the refresh below
    // reads a normal, and that refresh computes every one again. The new faces are this
    // shape's, each listed once, the last of the face list: its passes that pick the listed
    // faces out of the list come to one pass marking the faces before them 0 and them 1
    // (the stamp is still drawn, so later stamps stay the same).
    bumpChangeCount();
    if (faces.count >= 2) {
        getUniqueLargeInt();
        for (int i = 0; i < faces.count; i++)
            faces.data[i]->mark = i < facesBefore ? 0 : 1;
        if (facesBefore == 0)
            faces.data[0]->mark = 0;
        for (Face* q : newFaces)
            orientFromFixedNeighbours(*this, q);
    }
    rebuildLevels();

    // 14-17. Opened slightly while texture coordinates and normals are worked out, then
    // back to zero width.
    if (frame) {
        for (int k = 0; k < made.count; k++)
            frame->addMovingPoint(made.data[k], directions.data[k]);
        frame->setValue(0.01f);
    }
    fillRegionTextureCoordinates(region);
    if (frame)
        frame->setFacesToRebuild(region);
    refresh(true, false, -1);
    if (isSymmetryOn())
        reapplySymmetry();
    if (frame)
        frame->setValue(0.0f);

    // 18.
    for (Vertex* v : made)
        v->setChanged(true);
    collectChangedFaces();
    return true;
}
