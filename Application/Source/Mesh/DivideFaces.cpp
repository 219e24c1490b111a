// Cutting a strip of faces across its middle: the edges between the faces, and the far
// edge of each end face, are split at their midpoints and the new points joined inside every
// face. The frame, when given, slides the new points along their edges afterwards.
#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

bool isLockedOrHidden(const Geometry* g) { return g->isHidden() || (g->flags2 & GeomLocked); }

// True when some outer corner's edge has two or more faces, one of its first two selected.
bool touchesSelection(const Face* face)
{
    for (const FaceCorner& c : face->corners) {
        const Edge* e = c.edge;
        if (e && e->faces.count >= 2 && (e->faces.data[0]->isSelected() || e->faces.data[1]->isSelected()))
            return true;
    }
    return false;
}

} // namespace

void InnerShape::divideFaces(const GrowArray<Face*>& list, EditFrame* frame, GrowArray<Face*>* out)
{
    bumpChangeCount();

    // The listed faces of this mesh, each once.
    for (Face* f : list)
        if (f)
            f->mark = 0;
    fillFaceMarks(1);
    GrowArray<Face*> taken;
    for (Face* f : list) {
        if (f && f->mark == 1) {
            f->mark = 0;
            taken.append(f);
        }
    }

    // Edges between two taken faces, in edge-list order.
    fillEdgeMarks(0);
    for (Face* f : taken)
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                c.edge->mark++;
    GrowArray<Edge*> toSplit;
    for (Edge* e : edges)
        if (e->mark > 1)
            toSplit.append(e);

    // An end of the strip also splits the edge across from its one shared edge; a lone
    // face splits the edges of corners 0 and n / 2.
    for (Face* f : taken) {
        const int n = f->corners.count;
        int shared = 0, last = -1;
        for (int i = 0; i < n; i++) {
            const Edge* e = f->corners.data[i].edge;
            if (e && e->mark >= 2) {
                shared++;
                last = i;
            }
        }
        auto add = [&](int corner) {
            Edge* e = f->corners.data[corner].edge;
            if (e)
                toSplit.append(e);
        };
        if (n == 0)
            continue;
        if (shared == 1)
            add((last + n / 2) % n);
        else if (shared == 0) {
            add(0);
            add((n / 2) % n);
        }
    }
    // A repeat (an edge reached from two lone faces) is split once.
    for (Edge* e : toSplit)
        e->mark = 0;
    toSplit.compact([](Edge* e) {
        if (e->mark != 0)
            return false;
        e->mark = 1;
        return true;
    });

    // Directions that agree across the strip: signs spread from edge to edge over the faces.
    fillEdgeMarks(-2);
    for (Edge* e : toSplit)
        e->mark = 0;
    for (Edge* e : toSplit) {
        if (e->mark == 0) {
            e->mark = 1;
            propagateEdgeSigns(e);
        }
    }
    // Half the edge's length, so that an amount of 1 takes a point to the edge's end.
    GrowArray<Point3D> directions;
    directions.reserve(toSplit.count);
    for (Edge* e : toSplit) {
        const Point3D along = e->mark >= 1 ? *e->end2 - *e->end1 : *e->end1 - *e->end2;
        directions.append(Point3D(along.x * 0.5f, along.y * 0.5f, along.z * 0.5f));
    }

    GrowArray<Vertex*> newPoints;
    newPoints.reserve(toSplit.count);
    GrowArray<Vertex*> one;
    for (Edge* e : toSplit) {
        const Vertex& a = *e->end1;
        const Vertex& b = *e->end2;
        Vertex* p = new Vertex((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
        newPoints.append(p);
        one.count = 0;
        one.append(p);
        splitEdgeAtPoints(e, one);
    }

    // Every face's two points are found before any cut: the cuts write vertex marks.
    const int fresh = getUniqueLargeInt();
    for (Vertex* p : newPoints)
        p->mark = fresh;
    GrowArray<GrowArray<Vertex*>> chains;
    chains.reserve(taken.count);
    for (Face* f : taken) {
        GrowArray<Vertex*> chain;
        for (const FaceCorner& c : f->corners) {
            if (c.vertex->mark == fresh) {
                chain.append(c.vertex);
                if (chain.count == 2)
                    break;
            }
        }
        chains.append(chain);
    }
    // Numbered, so the split finds each face in the list at once.
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->index = i;
    for (int i = 0; i < taken.count; i++) {
        if (chains.data[i].count < 2)
            continue;
        Face* made = splitFaceAtPoints(chains.data[i], taken.data[i]);
        if (out)
            out->append(made);
    }

    if (frame)
        for (int i = 0; i < newPoints.count; i++)
            frame->addMovingPoint(newPoints.data[i], directions.data[i]);

    rebuildEdges(false);

    // The cut runs between the new points; one side of it is selected.
    for (Face* f : faces)
        f->setSelected(false);
    fillVertexMarks(-1);
    for (Vertex* p : newPoints)
        p->mark = 1;
    GrowArray<Edge*> cut;
    for (Edge* e : edges)
        if (e->end1->mark == 1 && e->end2->mark == 1)
            cut.append(e);
    sortEdgesIntoChain(cut);
    for (Edge* e : cut) {
        bool chosen = false;
        for (int k = 0; k < 2 && k < e->faces.count && !chosen; k++) {
            Face* f = e->faces.data[k];
            if (touchesSelection(f)) {
                if (!isLockedOrHidden(f))
                    f->setSelected(true);
                chosen = true;
            }
        }
        if (!chosen && e->faces.count > 0 && !isLockedOrHidden(e->faces.data[0]))
            e->faces.data[0]->setSelected(true);
    }

    rebuildLevels();
}
