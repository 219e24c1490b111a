// View navigation: rotate, pan and zoom drags, zoom steps, Focus and Frame Selection and
// the fitting of the depth ranges, all on the cameras of the current layout.

#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Shape.h"
#include "Tools/ManipulatorSettings.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// Half a degree for each pixel, so a drag of 180 pixels turns the view by 90 degrees.
const float degreesPerPixel = 0.5f;
// A share of the distance to viewCenter per unit of zoom. It is negative because a negative amount
// zooms in: -15 * -0.007 gives a step of 0.105 times the distance, forwards.
const float perspectiveZoomRate = -0.007f;
// Growth of the orthographic scale per unit of zoom: an amount of 15 multiplies it by 1.075, and
// -15 by 0.925.
const float orthoZoomRate = 0.005f;
const float zoomStepAmount = 15.0f;

bool isFinite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Moves the camera unless the move would leave it with a non-finite eye or target, or so
// far out that float rounding would bend the view direction (eye and target would then
// fall together and no later step could move the camera).
void moveIfFinite(Camera* camera, const Point3D& offset)
{
    if (!isFinite(offset))
        return;
    Point3D before = camera->viewDirection();
    Point3D eye = camera->eyePoint() + offset;
    Point3D target = Point3D(camera->target.x, camera->target.y, camera->target.z) + offset;
    if (!isFinite(eye) || !isFinite(target))
        return;
    Point3D after = target - eye;
    float lengthBefore = before.length();
    // The same offset is added to eye and target, so any difference between the two directions is
    // rounding. Near 1e8 neighbouring floats lie 8 apart, and a view direction 5 long could not
    // survive there. More than one percent of change refuses the whole move. A direction of zero
    // length skips the test, as there is nothing to compare with.
    if (lengthBefore > 0.0f &&
        ((after - before).length() > 0.01f * lengthBefore))
        return;
    camera->moveBy(offset);
}

void setOrthoScale(Camera* camera, double scale)
{
    // A NaN would pass straight through std::max and std::min, whose comparisons with it are
    // false, and stay in the camera. The clamp alone is therefore not enough.
    if (!std::isfinite(scale))
        return;
    camera->orthoScale =
        std::min(std::max(scale, SceneDisplayManager::minOrthoScale), SceneDisplayManager::maxOrthoScale);
}

// Sums in double so that long lists of large coordinates keep their precision. An empty list would
// divide zero by zero and give NaN, so the caller checks the count first.
Point3D meanOf(const GrowArray<Point3D>& points)
{
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < points.count; i++) {
        x += points[i].x;
        y += points[i].y;
        z += points[i].z;
    }
    return Point3D(float(x / points.count), float(y / points.count), float(z / points.count));
}

// The point a selection is framed on: the mean of two or more points, when it is finite.
// False leaves the cameras where they are.
bool selectionCentre(const GrowArray<Point3D>& points, Point3D* centre)
{
    // Returns before centre is written, so callers must not read it after a false result. One
    // selected vertex ends here just as an empty selection does.
    if (points.count < 2)
        return false;
    *centre = meanOf(points);
    return isFinite(*centre);
}

} // namespace

// Common start of the three drags. It stores the press position from which the first step is
// measured and may switch the given objects to imperfect drawing.
void SceneDisplayManager::beginDrag(int mode, int x, int y, const Point3D& navigationCenter,
                                    const GrowArray<Shape*>& objects)
{
    // With any other rotation style viewCenter keeps its earlier value, for instance the one set
    // by centerOnSelection.
    if (rotationStyle == 0)
        viewCenter = navigationCenter;
    pressX = x;
    pressY = y;
    // 0 is a rotate drag, 1 a zoom drag and 2 a pan drag.
    navigationMode = mode;
    beginImperfectDrawing(objects);
}

void SceneDisplayManager::beginRotateView(int x, int y, const Point3D& c, const GrowArray<Shape*>& objects)
{
    beginDrag(0, x, y, c, objects);
}

void SceneDisplayManager::beginZoomView(int x, int y, const Point3D& c, const GrowArray<Shape*>& objects)
{
    beginDrag(1, x, y, c, objects);
}

void SceneDisplayManager::beginPanView(int x, int y, const Point3D& c, const GrowArray<Shape*>& objects)
{
    beginDrag(2, x, y, c, objects);
}

