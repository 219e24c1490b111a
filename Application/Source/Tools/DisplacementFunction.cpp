/*
 * Moves the vertices under the brush for one sample of a stroke, with a class for each operation.
 * The apply methods take the region's vertices with a weight for each, work out an offset or a
 * target, and write it through displaceVertex or setVertexValue, which hide whether a vertex
 * stores a position or a displacement from its stencil. With symmetry on, the partner across the
 * mirror plane gets the reflected change. Flatten and Move keep state from one sample to the next,
 * so their prepare has to run before a new stroke.
 */
#include "Tools/DisplacementFunction.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/MirrorPlane.h"
#include "Base/Vertex.h"

#include <cmath>
#include <cstdlib>

// A vertex with a stencil gets the offset twice, in its displacement and in its position, so that
// the position stays equal to the stencil position plus the displacement. Changing only one would
// break the relation setVertexValue relies on.
void displaceVertex(Vertex* vertex, const Point3D& offset)
{
    if (vertex->stencil().count > 0) {
        FloatTriple& d = vertex->ensureDisplacement();
        d.x += offset.x;
        d.y += offset.y;
        d.z += offset.z;
    }
    vertex->set(Point3D(*vertex) + offset);
}

// Replaces the value where displaceVertex adds to it. With a stencil the value is a displacement,
// and the position is worked out afresh from the stencil; without one it is the position itself.
void setVertexValue(Vertex* vertex, const Point3D& value)
{
    if (vertex->stencil().count > 0) {
        FloatTriple& d = vertex->ensureDisplacement();
        d.x = value.x;
        d.y = value.y;
        d.z = value.z;
        vertex->set(InnerShape::stencilPosition(*vertex) + value);
    } else {
        vertex->set(value);
    }
}

// The counterpart of setVertexValue: what this returns can be handed back later to restore the
// vertex, which is how Move starts from its saved values. A stencil vertex that has no
// displacement yet reads as zero.
Point3D vertexValue(const Vertex* vertex)
{
    if (vertex->stencil().count > 0)
        return vertex->displacement ? Point3D(*vertex->displacement) : Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(*vertex);
}

namespace {

// For operations that move a vertex towards a target: at factor 1 it arrives, and the cap stops it
// from overshooting. A vertex weight of 1 with a brush weight of 2.5 gives 1, not 2.5.
float clampedFactor(const Vertex* v, float weight) { return std::fmin(1.0f, v->weight * weight); }

// A null mesh counts as not symmetric, so callers use hitMesh only after this has returned true.
bool symmetric(InnerShape* mesh) { return mesh && mesh->isSymmetryOn(); }

// The value a mirrored vertex takes: a displacement is a vector, a position a point.
Point3D mirroredValue(const MirrorPlane& plane, const Vertex* from, const Point3D& value)
{
    return from->stencil().count > 0 ? plane.reflectVector(value) : plane.reflectPoint(value);
}

Point3D faceCentre(const Face* face)
{
    Point3D c;
    setToFaceCenter(c, face);
    return c;
}

// The average of the centres of the vertex's faces; false without faces.
bool averageFaceCentre(const Vertex* v, Point3D& out)
{
    // Faces count equally whatever their size. Without faces out is left untouched, and the
    // callers skip the vertex.
    const PointerArray<Face>& around = v->faces();
    if (around.count == 0)
        return false;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 0; i < around.count; i++) {
        const Point3D c = faceCentre(around.data[i]);
        sx += c.x;
        sy += c.y;
        sz += c.z;
    }
    const double k = 1.0 / around.count;
    out.set(float(sx * k), float(sy * k), float(sz * k));
    return true;
}

} // namespace

// ---- The base: an operation that does nothing

DisplacementFunction::~DisplacementFunction() = default;
void DisplacementFunction::prepare() {}
void DisplacementFunction::apply(Face*, InnerShape*, GrowArray<Vertex*>&, GrowArray<float>&, GrowArray<Vertex*>&,
                                 float, GrowArray<float>&, GrowArray<Face*>&, const Point3D&, const Point3D&,
                                 const Point3D&, Viewport*, bool)
{
}
float DisplacementFunction::strengthScale(float) { return 0.5f; }
bool DisplacementFunction::appliesAlongStroke() { return true; }
bool DisplacementFunction::keepsLastHit() { return false; }

// ---- Push and Pull

float DisplacementPush::strengthScale(float) { return 0.0025f; }

