// The UV commands that lay whole islands out again: Scale UVs To Bounds, Unwrap UVs Using
// LSCM, Scale UVs Proportionally and Arrange UVs In Bounds. Each records the sources'
// texture coordinates as one undo step, never the proxy points: a later rebuild of the
// layout recycles those.
#include "Managers/UVCommandSupport.h"

#include "Base/Face.h"
#include "Shapes/UVLayout.h"

namespace {

// The proxies of both lists, each once.
GrowArray<TextureProxy*> proxiesOfBoth(const GrowArray<Shape*>& a, const GrowArray<Shape*>& b)
{
    GrowArray<Shape*> all(a);
    for (Shape* shape : b)
        all.append(shape);
    return proxiesWithSource(all);
}

// Every face of the listed proxies, in list order.
GrowArray<Face*> facesOfProxies(const GrowArray<Shape*>& proxies)
{
    GrowArray<Face*> out;
    for (TextureProxy* proxy : proxiesWithSource(proxies))
        for (Face* face : proxy->faces)
            out.append(face);
    return out;
}

// After the points moved: each proxy writes its layout into its source.
void writeBack(TextureProxy* proxy)
{
    proxy->applyUVsToSource();
    proxy->resetAxes();
}

// The selected UV faces, or every face of the proxies to edit, laid out by act on each
// proxy as one undo step; a refusal when there are neither. True when it acted.
template <class Act>
bool layOutFaces(SceneCommandManager& m, const char* refusal, Act act)
{
    UVEditContext c(m);
    if (!c.ready())
        return false;
    GrowArray<Face*> faces = c.selection->selectedUVFaces();
    const GrowArray<Shape*> toEdit = c.selection->textureProxiesToEdit();
    if (faces.count == 0 && toEdit.count == 0) {
        c.say(refusal);
        return false;
    }
    if (faces.count == 0)
        faces = facesOfProxies(toEdit);
    {
        UndoStep step(m);
        recordSourcesAround(m, proxiesOfBoth(c.selection->editableUVShapes(), toEdit),
                            [&](TextureProxy* proxy) { act(faces, proxy); });
    }
    m.redrawRequested = true;
    m.sceneWasChanged = true;
    return true;
}

} // namespace

void SceneCommandManager::scaleUVsToBounds()
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    GrowArray<Vertex*> points = c.selection->selectedUVVertices();
    const GrowArray<Shape*> toEdit = c.selection->textureProxiesToEdit();
    if (points.count == 0 && toEdit.count == 0) {
        c.say("You must select vertices, edges, faces, or objects for scaling UVs.");
        return;
    }
    if (points.count == 0)
        for (TextureProxy* proxy : proxiesWithSource(toEdit))
            for (Vertex* v : proxy->vertices)
                points.append(v);
    {
        UndoStep step(*this);
        recordSourcesAround(*this, proxiesOfBoth(c.selection->editableUVShapes(), toEdit), [&](TextureProxy* proxy) {
            // One box over every point of every proxy: fitted once, before the first write-back.
            if (points.count > 0) {
                fitPointsToUnitSquare(points);
                points.clear();
            }
            writeBack(proxy);
        });
    }
    c.announce();
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneCommandManager::unwrapUVs()
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    GrowArray<Vertex*> points = c.selection->selectedUVVertices();
    GrowArray<Shape*> toEdit = c.selection->textureProxiesToEdit();
    GrowArray<Shape*> editable = c.selection->editableUVShapes();
    const GrowArray<Shape*> objects = c.selection->selectedUVObjects();
    if (points.count == 0) {
        // The island under the pointer stands in for an empty selection.
        Geometry* element = nullptr;
        Shape* proxy = nullptr;
        c.selection->highlightedUVComponent(&element, &proxy);
        if (element && proxy && element->geometryType() == 0) {
            points.append(static_cast<Vertex*>(element));
            if (!editable.contains(proxy))
                editable.append(proxy);
        }
    }
    if (points.count == 0 && toEdit.count == 0 && objects.count == 0) {
        c.say("You must select vertices, edges, faces, or objects for unwrapping UVs.");
        return;
    }
    if (points.count == 0 && toEdit.count == 0)
        toEdit = objects;
    // A closed island has nowhere to open: its solve would fold it onto a sliver. Refused
    // before anything is recorded, so the UVs stay as they were.
    bool closed = false;
    if (toEdit.count > 0) {
        for (TextureProxy* proxy : proxiesWithSource(toEdit))
            closed = closed || proxy->hasClosedIsland(proxy->faces);
    } else {
        for (TextureProxy* proxy : proxiesWithSource(editable)) {
            const GrowArray<Vertex*> own = pointsOfProxy(proxy, points);
            closed = closed || (own.count > 0 && proxy->hasClosedIslandWithPoints(own));
        }
    }
    if (closed) {
        c.say("Mark seams first: a closed surface cannot be flattened without them.");
        return;
    }
    {
        UndoStep step(*this);
        // Whole proxies win over points.
        if (toEdit.count > 0)
            recordSourcesAround(*this, proxiesWithSource(toEdit),
                                [](TextureProxy* proxy) { proxy->unwrapAll(-1); });
        else
            recordSourcesAround(*this, proxiesWithSource(editable), [&](TextureProxy* proxy) {
                const GrowArray<Vertex*> own = pointsOfProxy(proxy, points);
                if (own.count > 0)
                    proxy->unwrapIslandsWithPoints(own, -1);
            });
    }
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneCommandManager::scaleUVsProportionally()
{
    layOutFaces(*this, "You must select at least one face or object for scaling UVs proportionally.",
                [](GrowArray<Face*>& faces, TextureProxy* proxy) { proxy->scaleUVsProportionally(faces); });
}

void SceneCommandManager::arrangeUVsInBounds()
{
    const bool acted = layOutFaces(*this, "You must select faces or objects to arrange UVs in bounds.",
                                   [](GrowArray<Face*>& faces, TextureProxy* proxy) {
                                       // The islands of every proxy are packed together, once,
                                       // before the first write-back.
                                       if (faces.count > 0) {
                                           ::arrangeUVsInBounds(faces);
                                           faces.clear();
                                       }
                                       writeBack(proxy);
                                   });
    if (acted)
        EditContext(*this).announce();
}
