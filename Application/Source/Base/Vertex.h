#pragma once
// The mesh vertex, and the vertex of a UV layout that stands for a mesh vertex.
// Vertices come from per-class pools and go back through recycle(), never delete.

#include "Base/Point3D.h"

#include <cstddef>
#include <cstdint>

class Edge;
class Face;
class Vertex;

// Vertex flag bits (bits 0-2 and 7 of flags are Geometry's).
enum VertexFlag : uint8_t {
    VertexBoundary = 1 << 5, // end of an edge with at most one face (set by subdivision)
    // Subdivision classification
    VertexCreased = 1 << 3, // more than one creased edge ends here (set by subdivision)
};
enum VertexFlag2 : uint8_t {
    VertexOnMirrorPlane = 1 << 4, // its own symmetry partner
    // Subdivision classification
    VertexIsVertexPoint = 1 << 1, // a level vertex standing for a vertex of the level below
};

// One weighted reference of a subdivision stencil. With the Nested kind bit clear the source
// contributes weight × its position; with it set, weight × the sum of its own entries.
// Stencils are the larger part of a level's memory, so an entry is 12 bytes: the kind bits
// ride in the low bits of the source's address (a vertex is at least 4-byte aligned), kept
// as two 32-bit halves so that the entry needs no 8-byte alignment.
struct StencilEntry {
    enum : uint8_t { Nested = 1 << 0 };
    // Subdivision: the source is the parent vertex this vertex point stands for.
    enum : uint8_t { OwnParent = 1 << 1 };

    StencilEntry() = default;
    StencilEntry(Vertex* source, float w, uint8_t kind) : weight(w)
    {
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(source)) | (kind & KindBits);
        low = uint32_t(bits);
        high = uint32_t(bits >> 32);
    }

    Vertex* vertex() const
    {
        return reinterpret_cast<Vertex*>(((uint64_t(high) << 32) | low) & ~uint64_t(KindBits));
    }
    uint8_t flags() const { return uint8_t(low & KindBits); }
    bool isNested() const { return flags() & Nested; }
    bool isOwnParent() const { return flags() & OwnParent; }

    float weight = 0.0f;

private:
    static constexpr uint32_t KindBits = Nested | OwnParent;
    uint32_t low = 0;
    uint32_t high = 0;
};
static_assert(sizeof(StencilEntry) == 12, "an entry packs into three words");

// The two lists a vertex may own: its stencil (a level vertex's weighted parents) and its
// face list (made only by the tools that sculpt). A cage vertex has neither, so they live
// behind one pointer: 24 bytes less on each of the million vertices of a large mesh.
// A level vertex that has only its stencil holds a short record instead: the stencil alone,
// its entries right after it in the same lent room, 16 bytes less again. It becomes a whole
// record when a face list is first asked for.
struct VertexLists {
    GrowArray<StencilEntry> stencil;
    PointerArray<Face> faces;
};
static_assert(offsetof(VertexLists, stencil) == 0, "a whole record starts as a short one: with the stencil");

class Vertex : public Point3D {
public:
    TARN_POOLED_CLASS(Vertex)
    static GeometryPool<Vertex> vertexPool;

    int32_t mark = 0;
    FloatTriple normal;
    // Sculpted offset on the stencil position, null when none; made and freed (counted) only by the two calls below.
    FloatTriple* displacement = nullptr;
    // Soft-selection weight; also scales sculpting.
    float weight = 1.0f;
    // Symmetry partner; a vertex on the mirror plane is its own partner.
    Vertex* partner = nullptr;

    Vertex() noexcept {}
    Vertex(float ax, float ay, float az) noexcept : Point3D(ax, ay, az) {}
    explicit Vertex(const Point3D& p) noexcept : Point3D(p.x, p.y, p.z) {}
    // Position and normal only: no displacement, partner, stencil or faces, weight 1.
    Vertex(const Vertex& o) noexcept : Point3D(o.x, o.y, o.z), normal(o.normal) {}
    // Position and normal only; everything else keeps its value.
    Vertex& operator=(const Vertex& o)
    {
        x = o.x;
        y = o.y;
        z = o.z;
        normal = o.normal;
        return *this;
    }
    ~Vertex() override;

    // ---- The stencil and the face list. Reading one never makes the record; the ToEdit
    // calls make it when absent, and clearing both lets it go.
    const GrowArray<StencilEntry>& stencil() const { return listsBits ? *stencilOfRecord() : noStencil; }
    GrowArray<StencilEntry>& stencilToEdit() { return listsBits ? *stencilOfRecord() : ensureLists().stencil; }
    const PointerArray<Face>& faces() const { return lists() ? lists()->faces : noFaces; }
    // Makes a short record whole (a reference to its stencil taken before does not last).
    PointerArray<Face>& facesToEdit() { return ensureLists().faces; }
    // Lent room (ListRoom) for exactly n stencil entries, the record too when it is made here
    // (a short one, with the entries): the many stencils of a subdivision level. The stencil is
    // emptied first.
    void lendStencil(int n);
    void clearStencil();
    void clearFaces();

