// Writing the SHAP, TEXP and INST chunks of the binary scene format. A shape's mesh is
// planned first (its lengths and small bodies), then written element by element into the
// blocks the scene writer hands to the file.
#include "Files/BinaryObjectChunks.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Files/SceneReferences.h"
#include "Files/StreamPrimitives.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/SymmetryLinks.h"
#include "Shapes/TextureProxy.h"

namespace {

int materialNumber(const Face* face) { return face->material ? face->material->index : -1; }

template <class Out>
void writePoint(Out& out, const Point3D& p)
{
    out.f32(p.x);
    out.f32(p.y);
    out.f32(p.z);
}

// DINF, PINF, AXIS: the sub-chunks every object chunk carries.
void writeDisplayInfo(ChunkWriter& out, const Shape* shape)
{
    size_t at = out.begin("DINF");
    out.i32(shape->shadingMode());
    out.flag(shape->hasMode(ModeShowWire));
    out.flag(shape->hasMode(ModeShowTextures));
    out.flag(shape->hasMode(ModeShowNormals));
    out.flag(shape->isHidden());
    out.end(at);
    at = out.begin("PINF");
    out.flag(shape->hasMode(ModeLocked));
    // The display level of a shape: a reserved slot that files before it left at 0, so
    // they still read at the cage. Instances and layouts show no levels of their own.
    out.i32(shape->shapeKind() == 1 ? shape->displayLevel() : 0);
    for (int i = 0; i < 6; i++)
        out.i32(0);
    out.end(at);
    at = out.begin("AXIS");
    writePoint(out, shape->pivot());
    writePoint(out, shape->axisX());
    writePoint(out, shape->axisY());
    writePoint(out, shape->axisZ());
    out.end(at);
}

void writeName(ChunkWriter& out, const Shape* shape)
{
    const size_t at = out.begin("SNAM");
    out.string16(shape->name);
    out.end(at);
}

// An element's partner, when it is an element of the same list.
template <class Element>
const Element* listedPartner(const Element* partner, const PointerArray<Element>& list)
{
    if (!partner || partner->index < 0 || partner->index >= list.count || list[partner->index] != partner)
        return nullptr;
    return partner;
}

template <class Out>
void writeRing(Out& out, const GrowArray<FaceCorner>& ring)
{
    out.u32(uint32_t(ring.count));
    for (const FaceCorner& c : ring)
        out.u32(uint32_t(c.vertex->index));
}

// A sub-chunk whose body was built on its own.
void appendSubChunk(ChunkWriter& out, const char* tag, const ChunkWriter& body)
{
    out.header(tag, body.size());
    out.append(body);
}

// The lengths of a mesh's sub-chunks, worked out before any is written so that the object
// chunk's own length comes first and the large bodies can go to the file as they are made.
// The small bodies (partners, creases, seams, material runs) are gathered here whole.
struct MeshPlan {
    size_t ringBytes = 0, holeBytes = 0, coordinateBytes = 0;
    ChunkWriter vertexPartners, creases, seams, facePartners, materials;

    MeshPlan(const Shape* shape, bool layout)
    {
        const PointerArray<Vertex>& vertices = shape->vertices;
        for (int i = 0; i < vertices.count; i++)
            if (const Vertex* p = listedPartner(vertices[i]->partner, vertices)) {
                vertexPartners.i32(i);
                vertexPartners.i32(p->index);
            }
        const PointerArray<Edge>& edges = shape->edges;
        for (int i = 0; i < edges.count; i++) {
            if (edges[i]->isCreased())
                creases.u32(uint32_t(i));
            if (edges[i]->isSeam())
                seams.u32(uint32_t(i));
        }
        const PointerArray<Face>& faces = shape->faces;
        int previousMaterial = -2;
        for (int i = 0; i < faces.count; i++) {
            const Face* f = faces[i];
            ringBytes += 4 + size_t(f->corners.count) * 4;
            size_t corners = size_t(f->corners.count);
            for (const Face& hole : f->holes) {
                corners += size_t(hole.corners.count);
                if (hole.corners.count >= 3)
                    holeBytes += 8 + size_t(hole.corners.count) * 4;
            }
            coordinateBytes += 8 + corners * 8;
            if (const Face* p = listedPartner(f->partner, faces)) {
                facePartners.i32(i);
                facePartners.i32(p->index);
            }
            // Runs: the first face of each stretch of faces with one material.
            const int number = materialNumber(f);
            if (number != previousMaterial) {
                materials.u32(uint32_t(i));
                materials.i32(number);
            }
            previousMaterial = number;
        }
        if (layout)
            coordinateBytes = 0;
    }

