#pragma once
// The manager that executes commands: it owns the two undo histories (the edit history,
// whose modification count alone decides whether the scene is modified, and the selection
// history of "Undo Selection" and "Redo Selection"), the clipboard lists, and the memory of
// the last repeatable command. Every part of the program records its undoable changes
// through addUndo. The dispatcher runs every command; the small commands below it runs
// itself.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Managers/SceneManager.h"

class Edge;
class Face;
class Shape;
class UndoCommand;
class UndoManager;
class Vertex;

class SceneCommandManager : public SceneManager {
public:
    // Filled by Copy, read by Paste. They point to scene elements and own nothing.
    GrowArray<Face*> clipboardFaces;
    GrowArray<Shape*> clipboardObjects;
    GrowArray<Edge*> clipboardEdges;
    GrowArray<Vertex*> clipboardVertices;
    // Every undoable change of the scene; owned.
    UndoManager* editHistory = nullptr;
    // Only selection records; owned.
    UndoManager* selectionHistory = nullptr;
    // The last repeatable command dispatched; 150 ("No Function") until the first, so an
    // early Repeat does nothing.
    int lastRepeatableCommand = 150;

    // ---- Settings of the edit and map commands, bound to their options.
    // Smooth: passes and how much volume each pass keeps (0 to 1).
    static int smoothIterations;
    static float smoothVolumePreserve;
    // Flatten: 0-2 the frame's X, Y, Z; 3-5 world X, Y, Z; 6 the selection's normal.
    static int flattenAxis;
    // Booleans take their two operands out of the scene.
    static bool deleteOriginalFromBoolean;
    // Generate Displacement Map: image size, rays cast and their length.
    static int displacementMapWidth;
    static int displacementMapHeight;
    static int displacementMapSamples;
    static float displacementMapRayLength;
    // Generate Normal Map: image size, 0 world or 1 tangent space, channel order (0 RGB
    // ... 5 BGR), channels inverted, rays cast, their length, and whether the subdivided
    // target is cast against too.
    static int normalMapWidth;
    static int normalMapHeight;
    static int normalMapCoords;
    static int normalMapSwap;
    static bool normalMapInvertRed;
    static bool normalMapInvertGreen;
    static bool normalMapInvertBlue;
    static int normalMapSamples;
    static float normalMapRayLength;
    static bool normalMapRaytrace;

    // Empty clipboard, two empty histories.
    SceneCommandManager();
    // Frees the clipboard lists' storage (never the elements) and both histories.
    ~SceneCommandManager() override;

    // ---- SceneManager overrides
    // Sends the bound command (type 1, at x, y) unless another manager took the press or
    // nothing is bound (a negative id); always answers handled.
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                    bool alreadyHandled) override;
    // Delete or Backspace that no tool took: command 10 ("Delete"), type 0.
    bool deletePressed() override;

    // The same as mousePress, for the command bound to a wheel step.
    bool mouseWheel(int x, int y, int wheelCode, int modifierCode, int boundCommand, bool alreadyHandled);

    // ---- Recording changes
    // Takes the record over; the first change of an unmodified scene refreshes the title.
    void addUndo(UndoCommand* record);
    // Before a move: records the points' current positions (and their symmetry partners'
    // with withPartners, every level's displacement with withDisplacement).
    void addMovePointsUndo(const GrowArray<Vertex*>& points, const GrowArray<Shape*>& shapes, bool withPartners,
                           bool withDisplacement);
    // Before a selection-changing command: the current selection onto the selection
    // history; never marks the scene modified.
    void recordSelectionUndo();

    // The two histories, for the dispatcher, the controller and the close sequence.
    UndoManager* editUndoManager() const { return editHistory; }
    UndoManager* selectionUndoManager() const { return selectionHistory; }
    // Whether the scene differs from its saved state (the edit history's count).
    bool isModified() const;

    // ---- History and clipboard
    // "Undo" and "Redo": offered to the tools first, then the edit history.
    void undo();
    void redo();
    // Both histories emptied and marked unmodified (a new or opened scene).
    void clearUndoHistory();
    // The four clipboard lists emptied, storage released.
    void clearClipboard();

    // ---- The dispatcher: runs one command and answers 1.
    int commandDispatch(int commandId, const char* text, int commandType, int x, int y);

    // ---- Small commands
    // Moves the selection by (dx, dy) pixels of the current viewport, y upwards.
    void nudgeSelection(int dx, int dy);
    // Saves the scene as "RenderScene." + the chosen format and, when the save succeeded,
    // runs the render program on it; a failed save is told and runs nothing. Defined
    // together with the scene saving it calls; the two halves around the save are the next
    // ones.
    void renderExternal();
    // Opens recent file number index (0 newest) when the list has it; nothing otherwise.
    void openRecentFile(int index);
    // "RenderScene." + the "File Format" chosen in the Render External options: a path
    // relative to the working folder.
    GrowString renderSceneFileName();
    // After a successful save: runs the Render Command with the saved path and the Command
    // Line Options, waits, and reports the outcome in the status line. True when the
    // program ran and exited with status 0.
    bool renderSavedScene(const GrowString& savedPath);
    // The light options' defaults onto every selected light, undoably.
    void applyLightDefaults();
    // Toggles instance mirroring of every selected object, undoably.
    void toggleInstanceMirror();
    // After an option of a primitive changed: replaces the just-created primitive by one
    // built with the new values (one undo step).
    void recreatePrimitive(int creationCommandId, int optionsCommandId);
};
