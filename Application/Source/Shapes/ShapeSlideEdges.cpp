// Preparing an edge slide: every vertex of the slid edges gets a rail on each side of the
// edge set (the edge leaving the set on that side) and is handed to the frame as a
// sliding point, so a positive amount moves it along one rail and a negative amount along
// the other. Nothing in the mesh changes.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <cmath>

namespace {

// Face marks: which side of the slid edges a face lies on. Rails carry the same values.
enum : int { NoSide = -1, NegativeSide = 0, PositiveSide = 2 };
enum : int { Unrelated = -1, Slid = 1 };

bool hasSide(const Face* f) { return f->mark == NegativeSide || f->mark == PositiveSide; }
int opposite(int side) { return side == PositiveSide ? NegativeSide : PositiveSide; }

} // namespace

void Shape::slideEdges(const GrowArray<Edge*>& list, EditFrame* adjuster)
{
    if (list.count == 0)
        return;
    adjuster->addEditedShape(this);

    // The frame hands every shape the same list: only this shape's edges are slid here.
    const int own = getUniqueLargeInt();
    for (Edge* e : edges)
        e->mark = own;
    PointerArray<Edge> slid;
    for (Edge* e : list)
        if (e && e->mark == own && e->faces.count > 0)
            slid.append(e);
    if (slid.count == 0)
        return;

    fillVertexMarks(0);
    fillEdgeMarks(Unrelated);
    fillFaceMarks(NoSide);
    for (Edge* e : slid) {
        e->mark = Slid;
        e->end1->mark++;
        e->end2->mark++;
    }
    PointerArray<Vertex> sliding;
    for (Vertex* v : vertices)
        if (v->mark > 0) {
            v->tag = sliding.count;
            sliding.append(v);
        }

    // Sides spread across the slid edges and out along the rails into the faces beyond;
    // each separate part of the edge set gets a seed of its own.
    auto railAt = [](const Edge* r) { return (r->end1->mark > 0) != (r->end2->mark > 0); };
    slid.data[0]->faces.data[0]->mark = PositiveSide;
    for (;;) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (Edge* e : slid) {
                if (e->faces.count == 2) {
                    Face* f0 = e->faces.data[0];
                    Face* f1 = e->faces.data[1];
                    if (hasSide(f0))
                        f1->mark = opposite(f0->mark);
                    else if (hasSide(f1))
                        f0->mark = opposite(f1->mark);
                }
                for (Face* f : e->faces) {
                    if (!hasSide(f))
                        continue;
                    for (const FaceCorner& c : f->corners) {
                        Edge* r = c.edge;
                        if (!r || !railAt(r))
                            continue;
                        r->mark = f->mark;
                        if (r->faces.count > 1) {
                            Face* beyond = r->faces.data[0] != f ? r->faces.data[0] : r->faces.data[1];
                            if (!hasSide(beyond)) {
                                beyond->mark = f->mark;
                                changed = true;
                            }
                        }
                    }
                }
            }
        }
        Edge* unseeded = nullptr;
        for (Edge* e : slid)
            if (!hasSide(e->faces.data[0])) {
                unseeded = e;
                break;
            }
        if (!unseeded)
            break;
        unseeded->faces.data[0]->mark = PositiveSide;
    }

    for (Face* f : faces)
        f->setFlag(GeomSelected, false);

    // Rails: the positive vector points along the rail away from the vertex; the negative
    // one points back from the rail's far end, so a negative amount moves towards it.
    GrowArray<Point3D> positive;
    GrowArray<Point3D> negative;
    positive.reserve(sliding.count);
    negative.reserve(sliding.count);
    positive.count = negative.count = sliding.count;
    auto isSliding = [&](const Vertex* v) {
        return v->mark > 0 && v->tag >= 0 && v->tag < sliding.count && sliding.data[v->tag] == v;
    };
    for (Edge* e : edges) {
        Vertex* a = e->end1;
        Vertex* b = e->end2;
        if (e->mark == PositiveSide) {
            if (isSliding(a))
                positive.data[a->tag] = *b - *a;
            if (isSliding(b))
                positive.data[b->tag] = *a - *b;
        } else if (e->mark == NegativeSide) {
            if (isSliding(a))
                negative.data[a->tag] = *a - *b;
            if (isSliding(b))
                negative.data[b->tag] = *b - *a;
        }
    }

    // One factor for all: the longest positive rail is travelled at the dragged speed.
    float longest = 0.0f;
    for (const Point3D& p : positive) {
        const float length = float(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
        if (length > longest)
            longest = length;
    }
    const float factor = longest > 0.0f ? 1.0f / longest : 1.0f;
    for (int i = 0; i < sliding.count; i++)
        adjuster->addSlidingPoint(sliding.data[i], positive.data[i] * factor, negative.data[i] * factor);
}
