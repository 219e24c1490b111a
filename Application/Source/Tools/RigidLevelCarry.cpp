#include "Tools/RigidLevelCarry.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cmath>

namespace {

// How many elements ahead the carry asks for memory.
constexpr int carryAhead = 12;

struct Vec {
    double x, y, z;
};

Vec vec(const Point3D& p) { return Vec{double(p.x), double(p.y), double(p.z)}; }
Vec vec(const Vertex& v) { return Vec{double(v.x), double(v.y), double(v.z)}; }
Vec minus(const Vec& a, const Vec& b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(const Vec& a, const Vec& b) { return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

// p -> s R p + t with R a proper rotation and s > 0.
struct Similarity {
    double m[3][3] = {};
    double t[3] = {};
    double scale = 1.0;

    Vec apply(const Vec& p) const
    {
        return Vec{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t[0],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t[1],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t[2]};
    }
};

// How far a point may stand from where the map puts it: float rounding at the cage's size.
double toleranceFor(const PointerArray<Vertex>& cage)
{
    double size = 0.0;
    for (const Vertex* v : cage)
        size = std::max(size, std::max(std::fabs(double(v->x)), std::max(std::fabs(double(v->y)), std::fabs(double(v->z)))));
    return 1e-5 * (size + 1e-6);
}

// The map is read off three well-spread cage points, then checked on every cage point: a
// cage bent, scaled unevenly or mirrored is no such map.
bool fitSimilarity(const GrowArray<Point3D>& from, const PointerArray<Vertex>& to, double tolerance, Similarity& out)
{
    const int n = from.count;
    if (n < 3 || to.count != n)
        return false;
    const Vec a = vec(from.data[0]);
    int bi = 0;
    double far = 0.0;
    for (int i = 1; i < n; i++) {
        const Vec d = minus(vec(from.data[i]), a);
        const double l = dot(d, d);
        if (l > far) {
            far = l;
            bi = i;
        }
    }
    if (!(far > 0.0))
        return false;
    const Vec u = minus(vec(from.data[bi]), a);
    int ci = 0;
    double area = 0.0;
    for (int i = 1; i < n; i++) {
        const Vec c = cross(u, minus(vec(from.data[i]), a));
        const double l = dot(c, c);
        if (l > area) {
            area = l;
            ci = i;
        }
    }
    // Points on one line leave the turn about that line open.
    if (!(area > 1e-12 * far * far))
        return false;
    const Vec v = minus(vec(from.data[ci]), a);
    const Vec w = cross(u, v);

    const Vec a2 = vec(*to.data[0]);
    const Vec u2 = minus(vec(*to.data[bi]), a2);
    const Vec v2 = minus(vec(*to.data[ci]), a2);
    const double s = length(u2) / length(u);
    if (!(s > 0.0) || !std::isfinite(s))
        return false;
    // s R (u x v) = (s R u x s R v) / s.
    Vec w2 = cross(u2, v2);
    w2 = Vec{w2.x / s, w2.y / s, w2.z / s};

    // A = [u2 v2 w2] [u v w]^-1, the inverse by cofactors.
    const Vec r0 = cross(v, w), r1 = cross(w, u), r2 = cross(u, v);
    const double det = dot(u, r0);
    if (!(std::fabs(det) > 0.0))
        return false;
    const Vec inv[3] = {r0, r1, r2}; // rows of the inverse, times det
    const Vec cols[3] = {u2, v2, w2};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            const double* col[3] = {&cols[0].x, &cols[1].x, &cols[2].x};
            const double* row[3] = {&inv[0].x, &inv[1].x, &inv[2].x};
            double sum = 0.0;
            for (int k = 0; k < 3; k++)
                sum += col[k][r] * row[k][c];
            out.m[r][c] = sum / det;
        }
    out.scale = s;
    // The linear part must be s times a proper rotation.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double g = 0.0;
            for (int k = 0; k < 3; k++)
                g += out.m[k][i] * out.m[k][j];
            const double want = i == j ? s * s : 0.0;
            if (std::fabs(g - want) > 1e-4 * s * s)
                return false;
        }
    const double turn = out.m[0][0] * (out.m[1][1] * out.m[2][2] - out.m[1][2] * out.m[2][1]) -
                        out.m[0][1] * (out.m[1][0] * out.m[2][2] - out.m[1][2] * out.m[2][0]) +
                        out.m[0][2] * (out.m[1][0] * out.m[2][1] - out.m[1][1] * out.m[2][0]);
    if (!(turn > 0.0))
        return false;
    const Vec ma = out.apply(a);
    out.t[0] = a2.x - ma.x;
    out.t[1] = a2.y - ma.y;
    out.t[2] = a2.z - ma.z;

    for (int i = 0; i < n; i++) {
        const Vec p = out.apply(vec(from.data[i]));
        const Vec q = vec(*to.data[i]);
        if (length(minus(p, q)) > tolerance)
            return false;
    }
    return true;
}

// A few points of each carried level against their stencils over the cage as it is now:
// levels that were not in step with the recorded cage, or that drifted over many carries,
// fail here and are refreshed in full.
bool levelsFollowTheCage(Shape* shape, int top, double tolerance)
{
    const int samples = 16;
    for (int level = 1; level <= top; level++) {
        const InnerShape* mesh = shape->levels.levels.data[level]->mesh;
        const int n = mesh->vertices.count;
        for (int k = 0; k < samples && n > 0; k++) {
            const Vertex* v = mesh->vertices.data[int((long long)(n - 1) * k / (samples - 1))];
            if (v->stencil().count == 0)
                continue;
            const Point3D s = InnerShape::stencilPosition(*v);
            if (length(minus(vec(s), vec(*v))) > tolerance)
                return false;
        }
    }
    return true;
}

void turnTriple(FloatTriple& n, const double r[3][3])
{
    const double x = n.x, y = n.y, z = n.z;
    n.set(float(r[0][0] * x + r[0][1] * y + r[0][2] * z), float(r[1][0] * x + r[1][1] * y + r[1][2] * z),
          float(r[2][0] * x + r[2][1] * y + r[2][2] * z));
}

} // namespace

