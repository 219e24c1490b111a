#pragma once
// What the UV commands share: the texture proxies among a list of shapes, and the record
// of each proxy's source around a change of its layout.
//
// The records hold the sources' corner coordinates, never proxy vertices: the upkeep,
// Mark UV Seams and every rebuild recycle a proxy's vertices, and Undo after a rebuild
// would otherwise write into elements that are gone. The proxy follows its source at the
// next upkeep (Undo bumps the source's change count).

#include "Base/Vertex.h"
#include "Managers/EditCommandSupport.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/TextureProxyUpkeep.h"
#include "Managers/URchangeTextures.h"
#include "Shapes/TextureProxy.h"

#include <unordered_map>
#include <vector>

// The context of a command that reads the layouts. Unforced, the upkeep stays idle while no
// UV view is on screen, so a layout may lag its shape by any number of commands (an edit or
// an Undo since it was built) and may even name elements its shape no longer has: from
// model space the layouts are brought up to date before the command reads them. With a UV
// view shown (always so in UV space, which follows the current view) the upkeep ran after
// the last command.
struct UVEditContext : EditContext {
    explicit UVEditContext(SceneCommandManager& m) : EditContext(m)
    {
        SceneDisplayManager* display = m.managers ? m.managers->displayManager : nullptr;
        if (objects && objects->space() == 0 && !(display && display->showsUVView()))
            m.updateTextureProxies(true);
        // The upkeep leaves hidden layouts as they are; a command may still reach them.
        if (m.managers)
            rebuildStaleLayouts(*m.managers);
    }
};

// The listed texture proxies that have a source, each once, in list order.
inline GrowArray<TextureProxy*> proxiesWithSource(const GrowArray<Shape*>& shapes)
{
    GrowArray<TextureProxy*> out;
    for (Shape* shape : shapes) {
        if (!shape || shape->shapeKind() != 4)
            continue;
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        if (proxy->source && !out.contains(proxy))
            out.append(proxy);
    }
    return out;
}

// Records every distinct source of the proxies, then runs change on each proxy, then hands
// the records over: the caller has a step open, so the command is undone as one.
template <class Change>
void recordSourcesAround(SceneCommandManager& m, const GrowArray<TextureProxy*>& proxies, Change change)
{
    GrowArray<Shape*> sources;
    GrowArray<URchangeTextures*> records;
    for (TextureProxy* proxy : proxies)
        if (!sources.contains(proxy->source)) {
            sources.append(proxy->source);
            records.append(new URchangeTextures(proxy->source));
        }
    for (TextureProxy* proxy : proxies)
        change(proxy);
    for (URchangeTextures* record : records)
        m.addUndo(record);
}

// The points that are vertices of the proxy, each once, in list order (vertex marks are
// overwritten).
inline GrowArray<Vertex*> pointsOfProxy(const TextureProxy* proxy, const GrowArray<Vertex*>& points)
{
    const int own = getUniqueLargeInt();
    const int taken = getUniqueLargeInt();
    for (Vertex* v : proxy->vertices)
        v->mark = own;
    GrowArray<Vertex*> out;
    for (Vertex* v : points)
        if (v && v->mark == own) {
            v->mark = taken;
            out.append(v);
        }
    return out;
}

// The listed elements of each proxy (repeats kept, list order), split before any proxy
// changes: a command that rebuilds one layout recycles its elements, which the list still
// names, so the later proxies must not read them. Only pointers are compared here.
template <class T, class ElementsOf>
std::vector<GrowArray<T*>> splitByProxy(const GrowArray<TextureProxy*>& proxies, const GrowArray<T*>& list,
                                        ElementsOf elementsOf)
{
    std::unordered_map<const T*, size_t> owner;
    for (int i = 0; i < proxies.count; i++)
        for (T* element : elementsOf(*proxies.data[i]))
            owner.emplace(element, size_t(i));
    std::vector<GrowArray<T*>> out(size_t(proxies.count));
    for (T* element : list) {
        const auto it = owner.find(element);
        if (it != owner.end())
            out[it->second].append(element);
    }
    return out;
}