// Shifts the vertices along the brush normal, or against it for the secondary action. The offset
// has no target to overshoot, so the factor is not capped as in the other operations that use
// clampedFactor.
void DisplacementPush::apply(Face*, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                             GrowArray<float>& regionWeights, GrowArray<Vertex*>& partnerVertices, float radius,
                             GrowArray<float>& partnerWeights, GrowArray<Face*>&, const Point3D&, const Point3D&,
                             const Point3D& brushNormal, Viewport*, bool secondary)
{
    const Point3D n = secondary ? -brushNormal : brushNormal;
    if (!symmetric(hitMesh)) {
        // A large region's vertices lie far apart in the pools: each is asked for well
        // before its turn, and its displacement once the vertex itself has arrived.
        constexpr int ahead = 16;
        const int count = regionVertices.count;
        Vertex* const* list = regionVertices.data;
        for (int i = 0; i < count; i++) {
            if (i + ahead < count) {
                __builtin_prefetch(list[i + ahead], 1);
                __builtin_prefetch(reinterpret_cast<const char*>(list[i + ahead]) + 64, 1);
            }
            // Reading the displacement pointer touches the vertex itself, so this waits until 8
            // places ahead, when the vertex has been on its way for 8 turns. Both bounds tests
            // keep the look-ahead inside the list.
            if (i + ahead / 2 < count)
                if (const FloatTriple* d = list[i + ahead / 2]->displacement)
                    __builtin_prefetch(d, 1);
            Vertex* v = list[i];
            displaceVertex(v, n * (v->weight * regionWeights.data[i]));
        }
        return;
    }
    const MirrorPlane& plane = hitMesh->mirrorPlane();
    const Point3D nm = plane.reflectVector(n);
    const Point3D pn(plane.normal);
    // For a normal of unit length this is the part of n that points across the mirror plane.
    const Point3D q = pn * (Point3D::dot(n, pn) * n.length());
    const float r2 = 2.0f * radius;
    // A vertex that is its own partner lies on the mirror plane. Only if the region holds one is
    // the push blended below; otherwise each side gets the plain push and its reflection.
    bool onPlane = false;
    for (Vertex* v : regionVertices)
        if (v->partner == v)
            onPlane = true;
    // Near the plane the push loses its part across the plane, so both sides move alike
    // and a vertex on the plane stays on it.
    auto directions = [&](const Vertex* x, Point3D& p1, Point3D& p2) {
        if (!onPlane) {
            p1 = n;
            p2 = nm;
            return;
        }
        // The blend a is 1 on the plane and falls to 0 at twice the radius. With radius 1 and a
        // distance of 0.5, a is 0.75: three quarters of the part across the plane is removed and
        // the rest is scaled by 1.75.
        const float d = Point3D(*x).distanceTo(plane.projectPoint(*x));
        float a;
        if (d == 0.0f)
            a = 1.0f;
        else if (d >= r2)
            a = 0.0f;
        else
            a = 1.0f - d / r2;
        // On the plane, with a unit normal, both directions become the same vector within the
        // plane, so neither push can carry the vertex off it.
        p1 = (n - q * a) * (1.0f + a);
        p2 = (nm + q * a) * (1.0f + a);
    };
    Point3D p1, p2;
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        const float f = v->weight * regionWeights.data[i];
        directions(v, p1, p2);
        displaceVertex(v, p1 * f);
        if (v->partner)
            displaceVertex(v->partner, p2 * f);
    }
    // Partners have weights of their own where the brush reaches them too: such a vertex is pushed
    // directly and passes the reflected push back to its partner. A vertex that is its own partner
    // received both pushes in the first loop and is skipped, as is one of weight 0.
    for (int i = 0; i < partnerVertices.count && i < partnerWeights.count; i++) {
        Vertex* u = partnerVertices.data[i];
        const float pw = partnerWeights.data[i];
        if (u->partner == u || pw == 0.0f)
            continue;
        const float f = pw * u->weight;
        directions(u, p1, p2);
        displaceVertex(u, p1 * f);
        if (u->partner)
            displaceVertex(u->partner, p2 * f);
    }
}

// ---- Smooth and Noise

int (*DisplacementSmooth::randomSource)() = std::rand;

float DisplacementSmooth::strengthScale(float) { return 0.4f; }