    // Every mesh sub-chunk, headers included.
    size_t bytes(const Shape* shape, bool layout) const
    {
        // VRTS, VMIR, EDGS, ECRS, TXSM, FACS, FAHS and FMIR are always there.
        size_t total = 8 * 8 + size_t(shape->vertices.count) * 12 + vertexPartners.size() +
                       size_t(shape->edges.count) * 8 + creases.size() + seams.size() + ringBytes + holeBytes +
                       facePartners.size();
        if (!layout)
            total += 8 + coordinateBytes;
        if (shape->faces.count > 0)
            total += 8 + materials.size();
        return total;
    }
};

// VRTS, VMIR, EDGS, ECRS, TXSM, FACS, FAHS, FTVS (not for a layout), FMIR, FAMA (when there
// are faces); the large bodies are written element by element into the blocks the writer
// hands on.
void writeMesh(ChunkWriter& out, Shape* shape, bool layout, const MeshPlan& plan)
{
    const PointerArray<Vertex>& vertices = shape->vertices;
    const PointerArray<Edge>& edges = shape->edges;
    const PointerArray<Face>& faces = shape->faces;
    out.header("VRTS", size_t(vertices.count) * 12);
    for (const Vertex* v : vertices) {
        ChunkCursor at = out.setAside(12);
        writePoint(at, layout ? uvToPlanePoint(*v) : Point3D(v->x, v->y, v->z));
        out.settle();
    }
    appendSubChunk(out, "VMIR", plan.vertexPartners);

    out.header("EDGS", size_t(edges.count) * 8);
    for (const Edge* e : edges) {
        ChunkCursor at = out.setAside(8);
        at.u32(uint32_t(e->end1->index));
        at.u32(uint32_t(e->end2->index));
        out.settle();
    }
    appendSubChunk(out, "ECRS", plan.creases);
    appendSubChunk(out, "TXSM", plan.seams);

    out.header("FACS", plan.ringBytes);
    for (const Face* f : faces) {
        ChunkCursor at = out.setAside(4 + size_t(f->corners.count) * 4);
        writeRing(at, f->corners);
        out.settle();
    }
    out.header("FAHS", plan.holeBytes);
    if (plan.holeBytes > 0)
        for (int i = 0; i < faces.count; i++)
            for (const Face& hole : faces[i]->holes)
                if (hole.corners.count >= 3) {
                    ChunkCursor at = out.setAside(8 + size_t(hole.corners.count) * 4);
                    at.u32(uint32_t(i));
                    writeRing(at, hole.corners);
                    out.settle();
                }
    // Every corner's coordinates, outer ring first, then each hole ring (also one of fewer
    // than three corners, which FAHS leaves out). A layout has none.
    if (!layout) {
        out.header("FTVS", plan.coordinateBytes);
        for (int i = 0; i < faces.count; i++) {
            const Face* f = faces[i];
            int total = f->corners.count;
            for (const Face& hole : f->holes)
                total += hole.corners.count;
            ChunkCursor at = out.setAside(8 + size_t(total) * 8);
            at.u32(uint32_t(i));
            at.u32(uint32_t(total));
            for (const FaceCorner& c : f->corners) {
                at.f32(c.u);
                at.f32(c.v);
            }
            for (const Face& hole : f->holes)
                for (const FaceCorner& c : hole.corners) {
                    at.f32(c.u);
                    at.f32(c.v);
                }
            out.settle();
        }
    }
    appendSubChunk(out, "FMIR", plan.facePartners);
    if (faces.count > 0)
        appendSubChunk(out, "FAMA", plan.materials);
}

void writeLayoutLinks(ChunkWriter& out, TextureProxy* layout, const WrittenObjects& numbers)
{
    Shape* source = layout->source;
    const int sourceNumber = numbers.numberOf(source);
    if (!source || sourceNumber < 0)
        return;
    // The source was renumbered when its own chunk was written.
    size_t at = out.begin("TEXF");
    out.u32(uint32_t(sourceNumber));
    for (const FacePair& pair : layout->facePairs) {
        const Face* p = pair.proxyFace;
        const Face* s = pair.sourceFace;
        if (!p || !s || !listedPartner(p, layout->faces) || !listedPartner(s, source->faces))
            continue;
        out.u32(uint32_t(p->index));
        out.u32(uint32_t(s->index));
    }
    out.end(at);
    at = out.begin("PINV");
    for (int i = 0; i < layout->vertices.count; i++)
        if (layout->vertices[i]->flags2 & VertexPinned)
            out.u32(uint32_t(i));
    out.end(at);
}

void writeDisplacement(ChunkWriter& out, Shape* shape)
{
    shape->rebuildLevelsIfDirty();
    GrowArray<InnerShape*> meshes;
    shape->collectLevelMeshes(meshes);
    const size_t disp = out.begin("DISP");
    for (int level = 1; level < meshes.count; level++) {
        const size_t at = out.begin("DISL");
        out.u32(uint32_t(level));
        const PointerArray<Vertex>& vertices = meshes[level]->vertices;
        for (int i = 0; i < vertices.count; i++)
            if (const FloatTriple* d = vertices[i]->displacement) {
                out.u32(uint32_t(i));
                out.f32(d->x);
                out.f32(d->y);
                out.f32(d->z);
            }
        out.end(at);
    }
    out.end(disp);
}

} // namespace

