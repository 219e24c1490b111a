// Mark UV Seams, its toggle and Unmark: the selected model edges' seam flags change, live
// symmetry carries them to the mirrored edges, each shape learns whether it still has a
// seam, and the layouts of the shapes are split at the new seams (in place round the
// changed edges, or rebuilt). One undo step of the shapes' texture coordinates and seams.
#include "Managers/UVCommandSupport.h"

#include "Managers/TextureProxyUpkeep.h"

void SceneCommandManager::markUVSeams(bool toggle, bool value)
{
    EditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Edge*> edges = c.selection->selectedModelEdges();
    if (edges.count == 0) {
        c.say("You must select at least one edge or shape for texture seam marking");
        return;
    }
    GrowArray<Shape*> shapes;
    for (Shape* shape : c.selection->editableModelShapes())
        if (shape && !shapes.contains(shape))
            shapes.append(shape);
    // Every shape whose edges change is recorded, whether or not it counts as editable now
    // (the edge list may outlast a change of selection mode): a seam changed outside the
    // step could never be undone.
    const int owner = getUniqueLargeInt();
    for (Edge* edge : edges)
        edge->mark = owner;
    for (Shape* shape : c.objects->objects) {
        if (shape->shapeKind() != 1 || shapes.contains(shape))
            continue;
        for (const Edge* edge : shape->edges)
            if (edge->mark == owner) {
                shapes.append(shape);
                break;
            }
    }

    UndoStep step(*this);
    GrowArray<URchangeTextures*> records;
    for (Shape* shape : shapes)
        records.append(new URchangeTextures(shape));

    // The rebuild below joins across every unmarked edge: what the layouts show split now
    // is marked first, so only the chosen edges change.
    for (Shape* shape : c.objects->textureProxies) {
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        if (proxy->source && shapes.contains(proxy->source)) {
            if (c.selection->highlightShape == proxy)
                c.selection->clearHighlight();
            markLayoutBordersAsSeams(*proxy);
        }
    }

    // The stamp tells the edges changed directly from their mirror images, which follow.
    const int stamp = getUniqueLargeInt();
    for (Edge* edge : edges) {
        edge->setSeam(toggle ? !edge->isSeam() : value);
        edge->mark = stamp;
    }
    for (Shape* shape : shapes) {
        if (shape->isSymmetryOn())
            for (Edge* edge : shape->edges) {
                if (edge->mark != stamp)
                    continue;
                Edge* partner = shape->symmetryPartnerEdge(edge);
                if (partner && partner->mark != stamp)
                    partner->setSeam(edge->isSeam());
            }
        bool anySeam = false;
        for (Edge* edge : shape->edges)
            if (edge->isSeam()) {
                anySeam = true;
                break;
            }
        // The shape's seams-present bit is the same bit of its second flag byte as an edge's.
        shape->setFlag2(EdgeSeam, anySeam);
    }

    bool rebuilt = false;
    for (Shape* shape : c.objects->textureProxies) {
        TextureProxy* proxy = static_cast<TextureProxy*>(shape);
        if (proxy->source && shapes.contains(proxy->source)) {
            if (c.selection->highlightShape == proxy)
                c.selection->clearHighlight();
            // Split and joined in place round the changed edges where it can be.
            if (!proxy->followSeamChanges())
                proxy->rebuildFromSource(nullptr, true, true);
            rebuilt = true;
        }
    }

    for (URchangeTextures* record : records)
        addUndo(record);
    step.close();
    // The rebuilt layouts' elements are new: the selection lists must not keep the old.
    if (rebuilt)
        c.selection->copySelectionToProxies();
    redrawRequested = true;
    sceneWasChanged = true;
}
