#include "Base/ListRoom.h"
#include "Base/Vertex.h"

#include "Base/Edge.h"
#include "Base/Face.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {
// A vertex carrying everything a copy must not take along.
void loadVertex(Vertex& v, Vertex* partner)
{
    v.normal.set(0, 0, 1);
    v.partner = partner;
    v.weight = 0.5f;
    v.mark = 9;
    v.ensureDisplacement().set(0.1f, 0.2f, 0.3f);
    v.stencilToEdit().append(StencilEntry{partner, 0.25f, 0});
    v.facesToEdit().append(reinterpret_cast<Face*>(0x10));
    v.flags |= GeomSelected | VertexBoundary;
}
} // namespace

TEST(Vertex, ConstructionLeavesOnlyThePooledBit)
{
    Vertex* pooled = new Vertex(1, 2, 3);
    EXPECT_EQ(pooled->flags, GeomPooled);
    EXPECT_EQ(pooled->flags2, 0);
    EXPECT_EQ(pooled->mark, 0);
    EXPECT_EQ(pooled->weight, 1.0f);
    EXPECT_EQ(pooled->partner, nullptr);
    EXPECT_EQ(pooled->displacement, nullptr);
    expectPoint(Point3D(pooled->normal), {0, 0, 0}, 0);
    EXPECT_EQ(pooled->geometryType(), GeometryVertex);
    EXPECT_FALSE(pooled->isProxy());
    pooled->recycle();

    Vertex onStack;
    EXPECT_EQ(onStack.flags, 0);
    expectPoint(onStack, {0, 0, 0}, 0);
}

TEST(Vertex, CopyDropsPartnerDisplacementAndStencil)
{
    Vertex partner(5, 5, 5);
    Vertex source(1, 2, 3);
    loadVertex(source, &partner);

    Vertex copy(source);
    expectPoint(copy, {1, 2, 3}, 0);
    expectPoint(Point3D(copy.normal), {0, 0, 1}, 0);
    EXPECT_EQ(copy.partner, nullptr);
    EXPECT_EQ(copy.displacement, nullptr);
    EXPECT_EQ(copy.stencil().count, 0);
    EXPECT_EQ(copy.faces().count, 0);
    EXPECT_EQ(copy.weight, 1.0f);
    EXPECT_EQ(copy.mark, 0);
    EXPECT_EQ(copy.flags, 0);

    // Assignment takes position and normal and leaves the rest of the target alone.
    Vertex target(9, 9, 9);
    loadVertex(target, &partner);
    target.normal.set(1, 0, 0);
    Vertex other(4, 5, 6);
    other.normal.set(0, 1, 0);
    target = other;
    expectPoint(target, {4, 5, 6}, 0);
    expectPoint(Point3D(target.normal), {0, 1, 0}, 0);
    EXPECT_EQ(target.partner, &partner);
    ASSERT_NE(target.displacement, nullptr);
    EXPECT_EQ(target.displacement->y, 0.2f);
    EXPECT_EQ(target.weight, 0.5f);
    EXPECT_EQ(target.stencil().count, 1);
}

