/*
 * Answers the selection code's picks from plain projected points. Each pick call first logs
 * itself, then gives either its scripted answer or the result of a search through shapes: pickAt
 * and pickNear go through found, which stops at one hit, while pickElements gathers every hit.
 * Both searches rest on forEachElement, which chooses the element kinds by the current mode, and
 * on inRect. A test has to fill shapes for a search to find anything, and set selection for the
 * mode to follow the manager.
 */
#pragma once
// A picker for the mouse selection without GL: world points project orthographically
// (window x = offsetX + scale * x, y = offsetY + scale * y), and the picks find the
// elements of the listed shapes whose projected points fall where asked. A test may
// override any answer, and every call is logged with the selection mode it was made in.

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionPicker.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

class ScriptedPicker : public SelectionPicker {
public:
    // While this is null, mode() answers 4, so picks work on whole shapes.
    SceneSelectionManager* selection = nullptr;
    GrowArray<Shape*> shapes;
    float scale = 10.0f, offsetX = 100.0f, offsetY = 100.0f;
    int bounds[4] = {0, 0, 800, 600};
    bool hasViewport = true;

    // Overrides: when set, the picks answer these instead of looking.
    bool scriptPoint = false;
    // Null with scriptPoint set scripts a miss: the pick returns 0 and leaves the caller's element
    // and shape untouched. nearElement works the same way for scriptNear.
    Geometry* pointElement = nullptr;
    InnerShape* pointShape = nullptr;
    bool scriptNear = false;
    Geometry* nearElement = nullptr;
    InnerShape* nearShape = nullptr;
    bool scriptElements = false;
    GrowArray<Geometry*> elements;

    struct Call {
        std::string what;
        int x0, y0, x1, y1;
        bool through, rerender;
        int mode;
        int radius;
    };
    std::vector<Call> calls;

    Point3D project(const Point3D& p) const { return Point3D(offsetX + scale * p.x, offsetY + scale * p.y, 0.5f); }

    int pickAt(int x, int y, Geometry** element, InnerShape** shape) override
    {
        calls.push_back({"pickAt", x, y, x, y, false, false, mode(), 0});
        return found(x, y, x, y, element, shape);
    }

    int pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int box) override
    {
        calls.push_back({"pickNear", x, y, x, y, false, false, mode(), radius});
        (void)box;
        // scriptNear is looked at first; without it the call still ends in found, so scriptPoint
        // overrides this pick as well as pickAt.
        if (scriptNear) {
            if (nearElement) {
                *element = nearElement;
                *shape = nearShape;
            }
            return nearElement ? 1 : 0;
        }
        // The square round the point, kept inside int at the ends of the range (a point far
        // outside the view, a huge radius), as the real buffer's walk is.
        auto clamped = [](long long v) {
            return int(std::max<long long>(std::numeric_limits<int>::min(), std::min<long long>(std::numeric_limits<int>::max(), v)));
        };
        // Held as long long so that x - r and x + r are worked out in 64 bits. In int, x =
        // 2147483647 with radius 10 would overflow before clamped could bring 2147483657 back to
        // 2147483647.
        const long long r = radius;
        return found(clamped(x - r), clamped(y - r), clamped(x + r), clamped(y + r), element, shape);
    }

    void pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, bool through,
                      bool rerender) override
    {
        calls.push_back({"pickElements", x0, y0, x1, y1, through, rerender, mode(), 0});
        // Scripted elements are appended to whatever out already holds; the clearing below is not
        // reached.
        if (scriptElements) {
            for (Geometry* g : elements)
                out.append(g);
            return;
        }
        // A rectangle shrunk to one point counts as a click. Clicks and through picks add to out,
        // and only a real rectangle without through starts it afresh.
        const bool point = x0 == x1 && y0 == y1;
        if (!through && !point)
            out.clear();
        for (Shape* shape : shapes) {
            // Whole shapes are appended once each, however many of their vertices lie inside.
            if (mode() == 4) {
                if (anyVertexIn(shape->vertices, x0, y0, x1, y1))
                    out.append(shape);
                continue;
            }
            forEachElement(shape, [&](Geometry* g, bool inside) {
                if (!inside)
                    return;
                // The order in out depends on the kind of pick. A rectangle over two vertices of
                // one shape gives shape, v1, shape, v2; a click on v1 gives v1, shape; a through
                // pick gives elements alone.
                if (!through && !point)
                    out.append(shape);
                out.append(g);
                if (!through && point)
                    out.append(shape);
            }, x0, y0, x1, y1);
        }
    }

    bool pixelBounds(int* left, int* bottom, int* right, int* top) override
    {
        // Without a viewport the four outputs keep their old values, so callers must check the
        // result first.
        if (!hasViewport)
            return false;
        *left = bounds[0];
        *bottom = bounds[1];
        *right = bounds[2];
        *top = bounds[3];
        return true;
    }

    bool worldToScreen(const Point3D& point, Point3D* screen) override
    {
        if (!hasViewport)
            return false;
        *screen = project(point);
        return true;
    }

    int countOf(const std::string& what) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; }));
    }

