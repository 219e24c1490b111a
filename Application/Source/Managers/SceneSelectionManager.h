#pragma once
// The selection: what is selected, in which selection mode and in which order, the
// element under the pointer (the highlight) and the target queries built on it.
//
// The selected bits of objects, faces, edges and vertices are the truth; the lists here
// are caches of it that also remember the order of selection. Whoever changes bits ends
// with notifySelectionChanged, which rebuilds the lists from the bits. A list entry is
// never read through once an edit may have recycled it: the rebuild and the clearing
// steps reach elements only through the scene's own shapes.

#include "Base/FalloffCurve.h"
#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/SceneManager.h"
#include "Managers/SelectionPicker.h"

#include <cstdint>
#include <vector>

class Edge;
class Face;
class Geometry;
class InnerShape;
class Material;
class Shape;
class TextureProxy;
class Vertex;

// The selection of one editing space as it was when the space was left: the lists, the
// mode and the manipulation frame. The lists are addresses only: an edit since may have
// recycled their elements, so they are never read through, only matched against the live
// elements by the rebuild (they give it the selection order back).
struct SavedSelection {
    int key = 0;
    GrowArray<Vertex*> vertices;
    GrowArray<Edge*> edges;
    GrowArray<Face*> faces;
    GrowArray<Shape*> objects;
    GrowArray<Shape*> editable;
    int mode = 4;
    Point3D origin;
    Point3D xAxis, yAxis, zAxis;
};

class SceneSelectionManager : public SceneManager {
public:
    // Object mode: the selected objects in selection order. Component modes: the active
    // objects (every object of the current space with its selected bit set).
    GrowArray<Shape*> selectedObjects;
    // Object mode: the same as selectedObjects. Component modes: the active objects that
    // hold a selected component of the mode.
    GrowArray<Shape*> editableShapes;
    GrowArray<Face*> selectedFaces;
    GrowArray<Edge*> selectedEdges;
    // Vertex mode: the selected vertices in order. Other modes: the vertices of the
    // selection, each once, weight 1. Only the hard selection: the vertices soft selection
    // weighs are in softSelectedVertices, so no command that adds, removes, copies or groups
    // elements takes them.
    GrowArray<Vertex*> selectedVertices;
    // The vertices soft selection weighed at the last announcement and that are not in
    // selectedVertices; cleared by every list rebuild, never read after an edit.
    GrowArray<Vertex*> softSelectedVertices;
    bool highlightEnabled = true;
    // The element under the pointer and the object that owns it; at most one element set.
    Shape* highlightShape = nullptr;
    Face* highlightFace = nullptr;
    Edge* highlightEdge = nullptr;
    Vertex* highlightVertex = nullptr;
    Geometry* pressPickedElement = nullptr;
    Geometry* lastHoveredElement = nullptr;
    FalloffCurve softSelectionCurve;
    // 0 vertex, 1 edge, 2 face, 3 multi, 4 object.
    int selectionMode = 4;
    int dragOperation = 0;
    // 0 area, 1 paint, 2 lasso.
    int dragSelectionStyle = 1;
    int previousDragSelectionStyle = 0;
    bool tweaking = false;
    // The last setSelectionMode asked for multi mode.
    bool multiModeRequested = false;
    bool softSelectionEnabled = false;
    int dragX = 0, dragY = 0, pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
    GrowArray<Geometry*> pressPicked;
    GrowArray<int> lassoPoints;
    bool selectThrough = false;
    // Set while the two editing spaces are brought in step.
    bool syncInProgress = false;
    // Where the mouse selection picks: this one when set (not owned), else the display
    // manager's picks.
    SelectionPicker* picker = nullptr;
    // The objects soft selection has written weights into since it was switched on; reached
    // only by address against the scene's objects, never read through.
    GrowArray<Shape*> softWeightedShapes;
    // The shape and its change count when setHighlight last set the highlight.
    const Shape* highlightStampShape = nullptr;
    int highlightStampCount = 0;
    // Scratch of computeSoftSelection: one distance per vertex of the shape being weighed.
    std::vector<float> softDistances;
    // One record per editing space that has been left (SpaceSelection.cpp).
    std::vector<SavedSelection> savedSelections;

    // Settings bound to the preferences.
    static int highlightRadius;
    static bool showHighlighting;
    static float color_selection_box[4];
    static bool selectFullyEnclosed;
    static int specialSelectType;
    static int specialSelectAmount;

