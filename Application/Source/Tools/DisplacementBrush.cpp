/*
 * Holds the settings of one brush and turns them into a weight for a vertex under it. Two radii
 * are kept, in pixels and in world units: the setter used last decides which one leads, and the
 * getters derive the other at a given surface point. The weight comes from the falloff curve or,
 * once a stamp image has been accepted, from the grey level of the stamp pixel under the vertex,
 * in both cases times the strength. Changes to the stamp go through setImageFile, setStampImage
 * and clearImage, which keep its pixels, centre, half size and flag in step.
 */
#include "Tools/DisplacementBrush.h"

#include "Base/FormatString.h"
#include "Managers/Viewport.h"

#include <sys/stat.h>

#include <cmath>

DisplacementBrush::DisplacementBrush() : falloffCurve(new FalloffCurve) {}

// Going through the setters bounds the arguments, so a screen radius of 600 becomes 499, and
// leaves the screen radius leading.
DisplacementBrush::DisplacementBrush(float screenRadius, float strength, float focus)
    : falloffCurve(new FalloffCurve)
{
    setScreenRadius(screenRadius);
    setStrength(strength);
    setFocus(focus);
}

DisplacementBrush::~DisplacementBrush() { delete falloffCurve; }

void DisplacementBrush::setScreenRadius(float pixels)
{
    // Without this test fmax would drop the NaN and silently set the radius to 1. Infinities may
    // pass, because the clamp turns them into 1 or 499.
    if (std::isnan(pixels))
        return;
    screenRadiusValue = std::fmin(maxScreenRadius, std::fmax(minScreenRadius, pixels));
    radiusTypeValue = 1;
}

void DisplacementBrush::setWorldRadius(float radius)
{
    // There is no upper bound here, so an infinite radius would get through fmax and has to be
    // stopped first.
    if (!std::isfinite(radius))
        return;
    worldRadiusValue = std::fmax(minWorldRadius, radius);
    radiusTypeValue = 0;
}

// Strength has no upper limit; values above 1 are kept.
void DisplacementBrush::setStrength(float value)
{
    if (std::isfinite(value))
        strengthValue = std::fmax(0.0f, value);
}

void DisplacementBrush::setFocus(float value)
{
    if (std::isfinite(value))
        focusValue = std::fmin(1.0f, std::fmax(0.0f, value));
}

float DisplacementBrush::screenRadius(const Viewport* viewport, const Point3D* point)
{
    if (viewport && point && radiusTypeValue == 0) {
        const int pixels = viewport->worldLengthToPixels(*point, worldRadiusValue);
        // The stored value keeps to the same bounds as a typed one.
        screenRadiusValue = std::fmin(maxScreenRadius, std::fmax(minScreenRadius, float(pixels)));
    }
    return screenRadiusValue;
}

float DisplacementBrush::worldRadius(const Viewport* viewport, const Point3D* point)
{
    if (viewport && point && radiusTypeValue == 1) {
        // The pixel radius is cut to a whole number for the conversion, so 50.7 converts as 50. A
        // result that is not finite leaves the last stored world radius in place.
        const float length = viewport->pixelsToWorldLength(int(screenRadiusValue), *point);
        if (std::isfinite(length))
            worldRadiusValue = std::fmax(minWorldRadius, length);
    }
    return worldRadiusValue;
}

// The focus is the fraction of the radius that forms the full-strength core. With radius 2 and
// focus 0.25 the core ends at 0.5, and a distance of 1.25 gives (1.25 - 0.5) / 1.5 = 0.5. Beyond
// the radius the result exceeds 1; it is not clamped here.
float DisplacementBrush::falloffInput(float distance) const
{
    const double r = worldRadiusValue;
    const double f = focusValue;
    const double rim = r * (1.0 - f);
    if (!(rim > 0.0)) // focus 1: all of the radius is the full-strength core
        return distance < r ? 0.0f : 1.0f;
    const float t = float((double(distance) - r * f) / rim);
    return t < 0.0f ? 0.0f : t;
}

float DisplacementBrush::falloffWeight(const Point3D& local, float distance) const
{
    if (!hasStamp)
        return falloffCurve->value(falloffInput(distance)) * strengthValue;
    // Maps brush coordinates to stamp pixels, with the longer side spanning two thirds of the
    // radius each way. For a 100 x 100 stamp and radius 3, x = 1 lands on 1 * 0.5 * 50 + 50 = 75,
    // and x = 2 on the edge at 100. One scale serves both axes, so an oblong stamp keeps its
    // proportions.
    const float k = 1.5f / worldRadiusValue;
    const float px = local.x * k * stampHalfSize + stampCentre.x;
    const float py = local.y * k * stampHalfSize + stampCentre.y;
    // Written so that NaN coordinates fall outside as well.
    if (!(px >= 0.0f && px <= float(stamp.width) && py >= 0.0f && py <= float(stamp.height)))
        return 0.0f;
    const int ix = int(px);
    const int iy = int(py);
    // The range test above lets px equal the width, which is one past the last column; such a
    // position, or one beyond the stamp's data, keeps this fallback pixel.
    const unsigned char* pixel = Image::blankPixel;
    const long long at = (static_cast<long long>(iy) * stamp.width + ix) * stamp.bytesPerPixel;
    if (stamp.data && ix < stamp.width && iy < stamp.height && at + stamp.bytesPerPixel <= (long long)stamp.size)
        pixel = stamp.data + at;
    // A one-byte pixel has no second and third byte: it reads as grey.
    const int b0 = pixel[0];
    const int b1 = stamp.bytesPerPixel >= 3 || pixel == Image::blankPixel ? pixel[1] : b0;
    const int b2 = stamp.bytesPerPixel >= 3 || pixel == Image::blankPixel ? pixel[2] : b0;
    return (float(b0 + b1 + b2) / 3.0f) / float(Image::maxPixelValue) * strengthValue;
}

