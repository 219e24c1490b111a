// The two editing spaces' selections: a saved copy per space, the synchronisation that
// carries the selected bits of the current space over to the other at every announcement,
// and the queries that answer the selection as seen from either space.
#include "Managers/SceneSelectionManager.h"
#include "Managers/TextureProxyUpkeep.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/ProxySelectionShadow.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

ShapeAdjuster* frameOf(const SceneManagers* record)
{
    return record && record->toolManager ? record->toolManager->shapeAdjuster : nullptr;
}

bool inUVSpace(const SceneManagers* record)
{
    return record && record->objectManager && record->objectManager->space() == 1;
}

SavedSelection* findRecord(std::vector<SavedSelection>& records, int key)
{
    for (SavedSelection& record : records)
        if (record.key == key)
            return &record;
    return nullptr;
}

// The proxy's elements whose source element carries the stamp, in element order.
void appendFacesWithStampedSource(const TextureProxy* proxy, int stamp, GrowArray<Face*>& out)
{
    for (Face* face : proxy->faces) {
        const Face* source = proxy->sourceFaceOf(face->index);
        if (source && source->mark == stamp)
            out.append(face);
    }
}

void appendEdgesWithStampedSource(const TextureProxy* proxy, int stamp, GrowArray<Edge*>& out)
{
    for (int i = 0; i < proxy->edges.count; i++) {
        const Edge* source = proxy->sourceEdgeOf(i);
        if (source && source->mark == stamp)
            out.append(proxy->edges[i]);
    }
}

void appendRingVertices(const GrowArray<FaceCorner>& ring, GrowArray<Vertex*>& out)
{
    for (const FaceCorner& corner : ring)
        out.append(corner.vertex);
}

} // namespace

// ---- Saved selections

void SceneSelectionManager::saveSelection(int key)
{
    SavedSelection* record = findRecord(savedSelections, key);
    if (!record) {
        savedSelections.emplace_back();
        record = &savedSelections.back();
        record->key = key;
    }
    record->vertices.assign(selectedVertices);
    record->edges.assign(selectedEdges);
    record->faces.assign(selectedFaces);
    record->objects.assign(selectedObjects);
    record->editable.assign(editableShapes);
    record->mode = selectionMode;
    if (ShapeAdjuster* frame = frameOf(managers)) {
        record->origin = frame->origin();
        record->xAxis = frame->xAxis();
        record->yAxis = frame->yAxis();
        record->zAxis = frame->zAxis();
    }
}

void SceneSelectionManager::restoreSelection(int key)
{
    const SavedSelection* record = findRecord(savedSelections, key);
    if (!record)
        return;
    // Outside the synchronisation a space is entered, where anything may select: the
    // proxies' bits are no longer only what the last synchronisation set.
    if (!syncInProgress)
        ProxySelectionShadow::of(this).forget();
    selectionMode = record->mode;
    // Only the lists the rebuild refreshes for the mode come back: it keeps an entry only
    // where a live element of the space's objects has the same address. A list the mode
    // does not rebuild starts empty, as a mode change leaves it. Inside the
    // synchronisation every list comes back as it was saved moments before (the other
    // space's are cleared right after, this space's are the lists it left with).
    const bool all = syncInProgress;
    const bool vertexKind = all || selectionMode == VertexMode || selectionMode == MultiMode;
    const bool edgeKind = all || selectionMode == EdgeMode || selectionMode == MultiMode;
    const bool faceKind = all || selectionMode == FaceMode || selectionMode == MultiMode;
    if (vertexKind)
        selectedVertices.assign(record->vertices);
    else
        selectedVertices.clear();
    softSelectedVertices.clear();
    if (edgeKind)
        selectedEdges.assign(record->edges);
    else
        selectedEdges.clear();
    if (faceKind)
        selectedFaces.assign(record->faces);
    else
        selectedFaces.clear();
    selectedObjects.assign(record->objects);
    editableShapes.assign(record->editable);
    if (ShapeAdjuster* frame = frameOf(managers)) {
        frame->setOrigin(record->origin);
        frame->setAxes(record->xAxis, record->yAxis, record->zAxis);
    }
    // Inside the synchronisation the lists are cleared or rebuilt right after, so the
    // announcement would only walk the meshes once more.
    if (syncInProgress)
        return;
    notifySelectionChanged(true);
    // A dropped announcement would leave the saved addresses in the lists unchecked.
    if (highlightAllowance() != 1)
        refreshSelectionLists();
}

