// Normal and displacement map baking: for every texel of the target's texture space that a
// triangle covers, a ray along the interpolated vertex normal, from rayLength outside the
// surface to rayLength inside, finds the nearest face of the source meshes; the texel gets
// the signed distance to it (displacement) or the source's normal there (normal map).
//
// Rows: row 0 of the image is v = 0. A sample at v lands on row (int)(H' * v + 0.5) - 1, so
// v = 1 fills the last row and v = 0 falls below the image and is never written.

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/InnerShape.h"
#include "Base/StatusReporter.h"
#include "Mesh/BoxTree.h"
#include "Mesh/MapPainting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

enum class BakeKind { Displacement, Normal };

struct BakeSettings {
    BakeKind kind;
    const char* task; // the status-bar text progress is reported under
};

const BakeSettings displacementBake = {BakeKind::Displacement, "Raycasting Displacement Map"};
const BakeSettings normalBake = {BakeKind::Normal, "Raycasting Normal Map"};

// A texture-space product as a pixel index in 0 .. limit - 1, or -1 when it falls outside
// (a value that is not finite, or far beyond the image, included).
int columnOf(float product, int limit)
{
    const double at = double(product) + 0.5;
    if (!(at > -1.0 && at < double(limit)))
        return -1;
    return int(at);
}

int rowOf(float product, int limit)
{
    const double at = double(product) + 0.5;
    if (!(at >= 1.0 && at < double(limit) + 1.0))
        return -1;
    return int(at) - 1;
}

// The texel range a triangle's texture-space extent covers, clamped to the image (and one
// beyond each edge, where a sample may still round into it).
void sampleRange(float lo, float hi, int size, int& first, int& last)
{
    auto clampIndex = [size](float value) {
        if (!(value > -1.0f))
            return -1;
        if (!(value < float(size) + 1.0f))
            return size + 1;
        return int(value);
    };
    first = std::max(clampIndex(lo), 0);
    last = std::min(clampIndex(hi), size);
}

bool isFinite(const FaceCorner& c) { return std::isfinite(c.u) && std::isfinite(c.v); }

bool isFinitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class MapBake {
public:
    MapBake(const BakeSettings& settings, Image* image, float rayLength)
        : settings(settings), image(image), rayLength(rayLength), tree(10)
    {
    }

    void run(InnerShape& target, const GrowArray<InnerShape*>& sources, int samples);

private:
    const BakeSettings& settings;
    Image* image;
    float rayLength;
    BoxTree tree;
    int width = 0, height = 0; // the working size
    GrowArray<float> sampleList;
    GrowArray<const FaceCorner*> corners;
    GrowArray<int> triangles;
    int trianglesWithoutSamples = 0;
    int64_t storedSampleFloats = 0;
    int raysCast = 0;

    void bakeFace(Face* face);
    void bakeTriangle(const FaceCorner& a, const FaceCorner& b, const FaceCorner& c, Face* face);
    void writePixel(int column, int row, const Point3D& surface, const Point3D& normal, const Point3D& hit,
                    const Point3D& hitNormal, const Face* hitFace);
    // Empty while its colour channels are all 0; a place outside the image is not empty.
    bool isEmpty(const unsigned char* pixel) const
    {
        if (!pixel)
            return false;
        const int channels = std::min(image->bytesPerPixel, 3);
        for (int i = 0; i < channels; i++)
            if (pixel[i] != 0)
                return false;
        return true;
    }
    unsigned char* pixelAt(int column, int row) const
    {
        const int64_t at = (int64_t(row) * width + column) * image->bytesPerPixel;
        if (column < 0 || column >= width || row < 0 || row >= height || at + image->bytesPerPixel > int64_t(image->size))
            return nullptr;
        return image->data + at;
    }
};

void MapBake::run(InnerShape& target, const GrowArray<InnerShape*>& sources, int samples)
{
    const int fullWidth = image->width, fullHeight = image->height;
    if (!image->hasData() || fullWidth <= 0 || fullHeight <= 0)
        return;

    tree.buildFromMeshes(sources);
    // A mesh shown flat has no meaningful vertex normals: zero marks them, and the normal
    // bake takes the face normal instead.
    for (InnerShape* source : sources)
        if (source && !source->isSmoothShaded())
            for (Vertex* v : source->vertices)
                v->normal.set(0.0f, 0.0f, 0.0f);

    // The sample budget bounds the work: a larger image is baked at about that many pixels,
    // same aspect, and scaled back afterwards. Products in 64 bits: an int overflows from an
    // image width of 2148 at the default budget.
    const int64_t budget = std::max(samples, 1);
    if (budget < int64_t(fullWidth) * fullHeight) {
        const int w = int(std::sqrt(double(float(int64_t(fullWidth) * budget) / float(fullHeight))));
        const int h = int(std::sqrt(double(float(int64_t(fullHeight) * budget) / float(fullWidth))));
        image->resize(std::max(w, 1), std::max(h, 1), false);
    }
    width = image->width;
    height = image->height;
    image->fill(0, 0, 0, 0);

    // Progress goes to the status bar; a report lets pending paint events run, so an
    // unchanged percent is not reported again.
    const GrowString task(settings.task);
    const int faceCount = target.faces.count;
    int reported = -1;
    for (int f = 0; f < faceCount; f++) {
        const int percent = int(float(f) / float(faceCount) * 98.0f);
        if (percent != reported) {
            reported = percent;
            reportProgress(task, percent);
        }
        bakeFace(target.faces.data[f]);
    }

    if (width != fullWidth || height != fullHeight)
        image->resize(fullWidth, fullHeight, true);
    reportProgress(task, 100);

    if (settings.kind == BakeKind::Normal) {
        debugPrint("%i nonSamplePairs", trianglesWithoutSamples);
        debugPrint("used %lli samples", (long long)storedSampleFloats);
        debugPrint("%i total intersections done from %i rays of %i", IntersectData::totalIntersections.load(),
                   raysCast, samples);
    }
}

