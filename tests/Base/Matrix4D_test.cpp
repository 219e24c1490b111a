/*
 * Checks 4x4 matrices, and the point and list functions that do the same transforms, against
 * results worked out by hand. Elements are stored column by column with the translation in 12 to
 * 14, and a.multiply(b) gives a × b, which applies b to a point first. Angles are in degrees, and
 * a positive one turns clockwise seen from the tip of the axis, the opposite of the usual
 * right-hand rule. The tests build a matrix, send points through it and compare the results, with
 * a tolerance of 0 where the arithmetic is exact. Several cases run through both the matrix and
 * the point functions, so a change of convention has to be made in both.
 */
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

// These cases were worked out to five places.
static constexpr float pointTolerance = 1e-5f;

#include <cmath>
#include <deque>
#include <vector>

namespace {
// The expected values are in storage order, so each group of four is a column and a translation
// would stand in the last group. The list must hold 16 values, and a tolerance of 0 asks for exact
// equality.
void expectElements(const Matrix4D& m, std::vector<double> expected, double tol = 1e-6)
{
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR(m.m[k], expected[k], tol) << "element " << k;
}

// Only the diagonal is written. The other twelve elements are 0 because a new matrix is the
// identity.
Matrix4D diagonal(double a, double b, double c, double d)
{
    Matrix4D m;
    m.m[0] = a;
    m.m[5] = b;
    m.m[10] = c;
    m.m[15] = d;
    return m;
}

Point3D apply(const Matrix4D& m, P3 p) { return m.transformPoint(Point3D(p.x, p.y, p.z)); }

// The upper 3x3 block as a rotation: orthonormal with determinant +1.
void expectProperRotation(const Matrix4D& r)
{
    // Elements 3, 7 and 11 are the bottom row of the 4x4 matrix, so the columns of the 3x3 block
    // start at 0, 4 and 8.
    Point3D c0(float(r.m[0]), float(r.m[1]), float(r.m[2]));
    Point3D c1(float(r.m[4]), float(r.m[5]), float(r.m[6]));
    Point3D c2(float(r.m[8]), float(r.m[9]), float(r.m[10]));
    EXPECT_NEAR(c0.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(c1.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(Point3D::dot(c0, c1), 0.0f, 1e-5f);
    // The sign matters here: a reflection also keeps lengths and right angles, but its determinant
    // is -1.
    EXPECT_NEAR(Point3D::determinant(c0, c1, c2), 1.0f, 1e-5f);
}
} // namespace

TEST(Matrix4D, ElementOrderAndConstruction)
{
    Matrix4D identity;
    expectElements(identity, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);

    float values[16];
    for (int k = 0; k < 16; k++)
        values[k] = float(k);
    Matrix4D m(values);
    // Element k holds the value k, so column 3, row 1 must give 3 × 4 + 1 = 13. The two accessors
    // take their arguments in opposite order: at() wants the column first, element() the row
    // first.
    EXPECT_EQ(*m.at(3, 1), 13.0) << "column 3, row 1";
    EXPECT_EQ(m.element(1, 3), 13.0);

    Matrix4D t;
    t.setTranslation(Point3D(1, 2, 3));
    EXPECT_EQ(t.m[12], 1.0);
    EXPECT_EQ(t.m[14], 3.0);
    expectPoint(apply(t, {0, 0, 0}), {1, 2, 3}, 0);

    Matrix4D copy;
    copy.copyFrom(m);
    copy.scaleElements(0.5f);
    EXPECT_EQ(copy.m[7], 3.5);
}

TEST(Matrix4D, MultiplyAppliesOtherFirst)
{
    Matrix4D t, s = diagonal(2, 2, 2, 1);
    t.setTranslation(Point3D(1, 0, 0));
    Matrix4D ts = t;
    // The point (1, 1, 1) is scaled to (2, 2, 2) and then moved to (3, 2, 2). In the other order
    // below it is moved to (2, 1, 1) first and ends at (4, 2, 2).
    ts.multiply(s); // T × S: scale, then translate
    expectPoint(apply(ts, {1, 1, 1}), {3, 2, 2}, pointTolerance);
    Matrix4D st = s;
    st.multiply(t); // S × T: translate, then scale
    expectPoint(apply(st, {1, 1, 1}), {4, 2, 2}, pointTolerance);

    // A matrix may be multiplied by itself.
    Matrix4D twice = t;
    // Source and destination are the same object here, so multiply() must not read elements it has
    // already overwritten. Moving by 1 twice gives 2.
    twice.multiply(twice);
    expectPoint(apply(twice, {0, 0, 0}), {2, 0, 0}, pointTolerance);
}

TEST(Matrix4D, InverseAndDeterminant)
{
    Matrix4D d = diagonal(2, 2, 2, 1);
    EXPECT_DOUBLE_EQ(d.determinant(), 8.0);
    ASSERT_TRUE(d.invert());
    expectElements(d, {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1});

    // A general transform times its inverse is the identity.
    Matrix4D t, r;
    t.setTranslation(Point3D(1, 2, 3));
    r.setRotation(Point3D(1, 2, -1), 37);
    // The matrix becomes translation × rotation × uneven scale. The uneven scale matters because
    // the transpose of the 3x3 block would then be a wrong inverse, though it is right for a pure
    // rotation.
    t.multiply(r);
    t.multiply(diagonal(1, 3, 0.5, 1));
    Matrix4D inverse = t;
    ASSERT_TRUE(inverse.invert());
    Matrix4D product = t;
    product.multiply(inverse);
    expectElements(product, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5);
    // The full transform takes the origin to (1, 2, 3), since only its translation acts there, so
    // the inverse must bring that point back to the origin.
    expectPoint(apply(inverse, {1, 2, 3}), {0, 0, 0}, pointTolerance);
}

TEST(Matrix4D, SingularInverseIsReportedAndLeavesTheMatrix)
{
    Matrix4D zeroColumn;
    zeroColumn.setTranslation(Point3D(1, 2, 3));
    // Elements 4 to 7 are the whole second column, which makes the determinant exactly 0.
    zeroColumn.m[4] = zeroColumn.m[5] = zeroColumn.m[6] = zeroColumn.m[7] = 0.0;
    // The product of the diagonal is 1e-60, which a double can hold but a float turns into 0.
    Matrix4D tiny = diagonal(1e-20, 1e-20, 1e-20, 1); // determinant underflows in float
    Matrix4D withNaN;
    // A NaN element can make the determinant NaN, which compares unequal to 0, so a plain test for
    // zero would not catch this case.
    withNaN.m[6] = NAN;
    Matrix4D* cases[] = {&zeroColumn, &tiny, &withNaN};
    for (Matrix4D* m : cases) {
        Matrix4D before = *m;
        EXPECT_FALSE(m->invert());
        for (int k = 0; k < 16; k++) {
            // NaN is not equal to itself, so an unchanged NaN element has to be checked with
            // isnan.
            if (std::isnan(before.m[k]))
                EXPECT_TRUE(std::isnan(m->m[k]));
            else
                EXPECT_EQ(m->m[k], before.m[k]) << "element " << k << " changed";
        }
    }
    EXPECT_EQ(zeroColumn.determinant(), 0.0);
}

TEST(Matrix4D, Rotation)
{
    struct {
        P3 axis;
        float degrees;
        P3 in, out;
    } cases[] = {
        {{0, 0, 1}, 90, {1, 0, 0}, {0, -1, 0}},  // clockwise seen from the axis tip
        {{0, 1, 0}, 90, {1, 0, 0}, {0, 0, 1}},   // about +y, +x goes toward +z
        {{0, 0, 5}, -90, {1, 0, 0}, {0, 1, 0}},  // the axis is normalised
        {{1, 1, 1}, 120, {1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, 30, {2, 0, 0}, {2, 0, 0}},   // points on the axis stay
    };
    // Each case goes through the matrix and through Point3D::rotate, which must agree on direction
    // and on accepting an axis of any length.
    for (auto& c : cases) {
        Matrix4D r;
        r.setRotation(Point3D(c.axis.x, c.axis.y, c.axis.z), c.degrees);
        expectPoint(apply(r, c.in), c.out, pointTolerance);
        expectProperRotation(r);

        Point3D p(c.in.x, c.in.y, c.in.z);
        p.rotate(Point3D(c.axis.x, c.axis.y, c.axis.z), c.degrees);
        expectPoint(p, c.out, pointTolerance);
    }
}

TEST(Matrix4D, RotationBetween)
{
    Point3D axis;
    float degrees = 0;
    rotationBetween(Point3D(1, 0, 0), Point3D(0, 1, 0), axis, degrees);
    expectPoint(axis, {0, 0, 1}, pointTolerance);
    // Going from +x to +y is counterclockwise seen from the tip of +z, so the angle comes out
    // negative. Axis and angle only make sense as a pair, and setRotation() takes them as they
    // are.
    EXPECT_FLOAT_EQ(degrees, -90.0f);
    Matrix4D r;
    r.setRotation(axis, degrees);
    expectPoint(apply(r, {1, 0, 0}), {0, 1, 0}, pointTolerance);

    // Parallel directions leave no single axis to turn about, so the result is a zero axis with a
    // zero angle. The lengths 2 and 5 play no part.
    rotationBetween(Point3D(0, 2, 0), Point3D(0, 5, 0), axis, degrees);
    expectPoint(axis, {0, 0, 0}, 0);
    EXPECT_EQ(degrees, 0.0f);

    // Opposite directions whose float dot product rounds past −1 are still a half turn.
    Point3D from(-9.58f, -7.71f, 3.73f), to(9.58f, 7.71f, -3.73f);
    // Confirms that these numbers still reach the rounding case, without which the check below
    // would prove little. The arc cosine of a value below -1 is NaN, so the dot product has to be
    // limited before the angle is taken.
    ASSERT_LT(Point3D::dot(Point3D::normalized(from), Point3D::normalized(to)), -1.0f) << "the rounding case";
    rotationBetween(from, to, axis, degrees);
    EXPECT_FLOAT_EQ(degrees, -180.0f);
}

TEST(Matrix4D, RotatePointsOnto)
{
    struct Case {
        const char* name;
        P3 from, to;
    } cases[] = {
        {"same direction", {0, 1, 0}, {0, 3, 0}},
        {"quarter turn", {1, 0, 0}, {0, 0, 1}},
        {"opposite along z", {0, 0, 1}, {0, 0, -1}},
        {"opposite along x (helper direction parallel to from)", {2, 0, 0}, {-1, 0, 0}},
        {"opposite, dot rounding past -1", {-9.58f, -7.71f, 3.73f}, {9.58f, 7.71f, -3.73f}},
        {"general", {1, 2, 3}, {-2, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3D from(c.from.x, c.from.y, c.from.z), to(c.to.x, c.to.y, c.to.z);
        // The list holds pointers to the vertices, so the storage must keep them in place. A deque
        // does not move its elements when more are added at the end.
        std::deque<Vertex> storage;
        PointerArray<Vertex> list;
        storage.emplace_back(Point3D::normalized(from));
        // This second point does not lie along the start direction. It shows that the whole list
        // turns and that lengths survive.
        storage.emplace_back(3.0f, -1.0f, 2.0f);
        for (Vertex& v : storage)
            list.append(&v);
        float lengthBefore = storage[1].length();

        rotatePointsOnto(list, from, to);
        expectPoint(storage[0], {Point3D::normalized(to).x, Point3D::normalized(to).y, Point3D::normalized(to).z},
                    1e-5f);
        EXPECT_NEAR(storage[1].length(), lengthBefore, 1e-5f) << "a rotation keeps lengths";

        Matrix4D r;
        // The same pair of directions is also asked for as a matrix, which must be a true rotation
        // even for opposite directions, where a mirror would also take one onto the other.
        ASSERT_TRUE(rotationOnto(from, to, r));
        expectProperRotation(r);
    }

    // The half turn about (0, −1, 0) for (0, 0, 1) onto (0, 0, −1): x flips, y stays.
    Vertex a(1, 0, 0), b(0, 1, 0);
    PointerArray<Vertex> list;
    list.append(&a);
    list.append(&b);
    rotatePointsOnto(list, Point3D(0, 0, 1), Point3D(0, 0, -1));
    expectPoint(a, {-1, 0, 0}, pointTolerance);
    expectPoint(b, {0, 1, 0}, pointTolerance);

    // A zero direction on either side leaves the points as they are.
    Vertex c(1, 2, 3);
    PointerArray<Vertex> one;
    one.append(&c);
    rotatePointsOnto(one, Point3D(0, 0, 0), Point3D(0, 1, 0));
    rotatePointsOnto(one, Point3D(0, 1, 0), Point3D(0, 0, 0));
    expectPoint(c, {1, 2, 3}, 0);
}

TEST(Matrix4D, ScaleAcrossAndAlongAxis)
{
    Matrix4D m;
    // A zero axis has no direction to leave alone, so all three directions are scaled.
    m.setScaleAcrossAxis(Point3D(0, 0, 0), 2);
    expectElements(m, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 0);
    // Each set call replaces the whole matrix, so the earlier factor on y is gone and returns to
    // 1. Neither the length of the axis nor, in the next case, its sign changes the result.
    m.setScaleAcrossAxis(Point3D(0, 3, 0), 2);
    expectElements(m, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 0);
    m.setScaleAlongAxis(Point3D(0, -1, 0), 3);
    expectElements(m, {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);

    struct {
        P3 axis;
        bool along;
        float factor;
        P3 in, out;
    } cases[] = {
        {{1, 0, 0}, true, 3, {1, 0, 0}, {3, 0, 0}},
        {{1, 0, 0}, true, 3, {0, 1, 0}, {0, 1, 0}},
        {{1, 0, 0}, false, 3, {1, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, false, 3, {0, 1, 1}, {0, 3, 3}},
        {{1, 1, 0}, true, 2, {1, 1, 0}, {2, 2, 0}},
        {{1, 1, 0}, true, 2, {1, -1, 5}, {1, -1, 5}},
        {{1, 1, 0}, false, 0.5f, {1, 1, 0}, {1, 1, 0}},
        {{1, 1, 0}, false, 0.5f, {1, -1, 4}, {0.5f, -0.5f, 2}},
    };
    // A point splits into a part along the axis and a part across it, and only one of them is
    // scaled. For axis (1, 1, 0), the point (1, -1, 4) lies wholly across, since 1 - 1 = 0, so the
    // factor 0.5 gives (0.5, -0.5, 2).
    for (auto& c : cases) {
        Point3D axis(c.axis.x, c.axis.y, c.axis.z);
        Point3D p(c.in.x, c.in.y, c.in.z);
        if (c.along)
            p.scaleAlongAxis(axis, c.factor);
        else
            p.scaleAcrossAxis(axis, c.factor);
        expectPoint(p, c.out, pointTolerance);
    }

    Vertex v(0, 0, 2);
    PointerArray<Vertex> list;
    list.append(&v);
    scalePointsAlongAxis(list, Point3D(0, 0, 1), 0.25f);
    expectPoint(v, {0, 0, 0.5f}, pointTolerance);
}

TEST(Matrix4D, ReflectionAndFrame)
{
    Matrix4D r;
    r.setReflection(Point3D(0, 1, 0));
    expectPoint(apply(r, {1, 2, 3}), {1, -2, 3}, 0);
    // The normal is passed at unit length, as p - 2(p·n)n requires. For p = (1, 0, 0), p·n is
    // 0.7071, so 1 is taken from both x and y, which gives (0, -1, 0).
    Point3D n = Point3D::normalized(Point3D(1, 1, 0));
    r.setReflection(n);
    expectPoint(apply(r, {1, 0, 0}), {0, -1, 0}, pointTolerance);

    Matrix4D f;
    // The arguments are the origin, a point to look at and the up direction. The target is 7 away
    // along z, but the axis has unit length, so (0, 0, 1) lands one unit from the origin.
    f.setFrame(Point3D(1, 2, 3), Point3D(1, 2, 10), Point3D(0, 1, 0));
    // Forward is +z, side is up × forward = +x, up stays +y.
    expectPoint(apply(f, {0, 0, 1}), {1, 2, 4}, pointTolerance);
    expectPoint(apply(f, {1, 0, 0}), {2, 2, 3}, pointTolerance);
    expectPoint(apply(f, {0, 1, 0}), {1, 3, 3}, pointTolerance);
}

TEST(Matrix4D, RotatePointsOnLists)
{
    std::deque<Point3D> storage;
    GrowArray<Point3D*> points;
    storage.emplace_back(1.0f, 0.0f, 0.0f);
    storage.emplace_back(0.0f, 0.0f, 1.0f);
    for (Point3D& p : storage)
        points.append(&p);
    // The list of plain point pointers and the vertex list further down must turn the same way.
    // Both change the points in place.
    rotatePoints(points, Point3D(0, 1, 0), 90);
    expectPoint(storage[0], {0, 0, 1}, pointTolerance);
    expectPoint(storage[1], {-1, 0, 0}, pointTolerance);

    Vertex v(1, 0, 0);
    v.normal.set(0, 1, 0);
    v.weight = 0.5f;
    PointerArray<Vertex> vertices;
    vertices.append(&v);
    // A turned normal would have become (1, 0, 0). Code that needs normals to follow has to turn
    // them itself.
    rotatePoints(vertices, Point3D(0, 0, 1), 90);
    expectPoint(v, {0, -1, 0}, pointTolerance);
    EXPECT_EQ(v.normal.y, 1.0f) << "only the position turns";
    EXPECT_EQ(v.weight, 0.5f);
}
