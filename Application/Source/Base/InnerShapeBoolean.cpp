// Sorting the faces of a mesh that was cut along seam edges into the two sides of a
// boolean operation. Sides travel from face to face across edges and swap at a seam.
#include "Base/InnerShape.h"

#include "Base/Face.h"

void InnerShape::classifyBooleanFaces()
{
    fillFaceMarks(-1);
    for (Face* f : faces)
        if (f->mark == -1)
            floodBooleanRegion(f);
    for (Edge* e : edges)
        if (e->faces.count == 2 && e->faces.data[0]->mark != e->faces.data[1]->mark)
            e->mark = 2;
}

void InnerShape::floodBooleanRegion(Face* seed)
{
    // A face's flood takes its side from its first corner edge whose mark is neither -1
    // (unknown) nor 2 (seam); a negative value stops it.
    auto sideOf = [](const Face* f) {
        for (const FaceCorner& c : f->corners) {
            int m = c.edge ? c.edge->mark : -1;
            if (m != -1 && m != 2)
                return m;
        }
        return -1;
    };

    struct Frame {
        Face* face;
        int side;     // v
        int opposite; // w
        int corner;   // next corner to look at
        int step;     // 0: set the edge's mark, 1: its first face done, 2: its second
    };
    GrowArray<Frame> stack;

    // Starts a face's flood as a call would: decides its side and pushes its frame.
    auto enter = [&](Face* f) {
        int v = sideOf(f);
        if (v < 0)
            return;
        f->mark = v;
        stack.append(Frame{f, v, v == 0 ? 1 : 0, 0, 0});
    };

    enter(seed);
    while (stack.count > 0) {
        Frame& top = stack.last();
        Face* f = top.face;
        if (top.corner >= f->corners.count) {
            stack.count--;
            continue;
        }
        Edge* e = f->corners.data[top.corner].edge;
        if (!e) {
            top.corner++;
            top.step = 0;
            continue;
        }
        if (top.step == 0) {
            e->mark = e->mark == 2 ? top.opposite : top.side;
            top.step = 1;
            Face* g = e->faces.count > 0 ? e->faces.data[0] : nullptr;
            if (g && g != f && g->mark == -1)
                enter(g); // may grow the stack; top is not used again this round
            continue;
        }
        if (top.step == 1) {
            top.step = 2;
            Face* g = e->faces.count > 1 ? e->faces.data[1] : nullptr;
            if (g && g != f && g->mark == -1)
                enter(g);
            continue;
        }
        top.corner++;
        top.step = 0;
    }
}
