/*
 * Edits the scene's group list and refills a group from the current selection. Adding and removing
 * touch the list alone, and of the two only removal asks the object windows to update. Refilling
 * hands the group two lists: components mixed with shapes, and the shapes alone.
 */
#include "Managers/SceneObjectManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionElements.h"
#include "Shapes/Shape.h"

void SceneObjectManager::addGroup(Group* group)
{
    if (group)
        groups.append(group);
}

void SceneObjectManager::removeGroup(Group* group)
{
    groups.remove(group);
    requestObjectWindowsUpdate();
}

void SceneObjectManager::setGroupMembers(Group* group)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!group || !selection)
        return;
    // Each mode takes its own components and those of the coarser kinds below it; the
    // shapes come last.
    int mode = selection->selectionMode;
    if (mode != 0 && mode != 1 && mode != 2 && mode != 4)
        return;
    GrowArray<Geometry*> members;
    // Mode 1, for example, skips the vertices and gathers edges, faces and shapes; mode 4 fails
    // all three tests and gathers shapes alone.
    if (mode == 0)
        appendAll(members, selection->selectedVertices);
    if (mode <= 1)
        appendAll(members, selection->selectedEdges);
    if (mode <= 2)
        appendAll(members, selection->selectedFaces);
    appendAll(members, selection->editableShapes);
    if (members.count == 0)
        return;
    GrowArray<InnerShape*> shapes;
    for (Shape* shape : selection->editableShapes)
        shapes.append(shape);
    group->setMembers(members, shapes);
}
