// Fitting UV points into the unit square, packing islands, and evening out the texel
// density of islands.
#include "Shapes/UVLayout.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Shapes/TextureProxy.h"

#include <algorithm>
#include <cmath>

namespace {

// Face::area without the tessellator where every triangulation gives the same area: a
// triangle, or a quad whose corners lie in one plane (a layout face always does). The
// tessellator is most of the time of measuring a large layout's islands; other faces
// still go through it.
float flatFaceArea(Face& f)
{
    const int n = f.corners.count;
    if (f.holes.count > 0 || (n != 3 && n != 4))
        return f.area();
    const Vertex* p0 = f.corners.data[0].vertex;
    // Twice the area of the triangle p0 a b, as a vector (in double, as Face::area sums).
    auto cross = [p0](const Vertex* a, const Vertex* b, double out[3]) {
        const Point3D u = *a - *p0, v = *b - *p0;
        out[0] = double(u.y) * v.z - double(u.z) * v.y;
        out[1] = double(u.z) * v.x - double(u.x) * v.z;
        out[2] = double(u.x) * v.y - double(u.y) * v.x;
        return float(0.5 * std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]));
    };
    double c[3];
    const float first = cross(f.corners.data[1].vertex, f.corners.data[2].vertex, c);
    if (n == 3)
        return first;
    const Vertex* p3 = f.corners.data[3].vertex;
    const Point3D d = *p3 - *p0;
    // The fourth corner off the plane of the first three: the diagonal chosen matters.
    if (c[0] * d.x + c[1] * d.y + c[2] * d.z != 0.0)
        return f.area();
    double unused[3];
    return first + cross(f.corners.data[2].vertex, p3, unused);
}

struct Box2 {
    float xmin, xmax, ymin, ymax;
};

Box2 boxOf(const GrowArray<Vertex*>& points)
{
    Box2 b{points.data[0]->x, points.data[0]->x, points.data[0]->y, points.data[0]->y};
    for (const Vertex* p : points) {
        b.xmin = std::min(b.xmin, p->x);
        b.xmax = std::max(b.xmax, p->x);
        b.ymin = std::min(b.ymin, p->y);
        b.ymax = std::max(b.ymax, p->y);
    }
    return b;
}

bool allFinite(const GrowArray<Vertex*>& points)
{
    for (const Vertex* p : points)
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return false;
    return true;
}

struct IslandBox {
    GrowArray<Vertex*>* points;
    float height;
    float width;
};

// Rows are filled in island order: a row takes islands while its running width (each
// island's width plus spacing) is still below rowWidth. visit(island, x, rowY) for each.
template <class Visit>
float shelve(const GrowArray<IslandBox>& boxes, float rowWidth, float spacing, Visit visit)
{
    float height = 0.0f;
    int i = 0;
    while (i < boxes.count) {
        const float rowHeight = boxes.data[i].height;
        float x = 0.0f;
        do {
            visit(boxes.data[i], x, height);
            x += boxes.data[i].width + spacing;
            i++;
        } while (x < rowWidth && i < boxes.count);
        height += rowHeight + spacing;
    }
    return height;
}

} // namespace

void fitPointsToUnitSquare(GrowArray<Vertex*>& points)
{
    if (points.count < 2 || !allFinite(points))
        return;
    const Box2 b = boxOf(points);
    const float size = std::max(std::fabs(b.xmax - b.xmin), std::fabs(b.ymax - b.ymin));
    const float g = 1.0f / (size * TextureProxy::uvLayoutSpacing + size);
    // A single position (or an overflowing extent) has no scale to fit by.
    if (!(size > 0.0f) || !std::isfinite(g) || !(g > 0.0f))
        return;
    const Point3D centre(b.xmin * 0.5f + b.xmax * 0.5f, b.ymin * 0.5f + b.ymax * 0.5f, 0.0f);
    for (Vertex* p : points)
        p->set((p->x - centre.x) * g + 0.5f, (p->y - centre.y) * g + 0.5f, p->z * g);
}

