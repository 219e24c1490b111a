// Least-squares conformal unwrapping of the islands of a TextureProxy.
//
// Each island is one sparse least-squares system: variables 2i and 2i + 1 are u and v of
// island vertex i, every triangle of the source faces' tessellation adds two rows (the real
// and imaginary parts of "this triangle's map is a similarity"), and pinned vertices are
// locked. The islands of one call are solved one after the other and the proxy is
// renumbered, refreshed and written back once, so that many small islands (a per-face
// layout) cost no more than one large one.
#include "Shapes/UnwrapLSCM.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/LeastSquaresSolver.h"
#include "Base/Point3D.h"
#include "Base/Vertex.h"
#include "Shapes/TextureProxy.h"
#include "Shapes/UVLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// CG stops once the normal equations' relative residual is below this.
constexpr double solveThreshold = 1e-10;
// Up to this many vertices the farthest pair is found exactly; above, by two sweeps.
constexpr int exactFarthestPairLimit = 2048;

bool isPinned(const Vertex* v) { return (v->flags2 & VertexPinned) != 0; }

// The surface position a UV vertex stands for; null when it is not linked.
const Vertex* surfaceVertexOf(const Vertex* v)
{
    return v->isProxy() ? static_cast<const ProxyVertex*>(v)->sourceVertex : nullptr;
}

