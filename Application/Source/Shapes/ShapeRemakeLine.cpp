// Turning the smooth curve of a subdivided line shape into a new plain line that keeps only
// the points where the curve has turned by more than a tolerance since the last kept one.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

#include <cmath>

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

// Degrees between the directions b - a and c - b.
double turnAt(const Vertex& a, const Vertex& b, const Vertex& c)
{
    const Point3D in = Point3D::normalized(b - a);
    const Point3D out = Point3D::normalized(c - b);
    double dot = double(in.x) * out.x + double(in.y) * out.y + double(in.z) * out.z;
    // Rounding can carry the product of two unit vectors just past +-1.
    dot = dot > 1.0 ? 1.0 : (dot < -1.0 ? -1.0 : dot);
    return std::acos(dot) * DegreesPerRadian;
}

} // namespace

Shape* Shape::remakeSubdividedLine(float degreeTolerance)
{
    Shape* result = new Shape();
    InnerShape* top = levelMesh(highestLevel());
    Shape* work = new Shape(static_cast<const InnerShape&>(*top));
    work->orderPolyline();
    const PointerArray<Vertex>& points = work->vertices;
    const int n = points.count;

    Vertex* lastKept = nullptr;
    auto keep = [&](const Vertex* p) {
        Vertex* v = new Vertex(*p);
        result->vertices.append(v);
        if (lastKept) {
            Edge* e = new Edge(v, lastKept);
            e->setBoundary(true);
            result->edges.append(e);
        }
        lastKept = v;
    };
    if (n >= 1)
        keep(points.data[0]);
    float turned = 0.0f;
    for (int i = 1; i < n - 1; i++) {
        turned += float(std::fabs(turnAt(*points.data[i - 1], *points.data[i], *points.data[i + 1])));
        if (std::fabs(turned) > degreeTolerance) {
            keep(points.data[i]);
            turned = 0.0f;
        }
    }
    if (n >= 2)
        keep(points.data[n - 1]);

    work->recycle();
    // The kept points are copies of level points and carry those points' numbers.
    result->renumberElements();
    result->resetAxes();
    return result;
}