private:
    int mode() const { return selection ? selection->selectionMode : 4; }

    bool inRect(const Point3D& p, int x0, int y0, int x1, int y1) const
    {
        const Point3D s = project(p);
        // The corners may come in either order and the borders count as inside. With the default
        // scale and offsets, world (1, 2) lands on (110, 120), so pickAt(110, 120) hits it and
        // pickAt(111, 120) does not.
        return s.x >= std::min(x0, x1) && s.x <= std::max(x0, x1) && s.y >= std::min(y0, y1) &&
               s.y <= std::max(y0, y1);
    }

    bool anyVertexIn(const PointerArray<Vertex>& vertices, int x0, int y0, int x1, int y1) const
    {
        for (Vertex* v : vertices)
            if (inRect(*v, x0, y0, x1, y1))
                return true;
        return false;
    }

    // Vertices by their point, edges by their midpoint, faces by their centre.
    template <class Visit>
    void forEachElement(Shape* shape, Visit visit, int x0, int y0, int x1, int y1)
    {
        const int m = mode();
        // Mode 3 visits vertices, then edges, then faces; mode 4 visits nothing, which is why its
        // callers test the shape's vertices themselves.
        if (m == 0 || m == 3)
            for (Vertex* v : shape->vertices)
                visit(v, inRect(*v, x0, y0, x1, y1));
        if (m == 1 || m == 3)
            for (Edge* e : shape->edges)
                visit(e, inRect((*e->end1 + *e->end2) * 0.5f, x0, y0, x1, y1));
        if (m == 2 || m == 3)
            for (Face* f : shape->faces) {
                Point3D c(0.0f, 0.0f, 0.0f);
                for (const FaceCorner& corner : f->corners)
                    c = c + *corner.vertex;
                // A face without corners would divide by zero here; its centre stays at the origin
                // instead.
                if (f->corners.count > 0)
                    c = c * (1.0f / float(f->corners.count));
                visit(f, inRect(c, x0, y0, x1, y1));
            }
    }

    int found(int x0, int y0, int x1, int y1, Geometry** element, InnerShape** shape)
    {
        if (scriptPoint) {
            if (pointElement) {
                *element = pointElement;
                *shape = pointShape;
            }
            return pointElement ? 1 : 0;
        }
        // Shapes are tried in list order and depth plays no part, so the earlier of two
        // overlapping shapes wins.
        for (Shape* s : shapes) {
            Geometry* hit = nullptr;
            forEachElement(s, [&](Geometry* g, bool inside) {
                // Keeps the first hit, so in mode 3 a vertex inside the area wins over an edge,
                // and an edge over a face.
                if (inside && !hit)
                    hit = g;
            }, x0, y0, x1, y1);
            if (mode() == 4 && anyVertexIn(s->vertices, x0, y0, x1, y1))
                hit = s;
            if (hit) {
                *element = hit;
                *shape = s;
                return 1;
            }
        }
        return 0;
    }
};