    SceneSelectionManager() = default;
    // Frees the list buffers only.
    ~SceneSelectionManager() override;

    // Every run starts with soft selection off.
    void startUp() override;
    // The highlight pass (SceneSelectionHighlight.cpp).
    void drawSceneOverlay() override;

    bool hasSelectedVertices() const { return selectedVertices.count > 0; }
    // The object manager's space: 0 model, 1 UV.
    int currentSpace() const;

    // The mode in force afterwards. A change drops the component selection and keeps the
    // objects; with no object selected every visible, unlocked object becomes active.
    int setSelectionMode(int mode);
    // Rebuilds the lists from the bits and hands the selection on; reposition is passed on.
    void notifySelectionChanged(bool reposition);
    // Clears the component selection and, in object mode, the selected objects.
    void deselectAll();
    // Clears the selected bit of every component of the current space's objects and
    // empties the three component lists (and, outside object mode, editableShapes).
    void clearComponentSelection();
    void rebuildSelectionLists();
    void refreshSelectionLists();
    // The vertices a manipulation moves, each once, weight 1.
    void collectSelectionVertices();
    // Asking for the current style goes back to the previous one.
    void setDragSelectionStyle(int style);
    // Group type to selection mode: 0 -> 0, 1 -> 1, 2 -> 2, 3 -> 4, else -1.
    static int selectionModeForGroupType(int type);

    // ==== Highlight and targets (SceneSelectionHighlight.cpp) ====
    // List results are new lists owned by the caller.

    void clearHighlight();
    // Highlights the element of shape (a vertex, edge or face; null clears), remembering the
    // shape's change count: once the shape changes (its edges rebuilt, elements recycled)
    // dropStaleHighlight lets the highlight go.
    void setHighlight(Shape* shape, Geometry* element);
    // The one rule for a highlight that may name elements an edit has recycled: it goes when
    // its shape changed since it was set. Run after every command and before the highlight
    // is drawn; the next pointer motion finds the element again.
    void dropStaleHighlight();
    // After every command: dropStaleHighlight.
    void commandExecuted(int commandId, int commandType) override;
    // The highlighted vertex, else edge, else face; null when none.
    Geometry* highlightedComponent() const;
    // Only while highlightEnabled and something is highlighted: the component and its
    // shape; otherwise the outputs are left as they were.
    void highlightedComponentAndShape(Geometry** element, Shape** shape) const;
    // The highlighted shape when it is a plain shape (kind 1); null otherwise.
    Shape* highlightedShape() const;
    // The highlighted element that stands in for an empty selection of the mode's kind.
    Geometry* highlightedTarget() const;
    // withElementVertices: a highlighted edge or face, or the selection outside vertex
    // mode, gives its vertices.
    GrowArray<Vertex*> targetVertices(bool withElementVertices) const;
    GrowArray<Edge*> targetEdges() const;
    GrowArray<Face*> targetFaces() const;
    GrowArray<Shape*> targetShapes() const;
    // targetShapes, else the selected objects, else every visible, unlocked object.
    GrowArray<Shape*> targetShapesOrAll() const;
    // Object mode: the selected objects' mean pivot. Other modes: the centre of the
    // selected vertices' box. The origin when there is nothing.
    Point3D selectionCenter() const;
    // The average normal of the target faces, else of one target edge, else of the
    // selected vertices; (0, 1, 0) when that is shorter than 0.9.
    Point3D selectionNormal() const;

    // Neither hidden nor locked (an object by its mode word, anything else by its second
    // flag byte).
    static bool isSelectable(const Geometry* g);
    // Sets the selected bit of a selectable element; announces nothing.
    static void selectIfFree(Geometry* g);