RigidLevelCarry::~RigidLevelCarry() { clear(); }

void RigidLevelCarry::clear()
{
    for (Entry* e : entries)
        delete e;
    entries.clear();
}

RigidLevelCarry::Entry* RigidLevelCarry::find(const Shape* shape) const
{
    for (Entry* e : entries)
        if (e->shape == shape)
            return e;
    return nullptr;
}

void RigidLevelCarry::record(Shape* shape)
{
    Entry* e = find(shape);
    if (!e) {
        e = new Entry;
        e->shape = shape;
        entries.append(e);
    }
    e->changeCount = shape->changeCount();
    e->displayLevel = shape->displayLevel();
    e->cage.clear();
    e->cage.reserve(shape->vertices.count);
    for (const Vertex* v : shape->vertices)
        e->cage.append(Point3D(v->x, v->y, v->z));
}

bool RigidLevelCarry::carry(Shape* shape)
{
    Entry* e = find(shape);
    if (!e || e->changeCount != shape->changeCount() || e->displayLevel != shape->displayLevel())
        return false;
    const int top = std::min(shape->displayLevel(), shape->highestLevel());
    if (top < 1)
        return false;
    for (int level = 1; level <= top; level++) {
        const InnerShape* mesh = shape->levels.levels.data[level]->mesh;
        if (!mesh || mesh == shape)
            return false;
    }
    Similarity map;
    const double tolerance = toleranceFor(shape->vertices);
    if (!fitSimilarity(e->cage, shape->vertices, tolerance, map))
        return false;

    // What Shape::refresh does, with the levels carried instead of recomputed.
    const int mode = shape->effectiveShadingMode();
    const bool smooth = InnerShape::isSmoothMode(mode);
    shape->InnerShape::refresh(true, false, mode);
    shape->dropImperfectDrawArrays();
    double turn[3][3];
    double offIdentity = 0.0;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            turn[r][c] = map.m[r][c] / map.scale;
            offIdentity = std::max(offIdentity, std::fabs(turn[r][c] - (r == c ? 1.0 : 0.0)));
        }
    // A plain move leaves every normal as it is (to within rounding): the faces are not
    // touched at all.
    const bool turns = offIdentity > 1e-6;
    for (int level = 1; level <= top; level++) {
        InnerShape* mesh = shape->levels.levels.data[level]->mesh;
        mesh->dropQuadGroupArrays();
        // A level is millions of elements each on a line of its own: they are asked for a
        // little ahead, so the memory waits overlap instead of coming one by one.
        const int vertexCount = mesh->vertices.count;
        Vertex* const* vertices = mesh->vertices.data;
        for (int i = 0; i < vertexCount; i++) {
            if (i + carryAhead < vertexCount)
                __builtin_prefetch(vertices[i + carryAhead], 1);
            Vertex* v = vertices[i];
            const Vec p = map.apply(vec(*v));
            v->set(float(p.x), float(p.y), float(p.z));
            if (smooth && turns)
                turnTriple(v->normal, turn);
        }
        if (turns) {
            const int faceCount = mesh->faces.count;
            Face* const* faces = mesh->faces.data;
            for (int i = 0; i < faceCount; i++) {
                if (i + carryAhead < faceCount)
                    __builtin_prefetch(&faces[i + carryAhead]->normal, 1);
                turnTriple(faces[i]->normal, turn);
            }
        }
    }
    if (!levelsFollowTheCage(shape, top, tolerance))
        return false;
    shape->rebuildFastDrawArrays();
    record(shape);
    return true;
}
