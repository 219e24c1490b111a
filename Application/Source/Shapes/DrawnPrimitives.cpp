#include "Shapes/DrawnPrimitives.h"

#include "Base/Face.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"

using namespace PrimitiveBuild;

static_assert(sizeof(Lineseg) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(SPolygon) == sizeof(Shape), "primitives add no data");

namespace {
// The n - 1 points that split the segment from p to q into n equal parts: new vertices
// appended to the mesh and, when given, to chain.
void appendSubsegmentPoints(InnerShape& mesh, GrowArray<Vertex*>* chain, const Point3D& p, const Point3D& q, int n)
{
    for (int k = 1; k < n; k++) {
        const float t = float(k) / float(n);
        const Point3D at = p * (1.0f - t) + q * t;
        Vertex* v = addVertex(mesh, at.x, at.y, at.z);
        if (chain)
            chain->append(v);
    }
}

bool hasNullPoint(const GrowArray<Point3D*>& points)
{
    for (const Point3D* p : points)
        if (!p)
            return true;
    return false;
}
} // namespace

Lineseg::Lineseg(const GrowArray<Point3D*>& points, int subsegments)
{
    const char* title = "Line Segment";
    name = title;
    const int n = atLeast(subsegments, 1);
    const double count = double(points.count) * n;
    if (points.count < 2 || hasNullPoint(points) || !fitsBudget(0.0, count, count)) {
        discard(*this, title);
        return;
    }

    GrowArray<int> savedIndices;
    for (Point3D* p : points) {
        savedIndices.append(p->index);
        p->index = -1;
    }
    // The chain as placed: a point placed again brings back the vertex of its first placing
    // (its index field holds that placing's number). Vertices are made in chain order, so
    // the vertex list holds the chain's distinct vertices in order of first appearance.
    GrowArray<Vertex*> chain, vertexOfPlacing;
    for (int j = 0; j < points.count; j++) {
        Point3D* p = points.data[j];
        if (j > 0 && n > 1)
            appendSubsegmentPoints(*this, &chain, *points.data[j - 1], *p, n);
        Vertex* v = nullptr;
        if (p->index == -1) {
            p->index = j;
            v = addVertex(*this, p->x, p->y, p->z);
            chain.append(v);
        } else {
            chain.append(vertexOfPlacing.data[p->index]);
        }
        vertexOfPlacing.append(v);
    }
    for (int j = points.count - 1; j >= 0; j--)
        points.data[j]->index = savedIndices.data[j];

    // An edge between each two consecutive placements; placing a point twice in a row
    // would make an edge from a vertex to itself.
    for (int i = 0; i + 1 < chain.count; i++)
        if (chain.data[i] != chain.data[i + 1])
            addEdge(*this, chain.data[i], chain.data[i + 1]);

    // Going back along a segment already drawn gives the same vertex pair twice: the later
    // edge is dropped, and recycled since nothing else can hold it yet.
    finishWire(*this, title, true);
}

Lineseg::~Lineseg() = default;

SPolygon::SPolygon(const GrowArray<Point3D*>& points, int subsegments)
{
    const char* title = "Polygon";
    name = title;
    const int n = atLeast(subsegments, 1);
    const int k = points.count;
    const double count = double(k) * n;
    if (k < 3 || hasNullPoint(points) || !fitsBudget(1.0, count, count)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(count));
    for (int j = 0; j < k; j++) {
        const Point3D* p = points.data[j];
        addVertex(*this, p->x, p->y, p->z);
        if (j < k - 1 && n > 1)
            appendSubsegmentPoints(*this, nullptr, *p, *points.data[j + 1], n);
    }
    if (n > 1)
        appendSubsegmentPoints(*this, nullptr, *points.data[k - 1], *points.data[0], n);

    Face* face = new Face();
    const int N = vertices.count;
    for (int c = 0; c < N; c++) {
        Edge* e = new Edge(vertices.data[c], vertices.data[(c + 1) % N]);
        e->addFace(face);
        e->setBoundary(true);
        edges.append(e);
        face->appendCorner(vertices.data[c], e);
    }
    faces.append(face);
    renumberElements();

    finishAsBuilt(*this, title);
}

SPolygon::~SPolygon() = default;
