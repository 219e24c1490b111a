// Split Loop and Cut: new edges across a ring of edges or a strip of faces (Cut also
// across one edge, several sections at once, or between selected vertices). The new
// edges end selected and announced.
#include "Managers/EditCommandSupport.h"

#include "Tools/SceneToolManager.h"

namespace {

// "Cut Options".
const int cutOptionsGroup = 49;

// The new edges selected and announced; nothing when no edge was made.
void selectNew(const EditContext& c, const GrowArray<Edge*>& made)
{
    if (made.count == 0)
        return;
    selectEdges(made);
    c.announce();
}

} // namespace

void SceneCommandManager::splitLoop(bool selectNewEdges)
{
    EditContext c(*this);
    if (!c.ready())
        return;
    GrowArray<Edge*> edges = c.selection->targetEdges();
    const GrowArray<Face*> faces = c.selection->targetFaces();
    GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    GrowArray<Edge*> made;
    if (edges.count > 0 && shapes.count > 0) {
        // The edge path ignores selectNewEdges: the new edges are always selected.
        GrowArray<Edge*> own;
        shapes[0]->collectOwnEdges(edges, own);
        if (edges.count == 1) {
            // One edge stands for its whole ring.
            c.selection->selectRing();
            edges = c.selection->targetEdges();
            shapes = meshShapes(c.selection->targetShapes());
        } else if (!shapes[0]->edgesFormRing(own)) {
            // Edges that are not a ring are bevelled instead.
            if (c.tools)
                c.tools->startBevel();
            return;
        }
        {
            UndoStep step(*this);
            recordEachShape(*this, shapes, true, [&](Shape* shape) { shape->splitLoop(edges, &made, 1); });
        }
        c.selection->deselectAll();
    } else if (faces.count > 0 && shapes.count > 0) {
        {
            UndoStep step(*this);
            if (selectNewEdges)
                c.selection->setSelectionMode(1);
            recordEachShape(*this, shapes, true, [&](Shape* shape) {
                shape->splitLoopInFaces(faces, selectNewEdges ? &made : nullptr);
            });
        }
        if (selectNewEdges)
            c.selection->deselectAll();
    } else {
        c.say("You must select multiple edges or faces to use the split loop command");
    }
    selectNew(c, made);
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneCommandManager::cutSelection()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    int sections = c.application ? c.application->getIntOption(cutOptionsGroup, "Cut Sections") : 0;
    // A value read from a file may lie outside what the options window offers.
    sections = sections < 1 ? 1 : (sections > 100 ? 100 : sections);
    const int mode = c.mode();
    SceneSelectionManager& s = *c.selection;
    GrowArray<Edge*> made;
    if (mode == 4 || (s.selectedVertices.count == 0 && s.selectedObjects.count > 0 && mode == 0)) {
        if (managers && managers->toolManager)
            managers->toolManager->startSplitTool();
        return;
    }
    if (mode == 2) {
        if (s.selectedFaces.count > 0)
            splitLoop(false);
        return;
    }
    if (mode == 1) {
        const GrowArray<Shape*> editable = meshShapes(s.editableShapes);
        if (s.selectedEdges.count > 1 && editable.count > 0) {
            GrowArray<Edge*> edges;
            edges.assign(s.selectedEdges);
            {
                UndoStep step(*this);
                recordEachShape(*this, editable, true, [&](Shape* shape) { shape->splitLoop(edges, &made, sections); });
            }
            s.deselectAll();
        } else if (s.selectedEdges.count == 1 || s.highlightEdge) {
            Edge* edge = s.selectedEdges.count == 1 ? s.selectedEdges[0] : s.highlightEdge;
            for (Shape* object : meshShapes(s.selectedObjects)) {
                if (!object->edges.contains(edge))
                    continue;
                GrowArray<Edge*> one;
                one.append(edge);
                URChangeGeometry* record = new URChangeGeometry(object, true);
                object->splitLoop(one, &made, sections);
                addUndo(record);
                break;
            }
        }
    } else if (mode == 0) {
        if (s.selectedVertices.count == 0)
            return;
        GrowArray<Vertex*> points;
        points.assign(s.selectedVertices);
        recordSelectionUndo();
        UndoStep step(*this);
        recordEachShape(*this, meshShapes(s.editableShapes), true,
                        [&](Shape* shape) { shape->connectVertices(points); });
    } else {
        return;
    }
    selectEdges(made);
    c.announce();
}