// Turns the camera by the pointer movement since the previous step, not since the start of the
// drag, because the press position moves along with each call.
void SceneDisplayManager::rotateView(int x, int y)
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera)
        return;
    Camera* camera = viewport->camera;
    float angleX = degreesPerPixel * float(x - pressX);
    float angleY = degreesPerPixel * float(y - pressY);
    if (viewManipulationMode) {
        angleX = -angleX;
        angleY = -angleY;
    }
    // Both axes are copied before the first rotation, so the second one does not depend on what
    // the first did to the camera.
    Point3D turnAxis = camera->turnAxis;
    // The world positions of two neighbouring pixels in one row give the screen's horizontal
    // direction. Only the direction matters, hence the normalizing.
    Point3D horizontal = (screenToWorld(viewCenter, 1, 1) - screenToWorld(viewCenter, 2, 1)).normalized();
    // In walkthrough mode the camera turns on the spot; otherwise it orbits viewCenter.
    Point3D pivot = walkthroughMode ? camera->eyePoint() : viewCenter;
    camera->rotateAround(pivot, horizontal, angleY);
    camera->rotateAround(pivot, turnAxis, angleX);
    pressX = x;
    pressY = y;
    redrawRequested = true;
}

// Shifts the camera by the world size of one pixel, measured with viewCenter as reference, times
// the pixels dragged. A drag of 10 pixels to the right moves the camera 10 such steps to the left,
// so the scene follows the pointer.
void SceneDisplayManager::panView(int x, int y)
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera)
        return;
    float dx = float(x - pressX), dy = float(y - pressY);
    Point3D base = screenToWorld(viewCenter, 1, 1);
    Point3D down = base - screenToWorld(viewCenter, 1, 2);
    Point3D left = base - screenToWorld(viewCenter, 2, 1);
    // The move may be refused. The press position advances all the same, so a refused step is
    // dropped and not added to the next one.
    moveIfFinite(viewport->camera, down * dy + left * dx);
    pressX = x;
    pressY = y;
    redrawRequested = true;
}

// Negative amounts zoom in and positive ones zoom out, in both projections. A perspective camera
// travels along its view direction, while an orthographic one stays in place and changes its
// scale.
void SceneDisplayManager::zoomView(float amount)
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera || !std::isfinite(amount))
        return;
    Camera* camera = viewport->camera;
    if (camera->projection == 1) {
        Point3D d = camera->viewDirection().normalized();
        float dist = camera->distanceTo(viewCenter);
        float k;
        if (walkthroughMode) {
            // The walkthrough step depends on walkthroughSpeed and not on the distance, so the
            // camera can travel on past viewCenter.
            k = float(double(walkthroughSpeed) * (double(perspectiveZoomRate) * double(amount)));
        } else {
            // A step in never reaches viewCenter: from there on every step would be 0.
            double s = std::max(double(dist), double(minDollyDistance));
            // At distance 10 an amount of -15 gives a step of 10 * 0.105 = 1.05. An amount of -200
            // would give 14, beyond the centre, and is cut to maxDollyFraction of the distance.
            // Steps outwards are negative and pass the limit unchanged.
            double step = s * (double(perspectiveZoomRate) * double(amount));
            k = float(std::min(step, double(maxDollyFraction) * s));
        }
        moveIfFinite(camera, d * k);
    } else {
        // A fast drag step must not fold the view through zero.
        double factor = std::max(1.0 + double(orthoZoomRate) * double(amount), double(minOrthoZoomFactor));
        // An amount of -400 would give a factor of 1 - 2 = -1; the lower limit replaces it with
        // minOrthoZoomFactor.
        setOrthoScale(camera, camera->orthoScale * factor);
    }
    redrawRequested = true;
}

// The axis with the larger movement drives the zoom, and a tie goes to x. From a press at (100,
// 100) to (130, 110) dx is -30 and dy is -10, so zoomView gets -30 and zooms in.
void SceneDisplayManager::zoomViewByDrag(int x, int y, const GrowArray<Point3D>& modelCorners,
                                         const GrowArray<Point3D>& uvCorners, const Point3D& frameOrigin)
{
    float dx = float(pressX - x), dy = float(pressY - y);
    zoomView(std::fabs(dx) < std::fabs(dy) ? dy : dx);
    pressX = x;
    pressY = y;
    // zoomView leaves the depth ranges alone, so they are fitted here, after the eye has moved.
    updateClippingPlanes(modelCorners, uvCorners, frameOrigin);
}

void SceneDisplayManager::zoomViewIn() { zoomView(-zoomStepAmount); }

void SceneDisplayManager::zoomViewOut() { zoomView(zoomStepAmount); }

void SceneDisplayManager::toggleWalkthroughMode() { walkthroughMode = !walkthroughMode; }

