// Writing the SHAP, TEXP and INST chunks of the binary scene format. Each chunk is built
// in memory and handed to the file in one piece by the scene writer.
#include "Files/BinaryObjectChunks.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Files/SceneReferences.h"
#include "Files/StreamPrimitives.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

namespace {

int materialNumber(const Face* face) { return face->material ? face->material->index : -1; }

void writePoint(ChunkWriter& out, const Point3D& p)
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
    for (int i = 0; i < 7; i++)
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

template <class Test>
void writeEdgeIndices(ChunkWriter& out, const char* tag, const PointerArray<Edge>& edges, Test test)
{
    const size_t at = out.begin(tag);
    for (int i = 0; i < edges.count; i++)
        if (test(edges[i]))
            out.u32(uint32_t(i));
    out.end(at);
}

void writeRing(ChunkWriter& out, const GrowArray<FaceCorner>& ring)
{
    out.u32(uint32_t(ring.count));
    for (const FaceCorner& c : ring)
        out.u32(uint32_t(c.vertex->index));
}

void writeMesh(ChunkWriter& out, Shape* shape, bool layout)
{
    size_t at = out.begin("VRTS");
    for (const Vertex* v : shape->vertices)
        writePoint(out, layout ? uvToPlanePoint(*v) : Point3D(v->x, v->y, v->z));
    out.end(at);

    at = out.begin("VMIR");
    for (int i = 0; i < shape->vertices.count; i++)
        if (const Vertex* p = listedPartner(shape->vertices[i]->partner, shape->vertices)) {
            out.i32(i);
            out.i32(p->index);
        }
    out.end(at);

    at = out.begin("EDGS");
    for (const Edge* e : shape->edges) {
        out.u32(uint32_t(e->end1->index));
        out.u32(uint32_t(e->end2->index));
    }
    out.end(at);
    writeEdgeIndices(out, "ECRS", shape->edges, [](const Edge* e) { return e->isCreased(); });
    writeEdgeIndices(out, "TXSM", shape->edges, [](const Edge* e) { return e->isSeam(); });

    at = out.begin("FACS");
    for (const Face* f : shape->faces)
        writeRing(out, f->corners);
    out.end(at);

    at = out.begin("FAHS");
    for (int i = 0; i < shape->faces.count; i++)
        for (const Face& hole : shape->faces[i]->holes)
            if (hole.corners.count >= 3) {
                out.u32(uint32_t(i));
                writeRing(out, hole.corners);
            }
    out.end(at);

    if (!layout) {
        // Every corner's coordinates, outer ring first, then each hole ring (also one of
        // fewer than three corners, which FAHS leaves out).
        at = out.begin("FTVS");
        for (int i = 0; i < shape->faces.count; i++) {
            const Face* f = shape->faces[i];
            int total = f->corners.count;
            for (const Face& hole : f->holes)
                total += hole.corners.count;
            out.u32(uint32_t(i));
            out.u32(uint32_t(total));
            for (const FaceCorner& c : f->corners) {
                out.f32(c.u);
                out.f32(c.v);
            }
            for (const Face& hole : f->holes)
                for (const FaceCorner& c : hole.corners) {
                    out.f32(c.u);
                    out.f32(c.v);
                }
        }
        out.end(at);
    }

    at = out.begin("FMIR");
    for (int i = 0; i < shape->faces.count; i++)
        if (const Face* p = listedPartner(shape->faces[i]->partner, shape->faces)) {
            out.i32(i);
            out.i32(p->index);
        }
    out.end(at);

    if (shape->faces.count > 0) {
        // Runs: the first face of each stretch of faces with one material.
        at = out.begin("FAMA");
        int previous = -2;
        for (int i = 0; i < shape->faces.count; i++) {
            const int number = materialNumber(shape->faces[i]);
            if (number != previous) {
                out.u32(uint32_t(i));
                out.i32(number);
            }
            previous = number;
        }
        out.end(at);
    }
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
    shape->renumberElements();
    const bool layout = kind == 4;
    out.bytes.reserve(out.bytes.size() + 256 + size_t(shape->vertices.count) * 20 + size_t(shape->edges.count) * 8 +
                      size_t(shape->faces.count) * (layout ? 24 : 64));
    const size_t chunk = out.begin(layout ? "TEXP" : "SHAP");
    writeDisplayInfo(out, shape);
    writeName(out, shape);

    size_t at = out.begin("MIRP");
    writePoint(out, shape->mirror.point);
    writePoint(out, shape->mirror.normal);
    out.flag(shape->isSymmetryOn());
    out.end(at);
    at = out.begin("IMRP");
    out.i32(shape->instanceMirrorAxis);
    out.flag(shape->instanceMirror != nullptr);
    out.end(at);

    writeMesh(out, shape, layout);
    if (layout)
        writeLayoutLinks(out, static_cast<TextureProxy*>(shape), numbers);
    if (shape->hasDisplacement())
        writeDisplacement(out, shape);
    out.end(chunk);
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