TEST(Vertex, ListsLiveInOneRecordMadeByWritingAndLetGoWhenBothEmpty)
{
    Vertex a(1, 2, 3), fresh;
    // Reading never makes the record: both vertices answer with the same empty lists.
    EXPECT_EQ(&a.stencil(), &fresh.stencil());
    EXPECT_EQ(&a.faces(), &fresh.faces());
    a.clearStencil();
    a.clearFaces();
    EXPECT_EQ(&a.faces(), &fresh.faces());

    Face* face = reinterpret_cast<Face*>(0x10);
    a.facesToEdit().append(face);
    EXPECT_NE(&a.faces(), &fresh.faces());
    EXPECT_EQ(a.stencil().count, 0);
    a.lendStencil(3);
    EXPECT_EQ(a.stencil().room(), 3);
    EXPECT_EQ(a.faces().count, 1);
    EXPECT_EQ(a.faces().data[0], face);
    a.stencilToEdit().append(StencilEntry{&fresh, 0.5f, 0});

    // One list cleared keeps the other; both cleared, the record goes.
    a.clearFaces();
    EXPECT_EQ(a.stencil().count, 1);
    EXPECT_EQ(a.stencil().data[0].vertex(), &fresh);
    EXPECT_NE(&a.stencil(), &fresh.stencil());
    a.clearStencil();
    EXPECT_EQ(&a.stencil(), &fresh.stencil());
    EXPECT_EQ(&a.faces(), &fresh.faces());

    // A record made in lent room for a level's stencil goes back with the vertex.
    Vertex* pooled = new Vertex();
    pooled->lendStencil(4);
    for (int i = 0; i < 4; i++)
        pooled->stencilToEdit().append(StencilEntry{&a, 0.25f, 0});
    EXPECT_TRUE(pooled->stencil().hasLentRoom());
    EXPECT_EQ(pooled->stencil().room(), 4);
    pooled->recycle();
}

// A level vertex's stencil takes a short record, its entries right after it, with no room for
// a face list; asking for one (sculpting a level) makes the record whole, with lent room for
// four faces, and keeps the entries where they are. Whichever list goes last, all the room
// goes back.
TEST(Vertex, ALevelStencilHasNoRoomForFacesUntilAFaceListIsAskedFor)
{
    ListRoom::releaseSpare(); // the room below is cut from a chunk of this test's own
    const size_t heldBefore = ListRoom::bytesHeld();
    Vertex fresh, source;
    Face* face = reinterpret_cast<Face*>(0x10);

    Vertex* v = new Vertex();
    v->lendStencil(4);
    for (int i = 0; i < 4; i++)
        v->stencilToEdit().append(StencilEntry{&source, 0.25f * float(i), 0});
    const StencilEntry* entries = v->stencil().data;
    EXPECT_EQ(reinterpret_cast<const char*>(entries),
              reinterpret_cast<const char*>(&v->stencil()) + sizeof(GrowArray<StencilEntry>));
    EXPECT_EQ(&v->faces(), &fresh.faces());

    v->facesToEdit().append(face);
    EXPECT_EQ(v->stencil().data, entries);
    EXPECT_TRUE(v->stencil().hasLentRoom());
    ASSERT_EQ(v->stencil().count, 4);
    EXPECT_EQ(v->stencil().data[3].vertex(), &source);
    EXPECT_EQ(v->stencil().data[3].weight, 0.75f);
    ASSERT_EQ(v->faces().count, 1);
    EXPECT_EQ(v->faces().data[0], face);
    EXPECT_TRUE(v->faces().hasLentRoom());
    EXPECT_EQ(v->faces().room(), 4);
    v->clearStencil();
    EXPECT_EQ(v->faces().count, 1);
    v->clearFaces();
    EXPECT_EQ(&v->faces(), &fresh.faces());
    v->recycle();

    // A short record goes with its stencil, cleared or re-lent first.
    Vertex* w = new Vertex();
    w->lendStencil(2);
    w->lendStencil(9);
    EXPECT_EQ(w->stencil().room(), 9);
    EXPECT_EQ(&w->faces(), &fresh.faces());
    w->clearStencil();
    EXPECT_EQ(&w->stencil(), &fresh.stencil());
    w->lendStencil(3);
    w->recycle();

    ListRoom::releaseSpare();
    EXPECT_EQ(ListRoom::bytesHeld(), heldBefore);
}

