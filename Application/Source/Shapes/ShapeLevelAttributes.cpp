// Carrying what the cage faces hold besides positions to the levels: hidden flags,
// texture coordinates and materials; and copying texture coordinates across the mirror.
#include "Shapes/Shape.h"

#include "Shapes/LevelRegionAttributes.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/SymmetryLinks.h"

#include <algorithm>

namespace {

bool hasHiddenCorner(const Face* face)
{
    for (const FaceCorner& c : face->corners)
        if (c.vertex->isHidden() || (c.edge && c.edge->isHidden()))
            return true;
    return false;
}

bool allFacesHidden(const Edge* edge)
{
    for (const Face* f : edge->faces)
        if (!f->isHidden())
            return false;
    return true;
}

void setUVW(FaceCorner& c, float u, float v, float w)
{
    c.u = u;
    c.v = v;
    c.w = w;
}

} // namespace

namespace {

// The cage's hidden bits from its corners: a face with a hidden corner, an edge all of whose
// faces are, a vertex none of whose edges is visible.
void hideOnCage(Shape& shape)
{
    // Vertex marks count visible edges: one visible edge keeps a vertex visible whatever
    // order its edges come in. With nothing hidden no bit changes and only the counts are
    // made: the lists are read in order instead of every face's corners and every edge's
    // faces.
    bool anyHidden = false;
    for (Vertex* v : shape.vertices) {
        v->mark = 0;
        anyHidden = anyHidden || v->isHidden();
    }
    for (int i = 0; !anyHidden && i < shape.edges.count; i++)
        anyHidden = shape.edges.data[i]->isHidden();
    for (int i = 0; !anyHidden && i < shape.faces.count; i++)
        anyHidden = shape.faces.data[i]->isHidden();
    if (anyHidden)
        for (Face* face : shape.faces)
            if (!face->isHidden() && hasHiddenCorner(face))
                face->setHidden(true);
    // An edge's bit depends on its faces alone, so each edge is settled and passed to its
    // ends in one pass over the edges.
    for (Edge* edge : shape.edges) {
        if (anyHidden && edge->faces.count > 0)
            edge->setHidden(allFacesHidden(edge));
        for (Vertex* end : {edge->end1, edge->end2}) {
            if (!edge->isHidden()) {
                end->mark++;
                end->setHidden(false);
            } else if (end->mark == 0) {
                end->setHidden(true);
            }
        }
    }
}

// The children of a cage face at every level up to top, level by level: parents[p] at
// level L-1 has step children from children + p * step at level L.
template <class Visit>
void visitChildRuns(const Shape& shape, Face* face, int top, Visit visit)
{
    Face* const* parents = &face;
    int parentCount = 1;
    for (int level = 1; level <= top; level++) {
        int count = 0;
        Face** children = shape.levels.childFaces(face, level, &count);
        if (!children)
            break;
        const int step = level == 1 ? face->corners.count : 4;
        for (int p = 0; p < parentCount && (p + 1) * step <= count; p++)
            visit(parents[p], children + p * step);
        parents = children;
        parentCount = count;
    }
}

} // namespace

void Shape::propagateHidden()
{
    dropImperfectDrawArrays();
    hideOnCage(*this);
    const int top = std::min(levels.displayLevel, levels.highestLevel());
    for (int level = 1; level <= top; level++)
        copyHiddenFlagsToLevel(level);
}

void propagateHiddenOverRegion(Shape& shape, const GrowArray<Face*>& region)
{
    shape.dropImperfectDrawArrays();
    // Outside the region nothing changed. A region with nothing hidden on its faces and
    // their corners stays so (no corner hides a face, every edge keeps a shown face, every
    // corner a shown edge): the cage pass is needed only when something there is hidden.
    bool hiddenNear = false;
    for (const Face* face : region) {
        hiddenNear = hiddenNear || face->isHidden() || hasHiddenCorner(face);
        if (hiddenNear)
            break;
    }
    if (hiddenNear)
        hideOnCage(shape);
    const int top = std::min(shape.levels.displayLevel, shape.levels.highestLevel());
    for (int level = 1; level <= top; level++) {
        if (shape.levelMesh(level) == &shape)
            continue;
        for (Face* face : region) {
            const bool hidden = face->isHidden();
            int count = 0;
            Face** run = shape.levels.childFaces(face, level, &count);
            for (int k = 0; k < count; k++)
                run[k]->setHidden(hidden);
            for (const FaceCorner& c : face->corners) {
                if (c.edge) {
                    const bool edgeHidden = c.edge->isHidden();
                    Edge** edges = shape.levels.childEdges(c.edge, level, &count);
                    for (int k = 0; k < count; k++)
                        edges[k]->setHidden(edgeHidden);
                }
                if (Vertex* child = shape.vertexAtLevel(c.vertex, level))
                    child->setHidden(c.vertex->isHidden());
            }
        }
    }
}

