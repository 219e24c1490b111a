#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/ProxySelectionShadow.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SelectionGoneFromScene.h"
#include "Managers/SoftSelectionDistance.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"

#include <unordered_map>
#include <vector>

int SceneSelectionManager::highlightRadius = 30;
bool SceneSelectionManager::showHighlighting = true;
float SceneSelectionManager::color_selection_box[4] = {1.0f, 1.0f, 1.0f, 0.5f};
bool SceneSelectionManager::selectFullyEnclosed = false;
int SceneSelectionManager::specialSelectType = 0;
int SceneSelectionManager::specialSelectAmount = 0;

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// The list in selection order: its old entries that fresh still holds (old order, each
// once), then the rest of fresh in its own order. Old entries are compared by address
// only, never read through: an edit since the last announcement may have recycled them.
// fresh holds live, distinct entries.
template <class T>
void mergeInSelectionOrder(GrowArray<T*>& list, const GrowArray<T*>& fresh)
{
    if (list.count == 0) {
        list.assign(fresh);
        return;
    }
    std::unordered_map<const void*, int> oldIndex;
    oldIndex.reserve(size_t(list.count));
    for (int i = 0; i < list.count; i++)
        oldIndex.emplace(list[i], i);
    std::vector<char> kept(size_t(list.count), 0);
    GrowArray<T*> merged;
    merged.reserve(fresh.count);
    GrowArray<T*> added;
    for (T* element : fresh) {
        auto found = oldIndex.find(element);
        if (found != oldIndex.end())
            kept[size_t(found->second)] = 1;
        else
            added.append(element);
    }
    for (int i = 0; i < list.count; i++)
        if (kept[size_t(i)])
            merged.append(list[i]);
    for (T* element : added)
        merged.append(element);
    list = std::move(merged);
}

// The selected elements of one kind of the given objects, in object and list order;
// each object holding one joins editable (once).
template <class T>
void collectSelected(const GrowArray<Shape*>& objects, PointerArray<T> InnerShape::*elements, GrowArray<T*>& out,
                     GrowArray<Shape*>& editable)
{
    // The walk reads one flag byte per element, each in an object of its own: fetching a
    // little ahead keeps a large mesh from waiting on memory element by element.
    const int ahead = 64;
    for (Shape* object : objects) {
        bool holds = false;
        const PointerArray<T>& list = object->*elements;
        for (int i = 0; i < list.count; i++) {
            if (i + ahead < list.count)
                __builtin_prefetch(list.data[i + ahead]);
            T* element = list.data[i];
            if (element->isSelected()) {
                out.append(element);
                holds = true;
            }
        }
        if (holds && !editable.contains(object))
            editable.append(object);
    }
}

template <class T>
void deselectAllOf(const GrowArray<Shape*>& objects, PointerArray<T> InnerShape::*elements)
{
    // Only selected elements are written: a clear pass over a large mesh then dirties
    // little memory.
    for (Shape* object : objects)
        for (T* element : object->*elements)
            if (element->isSelected())
                element->setSelected(false);
}

// The tool manager's answers; without one, nothing holds the selection back.
SceneToolManager* toolManagerOf(const SceneManagers* record)
{
    return record ? record->toolManager : nullptr;
}

bool modeChangeAllowed(const SceneManagers* record)
{
    SceneToolManager* tools = toolManagerOf(record);
    return !tools || tools->allowsSelectionModeChange();
}

int highlightState(const SceneManagers* record)
{
    SceneToolManager* tools = toolManagerOf(record);
    return tools ? tools->allowsHighlight() : 1;
}

// How far the walks over scattered elements fetch ahead of themselves.
const int walkAhead = 16;

void appendRing(const GrowArray<FaceCorner>& ring, GrowArray<Vertex*>& out)
{
    for (const FaceCorner& corner : ring)
        out.append(corner.vertex);
}

} // namespace

SceneSelectionManager::~SceneSelectionManager()
{
    ProxySelectionShadow::drop(this);
    SoftSurfaceTables::drop(this);
}

