// Crease Edges and Uncrease Edges: the selected edges (the highlight does not count) become
// sharp or smooth for the subdivision, and the levels of the editable shapes follow (their
// stencils along the edges made again).
// The flags are saved data: the change is one undo step.
#include "Managers/EditCommandSupport.h"

#include "Managers/URchangeCreases.h"
#include "Shapes/LevelCreaseRefresh.h"

namespace {

void setCreases(SceneCommandManager& m, bool creased, const char* refusal)
{
    EditContext c(m);
    if (!c.ready())
        return;
    if (c.selection->selectedEdges.count == 0) {
        c.say(refusal);
        return;
    }
    GrowArray<Edge*> edges;
    edges.assign(c.selection->selectedEdges);
    const GrowArray<Shape*> shapes = meshShapes(c.selection->editableShapes);
    URchangeCreases* record = new URchangeCreases(c.objects, edges, shapes);
    for (Edge* edge : edges)
        edge->setCreased(creased);
    for (Shape* shape : shapes)
        refreshCreasedEdges(*shape, edges);
    m.addUndo(record);
    m.redrawRequested = true;
}

} // namespace

void SceneCommandManager::creaseEdges() { setCreases(*this, true, "You must select at least one edge to crease"); }

void SceneCommandManager::uncreaseEdges()
{
    setCreases(*this, false, "You must select at least one edge to uncrease");
}
