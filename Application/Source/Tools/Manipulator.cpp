/*
 * Draws the handles of an editing tool and finds the one under the cursor. Both jobs read the same
 * piece list from handlePieces and place it with frameMatrix, which joins the drawn origin, the
 * frame axes and screenScale. Drawing refreshes that scale from the current GL matrices and sends
 * the pieces to OpenGL; picking projects them to the window on the CPU and tests them against a
 * small square, using the scale as last computed. Hovering stores the result in
 * currentHandleNumber, which the highlight and isOverHandle rely on. The rest supplies small
 * solids, the screen ring, piece transforms, the drag plane test and the text label.
 */
#include "Tools/Manipulator.h"

#include "Base/Edge.h"
#include "Base/GrowString.h"
#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneDisplayManager.h"
#include "Base/Vertex.h"
#include "Managers/Viewport.h"
#include "Shapes/SolidCone.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// Shared by the manipulators and null until set elsewhere, so users here test it before reaching a
// manager.
SceneManagers* Manipulator::managers = nullptr;
ReferenceManipulator* Manipulator::referenceManip = nullptr;
float Manipulator::planarHandleOffset = 0.2f;
float Manipulator::color_additionalManip[4] = {247.0f / 255.0f, 171.0f / 255.0f, 13.0f / 255.0f, 0.5f};

Manipulator::Manipulator(ShapeAdjuster* frame)
{
    shapeAdjuster = frame;
}

Manipulator::Manipulator() = default;
Manipulator::~Manipulator() = default;

// ---- Added operations

void Manipulator::setDragHandle(int) {}

void Manipulator::drawHandles()
{
    std::vector<HandlePiece> pieces;
    handlePieces(pieces, false);
    if (pieces.empty())
        return;
    resetHandleMaterial();
    drawPieces(pieces, false);
}

// drawPieces replaces the top of the GL name stack, so the caller must have pushed a name before
// this call.
void Manipulator::drawHandlesForPicking()
{
    std::vector<HandlePiece> pieces;
    handlePieces(pieces, true);
    if (pieces.empty())
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyFrame();
    drawPieces(pieces, true);
    glPopMatrix();
}

int Manipulator::manipulatorKind() { return -1; }
bool Manipulator::isDragging() { return false; }

void Manipulator::setFrameOrigin(const Point3D& origin)
{
    if (shapeAdjuster)
        shapeAdjuster->setOrigin(origin);
}

int Manipulator::currentHandle() { return currentHandleNumber; }

// Answers from the list and the viewport's matrices without touching GL state. The scale is not
// recomputed here: pickAmong uses the screenScale left by the last computeScreenScale, normally
// that of the last draw, so the pick matches what is on screen.
int Manipulator::pickHandle(int x, int y, Viewport* viewport)
{
    if (!viewport || !showsHandles())
        return -1;
    std::vector<HandlePiece> pieces;
    handlePieces(pieces, true);
    if (pieces.empty())
        return -1;
    return pickAmong(pieces, double(x), double(y), viewport->viewMatrices());
}

// The base has no pieces, so it draws nothing and picks -1. A derived manipulator gets drawing, GL
// naming and picking by filling this list.
void Manipulator::handlePieces(std::vector<HandlePiece>&, bool) {}

// ---- Tool operations

bool Manipulator::mousePress(int x, int y, int, int, int, Viewport* viewport)
{
    // The base reports whether a handle was hit but starts no drag; that is left to an override.
    return pickHandle(x, y, viewport) != -1;
}

bool Manipulator::mouseDrag(int, int, Viewport*) { return false; }

// While a drag runs, moves go on to mouseDrag and the hovered handle stays as it is. Otherwise the
// handle is picked again, and a redraw is asked for just when the number changes, so that moving
// within one handle costs no repaint.
bool Manipulator::mouseMove(int x, int y, Viewport* viewport)
{
    if (isDragging())
        return mouseDrag(x, y, viewport);
    const int h = pickHandle(x, y, viewport);
    if (h != currentHandleNumber) {
        currentHandleNumber = h;
        needsRedraw = true;
    }
    return false;
}

bool Manipulator::mouseRelease(int, int, Viewport*) { return false; }
bool Manipulator::enterPressed() { return false; }

