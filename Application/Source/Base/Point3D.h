#pragma once
// A position or 3-vector. It is a Geometry so that points can sit in element lists and
// come from a pool; Vertex derives from it. Coordinates are single-precision floats;
// where a length or sum is taken in double, the result is rounded back to float.

#include "Base/Geometry.h"
#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

class Point3D;
class Vertex;

// Three packed floats without a Geometry header: a vertex's normal and displacement.
struct FloatTriple {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    void set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    inline void set(const Point3D& p);
    // Takes x, y, z of a point (a computed normal stored in a face).
    inline FloatTriple& operator=(const Point3D& p);
};

class Point3D : public Geometry {
public:
    TARN_POOLED_CLASS(Point3D)
    static GeometryPool<Point3D> point3DPool;

    float x = 0.0f, y = 0.0f, z = 0.0f;

    // Constructors never throw; saying so also spares every new-expression a
    // delete-on-throw path, which would hand pool memory to the global delete.

    // A fresh point at the origin. (Starting at zero rather than unset costs nothing
    // measurable and keeps uninitialised coordinates out of every algorithm.)
    Point3D() noexcept {}
    Point3D(float ax, float ay, float az) noexcept : x(ax), y(ay), z(az) {}
    // Copies x, y, z only: tag, index and flags are those of a fresh point, so a value
    // copy (GrowArray<Point3D> growing, a temporary) never carries marks or the pooled bit.
    Point3D(const Point3D& o) noexcept : Geometry(), x(o.x), y(o.y), z(o.z) {}
    Point3D(const FloatTriple& t) noexcept : x(t.x), y(t.y), z(t.z) {}
    explicit Point3D(const float* xyz) noexcept : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
    Point3D& operator=(const Point3D& o)
    {
        x = o.x;
        y = o.y;
        z = o.z;
        return *this;
    }
    ~Point3D() override = default;

    // No owned data; a pooled point goes back to point3DPool.
    void recycle() override;
    // copyFrom is Geometry's and copies nothing (use the copy constructor or set).
    int geometryType() const override { return GeometryPoint3D; }

    void set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    void set(const Point3D& p) { set(p.x, p.y, p.z); }
    // Multiplies x by sx, y by sy, z by sz in place.
    void scale(float sx, float sy, float sz)
    {
        x *= sx;
        y *= sy;
        z *= sz;
    }