double distance3D(const Vertex* a, const Vertex* b)
{
    const double dx = double(a->x) - b->x, dy = double(a->y) - b->y, dz = double(a->z) - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The island's distinct vertices in order of first appearance (faces in list order, outer
// ring then hole rings); each gets its number as mark. A fresh stamp in the tags tells the
// vertices already numbered, so no pass over the whole proxy is needed per island.
void numberIslandVertices(const GrowArray<Face*>& island, GrowArray<Vertex*>& out)
{
    const int stamp = getUniqueLargeInt();
    auto visit = [&](const GrowArray<FaceCorner>& ring) {
        for (const FaceCorner& c : ring) {
            Vertex* v = c.vertex;
            if (!v || v->tag == stamp)
                continue;
            v->tag = stamp;
            v->mark = out.count;
            out.append(v);
        }
    };
    for (const Face* f : island) {
        visit(f->corners);
        for (const Face& hole : f->holes)
            visit(hole.corners);
    }
}

// An island drawn at a single UV point gives the extreme walk one position only, and the
// solve would collapse it. Pin instead two vertices far apart on the surface, their surface
// distance apart along u: the pinned vertex and the one farthest from it when there is one
// pin, else the farthest pair at (0, 0) and (d, 0). False when fewer than two vertices are
// linked to the surface or they all sit at one surface point.
bool pinFarthestSurfacePair(const GrowArray<Vertex*>& list, Vertex* pinned)
{
    GrowArray<Vertex*> linked;
    for (Vertex* v : list)
        if (surfaceVertexOf(v) && v != pinned)
            linked.append(v);
    auto farthestFrom = [&](const Vertex* from, Vertex*& best) {
        double most = -1.0;
        for (Vertex* v : linked) {
            const double d = distance3D(surfaceVertexOf(v), from);
            if (d > most) {
                most = d;
                best = v;
            }
        }
        return most;
    };

    Vertex* first = nullptr;
    Vertex* second = nullptr;
    double d = 0.0;
    if (pinned) {
        if (!surfaceVertexOf(pinned) || linked.count == 0)
            return false;
        d = farthestFrom(surfaceVertexOf(pinned), second);
        first = pinned;
    } else if (linked.count < 2) {
        return false;
    } else if (linked.count <= exactFarthestPairLimit) {
        for (int i = 0; i < linked.count; i++)
            for (int j = i + 1; j < linked.count; j++) {
                const double dij = distance3D(surfaceVertexOf(linked[i]), surfaceVertexOf(linked[j]));
                if (dij > d) {
                    d = dij;
                    first = linked[i];
                    second = linked[j];
                }
            }
    } else {
        // Two sweeps: the vertex farthest from the first one, then the one farthest from it.
        Vertex* a = nullptr;
        farthestFrom(surfaceVertexOf(linked[0]), a);
        d = farthestFrom(surfaceVertexOf(a), second);
        first = a;
        if (first->mark > second->mark)
            std::swap(first, second);
    }
    if (!first || !second || !(d > 0.0) || !std::isfinite(d))
        return false;

    if (!pinned)
        first->set(0.0f, 0.0f, 0.0f);
    second->set(first->x + float(d), first->y, 0.0f);
    first->setFlag2(VertexPinned, true);
    second->setFlag2(VertexPinned, true);
    return true;
}

// Two pins at the extremes of the island's longer UV extent. Among several vertices at an
// extreme the walk keeps a pair that lines up on the main axis.
void addAutomaticPins(const GrowArray<Vertex*>& list, Vertex* pinned)
{
    Point3D min, max;
    vertexListBounds(list, min, max);
    const bool alongX = max.x - min.x >= max.y - min.y;
    const float mainMin = alongX ? min.x : min.y, mainMax = alongX ? max.x : max.y;
    if (mainMax - mainMin == 0.0f && pinFarthestSurfacePair(list, pinned))
        return;

    auto mainOf = [alongX](const Vertex* v) { return alongX ? v->x : v->y; };
    auto otherOf = [alongX](const Vertex* v) { return alongX ? v->y : v->x; };
    Vertex* high = nullptr;
    Vertex* low = nullptr;
    for (Vertex* v : list) {
        if (mainOf(v) == mainMax && !(high && low && otherOf(v) != otherOf(low)))
            high = v;
        if (mainOf(v) == mainMin && !(high && low && otherOf(v) != otherOf(high)))
            low = v;
    }
    if (low)
        low->setFlag2(VertexPinned, true);
    if (high && high != low)
        high->setFlag2(VertexPinned, true);
}

// Two rows per triangle of the source face's tessellation. a holds the proxy face's
// distinct vertices (numbered), b the source face's; tris is scratch.
void addFaceRows(const Face* proxyFace, const Face* sourceFace, GrowArray<Vertex*>& a, GrowArray<Vertex*>& b,
                 GrowArray<int>& tris)
{
    a.count = 0;
    b.count = 0;
    proxyFace->collectVertices(a, false);
    sourceFace->collectVertices(b, false);
    if (a.count != b.count)
        return;
    tris.count = 0;
    if (b.count == 3 && sourceFace->corners.count == 3 && sourceFace->holes.count == 0) {
        // A triangle is its own tessellation. (The squared sum of a triangle's two rows
        // does not depend on which corner comes first, so this matches the tessellator.)
        tris.append(0);
        tris.append(1);
        tris.append(2);
    } else {
        for (int k = 0; k < b.count; k++)
            b[k]->mark = k;
        sourceFace->triangleIndices(tris);
    }

    for (int t = 0; t + 2 < tris.count; t += 3) {
        const int k0 = tris[t], k1 = tris[t + 1], k2 = tris[t + 2];
        if (k0 < 0 || k1 < 0 || k2 < 0 || k0 >= b.count || k1 >= b.count || k2 >= b.count)
            continue;
        const Vertex* p0 = b[k0];
        const Vertex* p1 = b[k1];
        const Vertex* p2 = b[k2];
        // The triangle in its own plane: p0 at the origin, p1 on the +x axis.
        const double e1[3] = {double(p1->x) - p0->x, double(p1->y) - p0->y, double(p1->z) - p0->z};
        const double e2[3] = {double(p2->x) - p0->x, double(p2->y) - p0->y, double(p2->z) - p0->z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double len1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        const double lenN = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has no plane to be conformal in.
        if (!(len1 > 0.0) || !(lenN > 0.0) || !std::isfinite(len1) || !std::isfinite(lenN))
            continue;
        const double X[3] = {e1[0] / len1, e1[1] / len1, e1[2] / len1};
        const double Z[3] = {n[0] / lenN, n[1] / lenN, n[2] / lenN};
        const double Y[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2], Z[0] * X[1] - Z[1] * X[0]};
        const double a1 = len1, b1 = 0.0;
        const double c1 = e2[0] * X[0] + e2[1] * X[1] + e2[2] * X[2];
        const double d1 = e2[0] * Y[0] + e2[1] * Y[1] + e2[2] * Y[2];

        const NLuint i0 = NLuint(a[k0]->mark), i1 = NLuint(a[k1]->mark), i2 = NLuint(a[k2]->mark);
        const NLuint u0 = 2 * i0, v0 = 2 * i0 + 1, u1 = 2 * i1, v1 = 2 * i1 + 1, u2 = 2 * i2, v2 = 2 * i2 + 1;
        nlBegin(NL_ROW);
        nlCoefficient(u0, c1 - a1);
        nlCoefficient(v0, b1 - d1);
        nlCoefficient(u1, -c1);
        nlCoefficient(v1, d1);
        nlCoefficient(u2, a1);
        nlEnd(NL_ROW);
        nlBegin(NL_ROW);
        nlCoefficient(u0, d1 - b1);
        nlCoefficient(v0, c1 - a1);
        nlCoefficient(u1, -d1);
        nlCoefficient(v1, -c1);
        nlCoefficient(v2, a1);
        nlEnd(NL_ROW);
    }
}

// One island: numbering, automatic pins, the system, the solve and the new positions. The
// proxy must be renumbered; refresh and write-back are the caller's.
void solveIsland(TextureProxy* proxy, const GrowArray<Face*>& island, int limit)
{
    GrowArray<Vertex*> list;
    numberIslandVertices(island, list);
    const int n = list.count;
    if (n == 0)
        return;
    int pinnedCount = 0;
    Vertex* pinned = nullptr;
    for (Vertex* v : list)
        if (isPinned(v)) {
            pinnedCount++;
            pinned = v;
        }
    if (pinnedCount < 2 && n > 1)
        addAutomaticPins(list, pinnedCount == 1 ? pinned : nullptr);

    nlNewContext();
    if (nlInitExtension("SUPERLU")) {
        nlSolverParameteri(NL_SOLVER, NL_PERM_SUPERLU_EXT);
    } else {
        nlSolverParameteri(NL_SOLVER, NL_CG);
        nlSolverParameteri(NL_PRECONDITIONER, NL_PRECOND_JACOBI);
    }
    nlSolverParameteri(NL_NB_VARIABLES, 2 * n);
    nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
    nlSolverParameteri(NL_MAX_ITERATIONS, limit < 0 ? 5 * n : limit);
    nlSolverParameterd(NL_THRESHOLD, solveThreshold);

    nlBegin(NL_SYSTEM);
    for (int i = 0; i < n; i++) {
        const Vertex* v = list[i];
        nlSetVariable(NLuint(2 * i), v->x);
        nlSetVariable(NLuint(2 * i + 1), v->y);
        if (isPinned(v)) {
            nlLockVariable(NLuint(2 * i));
            nlLockVariable(NLuint(2 * i + 1));
        }
    }
    nlBegin(NL_MATRIX);
    GrowArray<Vertex*> a, b;
    GrowArray<int> tris;
    for (const Face* f : island) {
        const Face* sourceFace = proxy->sourceFaceOf(f->index);
        if (sourceFace)
            addFaceRows(f, sourceFace, a, b, tris);
    }
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    nlSolve();

    for (int i = 0; i < n; i++) {
        Vertex* v = list[i];
        v->x = float(nlGetVariable(NLuint(2 * i)));
        v->y = float(nlGetVariable(NLuint(2 * i + 1)));
        v->z = 0.0f;
    }
    nlDeleteContext(nlGetCurrent());
}

// Every listed island in turn, then one refresh and one write-back. The proxy must be
// renumbered.
void solveIslands(TextureProxy* proxy, const GrowArray<const GrowArray<Face*>*>& islands, int limit)
{
    if (islands.count == 0)
        return;
    for (const GrowArray<Face*>* island : islands)
        solveIsland(proxy, *island, limit);
    proxy->refresh(true, false, -1);
    proxy->applyUVsToSource();
}

// An island with no border of its own: every edge of its faces joins two of them.
bool islandIsClosed(const GrowArray<Face*>& island)
{
    if (island.count == 0)
        return false;
    const int stamp = getUniqueLargeInt();
    for (Face* f : island)
        f->mark = stamp;
    for (const Face* f : island)
        for (const FaceCorner& c : f->corners) {
            if (!c.edge)
                return false;
            int inIsland = 0;
            for (const Face* g : c.edge->faces)
                if (g->mark == stamp)
                    inIsland++;
            if (inIsland < 2)
                return false;
        }
    return true;
}

// The islands among the listed faces that belong to this proxy.
void ownIslands(TextureProxy* proxy, const GrowArray<Face*>& list, GrowArray<GrowArray<Face*>>& islands)
{
    // Only faces of this proxy: another mesh's face would read a wrong pair by its index
    // and have its vertices moved without being written back.
    proxy->renumberElements();
    GrowArray<Face*> own;
    for (Face* f : list)
        if (f && f->index >= 0 && f->index < proxy->facePairs.count && proxy->facePairs[f->index].proxyFace == f)
            own.append(f);
    groupFacesIntoIslands(own, islands);
}

// The islands of the proxy that hold one of the points.
GrowArray<const GrowArray<Face*>*> islandsHolding(const GrowArray<GrowArray<Face*>>& islands,
                                                  const GrowArray<Vertex*>& points)
{
    const int stamp = getUniqueLargeInt();
    for (Vertex* p : points)
        p->mark = stamp;
    GrowArray<const GrowArray<Face*>*> touched;
    for (const GrowArray<Face*>& island : islands) {
        bool holds = false;
        for (const Face* f : island) {
            for (const FaceCorner& c : f->corners)
                if (c.vertex->mark == stamp) {
                    holds = true;
                    break;
                }
            if (holds)
                break;
        }
        if (holds)
            touched.append(&island);
    }
    return touched;
}

} // namespace

