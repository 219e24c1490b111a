// Symmetrising listed vertices: each pair meets halfway, the listed vertex at the average of
// itself and its partner's image, the partner at the image of that point, whether the
// partner is listed or not. On a subdivision level the values moved are the level vertices' displacement vectors, so the
// correction survives the level being recomputed from its stencils.

#include "Base/InnerShape.h"

namespace {

// Vertex marks: 0 unlisted, 1 listed, 2 the unlisted partner of a listed vertex, 3 done.
enum SymmetrizeMark { Unlisted = 0, Listed = 1, PartnerOfListed = 2, Done = 3 };

bool usesDisplacement(const Vertex* v, bool useDisplacement)
{
    return useDisplacement && v->stencil().count > 0;
}

Point3D valueOf(const Vertex* v, bool useDisplacement)
{
    if (!usesDisplacement(v, useDisplacement))
        return Point3D(*v);
    return v->displacement ? Point3D(*v->displacement) : Point3D(0.0f, 0.0f, 0.0f);
}

void writeValue(Vertex* v, const Point3D& value, bool useDisplacement)
{
    if (!usesDisplacement(v, useDisplacement)) {
        v->set(value);
        return;
    }
    v->ensureDisplacement().set(value);
    v->set(InnerShape::stencilPosition(*v) + value);
}

} // namespace

void InnerShape::symmetrizeLevel(const GrowArray<Vertex*>& list, bool useDisplacement)
{
    fillVertexMarks(Unlisted);
    for (Vertex* v : list)
        v->mark = Listed;
    for (Vertex* v : list)
        if (v->partner && v->partner->mark == Unlisted)
            v->partner->mark = PartnerOfListed;

    // Reflection is the point reflection, for displacement vectors too.
    const MirrorPlane& plane = mirrorPlane();
    for (Vertex* r : list) {
        Vertex* s = r->partner;
        if (!s || r->mark == Done)
            continue;
        const Point3D mine = valueOf(r, useDisplacement);
        if (s == r) {
            // Its own mirror: onto the plane.
            writeValue(r, plane.projectPoint(mine), useDisplacement);
        } else if (s->mark != Done) {
            // Both move, listed partner or not: each to the average of itself and its
            // partner's image.
            const Point3D met = (mine + plane.reflectPoint(valueOf(s, useDisplacement))) * 0.5f;
            writeValue(r, met, useDisplacement);
            writeValue(s, plane.reflectPoint(met), useDisplacement);
            s->mark = Done;
        } else {
            // The partner already met another vertex halfway: this one takes its image.
            writeValue(r, plane.reflectPoint(valueOf(s, useDisplacement)), useDisplacement);
        }
        r->mark = Done;
    }
}
