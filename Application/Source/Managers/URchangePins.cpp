/*
 * Records the pin flag of UV layout points under names that outlast a rebuild of the layout. The
 * constructor marks the listed points and names each outer-ring corner that uses one; commit reads
 * the flags again through the vertex pointers, drops unchanged names and lets the pointers go.
 * From then on undo and redo reach the points through eachNamedCorner, which matches the names
 * against the proxies the scene has at that time.
 */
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
            // Filled at the first name that matches this proxy's source, so a proxy without named
            // corners builds no map.
            if (proxyFaceOf.empty())
                for (const FacePair& pair : proxy->facePairs)
                    proxyFaceOf.emplace(pair.sourceFace, pair.proxyFace);
            auto found = proxyFaceOf.find(named.sourceFace);
            if (found == proxyFaceOf.end() || !found->second)
                continue;
            Face* face = found->second;
            // The proxy face may have changed since the name was taken, so a corner it no longer
            // has is skipped.
            if (named.corner >= 0 && named.corner < face->corners.count)
                visit(named, face->corners.data[named.corner].vertex);
        }
    }
}

} // namespace

URchangePins::URchangePins(SceneObjectManager* scene, const GrowArray<Vertex*>& listed) : objects(scene)
{
    if (!objects)
        return;
    // Marking the points turns the test for each corner into one comparison instead of a search
    // through the list.
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : listed)
        if (v)
            v->mark = stamp;
    // Calls visit(proxy, pair, corner index) for every corner of a listed point.
    auto eachListedCorner = [this, stamp](auto visit) {
        for (Shape* shape : objects->textureProxies) {
            const TextureProxy* proxy = static_cast<const TextureProxy*>(shape);
            if (!proxy->source)
                continue;
            for (const FacePair& pair : proxy->facePairs) {
                const Face* face = pair.proxyFace;
                if (!face)
                    continue;
                for (int k = 0; k < face->corners.count; k++)
                    if (face->corners.data[k].vertex->mark == stamp)
                        visit(proxy, pair, k);
            }
        }
    };
    // Counted first: a whole layout names hundreds of thousands of corners, and growing
    // the lists step by step would copy them over and over.
    int total = 0;
    // This pass and the one below must visit the same corners, since the second fills exactly the
    // room counted here.
    eachListedCorner([&total](const TextureProxy*, const FacePair&, int) { total++; });
    corners.reserveExactly(total);
    points.reserveExactly(total);
    eachListedCorner([this](const TextureProxy* proxy, const FacePair& pair, int k) {
        Vertex* v = pair.proxyFace->corners.data[k].vertex;
        // Takes the next slot by raising count directly, with no growth check; the reservation
        // above is what makes the slot exist.
        PinnedCorner& named = corners.data[corners.count++];
        named.source = proxy->source;
        named.sourceFace = pair.sourceFace;
        named.corner = k;
        // A point shared by four faces gets four names with the same flags, so it is still found
        // if one of those faces is gone, and the order in which the names are applied does not
        // matter.
        named.before = named.after = (v->flags2 & VertexPinned) != 0;
        points.data[points.count++] = v;
    });
}

bool URchangePins::commit()
{
    // Runs before compact, while corners and points still match by index.
    for (int i = 0; i < corners.count; i++)
        corners.data[i].after = (points.data[i]->flags2 & VertexPinned) != 0;
    points.clear();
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