void vertexListBounds(const GrowArray<Vertex*>& list, Point3D& min, Point3D& max)
{
    if (list.count == 0)
        return;
    min.set(list[0]->x, list[0]->y, list[0]->z);
    max = min;
    for (const Vertex* v : list) {
        min.x = std::min(min.x, v->x);
        min.y = std::min(min.y, v->y);
        min.z = std::min(min.z, v->z);
        max.x = std::max(max.x, v->x);
        max.y = std::max(max.y, v->y);
        max.z = std::max(max.z, v->z);
    }
}

void unwrapLSCM(TextureProxy* proxy, const GrowArray<Face*>& island, int limit)
{
    GrowArray<const GrowArray<Face*>*> one;
    one.append(&island);
    proxy->renumberElements();
    solveIslands(proxy, one, limit);
}

void TextureProxy::unwrapIslands(const GrowArray<Face*>& list, int limit)
{
    GrowArray<GrowArray<Face*>> islands;
    ownIslands(this, list, islands);
    GrowArray<const GrowArray<Face*>*> all;
    for (const GrowArray<Face*>& island : islands)
        all.append(&island);
    solveIslands(this, all, limit);
}

bool TextureProxy::hasClosedIsland(const GrowArray<Face*>& list)
{
    GrowArray<GrowArray<Face*>> islands;
    ownIslands(this, list, islands);
    for (const GrowArray<Face*>& island : islands)
        if (islandIsClosed(island))
            return true;
    return false;
}

