// The shape-level drivers of normal- and displacement-map baking: they pick the surface
// to bake from, run the bake over the cage's texture layout and finish the image (tangent
// space, masking to the layout, edge padding).
#include "Shapes/Shape.h"

#include "Base/Image.h"
#include "Mesh/MapPainting.h"

#include <algorithm>

namespace {

bool isEmptyPixel(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

void setPixel(unsigned char* p, int bytesPerPixel, unsigned char r, unsigned char g, unsigned char b)
{
    p[0] = r;
    p[1] = g;
    p[2] = b;
    if (bytesPerPixel == 4)
        p[3] = 255;
}

unsigned char encodeClamped(float value) { return MapPainting::encodeComponent(std::min(1.0f, std::max(-1.0f, value))); }

Point3D decodeNormal(const unsigned char* p)
{
    Point3D n;
    n.setFromNormalColor(p);
    return n.normalized();
}

// A normals picture of mesh over its texture layout, grown one pixel.
bool paintNormals(InnerShape& mesh, Image& out)
{
    if (!out.hasData())
        return false;
    mesh.renderNormalsToImage(&out);
    out.padEdges(1);
    return true;
}

// Each baked normal re-expressed in the frame of the cage's normal and u tangent there.
//   b = n x t, t' = b x n (both made unit, so the result is a unit vector again)
void toTangentSpace(Image& image, const Image& normals, const Image& tangents)
{
    const int bpp = image.bytesPerPixel;
    const int64_t pixels = int64_t(image.width) * image.height;
    for (int64_t i = 0; i < pixels; i++) {
        unsigned char* p = image.data + i * bpp;
        const unsigned char* pn = normals.data + i * normals.bytesPerPixel;
        const unsigned char* pt = tangents.data + i * tangents.bytesPerPixel;
        if (isEmptyPixel(p) || isEmptyPixel(pn) || isEmptyPixel(pt)) {
            setPixel(p, bpp, 0, 0, 0);
            continue;
        }
        const Point3D a = decodeNormal(p), n = decodeNormal(pn), t = decodeNormal(pt);
        const Point3D b = Point3D::cross(n, t).normalized();
        const Point3D tangent = Point3D::cross(b, n).normalized();
        const Point3D c = Point3D::coordinatesInBasis(a, tangent, b, n);
        setPixel(p, bpp, encodeClamped(c.x), encodeClamped(c.y), encodeClamped(c.z));
    }
}

// Pixels outside the cage's layout go black.
void maskToLayout(Image& image, const Image& normals)
{
    const int bpp = image.bytesPerPixel;
    const int64_t pixels = int64_t(image.width) * image.height;
    for (int64_t i = 0; i < pixels; i++)
        if (isEmptyPixel(normals.data + i * normals.bytesPerPixel))
            setPixel(image.data + i * bpp, bpp, 0, 0, 0);
}

} // namespace

bool Shape::generateNormalMap(Image* image, const GrowArray<InnerShape*>& sources, bool tangentSpace, int samples,
                              float rayLength)
{
    if (!image || !image->hasData() || image->bytesPerPixel < 3)
        return false;
    // The scratch pictures first, so that a failed allocation leaves the image untouched.
    Image normals(image->width, image->height, 1);
    Image tangents;
    if (tangentSpace)
        tangents = Image(image->width, image->height, 1);
    if (!normals.hasData() || (tangentSpace && !tangents.hasData()))
        return false;

    const int shown = displayLevel();
    const bool ownSurface = sources.count == 0;
    if (ownSurface) {
        setDisplayLevel(highestLevel());
        propagateUVsToLevels();
    }
    refresh(true, true, 1);
    if (ownSurface) {
        image->fill(0, 0, 0, 0);
        displayLevelMesh()->renderNormalsToImage(image);
    } else {
        bakeNormalMap(image, sources, samples, rayLength);
    }

    paintNormals(*this, normals);
    if (tangentSpace) {
        renderTangentsToImage(&tangents);
        tangents.padEdges(1);
        toTangentSpace(*image, normals, tangents);
    } else {
        maskToLayout(*image, normals);
    }
    image->padEdges(2);
    if (ownSurface)
        setDisplayLevel(shown);
    return true;
}

bool Shape::generateDisplacementMap(Image* image, const GrowArray<InnerShape*>& sources, bool, int samples,
                                    float rayLength)
{
    if (!image || !image->hasData())
        return false;
    const int shown = displayLevel();
    const bool ownSurface = sources.count == 0;
    GrowArray<InnerShape*> against;
    if (ownSurface) {
        // Without sources the detail is the shape's own most subdivided surface; with no
        // level above the cage there is nothing to measure.
        setDisplayLevel(highestLevel());
        if (displayLevel() == 0) {
            setDisplayLevel(shown);
            return false;
        }
        propagateUVsToLevels();
        against.append(displayLevelMesh());
    }
    refresh(true, true, 1);
    bakeDisplacementMap(image, ownSurface ? against : sources, samples, rayLength);
    image->padEdges(2);
    if (ownSurface)
        setDisplayLevel(shown);
    return true;
}