void Shape::copyHiddenFlagsToLevel(int level)
{
    dropImperfectDrawArrays();
    if (levelMesh(level) == this)
        return;
    for (Face* face : faces) {
        const bool hidden = face->isHidden();
        int count = 0;
        Face** run = levels.childFaces(face, level, &count);
        for (int k = 0; k < count; k++)
            run[k]->setHidden(hidden);
    }
    for (Edge* edge : edges) {
        const bool hidden = edge->isHidden();
        int count = 0;
        Edge** run = levels.childEdges(edge, level, &count);
        for (int k = 0; k < count; k++)
            run[k]->setHidden(hidden);
    }
    for (Vertex* v : vertices)
        if (Vertex* child = vertexAtLevel(v, level))
            child->setHidden(v->isHidden());
}

void Shape::propagateUVsToLevels()
{
    dropImperfectDrawArrays();
    const int top = std::min(levels.displayLevel, levels.highestLevel());
    // Level L's children of one parent follow one another: n for the cage face, four for
    // each (quad) child at level L-1.
    for (Face* face : faces)
        visitChildRuns(*this, face, top, assignChildFaceUVs);
}

void propagateUVsOverRegion(Shape& shape, const GrowArray<Face*>& region)
{
    shape.dropImperfectDrawArrays();
    const int top = std::min(shape.levels.displayLevel, shape.levels.highestLevel());
    for (Face* face : region)
        visitChildRuns(shape, face, top, Shape::assignChildFaceUVs);
}

void Shape::assignChildFaceUVs(const Face* parent, Face* const* children)
{
    const int n = parent->corners.count;
    if (n == 0)
        return;
    const FaceCorner* c = parent->corners.data;
    float au = 0.0f, av = 0.0f, aw = 0.0f;
    for (int i = 0; i < n; i++) {
        au += c[i].u;
        av += c[i].v;
        aw += c[i].w;
    }
    au /= float(n);
    av /= float(n);
    aw /= float(n);
    auto mid = [&](FaceCorner& out, int a, int b) {
        const FaceCorner& ca = c[a % n];
        const FaceCorner& cb = c[b % n];
        setUVW(out, (ca.u + cb.u) * 0.5f, (ca.v + cb.v) * 0.5f, (ca.w + cb.w) * 0.5f);
    };
    for (int k = 0; k < n; k++) {
        Face* child = children[k];
        child->material = parent->material;
        if (child->corners.count < 4)
            continue;
        FaceCorner* cc = child->corners.data;
        setUVW(cc[0], au, av, aw);
        mid(cc[1], k, k + 1);
        const FaceCorner& corner = c[(k + 1) % n];
        setUVW(cc[2], corner.u, corner.v, corner.w);
        mid(cc[3], k + 1, k + 2);
    }
}

void Shape::setShowTextures(bool on)
{
    setMode(ModeShowTextures, on);
    for (int level = 1; level < levels.levelCount(); level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->setMode(ModeShowTextures, on);
    if (on)
        propagateUVsToLevels();
}

void Shape::removeMaterial(Material* material)
{
    for (Face* face : faces)
        if (face->material == material)
            face->material = Face::defaultMaterial;
    propagateUVsToLevels();
}

void Shape::mirrorUVs(const GrowArray<Face*>& list)
{
    keepSymmetryLinksCurrent(*this);
    // Listed faces of other shapes keep mark 0 and are skipped.
    for (Face* f : list)
        if (f)
            f->mark = 0;
    fillFaceMarks(1);
    for (Face* f : list) {
        if (!f || f->mark != 1)
            continue;
        Face* g = f->partner;
        const int n = f->corners.count;
        if (!g || g->corners.count != n || n <= 2)
            continue;
        const Vertex* p0 = f->corners.data[0].vertex->partner;
        const int k = p0 ? g->vertexIndex(p0) : -1;
        if (k < 0)
            continue;
        const Vertex* p1 = f->corners.data[1].vertex->partner;
        const int s = p1 && g->corners.data[(k + 1) % n].vertex == p1 ? 1 : -1;
        for (int j = 0; j < n; j++) {
            const FaceCorner& from = f->corners.data[j];
            FaceCorner& to = g->corners.data[((k + j * s) % n + n) % n];
            setUVW(to, from.u, from.v, from.w);
        }
    }
    bumpChangeCount();
}
