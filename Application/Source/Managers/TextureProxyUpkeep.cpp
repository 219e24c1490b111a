// Keeping the texture proxies in step with the scene: every plain shape gets its layout,
// layouts whose shape is gone or that repeat another of the same shape leave, and a
// layout whose shape's mesh changed since it was built is rebuilt. Building layouts walks
// every face, so after a command this only runs while a UV view is on screen; pasting
// forces it, and saving and reading (saveSceneFile, commitSceneAdditions, loadSceneFile)
// force it for the layouts there are, hidden ones too, so no file is written with a layout
// whose face pairs name faces an edit has since recycled (no layout is made there: a file
// holds the layouts the scene had).
//
// The upkeep is bookkeeping of the views and of saving, and pushes no undo step, so it
// leaves the shapes' own state as it found it: building a layout marks its borders as
// seams of its shape, and those marks are put back here. A layout is split at the UV
// discontinuities all the same; a command that joins across every unmarked edge (Move and
// Sew, the seam commands) marks its layout's borders first, inside its own undo step.
#include "Managers/EditCommandSupport.h"

#include "Managers/SceneDisplayManager.h"
#include "Managers/TextureProxyUpkeep.h"
#include "Shapes/TextureProxy.h"
#include "Shapes/TextureProxyCopy.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The change-stamp key of the texture proxies.
constexpr int proxyStampKey = 0;

// The shape tags of one run: a shape that still needs a layout, and one that has it.
constexpr int needsProxy = -1;
constexpr int hasProxy = 1;

// A shape's seam bits and its seams-present bit, taken before a layout is built on it and
// put back afterwards (the shape's edges are not touched otherwise).
class KeptSeams {
public:
    explicit KeptSeams(Shape* s) : shape(s), anySeam(s->flags2 & EdgeSeam)
    {
        seams.reserve(size_t(s->edges.count));
        for (const Edge* e : s->edges)
            seams.push_back(e->isSeam());
    }
    void restore() const
    {
        if (shape->edges.count != int(seams.size()))
            return;
        for (int i = 0; i < shape->edges.count; i++)
            shape->edges.data[i]->setSeam(seams[size_t(i)]);
        shape->setFlag2(EdgeSeam, anySeam);
    }

private:
    Shape* shape;
    bool anySeam;
    std::vector<bool> seams;
};

} // namespace

void SceneCommandManager::commandExecuted(int, int) { updateTextureProxies(false); }

void SceneCommandManager::adoptTextureProxies(const GrowArray<Shape*>& objects)
{
    for (Shape* object : objects)
        if (object && object->shapeKind() == 4)
            if (Shape* source = static_cast<TextureProxy*>(object)->source) {
                source->stampChangeCount(proxyStampKey);
                static_cast<TextureProxy*>(object)->noteBuiltFromSource();
            }
}

void SceneCommandManager::updateTextureProxies(bool force) { upkeepTextureProxies(managers, force, true); }

bool rebuildStaleLayouts(SceneManagers& managers)
{
    if (!managers.objectManager)
        return false;
    SceneSelectionManager* selection = managers.selectionManager;
    bool rebuilt = false;
    for (Shape* shape : managers.objectManager->textureProxies) {
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        // The shown ones are the upkeep's: it ran after the last command while a UV view is
        // on screen, and is forced before a command from model space without one.
        if (!proxy->isHidden() || !layoutMayBeStale(*proxy))
            continue;
        if (selection && selection->highlightShape == proxy)
            selection->clearHighlight();
        const KeptSeams seams(proxy->source);
        proxy->rebuildFromSource(nullptr, true, false);
        seams.restore();
        proxy->source->stampChangeCount(proxyStampKey);
        rebuilt = true;
    }
    if (rebuilt && selection)
        selection->copySelectionToProxies();
    return rebuilt;
}

bool layoutMayBeStale(const TextureProxy& proxy) { return proxy.source && !proxy.isCurrent(); }

void markLayoutBordersAsSeams(TextureProxy& proxy)
{
    Shape* source = proxy.source;
    if (!source)
        return;
    if (source->hasChangedSinceStamp(proxyStampKey)) {
        proxy.rebuildFromSource(nullptr, true, false);
        source->stampChangeCount(proxyStampKey);
    } else {
        proxy.markSourceSeams();
    }
}

void refreshTextureLayouts(SceneManagers& managers)
{
    upkeepTextureProxies(&managers, true, false);
    // The upkeep passes the hidden layouts by, and a file holds those too.
    rebuildStaleLayouts(managers);
}