// ---- Keeping the other space in step

void SceneSelectionManager::syncSelectionWithOtherSpace() { syncOtherSpace(*this, selectionMode, false); }

namespace {

// As the announcement asks: dropped while a tool refuses highlighting.
bool announcing(const SceneManagers* record)
{
    return !record || !record->toolManager || record->toolManager->allowsHighlight() == 1;
}

// The whole way: the other space's bits cleared as deselectAll clears them (in the mode
// that space was left in), then copied through every proxy, then its lists rebuilt once.
// here and there are the free objects of this space and of the other.
void carryBitsToOtherSpace(SceneSelectionManager& sel, const GrowArray<Shape*>& here, const GrowArray<Shape*>& there,
                           int mode, int space)
{
    dropSelection(sel);
    sel.redrawRequested = true;
    // deselectAll's own announcement is left out: the component lists and bits are empty,
    // so it would only rebuild empty lists by walking every element. What it gave that
    // counts is the order of the objects that stayed selected, which in object mode head
    // the list: they are put there without the walk.
    const bool announce = announcing(sel.managers);
    if (announce && mode == ObjectMode) {
        sel.selectionMode = ObjectMode;
        sel.selectedObjects.clear();
        sel.rebuildSelectionLists();
    }
    sel.selectionMode = mode;
    // The proxies are the UV-space objects: those of this space going to model space,
    // those of the other going to UV space.
    const GrowArray<Shape*>& proxies = space == 1 ? here : there;
    for (Shape* shape : proxies) {
        if (shape->shapeKind() != 4)
            continue;
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        // A layout whose shape changed since it was built may name recycled elements of the
        // shape: it carries no component selection until it is rebuilt (the upkeep then
        // copies the selection onto it), only its object's.
        const bool componentsCarried = !layoutMayBeStale(*proxy);
        if (space == 1) {
            if (mode == FaceMode && componentsCarried)
                proxy->copyFaceSelectionToSource();
            else if (mode == VertexMode && componentsCarried)
                proxy->copyVertexSelectionToSource();
            else if (mode == EdgeMode && componentsCarried)
                proxy->copyEdgeSelectionToSource();
            else
                proxy->copyObjectSelectionToSource();
        } else {
            if (mode == FaceMode && componentsCarried)
                proxy->copyFaceSelectionFromSource();
            else if (mode == VertexMode && componentsCarried)
                proxy->copyVertexSelectionFromSource();
            else if (mode == EdgeMode && componentsCarried)
                proxy->copyEdgeSelectionFromSource();
            else
                proxy->copyObjectSelectionFromSource();
        }
    }
    if (announce)
        sel.refreshSelectionLists();
}

// After the shadow carried the face bits: UV space's lists as the whole way leaves them
// (it starts from emptied component lists), without walking the remembered proxies.
void rebuildProxyFaceLists(SceneSelectionManager& sel, ProxySelectionShadow& shadow)
{
    sel.selectedVertices.clear();
    sel.softSelectedVertices.clear();
    sel.selectedEdges.clear();
    sel.selectedFaces.clear();
    sel.selectionMode = FaceMode;
    sel.redrawRequested = true;
    if (!announcing(sel.managers))
        return;
    shadow.facesKnown = true;
    sel.refreshSelectionLists();
    shadow.facesKnown = false;
}

} // namespace

void syncOtherSpace(SceneSelectionManager& sel, int mode, bool listsFresh)
{
    SceneObjectManager* objects = sel.managers ? sel.managers->objectManager : nullptr;
    if (!objects || objects->textureProxies.count == 0 || sel.syncInProgress)
        return;
    sel.syncInProgress = true;
    GrowArray<Shape*> here = objects->collectObjects(false, false);
    // Only this space's fresh lists say which source faces are selected.
    const GrowArray<Face*> sourceFaces = listsFresh && mode == FaceMode ? sel.selectedFaces : GrowArray<Face*>();
    const int space = objects->space();
    objects->switchSpace(space == 1 ? 0 : 1);
    GrowArray<Shape*> there = objects->collectObjects(false, false);
    ProxySelectionShadow& shadow = ProxySelectionShadow::of(&sel);
    const bool shadowed = space == 0 && mode == FaceMode;
    if (shadowed && listsFresh && shadow.matches(there, objects->collectObjects(true, true)) &&
        shadow.carry(sourceFaces)) {
        rebuildProxyFaceLists(sel, shadow);
    } else {
        carryBitsToOtherSpace(sel, here, there, mode, space);
        if (shadowed)
            shadow.remember(there, objects->collectObjects(true, true));
        else
            shadow.forget();
    }
    objects->switchSpace(space);
    sel.syncInProgress = false;
}