// True while nothing is selected in the frame; without a frame it is false.
bool Manipulator::usesSnapTargets()
{
    return shapeAdjuster && shapeAdjuster->selectedObjects.count == 0;
}

void Manipulator::drawScreenOverlay() {}

void Manipulator::draw()
{
    if (!showsHandles())
        return;
    glShadeModel(GL_SMOOTH);
    // Must run before applyFrame: it reads the current GL matrices and expects the plain view,
    // without the frame multiplied in.
    computeScreenScale();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyFrame();
    glLineWidth(1.0f);
    // The frame matrix carries screenScale, so normals would reach the lighting with the wrong
    // length if GL did not renormalize them.
    glEnable(GL_NORMALIZE);
    // Behind scene geometry the handles show stippled.
    glDepthFunc(GL_GEQUAL);
    glEnable(GL_LINE_STIPPLE);
    glEnable(GL_POLYGON_STIPPLE);
    drawHandles();
    // The second pass covers the parts in front of the scene with unbroken handles. Depth
    // comparison is left at GL_LESS for whatever is drawn next.
    glDepthFunc(GL_LESS);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);
    drawHandles();
    glDisable(GL_NORMALIZE);
    glPopMatrix();
}

// Handle 3 is the free handle. It becomes both the drag handle and the current one, as if it had
// been picked with the cursor.
void Manipulator::grabFreeHandle()
{
    setDragHandle(3);
    currentHandleNumber = 3;
}

void Manipulator::setActiveHandle(int handle)
{
    currentHandleNumber = handle;
    setDragHandle(handle);
}

void Manipulator::selectionChanged() {}
bool Manipulator::isOverHandle() { return currentHandleNumber != -1; }
bool Manipulator::isPersistent() { return false; }

// Refills the list with the points the frame would move. Old entries are cleared even when there
// is no frame, and the answer is true also for an empty list.
bool Manipulator::collectSnapPoints(GrowArray<Vertex*>& points)
{
    points.clear();
    if (shapeAdjuster)
        for (Vertex* p : shapeAdjuster->movingPoints)
            points.append(p);
    return true;
}

bool Manipulator::begin() { return true; }
void Manipulator::end() {}

bool Manipulator::hasSelection() const
{
    return shapeAdjuster && shapeAdjuster->hasMovingPoints();
}

bool Manipulator::showsHandles() { return !isPersistent() || hasSelection(); }

// An index other than 0 or 1 gives the Z axis.
Point3D Manipulator::frameAxis(int index) const
{
    if (!shapeAdjuster)
        return ShapeAdjuster::zeroReturner;
    return index == 0 ? shapeAdjuster->xAxis() : index == 1 ? shapeAdjuster->yAxis() : shapeAdjuster->zAxis();
}

void Manipulator::armDragUndo(int x, int y)
{
    undoPending = true;
    setUpX = x;
    setUpY = y;
}

// Example: armed at (100, 50), a further event at (100, 50) answers false and nothing may move. An
// event at (101, 50) clears the flag, records the undo and answers true. Coming back to (100, 50)
// later also answers true, because the flag is already cleared.
bool Manipulator::recordUndoOnFirstMove(int x, int y, bool keepDisplacement)
{
    if (!undoPending)
        return true;
    if (x == setUpX && y == setUpY)
        return false;
    // Cleared before the managers are tested, so a drag without a tool manager still goes ahead,
    // just without an undo record.
    undoPending = false;
    if (managers && managers->toolManager)
        managers->toolManager->pushMovePointsUndo(true, keepDisplacement);
    return true;
}

const float* Manipulator::colourOf(bool active, const float* idle, bool editShows) const
{
    return active || (editShows && ShapeAdjuster::editMode) ? color_manipEdit : idle;
}

// Sets the fields common to the kinds. Height, line ends and unlit keep their defaults, so cones,
// lines and unlit pieces need them set afterwards.
HandlePiece handlePiece(HandlePiece::Kind kind, float size, int name, const float* colour, const Matrix4D& transform)
{
    HandlePiece piece;
    piece.kind = kind;
    piece.size = size;
    piece.name = name;
    piece.colour = colour;
    piece.transform = transform;
    return piece;
}

