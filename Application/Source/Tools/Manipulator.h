#pragma once
// The tool that edits the selection through handles drawn at the manipulation frame. The
// handles are drawn in frame units scaled so that one unit covers manipSize pixels at the
// frame origin, twice: once stippled where scene geometry hides them, once plainly.
//
// Every manipulator describes its handles as a list of pieces (a solid, a line or the
// screen ring, placed in frame units, with its handle number). The same list draws the
// handles, draws them with GL names for selection mode, and finds the handle under the
// cursor on the CPU: a piece is hit when its window-space outline meets the pick square,
// and the first named piece in the list wins, as a GL selection pass would answer.

#include "Base/Matrix4D.h"
#include "Base/Point3D.h"
#include "Base/Projection.h"
#include "Tools/ManipulatorSettings.h"
#include "Tools/Tool.h"

#include <vector>

class ReferenceManipulator;
class ShapeAdjuster;
class Viewport;
struct SceneManagers;

// One drawn or pickable part of a manipulator, in frame units.
struct HandlePiece {
    enum Kind { Cube, CoarseSphere, FineSphere, Cone, Line, Ring };
    Kind kind = Cube;
    // Piece space to frame units (the piece's own turn, offset and squeeze).
    Matrix4D transform;
    // Cube: edge; spheres and cone: radius; ring: the radius beyond handleOffset.
    float size = 0.0f;
    // Cone: height.
    float height = 0.0f;
    // Line: its ends in piece space.
    Point3D from, to;
    // The handle number; -1 for a piece that carries no name.
    int name = -1;
    // Drawing colour (RGBA); unlit pieces take it as the plain colour.
    const float* colour = nullptr;
    bool unlit = false;
};

class Manipulator : public Tool, public ManipulatorSettings {
public:
    // The world length that manipSize pixels cover at the frame origin.
    float screenScale = 1.0f;
    bool useDisplayOrigin = false;
    Point3D displayOrigin;

    static SceneManagers* managers;
    // The marker drawn at the start of snapping drags; made by the tool manager.
    static ReferenceManipulator* referenceManip;
    static float planarHandleOffset;
    static float color_additionalManip[4];

    explicit Manipulator(ShapeAdjuster* frame);
    // For a manipulator that builds its own frame.
    Manipulator();
    ~Manipulator() override;

    // ---- Added operations
    virtual void setDragHandle(int handle);
    // In frame units, the frame already applied.
    virtual void drawHandles();
    // Applies the frame itself and draws the pickable pieces, each under its name.
    virtual void drawHandlesForPicking();
    // 0 translate, 1 scale, 2 rotate, 3 universal, 4 snapping; -1 for others.
    virtual int manipulatorKind();
    virtual bool isDragging();
    virtual void setFrameOrigin(const Point3D& origin);
    virtual int currentHandle();
    // The handle under window (x, y); -1 when none.
    virtual int pickHandle(int x, int y, Viewport* viewport);

    // ---- Tool operations
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool enterPressed() override;
    bool usesSnapTargets() override;
    void drawScreenOverlay() override;
    void draw() override;
    void grabFreeHandle() override;
    void setActiveHandle(int handle) override;
    void selectionChanged() override;
    bool isOverHandle() override;
    bool isPersistent() override;
    bool collectSnapPoints(GrowArray<Vertex*>& points) override;
    bool begin() override;
    void end() override;

    // ---- The frame
    // From the current GL matrices, or from the given ones.
    void computeScreenScale();
    void computeScreenScale(const ViewMatrices& view);
    // Multiplies the frame onto the current model-view matrix.
    void applyFrame();
    // Frame units to world: translation to the origin, uniform screenScale, the axes.
    Matrix4D frameMatrix() const;
    void setDisplayOrigin(const Point3D& origin);
    void clearDisplayOrigin();
    // The display origin when set, else the frame origin.
    Point3D drawnOrigin() const;

    // The pieces in drawing order (forPicking false) or in picking order (true).
    virtual void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking);
    // The first named piece hit by the pick square around (x, y), under the given
    // model-view (the view) and projection; -1 when none.
    int pickAmong(const std::vector<HandlePiece>& pieces, double x, double y, const ViewMatrices& view) const;

