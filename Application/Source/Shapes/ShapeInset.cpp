// Inset scale: the border vertices of a face region slide within the surface so that every
// border edge line moves parallel to itself by the dragged amount (out of the region for a
// positive amount). A vertex on one inner edge slides along it; any other border vertex
// moves along the bisector of its two border edges.
#include "Shapes/Shape.h"

#include "Base/EditFrame.h"
#include "Base/Face.h"

#include <cmath>

namespace {

// The largest factor a direction takes, as the edge bevel's bisector weight.
constexpr float factorCap = 999.99994f;

enum InsetKind { AlongBisector = 1, AlongInnerEdge = 3 };

float cappedReciprocal(double s)
{
    if (s == 0.0 || std::fabs(1.0 / s) > factorCap)
        return s < 0.0 ? -factorCap : factorCap;
    return float(1.0 / s);
}

float clampedDot(const Point3D& a, const Point3D& b)
{
    const float c = Point3D::dot(a, b);
    return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
}

} // namespace

void Shape::insetFaces(const GrowArray<Face*>& list, EditFrame* frame)
{
    if (!frame)
        return;

    // 1, 2. Each listed face of this shape counts once on its outer-ring edges.
    fillEdgeMarks(0);
    fillVertexMarks(-2);
    for (int i = 0; i < faces.count; i++) {
        faces.data[i]->mark = -1;
        faces.data[i]->index = i;
    }
    for (Face* f : list) {
        if (!f || f->index < 0 || f->index >= faces.count || faces.data[f->index] != f || f->mark == 1)
            continue;
        f->mark = 1;
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                c.edge->mark++;
    }

    // 3, 4. Region edges; a border vertex's mark becomes -3 minus its region edges.
    GrowArray<Edge*> region;
    for (Edge* e : edges)
        if (e->mark > 0)
            region.append(e);
    for (Edge* e : region)
        if (e->mark == 1) {
            e->end1->mark = -3;
            e->end2->mark = -3;
        }
    for (Edge* e : region)
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark < -2)
                v->mark--;

    GrowArray<Vertex*> points;
    GrowArray<Point3D> directions;
    GrowArray<int> kinds;
    auto add = [&](Vertex* v, const Point3D& direction, int kind) {
        v->mark = points.count;
        points.append(v);
        directions.append(direction);
        kinds.append(kind);
    };

    // 5. A vertex with two border edges and one inner edge slides along the inner edge.
    for (Edge* e : region) {
        if (e->mark != 2)
            continue;
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark == -6)
                add(v, Point3D::normalized(*v - *e->otherEnd(v)), AlongInnerEdge);
    }

    // 6. The border edges set and correct the directions.
    for (Edge* e : region) {
        if (e->mark != 1)
            continue;
        for (Vertex* v : {e->end1, e->end2}) {
            Vertex* other = e->otherEnd(v);
            const Point3D d = Point3D::normalized(*v - *other);
            if (v->mark < 0) {
                add(v, d, AlongBisector);
                continue;
            }
            const int k = v->mark;
            if (kinds.data[k] == AlongBisector) {
                const Point3D d1 = directions.data[k];
                // The listed face beside this edge tells which way is out of the region.
                Face* beside = nullptr;
                for (Face* f : e->faces)
                    if (f->mark == 1) {
                        beside = f;
                        break;
                    }
                const int at = beside ? beside->vertexIndex(v) : -1;
                const bool runsToOther =
                    at >= 0 && beside->corners.data[(at + 1) % beside->corners.count].vertex == other;
                Point3D b = Point3D::normalized(d + d1);
                if (b.length() < 0.5f) {
                    // A straight border: out of the region square to it, within the face.
                    if (at >= 0) {
                        const Point3D& n = beside->normal;
                        b = Point3D::normalized(runsToOther ? Point3D::cross(n, d) : Point3D::cross(d, n));
                    }
                    directions.data[k] = b;
                    continue;
                }
                const double theta = std::acos(double(clampedDot(d, d1)));
                const float half = float(theta * 0.5);
                b = b * cappedReciprocal(std::sin(double(half)));
                if (at >= 0) {
                    const Point3D c = runsToOther ? Point3D::cross(d, d1) : Point3D::cross(d1, d);
                    if (Point3D::dot(beside->normal, c) < 0.0f)
                        b = b * -1.0f;
                }
                directions.data[k] = b;
            } else if (kinds.data[k] == AlongInnerEdge) {
                const Point3D inner = Point3D::normalized(directions.data[k]);
                const float angle = std::acos(clampedDot(d, inner));
                directions.data[k] = inner * cappedReciprocal(std::sin(double(angle)));
            }
        }
    }

    // 7.
    for (int k = 0; k < points.count; k++)
        frame->addMovingPoint(points.data[k], directions.data[k]);
    frame->addEditedShape(this);
}
