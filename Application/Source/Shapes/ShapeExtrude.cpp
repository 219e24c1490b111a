// Extruding faces (as one region or each on its own) and edges. The topology is built with
// every new vertex on the vertex it copies; the extrude command moves them afterwards.
//
// A region lifted together, seen across one border edge d = (a, b):
//
//      ca ---- cb   lifted region face (its border corners take the copies ca, cb)
//      |  side  |   side quad (a, b, cb, ca) or (b, a, ca, cb): through the new edge
//      a ------ b   against the lifted face, through d against the face that stays
//
#include "Shapes/Shape.h"

#include "Base/Face.h"

namespace {

// The end of an edge that is a border vertex (its mark names its place in the border list
// and it is the original there) is replaced by that vertex's copy.
void moveEndsToCopies(Edge* edge, const GrowArray<Vertex*>& border, const GrowArray<Vertex*>& copies)
{
    for (Vertex* end : {edge->end1, edge->end2}) {
        const int m = end->mark;
        if (m >= 0 && m < border.count && border.data[m] == end)
            edge->replaceEnd(end, copies.data[m]);
    }
}

// The listed faces of this shape (and their mirror faces under live symmetry), once each,
// in face-list order.
GrowArray<Face*> listedRegion(Shape& shape, const GrowArray<Face*>& list)
{
    GrowArray<Face*> listed(list);
    if (shape.isSymmetryOn())
        shape.addSymmetryPartnerFaces(listed);
    shape.fillFaceMarks(0);
    for (Face* f : listed)
        if (f)
            f->mark = 1;
    GrowArray<Face*> region;
    for (Face* f : shape.faces)
        if (f->mark == 1)
            region.append(f);
    return region;
}

} // namespace

void Shape::extrudeFacesTogether(const GrowArray<Face*>& list)
{
    // 1, 2. The region: the listed faces of this shape (and their mirror faces) in
    // face-list order.
    bumpChangeCount();
    GrowArray<Face*> region = listedRegion(*this, list);

    // 3. The border: the edges the region uses an odd number of times, in the order of
    // their last use (what toggling each corner edge in and out of a list would leave).
    fillEdgeMarks(0);
    GrowArray<Edge*> uses;
    for (Face* f : region) {
        for (const FaceCorner& c : f->corners)
            uses.append(c.edge);
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                uses.append(c.edge);
    }
    for (int k = 0; k < uses.count; k++) {
        uses.data[k]->mark++;
        uses.data[k]->tag = k;
    }
    GrowArray<Edge*> border;
    for (int k = 0; k < uses.count; k++) {
        Edge* e = uses.data[k];
        if (e->tag == k && (e->mark & 1))
            border.append(e);
    }

    // 4. Along the open border of the mesh the region stays attached, unless the region
    // is a whole open surface.
    bool someInner = false;
    for (Edge* e : border)
        someInner = someInner || e->faces.count >= 2;
    if (someInner)
        border.compact([](Edge* e) { return e->faces.count >= 2; });

    // 5, 6. A copy of every border vertex, a new edge between the copies along each border
    // edge.
    fillVertexMarks(-1);
    fillEdgeMarks(-1);
    GrowArray<Vertex*> borderVertices;
    GrowArray<Vertex*> copies;
    for (Edge* e : border)
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark < 0) {
                v->mark = borderVertices.count;
                borderVertices.append(v);
            }
    for (Vertex* v : borderVertices) {
        Vertex* copy = new Vertex(*v);
        copy->mark = v->mark;
        vertices.append(copy);
        copies.append(copy);
    }
    GrowArray<Edge*> lifted;
    for (int k = 0; k < border.count; k++) {
        Edge* e = border.data[k];
        e->mark = k;
        Edge* top = new Edge(copies.data[e->end1->mark], copies.data[e->end2->mark]);
        edges.append(top);
        lifted.append(top);
    }

    // 7. Detach the region from its border.
    auto detach = [&](GrowArray<FaceCorner>& ring) {
        for (FaceCorner& c : ring) {
            const int m = c.vertex->mark;
            if (m >= 0 && borderVertices.data[m] == c.vertex)
                c.vertex = copies.data[m];
            if (c.edge && c.edge->mark >= 0 && c.edge->mark < border.count && border.data[c.edge->mark] == c.edge)
                c.edge = lifted.data[c.edge->mark];
        }
    };
    for (Face* f : region) {
        detach(f->corners);
        for (Face& hole : f->holes)
            detach(hole.corners);
    }

    // 8. Side quads, each turned by the ring of the region face beside it (outer or hole
    // ring alike): where that ring runs from ca to cb the quad runs from a to b.
    GrowArray<Face*> sides;
    for (int k = 0; k < border.count; k++) {
        Edge* d = border.data[k];
        Vertex* a = d->end1;
        Vertex* b = d->end2;
        Vertex* ca = copies.data[a->mark];
        Vertex* cb = copies.data[b->mark];
        Face* beside = nullptr;
        for (Face* f : d->faces)
            if (f->mark == 1) {
                beside = f;
                break;
            }
        bool runsFromA = false;
        if (beside) {
            auto find = [&](const GrowArray<FaceCorner>& ring) {
                for (const FaceCorner& c : ring)
                    if (c.edge == lifted.data[k])
                        return c.vertex == ca ? 1 : 0;
                return -1;
            };
            int way = find(beside->corners);
            for (int h = 0; way < 0 && h < beside->holes.count; h++)
                way = find(beside->holes.data[h].corners);
            runsFromA = way == 1;
        }
        Face* side = runsFromA ? new Face(a, b, cb, ca) : new Face(b, a, ca, cb);
        if (beside)
            side->material = beside->material;
        faces.append(side);
        sides.append(side);
    }

    // 9. The region's inner edges that reach the border go with it.
    for (Face* f : region) {
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                moveEndsToCopies(c.edge, borderVertices, copies);
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                if (c.edge)
                    moveEndsToCopies(c.edge, borderVertices, copies);
    }

    // 10.
    rebuildEdges(false);
    fillRegionTextureCoordinates(sides);
    rebuildLevels();
    refresh(true, false, -1);
    if (isSymmetryOn())
        reapplySymmetry();
}

