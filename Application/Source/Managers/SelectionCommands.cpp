// The commands that change the selection as a whole: select all, invert, grow, shrink,
// expand to connected regions, convert between vertices, edges and faces, deselect the
// inactive objects, and the group commands. Each announces its result.

#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <unordered_set>

namespace {

// Commands read the selection mode to choose which kind of element to touch, then change the
// selected flags of vertices, edges, faces or whole shapes. Where the result depends on
// neighbours, they first record what to change, in a list or as marks on the elements, and apply
// it afterwards, so that one change does not feed the next. Marks are shared scratch space and are
// reset before use. Commands that alter the selection finish by notifying and asking for a redraw,
// while the group commands that read members first drop those no longer in the scene.
enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// Flips one element: a selected one is deselected, another selected when it is free.
void flip(Geometry* g)
{
    if (g->isSelected())
        g->setSelected(false);
    else
        SceneSelectionManager::selectIfFree(g);
}

template <class T>
void selectEvery(const PointerArray<T>& list)
{
    for (T* element : list)
        SceneSelectionManager::selectIfFree(element);
}

template <class T>
void flipEvery(const PointerArray<T>& list)
{
    for (T* element : list)
        flip(element);
}

// The face across each outer-ring corner edge, every face of that edge but the face itself.
template <class Visit>
void forEdgeNeighbours(Face* face, Visit visit)
{
    // Corners without an edge are passed over. A neighbour that shares two edges is visited twice,
    // and an edge with three faces yields two neighbours, so visitors must cope with repeats.
    for (const FaceCorner& corner : face->corners) {
        if (!corner.edge)
            continue;
        for (Face* other : corner.edge->faces)
            if (other != face)
                visit(other, corner.edge);
    }
}

} // namespace

void SceneSelectionManager::selectAll()
{
    if (highlightAllowance() != 1)
        return;
    // Object mode draws on the whole scene, the element modes only on shapes that are already
    // selected. Multi mode selects nothing, yet the change is still announced.
    if (selectionMode == ObjectMode) {
        if (managers && managers->objectManager)
            for (Shape* object : managers->objectManager->collectObjects(false, false))
                selectIfFree(object);
    } else if (selectionMode != MultiMode) {
        for (Shape* object : selectedObjects) {
            if (selectionMode == FaceMode)
                selectEvery(object->faces);
            else if (selectionMode == EdgeMode)
                selectEvery(object->edges);
            else
                selectEvery(object->vertices);
        }
    }
    notifySelectionChanged(true);
    redrawRequested = true;
}

