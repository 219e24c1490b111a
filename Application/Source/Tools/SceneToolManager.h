#pragma once
// The manager of every tool and manipulator: it keeps the tool stack, routes viewport
// events, keys and commands to it, aggregates the tools' answers and flags, hands every
// selection change to the single manipulation frame and the tools, and runs the tools'
// draw passes. Everything runs on the GUI thread.
//
// Tools change the stack from inside the calls the manager routes to them (the default
// Return ends the tools; an end may announce the selection, which reaches every tool), so
// every walk over the stack re-reads its bounds at each step, and the operations that end
// tools remove the very tool they ended.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/SceneManager.h"

#include <functional>

class AppendEdgesTool;
class AppendPolygonTool;
class BevelManipulator;
class DisplacementTool;
class Edge;
class Face;
class Geometry;
class InnerShape;
class InsetManipulator;
class LocalRotateManipulator;
class Manipulator;
class MergeTool;
class MultiManipulator;
class NormalMoveManipulator;
class NormalScaleManipulator;
class OrientManipulator;
class RotateManipulator;
class ScaleManipulator;
class SelectionBuffer;
class Shape;
class ShapeAdjuster;
class ShellManipulator;
class SlideManipulator;
class SnappingManipulator;
class SplitTool;
class SurfaceTool;
class TestTool;
class Tool;
class TopologyBrush;
class TranslateManipulator;
class UniversalManipulator;
class Vertex;
class Viewport;

class SceneToolManager : public SceneManager {
public:
    // The active tools, in routing order.
    GrowArray<Tool*> toolStack;
    // What the last undoInTool took, for the status line: the tools' own step (null when
    // none, and a tool may take one and still leave the edit history to step), and why a
    // tool that took the undo changed nothing (null when it did change something).
    const char* undoneToolStep = nullptr;
    const char* toolUndoRefusal = nullptr;
    // Set while a tweak drag of a temporary selection runs: drawManipulators draws nothing.
    bool hideManipulators = false;
    // Written by the viewport's tablet handling; sculpting reads it.
    float penPressure = 0.0f;
    // The manipulation frame, owned; every tool that moves components is built with it.
    ShapeAdjuster* shapeAdjuster = nullptr;
    // Colour-id buffer for snapping, owned.
    SelectionBuffer* snapBuffer = nullptr;
    // The persistent manipulator an emptied stack gets back; set by rememberPersistent.
    Tool* returnManipulator = nullptr;
    // The tools and manipulators, built once and never deleted. A slot stays null until
    // its class exists.
    TestTool* testTool = nullptr;
    DisplacementTool* displacementTool = nullptr;
    AppendPolygonTool* appendPolygonTool = nullptr;
    AppendEdgesTool* appendEdgesTool = nullptr;
    SurfaceTool* surfaceTool = nullptr;
    SplitTool* splitTool = nullptr;
    MergeTool* mergeTool = nullptr;
    TopologyBrush* topologyBrush = nullptr;
    TranslateManipulator* translateManipulator = nullptr;
    // A second translate manipulator that draws and picks nothing.
    TranslateManipulator* noManipulator = nullptr;
    RotateManipulator* rotateManipulator = nullptr;
    SnappingManipulator* snappingManipulator = nullptr;
    ScaleManipulator* scaleManipulator = nullptr;
    UniversalManipulator* universalManipulator = nullptr;
    // The orient manipulator's slot; its name differs from the operation that orients the
    // frame (orientManipulator (kind)), which C++ cannot give the same name.
    OrientManipulator* orientManipulatorTool = nullptr;
    MultiManipulator* multiManipulator = nullptr;
    BevelManipulator* bevelManipulator = nullptr;
    SlideManipulator* slideManipulator = nullptr;
    InsetManipulator* insetManipulator = nullptr;
    NormalScaleManipulator* normalScaleManipulator = nullptr;
    NormalMoveManipulator* normalMoveManipulator = nullptr;
    ShellManipulator* shellManipulator = nullptr;
    LocalRotateManipulator* localRotateManipulator = nullptr;
    // Translate, none, scale, rotate, snapping, universal.
    GrowArray<Manipulator*> persistentManipulators;
    // The persistent manipulator on the stack: 0 translate, 1 scale, 2 rotate,
    // 3 universal, 4 snapping, 5 none (also when none of them is on the stack).
    int manipulatorKind = 5;
    // What snapping last snapped to, and its mesh; null when nothing.
    Geometry* snapHighlightElement = nullptr;
    InnerShape* snapHighlightMesh = nullptr;
    // Faces that move with the selection and are never snap targets.
    GrowArray<Face*> snapExcludedFaces;
    // Consecutive edge snaps of snapRotationToEdge; a held edge snap flips the axis every
    // 15 of them.
    int edgeRotationSnapCount = 0;