void layoutIslands(GrowArray<GrowArray<Vertex*>>& islands)
{
    GrowArray<IslandBox> boxes;
    for (GrowArray<Vertex*>& island : islands) {
        if (island.count == 0)
            continue;
        Box2 b = boxOf(island);
        float height = b.ymax - b.ymin, width = b.xmax - b.xmin;
        if (width > height) {
            rotatePointsOnto(island, Point3D(1.0f, 0.0f, 0.0f), Point3D(0.0f, 1.0f, 0.0f));
            b = boxOf(island);
            std::swap(width, height);
        }
        float zmin = island.data[0]->z;
        for (const Vertex* p : island)
            zmin = std::min(zmin, p->z);
        translatePoints(island, Point3D(-b.xmin, -b.ymin, -zmin));
        boxes.append(IslandBox{&island, height, width});
    }
    if (boxes.count == 0)
        return;
    // Tallest first; a stable order for equal heights keeps layouts reproducible.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const IslandBox& a, const IslandBox& b) { return a.height > b.height; });

    float rowWidth = std::sqrt(float(boxes.count)) * boxes.data[0].width;
    const float spacing = rowWidth * TextureProxy::uvLayoutSpacing;
    float lo = rowWidth, hi = rowWidth;
    auto noVisit = [](const IslandBox&, float, float) {};
    for (int pass = 0; pass < 10; pass++) {
        const float height = shelve(boxes, rowWidth, spacing, noVisit);
        const float ratio = rowWidth / height;
        if (ratio > 0.95f && ratio < 1.05f)
            break;
        if (rowWidth > height) {
            if (lo < rowWidth) {
                hi = rowWidth;
                rowWidth = (rowWidth + lo) / 2.0f;
            } else {
                rowWidth /= 2.0f;
                lo = rowWidth;
            }
        } else if (rowWidth < hi) {
            lo = rowWidth;
            rowWidth = (rowWidth + hi) / 2.0f;
        } else {
            rowWidth *= 2.0f;
            hi = rowWidth;
        }
    }
    if (!(rowWidth > 0.0f))
        return;
    shelve(boxes, rowWidth, spacing,
           [](const IslandBox& box, float x, float y) { translatePoints(*box.points, Point3D(x, y, 0.0f)); });
}

void arrangeUVsInBounds(const GrowArray<Face*>& faces)
{
    GrowArray<GrowArray<Face*>> faceIslands;
    groupFacesIntoIslands(faces, faceIslands);
    GrowArray<GrowArray<Vertex*>> islands;
    GrowArray<Vertex*> all;
    for (const GrowArray<Face*>& island : faceIslands) {
        islands.append(GrowArray<Vertex*>());
        collectFaceVertices(island, islands.last());
        for (Vertex* v : islands.last())
            all.append(v);
    }
    layoutIslands(islands);
    fitPointsToUnitSquare(all);
}

void TextureProxy::fitToUnitSquare()
{
    GrowArray<Vertex*> all(vertices);
    fitPointsToUnitSquare(all);
    resetAxes();
    applyUVsToSource();
}

void TextureProxy::scaleUVsProportionally(const GrowArray<Face*>& list)
{
    renumberElements();
    for (Face* f : list)
        f->mark = 0;
    for (Face* f : faces)
        f->mark = 1;
    GrowArray<Face*> own;
    for (Face* f : list)
        if (f->mark == 1)
            own.append(f);
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(own, islands);

    // The first island keeps its size: alone, it has nothing to be measured against, and
    // measuring walks (and triangulates) every face twice.
    if (islands.count < 2) {
        applyUVsToSource();
        return;
    }

    // s_k = sqrt(surface area / UV area); every island is scaled by s_k / s_0. Islands
    // without area on either side have no ratio and keep their size (all of them when the
    // first one has none), so nothing infinite reaches the coordinates.
    float first = 0.0f;
    for (int k = 0; k < islands.count; k++) {
        double surface = 0.0, uv = 0.0;
        for (Face* f : islands.data[k]) {
            Face* s = sourceFaceOf(f->index);
            if (!s)
                continue;
            surface += flatFaceArea(*s);
            uv += flatFaceArea(*f);
        }
        const float ratio = float(std::sqrt(surface / uv));
        const bool usable = std::isfinite(ratio) && ratio > 0.0f;
        if (k == 0) {
            if (!usable)
                break;
            first = ratio;
            continue;
        }
        const float factor = ratio / first;
        if (!usable || !std::isfinite(factor))
            continue;
        GrowArray<Vertex*> points;
        collectFaceVertices(islands.data[k], points);
        const Point3D c = centroidOfPoints(points);
        for (Vertex* p : points)
            p->set(c.x + (p->x - c.x) * factor, c.y + (p->y - c.y) * factor, c.z + (p->z - c.z) * factor);
    }
    applyUVsToSource();
}
