// Whole meshes made from other meshes: the deep copy, the stand-alone mesh of an instance,
// and the list take-over of the geometry undo record.
#include "Base/InnerShape.h"

#include "Base/BulkElements.h"
#include "Base/DistinctEdgePairs.h"
#include "Base/Face.h"
#include "Base/InstanceSource.h"

namespace {

// Mode bits a copy takes from its source: the shading mode (bits 5-9) and show wire.
constexpr uint16_t ShadingBits = uint16_t(31 << 5);

void takeShadingAndWire(uint16_t& mode, uint16_t source)
{
    const uint16_t taken = ShadingBits | ModeShowWire;
    mode = uint16_t((mode & ~taken) | (source & taken));
}

// Maps the elements of a source mesh to their copies by the marks the copy writes into the
// source elements (their list positions). An element that is not in the source's list (an
// unsound source) still gets a copy of its own, so that the new mesh never shares an
// element with the source; those are rare and looked up in a short side list.
class ElementMap {
public:
    ElementMap(const InnerShape& source, InnerShape& copy) : from(source), to(copy) {}

    // New vertices for the source's, in order (source marks := positions).
    void copyVertices()
    {
        lendRoomKeeping(to.vertices, to.vertices.count + from.vertices.count);
        PoolBatch<Vertex> batch(Vertex::vertexPool, from.vertices.count);
        for (int i = 0; i < from.vertices.count; i++) {
            Vertex* v = from.vertices.data[i];
            v->mark = i;
            Vertex* copy = batch.make(*v);
            copy->index = to.vertices.count;
            appendInRoom(to.vertices, copy);
        }
    }

    // New edges between the copies of the source edges' ends, in order (source and copy
    // marks := positions), with the source edges' crease and seam bits.
    void copyEdges()
    {
        lendRoomKeeping(to.edges, to.edges.count + from.edges.count);
        PoolBatch<Edge> batch(Edge::edgePool, from.edges.count);
        for (int i = 0; i < from.edges.count; i++) {
            Edge* e = from.edges.data[i];
            e->mark = i;
            Edge* copy = batch.make();
            // Lent room for the two faces most edges get back in the rebuild.
            lendExactly(copy->faces, 2);
            copy->end1 = vertex(e->end1);
            copy->end2 = vertex(e->end2);
            copy->mark = i;
            copy->index = to.edges.count;
            // The user's marks on an edge: creases for the subdivision, seams for unwrapping.
            copy->setCreased(e->isCreased());
            copy->setSeam(e->isSeam());
            appendInRoom(to.edges, copy);
        }
    }

    Vertex* vertex(Vertex* v)
    {
        int k = v->mark;
        if (k >= 0 && k < from.vertices.count && from.vertices.data[k] == v)
            return to.vertices.data[k];
        for (int i = 0; i + 1 < strays.count; i += 2)
            if (strays.data[i] == v)
                return strays.data[i + 1];
        Vertex* extra = new Vertex(*v);
        to.vertices.append(extra);
        strays.append(v);
        strays.append(extra);
        return extra;
    }

    // The copy of e, or null when e is not a source edge (the rebuild then makes one).
    Edge* edge(Edge* e) const
    {
        if (!e)
            return nullptr;
        int k = e->mark;
        if (k >= 0 && k < from.edges.count && from.edges.data[k] == e)
            return to.edges.data[k];
        return nullptr;
    }

    // Appends to ring a copy of every corner of source ring: the copies of its vertex and
    // edge, the same texture coordinates.
    void appendRing(GrowArray<FaceCorner>& ring, const GrowArray<FaceCorner>& sourceRing)
    {
        for (const FaceCorner& c : sourceRing) {
            FaceCorner copy = c;
            copy.vertex = vertex(c.vertex);
            copy.edge = edge(c.edge);
            appendInRoom(ring, copy);
        }
    }

    // What the face's own copy would hold (corners, hole rings, material, subdivision mark
    // and tag), with the ring in lent room and the copies' vertices and edges in it.
    Face* copyFace(const Face& f, PoolBatch<Face>& batch)
    {
        Face* copy = batch.make(Face::WithoutRoom{});
        copy->tag = f.tag;
        copy->material = f.material;
        copy->setSubdivisionMark(f.hasSubdivisionMark());
        lendExactly(copy->corners, f.corners.count);
        appendRing(copy->corners, f.corners);
        if (f.holes.count > 0) {
            copy->holes.assign(f.holes);
            for (Face& hole : copy->holes)
                remapRing(hole.corners);
        }
        return copy;
    }

    // Points every corner of a copied ring at the copies of its vertex and edge.
    void remapRing(GrowArray<FaceCorner>& ring)
    {
        for (FaceCorner& c : ring) {
            c.vertex = vertex(c.vertex);
            c.edge = edge(c.edge);
        }
    }

