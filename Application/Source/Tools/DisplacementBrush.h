#pragma once
// One sculpt brush: which operation a stroke runs, how large the brush is on the surface
// (in pixels or world units, whichever the user set last), how strong it is, and how its
// effect falls off from the centre to the rim, through the falloff curve or a greyscale
// stamp image. The sculpting tool owns the brushes; the brush window and the brush
// settings of the preference file read and write them through these accessors.

#include "Base/FalloffCurve.h"
#include "Base/GrowString.h"
#include "Base/Image.h"
#include "Base/Point3D.h"

class Viewport;

class DisplacementBrush {
public:
    // Bounds every radius and focus setter keeps to: a zero radius weighed every vertex NaN.
    static constexpr float minWorldRadius = 1.0e-4f;
    static constexpr float minScreenRadius = 1.0f;
    static constexpr float maxScreenRadius = 499.0f;
    // What a stamp file may be: a regular file of at most this many bytes, whose picture
    // is at most this many pixels a side.
    static constexpr long long maxStampFileBytes = 64LL * 1024 * 1024;
    static constexpr int maxStampSide = 4096;

    GrowString name = "New Brush";
    Image stamp;
    Image preview;
    Point3D stampCentre;
    float stampHalfSize = 0.0f;
    bool hasStamp = false;
    float strengthValue = 0.5f;
    float worldRadiusValue = 1.0f;
    float screenRadiusValue = 50.0f;
    float focusValue = 0.0f;
    bool strengthPressure = false;
    bool radiusPressure = false;
    // Stored, copied and edited; no stroke reads it.
    bool focusPressure = false;
    // 0 Push, 1 Smooth, 2 Pinch, 3 Smudge, 4 Flatten, 5 Move.
    int operationValue = 0;
    // 1: the screen radius leads; 0: the world radius.
    int radiusTypeValue = 1;
    FalloffCurve* falloffCurve = nullptr; // owned
    bool active = false;
    int shortcutKey = 0;
    // Why the last stamp did not load; "" after a load that worked or a clear.
    GrowString stampError;

    DisplacementBrush();
    DisplacementBrush(float screenRadius, float strength, float focus);
    ~DisplacementBrush();
    DisplacementBrush(const DisplacementBrush&) = delete;
    DisplacementBrush& operator=(const DisplacementBrush&) = delete;

    // Clamped to 1-499 pixels; the screen radius leads afterwards. A value that is not a
    // number changes nothing.
    void setScreenRadius(float pixels);
    // Kept above minWorldRadius; the world radius leads afterwards. Not finite: nothing.
    void setWorldRadius(float radius);
    float strength() const { return strengthValue; }
    // Never below 0; not finite: nothing.
    void setStrength(float value);
    float focus() const { return focusValue; }
    // Clamped to 0-1; not finite: nothing.
    void setFocus(float value);
    int radiusType() const { return radiusTypeValue; }
    void setRadiusType(int type) { radiusTypeValue = type; }
    int operation() const { return operationValue; }
    void setOperation(int operation) { operationValue = operation; }
    void setActive(bool on) { active = on; }

    // With a viewport and a point while the world radius leads, the screen radius is
    // converted there first and stored; otherwise the stored one.
    float screenRadius(const Viewport* viewport, const Point3D* point);
    // With a viewport and a point while the screen radius leads, the world radius is
    // converted there first and stored; otherwise the stored one.
    float worldRadius(const Viewport* viewport, const Point3D* point);

    // Curve input for a distance from the centre: 0 inside the focus rim, 1 at the rim.
    float falloffInput(float distance) const;
    // Weight of a vertex at local (brush frame) point p and distance d from the centre.
    float falloffWeight(const Point3D& local, float distance) const;

    // Loads the stamp; an empty name clears it. A file that is missing, not a regular file,
    // too large, or does not load leaves the brush without a stamp, with the reason in
    // stampError; the falloff curve then weighs its vertices.
    void setImageFile(const GrowString& fileName);
    void clearImage();
    // Copies the picture into the stamp (a picture beyond maxStampSide is refused).
    void setStampImage(const Image& image);
    // The stamp's file name when the brush has one, else "".
    GrowString imageFileName() const;
    void rebuildFalloffCurve();
    // The 100 x 100 preview, rebuilt; owned by the brush.
    const Image& previewImage();
    // Settings, curve and stamp; not the shortcut key, the active flag or the preview.
    void copyFrom(const DisplacementBrush& other);

private:
    void adoptStampSize();
};