void writeShapeChunk(ChunkWriter& out, Shape* shape, const WrittenObjects& numbers)
{
    const int kind = shape->shapeKind();
    if (kind != 1 && kind != 4)
        return;
    // The partner sub-chunks name only links that stand.
    keepSymmetryLinksCurrent(*shape);
    shape->renumberElements();
    const bool layout = kind == 4;
    // What comes before the mesh and after it is small and built aside; the mesh is
    // planned, so the chunk's length is known before its first byte.
    ChunkWriter front;
    writeDisplayInfo(front, shape);
    writeName(front, shape);
    size_t at = front.begin("MIRP");
    writePoint(front, shape->mirror.point);
    writePoint(front, shape->mirror.normal);
    front.flag(shape->isSymmetryOn());
    front.end(at);
    at = front.begin("IMRP");
    front.i32(shape->instanceMirrorAxis);
    front.flag(shape->instanceMirror != nullptr);
    front.end(at);

    ChunkWriter back;
    if (layout)
        writeLayoutLinks(back, static_cast<TextureProxy*>(shape), numbers);
    if (shape->hasDisplacement()) {
        writeDisplacement(back, shape);
        // Rebuilding the levels may have numbered the cage's elements for itself.
        shape->renumberElements();
    }
    const MeshPlan plan(shape, layout);

    out.header(layout ? "TEXP" : "SHAP", front.size() + plan.bytes(shape, layout) + back.size());
    out.append(front);
    writeMesh(out, shape, layout, plan);
    out.append(back);
}

void writeInstanceChunk(ChunkWriter& out, ShapeInstance* instance, const WrittenObjects& numbers)
{
    const size_t chunk = out.begin("INST");
    writeName(out, instance);
    size_t at = out.begin("INSI");
    out.i32(numbers.numberOf(instance->master));
    out.end(at);
    writeDisplayInfo(out, instance);
    at = out.begin("SMTX");
    for (float value : instance->scaleMatrix)
        out.f32(value);
    out.end(at);
    out.end(chunk);
}
