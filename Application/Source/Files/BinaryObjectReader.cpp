// Reading the SHAP, TEXP and INST bodies of the binary scene format. Every sub-chunk is
// read record by record within its own length; indices and numbers outside the lists
// they name are dropped one by one, and a record count the sub-chunk cannot hold ends
// that sub-chunk as damage. Nothing is reserved beyond what the bytes present can fill.
#include "Files/BinaryObjectChunks.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Material.h"
#include "Files/SceneAdditions.h"
#include "Files/StreamPrimitives.h"
#include "Files/UsableRing.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

namespace {

// Room for up to more elements: taken at once for an empty list (doubling would clear and
// copy every smaller size first, fresh memory each time), as append would otherwise.
template <class Element>
void makeRoom(PointerArray<Element>& list, size_t more)
{
    const size_t wanted = size_t(list.count) + more;
    if (wanted > size_t(INT32_MAX))
        return;
    if (list.count == 0)
        list.reserveExactly(int(wanted));
    else
        list.reserve(int(wanted));
}

// True when another record of the given size follows; a stub too short for one is damage.
bool nextRecord(ChunkReader& body, size_t bytes)
{
    if (body.atEnd())
        return false;
    if (!body.has(bytes)) {
        body.markDamage();
        return false;
    }
    return true;
}

// The sub-chunks shapes and instances share (DINF, PINF, AXIS, SNAM), gathered and then
// applied together.
struct CommonInfo {
    // Shading mode, show wire, show textures, show normals, hidden.
    int display[5] = {0, 1, 1, 0, 0};
    bool haveDisplay = false;
    bool locked = false;
    bool haveLocked = false;
    // The display level a shape was saved at (0 in files written before it was kept).
    int32_t level = 0;
    float axes[12] = {};
    bool haveAxes = false;
    GrowString name;
    bool haveName = false;

    // False when the tag is none of them.
    bool read(const char* tag, ChunkReader& body)
    {
        if (isTag(tag, "DINF")) {
            // A short body leaves the later fields at their defaults.
            for (int i = 0; i < 5 && body.has(4); i++)
                display[i] = body.i32();
            haveDisplay = true;
        } else if (isTag(tag, "PINF")) {
            if (body.has(4)) {
                locked = body.i32() != 0;
                haveLocked = true;
            }
            if (body.has(4))
                level = body.i32();
        } else if (isTag(tag, "AXIS")) {
            if (body.holdsLayout(sizeof axes)) {
                body.floats(axes, 12);
                haveAxes = true;
            }
        } else if (isTag(tag, "SNAM")) {
            name = body.string16(body.length() / 2);
            haveName = true;
        } else {
            return false;
        }
        return true;
    }

    void apply(Shape* shape) const
    {
        if (haveDisplay) {
            if (display[0] >= 0 && display[0] <= 4)
                shape->setShadingMode(display[0]);
            shape->setMode(ModeShowWire, display[1] != 0);
            shape->setShowTextures(display[2] != 0);
            shape->setMode(ModeShowNormals, display[3] != 0);
            shape->setHidden(display[4] != 0);
        }
        if (haveLocked)
            shape->setMode(ModeLocked, locked);
        if (haveAxes)
            // The X axis in the file is not used: it follows from Y and Z.
            shape->setAxes(Point3D(axes[0], axes[1], axes[2]), Point3D(axes[6], axes[7], axes[8]),
                           Point3D(axes[9], axes[10], axes[11]));
        if (haveName)
            shape->name = name;
    }
};

class ShapeBodyReader {
public:
    ShapeBodyReader(Shape* shape, const GrowArray<Shape*>& shapesRead, const GrowArray<Material*>& materialsRead,
                    SceneReadResult& notes)
        : shape(shape), layout(shape->shapeKind() == 4 ? static_cast<TextureProxy*>(shape) : nullptr),
          shapesRead(shapesRead), materialsRead(materialsRead), notes(notes)
    {
    }

    void read(ChunkReader& body)
    {
        char tag[4];
        ChunkReader sub;
        while (body.nextChunk(tag, sub))
            readSubChunk(tag, sub);
        finish();
    }

private:
    Shape* shape;
    TextureProxy* layout;
    const GrowArray<Shape*>& shapesRead;
    const GrowArray<Material*>& materialsRead;
    SceneReadResult& notes;
    CommonInfo common;
    // The valid vertices of the ring being read (reused from ring to ring).
    GrowArray<Vertex*> ringVertices;
    bool edgesPending = false; // edges, faces or rings added since the edges were last linked
    bool levelsMade = false; // a DISL has subdivided: the mesh may not change after it
    bool symmetry = false;
    int instanceMirrorAxis = -1;

