/*
 * Builds ring-shaped primitives inside their constructors, filling the vertex, edge and face lists
 * inherited from Shape. Each constructor raises its counts to a minimum, then tests the arguments
 * and the expected size before it reserves or creates anything, and discards the shape if either
 * test fails. Points are made by copying the previous vertex and moving the copy, so list order
 * follows the outline. The finishing calls come last because they work on the completed geometry.
 */
#include "Shapes/TorusCircleArc.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"
#include "Shapes/SweptPrimitives.h"

#include <cmath>

using namespace PrimitiveBuild;

static_assert(sizeof(Torus) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(Circle) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(ArcSpiral) == sizeof(Shape), "primitives add no data");

Torus::Torus(int radialSections, int circumferenceSections, float innerRadius, float outerRadius)
{
    const char* title = "Torus";
    name = title;
    const int Rs = atLeast(radialSections, 2), Cs = atLeast(circumferenceSections, 2);
    // Multiplied in double because two large section counts could overflow int; the casts back to
    // int wait until the budget check has passed.
    const double count = double(Rs) * Cs;
    if (!allFinite({innerRadius, outerRadius}) || !fitsBudget(count, count, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(count));
    faces.reserve(int(count));

    // Radii 1 and 3 give t = 1, and the later shift by t + innerRadius puts the tube's centre line
    // at x = 2.
    const float t = std::fabs((outerRadius - innerRadius) * 0.5f);
    const Point3D zAxis(0.0f, 0.0f, 1.0f);
    GrowArray<Vertex*> column;
    column.append(addVertex(*this, t, 0.0f, 0.0f));
    for (int k = 1; k < Cs; k++) {
        Vertex* v = addCopy(*this, column.last());
        // The copy already carries the earlier turns, so one fixed step is enough: with Cs = 4 the
        // entries lie at 0, 90, 180 and 270 degrees.
        v->rotate(zAxis, 360.0f / float(Cs));
        column.append(v);
    }
    translatePoints(column, Point3D(t + innerRadius, 0.0f, 0.0f));

    // The cross-section is a closed ring: each step ends with the quad that wraps to entry 0.
    const int L = Cs;
    sweepColumnAroundY(
        *this, column, Rs,
        [&](Vertex** prev, Vertex** next, int m) { addFace(*this, {prev[m], prev[m - 1], next[m - 1], next[m]}); },
        [&](Vertex** prev, Vertex** next) { addFace(*this, {prev[0], prev[L - 1], next[L - 1], next[0]}); });

    // Finite radii can still overflow in the arithmetic above, so the points are tested before
    // topology is built on them.
    if (!keepIfFinite(*this, title))
        return;
    finishTopology();
    refresh(true, false, -1);
    setUVsFromXYZ(faces);
    keepIfFinite(*this, title);
}

Torus::~Torus() = default;

Circle::Circle(int sections, bool fill, bool spokes, float radius)
{
    const char* title = fill ? "Polygon" : "Line Segment";
    name = title;
    // Fewer than three sections would repeat a vertex round the loop or face.
    const int S = atLeast(sections, 3);
    // Sized for the largest variant, the fan, whichever one is built: S triangles, S + 1 vertices,
    // and S rim edges plus S spokes.
    if (!allFinite({radius}) || !fitsBudget(double(S), S + 1.0, double(S) * 2.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(S + 1);

    const Point3D down(0.0f, -1.0f, 0.0f);
    addVertex(*this, radius, 0.0f, 0.0f);
    for (int k = 1; k < S; k++) {
        Vertex* last = vertices.last();
        Vertex* copy = new Vertex(*last);
        if (!fill)
            addEdge(*this, last, copy);
        copy->rotate(down, 360.0f / float(S));
        vertices.append(copy);
    }
    // Without fill, spokes has no effect.
    if (!fill) {
        addEdge(*this, vertices.data[S - 1], vertices.data[0]);
        rebuildEdges(false);
    } else if (!spokes) {
        // The whole vertex list becomes the face's outline, so it must hold nothing but rim points
        // here.
        addFace(*this, vertices);
        finishTopology();
    } else {
        Vertex* centre = new Vertex(0.0f, 0.0f, 0.0f);
        // The modulo closes the fan: with S = 4, k = 3 pairs vertex 3 with vertex 0.
        for (int k = 0; k < S; k++)
            addFace(*this, {centre, vertices.data[k], vertices.data[(k + 1) % S]});
        vertices.append(centre);
        finishTopology();
    }

    finishAsBuilt(*this, title);
}

Circle::~Circle() = default;

ArcSpiral::ArcSpiral(int sections, float radius, float innerRadius, float height, float degrees)
{
    const char* title = "Line Segment";
    name = title;
    const int S = atLeast(sections, 1);
    if (!allFinite({radius, innerRadius, height, degrees}) || !fitsBudget(0.0, S + 1.0, double(S))) {
        discard(*this, title);
        return;
    }
    vertices.reserve(S + 1);
    edges.reserve(S);

    const Point3D step((innerRadius - radius) / float(S), height / float(S), 0.0f);
    addVertex(*this, radius, 0.0f, 0.0f);
    for (int k = 0; k < S; k++) {
        Vertex* last = vertices.last();
        Vertex* copy = new Vertex(*last);
        Edge* e = new Edge(last, copy);
        // Steps run along the unturned line; turning here would pass each rotation on to the next
        // copy, and the x step would no longer change the radius alone.
        copy->set(*copy + step);
        vertices.append(copy);
        edges.append(e);
    }
    const Point3D up(0.0f, 1.0f, 0.0f);
    // Each angle is measured from the start: 360 degrees in 4 sections turns vertex 2 by 180.
    for (int k = 0; k <= S; k++)
        vertices.data[k]->rotate(up, float(k) * (degrees / float(S)));

    finishWire(*this, title, false);
}

ArcSpiral::~ArcSpiral() = default;