// The primary action pulls a vertex towards the average centre of its faces; the secondary one
// shifts it at random. The mirrored side is handled in a second pass, after the region itself has
// moved.
void DisplacementSmooth::apply(Face*, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                               GrowArray<float>& regionWeights, GrowArray<Vertex*>&, float, GrowArray<float>&,
                               GrowArray<Face*>&, const Point3D&, const Point3D&, const Point3D&, Viewport*,
                               bool secondary)
{
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        Point3D average;
        if (!averageFaceCentre(v, average))
            continue;
        Point3D o;
        if (secondary) {
            // The noise is sized by the mesh: a tenth of the distance from the vertex to the
            // centre of its first face, so finer faces get smaller shifts.
            const float s = float(0.1 * double(faceCentre(v->faces().data[0]).distanceTo(*v)));
            // Three separate statements fix the order of the draws as x, y, z; as arguments of one
            // call their order would be unspecified. A draw of 750 gives (750 - 500) / 500 = 0.5,
            // and for non-negative draws the range is -1 to 0.998.
            const int r1 = randomSource();
            const int r2 = randomSource();
            const int r3 = randomSource();
            o = Point3D(float(r1 % 1000 - 500) / 500.0f, float(r2 % 1000 - 500) / 500.0f,
                        float(r3 % 1000 - 500) / 500.0f) *
                s;
        } else {
            o = average - Point3D(*v);
        }
        displaceVertex(v, o * clampedFactor(v, regionWeights.data[i]));
    }
    if (!symmetric(hitMesh))
        return;
    const MirrorPlane& plane = hitMesh->mirrorPlane();
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        Vertex* p = v->partner;
        if (!p)
            continue;
        // Fresh random numbers would make the two sides differ, so the partner takes the reflected
        // result instead of noise of its own.
        if (secondary && p->partner) {
            Vertex* q = p->partner;
            setVertexValue(p, mirroredValue(plane, q, vertexValue(q)));
            continue;
        }
        // For smoothing, the partner is averaged over its own faces but with the weight of the
        // region vertex, so both sides are smoothed equally strongly.
        Point3D average;
        if (averageFaceCentre(p, average))
            displaceVertex(p, (average - Point3D(*p)) * clampedFactor(v, regionWeights.data[i]));
    }
}

// ---- Pinch and Inflate

float DisplacementPinch::strengthScale(float) { return 0.01f; }

// Moves vertices towards the brush point, or away from it for the secondary action, by a fraction
// of their distance: 2 units away with a factor of 0.1 moves 0.2. The cap keeps a pinched vertex
// from passing through the point.
void DisplacementPinch::apply(Face*, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                              GrowArray<float>& regionWeights, GrowArray<Vertex*>&, float, GrowArray<float>&,
                              GrowArray<Face*>&, const Point3D& currentPoint, const Point3D&, const Point3D&,
                              Viewport*, bool secondary)
{
    const bool sym = symmetric(hitMesh);
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        const Point3D dir = secondary ? Point3D(*v) - currentPoint : currentPoint - Point3D(*v);
        const float f = clampedFactor(v, regionWeights.data[i]);
        displaceVertex(v, dir * f);
        // A vertex on the mirror plane is its own partner and would be moved a second time, so it
        // is left out here.
        if (sym && v->partner && v->partner != v)
            displaceVertex(v->partner, hitMesh->mirrorPlane().reflectVector(dir) * f);
    }
}

// ---- Smudge

void DisplacementSmudge::apply(Face*, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                               GrowArray<float>& regionWeights, GrowArray<Vertex*>&, float, GrowArray<float>&,
                               GrowArray<Face*>&, const Point3D&, const Point3D& delta, const Point3D&, Viewport*,
                               bool)
{
    const bool sym = symmetric(hitMesh);
    // A vertex on the mirror plane receives both delta and its reflection: the parts across the
    // plane cancel, so the vertex stays on it.
    const Point3D dm = sym ? hitMesh->mirrorPlane().reflectVector(delta) : delta;
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        const float f = v->weight * regionWeights.data[i];
        displaceVertex(v, delta * f);
        if (sym && v->partner)
            displaceVertex(v->partner, dm * f);
    }
}

// ---- Flatten

float DisplacementFlatten::strengthScale(float) { return 0.05f; }

// Without this the first sample of a new stroke would be flattened against the face kept from the
// previous one.
void DisplacementFlatten::prepare() { referenceFace = nullptr; }