void SceneSelectionManager::deselectInactive()
{
    // Everything is deselected first and the editable shapes are then taken back, so a selected
    // shape that is not editable drops out.
    for (Shape* object : selectedObjects)
        object->setSelected(false);
    for (Shape* object : editableShapes)
        selectIfFree(object);
    notifySelectionChanged(true);
    // With no object left selected the element modes have nothing to work on, so the mode falls
    // back to objects.
    if (selectedObjects.count == 0)
        setSelectionMode(ObjectMode);
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneSelectionManager::invertSelection()
{
    if (editableShapes.count == 0) {
        showMessage("Nothing is selected");
        return;
    }
    if (selectionMode == ObjectMode) {
        if (managers && managers->objectManager)
            for (Shape* object : managers->objectManager->collectObjects(false, false))
                flip(object);
    } else if (selectionMode != MultiMode) {
        for (Shape* object : selectedObjects) {
            if (selectionMode == FaceMode)
                flipEvery(object->faces);
            else if (selectionMode == EdgeMode)
                flipEvery(object->edges);
            else
                flipEvery(object->vertices);
        }
    }
    // Multi mode changed nothing above, so it gets a redraw but no announcement.
    if (selectionMode != MultiMode)
        notifySelectionChanged(true);
    redrawRequested = true;
}

void SceneSelectionManager::growSelection()
{
    // Set before any branch, so that the early returns below leave a redraw requested too.
    redrawRequested = true;
    if (selectionMode == FaceMode) {
        if (selectedFaces.count == 0) {
            if (highlightFace)
                selectIfFree(highlightFace);
            else {
                // selectAll announces its own result, so returning here avoids a second notice.
                selectAll();
                return;
            }
        }
        // Neighbours are gathered before any is selected. Selecting them during the walk could
        // make a new face count as selected and spread the growth past one ring.
        GrowArray<Face*> collected;
        for (Face* face : selectedFaces) {
            // The list can hold a face whose flag is already off; such a face must not seed any
            // growth.
            if (!face->isSelected())
                continue;
            forEdgeNeighbours(face, [&](Face* other, Edge*) {
                if (!other->isSelected())
                    collected.append(other);
            });
        }
        for (Face* face : collected)
            selectIfFree(face);
    } else if (selectionMode == EdgeMode) {
        // Marks left by an earlier command would otherwise count as ends of selected edges.
        for (Shape* object : editableShapes)
            object->zeroVertexMarks();
        for (Edge* edge : selectedEdges) {
            edge->end1->mark = 1;
            edge->end2->mark = 1;
        }
        // The marks were fixed before this pass, so growth is one step. In a chain a-b-c-d-e with
        // b-c selected, b and c are marked; a-b and c-d join, d-e does not.
        for (Shape* object : editableShapes)
            for (Edge* edge : object->edges)
                if (edge->end1->mark == 1 || edge->end2->mark == 1)
                    selectIfFree(edge);
    } else if (selectionMode == VertexMode) {
        // Collected first for the same one-step growth: along 1-2-3-4 with 2 selected, 1 and 3 are
        // added. Selecting 3 at once could pull in 4 when the next edge is looked at.
        GrowArray<Vertex*> collected;
        for (Shape* object : editableShapes)
            for (Edge* edge : object->edges) {
                if (edge->end1->isSelected())
                    collected.append(edge->end2);
                if (edge->end2->isSelected())
                    collected.append(edge->end1);
            }
        for (Vertex* v : collected)
            selectIfFree(v);
    } else {
        // Object and multi mode have no notion of neighbours here, so nothing is announced.
        return;
    }
    notifySelectionChanged(true);
}

void SceneSelectionManager::shrinkSelection()
{
    if (editableShapes.count == 0) {
        showMessage("Nothing is selected");
        return;
    }
    redrawRequested = true;
    if (selectionMode == FaceMode) {
        // A single selected face is kept, since shrinking would leave nothing selected.
        if (selectedFaces.count == 1)
            return;
        // Borders are judged against the selection as it stood; deselecting at once would turn the
        // next face into a border face and eat further inwards.
        GrowArray<Face*> collected;
        for (Face* face : selectedFaces) {
            if (!face->isSelected())
                continue;
            bool touchesUnselected = false;
            forEdgeNeighbours(face, [&](Face* other, Edge*) { touchesUnselected |= !other->isSelected(); });
            if (touchesUnselected)
                collected.append(face);
        }
        // A selection with no unselected neighbour loses its open border instead.
        if (collected.count == 0)
            for (Face* face : selectedFaces) {
                if (!face->isSelected())
                    continue;
                // An edge with one face lies on an open border. A closed mesh that is selected
                // throughout has none, so the list stays empty and the selection is kept.
                for (const FaceCorner& corner : face->corners)
                    if (corner.edge && corner.edge->faces.count == 1) {
                        collected.append(face);
                        break;
                    }
            }
        for (Face* face : collected)
            face->setSelected(false);
    } else if (selectionMode == EdgeMode) {
        if (selectedEdges.count == 1)
            return;
        for (Shape* object : editableShapes)
            object->zeroVertexMarks();
        // Marks both ends of every unselected edge; the next pass drops each edge that touches a
        // mark. In a chain a-b-c-d-e with only a-b unselected, a and b are marked, b-c goes, and
        // c-d and d-e stay.
        for (Shape* object : editableShapes)
            for (Edge* edge : object->edges)
                if (!edge->isSelected()) {
                    edge->end1->mark = 1;
                    edge->end2->mark = 1;
                }
        for (Shape* object : editableShapes)
            for (Edge* edge : object->edges)
                if (edge->end1->mark == 1 || edge->end2->mark == 1)
                    edge->setSelected(false);
    } else if (selectionMode == VertexMode) {
        if (selectedVertices.count == 1)
            return;
        // A vertex goes when the other end of one of its edges is unselected. The flags are read
        // for all edges before any is cleared, which keeps the shrink to one step.
        GrowArray<Vertex*> collected;
        for (Shape* object : editableShapes)
            for (Edge* edge : object->edges) {
                if (!edge->end1->isSelected())
                    collected.append(edge->end2);
                if (!edge->end2->isSelected())
                    collected.append(edge->end1);
            }
        for (Vertex* v : collected)
            v->setSelected(false);
    } else {
        return;
    }
    notifySelectionChanged(true);
}

void SceneSelectionManager::expandSelection()
{
    if (editableShapes.count == 0) {
        showMessage("Nothing is selected");
        return;
    }
    // Marks are cleared over the scene's objects, not just the editable ones, before the seeds are
    // set.
    if (managers && managers->objectManager)
        for (Shape* object : managers->objectManager->collectObjects(false, false))
            object->zeroVertexMarks();
    // The seeds come from the selected vertex list in every mode, so in edge and face mode too the
    // expansion starts only from vertices that list holds.
    for (Vertex* v : selectedVertices)
        v->mark = 1;
    for (Shape* object : editableShapes)
        object->markConnected(1);
    // One corner or one end is tested for the whole element. That holds as long as markConnected
    // leaves all vertices of a connected piece with the same mark.
    for (Shape* object : editableShapes) {
        if (selectionMode == FaceMode) {
            for (Face* face : object->faces)
                if (face->corners.count > 0 && face->corners[0].vertex->mark == 1)
                    selectIfFree(face);
        } else if (selectionMode == EdgeMode) {
            for (Edge* edge : object->edges)
                if (edge->end1->mark == 1)
                    selectIfFree(edge);
        } else if (selectionMode == VertexMode) {
            for (Vertex* v : object->vertices)
                if (v->mark == 1)
                    selectIfFree(v);
        }
    }
    notifySelectionChanged(true);
    redrawRequested = true;
}

void SceneSelectionManager::convertSelection(int target)
{
    if (target == selectionMode)
        return;
    // The old selection is cleared before the new one is built, and the lists are walked again
    // below to set the marks. The code therefore counts on them still holding the old entries
    // after setSelected(false).
    for (Vertex* v : selectedVertices)
        v->setSelected(false);
    for (Edge* edge : selectedEdges)
        edge->setSelected(false);
    for (Face* face : selectedFaces)
        face->setSelected(false);
    for (Shape* object : editableShapes)
        object->zeroVertexMarks();
    for (Vertex* v : selectedVertices)
        v->mark = 1;
    const int from = selectionMode;
    // Face and edge selections are also marked on the elements themselves, because vertex marks
    // alone cannot tell which faces or edges were chosen.
    if (from == FaceMode) {
        for (Shape* object : editableShapes)
            object->fillFaceMarks(0);
        for (Face* face : selectedFaces)
            face->mark = 1;
    } else if (from == EdgeMode) {
        for (Shape* object : editableShapes)
            object->fillEdgeMarks(0);
        for (Edge* edge : selectedEdges)
            edge->mark = 1;
    }

    // A target of objects or multi matches no branch, so those conversions only clear the element
    // selection.
    for (Shape* object : editableShapes) {
        if (target == FaceMode) {
            for (Face* face : object->faces) {
                bool all = true;
                for (const FaceCorner& corner : face->corners) {
                    // Coming from edges, the edges themselves must be marked. Two opposite edges
                    // of a quad mark all four vertices but only two of its four edges, so the quad
                    // is not selected. A corner without an edge also rules its face out.
                    const bool marked = from == EdgeMode ? corner.edge && corner.edge->mark == 1
                                                         : corner.vertex->mark == 1;
                    if (!marked) {
                        all = false;
                        break;
                    }
                }
                if (all)
                    selectIfFree(face);
            }
        } else if (target == EdgeMode) {
            // Coming from faces, only edges that bound a marked face are taken, hole borders
            // included. Testing vertex marks instead could add an edge that merely joins two
            // chosen faces.
            if (from == FaceMode) {
                for (Face* face : object->faces) {
                    if (face->mark != 1)
                        continue;
                    for (const FaceCorner& corner : face->corners)
                        if (corner.edge)
                            selectIfFree(corner.edge);
                    for (const Face& hole : face->holes)
                        for (const FaceCorner& corner : hole.corners)
                            if (corner.edge)
                                selectIfFree(corner.edge);
                }
            } else {
                // Coming from vertices, both ends must be marked; one marked end is not enough.
                for (Edge* edge : object->edges) {
                    if (edge->end1->mark == 1 && edge->end2->mark == 1)
                        selectIfFree(edge);
                    else
                        edge->setSelected(false);
                }
            }
        } else if (target == VertexMode) {
            for (Vertex* v : object->vertices) {
                if (v->mark == 1)
                    selectIfFree(v);
                else
                    v->setSelected(false);
            }
        }
    }
    // Written directly: converting asks no tool.
    selectionMode = selectedObjects.count == 0 ? ObjectMode : target;
    // The notice comes after the mode is written, so whoever reacts to it reads the new mode.
    notifySelectionChanged(true);
    redrawRequested = true;
}

void SceneSelectionManager::groupSelection()
{
    if (editableShapes.count == 0) {
        showMessage("You must select vertices, edges, faces, or objects to group");
        return;
    }
    // Members are gathered as Geometry pointers so that one Group constructor serves all four
    // kinds. Multi mode has no single kind and leaves without creating a group.
    GrowArray<Geometry*> members;
    int type = -1;
    switch (selectionMode) {
    case VertexMode:
        type = GroupVertices;
        for (Vertex* v : selectedVertices)
            members.append(v);
        break;
    case EdgeMode:
        type = GroupEdges;
        for (Edge* edge : selectedEdges)
            members.append(edge);
        break;
    case FaceMode:
        type = GroupFaces;
        for (Face* face : selectedFaces)
            members.append(face);
        break;
    case ObjectMode:
        type = GroupObjects;
        for (Shape* object : selectedObjects)
            members.append(object);
        break;
    default:
        return;
    }
    GrowArray<InnerShape*> shapes;
    for (Shape* object : editableShapes)
        shapes.append(object);
    // The group is allocated only when there is a manager to hand it to, and no pointer to it is
    // kept here.
    if (managers && managers->objectManager)
        managers->objectManager->addGroup(new Group(type, members, shapes));
    if (managers && managers->applicationManager)
        managers->applicationManager->requestObjectWindowsUpdate();
    redrawRequested = true;
}

void SceneSelectionManager::dropDeadGroupMembers()
{
    if (!managers || !managers->objectManager)
        return;
    SceneObjectManager* objects = managers->objectManager;
    // The live elements by address. A member that an edit recycled is not among them and
    // is never read: its memory may be back in a pool, or poisoned.
    std::unordered_set<const void*> live;
    // This must reach every element a group may name: whatever is left out of the set is taken for
    // dead and removed from its groups.
    for (Shape* object : objects->collectAllShapes(true, true)) {
        live.insert(object);
        for (Vertex* v : object->vertices)
            live.insert(v);
        for (Edge* edge : object->edges)
            live.insert(edge);
        for (Face* face : object->faces)
            live.insert(face);
    }
    for (Group* group : objects->groups) {
        // Only addresses are compared. They were stored from Shape, Vertex, Edge and Face pointers
        // and are looked up from Geometry and InnerShape pointers, so the base has to sit at the
        // same address as the full object.
        group->members.compact([&live](Geometry* g) { return live.count(g) != 0; });
        group->shapes.compact([&live](InnerShape* s) { return live.count(s) != 0; });
    }
}

void SceneSelectionManager::selectAffectedGroups()
{
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    if (editableShapes.count == 0) {
        showMessage("You must select vertices, edges, faces, or objects to select affected groups");
        return;
    }
    if (!objects || objects->groups.count == 0) {
        showMessage("There are no groups in the scene to select affected groups");
        return;
    }
    // Has to run before hasSelectedMember, which works on the members.
    dropDeadGroupMembers();
    // Affected groups are fixed before any is selected. With groups {1, 2} and {2, 3} and only 1
    // selected, just the first is affected, although 2 becomes selected with it.
    GrowArray<Group*> affected;
    for (Group* group : objects->groups)
        if (selectionModeForGroupType(group->type) == selectionMode && group->hasSelectedMember())
            affected.append(group);
    for (Group* group : affected)
        group->selectMembers();
    notifySelectionChanged(true);
    redrawRequested = true;
}

void SceneSelectionManager::selectNextGroup()
{
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    if (!objects || objects->groups.count == 0) {
        showMessage("There are no groups in the scene to select next group");
        return;
    }
    dropDeadGroupMembers();
    // A group is passed over when its kind does not fit the mode, or when its members are all
    // hidden or all locked.
    auto eligible = [this](const Group* group) {
        return selectionModeForGroupType(group->type) == selectionMode && !group->allMembersHidden() &&
               !group->allMembersLocked();
    };
    Group* chosen = nullptr;
    bool fullySelectedSeen = false;
    for (Group* group : objects->groups) {
        if (!eligible(group))
            continue;
        // Tested before the flag is set below, so the fully selected group is never its own
        // successor. With A, B, C and B selected, B sets the flag and C is chosen.
        if (fullySelectedSeen && !chosen) {
            deselectAll();
            group->selectMembers();
            chosen = group;
        }
        // Once a group has been chosen its own members are selected, so the search for a fully
        // selected one ends there.
        if (!chosen && group->allMembersSelected())
            fullySelectedSeen = true;
    }
    // Reached when no eligible group is fully selected or none follows it. Either way the first
    // eligible one is taken, so the command wraps from C back to A.
    if (!chosen) {
        for (Group* group : objects->groups)
            if (eligible(group)) {
                deselectAll();
                group->selectMembers();
                break;
            }
    }
    notifySelectionChanged(true);
    redrawRequested = true;
}