bool SceneSelectionManager::isSelectable(const Geometry* g)
{
    // An object may be locked either way: by its mode word or by the element lock bit.
    return Group::isFree(g) && !(g->flags2 & GeomLocked);
}

void SceneSelectionManager::selectIfFree(Geometry* g)
{
    if (isSelectable(g))
        g->setSelected(true);
}

int SceneSelectionManager::highlightAllowance() const { return highlightState(managers); }

SelectionPicker* SceneSelectionManager::activePicker()
{
    if (picker)
        return picker;
    displayPicker.display = managers ? managers->displayManager : nullptr;
    return &displayPicker;
}

void SceneSelectionManager::showMessage(const char* text)
{
    if (managers && managers->applicationManager)
        managers->applicationManager->showMessage(GrowString(text), 0);
}

void SceneSelectionManager::startUp()
{
    // Whatever the preference file held, soft selection starts off.
    if (managers && managers->applicationManager)
        if (bool* enabled = managers->applicationManager->getBoolOptionPointer(161, "Enabled"))
            *enabled = false;
    softSelectionEnabled = false;
}

int SceneSelectionManager::currentSpace() const
{
    return managers && managers->objectManager ? managers->objectManager->space() : 0;
}

GrowArray<Shape*> SceneSelectionManager::currentObjects() const
{
    if (!managers || !managers->objectManager)
        return GrowArray<Shape*>();
    return managers->objectManager->collectObjects(true, true);
}

int SceneSelectionManager::setSelectionMode(int mode)
{
    multiModeRequested = mode == MultiMode;
    // A running tool holds the mode.
    if (!modeChangeAllowed(managers))
        return selectionMode;
    if (mode == selectionMode)
        return selectionMode;
    GrowArray<Shape*> collected = currentObjects();
    selectionMode = mode;
    // In manipulator edit mode, or while a tool refuses highlighting, the mode changes
    // but the selection stays as it is.
    if (highlightState(managers) == 1) {
        clearComponentSelection();
        if (selectedObjects.count == 0)
            for (Shape* object : collected)
                if (isSelectable(object))
                    object->setSelected(true);
        highlightFace = nullptr;
        highlightEdge = nullptr;
        highlightVertex = nullptr;
        if (collected.count == 0)
            selectionMode = ObjectMode;
        notifySelectionChanged(true);
    }
    if (managers && managers->displayManager)
        static_cast<SceneManager*>(managers->displayManager)->handleSceneChange();
    redrawRequested = true;
    return selectionMode;
}

void SceneSelectionManager::notifySelectionChanged(bool reposition)
{
    // Dropped in manipulator edit mode and while a tool refuses highlighting: the lists and
    // the frame stay as they were, less what an edit took out of the scene.
    if (highlightState(managers) != 1) {
        dropSelectionGoneFromScene(*this);
        return;
    }
    if (syncInProgress) {
        refreshSelectionLists();
        return;
    }
    // The other editing space follows this one's bits (only with texture proxies). The
    // sync leaves this space's bits alone, so this space's lists are rebuilt first and the
    // sync can start from them; it is told the mode announced (the rebuild settles multi
    // mode).
    const int announced = selectionMode;
    refreshSelectionLists();
    syncOtherSpace(*this, announced, true);
    const int mode = selectionMode;
    // Multi mode comes back once its selection is emptied.
    if (selectedVertices.count == 0 && multiModeRequested && selectionMode != MultiMode)
        selectionMode = MultiMode;
    // The frame and the tools take the selection of the mode it was made in.
    if (SceneToolManager* tools = toolManagerOf(managers)) {
        if (mode == VertexMode || mode == MultiMode)
            tools->vertexSelectionChanged(selectedVertices, selectedVertices, editableShapes, reposition);
        else if (mode == EdgeMode)
            tools->edgeSelectionChanged(selectedEdges, selectedVertices, editableShapes, reposition);
        else if (mode == FaceMode)
            tools->faceSelectionChanged(selectedFaces, selectedVertices, editableShapes, reposition);
        else
            tools->objectSelectionChanged(selectedObjects, selectedVertices, selectedObjects, reposition);
    }
    if (softSelectionEnabled && mode != ObjectMode)
        computeSoftSelection();
    if (managers && managers->applicationManager)
        managers->applicationManager->requestSelectionWindowsUpdate();
}

