#include "Managers/URchangePins.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/TextureProxy.h"

#include <unordered_map>

namespace {

// Calls visit(corner, vertex) for every named corner that a proxy of the scene still has.
template <class Visit>
void eachNamedCorner(SceneObjectManager* objects, GrowArray<PinnedCorner>& corners, Visit visit)
{
    if (!objects)
        return;
    for (Shape* shape : objects->textureProxies) {
        const TextureProxy* proxy = static_cast<const TextureProxy*>(shape);
        if (!proxy->source)
            continue;
        std::unordered_map<const Face*, Face*> proxyFaceOf;
        for (PinnedCorner& named : corners) {
            if (named.source != proxy->source)
                continue;
            if (proxyFaceOf.empty())
                for (const FacePair& pair : proxy->facePairs)
                    proxyFaceOf.emplace(pair.sourceFace, pair.proxyFace);
            auto found = proxyFaceOf.find(named.sourceFace);
            if (found == proxyFaceOf.end() || !found->second)
                continue;
            Face* face = found->second;
            if (named.corner >= 0 && named.corner < face->corners.count)
                visit(named, face->corners.data[named.corner].vertex);
        }
    }
}

} // namespace

URchangePins::URchangePins(SceneObjectManager* scene, const GrowArray<Vertex*>& points) : objects(scene)
{
    if (!objects)
        return;
    const int listed = getUniqueLargeInt();
    for (Vertex* v : points)
        if (v)
            v->mark = listed;
    for (Shape* shape : objects->textureProxies) {
        const TextureProxy* proxy = static_cast<const TextureProxy*>(shape);
        if (!proxy->source)
            continue;
        for (const FacePair& pair : proxy->facePairs) {
            const Face* face = pair.proxyFace;
            if (!face)
                continue;
            for (int k = 0; k < face->corners.count; k++) {
                const Vertex* v = face->corners.data[k].vertex;
                if (v->mark != listed)
                    continue;
                PinnedCorner named;
                named.source = proxy->source;
                named.sourceFace = pair.sourceFace;
                named.corner = k;
                named.before = named.after = (v->flags2 & VertexPinned) != 0;
                named.point = face->corners.data[k].vertex;
                corners.append(named);
            }
        }
    }
}

bool URchangePins::commit()
{
    for (PinnedCorner& named : corners) {
        named.after = (named.point->flags2 & VertexPinned) != 0;
        named.point = nullptr;
    }
    corners.compact([](const PinnedCorner& named) { return named.before != named.after; });
    return corners.count > 0;
}

void URchangePins::apply(bool after)
{
    eachNamedCorner(objects, corners, [after](PinnedCorner& named, Vertex* v) {
        v->setFlag2(VertexPinned, after ? named.after : named.before);
    });
}

bool URchangePins::undo()
{
    apply(false);
    return true;
}

bool URchangePins::redo()
{
    apply(true);
    return true;
}