    // Persistent manipulators are drawn and their handles found under the cursor.
    static bool showingManips;
    // 0 none, 1 grid, 2 component, 3 surface.
    static int snappingStyle;
    // The value operations' default amounts.
    static float defaultBevelAmount;
    static float defaultExtrudeAmount;
    static bool extrudeFacesStayTogether;
    static float defaultInsetAmount;
    static float defaultLocalMoveAmount;
    static float defaultLocalScaleAmount;
    static float defaultShellAmount;
    static float defaultSlideAmount;

    SceneToolManager();
    // Frees the list buffers and the sculpting tool with its brushes: the other tools, the
    // frame and the snapping buffer live until the process ends.
    ~SceneToolManager() override;

    void startUp() override;
    void shutDown() override;
    void storePreferences() override;
    void loadPreferences() override;

    // ---- Flags: the manager's own, or any tool's; a tool's true flag sticks here until
    // the clear, even after the tool left the stack.
    bool needsRedraw() override;
    bool sceneChanged() override;
    void clearNeedsRedraw() override;
    void clearSceneChanged() override;

    // ---- Events (the viewport passed on is the display manager's current one).
    // Before the command manager: the tools that take presses first.
    bool mousePressFirst(int x, int y, int buttonCode, int modifierCode, int boundCommand, bool alreadyHandled);
    // Modifier code 8 (Tab held) reaches no tool.
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                    bool alreadyHandled) override;
    bool mouseDrag(int x, int y) override;
    bool mouseMove(int x, int y) override;
    // Clears the snap highlight first.
    bool mouseRelease(int x, int y) override;
    bool enterPressed() override;
    // Always false, after ending the tools that are not persistent.
    bool escapePressed() override;
    // Backspace or Delete: the tools' step back.
    bool deletePressed() override;
    bool keyEvent(int keyCode, int modifierCode, int phase, int boundCommand);

    // ---- Commands
    bool handleCommand(int commandId, int commandType);
    // Type 0 (menu or window) first releases any drag in progress.
    void commandExecuted(int commandId, int commandType) override;
    // Also fills undoneToolStep and toolUndoRefusal.
    bool undoInTool();
    bool redoInTool();
    void holdKeyReleased();
    void grabFreeHandle();
    void setActiveHandle(int handle);

    // ---- Queries
    bool suspendsPickRefresh();
    // Some tool allows it; an empty stack does not.
    bool allowsSelectionModeChange();
    // 2 while the frame is in edit mode; else 0 when some tool refuses, else 1.
    int allowsHighlight();
    bool isOverHandle();
    // The tools that keep their own picture in the colour-id buffer render it again.
    void refreshToolPictures();
    // The snapping picture is rendered again when the view changed since it was drawn.
    void renderSnapPictureForView();
    // With null: whether a tool that is not persistent is on the stack.
    bool isToolActive(Tool* tool);
    void setAllowReposition(bool allow);
    bool allowsReposition() const;

    // ---- Selection hand-off: the frame call, then every tool's selectionChanged.
    void objectSelectionChanged(const GrowArray<Shape*>& objects, const GrowArray<Vertex*>& points,
                                const GrowArray<Shape*>& ignored, bool reposition);
    void faceSelectionChanged(const GrowArray<Face*>& faces, const GrowArray<Vertex*>& vertices,
                              const GrowArray<Shape*>& shapes, bool reposition);
    void edgeSelectionChanged(const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices,
                              const GrowArray<Shape*>& shapes, bool reposition);
    void vertexSelectionChanged(const GrowArray<Vertex*>& vertices, const GrowArray<Vertex*>& ignored,
                                const GrowArray<Shape*>& shapes, bool reposition);
    void addSoftSelectedPoints(const GrowArray<Vertex*>& points);

    // ---- Draw passes
    void drawScreenOverlay() override;
    // The snap highlight, then the tools that are not persistent.
    void drawSceneOverlay() override;
    // The persistent tools, while showingManips is on and hideManipulators off.
    void drawManipulators() override;
    void drawAfterSwap() override;

    // ---- The stack
    // Ends every tool and empties the stack.
    void clearStack();
    // The first persistent tool on the stack becomes returnManipulator.
    void rememberPersistent();
    void updateManipulatorKind();
    // Ends and removes every tool that is not persistent, puts returnManipulator back on
    // an emptied stack, clears the snap highlight and announces the selection.
    void endActiveTools();

    // ---- Activation (ToolActivation.cpp)
    // The inert tool replaces the stack; returnManipulator stays.
    void startTestTool();
    // Ends the sculpting tool when it is on the stack; otherwise it replaces the stack.
    void toggleDisplacementTool();
    // The split tool (Cut) and the merge tool (Merge) replace the stack.
    void startSplitTool();
    void startMergeTool();
    // The surface tool replaces the stack.
    void startSurfaceTool();
    // The topology brush replaces the stack only when its begin accepts; the remembered
    // manipulator stays.
    void startTopologyBrush();
    // The point-adding tools replace the stack.
    void startEdgeTool();
    void startPolygonTool();
    // In vertex mode with at least three (two) selected vertices: one polygon (a chain of
    // edges) on each editable shape through its own selected vertices, one undo group.
    // Otherwise the interactive tool starts.
    void appendPolygon();
    void appendEdges();
    // Their common steps.
    void appendThroughSelection(bool polygon);
    // Switches the persistent manipulator (0 translate, 1 scale, 2 rotate, 3 universal,
    // 4 snapping, 5 none); a tool that is not persistent stays, ahead of the new one.
    void selectManipulator(int kind);
    // The stack becomes the remembered manipulator alone; manipulatorKind stays.
    void resetToDefaultManipulator();
    // The start steps the value operations share; each named start passes its own
    // manipulator and default. All answer whether the tool's begin accepted.
    //
    // Stack replaced by tool, begin called afterwards (its answer unused).
    void replaceStackWith(Tool* tool);
    // Orient, local scale, local move, inset: begin on the old stack, the URinitTool marker,
    // the tool alone on the stack; then, with a default (null for orient) that is not 0,
    // the move undo and the default applied.
    bool startWithUndoMarker(Tool* manipulator, const float* defaultAmount);
    // Shell and bevel, whose begin pushes the marker: the default applied even at 0,
    // without a move undo.
    bool startWithOwnMarker(Tool* manipulator, float defaultAmount);
    // Slide: the marker after the push; the default (when asked for and not 0) with its
    // move undo. accepted runs right after an accepting begin (the slide's split flag).
    bool startWithMarkerAfterPush(Tool* manipulator, float defaultAmount, bool applyDefault,
                                  const std::function<void()>& accepted = {});
    // Local rotate: a highlighted element standing in for the selection becomes the frame's
    // selection, then the tool replaces the stack (begin after, no marker).
    void startOnHighlightedTarget(Tool* manipulator);
    // The named value starts on those steps.
    void startLocalScale();
    void startLocalMove();
    void startInset();
    void startLocalRotate();
    void startBevel();
    void startShell();
    void startOrient();
    // splitLoop: the slide of a loop just split, let go of (deselected) when it ends.
    // applyDefault: the default slide amount is applied at once.
    void startSlide(bool splitLoop, bool applyDefault);
    // Extrudes the target faces (one undo group, started by a marker) or else the target
    // edges (one group, the new edges selected); with neither, a message. The tools end.
    void extrude();
    // Change commands of the option groups: the running operation takes the amount.
    void applyBevelAmount(float amount);
    void applyExtrudeAmount(float amount);
    void applyLocalMoveAmount(float amount);
    void applyInsetAmount(float amount);
    void applyLocalScaleAmount(float amount);
    void applyShellAmount(float amount);
    void applySlideAmount(float amount);

    // ---- Snapping (Snapping.cpp). What moves is the frame origin; the moving points follow.
    // Rebuilds the snapping buffer for the style or the tool that asks for one.
    void handleSceneChange() override;
    // After tool handled a press or a drag at (x, y).
    void applySnapping(Tool* tool, int x, int y);
    // Onto the vertex, edge midpoint or face centre near (x, y); along direction only
    // when it is not zero.
    void snapToComponent(int x, int y, const Point3D& direction);
    // Onto the planes of the current view's grid within Tool::snap_screen_tolerance pixels.
    void snapToGrid(const Point3D& direction);
    void snapPointsToSurface(const GrowArray<Vertex*>& points);
    // Onto the plane of the face under the point's pixel, along the view ray.
    void snapPointToSurface(Vertex* point);
    void snapToolPointsToSurface(Tool* tool);
    void snapToSurfaceUnderCursor(int x, int y);
    // Turns the frame so that the handle's axis (0 X, 1 Y, 2 Z) points toward the
    // component near (x, y).
    void snapRotationToEdge(int x, int y, int handle);

    // ---- The sculpt brushes in their preference group (BrushSettings.cpp)
    // Rewrites the group from the sculpting tool's brush list (one brush at least).
    void storeBrushes();
    // Reads the group's brushes into the list; replace deletes the old ones first.
    void loadBrushes(bool replace);

    // ---- Frame and numeric operations (FrameOperations.cpp). Copies of the frame.
    Point3D frameOrigin() const;
    Point3D frameXAxis() const;
    Point3D frameYAxis() const;
    Point3D frameZAxis() const;
    // Where the view turns, pans and zooms about.
    Point3D navigationCenter() const;
    // 0 standard, 1 world, 2 object, 3 normal, 4 off.
    int autoOrientMode() const;
    // Stored only: the frame follows it at the next selection change.
    void setAutoOrientMode(int mode);
    // Orients the frame now: 0 standard, 1 world, 2 object, 3 normal; the mode stays.
    void orientManipulator(int kind);
    // Turns the selection with the frame until the frame lies on the world axes (one undo
    // group).
    void orientSelectionToWorld();
    // The degrees about Z, then Y, then X that bring the frame onto the world axes; an
    // undefined angle is 0.
    static void frameAnglesToWorld(const Point3D& xAxis, const Point3D& yAxis, const Point3D& zAxis, float* a1,
                                   float* a2, float* a3);
    // The selected (or edited) objects take the frame as pivot and axes.
    void setObjectAxis();
    // Their pivots to their boxes' middles, axes to the world's; the frame follows.
    void recenterObjectAxis();
    // Before an edit of the numerical window or a drag: the direction and moving points
    // recorded as one undo group; the frame's start state captured.
    void pushMovePointsUndo(bool recordLinked, bool keepDisplacement);
    float selectionSize(const Point3D& axis);
    // Answers the size reached.
    float setSelectionSize(const Point3D& centre, const Point3D& axis, float size);
    void scaleSelection(const Point3D& centre, const Point3D& axis, float factor);
    void rotateSelection(const Point3D& axis, float degrees);
    // local: the position is given along the frame's axes from its start.
    void moveSelectionTo(const Point3D& position, bool local);
    float selectionAngle();
    void setSelectionAngle(float degrees);
    float selectionDistance();
    void setSelectionDistance(float distance);