void MapBake::bakeFace(Face* face)
{
    if (face->corners.count <= 2)
        return;
    face->computeNormal();
    MapPainting::numberCorners(face, corners);
    triangles.count = 0;
    face->triangleIndices(triangles);
    for (int k = 0; k + 2 < triangles.count; k += 3) {
        const int* abc = triangles.data + k;
        if (!MapPainting::isTriangleOf(corners, abc))
            continue;
        bakeTriangle(*corners.data[abc[0]], *corners.data[abc[1]], *corners.data[abc[2]], face);
    }
}

void MapBake::bakeTriangle(const FaceCorner& a, const FaceCorner& b, const FaceCorner& c, Face*)
{
    // Texture coordinates gone wild would give no sensible texel at all.
    if (!isFinite(a) || !isFinite(b) || !isFinite(c))
        return;
    // Everything relative to corner b, formed once for the triangle.
    const Point3D pB(*b.vertex), nB(b.vertex->normal), uvB(b.u, b.v, 0.0f);
    const Point3D edgeA = *a.vertex - pB, edgeC = *c.vertex - pB;
    const Point3D normalA = Point3D(a.vertex->normal) - nB, normalC = Point3D(c.vertex->normal) - nB;
    const Point3D uvA = Point3D(a.u, a.v, 0.0f) - uvB, uvC = Point3D(c.u, c.v, 0.0f) - uvB;

    const float fw = float(width), fh = float(height);
    int x0, x1, y0, y1;
    sampleRange(std::min({a.u, b.u, c.u}) * fw, std::max({a.u, b.u, c.u}) * fw, width, x0, x1);
    sampleRange(std::min({a.v, b.v, c.v}) * fh, std::max({a.v, b.v, c.v}) * fh, height, y0, y1);

    sampleList.count = 0;
    for (int x = x0; x <= x1; x++) {
        for (int y = y0; y <= y1; y++) {
            const Point3D uv(float(x) / fw, float(y) / fh, 0.0f);
            const Point3D st = Point3D::coordinatesInPlane(uv - uvB, uvA, uvC);
            if (st.x >= 0.0f && st.x <= 1.0f && st.y >= 0.0f && st.y <= 1.0f && st.x + st.y <= 1.0f) {
                sampleList.append(st.x);
                sampleList.append(st.y);
            }
        }
    }
    if (sampleList.count == 0)
        trianglesWithoutSamples++;
    storedSampleFloats += sampleList.count;

    for (int k = 0; k + 1 < sampleList.count; k += 2) {
        const float s = sampleList.data[k], t = sampleList.data[k + 1];
        const Point3D uv = uvB + uvA * s + uvC * t;
        const int column = columnOf(fw * uv.x, width);
        const int row = rowOf(fh * uv.y, height);
        // Outside the image nothing can be written; a texel already written keeps its first
        // sample.
        if (!isEmpty(pixelAt(column, row)))
            continue;

        const Point3D normal = nB + normalA * s + normalC * t;
        const Point3D surface = pB + edgeA * s + edgeC * t;
        Vertex start(surface + normal * rayLength), end(surface - normal * rayLength);
        if (!isFinitePoint(start) || !isFinitePoint(end))
            continue;
        const Edge ray(&start, &end);
        const Point3D direction = Point3D::normalized(end - start);
        float best = (start - end).length();
        Face* hitFace = nullptr;
        Point3D hit, hitNormal;
        raysCast++;
        if (tree.nearestHit(ray, direction, hitFace, hit, hitNormal, best))
            writePixel(column, row, surface, normal, hit, hitNormal, hitFace);
    }
}

void MapBake::writePixel(int column, int row, const Point3D& surface, const Point3D& normal, const Point3D& hit,
                         const Point3D& hitNormal, const Face* hitFace)
{
    unsigned char* pixel = pixelAt(column, row);
    if (!pixel)
        return;
    unsigned char rgb[3];
    if (settings.kind == BakeKind::Displacement) {
        const Point3D offset = hit - surface;
        float d = offset.length();
        if (Point3D::dot(offset.normalized(), normal) < 0.0f)
            d = -d;
        rgb[0] = rgb[1] = rgb[2] = MapPainting::encodeDisplacement(d, rayLength);
    } else {
        Point3D n = hitNormal;
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            n = hitFace->normal;
        rgb[0] = MapPainting::encodeComponent(n.x);
        rgb[1] = MapPainting::encodeComponent(n.y);
        rgb[2] = MapPainting::encodeComponent(n.z);
    }
    const int bpp = image->bytesPerPixel;
    pixel[0] = rgb[0];
    if (bpp >= 3) {
        pixel[1] = rgb[1];
        pixel[2] = rgb[2];
    }
    if (bpp == 4)
        pixel[3] = 255;
}

} // namespace

void InnerShape::bakeDisplacementMap(Image* image, const GrowArray<InnerShape*>& sources, int samples,
                                     float rayLength)
{
    if (image)
        MapBake(displacementBake, image, rayLength).run(*this, sources, samples);
}

void InnerShape::bakeNormalMap(Image* image, const GrowArray<InnerShape*>& sources, int samples, float rayLength)
{
    if (image)
        MapBake(normalBake, image, rayLength).run(*this, sources, samples);
}
