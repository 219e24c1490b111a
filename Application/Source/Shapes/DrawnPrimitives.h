#pragma once
// The shapes the point-by-point drawing tools make: a chain of edges (open, or closed by
// placing a point again) and a single polygon. Each segment between two placed points can
// be split into equal subsegments.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Shapes/Shape.h"

#include <type_traits>

class Lineseg : public Shape {
public:
    // "Line Segment": a vertex per distinct placed point (in placing order, with the
    // subsegment points between), an edge between each two consecutive placements; a point
    // placed again reuses its vertex, so the chain can close on itself. Subsegments below 1
    // become 1. Fewer than two points make an empty shape. The points' index fields are
    // used while building and then put back.
    Lineseg(const GrowArray<Point3D*>& points, int subsegments);
    template <class P, class = std::enable_if_t<std::is_base_of<Point3D, P>::value && !std::is_same<P, Point3D>::value>>
    Lineseg(const GrowArray<P*>& points, int subsegments) : Lineseg(asPoints(points), subsegments)
    {
    }
    ~Lineseg() override;

    template <class P>
    static GrowArray<Point3D*> asPoints(const GrowArray<P*>& points)
    {
        GrowArray<Point3D*> out;
        out.reserve(points.count);
        for (P* p : points)
            out.append(p);
        return out;
    }
};

class SPolygon : public Shape {
public:
    // "Polygon": one face through new vertices at the placed points in placing order (so its
    // normal follows the placing direction), each followed by the subsegment points to the
    // next, the closing ones last. Fewer than three points make an empty shape.
    SPolygon(const GrowArray<Point3D*>& points, int subsegments);
    template <class P, class = std::enable_if_t<std::is_base_of<Point3D, P>::value && !std::is_same<P, Point3D>::value>>
    SPolygon(const GrowArray<P*>& points, int subsegments) : SPolygon(Lineseg::asPoints(points), subsegments)
    {
    }
    ~SPolygon() override;
};