// Must run after the pixels are in stamp, since it measures them. A 200 x 100 stamp gets its
// centre at (100, 50) and a half size of 100.
void DisplacementBrush::adoptStampSize()
{
    stampCentre.set(float(stamp.width) * 0.5f, float(stamp.height) * 0.5f, 0.0f);
    stampHalfSize = std::fmax(float(stamp.width) * 0.5f, float(stamp.height) * 0.5f);
    hasStamp = true;
    stampError = "";
}

// The checks run in order and the first failure gives the reason. Type and file size are tested
// before anything is read; the picture's dimensions are known only after loading.
void DisplacementBrush::setImageFile(const GrowString& fileName)
{
    if (fileName.isEmpty()) {
        clearImage();
        return;
    }
    // Only a regular file of bounded size is opened: a FIFO or device would block the
    // reader, a folder cannot load.
    struct stat info;
    const char* reason = nullptr;
    if (stat(fileName.cStr(), &info) != 0)
        reason = "no such file";
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    else if (static_cast<long long>(info.st_size) > maxStampFileBytes)
        reason = "larger than 64 MB";
    Image loaded;
    if (!reason && !loaded.load(fileName))
        reason = "not a readable image";
    if (!reason && (loaded.width > maxStampSide || loaded.height > maxStampSide))
        reason = "more than 4096 pixels a side";
    if (!reason && (loaded.width <= 0 || loaded.height <= 0))
        reason = "an empty image";
    if (reason) {
        // clearImage also empties stampError, so the reason has to be written after it.
        clearImage();
        stampError = formatString("Stamp %s: %s", fileName.cStr(), reason);
        return;
    }
    stamp.copyFrom(loaded);
    // imageFileName returns this name, and it is what the preference file stores to find the stamp
    // again.
    stamp.name = fileName;
    adoptStampSize();
}

void DisplacementBrush::clearImage()
{
    stamp.clear();
    hasStamp = false;
    stampHalfSize = 0.0f;
    stampCentre.set(0.0f, 0.0f, 0.0f);
    stampError = "";
}

// A refused picture also removes the stamp the brush had, and unlike setImageFile this leaves no
// reason in stampError.
void DisplacementBrush::setStampImage(const Image& image)
{
    if (!image.data || image.width <= 0 || image.height <= 0 || image.width > maxStampSide ||
        image.height > maxStampSide) {
        clearImage();
        return;
    }
    stamp.copyFrom(image);
    adoptStampSize();
}

GrowString DisplacementBrush::imageFileName() const
{
    if (hasStamp && stamp.data)
        return stamp.name;
    return GrowString("");
}

void DisplacementBrush::rebuildFalloffCurve() { falloffCurve->rebuildTable(); }

// The picture is allocated on the first call and drawn over on later ones, so a returned reference
// shows the newest preview.
const Image& DisplacementBrush::previewImage()
{
    if (preview.width <= 0 || preview.height <= 0 || !preview.data) {
        Image fresh(100, 100, 1);
        preview.copyFrom(fresh);
    }
    if (hasStamp && stamp.data) {
        preview.fitFrom(stamp);
        return preview;
    }
    preview.fill(0, 0, 0, 255);
    const int w = preview.width;
    const int h = preview.height;
    for (int i = 0; i < w; i++) {
        // The curve runs from the rim at the left, input 1, towards the centre at the right;
        // column 25 of 100 shows input 0.75.
        const float v = falloffCurve->value(1.0f - float(i) / float(w));
        // Weight 1 lands on row 0 at the top. A weight below 0.01 gives row 100 of 100, outside
        // the picture, and its column stays empty.
        const int row = h - int(v * float(h));
        if (row < 0 || row >= h)
            continue;
        unsigned char* p = preview.data + (static_cast<long long>(row) * w + i) * preview.bytesPerPixel;
        p[0] = p[1] = p[2] = 255;
        if (preview.bytesPerPixel == 4)
            p[3] = 255;
    }
    return preview;
}

// The radii and their type are copied as fields, because the setters would change which radius
// leads.
void DisplacementBrush::copyFrom(const DisplacementBrush& other)
{
    name = other.name;
    strengthValue = other.strengthValue;
    focusValue = other.focusValue;
    radiusTypeValue = other.radiusTypeValue;
    screenRadiusValue = other.screenRadiusValue;
    worldRadiusValue = other.worldRadiusValue;
    operationValue = other.operationValue;
    strengthPressure = other.strengthPressure;
    radiusPressure = other.radiusPressure;
    focusPressure = other.focusPressure;
    const GrowArray<Point3D>& from = other.falloffCurve->controlPoints();
    GrowArray<Point3D>& to = falloffCurve->controlPoints();
    // The point array is grown or cut to the source's length first, so that setControlPoint below
    // has an entry for each index.
    while (to.count < from.count)
        to.append(Point3D());
    to.count = from.count;
    for (int i = 0; i < from.count; i++)
        falloffCurve->setControlPoint(i, from.data[i].x, from.data[i].y);
    // Without points the loop above sets nothing, so the table is rebuilt here.
    if (from.count == 0)
        falloffCurve->rebuildTable();
    if (other.hasStamp) {
        setStampImage(other.stamp);
        stamp.name = other.stamp.name;
    }
}
