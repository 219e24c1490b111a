// Work grid: the universal grid (lines at whole multiples of the spacing out to the
// extent, every heavyStep-th line heavier) and the texture grid (walks from the world
// origin across the UV square). Lines are listed first and drawn from the list.
#include "Managers/WorkGrid.h"

#include "Tools/ManipulatorSettings.h"

#include <GL/gl.h>

#include <cmath>

float WorkGrid::universalWidth = 10.0f;
float WorkGrid::universalSpacing = 1.0f;
int WorkGrid::heavyStep = 5;
float WorkGrid::universalAlpha = 0.1f;
float WorkGrid::textureWidth = 1.0f;
float WorkGrid::textureSpacing = 1.0f;
float WorkGrid::textureAlpha = 0.1f;
float WorkGrid::lineColor[4] = {0.2f, 0.2f, 0.2f, 1.0f};
int WorkGrid::lineWidth = 1;

namespace {

bool isUsableSpacing(float s) { return std::isfinite(s) && s > 0.0f; }

// heavyStep comes from the preferences: below 1 every line counts as heavy-step 1.
int heavyEvery() { return WorkGrid::heavyStep < 1 ? 1 : WorkGrid::heavyStep; }

struct LineSink {
    GrowArray<GridLine>& out;
    float alpha;

    void add(const Point3D& a, const Point3D& b, const float* rgb, float width)
    {
        GridLine line;
        line.from[0] = a.x;
        line.from[1] = a.y;
        line.from[2] = a.z;
        line.to[0] = b.x;
        line.to[1] = b.y;
        line.to[2] = b.z;
        line.rgba[0] = rgb[0];
        line.rgba[1] = rgb[1];
        line.rgba[2] = rgb[2];
        line.rgba[3] = alpha;
        line.width = width;
        out.append(line);
    }
};

} // namespace

WorkGrid::WorkGrid(const Point3D& u, const Point3D& v, bool textureGrid)
    : origin(textureGrid ? Point3D(0.5f, 0.5f, 0.0f) : Point3D(0.0f, 0.0f, 0.0f)), axisU(u), axisV(v),
      isTextureGrid(textureGrid)
{
    auto is = [](const Point3D& p, float x, float y, float z) { return p.x == x && p.y == y && p.z == z; };
    if (is(u, 0, 1, 0))
        axisUColor = ManipulatorSettings::color_manipY;
    else if (is(u, 0, 0, 1))
        axisUColor = ManipulatorSettings::color_manipZ;
    else
        axisUColor = ManipulatorSettings::color_manipX;
    if (is(v, 1, 0, 0))
        axisVColor = ManipulatorSettings::color_manipX;
    else if (is(v, 0, 1, 0))
        axisVColor = ManipulatorSettings::color_manipY;
    else
        axisVColor = ManipulatorSettings::color_manipZ;
}

void WorkGrid::draw(float halfWidth)
{
    if (isTextureGrid)
        drawTexture(halfWidth);
    else
        drawUniversal(halfWidth);
}

void WorkGrid::drawUniversal(float halfWidth)
{
    GrowArray<GridLine> lines;
    universalLines(halfWidth, lines);
    drawLines(lines);
}

void WorkGrid::drawTexture(float halfWidth)
{
    GrowArray<GridLine> lines;
    textureLines(halfWidth, lines);
    drawLines(lines);
}

void WorkGrid::universalLines(float halfWidth, GrowArray<GridLine>& out) const
{
    const float h = halfWidth > 0.0f ? halfWidth : universalWidth * 0.5f;
    if (!std::isfinite(h))
        return;
    const float s = universalSpacing;
    // In double and capped: (int)(h / s) is undefined once the quotient passes INT_MAX.
    int n = 0;
    if (isUsableSpacing(s)) {
        double quotient = std::floor(double(h) / double(s));
        n = quotient <= 0.0 ? 0 : quotient >= maxLinesPerDirection ? maxLinesPerDirection : int(quotient);
    }
    const int heavy = heavyEvery();
    const float normalWidth = float(lineWidth);
    const float heavyWidth = float(lineWidth + 1);
    LineSink sink{out, universalAlpha};

    const Point3D& o = origin;
    const Point3D uh = axisU * h;
    const Point3D vh = axisV * h;
    const Point3D uUnit = axisU.normalized();
    const Point3D vUnit = axisV.normalized();

    // Lines running from o + reach to o − reach, offset by ±k·s along `across`.
    auto parallels = [&](const Point3D& reach, const Point3D& across) {
        for (int sign = 1; sign >= -1; sign -= 2)
            for (int k = 1; k <= n; k++) {
                Point3D offset = across * float(double(sign) * k * s);
                sink.add(o + reach + offset, o - reach + offset, lineColor, k % heavy == 0 ? heavyWidth : normalWidth);
            }
    };

    sink.add(o, o - uh, lineColor, heavyWidth);
    sink.add(o + uh, o, axisUColor, heavyWidth);
    parallels(uh, vUnit);
    sink.add(o + vh, o, axisVColor, heavyWidth);
    sink.add(o, o - vh, lineColor, heavyWidth);
    parallels(vh, uUnit);
}

