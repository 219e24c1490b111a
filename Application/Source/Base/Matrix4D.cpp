/*
 * Builds and combines 4x4 matrices for moving, turning, mirroring and scaling points, and finds
 * the rotation that takes one direction onto another. Elements are stored column by column as in
 * OpenGL: row r of column c is m[4 * c + r], and a translation sits in m[12] to m[14]. The set
 * methods start from the identity and drop what the matrix held. Storage is double, but much of
 * the arithmetic goes through float. setRotation turns against the right-hand rule, and the angles
 * found here are negative to match, so the two signs have to be changed together.
 */
#include "Base/Matrix4D.h"

#include <cmath>

namespace {
const double degreesPerRadian = 180.0 / M_PI;

bool isZero(const Point3D& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// Adjugate (transposed cofactors) of a 4x4 matrix in single precision; the determinant
// is the first column of the original against the first row of the adjugate.
float adjugate(const float a[16], float inv[16])
{
    // These are the elements of the inverse times the determinant; invert does the division.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // For a matrix with 2 all along the diagonal, inv[0] is 2 * 2 * 2 = 8 and the determinant 2 *
    // 8 = 16; 8 / 16 gives the 0.5 of the inverse.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

void narrow(const double m[16], float out[16])
{
    for (int k = 0; k < 16; k++)
        out[k] = float(m[k]);
}

// acos of a single-precision dot product of unit vectors, as the negative angle in degrees
// that setRotation turns by. The product is clamped to [-1, 1] first: rounding can carry
// it just past ±1, where acos has no value and a half turn would silently become none.
float negativeAngleDegrees(float dot)
{
    if (dot > 1.0f)
        dot = 1.0f;
    else if (dot < -1.0f)
        dot = -1.0f;
    // Runs from 0 for equal directions through -90 for perpendicular ones to -180 for opposite
    // ones.
    float degrees = float(std::acos(double(dot)) * -degreesPerRadian);
    // A NaN product passes both comparisons above and ends here as no turn.
    return std::isnan(degrees) ? 0.0f : degrees;
}
} // namespace

void Matrix4D::setIdentity()
{
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; k++)
        m[k] = (k % 5 == 0) ? 1.0 : 0.0;
}

// Sets this matrix to this * other, so a point goes through other first and then through what this
// matrix held before.
void Matrix4D::multiply(const Matrix4D& other)
{
    // Collected apart because each element needs a whole row of the old m. It also lets a matrix
    // be multiplied by itself.
    double result[16];
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            // The sum is rounded to float after each term, though the products are formed in
            // double.
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum = float(double(sum) + m[4 * k + r] * other.m[4 * c + k]);
            result[4 * c + r] = double(sum);
        }
    }
    for (int k = 0; k < 16; k++)
        m[k] = result[k];
}

// Multiplies m[15] and the translation too, so the determinant grows by the fourth power: factor 2
// makes it 16 times as large.
void Matrix4D::scaleElements(float factor)
{
    for (int k = 0; k < 16; k++)
        m[k] *= double(factor);
}

double Matrix4D::determinant() const
{
    float a[16], inv[16];
    narrow(m, a);
    return double(adjugate(a, inv));
}

// m is written only after every check has passed, so a false result leaves the matrix as it was.
bool Matrix4D::invert()
{
    float a[16], inv[16];
    narrow(m, a);
    float det = adjugate(a, inv);
    if (det == 0.0f || !std::isfinite(det))
        return false;
    // A determinant can be finite and still too small: scaling by 1e-13 has 1e-39, whose
    // reciprocal 1e39 is beyond float.
    float factor = float(1.0 / double(det));
    if (!std::isfinite(factor))
        return false;
    double result[16];
    for (int k = 0; k < 16; k++) {
        result[k] = double(inv[k]) * double(factor);
        // The determinant uses only four of the sixteen cofactors; an overflow in one of the
        // others shows up here.
        if (!std::isfinite(result[k]))
            return false;
    }
    for (int k = 0; k < 16; k++)
        m[k] = result[k];
    return true;
}

