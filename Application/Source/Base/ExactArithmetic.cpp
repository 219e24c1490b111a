#include "Base/ExactArithmetic.h"

#include "Base/Point3D.h"

#include <cmath>

namespace {

// s + e == a + b exactly, with s the rounded sum.
inline void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    e = (a - aPart) + (b - bPart);
}

// p + e == a * b exactly (the fused multiply-add gives the rounding error of the product).
inline void twoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    e = std::fma(a, b, -p);
}

// Rows b - a, c - a, d - a of the determinant, and the sum of the magnitudes of its terms.
double plainOrientation(const double* a, const double* b, const double* c, const double* d, double& scale)
{
    const double bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
    const double cx = c[0] - a[0], cy = c[1] - a[1], cz = c[2] - a[2];
    const double dx = d[0] - a[0], dy = d[1] - a[1], dz = d[2] - a[2];
    const double m1 = cy * dz - cz * dy, m2 = cz * dx - cx * dz, m3 = cx * dy - cy * dx;
    scale = std::fabs(bx) * (std::fabs(cy * dz) + std::fabs(cz * dy)) +
            std::fabs(by) * (std::fabs(cz * dx) + std::fabs(cx * dz)) +
            std::fabs(bz) * (std::fabs(cx * dy) + std::fabs(cy * dx));
    return bx * m1 + by * m2 + bz * m3;
}

ExactNumber exactOrientation(const double* a, const double* b, const double* c, const double* d)
{
    ExactNumber r[3][3];
    for (int k = 0; k < 3; k++) {
        r[0][k] = ExactNumber::difference(b[k], a[k]);
        r[1][k] = ExactNumber::difference(c[k], a[k]);
        r[2][k] = ExactNumber::difference(d[k], a[k]);
    }
    ExactNumber sum;
    for (int k = 0; k < 3; k++) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        ExactNumber minor = r[1][i].times(r[2][j]);
        minor.subtract(r[1][j].times(r[2][i]));
        sum.add(r[0][k].times(minor));
    }
    return sum;
}

// Each of the fifteen roundings of the plain sum is at most half a unit in the last place of
// a term no larger than the scale; the factor leaves room to spare.
const double roundingBound = 1e-14;

} // namespace

ExactNumber ExactNumber::difference(double a, double b)
{
    double s, e;
    twoSum(a, -b, s, e);
    ExactNumber r;
    if (e != 0.0)
        r.parts.push_back(e);
    if (s != 0.0)
        r.parts.push_back(s);
    return r;
}

void ExactNumber::add(double value)
{
    if (value == 0.0)
        return;
    // Each part in turn is folded into the running sum; what rounding leaves over stays as
    // a part of its own, so the parts keep from overlapping and stay smallest first.
    double q = value;
    size_t kept = 0;
    for (size_t i = 0; i < parts.size(); i++) {
        double s, e;
        twoSum(q, parts[i], s, e);
        if (e != 0.0)
            parts[kept++] = e;
        q = s;
    }
    parts.resize(kept);
    if (q != 0.0)
        parts.push_back(q);
}

void ExactNumber::add(const ExactNumber& other)
{
    for (double p : other.parts)
        add(p);
}

void ExactNumber::subtract(const ExactNumber& other)
{
    for (double p : other.parts)
        add(-p);
}

ExactNumber ExactNumber::times(double factor) const
{
    ExactNumber r;
    for (double p : parts) {
        double product, error;
        twoProduct(p, factor, product, error);
        r.add(error);
        r.add(product);
    }
    return r;
}

ExactNumber ExactNumber::times(const ExactNumber& other) const
{
    ExactNumber r;
    for (double p : other.parts)
        r.add(times(p));
    return r;
}

double ExactNumber::approximate() const
{
    double sum = 0.0;
    for (double p : parts)
        sum += p;
    return sum;
}

double orientation3D(const double* a, const double* b, const double* c, const double* d)
{
    double scale = 0.0;
    const double plain = plainOrientation(a, b, c, d, scale);
    if (std::fabs(plain) > roundingBound * scale)
        return plain;
    return exactOrientation(a, b, c, d).approximate();
}

double orientation3D(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d)
{
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    const double pc[3] = {c.x, c.y, c.z}, pd[3] = {d.x, d.y, d.z};
    return orientation3D(pa, pb, pc, pd);
}

int orientationSign(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d)
{
    const double v = orientation3D(a, b, c, d);
    return v > 0.0 ? 1 : v < 0.0 ? -1 : 0;
}
