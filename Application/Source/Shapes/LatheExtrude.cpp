#include "Shapes/LatheExtrude.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Matrix4D.h"
#include "Shapes/PlanarTextureCoordinates.h"
#include "Shapes/PrimitiveConstruction.h"

#include <cmath>

using namespace PrimitiveBuild;

static_assert(sizeof(Lathe) == sizeof(Shape), "primitives add no data");
static_assert(sizeof(StraightExtrude) == sizeof(Shape), "primitives add no data");

namespace {
bool isFinitePoint(const Point3D& p) { return allFinite({p.x, p.y, p.z}); }

// The profile position an index field names, or -1 when the field does not name v (an end
// of an edge that is not in the profile's vertex list).
int profileSlot(const InnerShape& profile, const Vertex* v)
{
    const int i = v->index;
    return i >= 0 && i < profile.vertices.count && profile.vertices.data[i] == v ? i : -1;
}
} // namespace

Lathe::Lathe(InnerShape& profile, int sections, const Point3D& axisA, const Point3D& axisB, bool capEnds,
             float degrees, float mergeTolerance)
{
    const char* title = "Lathe";
    name = title;
    const bool closed = degrees >= 360.0f;
    // A closed turn of one section would join column 0 to itself.
    const int S = atLeast(sections, closed ? 2 : 1);
    const int L = profile.vertices.count;
    const Point3D axis = axisB - axisA;
    const bool usable = L >= 2 && allFinite({degrees, mergeTolerance}) && isFinitePoint(axisA) &&
                        isFinitePoint(axisB) && Point3D::normalized(axis).length() > 0.0f;
    // Turning about a zero axis would scale the points by the cosine of the angle instead.
    if (!usable || !fitsBudget(double(S) * profile.edges.count + 2.0, double(L) * (S + 1.0), 0.0)) {
        discard(*this, title);
        return;
    }
    const float turn = degrees > 360.0f ? 360.0f : degrees;
    const float step = turn / float(S);

    // On the axis: within the tolerance of the axis line (distance in double).
    double axisLength = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (axisLength == 0.0)
        axisLength = 0.001;
    auto onAxis = [&](const Vertex* p) {
        const double ax = axis.x, ay = axis.y, az = axis.z;
        const double px = double(p->x) - axisA.x, py = double(p->y) - axisA.y, pz = double(p->z) - axisA.z;
        const double cx = ay * pz - az * py, cy = az * px - ax * pz, cz = ax * py - ay * px;
        return mergeTolerance >= float(std::sqrt(cx * cx + cy * cy + cz * cz) / axisLength);
    };
    const bool firstOnAxis = onAxis(profile.vertices.data[0]);
    const bool lastOnAxis = onAxis(profile.vertices.data[L - 1]);

    vertices.reserve(L * (S + 1));
    GrowArray<Vertex*> start;
    for (int i = 0; i < L; i++) {
        profile.vertices.data[i]->index = i;
        start.append(addCopy(*this, profile.vertices.data[i]));
    }
    // Index pairs of the profile's edges; an edge whose ends are both shared axis vertices
    // (or a loop on one vertex) would give faces of two corners, so it makes none.
    GrowArray<int> pairs;
    for (const Edge* e : profile.edges) {
        const int a = profileSlot(profile, e->end1), b = profileSlot(profile, e->end2);
        if (a < 0 || b < 0 || a == b)
            continue;
        auto shared = [&](int i) { return (i == 0 && firstOnAxis) || (i == L - 1 && lastOnAxis); };
        if (shared(a) && shared(b))
            continue;
        pairs.append(a);
        pairs.append(b);
    }
    translatePoints(start, -axisA);

    GrowArray<Vertex*> firstEnds, lastEnds, current(start), next;
    firstEnds.append(start.data[0]);
    lastEnds.append(start.data[L - 1]);
    for (int M = 0; M < S; M++) {
        if (M < S - 1 || !closed) {
            next.count = 0;
            for (int i = 0; i < L; i++) {
                const bool shared = (i == 0 && firstOnAxis) || (i == L - 1 && lastOnAxis);
                Vertex* v = shared ? current.data[i] : addCopy(*this, current.data[i]);
                next.append(v);
                if (i == 0 && !shared)
                    firstEnds.append(v);
                else if (i == L - 1 && !shared)
                    lastEnds.append(v);
            }
            rotatePoints(next, axis, step);
        } else {
            next = start;
        }
        for (int k = 0; k < pairs.count; k += 2) {
            const int a = pairs.data[k], b = pairs.data[k + 1];
            Face* f = new Face();
            f->appendVertex(current.data[b]);
            f->appendVertex(current.data[a]);
            if (next.data[a] != current.data[a])
                f->appendVertex(next.data[a]);
            if (next.data[b] != current.data[b])
                f->appendVertex(next.data[b]);
            faces.append(f);
        }
        std::swap(current, next);
    }
    if (capEnds) {
        if (firstEnds.count > 2)
            addFace(*this, firstEnds);
        if (lastEnds.count > 2)
            addFace(*this, lastEnds);
    }
    translatePoints(vertices, axisA);

    finishFromFaces(*this, title, true);
}

