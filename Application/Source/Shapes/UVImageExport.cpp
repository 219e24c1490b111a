#include "Shapes/UVImageExport.h"

#include "Base/Face.h"
#include "Base/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixel column or row of a texture coordinate, kept on the image; false when the value
// cannot be converted (not finite, or beyond any image size).
bool pixelOf(float t, int size, int& out)
{
    const double p = double(t) * size + 0.5;
    if (!std::isfinite(p) || std::fabs(p) > 1.0e9)
        return false;
    out = std::max(0, std::min(size - 1, int(p)));
    return true;
}

} // namespace

void drawUVEdges(const GrowArray<Face*>& faces, Image* image, const unsigned char* rgb)
{
    if (!image || !image->hasData() || image->width <= 0 || image->height <= 0)
        return;
    const int w = image->width, h = image->height;
    for (const Face* f : faces) {
        const int n = f->corners.count;
        for (int j = 0; j < n; j++) {
            const FaceCorner& a = f->corners.data[j];
            const FaceCorner& b = f->corners.data[(j + 1) % n];
            int x0, y0, x1, y1;
            if (!pixelOf(a.u, w, x0) || !pixelOf(a.v, h, y0) || !pixelOf(b.u, w, x1) || !pixelOf(b.v, h, y1))
                continue;
            image->drawLine(x0, y0, x1, y1, rgb[0], rgb[1], rgb[2]);
        }
    }
}