void TextureProxy::unwrapAll(int limit) { unwrapIslands(faces, limit); }

void TextureProxy::unwrapAroundVertices(const GrowArray<Vertex*>& list, int limit)
{
    fillVertexMarks(0);
    for (Vertex* v : list)
        v->mark = 1;
    GrowArray<Face*> affected;
    for (Face* f : faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 1) {
                affected.append(f);
                break;
            }
    // Everything around the given vertices holds still for this solve.
    GrowArray<Vertex*> held;
    for (const Face* f : affected)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 0 && !isPinned(c.vertex)) {
                c.vertex->setFlag2(VertexPinned, true);
                held.append(c.vertex);
            }
    unwrapIslands(affected, limit);
    for (Vertex* v : held)
        v->setFlag2(VertexPinned, false);
}

void TextureProxy::unwrapIslandsWithPoints(const GrowArray<Vertex*>& points, int limit)
{
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(faces, islands);
    renumberElements();
    // The points are marked once and every island is checked before any is solved, as
    // solving renumbers the marks of the island's vertices.
    solveIslands(this, islandsHolding(islands, points), limit);
}

bool TextureProxy::hasClosedIslandWithPoints(const GrowArray<Vertex*>& points)
{
    GrowArray<GrowArray<Face*>> islands;
    groupFacesIntoIslands(faces, islands);
    for (const GrowArray<Face*>* island : islandsHolding(islands, points))
        if (islandIsClosed(*island))
            return true;
    return false;
}

void TextureProxy::unwrapSourceLayout(const GrowArray<Face*>* list)
{
    rebuildFromSource(list, true, false);
    unwrapAll(-1);
    arrangeUVsInBounds(faces);
    // Fitting writes the layout back to the source.
    fitToUnitSquare();
}