bool upkeepTextureProxies(SceneManagers* managers, bool force, bool makeMissing, const GrowArray<Shape*>* copiedFrom,
                          const GrowArray<Shape*>* copies)
{
    if (!managers || !managers->objectManager)
        return false;
    SceneObjectManager& objects = *managers->objectManager;
    SceneSelectionManager* selection = managers->selectionManager;
    if (!force && !(managers->displayManager && managers->displayManager->showsUVView()))
        return false;

    const GrowArray<Shape*> visibleProxies = objects.collectShapesOfKind(4, false, true);
    const GrowArray<Shape*> allProxies = objects.collectShapesOfKind(4, true, true);
    const GrowArray<Shape*> shapes = objects.collectShapesOfKind(1, true, true);

    // Hidden layouts count here, so their shapes get no second one.
    std::unordered_set<const Shape*> isPlainShape;
    isPlainShape.reserve(size_t(shapes.count));
    for (Shape* shape : shapes) {
        shape->tag = needsProxy;
        isPlainShape.insert(shape);
    }
    for (Shape* proxy : allProxies)
        if (Shape* source = static_cast<TextureProxy*>(proxy)->source)
            source->tag = hasProxy;

    // A pasted copy's object, and the layouts this run makes for such objects.
    std::unordered_map<const Shape*, Shape*> objectOfCopy;
    if (copiedFrom && copies && copiedFrom->count == copies->count)
        for (int i = 0; i < copies->count; i++)
            if (copiedFrom->data[i]->shapeKind() == 1)
                objectOfCopy.emplace(copies->data[i], copiedFrom->data[i]);
    std::unordered_map<const Shape*, TextureProxy*> madeFor;

    bool selectionDue = false;
    GrowArray<Shape*> created;
    for (Shape* shape : shapes) {
        if (!makeMissing || shape->tag != needsProxy)
            continue;
        TextureProxy* layout = nullptr;
        const auto object = objectOfCopy.find(shape);
        if (object != objectOfCopy.end()) {
            const auto made = madeFor.find(object->second);
            if (made != madeFor.end())
                layout = copyLayoutForCopy(*made->second, shape);
        }
        if (layout) {
            // Taken as built, as Paste adopts the layouts it copies.
            shape->stampChangeCount(proxyStampKey);
            layout->noteBuiltFromSource();
        } else {
            const KeptSeams seams(shape);
            layout = new TextureProxy(shape, ProxyFromSourceUVs, nullptr);
            seams.restore();
            shape->stampChangeCount(proxyStampKey);
            if (!objectOfCopy.empty())
                madeFor.emplace(shape, layout);
        }
        created.append(layout);
        selectionDue = true;
    }

    // A source met a second time has had its tag turned, so the repeat is found in one
    // pass.
    const int met = hasProxy + 1;
    GrowArray<Shape*> stale;
    GrowArray<TextureProxy*> kept;
    for (Shape* shape : visibleProxies) {
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        Shape* source = proxy->source;
        if (!source || !isPlainShape.count(source)) {
            stale.append(proxy);
        } else if (source->tag == met) {
            stale.append(proxy);
        } else {
            source->tag = met;
            kept.append(proxy);
        }
    }
    if (stale.count > 0) {
        // The highlight must not name the leaving layouts' elements.
        if (selection && stale.contains(selection->highlightShape))
            selection->clearHighlight();
        objects.deleteTextureProxies(stale);
        selectionDue = true;
    }

    for (TextureProxy* proxy : kept) {
        Shape* source = proxy->source;
        if (!source->hasChangedSinceStamp(proxyStampKey))
            continue;
        if (selection && selection->highlightShape == proxy)
            selection->clearHighlight();
        const KeptSeams seams(source);
        proxy->rebuildFromSource(nullptr, true, false);
        seams.restore();
        source->stampChangeCount(proxyStampKey);
        selectionDue = true;
    }

    if (created.count > 0)
        objects.addShapes(created);
    // copySelectionToProxies announces unless the selection has no scene to read.
    const bool announced =
        selectionDue && selection && selection->managers && selection->managers->objectManager;
    if (selectionDue && selection)
        selection->copySelectionToProxies();
    // New and departed layouts change which are on screen now, not after the next command.
    if ((created.count > 0 || stale.count > 0) && managers->displayManager)
        managers->displayManager->syncSceneTextureProxies();
    return announced;
}