    static bool changesTopology(const char* tag)
    {
        return isTag(tag, "VRTS") || isTag(tag, "EDGS") || isTag(tag, "FACS") || isTag(tag, "FAHS");
    }

    void readSubChunk(const char* tag, ChunkReader& body)
    {
        if (common.read(tag, body))
            return;
        // The levels are built on the mesh as it stood: elements after DISP would leave
        // them describing another mesh. This writer puts DISP last.
        if (levelsMade && changesTopology(tag)) {
            body.markDamage();
            return;
        }
        if (isTag(tag, "MIRP"))
            readMirrorPlane(body);
        else if (isTag(tag, "IMRP"))
            readInstanceMirror(body);
        else if (isTag(tag, "VRTS"))
            readVertices(body);
        else if (isTag(tag, "VMIR"))
            readVertexPartners(body);
        else if (isTag(tag, "EDGS"))
            readEdges(body);
        else if (isTag(tag, "ECRS"))
            markEdges(body, [](Edge* e) { e->setCreased(true); });
        else if (isTag(tag, "TXSM"))
            markEdges(body, [this](Edge* e) {
                e->setSeam(true);
                shape->setFlag2(EdgeSeam, true);
            });
        else if (isTag(tag, "FACS"))
            readFaces(body);
        else if (isTag(tag, "FAHS"))
            readHoles(body);
        else if (isTag(tag, "FTVS"))
            readTextureCoordinates(body);
        else if (isTag(tag, "FMIR"))
            readFacePartners(body);
        else if (isTag(tag, "FAMA"))
            readMaterialRuns(body);
        else if (isTag(tag, "TEXF") && layout)
            readLayoutLinks(body);
        else if (isTag(tag, "PINV") && layout)
            readPins(body);
        else if (isTag(tag, "DISP"))
            readDisplacement(body);
        // Anything else is skipped by its length.
    }

    void readMirrorPlane(ChunkReader& body)
    {
        if (!body.holdsLayout(28))
            return;
        float v[6];
        body.floats(v, 6);
        symmetry = body.i32() != 0;
        MirrorPlane plane;
        plane.set(Point3D(v[0], v[1], v[2]), Point3D(v[3], v[4], v[5]));
        shape->setMirrorPlane(plane);
    }

    void readInstanceMirror(ChunkReader& body)
    {
        if (!body.holdsLayout(8))
            return;
        const int axis = body.i32();
        const bool on = body.i32() != 0;
        if (axis < 0 || axis > 5)
            return;
        // Kept also when off, so that the shape saves again as it was read.
        shape->instanceMirrorAxis = axis;
        if (on)
            instanceMirrorAxis = axis;
    }

    void readVertices(ChunkReader& body)
    {
        const size_t records = body.left() / 12;
        makeRoom(shape->vertices, records);
        if (layout) {
            PoolBatch<ProxyVertex> batch(ProxyVertex::proxyVertexPool, int64_t(records));
            while (nextRecord(body, 12)) {
                float p[3];
                body.floats(p, 3);
                shape->vertices.append(batch.make(planePointToUV(Point3D(p[0], p[1], p[2]))));
            }
            return;
        }
        PoolBatch<Vertex> batch(Vertex::vertexPool, int64_t(records));
        while (nextRecord(body, 12)) {
            float p[3];
            body.floats(p, 3);
            shape->vertices.append(batch.make(p[0], p[1], p[2]));
        }
    }

    Vertex* vertexAt(uint32_t i) const { return i < uint32_t(shape->vertices.count) ? shape->vertices[int(i)] : nullptr; }

    void readVertexPartners(ChunkReader& body)
    {
        while (nextRecord(body, 8)) {
            const uint32_t a = body.u32(), b = body.u32();
            Vertex* va = vertexAt(a);
            Vertex* vb = vertexAt(b);
            if (!va || !vb)
                continue;
            va->partner = vb;
            if (va == vb)
                va->setOnMirrorPlane(true);
        }
    }

    void readEdges(ChunkReader& body)
    {
        const size_t records = body.left() / 8;
        makeRoom(shape->edges, records);
        PoolBatch<Edge> batch(Edge::edgePool, int64_t(records));
        while (nextRecord(body, 8)) {
            Vertex* a = vertexAt(body.u32());
            Vertex* b = vertexAt(body.u32());
            // An edge from a vertex to itself could join no face.
            if (a && b && a != b) {
                Edge* e = batch.make(a, b);
                // Room for the two faces most edges get when the corners are linked.
                lendExactly(e->faces, 2);
                shape->edges.append(e);
                edgesPending = true;
            }
        }
    }

    template <class Mark>
    void markEdges(ChunkReader& body, Mark mark)
    {
        while (nextRecord(body, 4)) {
            const uint32_t i = body.u32();
            if (i < uint32_t(shape->edges.count))
                mark(shape->edges[int(i)]);
        }
    }

