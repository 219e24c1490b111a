#pragma once
// The base of every interactive mode that takes over the viewport's mouse and keys. A tool
// never sees window events: the tool manager keeps the stack of active tools and offers
// them events in stack order until one answers that it handled the event, and calls the
// draw passes and notifications on all of them. Every operation has a default here, so a
// subclass overrides only what it needs; the defaults make an inert tool that handles
// nothing, draws nothing, allows mode changes and highlighting, and ends on Return.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class ShapeAdjuster;
class Vertex;
class Viewport;
struct SceneManagers;

class Tool {
public:
    // The manipulation frame the tool moves the selection through; null unless the tool
    // moves components, when it is the tool manager's single frame.
    ShapeAdjuster* shapeAdjuster = nullptr;
    // Set by the tool itself; the tool manager reads them and clears them in its passes.
    bool needsRedraw = false;
    bool sceneChanged = false;

    // Null until the tool manager's start-up, after every tool exists; no tool may use it
    // before then.
    static SceneManagers* managers;
    // Snapping tolerance in pixels.
    static int snap_screen_tolerance;
    // Colours of the point-adding tools (RGBA).
    static float color_appended_points[4];
    static float color_appended_line[4];
    static float color_appended_poly[4];

    Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;
    static void setManagers(SceneManagers* record);

    // ---- Virtual operations, in slot order. Coordinates are viewport pixels, y from the
    // bottom. A true "handled" answer stops the manager offering the event further.

    // Tools live for the whole run; nothing to free here.
    virtual ~Tool();
    virtual bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport);
    // With a button held.
    virtual bool mouseDrag(int x, int y, Viewport* viewport);
    // Without a button.
    virtual bool mouseMove(int x, int y, Viewport* viewport);
    // Also (-1, -1) after a command sent from a menu or window.
    virtual bool mouseRelease(int x, int y, Viewport* viewport);
    // phase: the command type the key would send if no tool took it (1 press,
    // 2 auto-repeat, 3 and 4 release).
    virtual bool keyEvent(int keyCode, int modifierCode, int phase, int boundCommand);
    // Backspace or Delete: undo the tool's last step.
    virtual bool stepBack();
    // Return: finish. The default ends every tool that is not persistent, and still
    // counts as not handled.
    virtual bool enterPressed();
    // One step inside the tool, before the global undo and redo.
    virtual bool undo();
    virtual bool redo();
    // For the status line, asked just before undo: what the tool's own undo takes now ("the
    // last point"), or null when it takes no step of its own.
    virtual const char* ownUndoStep();
    // For the status line: why an undo the tool took changed nothing.
    virtual const char* nothingOwnToUndo();
    // Offered before the command dispatcher's own handling; true consumes the command.
    virtual bool handleCommand(int commandId, int commandType);
    // After any command ran.
    virtual void commandExecuted(int commandId, int commandType);
    // While true the scene-changed pass leaves the colour-id buffer alone.
    virtual bool suspendsPickRefresh();
    // A tool that keeps a picture of its own in the colour-id buffer renders it again for the
    // current view (after an orbit, zoom, pan, view switch or resize).
    virtual void refreshPickBuffer();
    // Presses come to this tool before the selection manager and the other tools.
    virtual bool takesPressFirst();
    virtual bool allowsSelectionModeChange();
    // Hover highlighting and picking stay on.
    virtual bool allowsHighlight();
    // The current drag is snapped.
    virtual bool snapsWhileDragging();
    // With surface snapping the tool's snap points are snapped onto surfaces.
    virtual bool usesSnapTargets();
    // The snapping buffer is rebuilt with faces, as for surface snapping.
    virtual bool snapToVertices();
    // The snapping buffer is rebuilt with all components, as for component snapping.
    virtual bool snapToEdges();
    virtual void drawScreenOverlay();
    // In the 3D view.
    virtual void draw();
    // After the frame was shown.
    virtual void drawAfterSwap();
    // Take the free (screen-plane) handle.
    virtual void grabFreeHandle();
    virtual void setActiveHandle(int handle);
    // The selection or the manipulation frame changed.
    virtual void selectionChanged();
    virtual bool isOverHandle();
    virtual void clearNeedsRedraw();
    virtual void clearSceneChanged();
    // A transform manipulator that stays on the stack while other tools come and go.
    virtual bool isPersistent();
    // Not routed: the viewport's wheel runs its binding's command instead.
    virtual bool mouseWheel(int steps);
    // The direction the current drag's snapping is held to; zero when the drag is free.
    virtual Point3D snapPosition();
    // Fills the list with the tool's snap points; false leaves it untouched.
    virtual bool collectSnapPoints(GrowArray<Vertex*>& points);
    // The key of a press-and-hold value command was released.
    virtual void holdKeyReleased();
    // false refuses the start (usually after showing a message).
    virtual bool begin();
    // The tool leaves the stack.
    virtual void end();
};

// An inert tool for the stack: every override behaves as the default.
class TestTool : public Tool {
public:
    TestTool();
    ~TestTool() override;
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    void drawScreenOverlay() override;
    void draw() override;
    bool begin() override;
};