void WorkGrid::textureLines(float halfWidth, GrowArray<GridLine>& out) const
{
    const float h = halfWidth > 0.0f ? halfWidth : textureWidth * 0.5f;
    if (!std::isfinite(h))
        return;
    const float s = textureSpacing;
    const int heavy = heavyEvery();
    const float normalWidth = float(lineWidth);
    const float heavyWidth = float(lineWidth + 1);
    LineSink sink{out, textureAlpha};

    const Point3D& o = origin;
    const Point3D uUnit = axisU.normalized();
    const Point3D vUnit = axisV.normalized();
    // Ends along each axis, projected onto the axis through the world origin.
    const Point3D uPlus = axisU * Point3D::dot(o + uUnit * h, axisU);
    const Point3D uMinus = axisU * Point3D::dot(o - uUnit * h, axisU);
    const Point3D vPlus = axisV * Point3D::dot(o + vUnit * h, axisV);
    const Point3D vMinus = axisV * Point3D::dot(o - vUnit * h, axisV);

    if (isUsableSpacing(s)) {
        // One walk from the world origin in steps of s along `step`, drawing the line from
        // P + plus to P + minus (from P itself at k = 0, whose positive part is the axis)
        // while the position stays within the limit; at most maxLinesPerDirection lines,
        // so a spacing too small to move P in float cannot hold the walk.
        auto walk = [&](const Point3D& step, const Point3D& axis, const Point3D& endPlus, const Point3D& endMinus,
                        const Point3D& plus, const Point3D& minus, bool upwards) {
            const Point3D& end = upwards ? endPlus : endMinus;
            const float limit = Point3D::dot(end, axis) + (upwards ? 0.001f : -0.001f);
            const Point3D advance = upwards ? step * s : step * -s;
            Point3D p(0.0f, 0.0f, 0.0f);
            int k = 0;
            if (!upwards) {
                p = advance;
                k = 1;
            }
            for (; k <= maxLinesPerDirection; k++) {
                float along = Point3D::dot(p, axis);
                if (upwards ? (k > 0 && along > limit) : !(along > limit))
                    break;
                sink.add(k == 0 ? p : p + plus, p + minus, lineColor, k % heavy == 0 ? heavyWidth : normalWidth);
                p = p + advance;
            }
        };
        walk(vUnit, axisV, vPlus, vMinus, uPlus, uMinus, true);
        walk(vUnit, axisV, vPlus, vMinus, uPlus, uMinus, false);
        walk(uUnit, axisU, uPlus, uMinus, vPlus, vMinus, true);
        walk(uUnit, axisU, uPlus, uMinus, vPlus, vMinus, false);
    }

    const float axisWidth = float(lineWidth + 2);
    const Point3D zero(0.0f, 0.0f, 0.0f);
    sink.add(zero, vPlus, axisVColor, axisWidth);
    sink.add(zero, uPlus, axisUColor, axisWidth);
}

void WorkGrid::drawLines(const GrowArray<GridLine>& lines)
{
    // Line width cannot change inside a begin/end pair: a new pair for every change.
    float width = -1.0f;
    bool open = false;
    for (const GridLine& line : lines) {
        if (line.width != width) {
            if (open)
                glEnd();
            width = line.width;
            glLineWidth(width);
            glBegin(GL_LINES);
            open = true;
        }
        glColor4fv(line.rgba);
        glVertex3fv(line.from);
        glVertex3fv(line.to);
    }
    if (open)
        glEnd();
}