void SceneDisplayManager::enterViewManipulationMode()
{
    // Set before the command goes out, so whatever the command starts already finds the mode on.
    // While it is on, rotateView turns the opposite way.
    viewManipulationMode = true;
    // The mode starts as a zoom drag from where the pointer is.
    if (managers && managers->applicationManager)
        managers->applicationManager->sendCommand(9012, "", 1, lastMouseX, lastMouseY);
}

void SceneDisplayManager::focusSelection(const GrowArray<Point3D>& points) { centerOnSelection(points); }

void SceneDisplayManager::frameSelection(const GrowArray<Point3D>& points)
{
    // The order matters: the fit only moves along the view direction, so the centre must already
    // lie on the view axis.
    centerOnSelection(points);
    fitSelectionInView(points);
}

// Shifts every camera that shares the current camera's space so that the mean of the points lands
// in the middle of its viewport. The orientation is kept unless the centre ends up behind the eye.
void SceneDisplayManager::centerOnSelection(const GrowArray<Point3D>& points)
{
    Viewport* current = currentViewport();
    if (!current || currentLayout->count() == 0) {
        redrawRequested = true;
        return;
    }
    Point3D centre;
    if (!selectionCentre(points, &centre))
        return;
    // The points belong to one space, so cameras of the other space must not follow them.
    int space = current->camera->space;
    for (int i = 0; i < currentLayout->count(); i++) {
        Viewport* v = currentLayout->viewports[i];
        Camera* camera = v->camera;
        if (camera->space != space)
            continue;
        // Later rotate, pan and zoom steps take this point as their reference.
        viewCenter = centre;
        int x0, y0, x1, y1;
        v->getPixelBounds(&x0, &y0, &x1, &y1);
        int cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2;
        // w is the world point now under the viewport's middle pixel, so moving the camera by
        // centre - w brings the selection there.
        Point3D w = v->screenToWorld(centre, cx, cy);
        moveIfFinite(camera, centre - w);
        // A negative dot product means the centre is behind the eye. A pure shift cannot change
        // that, so the target is put on the centre to make the camera face it.
        if (Point3D::dot(centre - camera->eyePoint(), camera->viewDirection()) < 0.0f)
            camera->target.set(centre.x, centre.y, centre.z);
    }
    redrawRequested = true;
}

void SceneDisplayManager::fitSelectionInView(const GrowArray<Point3D>& points)
{
    Viewport* current = currentViewport();
    if (!current || currentLayout->count() == 0) {
        redrawRequested = true;
        sceneWasChanged = true;
        return;
    }
    Point3D centre;
    if (!selectionCentre(points, &centre))
        return;
    int space = current->camera->space;
    // Radius of the sphere around the mean that holds all the points. For points at x = 0, 0 and 3
    // the mean is 1 and the radius 2.
    float r = 0.0f;
    for (int i = 0; i < points.count; i++)
        r = std::max(r, (points[i] - centre).length());
    // Coincident points would leave the eye on the centre, where no zoom moves it.
    r = std::max(r, minFrameRadius);
    for (int i = 0; i < currentLayout->count(); i++) {
        Camera* camera = currentLayout->viewports[i]->camera;
        if (camera->space != space)
            continue;
        if (camera->projection == 1) {
            // The lower limit keeps the tangent away from zero in the division below, and the
            // upper one keeps the angle within the camera's own range.
            float fov = float(std::min(std::max(camera->fieldOfView, 0.001), Camera::maxHalfAngle));
            float angle = float(fov * M_PI / 180.0);
            float needed = float(r / std::tan(double(angle)));
            float dist = camera->distanceTo(centre);
            // With r = 2 and an angle of 30 degrees the needed distance is about 3.46. From a
            // distance of 10 the camera moves 6.54 forwards; when it is too close the difference
            // is negative and it backs off.
            moveIfFinite(camera, camera->viewDirection().normalized() * (dist - needed));
        } else {
            setOrthoScale(camera, r);
        }
    }
    redrawRequested = true;
    sceneWasChanged = true;
}

// Size of the perspective zoom step for this amount at the current distance, always positive:
// distance 10 and amount 15 give 1.05. Unlike zoomView it applies neither the minimum distance nor
// the step limit.
float SceneDisplayManager::viewScaledStep(float amount) const
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera)
        return 0.0f;
    float dist = viewport->camera->distanceTo(viewCenter);
    return std::fabs(dist * (amount * perspectiveZoomRate));
}

