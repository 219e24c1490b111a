#include "Base/Vertex.h"

#include "Base/BulkElements.h"
#include "Base/DisplacementRecords.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/ListRoom.h"

#include <atomic>
#include <cmath>
#include <new>
#include <utility>

namespace {
// Safe from any thread, as the vertex pool is.
std::atomic<long long> displacementRecordsAlive{0};

// The record freed and the count kept with it.
void freeDisplacement(FloatTriple*& displacement)
{
    if (!displacement)
        return;
    delete displacement;
    displacement = nullptr;
    DisplacementRecords::freed();
}
} // namespace

void DisplacementRecords::made() { displacementRecordsAlive.fetch_add(1, std::memory_order_relaxed); }
void DisplacementRecords::freed() { displacementRecordsAlive.fetch_sub(1, std::memory_order_relaxed); }
long long DisplacementRecords::alive() { return displacementRecordsAlive.load(std::memory_order_relaxed); }

// One initialiser for both pools, the vertex pool first.
GeometryPool<Vertex> Vertex::vertexPool;
GeometryPool<ProxyVertex> ProxyVertex::proxyVertexPool;
TARN_POOLED_NEW_IMPL(Vertex, Vertex::vertexPool)
TARN_POOLED_NEW_IMPL(ProxyVertex, ProxyVertex::proxyVertexPool)

const GrowArray<StencilEntry> Vertex::noStencil;
const PointerArray<Face> Vertex::noFaces;

Vertex::~Vertex() { releaseOwned(); }

void Vertex::releaseOwned()
{
    freeDisplacement(displacement);
    partner = nullptr;
    releaseLists();
}

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 4, "a record's address leaves room for the two record bits");

VertexLists& Vertex::ensureLists(bool lend)
{
    if (VertexLists* made = lists())
        return *made;
    // A short record (a level vertex's stencil) gives its stencil to a whole one and lets its
    // own room go; the entries stay where they are. The whole record is lent together with
    // room for the four faces of a quad level's vertex (the face lists of sculpting), so that
    // a sculpted level vertex holds no more than one that had a whole record from the start
    // and a face list of its own.
    if (listsBits & ShortBit) {
        GrowArray<StencilEntry>* shortRecord = stencilOfRecord();
        constexpr int faceRoom = 4;
        void* room = ListRoom::takeShared(sizeof(VertexLists) + faceRoom * sizeof(Face*), 2);
        VertexLists* made = room ? ::new (room) VertexLists() : new VertexLists();
        if (room)
            made->faces.adoptLentRoom(reinterpret_cast<Face**>(made + 1), faceRoom);
        made->stencil = std::move(*shortRecord);
        shortRecord->~GrowArray<StencilEntry>();
        releaseLentListRoom(shortRecord);
        listsBits = reinterpret_cast<uintptr_t>(made) | (room ? LentBit : 0);
        return *made;
    }
    void* room = lend ? ListRoom::take(sizeof(VertexLists)) : nullptr;
    VertexLists* made = room ? ::new (room) VertexLists() : new VertexLists();
    listsBits = reinterpret_cast<uintptr_t>(made) | (room ? LentBit : 0);
    return *made;
}

void Vertex::releaseLists()
{
    if (!listsBits)
        return;
    if (listsBits & ShortBit) {
        GrowArray<StencilEntry>* held = stencilOfRecord();
        held->~GrowArray<StencilEntry>();
        releaseLentListRoom(held);
    } else if (listsBits & LentBit) {
        VertexLists* held = lists();
        held->~VertexLists();
        releaseLentListRoom(held);
    } else {
        delete lists();
    }
    listsBits = 0;
}

void Vertex::releaseListsIfEmpty()
{
    if (!listsBits || stencilOfRecord()->data)
        return;
    const VertexLists* whole = lists();
    if (!whole || !whole->faces.data)
        releaseLists();
}

void Vertex::lendStencil(int n)
{
    // A vertex without a record (every new level vertex) takes a short record and its
    // entries in one cut instead of two, and no room for a face list it does not have.
    // The record and the entries each hand their share back on their own.
    using Stencil = GrowArray<StencilEntry>;
    static_assert(sizeof(Stencil) % 16 == 0, "the entries start where room of their own would");
    if (!listsBits && n > 0) {
        if (void* room = ListRoom::takeShared(sizeof(Stencil) + size_t(n) * sizeof(StencilEntry), 2)) {
            Stencil* made = ::new (room) Stencil();
            made->adoptLentRoom(reinterpret_cast<StencilEntry*>(made + 1), n);
            listsBits = reinterpret_cast<uintptr_t>(made) | LentBit | ShortBit;
            return;
        }
    }
    lendExactly(listsBits ? *stencilOfRecord() : ensureLists(true).stencil, n);
}