TEST(Vertex, CopyFromTakesPositionAndPartnerOnly)
{
    Vertex partner;
    Vertex source(1, 2, 3);
    loadVertex(source, &partner);
    source.normal.set(0, 1, 0);

    Vertex target(7, 7, 7);
    target.normal.set(1, 0, 0);
    target.weight = 0.25f;
    target.copyFrom(&source);
    expectPoint(target, {1, 2, 3}, 0);
    EXPECT_EQ(target.partner, &partner);
    expectPoint(Point3D(target.normal), {1, 0, 0}, 0);
    EXPECT_EQ(target.weight, 0.25f);
    EXPECT_EQ(target.displacement, nullptr);
    EXPECT_EQ(target.stencil().count, 0);

    // Something that is not a vertex is ignored.
    Point3D point(8, 8, 8);
    target.copyFrom(&point);
    expectPoint(target, {1, 2, 3}, 0);
}

TEST(Vertex, Equals)
{
    Vertex p1, p2;
    struct {
        P3 a;
        Vertex* partnerA;
        P3 b;
        Vertex* partnerB;
        bool expected;
    } cases[] = {
        {{1, 2, 3}, &p1, {1, 2, 3}, &p1, true},
        {{1, 2, 3}, &p1, {1, 2, 3}, &p2, false}, // same place, different partners
        {{1, 2, 3}, nullptr, {1, 2, 3.5f}, nullptr, false},
        {{NAN, 2, 3}, nullptr, {NAN, 2, 3}, nullptr, false}, // NaN is never equal
    };
    for (auto& c : cases) {
        Vertex a(c.a.x, c.a.y, c.a.z), b(c.b.x, c.b.y, c.b.z);
        a.partner = c.partnerA;
        b.partner = c.partnerB;
        EXPECT_EQ(a.equals(b), c.expected);
    }
}

TEST(Vertex, RecycledVertexIsHandedOutAgainClean)
{
    Vertex partner;
    Vertex* v = new Vertex(1, 2, 3);
    ASSERT_TRUE(v->isPooled());
    loadVertex(*v, &partner);
    int freeBefore = Vertex::vertexPool.freeCount();
    v->recycle();
    EXPECT_EQ(Vertex::vertexPool.freeCount(), freeBefore + 1);

    Vertex* again = new Vertex();
    EXPECT_EQ(again, v);
    EXPECT_TRUE(again->isPooled());
    EXPECT_EQ(again->flags, GeomPooled);
    EXPECT_EQ(again->displacement, nullptr);
    EXPECT_EQ(again->stencil().count, 0);
    EXPECT_EQ(again->faces().count, 0);
    EXPECT_EQ(again->partner, nullptr);
    EXPECT_EQ(again->weight, 1.0f);
    again->recycle();

    // A vertex that never came from the pool frees its data and stays where it is.
    Vertex local(1, 1, 1);
    loadVertex(local, &partner);
    freeBefore = Vertex::vertexPool.freeCount();
    local.recycle();
    EXPECT_EQ(Vertex::vertexPool.freeCount(), freeBefore);
    EXPECT_EQ(local.displacement, nullptr);
    EXPECT_EQ(local.stencil().count, 0);
}

TEST(ProxyVertex, OwnPoolAndLink)
{
    Vertex meshVertex(1, 2, 3);
    meshVertex.normal.set(0, 1, 0);

    ProxyVertex* proxy = new ProxyVertex(&meshVertex);
    ASSERT_TRUE(proxy->isPooled());
    EXPECT_TRUE(proxy->isProxy());
    EXPECT_EQ(proxy->geometryType(), GeometryVertex);
    EXPECT_EQ(proxy->sourceVertex, &meshVertex);
    expectPoint(*proxy, {1, 2, 3}, 0);
    expectPoint(Point3D(proxy->normal), {0, 1, 0}, 0);
    proxy->ensureDisplacement();

    // It goes back to its own pool, not the vertex pool.
    int vertexFree = Vertex::vertexPool.freeCount();
    int proxyFree = ProxyVertex::proxyVertexPool.freeCount();
    proxy->recycle();
    EXPECT_EQ(Vertex::vertexPool.freeCount(), vertexFree);
    EXPECT_EQ(ProxyVertex::proxyVertexPool.freeCount(), proxyFree + 1);

    ProxyVertex* again = new ProxyVertex(Point3D(4, 5, 6));
    EXPECT_EQ(again, proxy);
    EXPECT_EQ(again->sourceVertex, nullptr);
    EXPECT_EQ(again->displacement, nullptr);
    expectPoint(*again, {4, 5, 6}, 0);
    again->recycle();

    // Built from a vertex value, a proxy is unlinked; copyFrom leaves the link alone.
    ProxyVertex fromValue(meshVertex);
    EXPECT_EQ(fromValue.sourceVertex, nullptr);
    expectPoint(Point3D(fromValue.normal), {0, 1, 0}, 0);
    ProxyVertex linked(&meshVertex);
    Vertex elsewhere(9, 9, 9);
    linked.copyFrom(&elsewhere);
    expectPoint(linked, {9, 9, 9}, 0);
    EXPECT_EQ(linked.sourceVertex, &meshVertex);
}

