// The topology brush's build on decoded strokes: up to 60 strokes of up to 600 points, as
// lines between decoded ends, runs of one repeated point, or points decoded one by one
// (extremes, NaN and infinities among them), some closed on their first point; and the
// settings of the "Topology Tool Options" group as a preference file could hold them.
// Required: the built mesh is sound, the strokes that stay keep exactly the points they had,
// and once the mesh and the strokes are given back every pool holds what it held before.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Tools/TopologyBrush.h"

#include "support/MeshInvariants.h"

#include "FuzzBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const int maxStrokes = 60;
const int maxPoints = 600;

Point3D takePoint(FuzzBytes& in)
{
    const float x = takeFuzzFloat(in);
    const float y = takeFuzzFloat(in);
    const float z = takeFuzzFloat(in);
    return Point3D(x, y, z);
}

GrowArray<Vertex*> takeStroke(FuzzBytes& in)
{
    GrowArray<Vertex*> stroke;
    const uint8_t kind = in.next();
    const int n = int(uint16_t(in.next16())) % (maxPoints + 1);
    switch (kind % 3) {
    case 0: {
        // A line between two ends, sampled evenly; a scale byte makes it huge or tiny.
        const Point3D a = takePoint(in);
        const Point3D b = takePoint(in);
        const float scale = std::ldexp(1.0f, int(in.next() % 64) - 32);
        for (int i = 0; i < n; i++) {
            const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
            stroke.append(new Vertex((a + (b - a) * t) * scale));
        }
        break;
    }
    case 1: {
        // One spot over and over.
        const Point3D p = takePoint(in);
        for (int i = 0; i < n; i++)
            stroke.append(new Vertex(p));
        break;
    }
    default:
        for (int i = 0; i < n && in.more(); i++)
            stroke.append(new Vertex(takePoint(in)));
        break;
    }
    if ((kind & 0x80) && stroke.count > 2)
        stroke.append(stroke[0]);
    return stroke;
}

size_t poolInUse()
{
    return Vertex::vertexPool.inUseCount() + Edge::edgePool.inUseCount() + Face::facePool.inUseCount() +
           Shape::shapePool.inUseCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    FuzzBytes in(data, size);
    const size_t before = poolInUse();
    {
        TopologyBrush brush;
        TopologyBrush::faceLimit = int(in.next16());
        TopologyBrush::offset = takeFuzzFloat(in);
        TopologyBrush::mergeTolerance = takeFuzzFloat(in);
        TopologyBrush::autoTolerance = in.next() & 1;
        const int strokes = in.next() % (maxStrokes + 1);
        for (int s = 0; s < strokes; s++)
            brush.strokes.append(takeStroke(in));

        // What a kept stroke must hold afterwards: its finite points, in order.
        std::vector<std::vector<Vertex*>> finitePoints;
        for (const GrowArray<Vertex*>& stroke : brush.strokes) {
            std::vector<Vertex*> kept;
            for (Vertex* p : stroke)
                if (std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))
                    kept.push_back(p);
            if (kept.size() >= 2)
                finitePoints.push_back(kept);
        }

        Shape* shape = brush.buildShape();
        const std::string fault = checkMeshInvariants(*shape);
        if (!fault.empty())
            fuzzFail("built mesh", fault);
        if (brush.strokes.count != int(finitePoints.size()))
            fuzzFail("strokes kept", std::to_string(brush.strokes.count) + " for " +
                                         std::to_string(finitePoints.size()));
        for (int s = 0; s < brush.strokes.count; s++)
            if (std::vector<Vertex*>(brush.strokes[s].begin(), brush.strokes[s].end()) != finitePoints[size_t(s)])
                fuzzFail("stroke points", "stroke " + std::to_string(s) + " changed");
        if (TopologyBrush::faceLimit < 3 || TopologyBrush::faceLimit > 64)
            fuzzFail("face limit", std::to_string(TopologyBrush::faceLimit));
        if (!(TopologyBrush::mergeTolerance >= 0.0f) || !std::isfinite(TopologyBrush::offset))
            fuzzFail("settings", std::to_string(TopologyBrush::mergeTolerance));
        shape->recycle();
    }
    if (poolInUse() != before)
        fuzzFail("pools", std::to_string(poolInUse()) + " in use, " + std::to_string(before) + " before");
    return 0;
}
