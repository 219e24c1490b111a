// Display refresh: level-vertex positions from their stencils plus displacement, and
// face and vertex normals, for the whole mesh or for a list of faces.
//
// A vertex with an empty stencil is not a computed level vertex: it keeps its position
// (and no displacement is added), so a refresh that asks for positions on a base mesh
// leaves it where the user put it.
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/SpareMemory.h"
#include "Base/UnitVector.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void addDisplacement(Vertex* v)
{
    if (const FloatTriple* d = v->displacement) {
        v->x += d->x;
        v->y += d->y;
        v->z += d->z;
    }
}

void addToNormal(Vertex* v, const Point3D& n)
{
    v->normal.x += n.x;
    v->normal.y += n.y;
    v->normal.z += n.z;
}

// The normal becomes its unit vector; a zero sum stays zero.
void normalizeNormal(Vertex* v) { setUnitVector(v->normal, v->normal.x, v->normal.y, v->normal.z); }

// Adds each face's normal into its corners' vertices, whose normals start at zero, and
// makes the sums unit; the face normals are computed on the way when asked.
void sumIntoVertexNormals(InnerShape& mesh, bool computeFaceNormals)
{
    for (Face* face : mesh.faces) {
        if (computeFaceNormals)
            face->computeNormal();
        for (const FaceCorner& c : face->corners)
            addToNormal(c.vertex, face->normal);
    }
    for (Vertex* v : mesh.vertices)
        normalizeNormal(v);
}

// Room for 1.5 vertices a face: the usual share of a region's vertices.
int vertexRoomFor(int faceCount) { return int(faceCount * 1.5); }

} // namespace

Point3D InnerShape::stencilPosition(const Vertex& vertex)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const StencilEntry& entry : vertex.stencil()) {
        const Vertex* source = entry.vertex();
        if (!source)
            continue;
        if (entry.isNested() && source->stencil().count > 0) {
            for (const StencilEntry& inner : source->stencil()) {
                const Vertex* innerSource = inner.vertex();
                if (!innerSource)
                    continue;
                float w = inner.weight * entry.weight;
                x += w * innerSource->x;
                y += w * innerSource->y;
                z += w * innerSource->z;
            }
        } else {
            x += entry.weight * source->x;
            y += entry.weight * source->y;
            z += entry.weight * source->z;
        }
    }
    return Point3D(x, y, z);
}

void InnerShape::refresh(bool normals, bool positions, int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();
    const bool smooth = isSmoothMode(mode);

    if (positions) {
        const bool zeroNormals = normals && smooth;
        for (Vertex* v : vertices) {
            if (zeroNormals)
                v->normal.set(0.0f, 0.0f, 0.0f);
            if (v->stencil().count > 0)
                v->set(stencilPosition(*v));
        }
        for (Vertex* v : vertices)
            if (v->stencil().count > 0)
                addDisplacement(v);
    }

    if (!normals)
        return;
    if (!positions)
        for (Vertex* v : vertices)
            v->normal.set(0.0f, 0.0f, 0.0f);

    if (!smooth) {
        for (Face* face : faces)
            face->computeNormal();
        return;
    }
    sumIntoVertexNormals(*this, true);
}

void InnerShape::refreshVertexNormals(int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();
    for (Vertex* v : vertices)
        v->normal.set(0.0f, 0.0f, 0.0f);
    if (isSmoothMode(mode))
        sumIntoVertexNormals(*this, false);
}

void InnerShape::refreshFaces(const GrowArray<Face*>& list, bool normals, bool positions, int mode)
{
    dropQuadGroupArrays();
    if (mode == -1)
        mode = shadingMode();

    if (positions) {
        const int stamp = getUniqueLargeInt();
        PointerArray<Vertex> moved;
        moved.reserve(vertexRoomFor(list.count));
        for (Face* face : list) {
            for (const FaceCorner& c : face->corners) {
                Vertex* v = c.vertex;
                if (v->mark == stamp)
                    continue;
                v->mark = stamp;
                if (v->stencil().count == 0)
                    continue;
                v->set(stencilPosition(*v));
                moved.append(v);
            }
        }
        for (Vertex* v : moved)
            addDisplacement(v);
    }

    if (!normals)
        return;
    if (isSmoothMode(mode)) {
        refreshRegionNormals(list);
    } else {
        for (Face* face : list)
            face->computeNormal();
    }
}