    // Whether a source vertex missing from its list was given a copy of its own.
    bool madeStrays() const { return strays.count > 0; }

private:
    const InnerShape& from;
    InnerShape& to;
    // Pairs (source vertex, its copy) of vertices missing from the source's list.
    PointerArray<Vertex> strays;
};

// Fills the face lists of a copied ring's edges with its face, and says whether the ring
// stands as an edge rebuild would leave it: each corner holds an edge that joins its vertex
// to the next corner's. Filled ring by ring as the faces are made, every edge lists its
// faces in face, ring and corner order, as the rebuild lists them.
inline bool fillFaceListsOfRing(GrowArray<FaceCorner>& ring, Face* owner)
{
    for (int k = 0; k < ring.count; k++) {
        FaceCorner& c = ring.data[k];
        Vertex* next = ring.data[k + 1 < ring.count ? k + 1 : 0].vertex;
        if (!c.edge || !c.edge->joins(c.vertex, next))
            return false;
        appendInRoom(c.edge->faces, owner);
    }
    return true;
}

inline bool fillFaceListsOfFace(Face* face)
{
    if (!fillFaceListsOfRing(face->corners, face))
        return false;
    for (Face& hole : face->holes)
        if (!fillFaceListsOfRing(hole.corners, face))
            return false;
    return true;
}

void copyPivotAndAxes(InnerShape& to, const InnerShape& from)
{
    to.pivot() = from.pivot();
    to.axisX() = from.axisX();
    to.axisY() = from.axisY();
    to.axisZ() = from.axisZ();
}

} // namespace

InnerShape::InnerShape(const InnerShape& source) : Geometry()
{
    reset();
    name = source.name;
    takeShadingAndWire(modeFlags, source.modeFlags);
    copyPivotAndAxes(*this, source);
    mirror.copyFrom(source.mirror);

    ElementMap map(source, *this);
    map.copyVertices();
    map.copyEdges();
    // With the seams goes the bit that says there are some (the drawing of seams reads it).
    setFlag2(EdgeSeam, source.flags2 & EdgeSeam);
    lendRoomKeeping(faces, source.faces.count);
    PoolBatch<Face> batch(Face::facePool, source.faces.count);
    // A sound source (as every edit leaves its shape) gives a copy whose edges already are
    // what the rebuild would make of them, and no two joining one pair: their face lists
    // are filled as the faces are made, the copy's data still at hand, and every element
    // is numbered where it is made, as the rebuild numbers it.
    bool standsAsRebuilt = true;
    for (Face* f : source.faces) {
        Face* copy = map.copyFace(*f, batch);
        copy->index = faces.count;
        appendInRoom(faces, copy);
        standsAsRebuilt = standsAsRebuilt && fillFaceListsOfFace(copy);
    }
    if (standsAsRebuilt && !map.madeStrays() && edgesJoinDistinctPairs(vertices, edges)) {
        bumpChangeCount();
        for (Edge* e : edges)
            e->setBoundary(e->faces.count <= 1);
    } else {
        // The rebuild starts from empty face lists; the room lent them stays. Every edge is
        // the copy's own, so one it drops as a repeat of a pair goes back to the pool.
        for (Edge* e : edges)
            e->faces.count = 0;
        rebuildEdges(true);
    }
    // The mesh's own refresh, even when a shape is being copied: the shape is not built yet.
    InnerShape::refresh(true, false, -1);
}

InnerShape::InnerShape(const InstanceSource& instance) : Geometry()
{
    reset();
    const InnerShape& shape = instance.instanceShape();
    takeShadingAndWire(modeFlags, shape.modeFlags);
    InnerShape* master = instance.instanceMaster();
    if (!master)
        return;

    ElementMap map(*master, *this);
    map.copyVertices();
    copyPivotAndAxes(*this, shape);
    map.copyEdges();

    faces.reserve(master->faces.count);
    for (const Face* f : master->faces) {
        Face* copy = new Face();
        map.appendRing(copy->corners, f->corners);
        for (const Face& hole : f->holes) {
            copy->holes.append(Face());
            map.appendRing(copy->holes.last().corners, hole.corners);
        }
        copy->material = f->material;
        faces.append(copy);
    }
    // Into the world, once every vertex is made (strays of an unsound master included).
    for (Vertex* v : vertices)
        v->set(instance.worldPoint(*v));

    // Every edge is this mesh's own: one dropped as a repeat of a pair goes back to the pool.
    rebuildEdges(true);
    InnerShape::refresh(true, false, -1);
}

void InnerShape::copyFrom(const Geometry* other)
{
    bumpChangeCount();
    dropQuadGroupArrays();
    if (!other || other->geometryType() != GeometryInnerShape)
        return;
    const InnerShape* source = static_cast<const InnerShape*>(other);
    if (source == this)
        return;
    // The same element pointers: see the contract in the header.
    vertices.assign(source->vertices);
    edges.assign(source->edges);
    faces.assign(source->faces);
    name = source->name;
    const uint16_t taken = ShadingBits | ModeShowTextures;
    modeFlags = uint16_t((modeFlags & ~taken) | (source->modeFlags & taken));
    copyPivotAndAxes(*this, *source);
}