private:
    // The routed walks: tools may change the stack while answering, so the bounds are read
    // again at every step. The first asks until a tool answers true.
    template <class Ask>
    bool firstToolAnswers(Ask ask)
    {
        for (int i = 0; i < toolStack.count; i++)
            if (ask(toolStack[i]))
                return true;
        return false;
    }
    template <class Act>
    void eachTool(Act act)
    {
        for (int i = 0; i < toolStack.count; i++)
            act(toolStack[i]);
    }
    // Tools whose end is running: a nested walk leaves them to the walk that ends them,
    // so that no tool is ended twice.
    GrowArray<Tool*> endingTools;
    // Set while a manipulator that has begun ends the tools before it: their ends announce
    // the selection, which must not hand the frame the selection in place of what the
    // manipulator's start gave it.
    bool startingManipulator = false;
    // clearStack with the announcements of the ending tools held back (see above).
    void clearStackForStartedManipulator();

    Viewport* currentViewport() const;
    // Whether a stack entry is the object in a typed slot (null slots match nothing), and
    // whether such an entry is on the stack.
    static bool isSlot(const Tool* tool, const void* slot);
    bool slotOnStack(const void* slot) const;
    // The frame's points recorded for undo (ShapeAdjuster::pointsToRecord: with every point
    // live unwrapping may move; linked elements, no displacement).
    void recordMoveUndo();
    // The default applied after its move undo, unless it is 0 or not a number.
    void applyDefaultWithUndo(float amount);
    // The amount applied when it is a number and the slot's tool is on the stack (a slot
    // not filled yet holds none); a redraw either way.
    void applyWhileOnStack(const void* slot, float amount);
    // Component snapping's lookup, after clearing the snap highlight: the element near
    // (x, y) unless none or excluded; the picked mesh's vertices marked 0, the moving
    // points 1.
    bool pickSnapTarget(int x, int y, Geometry** element, InnerShape** mesh);
    // The view ray at pixel (px, py) meets the plane of the face's first three corners.
    bool rayHitOnFacePlane(Viewport* viewport, int px, int py, Geometry* face, Point3D& hit) const;
    // Ends tool (unless its end is already running) and takes it off the stack, wherever
    // the end left it.
    void endAndRemove(Tool* tool);
    void notifyToolsOfSelection();
};
