#include "Managers/SceneObjectManager.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionGoneFromScene.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Shapes are leaving the scene: the frame lets go (and leaves edit mode), so that the
// announcement that follows makes the selection's lists again and none names an element no
// longer there.
void forgetFrameSelection(const SceneManagers* record)
{
    if (record && record->toolManager && record->toolManager->shapeAdjuster)
        letFrameGo(*record->toolManager->shapeAdjuster);
}

// The manipulation frame's origin, the world origin without a frame.
Point3D frameOriginOf(const SceneManagers* record)
{
    if (record && record->toolManager && record->toolManager->shapeAdjuster)
        return record->toolManager->shapeAdjuster->origin();
    return Point3D(0.0f, 0.0f, 0.0f);
}

const float initialBound = 10.0f;

enum ShapeKind { KindShape = 1, KindInstance = 2, KindLight = 3, KindTextureProxy = 4 };

// The source of a texture proxy; null for any other kind of shape.
Shape* proxySource(const Shape* shape)
{
    return shape->shapeKind() == KindTextureProxy ? static_cast<const TextureProxy*>(shape)->source : nullptr;
}

void appendOnce(GrowArray<Shape*>& list, Shape* shape)
{
    if (!list.contains(shape))
        list.append(shape);
}

// The copy-then-filter walk shared by the three collect queries; kind 0 keeps every kind.
GrowArray<Shape*> filteredCopy(const GrowArray<Shape*>& source, int kind, bool includeHidden, bool includeLocked)
{
    GrowArray<Shape*> copy(source);
    GrowArray<Shape*> out;
    for (Shape* shape : copy) {
        if (kind != 0 && shape->shapeKind() != kind)
            continue;
        if (!includeHidden && shape->isHidden())
            continue;
        if (!includeLocked && shape->hasMode(ModeLocked))
            continue;
        out.append(shape);
    }
    return out;
}

void widen(Point3D& min, Point3D& max, const Point3D& p)
{
    min.set(minOf(min.x, p.x), minOf(min.y, p.y), minOf(min.z, p.z));
    max.set(maxOf(max.x, p.x), maxOf(max.y, p.y), maxOf(max.z, p.z));
}

// The box of a list's pivots and own vertices; an empty list leaves the box alone. A
// light's vertex list holds its position and its aim point; only the position is the
// light's place in the scene.
void boundsOf(const GrowArray<Shape*>& list, Point3D& min, Point3D& max)
{
    if (list.count == 0)
        return;
    const Vertex& first = list[0]->pivot();
    min.set(first.x, first.y, first.z);
    max.set(first.x, first.y, first.z);
    for (Shape* shape : list) {
        widen(min, max, shape->pivot());
        if (shape->shapeKind() == KindLight)
            continue;
        for (Vertex* v : shape->vertices)
            widen(min, max, *v);
    }
}

void appendCorners(const Point3D& min, const Point3D& max, GrowArray<Point3D>& points)
{
    for (int k = 0; k < 8; k++)
        points.append(Point3D((k & 1) ? max.x : min.x, (k & 2) ? max.y : min.y, (k & 4) ? max.z : min.z));
}

} // namespace

SceneObjectManager::SceneObjectManager()
    : uvBoundsMin(-initialBound, -initialBound, -initialBound),
      uvBoundsMax(initialBound, initialBound, initialBound),
      modelBoundsMin(-initialBound, -initialBound, -initialBound),
      modelBoundsMax(initialBound, initialBound, initialBound)
{
}

SceneObjectManager::~SceneObjectManager() = default;

void SceneObjectManager::switchSpace(int newSpace)
{
    // Each space keeps its own selection and frame: saved on leaving, back on entering.
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (selection)
        selection->saveSelection(editingSpace);
    editingSpace = newSpace;
    if (selection)
        selection->restoreSelection(newSpace);
}

SceneObjectManager::ListPlaces SceneObjectManager::placesOf(const Shape* shape) const
{
    ListPlaces at;
    Shape* key = const_cast<Shape*>(shape);
    at.all = allShapes.indexOf(key);
    at.own = (shape && shape->shapeKind() == KindTextureProxy ? textureProxies : objects).indexOf(key);
    at.light = lights.indexOf(key);
    return at;
}

void SceneObjectManager::addShape(Shape* shape) { addShapeAt(shape, ListPlaces()); }

void SceneObjectManager::addShapeAt(Shape* shape, const ListPlaces& places)
{
    if (!shape)
        return;
    GrowArray<Shape*> one;
    one.append(shape);
    GrowArray<ListPlaces> at;
    at.append(places);
    addShapesAt(one, at);
}