    static Point3D cross(const Point3D& a, const Point3D& b)
    {
        return Point3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    // Single-precision dot product.
    static float dot(const Point3D& a, const Point3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // v / |v|, or (0, 0, 0) when |v| is exactly 0. The squared length is summed in float,
    // the root and the division taken in double.
    static Point3D normalized(const Point3D& v);
    Point3D normalized() const { return normalized(*this); }
    // Determinant of the 3x3 matrix with rows a, b, c, in single precision.
    static float determinant(const Point3D& a, const Point3D& b, const Point3D& c);
    // (x, y, z) with p = x·u + y·v + z·w by Cramer's rule; (0, 0, 0) for a degenerate basis.
    static Point3D coordinatesInBasis(const Point3D& p, const Point3D& u, const Point3D& v,
                                      const Point3D& w);
    // Coordinates of p in the plane spanned by u and v (third coefficient 0).
    static Point3D coordinatesInPlane(const Point3D& p, const Point3D& u, const Point3D& v);

    // Length: squares summed in float, root in double, narrowed to float.
    float length() const;
    Point3D scaled(float factor) const { return Point3D(x * factor, y * factor, z * factor); }
    // Euclidean distance: differences in float, root in double, narrowed to float.
    float distanceTo(const Point3D& p) const;
    // A new vertex at the component-wise sum (defined with Vertex).
    Vertex plus(const Point3D& p) const;

    // In-place transforms by the matrices of Matrix4D (defined in Matrix4D.cpp):
    // rotation about an axis through the origin (a positive angle turns clockwise seen
    // from the axis tip), and scaling across or along an axis through the origin.
    void rotate(const Point3D& axis, float degrees);
    void scaleAcrossAxis(const Point3D& axis, float factor);
    void scaleAlongAxis(const Point3D& axis, float factor);

    // ---- Normal-map pixels (Point3D.cpp) ----

    // ((r - 128) / 127, (g - 128) / 127, (b - 128) / 127) from three colour bytes: the
    // inverse of storing a unit vector as 127 * c + 128.
    void setFromNormalColor(const unsigned char* rgb);
};

inline void FloatTriple::set(const Point3D& p) { set(p.x, p.y, p.z); }
inline FloatTriple& FloatTriple::operator=(const Point3D& p)
{
    set(p.x, p.y, p.z);
    return *this;
}

inline Point3D operator+(const Point3D& a, const Point3D& b) { return Point3D(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Point3D operator-(const Point3D& a, const Point3D& b) { return Point3D(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Point3D operator-(const Point3D& a) { return Point3D(-a.x, -a.y, -a.z); }
inline Point3D operator*(const Point3D& a, float f) { return Point3D(a.x * f, a.y * f, a.z * f); }
inline Point3D operator*(float f, const Point3D& a) { return a * f; }

// Fast estimate of |a − b|: largest + 11/32·middle + 1/4·smallest of the absolute differences.
float approximateDistance(const Point3D& a, const Point3D& b);

inline float minOf(float a, float b) { return a < b ? a : b; }
inline float maxOf(float a, float b) { return a > b ? a : b; }
inline int minOf(int a, int b) { return a < b ? a : b; }
inline int maxOf(int a, int b) { return a > b ? a : b; }

// ---- Point lists: GrowArray / PointerArray of pointers to Point3D or any class derived
// from it (vertex lists included). The points change in place, the list does not.

namespace PointListDetail {
template <class P>
using IfPoint = std::enable_if_t<std::is_base_of<Point3D, P>::value>;

inline float coordinate(const Point3D* p, int axis) { return axis == 0 ? p->x : axis == 1 ? p->y : p->z; }

// Strict weak order on (x, y, z); a NaN coordinate sorts after every number, so the order
// stays well defined for any input.
inline bool lessOnAxis(float a, float b)
{
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return !na && nb;
    return a < b;
}
inline bool lessByPosition(const Point3D* a, const Point3D* b)
{
    if (lessOnAxis(a->x, b->x))
        return true;
    if (lessOnAxis(b->x, a->x))
        return false;
    if (lessOnAxis(a->y, b->y))
        return true;
    if (lessOnAxis(b->y, a->y))
        return false;
    return lessOnAxis(a->z, b->z);
}
} // namespace PointListDetail

// Average position of the listed points; (0, 0, 0) for an empty list. Sums in float,
// then multiplied by the float value of 1/n.
template <class P, class = PointListDetail::IfPoint<P>>
Point3D centroidOfPoints(const GrowArray<P*>& list)
{
    Point3D sum(0.0f, 0.0f, 0.0f);
    if (list.count == 0)
        return sum;
    for (int i = 0; i < list.count; i++) {
        sum.x += list.data[i]->x;
        sum.y += list.data[i]->y;
        sum.z += list.data[i]->z;
    }
    float factor = float(1.0 / double(list.count));
    return Point3D(sum.x * factor, sum.y * factor, sum.z * factor);
}

template <class P, class = PointListDetail::IfPoint<P>>
void scalePoints(GrowArray<P*>& list, float sx, float sy, float sz)
{
    for (int i = 0; i < list.count; i++)
        list.data[i]->scale(sx, sy, sz);
}

// One partition step by one coordinate (axis 0 = x, 1 = y, 2 = z) of the sub-range lo..hi
// around the element at pivot; returns the pivot's final index. Elements equal to the pivot
// end up after it. A range or pivot outside the list changes nothing.
template <class P, class = PointListDetail::IfPoint<P>>
int partitionPointsByCoordinate(GrowArray<P*>& list, int lo, int hi, int pivot, int axis)
{
    if (lo < 0 || hi >= list.count || pivot < lo || pivot > hi)
        return pivot;
    float v = PointListDetail::coordinate(list.data[pivot], axis);
    list.swap(pivot, hi);
    int s = lo;
    for (int i = lo; i < hi; i++) {
        if (v > PointListDetail::coordinate(list.data[i], axis)) {
            list.swap(s, i);
            s++;
        }
    }
    list.swap(hi, s);
    return s;
}

// Sorts lo..hi (inclusive) by one coordinate: quicksort with a random pivot from lo..hi−1.
// It recurses into the smaller part so the stack stays shallow.
template <class P, class = PointListDetail::IfPoint<P>>
void quickSortPointsByCoordinate(GrowArray<P*>& list, int lo, int hi, int axis)
{
    if (lo < 0)
        lo = 0;
    if (hi > list.count - 1)
        hi = list.count - 1;
    while (lo < hi) {
        int pivot = lo + std::rand() % (hi - lo);
        int p = partitionPointsByCoordinate(list, lo, hi, pivot, axis);
        if (p - lo < hi - p) {
            quickSortPointsByCoordinate(list, lo, p - 1, axis);
            lo = p + 1;
        } else {
            quickSortPointsByCoordinate(list, p + 1, hi, axis);
            hi = p - 1;
        }
    }
}

// Reorders the list into ascending lexicographic order of (x, y, z). Points equal in all
// three coordinates keep no defined order among themselves. The sort is O(n log n) even
// when many points share a coordinate (a flat or symmetric mesh).
template <class P, class = PointListDetail::IfPoint<P>>
void sortPointsByPosition(GrowArray<P*>& list)
{
    if (list.count > 1)
        std::sort(list.data, list.data + list.count,
                  [](const P* a, const P* b) { return PointListDetail::lessByPosition(a, b); });
}

// Index at which point belongs in a list sorted by sortPointsByPosition, or the index of an
// exactly equal point met on the way; lo..hi is a hint range (out-of-range hints mean the
// whole list). An empty list gives 0.
template <class P, class = PointListDetail::IfPoint<P>>
int insertionIndex(const Point3D& point, const GrowArray<P*>& list, int lo, int hi)
{
    const int n = list.count;
    if (n == 0)
        return 0;
    auto after = [](const Point3D& a, const Point3D& b) {
        return a.x > b.x || (a.x == b.x && (a.y > b.y || (a.y == b.y && a.z > b.z)));
    };
    for (;;) {
        if (lo < 0 || lo > n - 1)
            lo = 0;
        if (hi < 0 || hi > n - 1)
            hi = n - 1;
        if (after(*list.data[lo], point))
            return lo;
        if (hi <= lo + 1)
            return after(point, *list.data[hi]) ? hi + 1 : hi;
        int mid = (lo + hi) / 2;
        const Point3D& m = *list.data[mid];
        if (point.x == m.x && point.y == m.y && point.z == m.z)
            return mid;
        if (after(m, point))
            hi = mid;
        else
            lo = mid;
    }
}

// 2D coordinate pairs in a float list: translate by (dx, dy), or rotate about the origin
// by +degrees (counter-clockwise). A trailing odd float is left alone.
void translatePairs(GrowArray<float>& pairs, float dx, float dy);
void rotatePairs(GrowArray<float>& pairs, float degrees);
