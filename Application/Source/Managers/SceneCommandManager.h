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
class Point3D;
class Face;
class Shape;
class UndoCommand;
class UndoManager;
class Vertex;

class SceneCommandManager : public SceneManager {
public:
    // What Copy took of faces, edges or vertices, by value: a shape outside the scene with
    // copies of the positions, normals and corner UVs (and, for faces of displaced objects,
    // their displacement at every level), so that Paste never reads an element an edit has
    // recycled since. Owned; null when the copy holds no components.
    Shape* clipboardElements = nullptr;
    // What clipboardElements holds: 0 nothing, 1 faces, 2 edges, 3 vertices.
    int clipboardElementKind = 0;
    // Copied objects, by pointer: an object leaving the scene leaves this list
    // (forgetClipboardObject), so Paste only reads objects of the scene.
    GrowArray<Shape*> clipboardObjects;
    // Copied objects that left the scene since the copy; Paste says they were skipped.
    int clipboardObjectsLost = 0;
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
    // After every command: the texture proxies kept in step while a UV view is shown.
    void commandExecuted(int commandId, int commandType) override;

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
    // The clipboard emptied, storage released.
    void clearClipboard();
    // The object left the scene: it leaves the clipboard too.
    void forgetClipboardObject(Shape* object);

    // ==== Clipboard (Clipboard.cpp) ====
    // Copy (0): the selection of the current mode onto the clipboard; multi mode copies
    // nothing.
    void copySelection();
    // Paste (1): what was copied as new selected objects, one undo step.
    void paste();
    // Duplicate (62): copySelection, then paste.
    void duplicate();

    // ==== Edit commands ====
    // Each fetches its lists from the selection manager, refuses with a status line before
    // recording anything, records, changes and announces; a command over several shapes is
    // one undo step.
    // Crease (63) and Uncrease (64) the selected edges (EdgeCreases.cpp).
    void creaseEdges();
    void uncreaseEdges();
    // Unify Normals (75) and Spin Edge (143) (FaceOrientation.cpp, SpinEdges.cpp).
    void unifyNormals();
    void spinEdges();
    // Mirror Geometry (67), Triangulate (46), Fill Hole (245) (MeshRepairCommands.cpp).
    void mirrorGeometry();
    void triangulate();
    void fillHole();
    // Smooth (243) and Flatten (187): one move record (SmoothFlatten.cpp).
    void smoothSelection();
    void flattenSelection();
    // Merges the shapes after the first into the first; the caller has a group open.
    // Answers the first shape (CombineObjects.cpp).
    Shape* combineObjects(const GrowArray<Shape*>& shapes);
    // Combine Objects (70).
    void combineSelectedObjects();
    // Break (223): the UV layout in UV space, the geometry otherwise (BreakCommands.cpp).
    void breakSelection();
    void breakUVs();
    void breakGeometry();
    // Remake Subdivided Line (307) (BreakCommands.cpp).
    void remakeSubdividedLines();
    // Boolean Subtract (0), Combine (1), Intersect (2) of the two selected objects
    // (BooleanCommand.cpp).
    void booleanOperation(int kind);
    // Delete (10) (DeleteSelection.cpp).
    void deleteSelection();
    // The subdivision commands 100, 50, 47 and 88 (SubdivisionCommands.cpp).
    void toggleCurrentSubdivision();
    void unsubdivideObjects();
    void subdivideObjects();
    void clearHigherSubdivision();

    // ==== Topology commands ====
    // Split Loop (45) and Cut (178) (SplitLoop.cpp).
    void splitLoop(bool selectNewEdges);
    void cutSelection();
    // Reverse Normals (76) (FaceOrientation.cpp).
    void reverseNormals();
    // Merge (73) (MergeCommands.cpp).
    void merge();
    void mergeSelection();
    // Bridge (231) (BridgeCommands.cpp).
    void bridge();
    void bridgeShapes(const GrowArray<Shape*>& list);
    // Refine Control Mesh (48) (SubdivisionCommands.cpp).
    void refineControlMesh();

    // ==== UV edit commands (UVEditCommands.cpp, UVSeamMarking.cpp, UVPins.cpp) ====
    // Each acts on the texture proxies and records the sources' texture coordinates (pins:
    // the pins themselves), one undo step.
    // Merge (73) in UV space.
    void mergeUVs();
    // Move and Sew (285), Mirror UVs (286).
    void moveAndSewUVs();
    void mirrorUVs();
    // Mark UV Seams (268: false, true), Toggle (258: true, true), Unmark (269: false, false).
    void markUVSeams(bool toggle, bool value);
    // Nudge UVs Rotation - (292), + (291) and Flip UVs (294): about the axis through the
    // frame's origin; complement turns by 360 - degrees.
    void rotateUVs(const Point3D& axis, bool complement, float degrees);
    // Nudge UVs U + (287), V + (288), U - (289), V - (290).
    void nudgeUVs(bool alongV, bool positive);
    // Pin UV Vertices (257: false, true), Toggle (266: true, false), Unpin (267: false, false).
    void pinUVVertices(bool toggle, bool value);

    // ==== UV layout commands (UVLayoutCommands.cpp) ====
    // Scale UVs To Bounds (281), Unwrap UVs Using LSCM (249), Scale UVs Proportionally
    // (282), Arrange UVs In Bounds (280).
    void scaleUVsToBounds();
    void unwrapUVs();
    void scaleUVsProportionally();
    void arrangeUVsInBounds();

    // ==== Texture proxy upkeep (TextureProxyUpkeep.cpp) ====
    // Every plain shape gets a layout, layouts of shapes gone or met twice leave, changed
    // shapes' layouts are rebuilt. Unforced it does nothing while no UV view is shown.
    void updateTextureProxies(bool force);
    // The layouts among objects (as a scene file hands them over with their shapes) count
    // as built from their shapes as they stand, so the next forced run keeps them.
    static void adoptTextureProxies(const GrowArray<Shape*>& objects);

    // ==== Images from UV layouts (MapImageCommands.cpp) ====
    // Generate Normal Map (58), Generate Displacement Map (270), Export UVs To Image (295):
    // each asks for a file and says in the status line what it wrote or why not.
    void generateNormalMap();
    void generateDisplacementMap();
    void exportUVImage();

    // ==== Shape display commands (ShapeDisplayCommands.cpp) ====
    // On the selected objects, or every visible, unlocked object; no undo.
    // Show (82) and Hide (83) Wireframe, Show (89) and Hide (90) Normals.
    void setWireOverlay(bool on);
    void setShowNormals(bool on);
    // 80 wireframe, 219 smooth, 220 fast, 183 ghosted; any other id flat.
    void setShadingMode(int commandId);
    // Show (136) and Hide (137) Textures.
    void setShowTextures(bool on);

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