    // n vertex indices into ring, which is given lent room for the corners kept (the
    // count the file claims is only checked against the bytes left); false (damage) when
    // the body cannot hold n.
    bool readRing(ChunkReader& body, GrowArray<FaceCorner>& ring)
    {
        const uint32_t n = body.u32();
        if (!body.holds(n, 4))
            return false;
        ringVertices.count = 0;
        for (uint32_t i = 0; i < n; i++)
            if (Vertex* v = vertexAt(body.u32()))
                ringVertices.append(v);
        lendExactly(ring, ringVertices.count);
        for (Vertex* v : ringVertices) {
            FaceCorner corner;
            corner.vertex = v;
            ring.append(corner);
        }
        return true;
    }

    void readFaces(ChunkReader& body)
    {
        // A usable ring has three corners at least: 16 bytes.
        const size_t most = body.left() / 16;
        makeRoom(shape->faces, most);
        PoolBatch<Face> batch(Face::facePool, int64_t(most));
        while (nextRecord(body, 4)) {
            Face* face = batch.make(Face::WithoutRoom{});
            if (readRing(body, face->corners) && keepUsableRing(face->corners)) {
                shape->faces.append(face);
                edgesPending = true;
            } else {
                face->recycle();
            }
        }
    }

    Face* faceAt(uint32_t i) const { return i < uint32_t(shape->faces.count) ? shape->faces[int(i)] : nullptr; }

    void readHoles(ChunkReader& body)
    {
        while (nextRecord(body, 8)) {
            Face* face = faceAt(body.u32());
            Face ring;
            if (!readRing(body, ring.corners))
                break;
            if (face && keepUsableRing(ring.corners)) {
                face->holes.append(ring);
                edgesPending = true;
            }
        }
    }

    void readTextureCoordinates(ChunkReader& body)
    {
        while (nextRecord(body, 8)) {
            Face* face = faceAt(body.u32());
            const uint32_t total = body.u32();
            if (!body.holds(total, 8))
                break;
            if (!face) {
                body.skip(size_t(total) * 8);
                continue;
            }
            // The pairs go to the outer ring's corners, then to each hole ring's, as far
            // as they reach; corners beyond them keep their coordinates.
            uint32_t given = 0;
            auto fill = [&](GrowArray<FaceCorner>& ring) {
                for (int k = 0; k < ring.count && given < total; k++, given++) {
                    ring[k].u = body.f32();
                    ring[k].v = body.f32();
                }
            };
            fill(face->corners);
            for (int h = 0; h < face->holes.count; h++)
                fill(face->holes[h].corners);
            body.skip(size_t(total - given) * 8);
        }
    }

    void readFacePartners(ChunkReader& body)
    {
        while (nextRecord(body, 8)) {
            Face* a = faceAt(body.u32());
            Face* b = faceAt(body.u32());
            if (a && b && a->corners.count == b->corners.count)
                a->partner = b;
        }
    }

    Material* materialNumbered(int32_t m) const
    {
        if (m < 0 || m >= materialsRead.count)
            return Face::defaultMaterial;
        // These names stand for the scene's default material, which the file cannot hold.
        Material* material = materialsRead[m];
        return isDefaultMaterialName(material->name) ? Face::defaultMaterial : material;
    }

    // Runs of (first face, material number): each material holds until the next run.
    void readMaterialRuns(ChunkReader& body)
    {
        Material* current = Face::defaultMaterial;
        int runStart = 0;
        while (nextRecord(body, 8)) {
            const uint32_t first = body.u32();
            const int32_t number = body.i32();
            if (first >= uint32_t(shape->faces.count))
                continue;
            for (int i = runStart; i < int(first); i++)
                shape->faces[i]->material = current;
            current = materialNumbered(number);
            runStart = int(first);
        }
        for (int i = runStart; i < shape->faces.count; i++)
            shape->faces[i]->material = current;
    }

    void readLayoutLinks(ChunkReader& body)
    {
        if (!body.holdsLayout(4))
            return;
        const uint32_t s = body.u32();
        if (s >= uint32_t(shapesRead.count))
            return;
        Shape* source = shapesRead[int(s)];
        layout->setSource(source);
        while (nextRecord(body, 8)) {
            const uint32_t p = body.u32(), q = body.u32();
            if (p >= uint32_t(shape->faces.count) || q >= uint32_t(source->faces.count))
                continue;
            FacePair pair;
            pair.proxyFace = shape->faces[int(p)];
            pair.sourceFace = source->faces[int(q)];
            layout->facePairs.append(pair);
        }
    }

    void readPins(ChunkReader& body)
    {
        while (nextRecord(body, 4))
            if (Vertex* v = vertexAt(body.u32()))
                v->setFlag2(VertexPinned, true);
    }