// ---- The frame

Point3D Manipulator::drawnOrigin() const
{
    if (useDisplayOrigin)
        return displayOrigin;
    return shapeAdjuster ? shapeAdjuster->origin() : ShapeAdjuster::zeroReturner;
}

void Manipulator::computeScreenScale()
{
    computeScreenScale(ViewMatrices::current());
}

// Finds the depth of the drawn origin in the window, then unprojects two pixels effectiveManipSize
// apart at that depth. Their world distance is the length of one frame unit, which keeps the
// handles the same size on screen at different distances. Example: if 80 pixels cover 2.5 world
// units there, screenScale becomes 2.5.
void Manipulator::computeScreenScale(const ViewMatrices& view)
{
    const Point3D s = projectToWindow(drawnOrigin(), view);
    const Point3D a = unprojectFromWindow(Point3D(0.0f, 0.0f, s.z), view);
    const Point3D b = unprojectFromWindow(Point3D(0.0f, float(effectiveManipSize()), s.z), view);
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A view that cannot place the origin keeps the last usable scale.
    if (std::isfinite(length) && length > 0.0)
        screenScale = float(length);
}

// A point passes through the axes first, then the scale, then the translation. With world-aligned
// axes, screenScale 2 and origin (5, 0, 0), the frame point (1, 0, 0) lands at (7, 0, 0). Changing
// the order would scale or turn the origin as well.
Matrix4D Manipulator::frameMatrix() const
{
    Matrix4D m;
    m.setTranslation(drawnOrigin());
    Matrix4D scale;
    scale.setScaleAlongAxis(Point3D(0.0f, 0.0f, 0.0f), screenScale);
    Matrix4D axes;
    for (int c = 0; c < 3; c++) {
        const Point3D a = frameAxis(c);
        *axes.at(c, 0) = a.x;
        *axes.at(c, 1) = a.y;
        *axes.at(c, 2) = a.z;
    }
    return productInDouble(productInDouble(m, scale), axes);
}

void Manipulator::applyFrame()
{
    glMultMatrixd(frameMatrix().m);
}

// Moves where the handles are drawn, scaled and picked, since these go through drawnOrigin, while
// the origin held by the frame stays unchanged.
void Manipulator::setDisplayOrigin(const Point3D& origin)
{
    useDisplayOrigin = true;
    displayOrigin.set(origin);
}

void Manipulator::clearDisplayOrigin()
{
    useDisplayOrigin = false;
}

// At least one pixel, because a zero span would give the scale and the ring directions no length
// to measure.
int ManipulatorSettings::effectiveManipSize()
{
    return manipSize < 1 ? 1 : manipSize;
}

// A NaN or infinite setting falls back to 0.8, which keeps the ring's points finite.
float ManipulatorSettings::effectiveHandleOffset()
{
    return std::isfinite(handleOffset) ? handleOffset : 0.8f;
}

// ---- Drawing the pieces

namespace {

void drawPiece(const HandlePiece& piece)
{
    switch (piece.kind) {
    case HandlePiece::Cube:
        drawGLSolidCube(piece.size);
        break;
    case HandlePiece::CoarseSphere:
        drawGLSolidSphere<4, 2>(piece.size);
        break;
    case HandlePiece::FineSphere:
        drawGLSolidSphere<9, 5>(piece.size);
        break;
    case HandlePiece::Cone:
        drawGLSolidCone<8, 1>(piece.size, piece.height);
        break;
    case HandlePiece::Line:
        glBegin(GL_LINES);
        glVertex3f(piece.from.x, piece.from.y, piece.from.z);
        glVertex3f(piece.to.x, piece.to.y, piece.to.z);
        glEnd();
        break;
    case HandlePiece::Ring:
        // The ring computes its points from the current GL matrices, so the frame and the piece's
        // transform must already be multiplied in, as drawPieces does.
        drawScreenRing(piece.size);
        break;
    }
}

} // namespace

