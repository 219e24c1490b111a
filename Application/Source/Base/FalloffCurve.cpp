/*
 * Turns a cubic Bezier curve with four control points into a lookup table and reads values from it
 * by linear interpolation. The constructor and setControlPoint() both rebuild the table, so
 * value() never evaluates the curve itself. Slots are filled from the far end, which makes
 * value(d) approximate the curve's y at x = 1 - d: with the default points it falls from about 1
 * at d = 0 to 0 at d = 1.
 */
#include "Base/FalloffCurve.h"

#include "Base/FormatString.h"

#include <cmath>

namespace {

constexpr int sampleCount = 1000;

const float defaultXY[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};

bool usable(const GrowArray<Point3D>& points)
{
    if (points.count < 4)
        return false;
    for (int i = 0; i < 4; i++)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
    return true;
}

} // namespace

FalloffCurve::FalloffCurve()
{
    defaultPoints(points);
    rebuildTable();
}

void FalloffCurve::defaultPoints(GrowArray<Point3D>& out)
{
    out.clear();
    for (const auto& xy : defaultXY)
        out.append(Point3D(xy[0], xy[1], 0.0f));
}

void FalloffCurve::setControlPoint(int index, float x, float y)
{
    if (index >= 0 && index < points.count) {
        points[index].x = x;
        points[index].y = y;
    }
    rebuildTable();
}

void FalloffCurve::rebuildTable()
{
    float px[4], py[4];
    // The fallback is all or nothing: one non-finite coordinate among the first four points
    // selects the whole default curve, while the stored points stay unchanged.
    const bool own = usable(points);
    for (int i = 0; i < 4; i++) {
        if (own) {
            px[i] = points[i].x;
            py[i] = points[i].y;
        } else {
            px[i] = defaultXY[i][0];
            py[i] = defaultXY[i][1];
        }
    }

    float X[sampleCount], Y[sampleCount];
    for (int i = 0; i < sampleCount; i++) {
        float t = float(i) / float(sampleCount);
        float s = 1.0f - t;
        // Bernstein weights, which sum to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so
        // the default points give (0.5, 0.5).
        float b0 = s * s * s, b1 = 3.0f * t * s * s, b2 = 3.0f * t * t * s, b3 = t * t * t;
        X[i] = b0 * px[0] + b1 * px[1] + b2 * px[2] + b3 * px[3];
        Y[i] = b0 * py[0] + b1 * py[1] + b2 * py[2] + b3 * py[3];
    }

    // Bisection assumes x grows with t; a curve that folds back still ends on some
    // neighbouring pair of samples.
    for (int i = 0; i < tableSize; i++) {
        float c = float(i) / float(tableSize);
        int lo = 0, hi = sampleCount - 1;
        while (hi != lo + 1) {
            int mid = (lo + hi) / 2;
            if (c < X[mid])
                hi = mid;
            else
                lo = mid;
        }
        // Distances are applied crosswise so the nearer sample counts more: with dLo = 0.01 and
        // dHi = 0.03, Y[lo] gets weight 0.75.
        float dLo = std::fabs(c - X[lo]);
        float dHi = std::fabs(c - X[hi]);
        float sum = dLo + dHi;
        // Both samples at c (a vertical stretch of the curve): take the lower one rather
        // than dividing by zero.
        table[tableSize - 1 - i] = sum > 0.0f ? (dHi / sum) * Y[lo] + (dLo / sum) * Y[hi] : Y[lo];
    }
}

float FalloffCurve::value(float d) const
{
    if (d < 0.0f)
        return table[0];
    if (!(d < 1.0f)) // also NaN
        return table[tableSize - 1];
    float p = float(tableSize - 1) * d;
    int k = int(p);
    // For d just below 1 the product can round up to tableSize - 1; the clamp keeps k + 1 inside
    // the table.
    if (k > tableSize - 2)
        k = tableSize - 2;
    float f = p - float(k);
    return (1.0f - f) * table[k] + f * table[k + 1];
}

void FalloffCurve::printValues() const
{
    debugPrint("CURVE VALUES");
    for (int i = 0; i < tableSize; i++)
        debugPrint(" value %i is %f", i, double(table[i]));
}