void SceneSelectionManager::deselectAll()
{
    dropSelection(*this);
    notifySelectionChanged(true);
    redrawRequested = true;
}

void dropSelection(SceneSelectionManager& selection)
{
    selection.clearComponentSelection();
    if (selection.selectionMode != ObjectMode)
        return;
    dropListedObjects(selection, selection.managers ? selection.managers->objectManager : nullptr);
}

void dropListedObjects(SceneSelectionManager& selection, SceneObjectManager* objects)
{
    // Only the listed objects lose their bit: an object selected before it was added stays
    // selected. The list is matched by address against the live objects.
    std::unordered_map<const void*, int> listed;
    for (int i = 0; i < selection.selectedObjects.count; i++)
        listed.emplace(selection.selectedObjects[i], i);
    if (objects)
        for (Shape* object : objects->collectObjects(true, true))
            if (listed.count(object))
                object->setSelected(false);
    selection.selectedObjects.clear();
    selection.editableShapes.clear();
}

void SceneSelectionManager::clearComponentSelection()
{
    GrowArray<Shape*> objects = currentObjects();
    deselectAllOf(objects, &InnerShape::vertices);
    deselectAllOf(objects, &InnerShape::edges);
    deselectAllOf(objects, &InnerShape::faces);
    selectedVertices.clear();
    softSelectedVertices.clear();
    selectedEdges.clear();
    selectedFaces.clear();
    if (selectionMode != ObjectMode)
        editableShapes.clear();
}

void SceneSelectionManager::refreshSelectionLists()
{
    // The vertices soft selection appended last time lose their weight, reached through
    // their shapes: an edit since may have recycled the listed ones.
    if (softSelectionEnabled && selectionMode == VertexMode)
        zeroSoftSelectionWeights();
    softSelectedVertices.clear();
    rebuildSelectionLists();
    collectSelectionVertices();
}

void SceneSelectionManager::rebuildSelectionLists()
{
    editableShapes.clear();
    GrowArray<Shape*> collected = currentObjects();
    GrowArray<Shape*> selected;
    for (Shape* object : collected) {
        if (object->hasMode(ModeLocked))
            object->setSelected(false);
        if (object->isSelected())
            selected.append(object);
    }
    // The lists of the other modes go: a mode written without setSelectionMode (Convert To
    // Edges) would leave them naming elements an edit or an undo may recycle since.
    if (selectionMode != EdgeMode && selectionMode != MultiMode)
        selectedEdges.clear();
    if (selectionMode != FaceMode && selectionMode != MultiMode)
        selectedFaces.clear();
    if (selectionMode == ObjectMode) {
        mergeInSelectionOrder(selectedObjects, selected);
        editableShapes.assign(selectedObjects);
        return;
    }
    selectedObjects = std::move(selected);
    if (selectionMode == VertexMode || selectionMode == MultiMode) {
        GrowArray<Vertex*> fresh;
        collectSelected(selectedObjects, &InnerShape::vertices, fresh, editableShapes);
        mergeInSelectionOrder(selectedVertices, fresh);
    }
    if (selectionMode == EdgeMode || selectionMode == MultiMode) {
        GrowArray<Edge*> fresh;
        collectSelected(selectedObjects, &InnerShape::edges, fresh, editableShapes);
        mergeInSelectionOrder(selectedEdges, fresh);
    }
    if (selectionMode == FaceMode || selectionMode == MultiMode) {
        GrowArray<Face*> fresh;
        if (const ProxySelectionShadow* known = ProxySelectionShadow::knownFaces(this)) {
            // A remembered proxy's selected faces come from the shadow; others are walked.
            GrowArray<Shape*> one;
            for (Shape* object : selectedObjects) {
                const int before = fresh.count;
                if (!known->appendSelectedFaces(object, fresh)) {
                    one.clear();
                    one.append(object);
                    collectSelected(one, &InnerShape::faces, fresh, editableShapes);
                } else if (fresh.count > before && !editableShapes.contains(object)) {
                    editableShapes.append(object);
                }
            }
        } else {
            collectSelected(selectedObjects, &InnerShape::faces, fresh, editableShapes);
        }
        mergeInSelectionOrder(selectedFaces, fresh);
    }
    if (selectionMode == MultiMode) {
        if (selectedEdges.count > 0)
            selectionMode = EdgeMode;
        else if (selectedFaces.count > 0)
            selectionMode = FaceMode;
        else if (selectedVertices.count > 0)
            selectionMode = VertexMode;
    }
}