void SceneObjectManager::addShapesAt(const GrowArray<Shape*>& list, const GrowArray<ListPlaces>& places)
{
    auto placeOf = [&](int i, int ListPlaces::*field) { return i < places.count ? places.data[i].*field : -1; };
    // Each list takes its shapes lowest place first, so that every one lands where it
    // stood. The lists need not agree on the order: the layout upkeep lists and unlists
    // layouts without a record, so a place in the list of every shape can be stale, and a
    // shape put back at a stale place stands elsewhere there than in the object list.
    // Unknown places (-1) append, after the known ones, in the order given.
    auto insertInto = [&](GrowArray<Shape*>& target, int ListPlaces::*field, auto belongs) {
        std::vector<int> order;
        for (int i = 0; i < list.count; i++)
            if (list.data[i] && belongs(list.data[i]))
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int pa = placeOf(a, field), pb = placeOf(b, field);
            if ((pa < 0) != (pb < 0))
                return pb < 0;
            return pa < pb;
        });
        for (int i : order) {
            Shape* shape = list.data[i];
            const int at = placeOf(i, field);
            if (target.contains(shape))
                continue;
            if (at < 0)
                target.append(shape);
            else
                target.insertAt(at, shape);
        }
    };
    auto isLayout = [](const Shape* s) { return s->shapeKind() == KindTextureProxy; };
    insertInto(objects, &ListPlaces::own, [&](const Shape* s) { return !isLayout(s); });
    insertInto(textureProxies, &ListPlaces::own, isLayout);
    insertInto(lights, &ListPlaces::light, [](const Shape* s) { return s->shapeKind() == KindLight; });
    // A shape coming back (undo of a delete) brings back its layouts that stayed in the
    // scene while it was out.
    for (Shape* shape : list)
        if (shape && !isLayout(shape))
            for (Shape* other : allShapes)
                if (proxySource(other) == shape)
                    appendOnce(textureProxies, other);
    if (SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr) {
        selection->setSelectionMode(4);
        selection->deselectAll();
    }
    insertInto(allShapes, &ListPlaces::all, [](const Shape*) { return true; });
    redrawRequested = true;
    requestObjectWindowsUpdate();
    updateBounds();
}

void SceneObjectManager::addShapes(const GrowArray<Shape*>& list)
{
    for (Shape* shape : list) {
        if (!shape)
            continue;
        int kind = shape->shapeKind();
        appendOnce(kind == KindTextureProxy ? textureProxies : objects, shape);
        if (kind == KindLight)
            appendOnce(lights, shape);
        appendOnce(allShapes, shape);
    }
    redrawRequested = true;
    requestObjectWindowsUpdate();
    updateBounds();
}

void SceneObjectManager::removeShapes(const GrowArray<Shape*>& list, bool recycle)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    forgetFrameSelection(managers);
    // The list may be one of ours (or hold a shape twice): walk a copy.
    GrowArray<Shape*> removing(list);
    for (Shape* shape : removing) {
        // Paste reads only objects of the scene: one leaving it leaves the clipboard.
        if (commands)
            commands->forgetClipboardObject(shape);
        bool listed = allShapes.contains(shape);
        allShapes.remove(shape);
        objects.remove(shape);
        textureProxies.remove(shape);
        lights.remove(shape);
        // A pointer that hovers over a shape leaving the scene must not be drawn from.
        if (selection && selection->highlightShape == shape)
            selection->clearHighlight();
        // A shape listed twice is recycled once: the second time it is no longer listed.
        if (recycle && listed) {
            deleteProxiesOfSource(shape);
            shape->recycle();
        }
        // The layouts of a shape taken out leave the UV space but stay in the scene: the
        // proxy update deletes them, or the shape's return relists them.
        textureProxies.compact([shape](Shape* proxy) { return proxySource(proxy) != shape; });
    }
    if (selection)
        selection->notifySelectionChanged(true);
    requestObjectWindowsUpdate();
    updateBounds();
}

void SceneObjectManager::clearGroups()
{
    for (Group* group : groups)
        delete group;
    groups.clear();
    requestObjectWindowsUpdate();
}

void SceneObjectManager::requestObjectWindowsUpdate()
{
    if (managers && managers->applicationManager)
        managers->applicationManager->requestObjectWindowsUpdate();
}

