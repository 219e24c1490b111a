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
    out.tag(tag);
    out.u32(uint32_t(body.size()));
    out.append(body);
}

// A sub-chunk of a known length, its body set aside for a cursor to fill.
ChunkCursor setAsideSubChunk(ChunkWriter& out, const char* tag, size_t length)
{
    out.tag(tag);
    out.u32(uint32_t(length));
    return out.setAside(length);
}

// Each element list is walked once for all the sub-chunks that read it (the large bodies
// are filled in place, the small ones gathered aside), so that a large mesh is not pulled
// through the caches once per sub-chunk.
void writeMesh(ChunkWriter& out, Shape* shape, bool layout)
{
    const PointerArray<Vertex>& vertices = shape->vertices;
    const PointerArray<Edge>& edges = shape->edges;
    const PointerArray<Face>& faces = shape->faces;
    size_t ringBytes = 0, holeBytes = 0, coordinateBytes = 0;
    for (const Face* f : faces) {
        ringBytes += 4 + size_t(f->corners.count) * 4;
        size_t corners = size_t(f->corners.count);
        for (const Face& hole : f->holes) {
            corners += size_t(hole.corners.count);
            if (hole.corners.count >= 3)
                holeBytes += 8 + size_t(hole.corners.count) * 4;
        }
        coordinateBytes += 8 + corners * 8;
    }
    // Room for the most the mesh's sub-chunks can take, taken once: a large buffer that
    // grew step by step would be copied and faulted in again each time. Room never
    // written costs no memory.
    out.reserve(256 + size_t(vertices.count) * 24 + size_t(edges.count) * 16 + ringBytes + holeBytes +
                coordinateBytes + size_t(faces.count) * 24);
    ChunkCursor positions = setAsideSubChunk(out, "VRTS", size_t(vertices.count) * 12);
    ChunkWriter vertexPartners;
    for (int i = 0; i < vertices.count; i++) {
        const Vertex* v = vertices[i];
        writePoint(positions, layout ? uvToPlanePoint(*v) : Point3D(v->x, v->y, v->z));
        if (const Vertex* p = listedPartner(v->partner, vertices)) {
            vertexPartners.i32(i);
            vertexPartners.i32(p->index);
        }
    }
    appendSubChunk(out, "VMIR", vertexPartners);

    out.reserve(16 + size_t(edges.count) * 8);
    ChunkCursor ends = setAsideSubChunk(out, "EDGS", size_t(edges.count) * 8);
    ChunkWriter creases, seams;
    for (int i = 0; i < edges.count; i++) {
        const Edge* e = edges[i];
        ends.u32(uint32_t(e->end1->index));
        ends.u32(uint32_t(e->end2->index));
        if (e->isCreased())
            creases.u32(uint32_t(i));
        if (e->isSeam())
            seams.u32(uint32_t(i));
    }
    appendSubChunk(out, "ECRS", creases);
    appendSubChunk(out, "TXSM", seams);

    out.reserve(24 + ringBytes + holeBytes + (layout ? 0 : coordinateBytes));
    ChunkCursor rings = setAsideSubChunk(out, "FACS", ringBytes);
    ChunkCursor holes = setAsideSubChunk(out, "FAHS", holeBytes);
    // Every corner's coordinates, outer ring first, then each hole ring (also one of fewer
    // than three corners, which FAHS leaves out). A layout has none.
    ChunkCursor coordinates = layout ? ChunkCursor(nullptr) : setAsideSubChunk(out, "FTVS", coordinateBytes);
    ChunkWriter facePartners, materials;
    int previousMaterial = -2;
    for (int i = 0; i < faces.count; i++) {
        const Face* f = faces[i];
        writeRing(rings, f->corners);
        for (const Face& hole : f->holes)
            if (hole.corners.count >= 3) {
                holes.u32(uint32_t(i));
                writeRing(holes, hole.corners);
            }
        if (!layout) {
            int total = f->corners.count;
            for (const Face& hole : f->holes)
                total += hole.corners.count;
            coordinates.u32(uint32_t(i));
            coordinates.u32(uint32_t(total));
            for (const FaceCorner& c : f->corners) {
                coordinates.f32(c.u);
                coordinates.f32(c.v);
            }
            for (const Face& hole : f->holes)
                for (const FaceCorner& c : hole.corners) {
                    coordinates.f32(c.u);
                    coordinates.f32(c.v);
                }
        }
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
    appendSubChunk(out, "FMIR", facePartners);
    if (faces.count > 0)
        appendSubChunk(out, "FAMA", materials);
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