// Gives each camera the points its depth range has to cover: the bounds of its own space, the
// grid, and the room a manipulator takes up at frameOrigin.
void SceneDisplayManager::updateClippingPlanes(const GrowArray<Point3D>& modelCorners,
                                               const GrowArray<Point3D>& uvCorners, const Point3D& frameOrigin)
{
    for (int i = 0; i < currentLayout->count(); i++) {
        Viewport* v = currentLayout->viewports[i];
        Camera* camera = v->camera;
        Point3D s = v->worldToScreen(frameOrigin);
        // World length of manipSize pixels at frameOrigin, found by projecting the origin,
        // stepping sideways on the screen and projecting back. It stays 0 when the origin has no
        // usable screen position.
        float reach = 0.0f;
        float sx = s.x + float(ManipulatorSettings::manipSize);
        // Converting a float outside the int range is undefined, and the bound of 1e9 stays below
        // the int maximum of about 2.1e9.
        if (std::isfinite(sx) && std::fabs(sx) < 1e9f && std::isfinite(s.y) && std::fabs(s.y) < 1e9f)
            reach = (v->screenToWorld(frameOrigin, int(sx), int(s.y)) - frameOrigin).length();
        const GrowArray<Point3D>& corners = camera->space == 1 ? uvCorners : modelCorners;
        GrowArray<Point3D> points;
        for (int k = 0; k < corners.count; k++)
            points.append(corners[k]);
        float g = camera->space == 1 ? WorkGrid::textureWidth : WorkGrid::universalWidth;
        // The two opposite grid corners also give an empty scene something to fit.
        points.append(Point3D(g, g, g));
        points.append(Point3D(-g, -g, -g));
        points.append(frameOrigin + Point3D(reach, reach, reach));
        points.append(frameOrigin - Point3D(reach, reach, reach));
        camera->fitClippingPlanes(points);
    }
}

Point3D SceneDisplayManager::screenToWorld(const Point3D& reference, int x, int y) const
{
    Viewport* viewport = currentViewport();
    return viewport ? viewport->screenToWorld(reference, x, y) : Point3D();
}

// Uses whatever matrices GL holds at the time of the call. The reference is projected only for its
// window depth, and the pixel is projected back at that depth. When either GLU call fails the
// result is a default Point3D.
Point3D SceneDisplayManager::screenToWorldWithCurrentMatrices(const Point3D& reference, int x, int y)
{
    GLint view[4];
    GLdouble modelView[16], projection[16];
    glGetIntegerv(GL_VIEWPORT, view);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLdouble wx, wy, wz;
    if (gluProject(reference.x, reference.y, reference.z, modelView, projection, view, &wx, &wy, &wz) != GL_TRUE)
        return Point3D();
    GLdouble ox, oy, oz;
    if (gluUnProject(x, y, wz, modelView, projection, view, &ox, &oy, &oz) != GL_TRUE)
        return Point3D();
    return Point3D(float(ox), float(oy), float(oz));
}

void SceneDisplayManager::lastMousePosition(int* x, int* y) const
{
    *x = lastMouseX;
    *y = lastMouseY;
}

bool SceneDisplayManager::exceedsImperfectFaceLimit(const GrowArray<Shape*>& visibleObjects)
{
    // 64 bits wide, because the int face counts of many objects could overflow an int when added.
    int64_t total = 0;
    for (int i = 0; i < visibleObjects.count; i++) {
        Shape* object = visibleObjects[i];
        if (object->isHidden())
            continue;
        // Counts the mesh of the display level in use, since that is the one that costs drawing
        // time.
        InnerShape* level = object->displayLevelMesh();
        if (level)
            total += level->faces.count;
    }
    return ImperfectDrawing::isWanted(total, imperfectFaceDrawLimit);
}

void SceneDisplayManager::beginImperfectDrawing(const GrowArray<Shape*>& objects)
{
    // All or nothing: past the limit every object in the list is switched, otherwise the flags
    // stay as they are.
    if (!exceedsImperfectFaceLimit(objects))
        return;
    for (int i = 0; i < objects.count; i++)
        objects[i]->setDrawImperfect(true);
}

// Clears the flag without asking the limit again, as the face count may have changed since the
// drag began.
void SceneDisplayManager::endImperfectDrawing(const GrowArray<Shape*>& objects)
{
    for (int i = 0; i < objects.count; i++) {
        // Has to be read before the flag is cleared; a redraw is needed only if some object was
        // drawn coarsely.
        if (objects[i]->drawImperfect)
            redrawRequested = true;
        objects[i]->setDrawImperfect(false);
    }
}