    void linkEdges()
    {
        if (!edgesPending)
            return;
        // Corners get their edges, edge face lists and boundary bits are set, and edges that
        // join a pair already joined are dropped and recycled: nothing else holds them.
        shape->rebuildEdges(true);
        edgesPending = false;
    }

    // Per-level displacement: each DISL moves the shape to its level and sets the vectors
    // of that level's vertices.
    void readDisplacement(ChunkReader& body)
    {
        char tag[4];
        ChunkReader level;
        while (body.nextChunk(tag, level))
            if (isTag(tag, "DISL"))
                readDisplacementLevel(level);
    }

    void readDisplacementLevel(ChunkReader& body)
    {
        if (!body.holdsLayout(4))
            return;
        const uint32_t level = body.u32();
        // A level number alone changes nothing.
        if (body.atEnd())
            return;
        if (level < 1 || level > uint32_t(Shape::max_subdivisions) || !reachLevel(int(level))) {
            notes.addNote(formatString("The displacement of \"%s\" at level %u was left out", shape->name.cStr(), level));
            return;
        }
        InnerShape* mesh = shape->displayLevelMesh();
        while (nextRecord(body, 16)) {
            const uint32_t i = body.u32();
            float d[3];
            body.floats(d, 3);
            if (i >= uint32_t(mesh->vertices.count))
                continue;
            Vertex* v = mesh->vertices[int(i)];
            FloatTriple& displacement = v->ensureDisplacement();
            if (v->stencil().count == 0) {
                v->set(d[0], d[1], d[2]);
                continue;
            }
            const Point3D p = InnerShape::stencilPosition(*v);
            // Two large finite numbers can still sum beyond the float range: such a
            // vector is left out, as a non-finite number is.
            const float moved[3] = {p.x + d[0], p.y + d[1], p.z + d[2]};
            if (!std::isfinite(moved[0]) || !std::isfinite(moved[1]) || !std::isfinite(moved[2])) {
                body.countNonFinite();
                continue;
            }
            displacement.x = d[0];
            displacement.y = d[1];
            displacement.z = d[2];
            v->set(moved[0], moved[1], moved[2]);
        }
    }

    // Subdivides or unsubdivides to the level; false when the level limit or the face
    // budget stops short of it.
    bool reachLevel(int level)
    {
        if (!levelsMade) {
            linkEdges();
            shape->refresh(true, true, -1);
            levelsMade = true;
        }
        // Levels a file asks for stay within the file level budget of the cage.
        return reachLevelForFile(*shape, level) == level;
    }

    void finish()
    {
        linkEdges();
        common.apply(shape);
        shape->refresh(true, true, -1);
        // The saved display level, unless displacement has set the level already; the
        // file level budget of the cage, the level limit and the face budget may stop
        // short of it.
        if (!layout && shape->shapeKind() == 1 && common.level > 0 && !levelsMade) {
            const int reached = subdivideForFile(*shape, common.level);
            if (reached < common.level)
                notes.addNote(formatString("\"%s\" was subdivided to level %i instead of %i", shape->name.cStr(),
                                           reached, int(common.level)));
        }
        if (symmetry)
            shape->setSymmetryMode(true);
        if (instanceMirrorAxis >= 0)
            shape->setInstanceMirror(true, instanceMirrorAxis);
    }
};

} // namespace

void readShapeBody(ChunkReader& body, Shape* shape, const GrowArray<Shape*>& shapesRead,
                   const GrowArray<Material*>& materialsRead, SceneReadResult& notes)
{
    ShapeBodyReader reader(shape, shapesRead, materialsRead, notes);
    reader.read(body);
}

ShapeInstance* readInstanceChunk(ChunkReader& body, const GrowArray<Shape*>& shapesRead)
{
    CommonInfo common;
    Shape* master = nullptr;
    float matrix[16];
    bool haveMatrix = false;
    char tag[4];
    ChunkReader sub;
    while (body.nextChunk(tag, sub)) {
        if (common.read(tag, sub))
            continue;
        if (isTag(tag, "INSI")) {
            if (sub.holdsLayout(4)) {
                const uint32_t n = sub.u32();
                master = n < uint32_t(shapesRead.count) ? shapesRead[int(n)] : nullptr;
            }
        } else if (isTag(tag, "SMTX")) {
            if (sub.holdsLayout(sizeof matrix)) {
                sub.floats(matrix, 16);
                haveMatrix = true;
            }
        }
    }
    // Without a master of its own the instance would show the wrong shape.
    if (!master)
        return nullptr;
    ShapeInstance* instance = new ShapeInstance(master, false);
    common.apply(instance);
    if (haveMatrix)
        instance->setScaleMatrix(matrix);
    return instance;
}