void Matrix4D::setTranslation(const Point3D& v)
{
    setIdentity();
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
}

// Mirrors in the plane through the origin with normal n. n must have length 1, since it is not
// normalised here: (0, 0, 1) flips z and keeps x and y, but (0, 0, 2) would also enlarge
// everything four times.
void Matrix4D::setReflection(const Point3D& n)
{
    const float x = n.x, y = n.y, z = n.z;
    setIdentity();
    m[0] = y * y + z * z - x * x;
    m[5] = x * x - y * y + z * z;
    m[10] = x * x + y * y - z * z;
    m[1] = m[4] = -2.0f * x * y;
    m[2] = m[8] = -2.0f * x * z;
    m[6] = m[9] = -2.0f * y * z;
}

void Matrix4D::setRotation(const Point3D& axis, float degrees)
{
    // The negated axis reverses the turn: 90 degrees about z takes the x axis to -y.
    // negativeAngleDegrees and setScaleAboutAxis count on this.
    Point3D u = -Point3D::normalized(axis);
    double theta = double(degrees) * M_PI / 180.0;
    const float s = float(std::sin(theta));
    const float c = float(std::cos(theta));
    const float t = 1.0f - c;
    setIdentity();
    m[0] = t * u.x * u.x + c;
    m[1] = t * u.x * u.y + s * u.z;
    m[2] = t * u.x * u.z - s * u.y;
    m[4] = t * u.x * u.y - s * u.z;
    m[5] = t * u.y * u.y + c;
    m[6] = t * u.y * u.z + s * u.x;
    m[8] = t * u.x * u.z + s * u.y;
    m[9] = t * u.y * u.z - s * u.x;
    m[10] = t * u.z * u.z + c;
}

// Scales the distance from the axis and leaves lengths along it alone; setScaleAlongAxis does the
// opposite.
void Matrix4D::setScaleAcrossAxis(const Point3D& axis, float factor) { setScaleAboutAxis(axis, factor, false); }

void Matrix4D::setScaleAlongAxis(const Point3D& axis, float factor) { setScaleAboutAxis(axis, factor, true); }

void Matrix4D::setScaleAboutAxis(const Point3D& axis, float factor, bool along)
{
    setIdentity();
    // Without a direction there is no along or across, so all three coordinates are scaled.
    if (isZero(axis)) {
        m[0] = m[5] = m[10] = factor;
        return;
    }
    // The scaling about the y axis, turned onto the given axis.
    Matrix4D scale;
    if (along)
        scale.m[5] = factor;
    else
        scale.m[0] = scale.m[10] = factor;
    const Point3D yAxis(0.0f, 1.0f, 0.0f);
    Point3D n = Point3D::normalized(axis);
    float d = Point3D::dot(n, yAxis);
    // On the y axis itself the cross product below would vanish and leave no axis to turn about.
    // The scaling is the same for both senses of the axis, so it can be used as it is.
    if (d == 1.0f || d == -1.0f) {
        copyFrom(scale);
        return;
    }
    float theta = float(std::acos(double(d)) * degreesPerRadian);
    Point3D c = Point3D::normalized(Point3D::cross(n, yAxis));
    Matrix4D toAxis, fromAxis;
    // c is n x y, and as setRotation turns the reverse way, a positive theta takes y onto n;
    // -theta takes n onto y.
    toAxis.setRotation(c, theta);
    fromAxis.setRotation(c, -theta);
    // The product is toAxis * scale * fromAxis: turn the axis onto y, scale, turn back. Along the
    // x axis with factor 3, x is turned onto y, tripled there and turned back to 3x.
    scale.multiply(fromAxis);
    toAxis.multiply(scale);
    copyFrom(toAxis);
}