protected:
    // It shows its members' handles as current or not.
    friend class MultiManipulator;
    // The handle under the cursor, or made active by a command; -1 when none. (The
    // operation currentHandle answers it.)
    int currentHandleNumber = -1;
    // Whether the frame has anything to move.
    bool hasSelection() const;
    // A persistent manipulator shows no handles while the frame has nothing to move, and a
    // handle that is not drawn is never under the pointer.
    bool showsHandles();
    // The frame's axis by number (0 X, 1 Y, 2 Z).
    Point3D frameAxis(int index) const;
    void drawPieces(const std::vector<HandlePiece>& pieces, bool withNames);

    // A drag's move undo waits for its first event away from the set-up position, so that a
    // press without a drag records nothing (the press itself reaches the drag as an event at
    // the same point). Armed at the set-up; answers whether the event may move anything.
    void armDragUndo(int x, int y);
    bool recordUndoOnFirstMove(int x, int y, bool keepDisplacement);
    // One event of a handle drag: the armed drag's first event sets up (and moves nothing),
    // the first event that moves records the undo, every later one applies. Answers whether
    // the event was this drag's.
    template <class SetUp, class Apply>
    bool dragEvent(bool dragging, bool& startPending, int x, int y, bool keepDisplacement, SetUp setUp, Apply apply)
    {
        if (dragging && startPending) {
            if (setUp()) {
                startPending = false;
                armDragUndo(x, y);
            }
            return true;
        }
        if (!dragging)
            return false;
        if (!recordUndoOnFirstMove(x, y, keepDisplacement))
            return true;
        apply();
        needsRedraw = true;
        return true;
    }
    // The edit colour for the handle under the cursor (and, when editShows, for every handle
    // while the frame is in edit mode), else idle.
    const float* colourOf(bool active, const float* idle, bool editShows = true) const;

private:
    bool undoPending = false;
    int setUpX = 0, setUpY = 0;
};

class GrowString;
// A handle's text at a window position (beside the projected frame origin), drawn over the
// scene in the window's pixel projection; the viewport's own rectangle is restored after.
// Nothing without the main window or the display manager.
void drawHandleLabel(SceneManagers* managers, int x, int y, const GrowString& text);

// A piece of the kind, size and handle number (-1 for none), placed by transform.
HandlePiece handlePiece(HandlePiece::Kind kind, float size, int name, const float* colour,
                        const Matrix4D& transform = Matrix4D());
// Turns a piece built along +Z onto the axis (0 X by 90 degrees about Y, 1 Y by -90 about
// X, 2 Z by -90 about Z).
Matrix4D ontoAxis(int axis);
// The line from the origin to length along the axis (0 X, 1 Y, 2 Z).
HandlePiece axisLine(int axis, float length, int name, const float* colour);

// ---- Small solids of the handles, drawn from client arrays.
void resetHandleMaterial();
void drawGLSolidCube(float size);
template <int Slices, int Stacks>
void drawGLSolidSphere(float radius);
extern template void drawGLSolidSphere<4, 2>(float radius);
extern template void drawGLSolidSphere<9, 5>(float radius);
// A line loop in the screen plane through the frame origin, radius handleOffset + extra.
void drawScreenRing(float extra);

// The cached unit points and quad indices of a sphere instance (filled on first use).
template <int Slices, int Stacks>
struct SphereCache {
    static const float* points();
    static const unsigned short* indices();
};

// The ring's 25 points in frame units under the given matrices (the frame included in
// the model-view).
void screenRingPoints(const ViewMatrices& view, float extra, Point3D out[25]);

// Where the ray through window (x, y) meets the plane through a, b, c between the near and
// the far clipping plane; false when it misses there (a plane seen edge-on), hit untouched.
bool dragPlaneHit(const Viewport* viewport, int x, int y, const Point3D& a, const Point3D& b, const Point3D& c,
                  Point3D& hit);

Point3D subtractPoints(const Point3D& a, const Point3D& b);
Point3D addPoints(const Point3D& a, const Point3D& b);

// A piece's own transforms, in the turning sense of glRotate.
Matrix4D pieceRotation(float degrees, float ax, float ay, float az);
Matrix4D pieceTranslation(float x, float y, float z);
Matrix4D pieceScale(float x, float y, float z);
