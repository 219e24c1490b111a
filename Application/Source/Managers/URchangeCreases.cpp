#include "Managers/URchangeCreases.h"
#include "Shapes/LevelCreaseRefresh.h"

#include "Base/Edge.h"
#include "Shapes/Shape.h"

URchangeCreases::URchangeCreases(const GrowArray<Edge*>& changedEdges, const GrowArray<Shape*>& rebuiltShapes)
{
    edges.assign(changedEdges);
    shapes.assign(rebuiltShapes);
    before.reserve(edges.count);
    for (Edge* edge : edges)
        before.append(edge->isCreased());
}

bool URchangeCreases::commit()
{
    GrowArray<Edge*> kept;
    GrowArray<bool> keptBefore;
    for (int i = 0; i < edges.count; i++) {
        if (edges[i]->isCreased() == before[i])
            continue;
        kept.append(edges[i]);
        keptBefore.append(before[i]);
        after.append(edges[i]->isCreased());
    }
    edges = std::move(kept);
    before = std::move(keptBefore);
    return edges.count > 0;
}

void URchangeCreases::apply(const GrowArray<bool>& flags)
{
    for (int i = 0; i < edges.count; i++)
        edges[i]->setCreased(flags[i]);
    for (Shape* shape : shapes)
        refreshCreasedEdges(*shape, edges);
}

bool URchangeCreases::undo()
{
    apply(before);
    return true;
}

bool URchangeCreases::redo()
{
    apply(after);
    return true;
}