namespace {

// A drag refreshes the same faces at every step, and which of their corners add into a
// vertex normal depends on the topology alone: the plan of one list is worked out by a
// refresh as usual and kept, so later steps compute the face normals and the sums without
// reading the edges, the neighbours across them or any mark. A plan holds while its mesh's
// change count stands and the list is the same faces in the same order; every listed
// face's corners are checked against it before any normal changes.
struct RegionPlan {
    const InnerShape* mesh = nullptr;
    int key = 0;                  // the plan's change stamp on its mesh
    uint64_t lastUse = 0;
    bool repeated = false;        // the list came again: worth a plan
    bool planned = false;
    std::vector<Face*> faces;     // the list as planned
    std::vector<int> cornerEnd;   // per face, the end of its corners in corners
    std::vector<Vertex*> corners; // the listed faces' outer corners, in list order
    // Per corner: addsNormal when its face's normal adds into the vertex, startsSum at the
    // vertex's first such corner (the sum starts from zero there), endsSum at its last (the
    // sum is made unit there).
    std::vector<uint8_t> adds;

    bool matches(const InnerShape& m, const GrowArray<Face*>& list) const
    {
        return mesh == &m && faces.size() == size_t(list.count) && !m.hasChangedSinceStamp(key) &&
               (list.count == 0 || std::memcmp(faces.data(), list.data, sizeof(Face*) * size_t(list.count)) == 0);
    }
};

constexpr uint8_t addsNormal = 1, startsSum = 2, endsSum = 4;

// A few lists at once: a drag refreshes each edited shape and each displayed level.
constexpr int regionPlanSlots = 4;
// Plans are kept only for lists this long; a short list costs little either way.
constexpr int regionPlanFrom = 64;

struct RegionScratch {
    RegionPlan plans[regionPlanSlots];
    uint64_t uses = 0;
    PointerArray<Vertex> summed;
    GrowArray<FloatTriple> before;
};

thread_local RegionScratch regionScratch;

size_t releaseRegionPlans()
{
    size_t bytes = 0;
    RegionScratch& s = regionScratch;
    for (RegionPlan& plan : s.plans) {
        bytes += plan.faces.capacity() * sizeof(Face*) + plan.cornerEnd.capacity() * sizeof(int) +
                 plan.corners.capacity() * sizeof(Vertex*) + plan.adds.capacity();
        plan = RegionPlan();
    }
    bytes += size_t(s.summed.capacity) * sizeof(Vertex*) + size_t(s.before.capacity) * sizeof(FloatTriple);
    s.summed = PointerArray<Vertex>();
    s.before = GrowArray<FloatTriple>();
    return bytes;
}

// The slot for list: its plan, or a slot given over to it (the least lately used).
RegionPlan& regionPlanFor(InnerShape& mesh, const GrowArray<Face*>& list)
{
    static const bool registered = (releaseWithSpareMemory(releaseRegionPlans), true);
    (void)registered;
    RegionScratch& s = regionScratch;
    s.uses++;
    RegionPlan* oldest = &s.plans[0];
    for (RegionPlan& plan : s.plans) {
        if (plan.matches(mesh, list)) {
            plan.lastUse = s.uses;
            plan.repeated = true;
            return plan;
        }
        if (plan.lastUse < oldest->lastUse)
            oldest = &plan;
    }
    RegionPlan& plan = *oldest;
    const int key = plan.key ? plan.key : getUniqueLargeInt();
    plan = RegionPlan();
    plan.key = key;
    plan.mesh = &mesh;
    plan.lastUse = s.uses;
    plan.faces.assign(list.begin(), list.end());
    mesh.stampChangeCount(key);
    return plan;
}

// The planned refresh; false, with no vertex normal changed, when a listed face's corners
// are no longer those planned. One pass: each face's normal goes into its corners' sums as
// soon as the face is checked and computed, which adds in list order as a pass of face
// normals and then one of sums would, but reads every vertex once a step, not twice (a
// large region does not stay in the cache between two passes). A vertex's old normal is
// kept where its sum starts, so a face found changed puts back those changed so far.
bool applyRegionPlan(const RegionPlan& plan)
{
    GrowArray<FloatTriple>& kept = regionScratch.before;
    kept.count = 0;
    size_t k = 0;
    for (size_t i = 0; i < plan.faces.size(); i++) {
        Face* face = plan.faces[i];
        const GrowArray<FaceCorner>& corners = face->corners;
        const size_t end = size_t(plan.cornerEnd[i]);
        bool same = size_t(corners.count) == end - k;
        for (int j = 0; same && j < corners.count; j++)
            same = corners.data[j].vertex == plan.corners[k + size_t(j)];
        if (!same) {
            int back = 0;
            for (size_t c = 0; c < k; c++)
                if (plan.adds[c] & startsSum)
                    plan.corners[c]->normal = kept.data[back++];
            return false;
        }
        face->computeNormal();
        const FloatTriple n = face->normal;
        for (; k < end; k++) {
            const uint8_t what = plan.adds[k];
            if (!what)
                continue;
            Vertex* v = plan.corners[k];
            if (what & startsSum) {
                kept.append(v->normal);
                v->normal.set(0.0f, 0.0f, 0.0f);
            }
            v->normal.x += n.x;
            v->normal.y += n.y;
            v->normal.z += n.z;
            if (what & endsSum)
                normalizeNormal(v);
        }
    }
    return true;
}

} // namespace

