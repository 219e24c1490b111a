/*
 * Keeps crease flags from before and after a change and writes either set back, with shape edges
 * and UV layout edges taking separate paths. The constructor sorts the listed edges by stamping
 * their marks: those held by a layout face are stored by name, those in no layout by pointer.
 * commit runs once, after the change and before a layout is rebuilt, because it still reads layout
 * edges by pointer. apply serves both undo and redo: it writes the flags, refreshes the shapes,
 * then looks the names up in the layouts the scene has at that moment.
 */
#include "Managers/URchangeCreases.h"
#include "Shapes/LevelCreaseRefresh.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <unordered_map>

namespace {

// Gives null for a hole the face does not have, so a name taken when the face had more holes is
// skipped in apply instead of read out of range.
const GrowArray<FaceCorner>* ringOf(const Face* face, int ring)
{
    if (ring < 0)
        return &face->corners;
    return ring < face->holes.count ? &face->holes.data[ring].corners : nullptr;
}

} // namespace

URchangeCreases::URchangeCreases(SceneObjectManager* scene, const GrowArray<Edge*>& changedEdges,
                                 const GrowArray<Shape*>& rebuiltShapes)
    : objects(scene)
{
    for (Shape* shape : rebuiltShapes)
        if (shape->shapeKind() != 4)
            shapes.append(shape);
    // Listed edges carry the stamp; a layout's own get the second one, and those a face of
    // the layout holds the third once named, so an edge two faces share is named once.
    const int listed = getUniqueLargeInt();
    const int inLayout = getUniqueLargeInt();
    const int named = getUniqueLargeInt();
    for (Edge* edge : changedEdges)
        edge->mark = listed;
    // Without a scene no layout is searched, and every listed edge falls through to the pointer
    // list below.
    if (objects)
        for (Shape* shape : objects->textureProxies) {
            const TextureProxy* layout = static_cast<const TextureProxy*>(shape);
            bool holdsListed = false;
            for (Edge* edge : layout->edges)
                if (edge->mark == listed) {
                    edge->mark = inLayout;
                    holdsListed = true;
                }
            if (!holdsListed)
                continue;
            for (const FacePair& pair : layout->facePairs) {
                if (!pair.proxyFace)
                    continue;
                // Starts at -1 for the outer ring: a face with two holes is walked as rings -1, 0
                // and 1.
                for (int r = -1; r < pair.proxyFace->holes.count; r++) {
                    const GrowArray<FaceCorner>& ring = *ringOf(pair.proxyFace, r);
                    for (int k = 0; k < ring.count; k++) {
                        Edge* edge = ring.data[k].edge;
                        if (!edge || edge->mark != inLayout)
                            continue;
                        edge->mark = named;
                        LayoutEdgeName name;
                        name.source = layout->source;
                        name.sourceFace = pair.sourceFace;
                        name.ring = r;
                        name.corner = k;
                        name.before = name.after = edge->isCreased();
                        layoutEdges.append(name);
                        layoutEdgesNow.append(edge);
                    }
                }
            }
        }
    // Edges still carrying the first stamp were met in no layout. Those left at the second stamp
    // belong to a layout but to none of its faces, and drop out here.
    for (Edge* edge : changedEdges)
        if (edge->mark == listed) {
            edges.append(edge);
            before.append(edge->isCreased());
        }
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
        // Appended for kept edges alone, so edges, before and after stay parallel once the
        // filtered lists are moved in.
        after.append(edges[i]->isCreased());
    }
    edges = std::move(kept);
    before = std::move(keptBefore);
    // Has to come before compact, which shifts names down and breaks the pairing by index: if only
    // the third of three names changed, it ends up at index 0 while its edge was at 2.
    for (int i = 0; i < layoutEdges.count; i++)
        layoutEdges.data[i].after = layoutEdgesNow.data[i]->isCreased();
    layoutEdgesNow.clear();
    layoutEdges.compact([](const LayoutEdgeName& name) { return name.before != name.after; });
    return edges.count > 0 || layoutEdges.count > 0;
}

void URchangeCreases::apply(bool toAfter)
{
    const GrowArray<bool>& flags = toAfter ? after : before;
    // All flags are written before the first refresh, so a shape's levels are rebuilt from the
    // final state of its edges.
    for (int i = 0; i < edges.count; i++)
        edges[i]->setCreased(flags[i]);
    for (Shape* shape : shapes)
        refreshCreasedEdges(*shape, edges);
    if (!objects || layoutEdges.count == 0)
        return;
    // The layouts as they are now: each named edge its layout still has takes its flag.
    for (Shape* shape : objects->textureProxies) {
        TextureProxy* layout = static_cast<TextureProxy*>(shape);
        if (!layout->source)
            continue;
        std::unordered_map<const Face*, Face*> layoutFaceOf;
        GrowArray<Edge*> found;
        for (const LayoutEdgeName& name : layoutEdges) {
            if (name.source != layout->source)
                continue;
            // The map is built at the first name that belongs to this layout's source, so layouts
            // the record does not concern cost no more than the comparison above.
            if (layoutFaceOf.empty())
                for (const FacePair& pair : layout->facePairs)
                    layoutFaceOf.emplace(pair.sourceFace, pair.proxyFace);
            const auto at = layoutFaceOf.find(name.sourceFace);
            if (at == layoutFaceOf.end() || !at->second)
                continue;
            const GrowArray<FaceCorner>* ring = ringOf(at->second, name.ring);
            // The layout face may have fewer corners now than when the name was taken; such a name
            // is passed over and the others still apply.
            if (!ring || name.corner < 0 || name.corner >= ring->count || !ring->data[name.corner].edge)
                continue;
            Edge* edge = ring->data[name.corner].edge;
            edge->setCreased(toAfter ? name.after : name.before);
            found.append(edge);
        }
        if (found.count > 0)
            refreshCreasedEdges(*layout, found);
    }
}

bool URchangeCreases::undo()
{
    apply(false);
    return true;
}

bool URchangeCreases::redo()
{
    apply(true);
    return true;
}
