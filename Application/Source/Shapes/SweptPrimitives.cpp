/*
 * Builds cylinder, cone and sphere meshes by turning one column of vertices about the y axis. Each
 * constructor checks sizes and counts before allocating, puts its first column in the mesh, then
 * gives sweepColumnAroundY callbacks that add side quads and end triangles. Entry m of column c
 * therefore lands at vertices[c * L + m]. The caps index by that rule, so centres and poles,
 * though created earlier, are appended only after the sweep.
 */
#include "Shapes/SweptPrimitives.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"

using namespace PrimitiveBuild;

static_assert(sizeof(Cylinder) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(Cone) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(Sphere) == sizeof(Shape), "primitives add no data");

void sweepColumnAroundY(InnerShape& mesh, const GrowArray<Vertex*>& column0, int sections,
                        const std::function<void(Vertex** previous, Vertex** next, int m)>& sideQuad,
                        const std::function<void(Vertex** previous, Vertex** next)>& afterStep)
{
    const int L = column0.count;
    const float step = 360.0f / float(sections);
    const Point3D up(0.0f, 1.0f, 0.0f);
    // Works on a copy, because the swaps below would otherwise lose the column that the last step
    // must return to.
    GrowArray<Vertex*> previous(column0), next;
    next.reserve(L);
    for (int i = 0; i < sections; i++) {
        const bool last = i == sections - 1;
        next.count = 0;
        for (int m = 0; m < L; m++) {
            // With 4 sections this makes 3 new columns in 4 steps; reusing column0 in the last one
            // avoids a doubled seam.
            next.append(last ? column0.data[m] : addCopy(mesh, previous.data[m]));
            if (m >= 1)
                sideQuad(previous.data, next.data, m);
        }
        afterStep(previous.data, next.data);
        if (!last) {
            // Turning comes after the callbacks, so until then a new column still lies on the
            // previous one: callbacks may join vertices but not rely on their positions.
            rotatePoints(next, up, step);
            std::swap(previous, next);
        }
    }
}

namespace {
// The cap through entry `row` of every column, columns in the given direction. Two
// columns would make a face of two corners: the two bands already close that sheet.
void capThroughColumns(InnerShape& mesh, int columns, int L, int row, bool downwards)
{
    if (columns < 3)
        return;
    Face* f = new Face();
    for (int k = 0; k < columns; k++) {
        // The direction must run each shared edge opposite to the side quad beside it: columns
        // descend for the top cap and ascend for the bottom.
        const int c = downwards ? columns - 1 - k : k;
        f->appendVertex(mesh.vertices.data[c * L + row]);
    }
    mesh.faces.append(f);
}

// A centre or pole vertex joins the vertex list only when a face uses it.
void appendOrRecycle(InnerShape& mesh, Vertex* v, bool used)
{
    if (used)
        mesh.vertices.append(v);
    else
        v->recycle();
}
} // namespace

Cylinder::Cylinder(int sections, int heightSections, bool spokes, float radius, float height)
{
    const char* title = "Cylinder";
    name = title;
    const int S = atLeast(sections, 2), H = atLeast(heightSections, 1);
    // Counted in double so that huge section counts cannot overflow int before the budget test.
    // With S = 8 and H = 2 there are 16 quads plus 16 triangles, or plus 2 caps.
    const double faceCount = double(S) * H + (spokes ? 2.0 * S : 2.0);
    const double vertexCount = double(S) * (H + 1.0) + 2.0;
    if (!allFinite({radius, height}) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(vertexCount));
    faces.reserve(int(faceCount));

    Vertex* top = new Vertex(0.0f, height, 0.0f);
    Vertex* bottom = new Vertex(0.0f, 0.0f, 0.0f);
    GrowArray<Vertex*> column;
    column.append(addVertex(*this, radius, 0.0f, 0.0f));
    for (int k = 0; k < H; k++) {
        Vertex* v = addCopy(*this, column.last());
        // Heights add up from copy to copy: height 3 with H = 2 gives entries at 0, 1.5 and 3.
        v->y += height / H;
        column.append(v);
    }
    const int L = column.count;
    sweepColumnAroundY(
        *this, column, S,
        [&](Vertex** prev, Vertex** next, int m) { addFace(*this, {next[m - 1], prev[m - 1], prev[m], next[m]}); },
        [&](Vertex** prev, Vertex** next) {
            if (!spokes)
                return;
            addFace(*this, {next[L - 1], prev[L - 1], top});
            addFace(*this, {prev[0], next[0], bottom});
        });
    if (!spokes) {
        capThroughColumns(*this, S, L, L - 1, true);
        capThroughColumns(*this, S, L, 0, false);
    }
    appendOrRecycle(*this, top, spokes);
    appendOrRecycle(*this, bottom, spokes);

    finishFromFaces(*this, title, true);
}

