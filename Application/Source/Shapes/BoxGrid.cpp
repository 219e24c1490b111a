#include "Shapes/BoxGrid.h"

#include "Base/Face.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"

using namespace PrimitiveBuild;

static_assert(sizeof(Box) == sizeof(Shape), "primitives add no data: they come from Shape::shapePool");
static_assert(sizeof(Grid) == sizeof(Shape), "primitives add no data: they come from Shape::shapePool");

namespace {
// The boundary of an (nx+1) x (ny+1) vertex grid (row by row, entry i + (nx+1) j) in ring
// order: bottom row left to right, right column upwards, top row right to left, left
// column downwards; 2 nx + 2 ny entries, corners once.
void boundaryRing(const GrowArray<Vertex*>& grid, int nx, int ny, GrowArray<Vertex*>& ring)
{
    auto at = [&](int i, int j) { return grid.data[i + (nx + 1) * j]; };
    ring.count = 0;
    for (int i = 0; i <= nx; i++)
        ring.append(at(i, 0));
    for (int j = 1; j <= ny - 1; j++)
        ring.append(at(nx, j));
    for (int i = nx; i >= 0; i--)
        ring.append(at(i, ny));
    for (int j = ny - 1; j >= 1; j--)
        ring.append(at(0, j));
}

// Joins ring `next` to ring `previous` with one quad per ring position.
void joinRings(InnerShape& mesh, const GrowArray<Vertex*>& next, const GrowArray<Vertex*>& previous)
{
    const int L = next.count;
    for (int m = 0; m < L; m++)
        addFace(mesh, {next.data[(m + 1) % L], next.data[m], previous.data[m], previous.data[(m + 1) % L]});
}
} // namespace

Box::Box(int widthSections, int heightSections, int depthSections, float width, float height, float depth)
{
    const char* title = "Cube";
    name = title;
    const int nx = atLeast(widthSections, 1), ny = atLeast(heightSections, 1), nz = atLeast(depthSections, 1);
    const double L = 2.0 * nx + 2.0 * ny;
    const double faceCount = 2.0 * nx * ny + nz * L;
    const double vertexCount = 2.0 * (nx + 1.0) * (ny + 1.0) + (nz - 1.0) * L;
    if (!allFinite({width, height, depth}) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(vertexCount));
    faces.reserve(int(faceCount));

    const float x0 = -0.5f * width, z0 = -0.5f * depth;
    const float dx = width / nx, dy = height / ny, dz = depth / nz;
    auto x = [&](int i) { return float(i) * dx + x0; };
    auto y = [&](int j) { return float(j) * dy; };

    // The front grid, each quad made as soon as its last corner exists (outward -z).
    GrowArray<Vertex*> grid;
    grid.reserve((nx + 1) * (ny + 1));
    for (int j = 0; j <= ny; j++) {
        for (int i = 0; i <= nx; i++) {
            grid.append(addVertex(*this, x(i), y(j), z0));
            if (i > 0 && j > 0) {
                auto F = [&](int a, int b) { return grid.data[a + (nx + 1) * b]; };
                addFace(*this, {F(i, j), F(i, j - 1), F(i - 1, j - 1), F(i - 1, j)});
            }
        }
    }
    GrowArray<Vertex*> previous, next;
    boundaryRing(grid, nx, ny, previous);

    // Inner depth steps: a ring of new vertices each, joined to the ring before.
    for (int k = 1; k <= nz - 1; k++) {
        const float z = float(k) * dz + z0;
        next.count = 0;
        for (int i = 0; i <= nx; i++)
            next.append(addVertex(*this, x(i), 0.0f, z));
        for (int j = 1; j <= ny - 1; j++)
            next.append(addVertex(*this, x0 + width, y(j), z));
        for (int i = nx; i >= 0; i--)
            next.append(addVertex(*this, x(i), height, z));
        for (int j = ny - 1; j >= 1; j--)
            next.append(addVertex(*this, x0, y(j), z));
        joinRings(*this, next, previous);
        std::swap(previous, next);
    }

    // The back grid (outward +z), then the last band.
    grid.count = 0;
    for (int j = 0; j <= ny; j++) {
        for (int i = 0; i <= nx; i++) {
            grid.append(addVertex(*this, x(i), y(j), z0 + depth));
            if (i > 0 && j > 0) {
                auto B = [&](int a, int b) { return grid.data[a + (nx + 1) * b]; };
                addFace(*this, {B(i, j - 1), B(i, j), B(i - 1, j), B(i - 1, j - 1)});
            }
        }
    }
    boundaryRing(grid, nx, ny, next);
    joinRings(*this, next, previous);

    finishFromFaces(*this, title, false);
}

