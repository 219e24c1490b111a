// Growing a region of edge-connected faces whose normals stay close to a seed face's.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cmath>

void InnerShape::collectPlanarRegion(Face* seed, GrowArray<Face*>& region, float maxAngleDegrees)
{
    if (!seed)
        return;
    // Membership by a fresh stamp instead of a search per neighbour; faces that were in the
    // list before the call count as members and are expanded too.
    const int member = getUniqueLargeInt();
    for (Face* f : region)
        f->mark = member;
    if (seed->mark != member) {
        seed->mark = member;
        region.append(seed);
    }
    const Point3D seedNormal = seed->normal;
    for (int i = 0; i < region.count; i++) {
        Face* f = region.data[i];
        for (const FaceCorner& c : f->corners) {
            if (!c.edge)
                continue;
            for (Face* g : c.edge->faces) {
                if (g == f || g->mark == member)
                    continue;
                // Always against the seed, so a gentle curve cannot creep round step by step.
                double cosine = double(Point3D::dot(seedNormal, g->normal));
                float angle = float(std::acos(cosine) * 57.29577951308232);
                if (std::isnan(angle))
                    angle = 0.0f;
                if (maxAngleDegrees > angle) {
                    g->mark = member;
                    region.append(g);
                }
            }
        }
    }
}
