/*
 * Remembers, for each selection manager, which texture proxy faces the last copy of a face
 * selection left selected, so that the next copy changes only those and the newly chosen ones.
 * After a full copy, remember stores a signature of each proxy and its source; matches later
 * compares these with the live shapes. Then carry moves the bits, calling prime on a record's
 * first use to build its face lookup, and appendSelectedFaces reads back the result. A successful
 * matches must come just before carry, because carry follows the stored pointers without comparing
 * signatures again.
 */
#include "Managers/ProxySelectionShadow.h"

#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

bool selectionAllowed(const Face* face) { return !face->isHidden() && !(face->flags2 & GeomLocked); }

// Never destroyed: a selection manager of static storage may be destroyed after it would be.
std::unordered_map<const SceneSelectionManager*, std::unique_ptr<ProxySelectionShadow>>& shadows()
{
    static auto* table = new std::unordered_map<const SceneSelectionManager*, std::unique_ptr<ProxySelectionShadow>>;
    return *table;
}

} // namespace

ProxySelectionShadow& ProxySelectionShadow::of(const SceneSelectionManager* owner)
{
    // Indexing inserts an empty pointer for a new owner, filled just below. The returned reference
    // stays valid while other owners are added, until drop erases this one.
    std::unique_ptr<ProxySelectionShadow>& shadow = shadows()[owner];
    if (!shadow)
        shadow.reset(new ProxySelectionShadow);
    return *shadow;
}

// Without this, a later manager created at the same address would inherit the old one's records.
void ProxySelectionShadow::drop(const SceneSelectionManager* owner) { shadows().erase(owner); }

const ProxySelectionShadow* ProxySelectionShadow::knownFaces(const SceneSelectionManager* owner)
{
    // Uses find, since indexing would add an entry for an owner that has none.
    auto found = shadows().find(owner);
    return found != shadows().end() && found->second->facesKnown ? found->second.get() : nullptr;
}

void ProxySelectionShadow::forget()
{
    records.clear();
    objects.clear();
    valid = false;
}

ProxySelectionShadow::Record ProxySelectionShadow::signatureOf(TextureProxy* proxy)
{
    Record record;
    record.proxy = proxy;
    record.source = proxy->source;
    record.proxyChanges = proxy->changeCount();
    record.proxyFaces = proxy->faces.count;
    record.proxyFaceData = proxy->faces.data;
    record.pairs = proxy->facePairs.count;
    record.pairData = proxy->facePairs.data;
    // Without a source the source fields keep their zero and null defaults, and remember marks
    // such a record unusable.
    if (Shape* source = proxy->source) {
        record.sourceChanges = source->changeCount();
        record.sourceFaces = source->faces.count;
        record.sourceFaceData = source->faces.data;
        record.sourceSelected = source->isSelected();
    }
    return record;
}

bool ProxySelectionShadow::sameSignature(const Record& a, const Record& b)
{
    // Only what signatureOf fills is compared; the lookup, the selected pairs and the two state
    // flags are derived later. The list addresses catch a list that was replaced by another of
    // equal length.
    return a.proxy == b.proxy && a.source == b.source && a.proxyChanges == b.proxyChanges &&
           a.sourceChanges == b.sourceChanges && a.proxyFaces == b.proxyFaces && a.sourceFaces == b.sourceFaces &&
           a.pairs == b.pairs && a.proxyFaceData == b.proxyFaceData && a.sourceFaceData == b.sourceFaceData &&
           a.pairData == b.pairData && a.sourceSelected == b.sourceSelected;
}

void ProxySelectionShadow::remember(const GrowArray<Shape*>& copied, const GrowArray<Shape*>& spaceObjects)
{
    // Built aside because the old records are still searched for their unusable flags. Fresh
    // records start unprimed even when nothing changed, as the full copy has rewritten the face
    // bits.
    std::vector<Record> fresh;
    for (Shape* shape : copied) {
        // Kind 4 is what makes the cast to TextureProxy below valid.
        if (shape->shapeKind() != 4)
            continue;
        Record record = signatureOf(static_cast<TextureProxy*>(shape));
        // A proxy whose links broke the rules stays on the whole way until it changes.
        for (const Record& old : records)
            if (old.unusable && sameSignature(old, record))
                record.unusable = true;
        // A layout not rebuilt since its source changed may name recycled source faces.
        if (!record.source || !static_cast<TextureProxy*>(shape)->isCurrent())
            record.unusable = true;
        fresh.push_back(std::move(record));
    }
    records = std::move(fresh);
    objects.assign(spaceObjects);
    valid = true;
}

bool ProxySelectionShadow::matches(const GrowArray<Shape*>& copied, const GrowArray<Shape*>& spaceObjects) const
{
    if (!valid || objects.count != spaceObjects.count)
        return false;
    // Compares addresses and order only; the remembered objects are not followed.
    for (int i = 0; i < objects.count; i++)
        if (objects[i] != spaceObjects[i])
            return false;
    // Steps through the records in parallel with the proxies in copied, so a proxy that was added,
    // removed or moved fails the match.
    size_t next = 0;
    for (Shape* shape : copied) {
        if (shape->shapeKind() != 4)
            continue;
        if (next >= records.size() || records[next].proxy != shape || records[next].unusable)
            return false;
        if (!sameSignature(records[next], signatureOf(static_cast<TextureProxy*>(shape))))
            return false;
        next++;
    }
    return next == records.size();
}

