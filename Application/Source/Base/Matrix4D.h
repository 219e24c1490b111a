#pragma once
// A 4x4 transform of doubles in OpenGL element order (element k is row k mod 4 of column
// k div 4; translation in elements 12-14), and the point transforms built on it. A point
// is transformed as a column vector in double, without division by w, and rounded back
// to float. Product and inverse are computed in single precision.

#include "Base/Point3D.h"

class Matrix4D {
public:
    double m[16];

    // Identity.
    Matrix4D() { setIdentity(); }
    // 16 floats in the same element order.
    explicit Matrix4D(const float src[16])
    {
        for (int k = 0; k < 16; k++)
            m[k] = double(src[k]);
    }

    // Address of stored element 4·column + row.
    double* at(int column, int row) { return &m[4 * column + row]; }
    const double* at(int column, int row) const { return &m[4 * column + row]; }
    // The element in the given row and column.
    double element(int row, int column) const { return m[4 * column + row]; }

    void copyFrom(const Matrix4D& other)
    {
        for (int k = 0; k < 16; k++)
            m[k] = other.m[k];
    }
    void setIdentity();
    // this = this × other: a point transformed by the result is transformed by other first.
    // Products in double, each running sum narrowed to float. other may be this matrix.
    void multiply(const Matrix4D& other);
    void scaleElements(float factor);
    // Determinant in single precision.
    double determinant() const;
    // In-place inverse in single precision. A singular matrix (determinant 0 or NaN, or an
    // inverse that overflows) is left unchanged and false is returned.
    [[nodiscard]] bool invert();

    // The set operations overwrite all 16 elements.
    void setTranslation(const Point3D& v);
    // Reflection through the plane through the origin with normal n (I − 2nnᵀ for unit n).
    void setReflection(const Point3D& n);
    // Rotation about an axis through the origin; a positive angle turns clockwise seen
    // from the axis tip (the opposite sense to glRotate).
    void setRotation(const Point3D& axis, float degrees);
    // Scales by factor perpendicular to the axis and by 1 along it; uniform for a zero axis.
    void setScaleAcrossAxis(const Point3D& axis, float factor);
    // Scales by factor along the axis and by 1 perpendicular to it; uniform for a zero axis.
    void setScaleAlongAxis(const Point3D& axis, float factor);
    // Frame at origin looking at target with the given up direction: p maps to
    // (side·p + o.x, up'·p + o.y, forward·p + o.z).
    void setFrame(const Point3D& origin, const Point3D& target, const Point3D& up);

    Point3D transformPoint(const Point3D& p) const
    {
        double px = p.x, py = p.y, pz = p.z;
        return Point3D(float(m[0] * px + m[4] * py + m[8] * pz + m[12]),
                       float(m[1] * px + m[5] * py + m[9] * pz + m[13]),
                       float(m[2] * px + m[6] * py + m[10] * pz + m[14]));
    }
    // Transforms x, y, z of p in place (nothing else of a vertex changes).
    void transformInPlace(Point3D& p) const { p.set(transformPoint(p)); }

private:
    void setScaleAboutAxis(const Point3D& axis, float factor, bool along);
};

// Transforms every listed point (any list of Point3D-derived pointers) in place.
template <class P, class = PointListDetail::IfPoint<P>>
void transformPoints(GrowArray<P*>& list, const Matrix4D& matrix)
{
    for (int i = 0; i < list.count; i++)
        matrix.transformInPlace(*list.data[i]);
}

// Rotates the listed points about an axis through the origin (sense as setRotation).
template <class P, class = PointListDetail::IfPoint<P>>
void rotatePoints(GrowArray<P*>& list, const Point3D& axis, float degrees)
{
    Matrix4D r;
    r.setRotation(axis, degrees);
    transformPoints(list, r);
}

template <class P, class = PointListDetail::IfPoint<P>>
void scalePointsAlongAxis(GrowArray<P*>& list, const Point3D& axis, float factor)
{
    Matrix4D s;
    s.setScaleAlongAxis(axis, factor);
    transformPoints(list, s);
}

// The axis and angle that setRotation needs to turn direction from onto direction to.
// The axis is (0, 0, 0) for parallel or opposite directions.
void rotationBetween(const Point3D& from, const Point3D& to, Point3D& axis, float& degrees);

// The rotation that carries direction from onto direction to, as a matrix; false (and the
// identity) when either direction is zero, so the points should stay as they are.
bool rotationOnto(const Point3D& from, const Point3D& to, Matrix4D& rotation);

// Rotates the listed points by the rotation that carries direction from onto direction to;
// opposite directions give a half turn about an axis perpendicular to from. A zero from or
// to leaves the points unchanged.
template <class P, class = PointListDetail::IfPoint<P>>
void rotatePointsOnto(GrowArray<P*>& list, const Point3D& from, const Point3D& to)
{
    if (list.count == 0)
        return;
    Matrix4D r;
    if (rotationOnto(from, to, r))
        transformPoints(list, r);
}