void SceneSelectionManager::copySelectionToProxies()
{
    if (!managers || !managers->objectManager)
        return;
    ProxySelectionShadow::of(this).forget();
    for (Shape* shape : managers->objectManager->textureProxies) {
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        proxy->copyObjectSelectionFromSource();
        // A layout not rebuilt since an edit of its shape (hidden, or no UV view shown) may
        // name recycled faces: it takes the selection once it is rebuilt.
        if (layoutMayBeStale(*proxy))
            continue;
        if (selectionMode == FaceMode)
            proxy->copyFaceSelectionFromSource();
        else if (selectionMode == VertexMode)
            proxy->copyVertexSelectionFromSource();
        else if (selectionMode == EdgeMode)
            proxy->copyEdgeSelectionFromSource();
    }
    notifySelectionChanged(true);
}

// ---- Helpers

GrowArray<TextureProxy*> SceneSelectionManager::allProxies() const
{
    GrowArray<TextureProxy*> out;
    if (!managers || !managers->objectManager)
        return out;
    // The UV space's list: a layout whose shape left the scene stays among the scene's
    // shapes until the upkeep deletes it, and its shape (held by the history, and recycled
    // with it) must not be reached from a selection.
    for (Shape* shape : managers->objectManager->textureProxies)
        out.append(static_cast<TextureProxy*>(shape));
    return out;
}

GrowArray<TextureProxy*> SceneSelectionManager::activeProxies() const
{
    GrowArray<TextureProxy*> out;
    for (TextureProxy* proxy : allProxies())
        if (proxy->source && proxy->source->isSelected())
            out.append(proxy);
    return out;
}

GrowArray<Shape*> SceneSelectionManager::freeObjects() const
{
    if (!managers || !managers->objectManager)
        return GrowArray<Shape*>();
    return managers->objectManager->collectObjects(false, false);
}

// ---- Queries

GrowArray<Shape*> SceneSelectionManager::selectedUVObjects() const
{
    if (inUVSpace(managers))
        return selectedObjects;
    GrowArray<Shape*> out;
    for (TextureProxy* proxy : activeProxies())
        out.append(proxy);
    return out;
}

GrowArray<Shape*> SceneSelectionManager::editableUVShapes() const
{
    if (inUVSpace(managers))
        return editableShapes;
    GrowArray<Shape*> out;
    for (TextureProxy* proxy : allProxies())
        if (proxy->source && editableShapes.contains(proxy->source))
            out.append(proxy);
    return out;
}

GrowArray<Edge*> SceneSelectionManager::selectedUVEdges() const
{
    if (inUVSpace(managers))
        return selectedEdges;
    const int stamp = getUniqueLargeInt();
    for (Edge* edge : selectedEdges)
        edge->mark = stamp;
    GrowArray<Edge*> out;
    for (TextureProxy* proxy : activeProxies())
        appendEdgesWithStampedSource(proxy, stamp, out);
    return out;
}

GrowArray<Face*> SceneSelectionManager::selectedUVFaces() const
{
    if (inUVSpace(managers))
        return selectedFaces;
    const int stamp = getUniqueLargeInt();
    for (Face* face : selectedFaces)
        face->mark = stamp;
    GrowArray<Face*> out;
    for (TextureProxy* proxy : activeProxies())
        appendFacesWithStampedSource(proxy, stamp, out);
    return out;
}