bool ProxySelectionShadow::prime(Record& record)
{
    const TextureProxy* proxy = record.proxy;
    const Shape* source = record.source;
    // Needs a source, which holds because carry rejects unusable records before priming. Example:
    // with three source faces, pair 0 for face 2 and pair 1 for face 0 give the lookup 1, -1, 0.
    record.pairOfSourceFace.assign(size_t(source->faces.count), -1);
    record.selectedPairs.clear();
    // Pair j must hold the proxy's face j and a source face at its own index, each source
    // face once: then a source face finds its pair, and pair order is face order.
    bool sound = proxy->faces.count == proxy->facePairs.count;
    for (int j = 0; sound && j < proxy->facePairs.count; j++) {
        const FacePair& pair = proxy->facePairs.data[j];
        if (!pair.sourceFace || !pair.proxyFace || proxy->faces.data[j] != pair.proxyFace) {
            sound = false;
            break;
        }
        const int i = pair.sourceFace->index;
        if (i < 0 || i >= source->faces.count || source->faces.data[i] != pair.sourceFace ||
            record.pairOfSourceFace[size_t(i)] != -1) {
            sound = false;
            break;
        }
        record.pairOfSourceFace[size_t(i)] = j;
        if (pair.proxyFace->isSelected())
            record.selectedPairs.push_back(j);
    }
    if (!sound) {
        record.pairOfSourceFace.clear();
        record.selectedPairs.clear();
        // Makes matches fail from now on, and remember hands the flag on while the signature stays
        // the same.
        record.unusable = true;
        return false;
    }
    record.primed = true;
    return true;
}

bool ProxySelectionShadow::carry(const GrowArray<Face*>& selectedSourceFaces)
{
    if (!valid)
        return false;
    // All records are primed before any bit changes, since priming reads the current bits as the
    // old selection.
    for (Record& record : records)
        if (record.unusable || (!record.primed && !prime(record)))
            return false;
    // Every lookup first, so a broken link leaves every bit as it was.
    std::vector<std::pair<size_t, int>> hits;
    for (Face* face : selectedSourceFaces) {
        const int i = face->index;
        // The search goes on after a hit because several proxies may share one source. Comparing
        // the address at the index rejects a face of another shape that has the same index.
        for (size_t r = 0; r < records.size(); r++) {
            const Record& record = records[r];
            if (!record.sourceSelected || i < 0 || i >= record.sourceFaces || record.source->faces.data[i] != face)
                continue;
            const int j = record.pairOfSourceFace[size_t(i)];
            if (j < 0)
                continue;
            if (j >= record.proxy->facePairs.count || record.proxy->facePairs.data[j].sourceFace != face)
                return false;
            hits.emplace_back(r, j);
        }
    }
    // Clearing comes before setting, or a face in both selections would end up cleared. Old pairs
    // 1 and 4 with hits 4 and 2 lose both bits, gain 4 and 2, and leave 2, 4 after the sort.
    for (Record& record : records) {
        if (!record.sourceSelected)
            continue;
        for (int j : record.selectedPairs)
            record.proxy->facePairs.data[j].proxyFace->setSelected(false);
        record.selectedPairs.clear();
    }
    for (const auto& hit : hits) {
        Record& record = records[hit.first];
        Face* face = record.proxy->facePairs.data[hit.second].proxyFace;
        // A skipped face is left out of selectedPairs too, so the list keeps agreeing with the
        // bits.
        if (!selectionAllowed(face))
            continue;
        face->setSelected(true);
        record.selectedPairs.push_back(hit.second);
    }
    for (Record& record : records) {
        if (!record.sourceSelected)
            continue;
        // Hits arrive in the order of the source selection and may repeat if a face is listed
        // twice; sorting and removing repeats restores face order for appendSelectedFaces.
        std::sort(record.selectedPairs.begin(), record.selectedPairs.end());
        record.selectedPairs.erase(std::unique(record.selectedPairs.begin(), record.selectedPairs.end()),
                                   record.selectedPairs.end());
        TextureProxy* proxy = record.proxy;
        if (!proxy->isHidden() && !proxy->hasMode(ModeLocked))
            proxy->setSelected(true);
    }
    return true;
}

bool ProxySelectionShadow::appendSelectedFaces(const Shape* object, GrowArray<Face*>& out) const
{
    if (!valid)
        return false;
    for (const Record& record : records) {
        // An unprimed record has not read its bits yet, so its empty list means unknown and the
        // caller must walk the faces. Once primed, an empty list truly means none are selected,
        // and the answer is true.
        if (record.proxy != object || !record.primed)
            continue;
        for (int j : record.selectedPairs)
            out.append(record.proxy->facePairs.data[j].proxyFace);
        return true;
    }
    return false;
}