void Vertex::clearStencil()
{
    if (listsBits) {
        stencilOfRecord()->clear();
        releaseListsIfEmpty();
    }
}

void Vertex::clearFaces()
{
    if (VertexLists* held = lists()) {
        held->faces.clear();
        releaseListsIfEmpty();
    }
}

void Vertex::recycle()
{
    releaseOwned();
    vertexPool.giveBack(this);
}

void Vertex::copyFrom(const Geometry* other)
{
    if (!other || other->geometryType() != GeometryVertex)
        return;
    const Vertex* v = static_cast<const Vertex*>(other);
    x = v->x;
    y = v->y;
    z = v->z;
    partner = v->partner;
}

FloatTriple& Vertex::ensureDisplacement()
{
    if (!displacement) {
        displacement = new FloatTriple();
        DisplacementRecords::made();
    }
    return *displacement;
}

void Vertex::clearDisplacement() { freeDisplacement(displacement); }

bool Vertex::equals(const Vertex& other) const
{
    return partner == other.partner && x == other.x && y == other.y && z == other.z;
}

void Vertex::computeNormal()
{
    Point3D sum(0.0f, 0.0f, 0.0f);
    const PointerArray<Face>& list = faces();
    for (int i = 0; i < list.count; i++)
        sum = sum + list.data[i]->normal;
    normal.set(Point3D::normalized(sum));
}

Vertex Point3D::plus(const Point3D& p) const { return Vertex(x + p.x, y + p.y, z + p.z); }

ProxyVertex::ProxyVertex(Vertex* source) noexcept : sourceVertex(source)
{
    if (source) {
        x = source->x;
        y = source->y;
        z = source->z;
        normal = source->normal;
    }
}

void ProxyVertex::recycle()
{
    releaseOwned();
    proxyVertexPool.giveBack(this);
}

void translatePoints(GrowArray<Vertex*>& list, const Point3D& offset)
{
    for (int i = 0; i < list.count; i++) {
        Vertex* v = list.data[i];
        *v = Vertex(v->x + offset.x, v->y + offset.y, v->z + offset.z);
    }
}

Point3D normalOfPoints(const GrowArray<Vertex*>& list)
{
    const int k = list.count;
    if (k == 0)
        return Point3D(0.0f, 1.0f, 0.0f);
    if (k == 1)
        return Point3D(list.data[0]->normal);

    Point3D n;
    if (k == 2) {
        Point3D d = Point3D::normalized(*list.data[1] - *list.data[0]);
        n = std::fabs(double(d.x)) > 0.3 ? Point3D::cross(d, Point3D(0.0f, 0.0f, 1.0f))
                                         : Point3D::cross(d, Point3D(1.0f, 0.0f, 0.0f));
        n = Point3D::normalized(n);
    } else {
        Point3D sum(0.0f, 0.0f, 0.0f), last;
        for (int i = 0; i + 2 < k; i++) {
            const Point3D& a = *list.data[i];
            const Point3D& b = *list.data[i + 1];
            const Point3D& c = *list.data[i + 2];
            last = Point3D::cross(a - b, c - b);
            sum = sum + last;
        }
        // A nearly straight run: lean on the last cross product, then give up on +y.
        int additions = 0;
        while (sum.length() < 0.001f) {
            if (additions == 100) {
                sum.set(0.0f, 1.0f, 0.0f);
                break;
            }
            sum = sum + last;
            additions++;
        }
        n = Point3D::normalized(sum);
    }
    if (Point3D::dot(n, Point3D(0.0f, 1.0f, 0.0f)) < 0.0f)
        n = -n;
    return n;
}

void Vertex::sortEdgesByAngle(GrowArray<Edge*>& list, Point3D& normal) const
{
    if (list.count == 0)
        return;
    normal = Point3D::normalized(normal);
    const Point3D r = Point3D::normalized(*list.data[0]->otherEnd(this) - *this);
    GrowArray<float> angles;
    angles.reserve(list.count);
    angles.append(0.0f);
    for (int i = 1; i < list.count; i++) {
        const Point3D d = Point3D::normalized(*list.data[i]->otherEnd(this) - *this);
        float angle = float(std::acos(double(Point3D::dot(d, r))) * 57.29577951308232);
        if (std::isnan(angle) || angle < 0.0f)
            angle = 0.0f;
        if (Point3D::dot(Point3D::cross(r, d), normal) < 0.0f)
            angle = -angle;
        angles.append(angle);
    }
    // An exchange sort, not a stable one: equal angles keep the order the exchanges leave.
    for (int i = 0; i < list.count; i++) {
        for (int j = i + 1; j < list.count; j++) {
            if (angles.data[j] < angles.data[i]) {
                std::swap(angles.data[i], angles.data[j]);
                std::swap(list.data[i], list.data[j]);
            }
        }
    }
}
