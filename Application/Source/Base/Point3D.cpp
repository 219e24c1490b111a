/*
 * Does the float arithmetic of points and of flat lists of 2D pairs. Sums of squares and
 * determinants are taken in single precision, while square roots run in double and are narrowed at
 * the end. The basis solvers build on determinant, and recycle hands a point back to the one
 * static pool of the class.
 */
#include "Base/Point3D.h"

#include <cmath>

GeometryPool<Point3D> Point3D::point3DPool;
TARN_POOLED_NEW_IMPL(Point3D, Point3D::point3DPool)

void Point3D::recycle() { point3DPool.giveBack(this); }

Point3D Point3D::normalized(const Point3D& v)
{
    float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    double len = std::sqrt(double(squared));
    // Squares too small for a float also sum to 0 and end here. (3, 0, 4) sums to 25 and gives
    // (0.6, 0, 0.8).
    if (len == 0.0)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(float(double(v.x) / len), float(double(v.y) / len), float(double(v.z) / len));
}

float Point3D::determinant(const Point3D& a, const Point3D& b, const Point3D& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

Point3D Point3D::coordinatesInBasis(const Point3D& p, const Point3D& u, const Point3D& v, const Point3D& w)
{
    float d = determinant(u, v, w);
    if (d == 0.0f)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(determinant(p, v, w) / d, determinant(u, p, w) / d, determinant(u, v, p) / d);
}

Point3D Point3D::coordinatesInPlane(const Point3D& p, const Point3D& u, const Point3D& v)
{
    // The cross product completes the basis and its coefficient is dropped: u = (2, 0, 0), v = (0,
    // 4, 0), p = (1, 2, 5) give (0.5, 0.5, 0.625), then z = 0.
    Point3D c = coordinatesInBasis(p, u, v, cross(u, v));
    c.z = 0.0f;
    return c;
}

float Point3D::length() const
{
    float squared = x * x + y * y + z * z;
    return float(std::sqrt(double(squared)));
}

float Point3D::distanceTo(const Point3D& p) const
{
    float dx = x - p.x, dy = y - p.y, dz = z - p.z;
    return float(std::sqrt(double(dx * dx + dy * dy + dz * dz)));
}

float approximateDistance(const Point3D& a, const Point3D& b)
{
    float d[3] = {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)};
    // Three compare-exchanges leave d[0] >= d[1] >= d[2].
    if (d[0] < d[2])
        std::swap(d[0], d[2]);
    if (d[0] < d[1])
        std::swap(d[0], d[1]);
    if (d[1] < d[2])
        std::swap(d[1], d[2]);
    // Differences 3, 4, 0 sort to 4, 3, 0 and give 5.03125, where the true distance is 5.
    return float(double(d[0]) + 0.34375 * double(d[1]) + 0.25 * double(d[2]));
}

void translatePairs(GrowArray<float>& pairs, float dx, float dy)
{
    for (int i = 0; i + 1 < pairs.count; i += 2) {
        pairs.data[i] += dx;
        pairs.data[i + 1] += dy;
    }
}

void rotatePairs(GrowArray<float>& pairs, float degrees)
{
    double radians = double(degrees) * M_PI / 180.0;
    float s = float(std::sin(radians));
    float c = float(std::cos(radians));
    for (int i = 0; i + 1 < pairs.count; i += 2) {
        // Both old values are kept because the second assignment still needs the x that the first
        // overwrites.
        float px = pairs.data[i], py = pairs.data[i + 1];
        pairs.data[i] = px * c - py * s;
        pairs.data[i + 1] = px * s + py * c;
    }
}

void Point3D::setFromNormalColor(const unsigned char* rgb)
{
    set((float(rgb[0]) - 128.0f) / 127.0f, (float(rgb[1]) - 128.0f) / 127.0f, (float(rgb[2]) - 128.0f) / 127.0f);
}