// target must differ from origin, and up must not be parallel to the direction between them, or
// there is no side direction to build from.
void Matrix4D::setFrame(const Point3D& origin, const Point3D& target, const Point3D& up)
{
    setIdentity();
    m[12] = origin.x;
    m[13] = origin.y;
    m[14] = origin.z;
    Point3D forward = Point3D::normalized(target - origin);
    Point3D side = Point3D::normalized(Point3D::cross(Point3D::normalized(up), forward));
    // Recomputed from the other two, so the three are perpendicular even when up leans towards
    // forward.
    Point3D newUp = Point3D::normalized(Point3D::cross(forward, side));
    // The directions become rows, so the turning part takes side to x, newUp to y and forward to
    // z. With up on y and forward on z it is the identity.
    const Point3D* rows[3] = {&side, &newUp, &forward};
    for (int r = 0; r < 3; r++) {
        m[0 + r] = rows[r]->x;
        m[4 + r] = rows[r]->y;
        m[8 + r] = rows[r]->z;
    }
}

// Gives an axis and angle meant for setRotation: from x to y they are z and -90. Parallel or
// opposite directions have no cross product to serve as axis; rotationOnto deals with those.
void rotationBetween(const Point3D& from, const Point3D& to, Point3D& axis, float& degrees)
{
    Point3D a = Point3D::normalized(from);
    Point3D b = Point3D::normalized(to);
    degrees = negativeAngleDegrees(Point3D::dot(a, b));
    axis = Point3D::normalized(Point3D::cross(a, b));
}

// False means that a direction was zero; rotation is then the identity, as it also is, with true,
// when the directions already agree.
bool rotationOnto(const Point3D& from, const Point3D& to, Matrix4D& rotation)
{
    rotation.setIdentity();
    Point3D a = Point3D::normalized(from);
    Point3D b = Point3D::normalized(to);
    // A zero direction has no rotation onto or from it (a zero axis would scale the
    // points by cos θ instead of turning them).
    if (isZero(a) || isZero(b))
        return false;
    float degrees = negativeAngleDegrees(Point3D::dot(a, b));
    if (degrees == 0.0f)
        return true;
    Point3D axis = Point3D::cross(a, b);
    if (degrees == 180.0f || degrees == -180.0f || isZero(Point3D::normalized(axis))) {
        if (degrees > -90.0f) // the directions agree to rounding: nothing to turn
            return true;
        // Opposite directions: a half turn about an axis perpendicular to from. The helper
        // direction must not be parallel to from, or the axis would vanish.
        const Point3D xAxis(1.0f, 0.0f, 0.0f);
        auto equalsX = [](const Point3D& p) { return p.x == 1.0f && p.y == 0.0f && p.z == 0.0f; };
        Point3D helpers[3] = {xAxis, Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f)};
        // Starting with y saves a try that must fail. Other multiples of the x axis are left to
        // the loop.
        int first = (equalsX(from) || equalsX(to)) ? 1 : 0;
        axis.set(0.0f, 0.0f, 0.0f);
        // Goes on to the next helper while the axis is zero: for from = (2, 0, 0) the x axis gives
        // nothing and the y axis gives (0, 0, -2). Its length does not matter, since setRotation
        // normalises it.
        for (int i = first; i < 3 && isZero(Point3D::normalized(axis)); i++)
            axis = Point3D::cross(helpers[i], from);
    }
    rotation.setRotation(axis, degrees);
    return true;
}

// Turns the point about an axis through the origin, in the sense of setRotation. The matrix is
// complete before the point changes, so the point may serve as its own axis.
void Point3D::rotate(const Point3D& axis, float degrees)
{
    Matrix4D r;
    r.setRotation(axis, degrees);
    r.transformInPlace(*this);
}

// The fixed line runs through the origin; a zero axis scales the whole point, here and in
// scaleAlongAxis.
void Point3D::scaleAcrossAxis(const Point3D& axis, float factor)
{
    Matrix4D s;
    s.setScaleAcrossAxis(axis, factor);
    s.transformInPlace(*this);
}

void Point3D::scaleAlongAxis(const Point3D& axis, float factor)
{
    Matrix4D s;
    s.setScaleAlongAxis(axis, factor);
    s.transformInPlace(*this);
}