GrowArray<Vertex*> SceneSelectionManager::selectedUVVertices() const
{
    if (inUVSpace(managers))
        return selectedVertices;
    // Face and edge modes start from proxy vertices already; the other modes from the
    // model vertices, found again through each proxy vertex's link.
    GrowArray<Vertex*> start;
    const bool proxyStart = selectionMode == FaceMode || selectionMode == EdgeMode;
    if (selectionMode == FaceMode) {
        for (Face* face : selectedUVFaces()) {
            appendRingVertices(face->corners, start);
            for (const Face& hole : face->holes)
                appendRingVertices(hole.corners, start);
        }
    } else if (selectionMode == EdgeMode) {
        for (Edge* edge : selectedUVEdges()) {
            start.append(edge->end1);
            start.append(edge->end2);
        }
    } else {
        start.assign(selectedVertices);
    }
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : start)
        v->mark = stamp;
    GrowArray<Vertex*> out;
    for (TextureProxy* proxy : activeProxies())
        for (Vertex* v : proxy->vertices) {
            if (proxyStart) {
                if (v->mark == stamp)
                    out.append(v);
            } else if (v->isProxy()) {
                const Vertex* model = static_cast<ProxyVertex*>(v)->sourceVertex;
                if (model && model->mark == stamp)
                    out.append(v);
            }
        }
    return out;
}

void SceneSelectionManager::highlightedUVComponent(Geometry** element, Shape** proxyOut) const
{
    if (inUVSpace(managers)) {
        highlightedComponentAndShape(element, proxyOut);
        return;
    }
    // The highlighted element is matched by address against the proxies' links.
    for (TextureProxy* proxy : allProxies()) {
        Geometry* found = nullptr;
        if (highlightVertex) {
            for (Vertex* v : proxy->vertices)
                if (v->isProxy() && static_cast<ProxyVertex*>(v)->sourceVertex == highlightVertex) {
                    found = v;
                    break;
                }
        } else if (highlightEdge) {
            for (int i = 0; i < proxy->edges.count && !found; i++)
                if (proxy->sourceEdgeOf(i) == highlightEdge)
                    found = proxy->edges[i];
        } else if (highlightFace) {
            for (Face* face : proxy->faces)
                if (proxy->sourceFaceOf(face->index) == highlightFace) {
                    found = face;
                    break;
                }
        } else {
            return;
        }
        if (found) {
            *element = found;
            *proxyOut = proxy;
            return;
        }
    }
}

GrowArray<Shape*> SceneSelectionManager::editableModelShapes() const
{
    if (!inUVSpace(managers))
        return editableShapes;
    GrowArray<Shape*> out;
    for (Shape* shape : editableShapes)
        if (shape->shapeKind() == 4)
            if (Shape* source = static_cast<TextureProxy*>(shape)->source)
                out.append(source);
    return out;
}

GrowArray<Face*> SceneSelectionManager::selectedModelFaces() const
{
    if (!inUVSpace(managers))
        return selectedFaces;
    const int stamp = getUniqueLargeInt();
    for (Face* face : selectedFaces)
        face->mark = stamp;
    GrowArray<Face*> out;
    for (TextureProxy* proxy : allProxies())
        for (Face* face : proxy->faces)
            if (face->mark == stamp)
                if (Face* source = proxy->sourceFaceOf(face->index))
                    out.append(source);
    return out;
}

GrowArray<Edge*> SceneSelectionManager::selectedModelEdges() const
{
    if (!inUVSpace(managers))
        return selectedEdges;
    const int stamp = getUniqueLargeInt();
    for (Edge* edge : selectedEdges)
        edge->mark = stamp;
    GrowArray<Edge*> out;
    for (TextureProxy* proxy : allProxies())
        for (int i = 0; i < proxy->edges.count; i++)
            if (proxy->edges[i]->mark == stamp)
                if (Edge* source = proxy->sourceEdgeOf(i))
                    out.append(source);
    return out;
}

GrowArray<Shape*> SceneSelectionManager::textureProxiesToEdit() const
{
    if (inUVSpace(managers))
        return selectedObjectsInObjectMode();
    GrowArray<Shape*> out;
    if (selectionMode == ObjectMode)
        for (TextureProxy* proxy : activeProxies())
            out.append(proxy);
    return out;
}

GrowArray<Shape*> SceneSelectionManager::selectedObjectsInObjectMode() const
{
    return selectionMode == ObjectMode ? selectedObjects : GrowArray<Shape*>();
}
