/*
 * Decides on which side of a plane a point lies by taking the orientation of the unmoved positions
 * first and turning to exact polynomials only on a tie. For a tie, coordinate differences become
 * Series, these are multiplied out into a 3x3 determinant, and its first non-zero term gives the
 * sign. The segment test, the crossing parameter and the crossing order all rest on this same
 * determinant. Nothing is kept between calls.
 */
#include "Mesh/BooleanPredicates.h"

#include "Base/ExactArithmetic.h"

#include <cmath>
#include <vector>

namespace {

// The moves, in order of size: the point's own direction, then x, y and z.
const int moveCount = 4;
const int termCount = moveCount + 1;

// A quantity as a polynomial in the move size: term k is its factor of size^k.
using Series = std::vector<ExactNumber>;

// Factor of size^k in one coordinate: k = 0 is the position, 1 the point's own direction, and 2,
// 3, 4 are unit moves along x, y, z. For axis 1 only k = 3 gives 1.0 among those last three. A
// point that does not move has only term 0.
double coordinateTerm(const BooleanPoint& p, int axis, int k)
{
    if (k == 0)
        return p.at[axis];
    if (!p.moves)
        return 0.0;
    if (k == 1)
        return p.along[axis];
    return k - 2 == axis ? 1.0 : 0.0;
}

Series difference(const BooleanPoint& b, const BooleanPoint& a, int axis)
{
    Series s(termCount);
    for (int k = 0; k < termCount; k++)
        s[size_t(k)] = ExactNumber::difference(coordinateTerm(b, axis, k), coordinateTerm(a, axis, k));
    return s;
}

Series product(const Series& x, const Series& y)
{
    // Powers add, so two five-term series give nine terms, and a third factor brings the
    // determinant to thirteen.
    Series r(x.size() + y.size() - 1);
    for (size_t i = 0; i < x.size(); i++) {
        if (x[i].isZero())
            continue;
        for (size_t j = 0; j < y.size(); j++)
            if (!y[j].isZero())
                r[i + j].add(x[i].times(y[j]));
    }
    return r;
}

void subtractInto(Series& x, const Series& y)
{
    // Terms that x lacks count as zero, so it has to grow before the subtraction.
    if (x.size() < y.size())
        x.resize(y.size());
    for (size_t i = 0; i < y.size(); i++)
        x[i].subtract(y[i]);
}

// The orientation of the moved points as a polynomial in the move size.
Series orientationSeries(const BooleanPoint& a, const BooleanPoint& b, const BooleanPoint& c, const BooleanPoint& d)
{
    Series r[3][3];
    for (int k = 0; k < 3; k++) {
        r[0][k] = difference(b, a, k);
        r[1][k] = difference(c, a, k);
        r[2][k] = difference(d, a, k);
    }
    Series sum(1);
    for (int k = 0; k < 3; k++) {
        // Cyclic indices (k = 1 gives i = 2, j = 0) already carry the cofactor signs, so all three
        // terms are added.
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        Series minor = product(r[1][i], r[2][j]);
        subtractInto(minor, product(r[1][j], r[2][i]));
        Series term = product(r[0][k], minor);
        for (size_t t = 0; t < term.size(); t++) {
            if (sum.size() <= t)
                sum.resize(t + 1);
            sum[t].add(term[t]);
        }
    }
    return sum;
}

// For a small enough move the lowest non-zero power outweighs all higher ones, so its sign is the
// sign of the whole polynomial.
int leadingSign(const Series& s)
{
    for (const ExactNumber& term : s)
        if (!term.isZero())
            return term.sign();
    return 0;
}

double plainOrientation(const BooleanPoint& a, const BooleanPoint& b, const BooleanPoint& c, const BooleanPoint& d)
{
    return orientation3D(a.at, b.at, c.at, d.at);
}

} // namespace

int booleanOrientation(const BooleanPoint& a, const BooleanPoint& b, const BooleanPoint& c, const BooleanPoint& d)
{
    const double plain = plainOrientation(a, b, c, d);
    if (plain != 0.0)
        return plain > 0.0 ? 1 : -1;
    // Without a moving point every term above the first is zero, so the series could only repeat
    // the tie.
    if (!a.moves && !b.moves && !c.moves && !d.moves)
        return 0;
    return leadingSign(orientationSeries(a, b, c, d));
}

bool booleanSegmentCrossesTriangle(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint& a,
                                   const BooleanPoint& b, const BooleanPoint& c)
{
    const int sp = booleanOrientation(a, b, c, p);
    const int sq = booleanOrientation(a, b, c, q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    // The ends are on opposite sides by now, so the line p-q passes inside exactly when it has all
    // three edges on the same side. Any zero counts as a miss.
    const int s1 = booleanOrientation(p, q, a, b);
    if (s1 == 0)
        return false;
    return booleanOrientation(p, q, b, c) == s1 && booleanOrientation(p, q, c, a) == s1;
}

double booleanCrossingParameter(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint& a,
                                const BooleanPoint& b, const BooleanPoint& c)
{
    double t = 0.5;
    const double dp = plainOrientation(a, b, c, p);
    const double dq = plainOrientation(a, b, c, q);
    if (dp != dq) {
        // With dp = 3 and dq = -1 this gives 3 / 4 = 0.75, nearer to q, whose distance from the
        // plane is smaller.
        t = dp / (dp - dq);
    } else {
        // Both ends lie in the plane until the moves part them: the first term that differs
        // says where the crossing goes as they shrink.
        const Series sp = orientationSeries(a, b, c, p);
        Series gap = sp;
        subtractInto(gap, orientationSeries(a, b, c, q));
        for (size_t k = 0; k < gap.size(); k++) {
            if (gap[k].isZero())
                continue;
            const double num = k < sp.size() ? sp[k].approximate() : 0.0;
            t = num / gap[k].approximate();
            break;
        }
    }
    // Written as a negation so that NaN also ends up at 0.
    if (!(t >= 0.0))
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    return t;
}

int booleanCompareCrossings(const BooleanPoint& p, const BooleanPoint& q, const BooleanPoint* first,
                            const BooleanPoint* second)
{
    const double t1 = booleanCrossingParameter(p, q, first[0], first[1], first[2]);
    const double t2 = booleanCrossingParameter(p, q, second[0], second[1], second[2]);
    if (std::fabs(t1 - t2) > 1e-9)
        return t1 < t2 ? -1 : 1;
    // t1 - t2 = (p2 q1 - p1 q2) / ((p1 - q1)(p2 - q2)), and each p - q has the sign of p.
    const Series p1 = orientationSeries(first[0], first[1], first[2], p);
    const Series q1 = orientationSeries(first[0], first[1], first[2], q);
    const Series p2 = orientationSeries(second[0], second[1], second[2], p);
    const Series q2 = orientationSeries(second[0], second[1], second[2], q);
    // Example with constant terms: p1 = 1, q1 = -3 (t1 = 0.25) and p2 = 1, q2 = -1 (t2 = 0.5) give
    // a gap of -3 + 1 = -2, so the result is -1 and the first crossing comes first.
    Series gap = product(p2, q1);
    subtractInto(gap, product(p1, q2));
    const int s = leadingSign(gap) * leadingSign(p1) * leadingSign(p2);
    return s;
}