Box::~Box() = default;

Grid::Grid(int widthSections, int depthSections, int heightSections, float width, float depth, float height)
{
    const char* title = "Grid";
    name = title;
    const int nW = atLeast(widthSections, 0), nD = atLeast(depthSections, 0), nH = atLeast(heightSections, 0);
    const double vertexCount = (nW + 1.0) * (nD + 1.0) * (nH + 1.0);
    const double faceCount = double(nW) * nD * (nH + 1.0) + double(nH) * nW + (nW == 0 ? double(nH) * nD : 0.0);
    if (!allFinite({width, depth, height}) || !fitsBudget(faceCount, vertexCount, 0.0)) {
        discard(*this, title);
        return;
    }
    vertices.reserve(int(vertexCount));
    faces.reserve(int(faceCount));

    // Positions accumulate copy by copy, as a row, a layer and a stack are swept out.
    addVertex(*this, -0.5f * width, 0.0f, -0.5f * depth);
    for (int i = 0; i < nW; i++) {
        Vertex* v = addCopy(*this, vertices.last());
        v->x += width / nW;
    }
    int sourceStart = 0, sourceCount = vertices.count;
    for (int j = 0; j < nD; j++) {
        for (int s = 0; s < sourceCount; s++) {
            Vertex* v = addCopy(*this, vertices.data[sourceStart + s]);
            v->z += depth / nD;
        }
        sourceStart += sourceCount;
    }
    sourceStart = 0;
    sourceCount = vertices.count;
    for (int k = 0; k < nH; k++) {
        for (int s = 0; s < sourceCount; s++) {
            Vertex* v = addCopy(*this, vertices.data[sourceStart + s]);
            v->y += height / nH;
        }
        sourceStart += sourceCount;
    }

    auto V = [&](int i, int j, int k) { return vertices.data[i + (nW + 1) * (j + (nD + 1) * k)]; };
    // Horizontal quads, facing +y on even layers and -y on odd ones.
    for (int i = 0; i < nW; i++) {
        for (int j = 1; j <= nD; j++) {
            for (int k = 0; k <= nH; k++) {
                if (k % 2 == 0)
                    addFace(*this, {V(i, j, k), V(i + 1, j, k), V(i + 1, j - 1, k), V(i, j - 1, k)});
                else
                    addFace(*this, {V(i, j - 1, k), V(i + 1, j - 1, k), V(i + 1, j, k), V(i, j, k)});
            }
        }
    }
    // The folds: layer k joins layer k+1 along the front row (even k) or the back row.
    for (int k = 0; k < nH; k++) {
        const int r = k % 2 == 0 ? 0 : nD;
        for (int i = 0; i < nW; i++)
            addFace(*this, {V(i, r, k), V(i + 1, r, k), V(i + 1, r, k + 1), V(i, r, k + 1)});
    }
    if (nW == 0) {
        for (int k = 0; k < nH; k++)
            for (int j = 0; j < nD; j++)
                addFace(*this, {V(0, j + 1, k), V(0, j, k), V(0, j, k + 1), V(0, j + 1, k + 1)});
        translatePoints(vertices, Point3D(0.5f * width, 0.0f, 0.0f));
    }
    if (nD == 0)
        translatePoints(vertices, Point3D(0.0f, 0.0f, 0.5f * depth));

    if (!keepIfFinite(*this, title))
        return;
    refresh(true, true, -1);
    finishTopology();
    resetAxes();
    setUVsFromXYZ(faces);
    keepIfFinite(*this, title);
}

Grid::~Grid() = default;