    // ==== Mouse selection (MouseSelection.cpp) ====
    // Selecting by mouse is done by the bound commands (selectAtPoint, tweak); the press
    // only records its point, drags continue in the drag style, the release applies an
    // area or lasso. Nothing happens unless the tool manager's allowsHighlight is 1.

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                    bool alreadyHandled) override;
    bool mouseDrag(int x, int y) override;
    bool mouseMove(int x, int y) override;
    bool mouseRelease(int x, int y) override;
    // The rectangle or the lasso of an area or lasso drag, in window pixels.
    void drawScreenOverlay() override;
    // The hover pick within highlightRadius.
    void updateHighlight(int x, int y);
    // list comes in empty; gets elements with their shapes (a shape may repeat).
    void pickForSelection(int x0, int y0, int x1, int y1, bool through, GrowArray<Geometry*>& list);
    // The four operations on a pick list; each announces the change.
    void applyNewSelection(const GrowArray<Geometry*>& list);
    void applyAddSelection(const GrowArray<Geometry*>& list);
    void applySubtractSelection(const GrowArray<Geometry*>& list);
    void applyComplementSelection(const GrowArray<Geometry*>& list);
    void pickNewSelection(int x0, int y0, int x1, int y1, bool through);
    void pickAddSelection(int x0, int y0, int x1, int y1, bool through);
    void pickSubtractSelection(int x0, int y0, int x1, int y1, bool through);
    // The operation a complement stroke continues with: 3 when the first picked entry was
    // selected, else 2. Multi mode with nothing selected applies new instead.
    int pickComplementSelection(int x0, int y0, int x1, int y1, bool through);
    // operation 1 new, 2 add, 3 subtract, 4 complement.
    void selectAtPoint(int x, int y, int operation, bool through);
    void tweak(int x, int y);
    // One pixel of the colour-id buffer; answers the id, 0 for nothing.
    int pickAt(int x, int y, Geometry** element, InnerShape** shape);
    // The element at the pixel (the object itself in an object buffer), or null.
    Geometry* shapeAt(int x, int y);

    // ==== Region selection on release (RegionSelection.cpp) ====
    // The area (lasso false) or lasso just released, with operation 1-4.
    void selectInDragRegion(int operation, bool lasso);

    // ==== Selection commands (SelectionCommands.cpp) ====
    void selectAll();
    void deselectInactive();
    void invertSelection();
    // target 0 vertices, 1 edges, 2 faces.
    void convertSelection(int target);
    void expandSelection();
    void growSelection();
    void shrinkSelection();
    void groupSelection();
    void selectAffectedGroups();
    void selectNextGroup();
    // Drops, from every group of the scene, the members and shapes that are no longer live
    // elements of the scene's objects; members are matched by address, never read.
    void dropDeadGroupMembers();

    // ==== Loop, ring and path selection (PathSelection.cpp) ====
    void selectLoop();
    void selectRing();
    void selectPath();
    // The shortest path from the second-to-last entry to the last, in their one object.
    void vertexPath(const GrowArray<Vertex*>& list);
    void edgePath(const GrowArray<Edge*>& list);
    void facePath(const GrowArray<Face*>& list);
    // One breadth-first pass of facePath. Face marks: -1 unreached, -2 the goal, otherwise
    // the reached face's entry in predecessors (the face it was reached from). Appends the
    // faces reached to next; answers 1 when the goal was reached, 0 when some face was,
    // -1 when none was.
    static int expandFacePathFront(const GrowArray<Face*>& front, GrowArray<Face*>& next,
                                   GrowArray<Face*>& predecessors);

    // ==== Soft selection (SoftSelection.cpp) ====

    // The falloff curve's control points from "Falloff" of group 161.
    void updateSoftSelectionCurve();
    // Weighs the vertices around selectedVertices (the seeds) in every editable shape, lists
    // the weighted ones in softSelectedVertices and hands them to the tool manager.
    void computeSoftSelection();
    // Lists in softSelectedVertices the listed vertices not in selectedVertices (their
    // selected bits stay clear) and hands the whole list to the tool manager.
    void appendSoftSelection(const GrowArray<Vertex*>& weighted);
    // Command 274: "Radius" from the distance between two selected or highlighted elements.
    void assignSoftSelectionRadius();
    // Commands 224 to 227: each does nothing while soft selection is off.
    void softSelectionFalloffUp();
    void softSelectionFalloffDown();
    void softSelectionRadiusUp();
    void softSelectionRadiusDown();
    // Command 100052: takes "Enabled" and the other items of group 161 and announces.
    void applySoftSelectionOptions();
    // Command 160: inverts "Enabled" and sends 100052.
    void toggleSoftSelection();
    // The weights as coloured points (the second half of the scene overlay).
    void drawSoftSelection();

    // The distance at w of a source seen at distances ds from s and dg from g, unfolded
    // into the plane of the triangle s, g, w (sides e = |s - g|, a = |s - w|, o = |g - w|);
    // min(a + ds, o + dg) where no such unfolding exists. Finite for finite input.
    static float unfoldedDistance(float e, float a, float ds, float o, float dg);
    // Euclidean distance, summed in double.
    static float pointDistance(const Point3D& p, const Point3D& q);

    // ==== Model-space and UV-space selection (SpaceSelection.cpp) ====
    // The queries answer new lists owned by the caller. "Proxies" are every texture proxy
    // of the scene, hidden and locked ones included; an active proxy is one whose source
    // has its selected bit set. Stamped lookups answer in proxy and element order.

    // Copies the lists, the mode and the frame into the record of that space.
    void saveSelection(int key);
    // Puts the record's lists, mode and frame back and announces; nothing without a record.
    void restoreSelection(int key);
    // The other space's selected bits made to match this space's (only with proxies).
    void syncSelectionWithOtherSpace();
    // After the proxies were rebuilt: their bits from their sources, then an announcement.
    void copySelectionToProxies();
    GrowArray<Shape*> selectedUVObjects() const;
    GrowArray<Shape*> editableUVShapes() const;
    GrowArray<Edge*> selectedUVEdges() const;
    GrowArray<Face*> selectedUVFaces() const;
    GrowArray<Vertex*> selectedUVVertices() const;
    // The highlighted element as a proxy element with its proxy; the outputs are left as
    // they were with nothing highlighted or no match.
    void highlightedUVComponent(Geometry** element, Shape** proxy) const;
    GrowArray<Shape*> editableModelShapes() const;
    GrowArray<Face*> selectedModelFaces() const;
    GrowArray<Edge*> selectedModelEdges() const;
    GrowArray<Shape*> textureProxiesToEdit() const;
    GrowArray<Shape*> selectedObjectsInObjectMode() const;

    // ==== Symmetry and unselected objects (SymmetryCommands.cpp) ====

    // Live symmetry on the shape across the seam edge, or, without one, across the plane
    // through its pivot normal to the local axis of "Symmetry Axis" (group 230).
    void setupSymmetry(Shape* shape, Edge* seam);
    // The one selected edge when exactly one is selected, else null.
    Edge* symmetrySeamEdge() const;
    void calculateSymmetry();
    void toggleSymmetry();
    // One move undo of the vertices first.
    void restoreSymmetry();
    void unselectedToGhost();
    void unselectedToWireframe();
    void hideUnselected();

    // ==== Hide and show (HideShow.cpp) ====

    void hideSelection();
    void showAll();

    // ==== Selections by a property (PropertySelection.cpp) ====

    void selectSpecialGeometry();
    void selectAllCreasedEdges();
    void selectAllUVSeams();
    void selectAllWithSameMaterial();
    // The faces of the selected objects that use one of the materials become the selection.
    void selectFacesWithMaterials(const GrowArray<Material*>& materials);
    // The selected objects, or every visible, unlocked object when none is selected.
    GrowArray<Shape*> propertySelectionCandidates() const;

