#pragma once
// Exact sums and products of doubles, and the exact sign of a 3D orientation. A number is
// held as a sum of doubles that do not overlap, smallest first, so the last one carries its
// sign; no rounding happens anywhere. The orientation is tried in plain double precision
// first and worked out exactly only where rounding could have changed its sign.

#include <vector>

class Point3D;

class ExactNumber {
public:
    ExactNumber() = default;
    explicit ExactNumber(double value)
    {
        if (value != 0.0)
            parts.push_back(value);
    }
    // a - b, exactly.
    static ExactNumber difference(double a, double b);

    void add(double value);
    void add(const ExactNumber& other);
    void subtract(const ExactNumber& other);
    ExactNumber times(double factor) const;
    ExactNumber times(const ExactNumber& other) const;

    int sign() const { return parts.empty() ? 0 : parts.back() > 0.0 ? 1 : -1; }
    bool isZero() const { return parts.empty(); }
    // The nearest double, near enough for positions.
    double approximate() const;

private:
    std::vector<double> parts;
};

// The signed volume ((b - a) x (c - a)) . (d - a): positive when d lies on the side a, b, c
// turn anticlockwise about. Its sign is exact; the value is accurate to a few units of
// rounding.
double orientation3D(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d);
int orientationSign(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d);
// The same for points given as x, y, z in doubles.
double orientation3D(const double* a, const double* b, const double* c, const double* d);