void InnerShape::refreshRegionNormals(const GrowArray<Face*>& list)
{
    dropQuadGroupArrays();
    RegionPlan* plan = list.count >= regionPlanFrom ? &regionPlanFor(*this, list) : nullptr;
    if (plan && plan->planned) {
        if (applyRegionPlan(*plan))
            return;
        plan->planned = false;
    }
    // A: listed faces and the vertices whose normals are being summed; B: unlisted faces
    // across an edge of the region, and the vertices they hold, which keep their normals.
    // One pass over the region does both: a vertex summed before an unlisted neighbour
    // shows it to be B gets its old normal back at the end, so it ends as if it had never
    // been summed.
    const int stampA = getUniqueLargeInt();
    const int stampB = getUniqueLargeInt();
    for (Face* face : list)
        face->mark = stampA;

    // Kept from call to call: a drag's lists would otherwise fault in fresh pages each step.
    PointerArray<Vertex>& summed = regionScratch.summed;
    GrowArray<FloatTriple>& before = regionScratch.before;
    summed.count = 0;
    before.count = 0;
    summed.reserve(vertexRoomFor(list.count));
    before.reserve(vertexRoomFor(list.count));
    bool restore = false;
    for (Face* face : list) {
        face->computeNormal();
        for (const FaceCorner& c : face->corners) {
            const Edge* edge = c.edge;
            if (!edge || edge->faces.count != 2)
                continue;
            Face* other = edge->faces.data[0]->mark == stampA ? edge->faces.data[1] : edge->faces.data[0];
            if (other->mark == stampA || other->mark == stampB)
                continue;
            other->mark = stampB;
            for (const FaceCorner& o : other->corners) {
                restore = restore || o.vertex->mark == stampA;
                o.vertex->mark = stampB;
            }
        }
        for (const FaceCorner& c : face->corners) {
            Vertex* v = c.vertex;
            if (v->mark == stampB)
                continue;
            if (v->mark != stampA) {
                before.append(v->normal);
                v->normal.set(0.0f, 0.0f, 0.0f);
                v->mark = stampA;
                summed.append(v);
            }
            addToNormal(v, face->normal);
        }
    }
    for (int i = 0; i < summed.count; i++) {
        Vertex* v = summed.data[i];
        if (restore && v->mark == stampB)
            v->normal = before.data[i];
        else
            normalizeNormal(v);
    }
    // A list met once (a brush's region, say) is only remembered.
    if (!plan || !plan->repeated)
        return;
    // A vertex still marked A was summed from every listed corner it holds; one marked B
    // came back to its old normal.
    plan->cornerEnd.clear();
    plan->corners.clear();
    plan->adds.clear();
    for (Face* face : list) {
        for (const FaceCorner& c : face->corners) {
            plan->corners.push_back(c.vertex);
            plan->adds.push_back(c.vertex->mark == stampA ? addsNormal : 0);
        }
        plan->cornerEnd.push_back(int(plan->corners.size()));
    }
    // Each summed vertex's first and last corner: the marks are free again by now.
    const int started = getUniqueLargeInt();
    for (size_t k = 0; k < plan->corners.size(); k++)
        if (plan->adds[k] && plan->corners[k]->mark != started) {
            plan->corners[k]->mark = started;
            plan->adds[k] |= startsSum;
        }
    const int ended = getUniqueLargeInt();
    for (size_t k = plan->corners.size(); k-- > 0;)
        if (plan->adds[k] && plan->corners[k]->mark != ended) {
            plan->corners[k]->mark = ended;
            plan->adds[k] |= endsSum;
        }
    plan->planned = true;
}
