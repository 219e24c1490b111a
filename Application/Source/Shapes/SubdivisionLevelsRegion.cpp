// Rebuilding the stencils of the level vertices that descend from a region of base faces
// after the incremental update, from the region's own child faces only. Vertices on the
// region's outer border keep their stencils. The rules are the smooth and boundary ones and
// the corner rule of three or more boundary edges: creases are left to the full rebuild
// that the dirty flag brings about.
#include "Shapes/SubdivisionLevelsRegion.h"

#include "Shapes/SubdivisionLevels.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <algorithm>

namespace {

// Vertex marks of this pass.
constexpr int ToClear = -1;
constexpr int Cleared = 0;
constexpr int EdgeEndsWritten = 1;
constexpr int OnBorder = -2;

constexpr uint8_t Plain = 0;
constexpr uint8_t Expand = StencilEntry::Nested;
constexpr uint8_t OwnParent = StencilEntry::OwnParent;

void clearOnce(Vertex* v)
{
    if (v->mark == ToClear) {
        v->clearStencil();
        v->mark = Cleared;
    }
}

bool hasSource(const Vertex* v, const Vertex* source)
{
    for (const StencilEntry& e : v->stencil())
        if (e.vertex() == source)
            return true;
    return false;
}

void add(Vertex* v, Vertex* source, float weight, uint8_t kind)
{
    v->stencilToEdit().append(StencilEntry(source, weight, kind));
}

void addIfAbsent(Vertex* v, Vertex* source, float weight, uint8_t kind)
{
    if (!hasSource(v, source))
        add(v, source, weight, kind);
}

// The vertex point of own (the near end of edge, far the other end).
void addVertexPointEntries(Vertex* vp, Vertex* own, Vertex* far, const Edge* edge, Vertex* facePoint)
{
    if (vp->mark < 0)
        return;
    if (!edge->isBoundary()) {
        if (own->isBoundary())
            return;
        const float k = float(vp->tag);
        const float w = 1.0f / (k * k);
        addIfAbsent(vp, far, w, Plain);
        addIfAbsent(vp, own, (k - 2.0f) / k, OwnParent);
        if (facePoint)
            add(vp, facePoint, w, Expand);
        return;
    }
    addIfAbsent(vp, own, 0.75f, OwnParent);
    addIfAbsent(vp, far, 0.125f, Plain);
}

} // namespace

void SubdivisionLevels::rebuildChildStencils(Face* parent, Face** children)
{
    const int n = parent->corners.count;
    if (n == 0)
        return;
    Vertex* fp = children[0]->corners.data[0].vertex;
    clearOnce(fp);
    for (int i = 0; i < n; i++) {
        const FaceCorner& corner = parent->corners.data[i];
        Vertex* m = corner.vertex;
        Vertex* o = parent->corners.data[(i + 1) % n].vertex;
        const Edge* e = corner.edge;
        const Face* before = children[(i + n - 1) % n];
        Vertex* ep = before->corners.data[3].vertex;
        Vertex* vpm = before->corners.data[2].vertex;
        Vertex* vpo = children[i]->corners.data[2].vertex;
        clearOnce(ep);
        clearOnce(vpm);
        clearOnce(vpo);

        if (fp->mark >= 0)
            add(fp, m, 1.0f / float(n), Plain);

        const bool sharp = e && (e->isCreased() || e->isBoundary());
        if (ep->mark == Cleared) {
            const float w = sharp ? 0.5f : 0.25f;
            add(ep, m, w, Plain);
            add(ep, o, w, Plain);
            ep->mark = EdgeEndsWritten;
            if (!sharp)
                add(ep, fp, 0.25f, Expand);
        } else if (ep->mark >= EdgeEndsWritten) {
            if (!sharp)
                add(ep, fp, 0.25f, Expand);
        }
        if (!e)
            continue;
        // Each parent adds its face point to the vertex point of each corner once: here.
        addVertexPointEntries(vpm, m, o, e, fp);
        addVertexPointEntries(vpo, o, m, e, nullptr);
    }
}

void SubdivisionLevels::regionBorderEdges(const GrowArray<Face*>& region, GrowArray<Edge*>& border)
{
    GrowArray<Edge*> occurrences;
    for (const Face* f : region)
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                occurrences.append(c.edge);
    for (Edge* e : occurrences)
        e->mark = 0;
    for (Edge* e : occurrences)
        e->mark++;
    for (Edge* e : occurrences)
        if (e->mark < e->faces.count) {
            e->mark = e->faces.count; // listed once
            border.append(e);
        }
}

