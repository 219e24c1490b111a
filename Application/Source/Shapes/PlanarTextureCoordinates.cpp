#include "Shapes/PlanarTextureCoordinates.h"

#include "Base/Face.h"
#include "Shapes/TextureLayoutSettings.h"

#include <cmath>

namespace {
template <class SetCorner>
void forEveryCorner(const GrowArray<Face*>& faces, SetCorner set)
{
    for (Face* f : faces) {
        for (FaceCorner& c : f->corners)
            set(c);
        for (Face& hole : f->holes)
            for (FaceCorner& c : hole.corners)
                set(c);
    }
}
} // namespace

void setUVsFromXYZ(const GrowArray<Face*>& faces)
{
    if (faces.count == 0)
        return;
    Point3D lo, hi;
    getFaceListBounds(faces, lo, hi);
    const float size = maxOf(hi.x - lo.x, hi.z - lo.z);
    const float s = 1.0f / (size * TextureLayoutSettings::uvLayoutSpacing + size);
    // A point (or a vertical line) has nothing to fit: dividing by its zero extent would
    // put infinities into every corner, so the whole list maps to the square's centre.
    if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(s)) {
        forEveryCorner(faces, [](FaceCorner& c) {
            c.u = 0.5f;
            c.v = 0.5f;
            c.w = 0.0f;
        });
        return;
    }
    // Halved before adding (exact), so that a box near the float limit has a finite centre.
    const float cx = lo.x * 0.5f + hi.x * 0.5f, cy = lo.y * 0.5f + hi.y * 0.5f, cz = lo.z * 0.5f + hi.z * 0.5f;
    forEveryCorner(faces, [&](FaceCorner& c) {
        const Vertex* p = c.vertex;
        c.u = (p->x - cx) * s + 0.5f;
        c.v = 0.5f - (p->z - cz) * s;
        c.w = (p->y - cy) * s;
    });
}