Cylinder::~Cylinder() = default;

Cone::Cone(int sections, int heightSections, bool spokes, float topRadius, float bottomRadius, float height)
{
    const char* title = "Cone";
    name = title;
    const int S = atLeast(sections, 2), H = atLeast(heightSections, 1);
    // An upper bound: a pointed end trades a band of quads for its fan, and a flat cap is a single
    // face.
    const double faceCount = double(S) * H + 2.0 * S;
    const double vertexCount = double(S) * (H + 1.0) + 2.0;
    if (!allFinite({topRadius, bottomRadius, height}) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(vertexCount));
    faces.reserve(int(faceCount));

    const bool pointedTop = topRadius == 0.0f, pointedBottom = bottomRadius == 0.0f;
    Vertex* apex = new Vertex(0.0f, height, 0.0f);
    Vertex* bottom = new Vertex(0.0f, 0.0f, 0.0f);
    const Point3D d((topRadius - bottomRadius) / H, height / H, 0.0f);

    // No profile point on the axis at a pointed end: the fan's centre stands there.
    GrowArray<Vertex*> column;
    Vertex* first = addVertex(*this, bottomRadius, 0.0f, 0.0f);
    // The bottom centre already stands at y = 0, so the profile starts one step up.
    if (pointedBottom)
        first->set(*first + d);
    column.append(first);
    // Each pointed end takes one point off the profile. With H = 3, height 3 and only the top
    // pointed, 2 copies give entries at y = 0, 1 and 2, and the apex closes at 3. With H = 1 the
    // single entry yields no side quads, just the fan.
    const int copies = H - (pointedTop ? 1 : 0) - (pointedBottom ? 1 : 0);
    for (int k = 0; k < copies; k++) {
        Vertex* v = addCopy(*this, column.last());
        v->set(*v + d);
        column.append(v);
    }
    const int L = column.count;
    const bool topFan = pointedTop || spokes, bottomFan = pointedBottom || spokes;
    sweepColumnAroundY(
        *this, column, S,
        [&](Vertex** prev, Vertex** next, int m) { addFace(*this, {next[m - 1], prev[m - 1], prev[m], next[m]}); },
        [&](Vertex** prev, Vertex** next) {
            if (topFan)
                addFace(*this, {next[L - 1], prev[L - 1], apex});
            if (bottomFan)
                addFace(*this, {prev[0], next[0], bottom});
        });
    if (!topFan)
        capThroughColumns(*this, S, L, L - 1, true);
    if (!bottomFan)
        capThroughColumns(*this, S, L, 0, false);
    appendOrRecycle(*this, apex, topFan);
    appendOrRecycle(*this, bottom, bottomFan);

    finishFromFaces(*this, title, false);
}

Cone::~Cone() = default;

Sphere::Sphere(int sections, int heightSections, float radius)
{
    const char* title = "Sphere";
    name = title;
    // Fewer than two height sections leave no meridian for the pole fans to reach.
    const int S = atLeast(sections, 2), n = atLeast(heightSections, 2);
    // The bands at the poles are triangles: S = 8 and n = 4 give 16 quads and 16 triangles, 32
    // faces in all, on 26 vertices.
    const double faceCount = double(S) * n;
    const double vertexCount = double(S) * (n - 1.0) + 2.0;
    if (!allFinite({radius}) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(vertexCount));
    faces.reserve(int(faceCount));

    Vertex* north = new Vertex(0.0f, radius, 0.0f);
    Vertex* south = new Vertex(0.0f, -radius, 0.0f);
    // The meridian from north to south, each point the one before turned about +z.
    GrowArray<Vertex*> column;
    const float b = 180.0f / float(n);
    const Point3D zAxis(0.0f, 0.0f, 1.0f);
    // Stops one turn short of the south pole: n = 4 gives points at 45, 90 and 135 degrees from
    // north.
    for (int k = 1; k <= n - 1; k++) {
        Vertex* v = addCopy(*this, k == 1 ? north : column.last());
        v->rotate(zAxis, b);
        column.append(v);
    }
    const int L = column.count;
    sweepColumnAroundY(
        *this, column, S,
        [&](Vertex** prev, Vertex** next, int m) { addFace(*this, {next[m], prev[m], prev[m - 1], next[m - 1]}); },
        [&](Vertex** prev, Vertex** next) {
            addFace(*this, {next[0], prev[0], north});
            addFace(*this, {prev[L - 1], next[L - 1], south});
        });
    vertices.append(north);
    vertices.append(south);
    // The meridian had to be turned about the origin, so the lift onto the ground plane waits
    // until now, when the list also holds both poles.
    translatePoints(vertices, Point3D(0.0f, radius, 0.0f));

    finishFromFaces(*this, title, false);
}

Sphere::~Sphere() = default;
