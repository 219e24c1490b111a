#pragma once
// One view of the scene: eye, target and up, a perspective (half-angle of the vertical
// field) or orthographic (half-height) projection, the depth range, the work grid drawn in
// it, the space it looks at (0 model, 1 UV), the standard view it stands for and its name.
// Cameras live for the whole run; view navigation moves them with the operations below.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/Point3D.h"
#include "Base/Projection.h"
#include "Base/Vertex.h"

class Material;
class Shape;
class WorkGrid;

class Camera {
public:
    int projection = 1; // 0 orthographic, 1 perspective; other values set no projection
    double fieldOfView = 14.0;
    double orthoScale = 10.0;
    Vertex up{0.0f, 1.0f, 0.0f};
    Vertex eye{0.0f, 0.0f, 0.0f};
    Vertex target{0.0f, 0.0f, -1.0f};
    WorkGrid* grid = nullptr; // not owned
    int space = 0;
    // 0 Left, 1 Right, 2 Front, 3 Back, 4 Top, 5 Bottom, 6 Free Ortho, 7 Perspective,
    // 8 UV 2D, 9 UV 3D.
    int viewKind = 7;
    Point3D turnAxis{0.0f, 1.0f, 0.0f};
    float nearClip = 0.1f;
    float farClip = 400.0f;
    Material* referenceMaterial = nullptr; // owned: carries the reference image
    GrowString name;
    // The one-face image plane (a shape from the shape pool) showing the reference image.
    Shape* referencePlane = nullptr;
    bool fixedView = false;
    bool rollSnapped = false;
    float rollAccumulator = 0.0f;

    // Bound to "Near Clipping Plane Ratio", whose item allows 0.000001 to 0.5.
    static float near_clip_ratio;
    static const float minNearClipRatio;
    static const float maxNearClipRatio;
    // The camera of a default-constructed viewport.
    static Camera* defaultCamera;
    // Largest perspective half-angle the projection takes, in degrees: from 90 on the
    // frustum turns over.
    static const double maxHalfAngle;

    Camera() = default;
    Camera(const Vertex& eye, const Vertex& target, const Vertex& up, int projection, bool fixedView,
           double fieldOfView, double orthoScale, WorkGrid* grid, const GrowString& name, int viewKind);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    bool isFixedOrtho() const { return projection == 0 && fixedView; }
    Point3D eyePoint() const { return Point3D(eye.x, eye.y, eye.z); }
    Point3D viewDirection() const { return target - eye; }
    float distanceTo(const Point3D& point) const;
    // Pans: eye and target move by offset, up stays.
    void moveBy(const Point3D& offset);

    // The projection and view of this camera for a width x height view (viewport field
    // (0, 0, width, height)); identities when either size is not positive.
    ViewMatrices viewMatrices(int width, int height) const;
    // Multiplies viewMatrices onto the current GL projection and model-view matrices
    // (leaving the model-view matrix selected); nothing when either size is 0.
    void applyView(int width, int height) const;

    // Orbits the camera about centre: about axis by degrees, or, for a fixed view, a roll
    // about its own view axis by -degrees that snaps the up vector onto a world axis within
    // 0.07 and holds it there until more than 15 degrees have gathered. A zero or
    // non-finite rotation axis turns nothing.
    void rotateAround(const Point3D& centre, const Point3D& axis, float degrees);
    // Fits the depth range to the points (and moves an orthographic eye back beyond them).
    // Non-finite points are skipped; the result always has 0 < near < far, both finite.
    void fitClippingPlanes(const GrowArray<Point3D>& points);

    // ==== Reference image (ReferenceImages.cpp) ====
    // Loads the picture into a new material and a one-face plane: corners (12 floats, four
    // corners x, y, z) or, when null, a plane through the origin square to the view, 10
    // high at the image's aspect; texCoords (8 floats) or (0,0) (0,1) (1,1) (1,0). The old
    // image is replaced only once the new one is complete: an unreadable or empty file, a
    // texture that cannot be made or a non-finite corner returns false and changes nothing.
    bool setReferenceImage(const GrowString& fileName, const float* corners, const float* texCoords);
    // Recycles the plane and deletes the material (when present); both become null.
    void clearReferenceImage();
};