private:
    GrowArray<Shape*> currentObjects() const;
    // Every texture proxy of the UV space (a layout of a shape in the scene), hidden and
    // locked ones included.
    GrowArray<TextureProxy*> allProxies() const;
    // The proxies whose source is selected.
    GrowArray<TextureProxy*> activeProxies() const;
    // The visible, unlocked objects of the current space.
    GrowArray<Shape*> freeObjects() const;
    // The edges of candidates whose flag byte (second when inFlags2) carries bit, added to
    // the selection in edge mode.
    void selectAllEdgesFlagged(uint8_t bit, bool inFlags2);
    // Ghost (3) or wireframe (4) for the visible, unlocked objects that are not selected.
    void shadeUnselected(int mode);
    // Needs-redraw and scene-changed.
    void markSceneChanged();
    DisplaySelectionPicker displayPicker;
    SelectionPicker* activePicker();
    // The tool manager's allowsHighlight (1 without a tool manager): the mouse selection
    // and the path commands run only at 1.
    int highlightAllowance() const;
    // The status line, when there is an application manager.
    void showMessage(const char* text);
    // The listed shapes that are still among the scene's objects, each once.
    GrowArray<Shape*> softWeightedShapesInScene() const;
    // Step one of the list refresh: last time's soft weights become 0.
    void zeroSoftSelectionWeights();
    // Soft selection switched off: every weight it wrote becomes 1.0 again.
    void restoreSoftSelectionWeights();
};
