/*
 * Acts as one manipulator whose handle number is the index of a member. Picking finds that index,
 * the press begins the member and passes the event on, drags follow, and the release ends it and
 * puts the frame back on the selection. Drawing and picking both get their slots from layOut, so
 * the handles are hit where they appear. Members are moved to their slots only for the length of a
 * call, through a display origin that is set and then cleared.
 */
#include "Tools/MultiManipulator.h"

#include "Base/Projection.h"
#include "Managers/Viewport.h"
#include "Tools/ShapeAdjuster.h"

#include <GL/gl.h>

namespace {

// The distance of slot i from the origin, in frame units.
float slotDistance(int i) { return 0.3f + 0.17f * float(i); }

} // namespace

MultiManipulator::MultiManipulator(ShapeAdjuster* frame) : Manipulator(frame) {}

// The order of these calls fixes each member's index, which serves as its slot, its picking name
// and its handle number.
void MultiManipulator::addManipulator(Manipulator* manipulator) { manipulators.append(manipulator); }

Manipulator* MultiManipulator::currentMember() const
{
    // The range check covers -1, for no handle, as well as an index past the list.
    const int g = currentHandleNumber;
    return g >= 0 && g < manipulators.count ? manipulators[g] : nullptr;
}

void MultiManipulator::takeRedraw(Manipulator* member)
{
    if (member->needsRedraw)
        needsRedraw = true;
}

bool MultiManipulator::mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                                  Viewport* viewport)
{
    Manipulator* member = currentMember();
    if (!member)
        return false;
    // Members begin at the press, not when this manipulator starts. The handle number must then
    // hold until the release, or the drag and the end would go to a member that never began.
    member->begin();
    const bool answer = member->mousePress(x, y, buttonCode, modifierCode, boundCommand, viewport);
    takeRedraw(member);
    return answer;
}

bool MultiManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    Manipulator* member = currentMember();
    if (!member)
        return false;
    const bool answer = member->mouseDrag(x, y, viewport);
    takeRedraw(member);
    return answer;
}

bool MultiManipulator::mouseRelease(int x, int y, Viewport* viewport)
{
    Manipulator* member = currentMember();
    if (!member)
        return false;
    const bool answer = member->mouseRelease(x, y, viewport);
    // The member sees the release before its end, and the frame is placed only after both, when
    // the member has finished its work.
    member->end();
    takeRedraw(member);
    if (shapeAdjuster) {
        shapeAdjuster->repositionOrigin();
        shapeAdjuster->orientByMode();
    }
    return answer;
}

// A member's operation lasts from press to release, so there is none of this object's own for
// these calls to act on.
bool MultiManipulator::enterPressed() { return false; }
void MultiManipulator::selectionChanged() {}
void MultiManipulator::setDragHandle(int) {}

void MultiManipulator::layOut(const ViewMatrices& inFrame)
{
    // One pixel right and two up from the projected origin, back at its depth.
    const Point3D w = projectToWindow(Point3D(0.0f, 0.0f, 0.0f), inFrame);
    // The frame origin is (0, 0, 0), so the unprojected point is itself the vector from the origin
    // to that pixel. Normalizing it drops the pixel's size and leaves slot distances in frame
    // units.
    layoutDirection = unprojectFromWindow(Point3D(w.x + 1.0f, w.y + 2.0f, w.z), inFrame);
    const Point3D unit = layoutDirection.normalized();
    const int n = manipulators.count;
    // The line ends at the last slot: three members sit at 0.30, 0.47 and 0.64, and the line runs
    // to 0.64.
    lineEnd = unit * slotDistance(n - 1);
    slotPositions.clear();
    for (int i = 0; i < n; i++)
        slotPositions.append(unit * slotDistance(i));
}

void MultiManipulator::drawHandles()
{
    if (!hasSelection())
        return;
    // Each member shows its own handle 0 as current only if it is the one under the cursor.
    for (int i = 0; i < manipulators.count; i++)
        manipulators[i]->currentHandleNumber = i == currentHandleNumber ? 0 : -1;
    resetHandleMaterial();
    glColor4fv(ShapeAdjuster::editMode ? color_manipEdit : color_manipC);
    layOut(ViewMatrices::current());
    glDisable(GL_LIGHTING);
    glColor4fv(color_additionalManip);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(lineEnd.x, lineEnd.y, lineEnd.z);
    glEnd();
    glEnable(GL_LIGHTING);
    for (int i = 0; i < manipulators.count; i++) {
        // Both matrices are saved around each member, so that nothing its drawing does to them
        // shifts the next one.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        manipulators[i]->setDisplayOrigin(slotPositions[i]);
        manipulators[i]->draw();
        manipulators[i]->clearDisplayOrigin();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

void MultiManipulator::drawHandlesForPicking()
{
    if (!hasSelection())
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyFrame();
    layOut(ViewMatrices::current());
    for (int i = 0; i < manipulators.count; i++) {
        // The index is loaded and then pushed again, so a name the member loads replaces only the
        // inner copy and the outer one still tells which member was hit. glLoadName needs a name
        // already on the stack.
        glLoadName(GLuint(i));
        glPushName(GLuint(i));
        manipulators[i]->setDisplayOrigin(slotPositions[i]);
        manipulators[i]->drawHandlesForPicking();
        manipulators[i]->clearDisplayOrigin();
        glPopName();
    }
    glPopMatrix();
}

int MultiManipulator::pickHandle(int x, int y, Viewport* viewport)
{
    if (!viewport || !hasSelection())
        return -1;
    // The slots as the drawing places them, then in the world, where each member picks.
    const ViewMatrices view = viewport->viewMatrices();
    computeScreenScale(view);
    const Matrix4D frame = frameMatrix();
    ViewMatrices inFrame = view;
    inFrame.modelview = productInDouble(view.modelview, frame);
    layOut(inFrame);
    // The members' pick spheres are wide and overlap the slots beside them: of the members
    // hit, the one whose slot is nearest the pointer answers, so every member can be
    // reached (the first hit would always be member 0).
    int nearest = -1;
    double nearestDistance = 0.0;
    for (int i = 0; i < manipulators.count; i++) {
        Manipulator* member = manipulators[i];
        // The slot goes from frame units to world coordinates here, since no frame is applied
        // while the members pick.
        const Point3D slot = frame.transformPoint(slotPositions[i]);
        member->setDisplayOrigin(slot);
        member->computeScreenScale(view);
        const int hit = member->pickHandle(x, y, viewport);
        member->clearDisplayOrigin();
        if (hit == -1)
            continue;
        const Point3D at = viewport->worldToScreen(slot);
        const double dx = double(at.x) - x, dy = double(at.y) - y;
        // Squared distances are enough for comparing. With the pointer at (100, 100) and hit slots
        // at (103, 104) and (106, 108), the values are 25 and 100, so the first answers. A tie
        // keeps the lower index.
        const double distance = dx * dx + dy * dy;
        if (nearest == -1 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