TEST(Vertex, TranslatePointsMovesAndClearsNormal)
{
    Vertex partner;
    Vertex a(0, 0, 0), b(1, 2, 3);
    a.normal.set(0, 1, 0);
    b.weight = 0.5f;
    b.partner = &partner;
    b.mark = 4;
    PointerArray<Vertex> list;
    list.append(&a);
    list.append(&b);
    translatePoints(list, Point3D(1, 0, 0));
    expectPoint(a, {1, 0, 0}, 0);
    expectPoint(b, {2, 2, 3}, 0);
    expectPoint(Point3D(a.normal), {0, 0, 0}, 0);
    EXPECT_EQ(b.weight, 0.5f);
    EXPECT_EQ(b.partner, &partner);
    EXPECT_EQ(b.mark, 4);
}

TEST(Vertex, NormalOfPoints)
{
    struct Case {
        const char* name;
        std::vector<P3> points;
        P3 expected;
    } cases[] = {
        {"two along x", {{0, 0, 0}, {1, 0, 0}}, {0, 1, 0}},
        {"two along y", {{0, 0, 0}, {0, 1, 0}}, {0, 0, -1}},
        {"three, turned to +y", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 0}},
        {"three the other way round, flipped to +y", {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 0}},
        {"three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 0}},
        {"counter-clockwise square in z = 0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        std::deque<Vertex> storage;
        PointerArray<Vertex> list;
        for (const P3& p : c.points) {
            storage.emplace_back(p.x, p.y, p.z);
            list.append(&storage.back());
        }
        Point3D n = normalOfPoints(list);
        SCOPED_TRACE(c.name);
        expectPoint(n, c.expected);
    }

    // One vertex: its stored normal as it is, neither normalised nor flipped.
    Vertex single(3, 3, 3);
    single.normal.set(0, -2, 0);
    PointerArray<Vertex> one;
    one.append(&single);
    expectPoint(normalOfPoints(one), {0, -2, 0}, 0);
}

TEST(Vertex, ComputeNormalIsTheUnitSumOfTheStoredFaceNormals)
{
    struct Case {
        const char* name;
        std::vector<P3> faceNormals;
        P3 expected;
    } cases[] = {
        {"no faces", {}, {0, 0, 0}},
        {"one face, taken as stored and made unit", {{0, 0, 3}}, {0, 0, 1}},
        {"two faces at a right angle", {{0, 0, 1}, {0, 1, 0}}, {0, 0.70710678f, 0.70710678f}},
        {"three faces, the sum weighs each alike", {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0.89442719f, 0.4472136f, 0}},
        {"two opposite faces cancel", {{0, 1, 0}, {0, -1, 0}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<Face> faces;
        Vertex v(1, 2, 3);
        v.normal.set(5, 5, 5); // stale: every case overwrites it
        for (const P3& n : c.faceNormals) {
            faces.emplace_back();
            // Stored normals only: the faces have no corners to recompute them from.
            faces.back().normal.set(n.x, n.y, n.z);
            v.facesToEdit().append(&faces.back());
        }
        v.computeNormal();
        expectPoint(Point3D(v.normal), c.expected);
        expectPoint(v, {1, 2, 3}, 0);
    }
}

TEST(Vertex, VectorHelpersReturnVertices)
{
    Vertex n = Vertex::normalized(Point3D(0, 3, 4));
    expectPoint(n, {0, 0.6f, 0.8f});
    EXPECT_EQ(n.weight, 1.0f);
    Vertex c = Vertex::cross(Point3D(0, 1, 0), Point3D(0, 0, 1));
    expectPoint(c, {1, 0, 0});
    expectPoint(Vertex(0, 0, 0).normalized(), {0, 0, 0}, 0);
}

// Counterclockwise about the normal seen from its tip, from just past -180 degrees to 180,
// measured from the first listed edge; the normal is made unit in place.
TEST(Vertex, SortEdgesByAngleGoesCounterclockwiseAboutTheNormal)
{
    Vertex centre(0, 0, 0);
    Vertex east(1, 0, 0), west(-2, 0, 0), south(0, 0, 1), north(0, 0, -3);
    // An edge may name the vertex at either end.
    Edge toEast(&centre, &east), toWest(&west, &centre), toSouth(&centre, &south), toNorth(&north, &centre);
    GrowArray<Edge*> list;
    for (Edge* e : {&toEast, &toWest, &toSouth, &toNorth})
        list.append(e);
    Point3D up(0, 2, 0);
    centre.sortEdgesByAngle(list, up);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_EQ(up.y, 1.0f);
    EXPECT_EQ(up.z, 0.0f);
    // Seen from +y, a quarter turn counterclockwise takes +x to -z: south (+z) lies at -90,
    // east at 0, north (-z) at 90 and west at 180.
    std::vector<Edge*> expected = {&toSouth, &toEast, &toNorth, &toWest};
    EXPECT_EQ(std::vector<Edge*>(list.begin(), list.end()), expected);

    // Turning the normal over reverses the sense; the first edge still measures 0.
    list.clear();
    for (Edge* e : {&toEast, &toWest, &toSouth, &toNorth})
        list.append(e);
    Point3D down(0, -1, 0);
    centre.sortEdgesByAngle(list, down);
    expected = {&toNorth, &toEast, &toSouth, &toWest};
    EXPECT_EQ(std::vector<Edge*>(list.begin(), list.end()), expected);

    GrowArray<Edge*> empty;
    centre.sortEdgesByAngle(empty, up);
    EXPECT_EQ(empty.count, 0);
}

// A stencil entry keeps its source and kind apart in one word, whatever the address.
TEST(StencilEntry, SourceAndKindSurviveEachOther)
{
    static_assert(sizeof(StencilEntry) == 12, "entries are packed");
    std::vector<Vertex> vertices(3);
    Vertex* high = reinterpret_cast<Vertex*>(uintptr_t(0x7ffe12345678) & ~uintptr_t(7));
    const uint8_t kinds[] = {0, StencilEntry::Nested, StencilEntry::OwnParent};
    for (Vertex* source : {&vertices[0], &vertices[1], &vertices[2], high}) {
        for (uint8_t kind : kinds) {
            StencilEntry e(source, 0.375f, kind);
            EXPECT_EQ(e.vertex(), source);
            EXPECT_EQ(e.flags(), kind);
            EXPECT_EQ(e.isNested(), kind == StencilEntry::Nested);
            EXPECT_EQ(e.isOwnParent(), kind == StencilEntry::OwnParent);
            EXPECT_EQ(e.weight, 0.375f);
        }
    }
    StencilEntry empty;
    EXPECT_EQ(empty.vertex(), nullptr);
    EXPECT_EQ(empty.flags(), 0);
    // Bits that are no kind are not kept, so they can never reach the address.
    StencilEntry odd(&vertices[0], 1.0f, 0xFC);
    EXPECT_EQ(odd.vertex(), &vertices[0]);
    EXPECT_EQ(odd.flags(), 0);
}