// A piece with no colour takes the material left by the piece before it. Lighting must be on at
// entry, as it is switched back on after each unlit piece.
void Manipulator::drawPieces(const std::vector<HandlePiece>& pieces, bool withNames)
{
    glMatrixMode(GL_MODELVIEW);
    for (const HandlePiece& piece : pieces) {
        if (withNames) {
            // A nameless piece is drawn with the caller's name taken off the stack, so that a hit
            // on it does not report the previous handle. A placeholder is pushed back afterwards,
            // because the next glLoadName needs an entry to replace.
            if (piece.name >= 0)
                glLoadName(GLuint(piece.name));
            else
                glPopName();
        } else if (piece.colour) {
            if (piece.unlit) {
                glDisable(GL_LIGHTING);
                glColor4fv(piece.colour);
            } else {
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, piece.colour);
            }
        }
        glPushMatrix();
        glMultMatrixd(piece.transform.m);
        drawPiece(piece);
        glPopMatrix();
        if (withNames && piece.name < 0)
            glPushName(0);
        if (!withNames && piece.unlit)
            glEnable(GL_LIGHTING);
    }
}

// ---- Picking on the CPU

namespace {

struct Window2D {
    double x, y;
};

// Where the pieces' points land in the window; false for a point at or behind the eye.
struct Projector {
    Matrix4D modelview;
    Matrix4D projection;
    int viewport[4];

