// Before a selection-changing command: the current selection goes onto the selection
// history, so "Undo Selection" can bring it back. It never touches the edit history, so a
// selection change never marks the scene modified.
#include "Managers/SceneCommandManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionElements.h"
#include "Managers/URchangeSelection.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

void SceneCommandManager::recordSelectionUndo()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection)
        return;
    // The shapes first; then the components the mode shows: a vertex selection keeps the
    // edges and faces its vertices complete, an edge selection the faces.
    GrowArray<Geometry*> elements;
    appendAll(elements, selection->editableShapes);
    switch (selection->selectionMode) {
    case 0:
        appendAll(elements, selection->selectedVertices);
        appendAll(elements, selection->selectedEdges);
        appendAll(elements, selection->selectedFaces);
        break;
    case 1:
        appendAll(elements, selection->selectedEdges);
        appendAll(elements, selection->selectedFaces);
        break;
    case 2:
        appendAll(elements, selection->selectedFaces);
        break;
    default:
        break;
    }
    selectionHistory->add(new URchangeSelection(selection, elements));
}
