// The UV layout object: construction by creation mode, links to the source, write-back of
// the coordinates, seam marking, materials, selection copies and the lifecycle.
#include "Shapes/TextureProxy.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/TextureLayoutSettings.h"

GeometryPool<TextureProxy> TextureProxy::textureProxyPool;
TARN_POOLED_NEW_IMPL(TextureProxy, TextureProxy::textureProxyPool)

float& TextureProxy::uvLayoutSpacing = TextureLayoutSettings::uvLayoutSpacing;
float TextureProxy::uvPlanarRegionDegTol = 5.0f;
float TextureProxy::nudgeUAmount = 1.0f;
float TextureProxy::nudgeVAmount = 1.0f;
float TextureProxy::nudgeRotateAmount = 45.0f;
int TextureProxy::imageExportWidth = 512;
int TextureProxy::imageExportHeight = 512;
float TextureProxy::imageExportBG[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float TextureProxy::imageExportFG[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float TextureProxy::color_texPin[4] = {87.0f / 255.0f, 158.0f / 255.0f, 230.0f / 255.0f, 1.0f};
float (&TextureProxy::color_texSeam)[4] = TextureLayoutSettings::color_texSeam;
float TextureProxy::color_texFace[4] = {1.0f, 1.0f, 1.0f, 1.0f};
bool TextureProxy::liveUnwrapping = false;

namespace {

// Element selection set only where allowed (neither hidden nor locked); cleared always.
void copySelectedBit(Geometry* to, bool selected)
{
    if (!selected)
        to->setSelected(false);
    else if (!to->isHidden() && !(to->flags2 & GeomLocked))
        to->setSelected(true);
}

// The same for a shape, whose lock lives in its mode word.
void copyShapeSelectedBit(InnerShape* to, bool selected)
{
    if (!selected)
        to->setSelected(false);
    else if (!to->isHidden() && !to->hasMode(ModeLocked))
        to->setSelected(true);
}

// The object bit of the element copies: the target object is selected when the other one
// is (if allowed), never deselected.
void selectShapeWith(InnerShape* to, const InnerShape* from)
{
    if (from->isSelected())
        copyShapeSelectedBit(to, true);
}

} // namespace

void TextureProxy::initProxyMembers()
{
    source = nullptr;
    builtAtChange = -1;
}

TextureProxy::TextureProxy() : Shape() { initProxyMembers(); }

TextureProxy::TextureProxy(Shape* shape, int mode, const GrowArray<Face*>* faces) : Shape()
{
    initProxyMembers();
    initFromSource(shape);
    // Mode 0 and any mode outside the table show the source's own coordinates.
    using Creation = void (TextureProxy::*)(const GrowArray<Face*>*);
    static const Creation creationModes[] = {
        &TextureProxy::buildFromSourceUVs,  &TextureProxy::projectXYZ,           &TextureProxy::projectPerFace,
        &TextureProxy::projectPlanarRegions, &TextureProxy::projectFromNeighbors,
        &TextureProxy::unwrapSourceLayout,
    };
    const int modeCount = int(sizeof(creationModes) / sizeof(creationModes[0]));
    const Creation create = creationModes[mode >= 0 && mode < modeCount ? mode : 0];
    (this->*create)(faces);
    if (source) {
        // The bump tells others of the new layout; the layout itself still shows the source.
        const bool recorded = seamSplitRecord.sourceChange == source->changeCount();
        source->bumpChangeCount();
        if (recorded)
            seamSplitRecord.sourceChange = source->changeCount();
    }
    noteBuiltFromSource();
}

TextureProxy::~TextureProxy()
{
    clear();
    facePairs.clear();
    seamSplitRecord.seams.clear();
}

void TextureProxy::recycle()
{
    // Unlike clear, the name goes too: the pool's next taker constructs the object afresh
    // over it.
    freeMeshAndLevels();
    facePairs.clear();
    seamSplitRecord.seams.clear();
    textureProxyPool.giveBack(this);
}

void TextureProxy::buildFromSourceUVs(const GrowArray<Face*>* faces) { rebuildFromSource(faces, true, false); }

void TextureProxy::initFromSource(Shape* shape)
{
    if (shape) {
        name = shape->name;
        name += " UV Proxy";
        // Shading mode and wire overlay follow the source; textures always show; normals,
        // subdivision and symmetry have no meaning in UV space. The lock bit and the
        // previous-mode bits keep what construction gave them.
        const uint16_t shading = uint16_t(0x1f << 5);
        modeFlags = uint16_t((modeFlags & ~shading) | (shape->modeFlags & shading));
        setMode(ModeShowTextures, true);
        setMode(ModeShowWire, shape->hasMode(ModeShowWire));
        setMode(ModeShowNormals, false);
        setMode(ModeSubdividedQuads, false);
        setMode(ModeLiveSymmetry, false);
        mirror.copyFrom(shape->mirror);
    }
    setSelected(false);
    source = shape;
}

void TextureProxy::clear()
{
    // Releasing the mesh frees the name too; a cleared layout keeps it.
    const GrowString keptName(name);
    freeMeshAndLevels();
    name = keptName;
    facePairs.clear();
    // Still a shape in the scene: the subdivision commands reach it in UV space.
    levels.reset();
}

Face* TextureProxy::sourceFaceOf(int index) const
{
    if (index < 0 || index >= facePairs.count)
        return nullptr;
    return facePairs.data[index].sourceFace;
}

Edge* TextureProxy::sourceEdgeOf(int index) const
{
    if (index < 0 || index >= edges.count)
        return nullptr;
    const Edge* e = edges.data[index];
    if (e->faces.count == 0)
        return nullptr;
    const Face* f = e->faces.data[0];
    const int k = f->edgeIndex(e);
    const Face* s = sourceFaceOf(f->index);
    if (k < 0 || !s || k >= s->corners.count)
        return nullptr;
    return s->corners.data[k].edge;
}

void TextureProxy::applyUVsToSource()
{
    auto writeRing = [](GrowArray<FaceCorner>& proxyRing, GrowArray<FaceCorner>& sourceRing) {
        if (proxyRing.count != sourceRing.count || proxyRing.count == 0)
            return;
        for (int k = 0; k < proxyRing.count; k++) {
            FaceCorner& p = proxyRing.data[k];
            FaceCorner& s = sourceRing.data[k];
            const Vertex* v = p.vertex;
            p.u = s.u = v->x;
            p.v = s.v = v->y;
            p.w = s.w = v->z;
        }
    };
    for (FacePair& pair : facePairs) {
        Face* p = pair.proxyFace;
        Face* s = pair.sourceFace;
        if (!p || !s)
            continue;
        writeRing(p->corners, s->corners);
        if (p->holes.count == s->holes.count)
            for (int j = 0; j < p->holes.count; j++)
                writeRing(p->holes.data[j].corners, s->holes.data[j].corners);
    }
    if (source && source->hasMode(ModeShowTextures) && source->shapeKind() == 1)
        source->propagateUVsToLevels();
}

void TextureProxy::markSourceSeams()
{
    if (!source)
        return;
    bool anyBorder = false;
    for (Edge* e : edges) {
        const bool border = e->faces.count <= 1;
        e->setSeam(border);
        anyBorder |= border;
    }
    for (FacePair& pair : facePairs) {
        const Face* p = pair.proxyFace;
        const Face* s = pair.sourceFace;
        if (p->corners.count != s->corners.count || p->corners.count == 0)
            continue;
        for (int k = 0; k < p->corners.count; k++) {
            Edge* pe = p->corners.data[k].edge;
            Edge* se = s->corners.data[k].edge;
            if (!se)
                continue;
            const bool border = !pe || pe->faces.count <= 1;
            se->setSeam(border);
            anyBorder |= border;
        }
    }
    // The shape's seam bit is the same bit of its second flag byte as an edge's.
    source->setFlag2(EdgeSeam, anyBorder);
}

void TextureProxy::copyMaterialsToSource()
{
    for (FacePair& pair : facePairs)
        pair.sourceFace->material = pair.proxyFace->material;
}

void TextureProxy::copyMaterialsFromSource()
{
    for (FacePair& pair : facePairs)
        pair.proxyFace->material = pair.sourceFace->material;
}

// ---- Selection ----

void TextureProxy::copyObjectSelectionToSource()
{
    if (source)
        copyShapeSelectedBit(source, isSelected());
}

void TextureProxy::copyObjectSelectionFromSource()
{
    if (source)
        copyShapeSelectedBit(this, source->isSelected());
}

void TextureProxy::copyFaceSelectionToSource()
{
    if (!source)
        return;
    selectShapeWith(source, this);
    for (FacePair& pair : facePairs)
        copySelectedBit(pair.sourceFace, pair.proxyFace->isSelected());
}

void TextureProxy::copyFaceSelectionFromSource()
{
    if (!source)
        return;
    selectShapeWith(this, source);
    for (FacePair& pair : facePairs)
        copySelectedBit(pair.proxyFace, pair.sourceFace->isSelected());
}

void TextureProxy::copyEdgeSelectionToSource()
{
    if (!source)
        return;
    selectShapeWith(source, this);
    for (Edge* e : edges) {
        if (!e->isSelected())
            continue;
        // The first face of the edge that is a proxy face of this layout names the
        // source corner.
        for (Face* f : e->faces) {
            if (f->index < 0 || f->index >= facePairs.count || facePairs.data[f->index].proxyFace != f)
                continue;
            const Face* s = facePairs.data[f->index].sourceFace;
            const int k = f->edgeIndex(e);
            if (k < 0 || k >= s->corners.count)
                continue;
            if (Edge* se = s->corners.data[k].edge)
                copySelectedBit(se, true);
            break;
        }
    }
}

void TextureProxy::copyEdgeSelectionFromSource()
{
    if (!source)
        return;
    selectShapeWith(this, source);
    for (FacePair& pair : facePairs) {
        const Face* s = pair.sourceFace;
        const Face* p = pair.proxyFace;
        for (int k = 0; k < s->corners.count && k < p->corners.count; k++) {
            const Edge* se = s->corners.data[k].edge;
            Edge* pe = p->corners.data[k].edge;
            if (se && pe && se->isSelected())
                copySelectedBit(pe, true);
        }
    }
}

void TextureProxy::copyVertexSelectionToSource()
{
    if (!source)
        return;
    selectShapeWith(source, this);
    for (Vertex* v : vertices) {
        if (!v->isProxy())
            continue;
        if (Vertex* m = static_cast<ProxyVertex*>(v)->sourceVertex)
            copySelectedBit(m, v->isSelected());
    }
}

void TextureProxy::copyVertexSelectionFromSource()
{
    if (!source)
        return;
    selectShapeWith(this, source);
    for (Vertex* v : vertices) {
        if (!v->isProxy())
            continue;
        if (const Vertex* m = static_cast<ProxyVertex*>(v)->sourceVertex)
            copySelectedBit(v, m->isSelected());
    }
}

void TextureProxy::smooth(const GrowArray<Vertex*>& list, int iterations, float volumePreserve)
{
    Shape::smooth(list, iterations, volumePreserve);
    applyUVsToSource();
}

void TextureProxy::ownPoints(const GrowArray<Vertex*>& points, GrowArray<Vertex*>& out)
{
    for (Vertex* v : points)
        v->mark = 0;
    for (Vertex* v : vertices)
        v->mark = 1;
    for (Vertex* v : points)
        if (v->mark == 1)
            out.append(v);
}