    bool project(const Point3D& p, Window2D& out) const
    {
        double in[4] = {p.x, p.y, p.z, 1.0};
        double eye[4], clip[4];
        for (int r = 0; r < 4; r++) {
            eye[r] = 0.0;
            for (int k = 0; k < 4; k++)
                eye[r] += modelview.element(r, k) * in[k];
        }
        for (int r = 0; r < 4; r++) {
            clip[r] = 0.0;
            for (int k = 0; k < 4; k++)
                clip[r] += projection.element(r, k) * eye[k];
        }
        // Written as a negated comparison so that a NaN is refused along with points at or behind
        // the eye.
        if (!(clip[3] > 1e-12))
            return false;
        // Maps -1..1 onto the viewport. With a viewport of 0, 0, 800, 600, clip x 0.5 and w 1 give
        // (0.5 + 1) * 0.5 * 800 = 600, and clip y 0 gives 300.
        out.x = viewport[0] + (clip[0] / clip[3] + 1.0) * 0.5 * viewport[2];
        out.y = viewport[1] + (clip[1] / clip[3] + 1.0) * 0.5 * viewport[3];
        return std::isfinite(out.x) && std::isfinite(out.y);
    }
};

struct Square {
    double x0, y0, x1, y1;
};

// Liang-Barsky: does the segment meet the square?
bool segmentMeets(const Window2D& a, const Window2D& b, const Square& s)
{
    // t0 and t1 bound the part of the segment inside the sides tested so far. Example: from (0, 5)
    // to (10, 5) against a square from (4, 4) to (6, 6), the left side raises t0 to 0.4 and the
    // right side lowers t1 to 0.6, so it meets. Equal values still pass, so touching a corner
    // counts.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - s.x0, s.x1 - a.x, a.y - s.y0, s.y1 - a.y};
    for (int i = 0; i < 4; i++) {
        // The segment runs parallel to this side, so dividing would fail; it is either outside for
        // its whole length or not limited by this side. A segment shrunk to a point comes here
        // four times and is tested as a point in the square.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Separating axes: the square's two and the triangle's three edge normals.
bool triangleMeets(const Window2D t[3], const Square& s)
{
    double minX = std::min({t[0].x, t[1].x, t[2].x}), maxX = std::max({t[0].x, t[1].x, t[2].x});
    double minY = std::min({t[0].y, t[1].y, t[2].y}), maxY = std::max({t[0].y, t[1].y, t[2].y});
    // The bounding box comparison covers the square's two axes; the loop below adds the edge
    // normals.
    if (maxX < s.x0 || minX > s.x1 || maxY < s.y0 || minY > s.y1)
        return false;
    const Window2D corners[4] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}};
    for (int e = 0; e < 3; e++) {
        const Window2D& a = t[e];
        const Window2D& b = t[(e + 1) % 3];
        const double nx = -(b.y - a.y), ny = b.x - a.x;
        // Two equal corners give no direction to test. The cone's faces, which repeat the tip,
        // rely on this.
        if (nx == 0.0 && ny == 0.0)
            continue;
        double triMin = 1e300, triMax = -1e300;
        for (int k = 0; k < 3; k++) {
            const double d = nx * t[k].x + ny * t[k].y;
            triMin = std::min(triMin, d);
            triMax = std::max(triMax, d);
        }
        double sqMin = 1e300, sqMax = -1e300;
        for (const Window2D& c : corners) {
            const double d = nx * c.x + ny * c.y;
            sqMin = std::min(sqMin, d);
            sqMax = std::max(sqMax, d);
        }
        if (sqMax < triMin || sqMin > triMax)
            return false;
    }
    // A triangle squashed to a line has no area to be hit by.
    const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    // The sides are tested as segments instead, so a face seen exactly edge-on can still be hit.
    if (area == 0.0)
        return segmentMeets(t[0], t[1], s) || segmentMeets(t[1], t[2], s) || segmentMeets(t[0], t[2], s);
    return true;
}

// Splits the quad along the diagonal from corner 0 to corner 2. One corner at or behind the eye
// makes the whole quad a miss, since it is not clipped.
bool quadMeets(const Projector& pr, const Point3D q[4], const Square& s)
{
    Window2D w[4];
    for (int k = 0; k < 4; k++)
        if (!pr.project(q[k], w[k]))
            return false;
    const Window2D first[3] = {w[0], w[1], w[2]};
    const Window2D second[3] = {w[0], w[2], w[3]};
    return triangleMeets(first, s) || triangleMeets(second, s);
}

bool lineMeets(const Projector& pr, const Point3D& a, const Point3D& b, const Square& s)
{
    Window2D wa, wb;
    return pr.project(a, wa) && pr.project(b, wb) && segmentMeets(wa, wb, s);
}

// The cube's faces as drawn: +Z, +X, +Y, -X, -Y, -Z, four corners each.
const float cubeCorners[24][3] = {
    {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},
    {0.5f, 0.5f, 0.5f},    {0.5f, -0.5f, 0.5f},   {0.5f, -0.5f, -0.5f},  {0.5f, 0.5f, -0.5f},
    {0.5f, 0.5f, 0.5f},    {0.5f, 0.5f, -0.5f},   {-0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, 0.5f},
    {-0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f},
    {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f},
    {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, -0.5f},
};
// One normal per face, in the order of cubeCorners. Vertex k belongs to face k / 4, so vertex 9
// takes entry 2, which is +Y. A change to the order of one table must be made in the other.
const float cubeNormals[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};

// Tests the same quads that drawGLSolidSphere draws. An index counts points, so it is multiplied
// by 3 to reach the point's first coordinate.
template <int Slices, int Stacks>
bool sphereMeets(const Projector& pr, float radius, const Square& s)
{
    const float* unit = SphereCache<Slices, Stacks>::points();
    const unsigned short* idx = SphereCache<Slices, Stacks>::indices();
    for (int q = 0; q < Slices * Stacks; q++) {
        Point3D corners[4];
        for (int k = 0; k < 4; k++) {
            const float* p = unit + 3 * idx[4 * q + k];
            corners[k].set(p[0] * radius, p[1] * radius, p[2] * radius);
        }
        if (quadMeets(pr, corners, s))
            return true;
    }
    return false;
}

bool pieceMeets(const HandlePiece& piece, const Projector& frame, const Square& s)
{
    Projector pr = frame;
    // Appends the piece's own transform, so the shapes below can be given in piece space.
    pr.modelview = productInDouble(frame.modelview, piece.transform);
    switch (piece.kind) {
    case HandlePiece::Cube:
        for (int f = 0; f < 6; f++) {
            Point3D q[4];
            for (int k = 0; k < 4; k++) {
                const float* c = cubeCorners[4 * f + k];
                q[k].set(c[0] * piece.size, c[1] * piece.size, c[2] * piece.size);
            }
            if (quadMeets(pr, q, s))
                return true;
        }
        return false;
    case HandlePiece::CoarseSphere:
        return sphereMeets<4, 2>(pr, piece.size, s);
    case HandlePiece::FineSphere:
        return sphereMeets<9, 5>(pr, piece.size, s);
    case HandlePiece::Cone: {
        if (!(piece.size != 0.0f && piece.height != 0.0f && std::isfinite(piece.size) && std::isfinite(piece.height)))
            return false;
        // Tests the eight sides as quads with the tip doubled: the first triangle shrinks to a
        // line and the second is the real face. The base needs no test, because a line of sight
        // through it also crosses a side.
        const Point3D tip(0.0f, 0.0f, piece.height);
        for (int k = 0; k < 8; k++) {
            const float a0 = float(k) * (2.0f * float(M_PI) / 8.0f);
            const float a1 = float((k + 1) % 8) * (2.0f * float(M_PI) / 8.0f);
            const Point3D q[4] = {tip, tip, Point3D(std::cos(a1) * piece.size, std::sin(a1) * piece.size, 0.0f),
                                  Point3D(std::cos(a0) * piece.size, std::sin(a0) * piece.size, 0.0f)};
            if (quadMeets(pr, q, s))
                return true;
        }
        return false;
    }
    case HandlePiece::Line:
        return lineMeets(pr, piece.from, piece.to, s);
    case HandlePiece::Ring: {
        // A ring that drawScreenRing would not draw cannot be hit either.
        if (!ManipulatorSettings::usePlanarHandles)
            return false;
        ViewMatrices view;
        view.modelview = pr.modelview;
        view.projection = pr.projection;
        for (int k = 0; k < 4; k++)
            view.viewport[k] = pr.viewport[k];
        Point3D ring[25];
        screenRingPoints(view, piece.size, ring);
        for (int k = 0; k < 25; k++)
            if (lineMeets(pr, ring[k], ring[(k + 1) % 25], s))
                return true;
        return false;
    }
    }
    return false;
}

} // namespace

