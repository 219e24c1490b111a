#pragma once
// What the map bakes and the painted normal and tangent images share: the colour encodings
// and the numbering of a face's corners for its triangle list.

#include "Base/Face.h"
#include "Base/GrowArray.h"

#include <cmath>

namespace MapPainting {

// A component in [-1, 1] as a byte 1..255 (128 for 0): value * 127 + 128 truncated, its low
// byte kept. A value that is not finite stands for 0.
inline unsigned char encodeComponent(float value)
{
    const float encoded = value * 127.0f + 128.0f;
    if (!(std::fabs(encoded) < 2.0e9f))
        return 128;
    return (unsigned char)(int(encoded) & 0xff);
}

// A signed distance d against the ray length L: d / L * 2 * 127 + 128, clamped to 1..255 so
// that a hit beyond L / 2 shows as the farthest grey rather than wrapping round.
inline unsigned char encodeDisplacement(float d, float rayLength)
{
    float encoded = d / rayLength * 2.0f * 127.0f + 128.0f;
    if (std::isnan(encoded))
        encoded = 128.0f;
    if (encoded < 1.0f)
        encoded = 1.0f;
    if (encoded > 255.0f)
        encoded = 255.0f;
    return (unsigned char)int(encoded);
}

// Numbers the corner vertices' marks by their place in the face, outer ring first and hole
// rings after it (so every index Face::triangleIndices returns names a corner), and lists
// the corners in that order.
inline void numberCorners(const Face* face, GrowArray<const FaceCorner*>& corners)
{
    corners.count = 0;
    for (const FaceCorner& c : face->corners)
        corners.append(&c);
    for (const Face& hole : face->holes)
        for (const FaceCorner& c : hole.corners)
            corners.append(&c);
    for (int i = 0; i < corners.count; i++)
        corners.data[i]->vertex->mark = i;
}

// A triangle whose three corner numbers name corners of the list.
inline bool isTriangleOf(const GrowArray<const FaceCorner*>& corners, const int* abc)
{
    for (int k = 0; k < 3; k++)
        if (abc[k] < 0 || abc[k] >= corners.count)
            return false;
    return true;
}

} // namespace MapPainting