void DisplacementFlatten::apply(Face* hitFace, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                                GrowArray<float>& regionWeights, GrowArray<Vertex*>&, float, GrowArray<float>&,
                                GrowArray<Face*>&, const Point3D&, const Point3D&, const Point3D&, Viewport*,
                                bool secondary)
{
    // The first sample has no earlier face and uses its own. If there is no hit face either, there
    // is no plane to flatten to.
    if (!referenceFace)
        referenceFace = hitFace;
    if (!referenceFace)
        return;
    // The plane is fixed before referenceFace moves on below; swapping the two steps would take
    // away the one-sample lag of the primary action.
    MirrorPlane flat;
    flat.set(faceCentre(referenceFace), Point3D(referenceFace->normal).normalized());
    // Primary: the plane follows the brush one sample behind; secondary: the stroke's first face.
    if (!secondary)
        referenceFace = hitFace;
    const bool sym = symmetric(hitMesh);
    for (int i = 0; i < regionVertices.count; i++) {
        Vertex* v = regionVertices.data[i];
        // The vector to the nearest point on the plane, scaled: a vertex 0.4 above it with a
        // factor of 0.25 sinks by 0.1, and a factor of 1 puts it on the plane.
        const Point3D o = (flat.projectPoint(*v) - Point3D(*v)) * clampedFactor(v, regionWeights.data[i]);
        displaceVertex(v, o);
        if (sym && v->partner)
            displaceVertex(v->partner, hitMesh->mirrorPlane().reflectVector(o));
    }
}

// ---- Move

float DisplacementMove::strengthScale(float) { return 1.0f; }
// Move sets its vertices from their start values and the current point, so samples in between
// would add nothing to the result.
bool DisplacementMove::appliesAlongStroke() { return false; }
bool DisplacementMove::keepsLastHit() { return true; }

// An empty list is the sign for the next apply to grab a new region.
void DisplacementMove::prepare()
{
    grabbedVertices.clear();
    startValues.clear();
}

void DisplacementMove::apply(Face*, InnerShape* hitMesh, GrowArray<Vertex*>& regionVertices,
                             GrowArray<float>& regionWeights, GrowArray<Vertex*>&, float, GrowArray<float>&,
                             GrowArray<Face*>&, const Point3D& currentPoint, const Point3D&,
                             const Point3D& brushNormal, Viewport*, bool secondary)
{
    // The first sample with vertices fixes the region, its start values and the start point; later
    // samples leave regionVertices unread. The vertex pointers are kept between calls, so the
    // vertices must live until the next prepare.
    if (grabbedVertices.count == 0) {
        grabbedVertices = regionVertices;
        startValues.clear();
        for (Vertex* v : grabbedVertices)
            startValues.append(vertexValue(v));
        startPoint = currentPoint;
    }
    if (grabbedVertices.count != startValues.count || grabbedVertices.count == 0)
        return;
    // The whole way from the start point, not the step since the last sample. As it is added to
    // the start values, repeated calls do not pile up and moving back to the start restores the
    // shape.
    Point3D offset = currentPoint - startPoint;
    // The secondary action turns the drag into a move along the brush normal, with the drag's
    // length as its size and its larger component, x or y, giving the sign. A drag of (3, 1, 0)
    // moves about 3.16 along the normal; (0, 2, 0) moves 2 against it.
    if (secondary) {
        const Point3D v = brushNormal * offset.length();
        if (std::fabs(offset.x) > std::fabs(offset.y))
            offset = offset.x < 0.0f ? -v : v;
        else
            offset = offset.y > 0.0f ? -v : v;
    }
    // The weights are those of the first sample: the region is not collected again.
    auto factor = [&](int i) {
        // Weights are matched to the grabbed vertices by index, so they must keep the order of the
        // first sample. A vertex without a weight counts as 0 and is set to its start value.
        const float w = i < regionWeights.count ? regionWeights.data[i] : 0.0f;
        return clampedFactor(grabbedVertices.data[i], w);
    };
    if (!symmetric(hitMesh)) {
        for (int i = 0; i < grabbedVertices.count; i++)
            setVertexValue(grabbedVertices.data[i], startValues.data[i] + offset * factor(i));
        return;
    }
    const MirrorPlane& plane = hitMesh->mirrorPlane();
    const Point3D om = plane.reflectVector(offset);
    // The mean of the offset and its reflection is the part within the plane. For the plane x = 0,
    // (2, 3, 0) and (-2, 3, 0) give (0, 3, 0), which keeps a vertex that is its own partner on the
    // plane.
    const Point3D h = (offset + om) * 0.5f;
    for (int i = 0; i < grabbedVertices.count; i++) {
        Vertex* v = grabbedVertices.data[i];
        const float f = factor(i);
        if (v->partner == v) {
            setVertexValue(v, startValues.data[i] + h * f);
            continue;
        }
        // The partner's value is built from the start value of this vertex, reflected, and not
        // from its own, so the two sides end as mirror images even if they differed before.
        setVertexValue(v, startValues.data[i] + offset * f);
        if (v->partner)
            setVertexValue(v->partner, mirroredValue(plane, v, startValues.data[i]) + om * f);
    }
}
