// Pin, Unpin and Toggle the pins of UV layout points: unwrapping keeps pinned points in
// place. One undo step naming each pin by source face and corner.
#include "Managers/UVCommandSupport.h"

#include "Managers/URchangePins.h"

void SceneCommandManager::pinUVVertices(bool toggle, bool value)
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    Geometry* element = nullptr;
    Shape* proxy = nullptr;
    c.selection->highlightedUVComponent(&element, &proxy);
    Vertex* highlighted = element && proxy && element->geometryType() == 0 ? static_cast<Vertex*>(element) : nullptr;
    GrowArray<Vertex*> points;
    // In vertex mode the selection comes first; in the other modes the point under the
    // pointer does (the selection there holds every corner of the selected faces or edges).
    if (c.mode() == 0)
        points = c.selection->selectedUVVertices();
    if (points.count == 0 && highlighted)
        points.append(highlighted);
    if (points.count == 0 && c.mode() != 0)
        points = c.selection->selectedUVVertices();
    if (points.count == 0) {
        c.say("You must select at least one vertex to pin its UVs");
        return;
    }
    URchangePins* record = new URchangePins(c.objects, points);
    // A toggle of a point listed twice would undo itself: each point turns once.
    const int done = getUniqueLargeInt();
    for (Vertex* v : points) {
        if (v->mark == done)
            continue;
        v->mark = done;
        v->setFlag2(VertexPinned, toggle ? !(v->flags2 & VertexPinned) : value);
    }
    addUndo(record);
    redrawRequested = true;
}
