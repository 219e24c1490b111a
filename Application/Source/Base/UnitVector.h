#pragma once
// A vector made unit into three packed floats, by the very arithmetic of
// Point3D::normalized (squares summed in float, root and quotients in double), so results
// are bit for bit the same. Normals of every face and vertex of a drag region go through
// here: the out-of-line call and the point temporaries cost more than the sums.
#include "Base/Point3D.h"

#include <cmath>

inline void setUnitVector(FloatTriple& out, float x, float y, float z)
{
    const float squared = x * x + y * y + z * z;
    const double len = std::sqrt(double(squared));
    if (len == 0.0) {
        out.set(0.0f, 0.0f, 0.0f);
        return;
    }
    out.set(float(double(x) / len), float(double(y) / len), float(double(z) / len));
}
