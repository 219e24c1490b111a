/*
 * Exchanges the current selection with a stored one, so the same call serves both directions. swap
 * notes the current mode and elements, clears the selection, selects the stored elements and then
 * keeps what it noted for the next call. Stored pointers are only compared with the addresses of
 * elements the scene holds, so one that has left the scene is simply not found.
 */
#include "Managers/URchangeSelection.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"

#include <unordered_set>

namespace {

using AddressSet = std::unordered_set<const void*>;

// An element hidden or locked since it was stored stays unselected.
bool isSelectable(const Geometry* g)
{
    return !g->isHidden() && !(g->flags2 & GeomLocked);
}

template <class T>
void selectListed(const PointerArray<T>& list, const AddressSet& stored)
{
    for (T* element : list)
        if (stored.count(element) && isSelectable(element))
            element->setSelected(true);
}

template <class T>
void appendAll(GrowArray<Geometry*>& out, const GrowArray<T*>& list)
{
    for (T* element : list)
        out.append(element);
}

} // namespace

URchangeSelection::URchangeSelection(SceneSelectionManager* selectionManager, const GrowArray<Geometry*>& list)
    : elements(list), selectionMode(selectionManager ? selectionManager->selectionMode : 4), manager(selectionManager)
{
}

bool URchangeSelection::swap()
{
    if (!manager)
        return true;
    // Read before deselectAll and setSelectionMode change them. Selected objects are taken in
    // every mode, plus the faces, edges or vertices in modes 2, 1 and 0.
    int mode = manager->selectionMode;
    GrowArray<Geometry*> current;
    appendAll(current, manager->selectedObjects);
    if (mode == 2)
        appendAll(current, manager->selectedFaces);
    else if (mode == 1)
        appendAll(current, manager->selectedEdges);
    else if (mode == 0)
        appendAll(current, manager->selectedVertices);

    manager->deselectAll();
    manager->setSelectionMode(selectionMode);
    if (elements.count > 0 && manager->managers && manager->managers->objectManager) {
        AddressSet stored(elements.begin(), elements.end());
        for (Shape* shape : manager->managers->objectManager->collectAllShapes(true, true)) {
            if (stored.count(shape) && isSelectable(shape))
                shape->setSelected(true);
            selectListed(shape->vertices, stored);
            selectListed(shape->edges, stored);
            selectListed(shape->faces, stored);
        }
    }
    // Sent once, after the whole selection is in place.
    manager->notifySelectionChanged(true);
    elements = std::move(current);
    selectionMode = mode;
    return true;
}