Lathe::~Lathe() = default;

StraightExtrude::StraightExtrude(InnerShape& profile, int sections, int axis, float height)
{
    const char* title = "Extrusion";
    name = title;
    const int S = atLeast(sections, 1);
    GrowArray<Edge*> border;
    for (Edge* e : profile.edges)
        if (e->faces.count < 2)
            border.append(e);
    const double ringSize = profile.vertices.count;
    const double faceCount = double(S) * border.count + 2.0 * profile.faces.count;
    // The steps are counted too: a profile without vertices would otherwise loop over
    // empty rings as often as asked.
    if (profile.vertices.count == 0 || axis < 0 || axis > 3 || !allFinite({height}) ||
        !fitsBudget(faceCount, ringSize * (S + 2.0), double(S))) {
        discard(*this, title);
        profile.renumberElements();
        return;
    }

    // The direction, and whether the faces must be turned to face along it at the end.
    static const Point3D worldAxes[3] = {Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1)};
    Point3D normalSum(0.0f, 0.0f, 0.0f);
    for (const Face* f : profile.faces)
        normalSum = normalSum + f->normal;
    const Point3D faceNormal = Point3D::normalized(normalSum);
    Point3D d;
    if (axis < 3) {
        d = worldAxes[axis];
    } else if (profile.faces.count > 0) {
        d = faceNormal;
    } else {
        const int L = profile.vertices.count;
        Point3D sum(0.0f, 0.0f, 0.0f);
        for (int i = 1; i < L; i++) {
            const Point3D& p0 = *profile.vertices.data[0];
            sum = sum + Point3D::cross(*profile.vertices.data[i] - p0, *profile.vertices.data[(i + 1) % L] - p0);
        }
        d = Point3D::normalized(sum);
        if (d.length() == 0.0f)
            d = Point3D(0.0f, 1.0f, 0.0f);
    }
    const bool flip = profile.faces.count > 0 && Point3D::dot(faceNormal, d) <= 0.0f;
    const Point3D step = d * (height / float(S));

    // Border vertices (ends of border edges) and inner vertices, both in profile list order.
    for (Vertex* v : profile.vertices)
        v->index = 0;
    for (Edge* e : border) {
        e->end1->index = 1;
        e->end2->index = 1;
    }
    GrowArray<Vertex*> borderVertices, inner;
    // 2 and 3 stand for "listed" while sorting, so a vertex listed twice is taken once.
    for (Vertex* v : profile.vertices) {
        if (v->index == 1) {
            borderVertices.append(v);
            v->index = 2;
        } else if (v->index == 0) {
            inner.append(v);
            v->index = 3;
        }
    }
    const ProfileSlots slots{borderVertices, inner};

    GrowArray<Vertex*> ring, next, base;
    for (int i = 0; i < borderVertices.count; i++) {
        borderVertices.data[i]->index = i;
        ring.append(addCopy(*this, borderVertices.data[i]));
    }
    base = ring;
    for (int k = 0; k < S; k++) {
        next.count = 0;
        for (Vertex* v : ring) {
            Vertex* copy = addCopy(*this, v);
            copy->set(*copy + step);
            next.append(copy);
        }
        for (const Edge* e : border) {
            const int a = slots.borderSlot(e->end1), b = slots.borderSlot(e->end2);
            if (a < 0 || b < 0 || a == b)
                continue;
            addFace(*this, {ring.data[a], ring.data[b], next.data[b], next.data[a]});
        }
        std::swap(ring, next);
    }

    // Inner vertices: a top copy (moved the whole height) and a bottom copy each.
    GrowArray<Vertex*> top, bottom;
    const Point3D rise = step * float(S);
    for (int j = 0; j < inner.count; j++) {
        inner.data[j]->index = -1 - j;
        Vertex* t = addCopy(*this, inner.data[j]);
        t->set(*t + rise);
        top.append(t);
        bottom.append(addCopy(*this, inner.data[j]));
    }
    // Caps; a face with a corner that is not one of the profile's vertices is left uncapped.
    addProfileCaps(*this, profile, slots, base, bottom, ring, top, true);
    // The scratch numbers would mislead look-ups by index on the profile.
    profile.renumberElements();

    if (!keepIfFinite(*this, title))
        return;
    finishTopology();
    if (flip)
        reverseAllNormals();
    refresh(true, true, -1);
    resetAxes();
    unifyAllNormals();
    setUVsFromXYZ(faces);
    keepIfFinite(*this, title);
}

StraightExtrude::~StraightExtrude() = default;