void Shape::extrudeFacesSeparately(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    GrowArray<Face*> region = listedRegion(*this, list);

    // Each face's outer ring p(l) lifts onto copies c(l), with the top edges t(l), the
    // vertical edges s(l) from c(l) down to p(l) and the side quads w(l) on e(l); every
    // face list is kept right here, so no edge rebuild is needed.
    GrowArray<Face*> sides;
    GrowArray<Vertex*> c;
    GrowArray<Edge*> t, s, e;
    for (Face* F : region) {
        const int n = F->corners.count;
        c.count = t.count = s.count = e.count = 0;
        for (int l = 0; l < n; l++) {
            Vertex* copy = new Vertex(*F->corners.data[l].vertex);
            vertices.append(copy);
            c.append(copy);
            e.append(F->corners.data[l].edge);
        }
        for (int l = 0; l < n; l++) {
            Edge* top = new Edge(c.data[l], c.data[(l + 1) % n]);
            Edge* down = new Edge(c.data[l], F->corners.data[l].vertex);
            edges.append(top);
            edges.append(down);
            t.append(top);
            s.append(down);
        }
        for (int l = 0; l < n; l++) {
            const int next = (l + 1) % n;
            Face* w = new Face();
            w->appendCorner(F->corners.data[l].vertex, e.data[l]);
            w->appendCorner(F->corners.data[next].vertex, s.data[next]);
            w->appendCorner(c.data[next], t.data[l]);
            w->appendCorner(c.data[l], s.data[l]);
            if (e.data[l]) {
                e.data[l]->faces.remove(F);
                e.data[l]->addFace(w);
                e.data[l]->setBoundary(e.data[l]->faces.count <= 1);
            }
            s.data[next]->addFace(w);
            t.data[l]->addFace(w);
            s.data[l]->addFace(w);
            faces.append(w);
            sides.append(w);
        }
        for (int l = 0; l < n; l++) {
            F->corners.data[l].vertex = c.data[l];
            F->corners.data[l].edge = t.data[l];
            t.data[l]->addFace(F);
        }
    }

    if (isSymmetryOn())
        reapplySymmetry();
    fillRegionTextureCoordinates(sides);
    rebuildLevels();
    refresh(true, true, -1);
}

void Shape::extrudeEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& newEdges)
{
    // 1, 2. This shape's listed edges (tag 1: the caller's own) and, under live symmetry,
    // their mirror edges; the edges to extrude in edge-list order, numbered in their marks.
    bumpChangeCount();
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->index = i;
    auto own = [this](const Edge* e) { return e && e->index >= 0 && e->index < edges.count && edges.data[e->index] == e; };
    GrowArray<Edge*> extended;
    for (Edge* e : list)
        if (own(e))
            extended.append(e);
    if (isSymmetryOn() && extended.count > 0)
        addSymmetryPartnerEdges(extended);
    fillEdgeTags(-1);
    fillEdgeMarks(-1);
    for (Edge* e : list)
        if (own(e))
            e->tag = 1;
    for (Edge* e : extended)
        e->mark++;
    GrowArray<Edge*> extruded;
    for (Edge* e : edges)
        if (e->mark >= 0) {
            e->mark = extruded.count;
            extruded.append(e);
        }

    // 3. A copy of every end, joined to it by a vertical edge.
    fillVertexMarks(-1);
    for (Edge* e : extruded) {
        e->end1->mark = 1;
        e->end2->mark = 1;
    }
    GrowArray<Vertex*> copies;
    GrowArray<Edge*> verticals;
    int number = 0;
    for (int i = 0; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        if (v->mark != 1)
            continue;
        v->mark = number++;
        Vertex* copy = new Vertex(*v);
        copy->mark = v->mark;
        copies.append(copy);
        Edge* vertical = new Edge(v, copy);
        edges.append(vertical);
        verticals.append(vertical);
    }
    for (Vertex* copy : copies)
        vertices.append(copy);

    // 4, 5. The top edges, then one quad per extruded edge.
    GrowArray<Edge*> tops;
    for (Edge* e : extruded) {
        Edge* top = new Edge(copies.data[e->end1->mark], copies.data[e->end2->mark]);
        edges.append(top);
        tops.append(top);
        if (e->tag == 1)
            newEdges.append(top);
    }
    GrowArray<Face*> quads;
    for (int k = 0; k < extruded.count; k++) {
        Edge* e = extruded.data[k];
        const int a = e->end1->mark;
        const int b = e->end2->mark;
        Face* q = new Face();
        q->appendCorner(e->end1, e);
        q->appendCorner(e->end2, verticals.data[b]);
        q->appendCorner(copies.data[b], tops.data[k]);
        q->appendCorner(copies.data[a], verticals.data[a]);
        faces.append(q);
        quads.append(q);
    }

    // 6.
    rebuildEdges(false);
    unifyNormals(quads);
    rebuildLevels();
    refresh(true, false, -1);
    reapplySymmetry();
}