void SceneObjectManager::clearScene()
{
    GrowArray<Shape*> gathered;
    std::unordered_set<const Shape*> seen;
    for (GrowArray<Shape*>* list : {&textureProxies, &objects, &allShapes, &lights}) {
        for (Shape* shape : *list)
            if (seen.insert(shape).second)
                gathered.append(shape);
        list->clear();
    }
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (selection)
        selection->clearHighlight();
    forgetFrameSelection(managers);
    for (Shape* shape : gathered)
        shape->recycle();
    clearGroups();
    // The clipboard points at the elements just recycled.
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (commands)
        commands->clearClipboard();
    // A new scene starts without the old one's viewport images.
    if (managers && managers->displayManager)
        managers->displayManager->clearReferenceImages();
    if (selection) {
        selection->setSelectionMode(4);
        selection->notifySelectionChanged(true);
    }
    // The history goes after the scene's own shapes, so no shape is recycled twice, and
    // before the materials, which its records may still name.
    if (commands)
        commands->clearUndoHistory();
    // The scene owns the materials it lists and those deleted from it. They go last, once
    // nothing that could still name them (shapes, history, clipboard) is left; deleting one
    // frees its GL texture.
    GrowArray<Material*> dropped;
    dropped.assign(materials);
    for (Material* material : deletedMaterials)
        dropped.append(material);
    materials.clear();
    deletedMaterials.clear();
    for (int i = 0; i < dropped.count; i++) {
        Material* material = dropped[i];
        // The readers append without a duplicate check: free each material once.
        if (!material || material == Face::defaultMaterial || dropped.indexOf(material) < i)
            continue;
        delete material;
    }
    redrawRequested = true;
    sceneWasChanged = true;
    if (managers && managers->applicationManager) {
        managers->applicationManager->requestObjectWindowsUpdate();
        managers->applicationManager->updateWindowTitle();
    }
    updateBounds();
}

void SceneObjectManager::deleteTextureProxies(const GrowArray<Shape*>& list)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    GrowArray<Shape*> removing(list);
    for (Shape* proxy : removing) {
        // A layout copied in UV space leaves the clipboard as an object leaving the scene does.
        if (commands)
            commands->forgetClipboardObject(proxy);
        bool listed = allShapes.contains(proxy);
        textureProxies.remove(proxy);
        allShapes.remove(proxy);
        if (selection && selection->highlightShape == proxy)
            selection->clearHighlight();
        if (listed)
            proxy->recycle();
    }
}

void SceneObjectManager::deleteProxiesOfSource(Shape* source)
{
    GrowArray<Shape*> proxies;
    for (Shape* shape : allShapes)
        if (proxySource(shape) == source)
            proxies.append(shape);
    if (proxies.count > 0)
        deleteTextureProxies(proxies);
}

bool SceneObjectManager::findProxySource(TextureProxy* proxy)
{
    if (!proxy)
        return false;
    // The pairs' source faces are matched by address: those of a deleted source may have
    // been recycled, and only the scene's own faces are read.
    std::unordered_set<const Face*> sourceFaces;
    for (const FacePair& pair : proxy->facePairs)
        if (pair.sourceFace)
            sourceFaces.insert(pair.sourceFace);
    for (Shape* object : objects) {
        for (Face* face : object->faces) {
            if (sourceFaces.count(face)) {
                proxy->setSource(object);
                return true;
            }
        }
    }
    return false;
}

void SceneObjectManager::syncProxyMaterials(Shape* source)
{
    for (Shape* proxy : textureProxies)
        if (proxySource(proxy) == source)
            static_cast<TextureProxy*>(proxy)->copyMaterialsFromSource();
}

void SceneObjectManager::updateBounds()
{
    boundsOf(objects, modelBoundsMin, modelBoundsMax);
    boundsOf(textureProxies, uvBoundsMin, uvBoundsMax);
    // The clipping planes follow the boxes at once, so a far object shows without a view
    // command.
    if (managers && managers->displayManager)
        managers->displayManager->updateClippingPlanes(frameOriginOf(managers));
}

void SceneObjectManager::appendBoundsCorners(int space, GrowArray<Point3D>& points) const
{
    if (space == 1)
        appendCorners(uvBoundsMin, uvBoundsMax, points);
    else
        appendCorners(modelBoundsMin, modelBoundsMax, points);
}

GrowArray<Shape*> SceneObjectManager::collectShapesOfKind(int kind, bool includeHidden, bool includeLocked) const
{
    // Kind 0 is no kind of shape: nothing matches it.
    if (kind == 0)
        return GrowArray<Shape*>();
    return filteredCopy(allShapes, kind, includeHidden, includeLocked);
}

GrowArray<Shape*> SceneObjectManager::collectAllShapes(bool includeHidden, bool includeLocked) const
{
    return filteredCopy(allShapes, 0, includeHidden, includeLocked);
}

GrowArray<Shape*> SceneObjectManager::collectObjects(bool includeHidden, bool includeLocked) const
{
    return filteredCopy(editingSpace == 1 ? textureProxies : objects, 0, includeHidden, includeLocked);
}

GrowArray<Shape*> SceneObjectManager::stillInScene(const GrowArray<Shape*>& listed) const
{
    GrowArray<Shape*> live;
    if (listed.count == 0)
        return live;
    std::unordered_set<const Shape*> inScene(allShapes.begin(), allShapes.end());
    for (Shape* shape : listed)
        if (inScene.erase(shape))
            live.append(shape);
    return live;
}