// Expects a model-view without the frame, which is multiplied in here. Overlapping pieces are
// settled by list order and not by depth, so a handle that should win must come earlier in the
// picking list.
int Manipulator::pickAmong(const std::vector<HandlePiece>& pieces, double x, double y, const ViewMatrices& view) const
{
    // With a sensitivity of 10 the square is 12 wide and reaches 6 to either side of the cursor. A
    // zero, negative or NaN side picks nothing.
    const double side = double(mouseSensitivity) * 1.2;
    if (!(side > 0.0))
        return -1;
    const Square square{x - side / 2.0, y - side / 2.0, x + side / 2.0, y + side / 2.0};
    Projector frame;
    frame.modelview = productInDouble(view.modelview, frameMatrix());
    frame.projection = view.projection;
    for (int k = 0; k < 4; k++)
        frame.viewport[k] = view.viewport[k];
    for (const HandlePiece& piece : pieces)
        if (piece.name >= 0 && pieceMeets(piece, frame, square))
            return piece.name;
    return -1;
}

// ---- Small solids

void resetHandleMaterial()
{
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

void drawGLSolidCube(float size)
{
    float vertices[72];
    float normals[72];
    for (int k = 0; k < 24; k++)
        for (int c = 0; c < 3; c++) {
            vertices[3 * k + c] = cubeCorners[k][c] * size;
            normals[3 * k + c] = cubeNormals[k / 4][c];
        }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Local arrays will do here: glDrawArrays reads client memory before it returns.
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, normals);
    glDrawArrays(GL_QUADS, 0, 24);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

namespace {

// Rings from the south pole up, each of Slices points (the poles repeated); one quad per
// band and slice.
template <int Slices, int Stacks>
struct SphereData {
    float points[3 * Slices * (Stacks + 1)];
    unsigned short indices[4 * Slices * Stacks];

    SphereData()
    {
        for (int i = 0; i <= Stacks; i++) {
            const double a = (-90.0 + 180.0 * i / Stacks) * M_PI / 180.0;
            for (int j = 0; j < Slices; j++) {
                const double b = (360.0 * j / Slices) * M_PI / 180.0;
                float* p = points + 3 * (i * Slices + j);
                p[0] = float(std::cos(a) * std::cos(b));
                p[1] = float(std::cos(a) * std::sin(b));
                p[2] = float(std::sin(a));
            }
        }
        for (int i = 0; i < Stacks; i++)
            for (int j = 0; j < Slices; j++) {
                // The modulo joins the last slice to the first. With 4 slices, band 0 and slice 3
                // give the indices 3, 0, 4, 7.
                unsigned short* q = indices + 4 * (i * Slices + j);
                q[0] = (unsigned short)(i * Slices + j);
                q[1] = (unsigned short)(i * Slices + (j + 1) % Slices);
                q[2] = (unsigned short)((i + 1) * Slices + (j + 1) % Slices);
                q[3] = (unsigned short)((i + 1) * Slices + j);
            }
    }
};

template <int Slices, int Stacks>
const SphereData<Slices, Stacks>& sphereData()
{
    // Built on the first call, one table for each slice and stack pair, and kept until the program
    // ends, so the pointers handed out by SphereCache stay valid.
    static const SphereData<Slices, Stacks> data;
    return data;
}

} // namespace

template <int Slices, int Stacks>
const float* SphereCache<Slices, Stacks>::points()
{
    return sphereData<Slices, Stacks>().points;
}

template <int Slices, int Stacks>
const unsigned short* SphereCache<Slices, Stacks>::indices()
{
    return sphereData<Slices, Stacks>().indices;
}

// The template bodies live in this source file, so another slice and stack pair used elsewhere
// needs its own instantiation here and for drawGLSolidSphere below.
template struct SphereCache<4, 2>;
template struct SphereCache<9, 5>;

template <int Slices, int Stacks>
void drawGLSolidSphere(float radius)
{
    constexpr int count = Slices * (Stacks + 1);
    const float* unit = SphereCache<Slices, Stacks>::points();
    float scaled[3 * count];
    for (int k = 0; k < 3 * count; k++)
        scaled[k] = unit[k] * radius;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, scaled);
    // The unscaled points double as normals, since on a sphere around the origin the two
    // directions agree.
    glNormalPointer(GL_FLOAT, 0, unit);
    glDrawElements(GL_QUADS, 4 * Slices * Stacks, GL_UNSIGNED_SHORT, SphereCache<Slices, Stacks>::indices());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

template void drawGLSolidSphere<4, 2>(float radius);
template void drawGLSolidSphere<9, 5>(float radius);

// Steps size pixels up and right from the projected origin and unprojects both. The results count
// directly as directions because the centre is the local origin, so nothing is subtracted. Points
// follow every 15 degrees: with offset 0.8 and extra 0.1, k = 6 gives 0.9 along up, and k = 24
// returns to the start.
void screenRingPoints(const ViewMatrices& view, float extra, Point3D out[25])
{
    const Point3D w = projectToWindow(Point3D(0.0f, 0.0f, 0.0f), view);
    const float size = float(ManipulatorSettings::effectiveManipSize());
    const Point3D up = unprojectFromWindow(Point3D(w.x, w.y + size, w.z), view).normalized();
    const Point3D right = unprojectFromWindow(Point3D(w.x + size, w.y, w.z), view).normalized();
    const float r = ManipulatorSettings::effectiveHandleOffset() + extra;
    for (int k = 0; k < 25; k++) {
        const double t = 15.0 * k * M_PI / 180.0;
        const float c = float(std::cos(t)) * r, s = float(std::sin(t)) * r;
        out[k].set(right.x * c + up.x * s, right.y * c + up.y * s, right.z * c + up.z * s);
    }
}

void drawScreenRing(float extra)
{
    if (!ManipulatorSettings::usePlanarHandles)
        return;
    GLint saved = 1;
    glGetIntegerv(GL_LINE_WIDTH, &saved);
    glLineWidth(2.0f);
    Point3D ring[25];
    // Computed ahead of glBegin, because GL does not allow its matrices to be read between glBegin
    // and glEnd.
    screenRingPoints(ViewMatrices::current(), extra, ring);
    glBegin(GL_LINE_LOOP);
    for (const Point3D& p : ring)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
    glLineWidth(float(saved));
}

Point3D subtractPoints(const Point3D& a, const Point3D& b) { return a - b; }
Point3D addPoints(const Point3D& a, const Point3D& b) { return a + b; }

Matrix4D pieceRotation(float degrees, float ax, float ay, float az)
{
    // Matrix4D turns clockwise seen from the axis tip; the pieces are laid out with the
    // counter-clockwise sense.
    Matrix4D m;
    m.setRotation(Point3D(ax, ay, az), -degrees);
    return m;
}

Matrix4D pieceTranslation(float x, float y, float z)
{
    Matrix4D m;
    m.setTranslation(Point3D(x, y, z));
    return m;
}

// Writes just the diagonal and leaves the other elements as a new Matrix4D has them.
Matrix4D pieceScale(float x, float y, float z)
{
    Matrix4D m;
    *m.at(0, 0) = x;
    *m.at(1, 1) = y;
    *m.at(2, 2) = z;
    return m;
}

bool dragPlaneHit(const Viewport* viewport, int x, int y, const Point3D& a, const Point3D& b, const Point3D& c,
                  Point3D& hit)
{
    if (!viewport || viewport->width <= 0 || viewport->height <= 0)
        return false;
    const Point3D nearPoint = viewport->unproject(x, y, 0.0f);
    const Point3D farPoint = viewport->unproject(x, y, 1.0f);
    Point3D found;
    if (!intersectLineWithPlane(nearPoint, farPoint, a, b, c, found))
        return false;
    const Point3D ray = farPoint - nearPoint;
    // Position of the hit along the ray, 0 at the near plane and 1 at the far one. For a ray 10
    // long with the hit 2.5 from its start this is 25 / 100 = 0.25. The negated test below also
    // refuses the NaN of a zero-length ray.
    const double along = double(Point3D::dot(found - nearPoint, ray)) / double(Point3D::dot(ray, ray));
    if (!(along >= 0.0 && along <= 1.0) || !std::isfinite(found.x) || !std::isfinite(found.y) ||
        !std::isfinite(found.z))
        return false;
    hit.set(found);
    return true;
}

// Takes +Z to +X or +Y. For Z the piece keeps its direction and just turns about itself, as does
// an axis number other than 0 or 1.
Matrix4D ontoAxis(int axis)
{
    if (axis == 0)
        return pieceRotation(90.0f, 0.0f, 1.0f, 0.0f);
    if (axis == 1)
        return pieceRotation(-90.0f, 1.0f, 0.0f, 0.0f);
    return pieceRotation(-90.0f, 0.0f, 0.0f, 1.0f);
}

// Built along +Z and turned by the transform, so the end point is given in piece space and not
// along the named axis.
HandlePiece axisLine(int axis, float length, int name, const float* colour)
{
    HandlePiece line = handlePiece(HandlePiece::Line, 0.0f, name, colour, ontoAxis(axis));
    line.to.set(0.0f, 0.0f, length);
    return line;
}

void drawHandleLabel(SceneManagers* managers, int x, int y, const GrowString& text)
{
    TarnApplicationWindow* window = StatusReporter::applicationWindow;
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (!window || !display)
        return;
    // Both matrices are saved because the screen projection replaces the view; they are popped in
    // their own modes below, ending in model-view mode.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    display->beginScreenProjection(true);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The label lies over the mesh it edits, often a light one: a one-pixel outline of the
    // opposite lightness keeps it readable over any colour.
    const float* c = Viewport::text_color;
    // Weighted brightness of the text colour. White gives 1.0 and a black outline; pure blue gives
    // 0.114 and a white one.
    const bool lightText = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] >= 0.5f;
    const float outline[3] = {lightText ? 0.0f : 1.0f, lightText ? 0.0f : 1.0f, lightText ? 0.0f : 1.0f};
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx != 0 || dy != 0)
                window->drawViewportText(x + dx, y + dy, text, outline);
    // Drawn after the eight shifted copies, so the text lies on top of its outline.
    window->drawViewportText(x, y, text, Viewport::text_color);
    // Depth test and lighting are switched on whatever they were before, so callers should expect
    // both enabled afterwards.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The screen projection set the viewport's rectangle; the view goes on in it.
    if (Viewport* vp = display->currentViewport()) {
        int x0, y0, x1, y1;
        vp->getPixelBounds(&x0, &y0, &x1, &y1);
        glViewport(x0, y0, x1 - x0, y1 - y0);
    }
}