    // Frees displacement, stencil and faces; a pooled vertex goes back to vertexPool.
    void recycle() override;
    // From another vertex: position and partner, nothing else.
    void copyFrom(const Geometry* other) override;
    int geometryType() const override { return GeometryVertex; }
    virtual bool isProxy() const { return false; }

    bool isBoundary() const { return flags & VertexBoundary; }
    void setBoundary(bool on) { setFlag(VertexBoundary, on); }
    bool isOnMirrorPlane() const { return flags2 & VertexOnMirrorPlane; }
    void setOnMirrorPlane(bool on) { setFlag2(VertexOnMirrorPlane, on); }

    // The displacement record, created as (0, 0, 0) when absent.
    FloatTriple& ensureDisplacement();
    void clearDisplacement();
    // Frees displacement, stencil and faces and keeps the rest: for a vertex that is a member
    // of another object, which no vertex recycle reaches.
    void releaseRecords()
    {
        clearDisplacement();
        releaseLists();
    }

    // Same partner and exactly equal x, y, z (a NaN coordinate is never equal).
    bool equals(const Vertex& other) const;
    // normal = the unit sum of the stored normals of the faces in `faces` (summed in list
    // order, not recomputed); (0, 0, 0) when there are none.
    void computeNormal();

    // ---- Ordering the edges round the vertex (topology brush)
    // Sorts the edges (each with this vertex as an end) counterclockwise about normal seen
    // from its tip, by angle from the first edge in (-180, 180]; normal is made unit in place.
    void sortEdgesByAngle(GrowArray<Edge*>& list, Point3D& normal) const;

    static Vertex normalized(const Point3D& v) { return Vertex(Point3D::normalized(v)); }
    Vertex normalized() const { return normalized(*this); }
    static Vertex cross(const Point3D& a, const Point3D& b) { return Vertex(Point3D::cross(a, b)); }

protected:
    // Frees what the vertex owns; shared by the destructor and recycle.
    void releaseOwned();

private:
    static const GrowArray<StencilEntry> noStencil;
    static const PointerArray<Face> noFaces;
    static constexpr uintptr_t LentBit = 1;
    // The record is short: the stencil alone, lent together with its entries.
    static constexpr uintptr_t ShortBit = 2;
    static constexpr uintptr_t RecordBits = LentBit | ShortBit;

    // The stencil of either record (the whole one starts with it); only with a record.
    GrowArray<StencilEntry>* stencilOfRecord() const
    {
        return reinterpret_cast<GrowArray<StencilEntry>*>(listsBits & ~RecordBits);
    }
    // The whole record; null when there is none or it is short.
    VertexLists* lists() const
    {
        return listsBits & ShortBit ? nullptr : reinterpret_cast<VertexLists*>(listsBits & ~RecordBits);
    }
    // The whole record, made on the heap (or in lent room when lend is set) when absent; a
    // short record is made whole, in lent room, keeping its stencil.
    VertexLists& ensureLists(bool lend = false);
    // Lets the record go once neither list holds a buffer.
    void releaseListsIfEmpty();
    void releaseLists();

    // The lists record or 0; LentBit set when its memory is lent room, ShortBit when it is short.
    uintptr_t listsBits = 0;
};
static_assert(sizeof(Vertex) <= 80, "Vertex grew past 80 bytes");
static_assert(alignof(Vertex) >= 4, "a stencil entry keeps its kind in the low bits of a vertex address");

// A vertex of a UV layout that links to the mesh vertex it stands for. It has its own
// pool, which its operator new takes from and recycle gives back to.
class ProxyVertex : public Vertex {
public:
    TARN_POOLED_CLASS(ProxyVertex)
    static GeometryPool<ProxyVertex> proxyVertexPool;

    // The mesh vertex this layout vertex stands for; not owned, null when unlinked.
    Vertex* sourceVertex = nullptr;

    ProxyVertex() noexcept {}
    explicit ProxyVertex(const Point3D& p) noexcept : Vertex(p) {}
    // Position and normal of the source, linked to it (unlinked at the origin for null).
    explicit ProxyVertex(Vertex* source) noexcept;
    // Position and normal only, unlinked.
    explicit ProxyVertex(const Vertex& v) noexcept : Vertex(v) {}
    ProxyVertex(const ProxyVertex& v) noexcept : Vertex(v) {}
    ProxyVertex& operator=(const ProxyVertex& o)
    {
        Vertex::operator=(o);
        return *this;
    }
    ~ProxyVertex() override = default;

    void recycle() override;
    bool isProxy() const override { return true; }
};

// Moves every listed vertex by offset; its normal becomes (0, 0, 0), all else stays.
void translatePoints(GrowArray<Vertex*>& list, const Point3D& offset);

// A representative unit normal of the listed vertices, turned to face +y: one vertex gives
// its stored normal; two a perpendicular of their direction; three or more the summed
// cross products along the list, (0, 1, 0) when they stay degenerate. (0, 1, 0) for none.
Point3D normalOfPoints(const GrowArray<Vertex*>& list);

// Average position of the listed vertices; (0, 0, 0) for an empty list.
inline Point3D centroidOfVertices(const GrowArray<Vertex*>& list) { return centroidOfPoints(list); }