namespace {

// Corners of the region's boundary: a rebuilt vertex point whose parent has three or more
// boundary edges (a bowtie's pinch has four) stays on its parent, as in the full build.
// Each boundary edge has one face, so it is met once, from that face.
void applyCornerRule(Face* const* parents, Face* const* children, int parentCount, bool firstLevel,
                     GrowArray<Vertex*>& boundaryEnds)
{
    for (int k = 0; k < parentCount; k++) {
        const Face* parent = parents[k];
        Face* const* run = firstLevel ? children : children + 4 * k;
        const int n = parent->corners.count;
        for (int i = 0; i < n; i++) {
            const Edge* e = parent->corners.data[i].edge;
            if (!e || !e->isBoundary())
                continue;
            // Child i sits at corner i + 1; the one before it at corner i.
            boundaryEnds.append(run[(i + n - 1) % n]->corners.data[2].vertex);
            boundaryEnds.append(run[i]->corners.data[2].vertex);
        }
    }
}

void keepCornersStill(GrowArray<Vertex*>& boundaryEnds)
{
    std::sort(boundaryEnds.begin(), boundaryEnds.end());
    for (int i = 0; i < boundaryEnds.count;) {
        Vertex* vp = boundaryEnds.data[i];
        int j = i;
        while (j < boundaryEnds.count && boundaryEnds.data[j] == vp)
            j++;
        if (j - i >= 3 && vp->mark >= 0) {
            Vertex* parent = nullptr;
            for (const StencilEntry& e : vp->stencil())
                if (e.isOwnParent())
                    parent = e.vertex();
            if (parent) {
                vp->clearStencil();
                add(vp, parent, 1.0f, Plain);
            }
        }
        i = j;
    }
    boundaryEnds.clear();
}

} // namespace

void SubdivisionLevels::rebuildRegionStencils(const GrowArray<Face*>& region)
{
    rebuildRegionStencilsKeeping(*this, region, GrowArray<Vertex*>());
}

void rebuildRegionStencilsKeeping(SubdivisionLevels& stack, const GrowArray<Face*>& region,
                                  const GrowArray<Vertex*>& fixedCorners)
{
    const int top = stack.highestLevel();

    // 1. Region-border edges.
    GrowArray<Edge*> border;
    SubdivisionLevels::regionBorderEdges(region, border);

    // 2. Vertices to rebuild, with their valence: the edges of the region's children that
    // end at them, each once. A rebuilt vertex has all its faces in the region, so this is
    // its edge count, as the full construction counts it; its face count would differ
    // where an edge has three faces (an extruded inner edge's fin).
    for (int j = 1; j <= top; j++) {
        const int counted = getUniqueLargeInt();
        for (const Face* f : region) {
            int n = 0;
            Face** children = stack.childFacesByIndex(f->index, j, &n);
            for (int k = 0; k < n; k++)
                for (const FaceCorner& c : children[k]->corners) {
                    c.vertex->mark = ToClear;
                    c.vertex->tag = 0;
                }
        }
        for (const Face* f : region) {
            int n = 0;
            Face** children = stack.childFacesByIndex(f->index, j, &n);
            for (int k = 0; k < n; k++)
                for (const FaceCorner& c : children[k]->corners) {
                    Edge* e = c.edge;
                    if (!e || e->mark == counted)
                        continue;
                    e->mark = counted;
                    e->end1->tag++;
                    e->end2->tag++;
                }
        }
    }

    // 3. Vertices on the border keep their stencils.
    for (int j = 1; j <= top; j++)
        for (const Edge* e : border) {
            int n = 0;
            Edge** children = stack.childEdgesByIndex(e->index, j, &n);
            for (int k = 0; k < n; k++) {
                children[k]->end1->mark = OnBorder;
                children[k]->end2->mark = OnBorder;
            }
        }
    for (int j = 1; j <= top; j++)
        for (Vertex* v : fixedCorners)
            if (Vertex* own = stack.levelVertexOf(v, j))
                own->mark = OnBorder;

    // 4. Level by level, each parent face with its children.
    GrowArray<Vertex*> boundaryEnds;
    for (int j = 1; j <= top; j++) {
        for (Face* f : region) {
            int parentCount = 0, childCount = 0;
            Face** parents = stack.childFacesByIndex(f->index, j - 1, &parentCount);
            Face** children = stack.childFacesByIndex(f->index, j, &childCount);
            if (!parents || !children)
                continue;
            if (j == 1) {
                if (childCount >= f->corners.count) {
                    stack.rebuildChildStencils(parents[0], children);
                    applyCornerRule(parents, children, 1, true, boundaryEnds);
                }
                continue;
            }
            const int whole = std::min(parentCount, childCount / 4);
            for (int k = 0; k < whole; k++)
                stack.rebuildChildStencils(parents[k], children + 4 * k);
            applyCornerRule(parents, children, whole, false, boundaryEnds);
        }
        keepCornersStill(boundaryEnds);
    }
}