void SceneSelectionManager::collectSelectionVertices()
{
    if (selectionMode != VertexMode) {
        // The vertex bits belong to vertex mode; outside it the list is derived and its
        // vertices carry no selected bit. (The old list is not read: an edit since the last
        // announcement may have recycled its vertices; the mode change that left vertex
        // mode cleared their bits.)
        selectedVertices.clear();
        if (selectionMode == ObjectMode) {
            // Room for every vertex at once: a dense object's list doubled its way up,
            // clearing and copying each smaller size first.
            int64_t total = 0;
            for (Shape* object : selectedObjects)
                total += object->vertices.count;
            if (total > 0 && total <= INT32_MAX)
                selectedVertices.reserveExactly(int32_t(total));
            for (Shape* object : selectedObjects)
                for (Vertex* v : object->vertices)
                    selectedVertices.append(v);
        }
        if (selectionMode == FaceMode || selectionMode == MultiMode) {
            for (int i = 0; i < selectedFaces.count; i++) {
                // Two steps ahead: the face, then its corners.
                if (i + 2 * walkAhead < selectedFaces.count)
                    __builtin_prefetch(selectedFaces.data[i + 2 * walkAhead]);
                if (i + walkAhead < selectedFaces.count)
                    __builtin_prefetch(selectedFaces.data[i + walkAhead]->corners.data);
                const Face* face = selectedFaces.data[i];
                appendRing(face->corners, selectedVertices);
                for (const Face& hole : face->holes)
                    appendRing(hole.corners, selectedVertices);
            }
        }
        if (selectionMode == EdgeMode || selectionMode == MultiMode) {
            for (Edge* edge : selectedEdges) {
                selectedVertices.append(edge->end1);
                selectedVertices.append(edge->end2);
            }
        }
    }
    // Each vertex once, at its last occurrence: count the occurrences in the marks, then
    // keep a vertex where its count has come down to 1.
    for (int i = 0; i < selectedVertices.count; i++) {
        if (i + walkAhead < selectedVertices.count)
            __builtin_prefetch(selectedVertices.data[i + walkAhead], 1);
        selectedVertices.data[i]->mark = 0;
    }
    for (Vertex* v : selectedVertices)
        v->mark++;
    const bool derived = selectionMode != VertexMode;
    selectedVertices.compact([derived](Vertex* v) {
        if (v->mark == 1) {
            v->weight = 1.0f;
            if (derived)
                v->setSelected(false);
            return true;
        }
        v->mark--;
        return false;
    });
}

void SceneSelectionManager::setDragSelectionStyle(int style)
{
    if (style != dragSelectionStyle) {
        previousDragSelectionStyle = dragSelectionStyle;
        dragSelectionStyle = style;
    } else if (previousDragSelectionStyle != dragSelectionStyle) {
        std::swap(previousDragSelectionStyle, dragSelectionStyle);
    } else {
        previousDragSelectionStyle = dragSelectionStyle;
        dragSelectionStyle = dragSelectionStyle == 0 ? 1 : 0;
    }
}

int SceneSelectionManager::selectionModeForGroupType(int type)
{
    static const int modeOfGroupType[4] = {VertexMode, EdgeMode, FaceMode, ObjectMode};
    return type >= 0 && type < 4 ? modeOfGroupType[type] : -1;
}
