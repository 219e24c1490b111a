// Rebuilding a layout from the source's stored coordinates and seams: vertex sharing by
// exact coordinates per mesh vertex, splitting at seams and joining across other edges,
// pins, face lists and degenerate faces.
#include "Shapes/TextureProxy.h"

#include "UVFixtures.h"

#include "support/MeshAssertions.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// A cross-shaped unfolding of the unit cube around its y = 0 face: each face's corners get
// the coordinates of that face's square in the cross (integers, so equal places are equal).
void setCrossUnfolding(Shape& cube)
{
    for (Face* f : cube.faces) {
        bool sameX = true, sameY = true, sameZ = true;
        const Vertex* v0 = f->corners.data[0].vertex;
        for (const FaceCorner& c : f->corners) {
            sameX &= c.vertex->x == v0->x;
            sameY &= c.vertex->y == v0->y;
            sameZ &= c.vertex->z == v0->z;
        }
        for (FaceCorner& c : f->corners) {
            const float x = c.vertex->x, y = c.vertex->y, z = c.vertex->z;
            float u = 0, v = 0;
            if (sameY && v0->y == 0) { u = 1 + x; v = 1 + z; }
            else if (sameY) { u = 1 + x; v = 4 - z; }
            else if (sameZ && v0->z == 0) { u = 1 + x; v = 1 - y; }
            else if (sameZ) { u = 1 + x; v = 2 + y; }
            else if (sameX && v0->x == 0) { u = 1 - y; v = 1 + z; }
            else { u = 2 + y; v = 1 + z; }
            c.u = u;
            c.v = v;
            c.w = 0;
        }
    }
}

// The cols x rows grid with the horizontal edges of row line `row` marked as seams.
void markSeamRow(Shape& grid, int row)
{
    for (Edge* e : grid.edges)
        if (e->end1->y == float(row) && e->end2->y == float(row))
            e->setSeam(true);
}

TEST(TextureProxyRebuild, CrossUnfoldedCubeIsOneIslandOfFourteenVertices)
{
    ShapePtr src = cubeSource();
    setCrossUnfolding(*src);
    ProxyPtr p = proxyOf(*src);
    p->rebuildFromSource(nullptr, false, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(14, p->vertices.count);
    EXPECT_EQ(6, p->faces.count);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_TRUE(sourceMatchesProxy(*p));
    // The cross's outline is its border: 14 edges, each a seam on the source's 7 cut edges.
    EXPECT_EQ(7, seamCount(*src));
}

TEST(TextureProxyRebuild, EqualCoordinatesOfDifferentMeshVerticesAreNeverShared)
{
    ShapePtr src = cubeSource(); // every corner at (0, 0, 0)
    ProxyPtr p = proxyOf(*src);
    p->rebuildFromSource(nullptr, false, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(8, p->vertices.count);
    EXPECT_EQ(12, p->edges.count);
    EXPECT_EQ(6, p->faces.count);
    for (Vertex* v : p->vertices)
        EXPECT_TRUE(v->x == 0 && v->y == 0 && v->z == 0);
}

// Three faces on one mesh edge, every corner at the same coordinates: the layout edge there
// holds all three faces (most layout edges have room for two), and a rebuild gives the same.
TEST(TextureProxyRebuild, AnEdgeOfThreeFacesKeepsAllThree)
{
    ShapePtr src(makeFinShape());
    src->refresh(true, true, -1);
    for (int round = 0; round < 2; round++) {
        ProxyPtr p = proxyOf(*src);
        if (round == 1)
            p->rebuildFromSource(nullptr, false, false);
        ASSERT_MESH_VALID(*p);
        EXPECT_EQ(src->vertices.count, p->vertices.count);
        EXPECT_EQ(src->edges.count, p->edges.count);
        ASSERT_EQ(1, p->countEdgesWithFaces(3));
        for (Edge* e : p->edges)
            if (e->faces.count == 3) {
                for (Face* f : e->faces)
                    EXPECT_GE(f->edgeIndex(e), 0);
            }
    }
}

TEST(TextureProxyRebuild, SeamRowSplitsTheGridOnlyWhenAskedTo)
{
    ShapePtr src = gridSource(3, 2);
    markSeamRow(*src, 1);
    ProxyPtr p = proxyOf(*src);
    p->rebuildFromSource(nullptr, true, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(2, islandCount(*p));
    EXPECT_EQ(12 + 4, p->vertices.count); // the four vertices along the seam doubled
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_EQ(17 + 3, p->edges.count);
    EXPECT_EQ(4, p->countEdgesWithFaces(2));

    p->rebuildFromSource(nullptr, false, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_EQ(12, p->vertices.count);
    // The seam row no longer borders anything: its bits follow the layout's borders.
    EXPECT_EQ(10, seamCount(*src));
}

TEST(TextureProxyRebuild, SeamEndingInsideOpensASlit)
{
    // 3 x 3 grid, one seam edge from (1,1) to (2,1): both ends lie inside, so the join puts
    // each end back together, and the seam stays open between them as a slit.
    ShapePtr src = gridSource(3, 3);
    Edge* seam = nullptr;
    for (Edge* e : src->edges)
        if (e->end1->y == 1.0f && e->end2->y == 1.0f && std::min(e->end1->x, e->end2->x) == 1.0f)
            seam = e;
    ASSERT_TRUE(seam);
    seam->setSeam(true);
    ProxyPtr p = proxyOf(*src);
    p->rebuildFromSource(nullptr, true, false);
    EXPECT_MESH_VALID_WITH_SLITS(*p, 1);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_EQ(16, p->vertices.count);
    EXPECT_EQ(24 + 1, p->edges.count);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    // The slit's two sides are borders of the layout, so the seam stays marked.
    EXPECT_TRUE(seam->isSeam());
    EXPECT_EQ(12 + 1, seamCount(*src));

    // Without splitting at seams the slit closes.
    p->rebuildFromSource(nullptr, false, false);
    EXPECT_MESH_VALID(*p);
    EXPECT_EQ(24, p->edges.count);
    EXPECT_FALSE(seam->isSeam());
}

// A seam on an edge of three faces whose ends the join puts back together through the faces
// round them: each face keeps its own side there, so one pair of layout vertices has three
// borders, and the seam stays marked.
TEST(TextureProxyRebuild, SeamOnAnEdgeOfThreeFacesLeavesThreeBordersOnOnePair)
{
    ShapePtr src(new Shape);
    Vertex* a = addVertex(*src, 0, 0, 0);
    Vertex* b = addVertex(*src, 1, 0, 0);
    Vertex* c = addVertex(*src, 0.5f, 1, 0);
    Vertex* d = addVertex(*src, 0.5f, -1, 0);
    Vertex* e = addVertex(*src, 0.5f, 0, 1);
    // Three fins on a-b; the faces round a and round b join them through a-d and b-d.
    for (auto ring : {std::initializer_list<Vertex*>{a, b, c}, {b, a, d}, {a, b, e}, {a, c, d}, {a, e, d}, {b, d, c},
                      {b, e, d}})
        addFace(*src, ring);
    src->finishTopology();
    setUVsFromPositions(*src);
    src->renumberElements();
    Edge* seam = nullptr;
    for (Edge* edge : src->edges)
        if (edge->joins(a, b))
            seam = edge;
    ASSERT_TRUE(seam);
    ASSERT_EQ(3, seam->faces.count);
    seam->setSeam(true);

    ProxyPtr p = proxyOf(*src);
    p->rebuildFromSource(nullptr, true, false);
    EXPECT_MESH_VALID_WITH_SLITS(*p, 1);
    EXPECT_EQ(src->vertices.count, p->vertices.count);
    EXPECT_EQ(src->edges.count + 2, p->edges.count);
    EXPECT_EQ(1, islandCount(*p));
    int bordersOnThePair = 0;
    for (Edge* edge : p->edges) {
        const Vertex* m1 = static_cast<ProxyVertex*>(edge->end1)->sourceVertex;
        const Vertex* m2 = static_cast<ProxyVertex*>(edge->end2)->sourceVertex;
        if ((m1 == a && m2 == b) || (m1 == b && m2 == a)) {
            EXPECT_EQ(1, edge->faces.count);
            bordersOnThePair++;
        }
    }
    EXPECT_EQ(3, bordersOnThePair);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_TRUE(seam->isSeam());
}

TEST(TextureProxyRebuild, JoinAnywayWeldsMovedSidesOnceTheSeamIsGone)
{
    ShapePtr src = gridSource(2, 2);
    markSeamRow(*src, 1);
    ProxyPtr p = proxyOf(*src);
    ASSERT_EQ(2, islandCount(*p));
    // The upper island moved in UV space.
    for (int f = 2; f < 4; f++)
        for (FaceCorner& c : src->faces.data[f]->corners)
            c.v += 0.5f;
    for (Edge* e : src->edges)
        e->setSeam(false);

    p->rebuildFromSource(nullptr, true, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(2, islandCount(*p)); // coordinates differ: not joined without joinAnyway

    for (Edge* e : src->edges)
        e->setSeam(false);
    p->rebuildFromSource(nullptr, true, true);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_EQ(9, p->vertices.count);
    // The lower faces come first: their side of the seam wins.
    for (const FaceCorner& c : src->faces.data[2]->corners) {
        if (c.vertex->y == 1.0f) {
            EXPECT_EQ(1.0f, c.v);
        }
    }
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

TEST(TextureProxyRebuild, PinsSurviveForRebuiltFacesOnly)
{
    ShapePtr src = gridSource(2, 1);
    ProxyPtr p = proxyOf(*src);
    Vertex* corner = src->vertices.data[0]; // only in face 0
    Vertex* middle = src->vertices.data[1]; // in faces 0 and 1
    for (Vertex* v : p->vertices)
        if (meshVertexOf(v) == corner || meshVertexOf(v) == middle)
            v->setFlag2(VertexPinned, true);
    p->rebuildFromSource(nullptr, true, false);
    ASSERT_MESH_VALID(*p);
    int pinned = 0;
    for (Vertex* v : p->vertices) {
        const bool expected = meshVertexOf(v) == corner || meshVertexOf(v) == middle;
        EXPECT_EQ(expected, bool(v->flags2 & VertexPinned));
        pinned += expected;
    }
    EXPECT_EQ(2, pinned);

    // Rebuilt from face 1 alone: the pin at the corner is gone with face 0.
    GrowArray<Face*> list;
    list.append(src->faces.data[1]);
    p->rebuildFromSource(&list, true, false);
    ASSERT_MESH_VALID(*p);
    ASSERT_EQ(1, p->faces.count);
    for (Vertex* v : p->vertices)
        EXPECT_EQ(meshVertexOf(v) == middle, bool(v->flags2 & VertexPinned));
}

TEST(TextureProxyRebuild, FaceListGivesJustThoseFaces)
{
    ShapePtr src = gridSource(4, 3);
    GrowArray<Face*> list;
    list.append(src->faces.data[0]);
    list.append(src->faces.data[5]);
    list.append(src->faces.data[11]);
    list.append(src->faces.data[5]); // listed twice: one face
    ProxyPtr p = proxyOf(*src, ProxyFromSourceUVs, &list);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(3, p->faces.count);
    ASSERT_EQ(3, p->facePairs.count);
    EXPECT_EQ(src->faces.data[0], p->facePairs.data[0].sourceFace);
    EXPECT_EQ(src->faces.data[5], p->facePairs.data[1].sourceFace);
    EXPECT_EQ(src->faces.data[11], p->facePairs.data[2].sourceFace);
    // Faces 0 and 5 meet at one vertex with equal coordinates: shared.
    EXPECT_EQ(11, p->vertices.count);
}

TEST(TextureProxyRebuild, DegenerateFacesMakeNothing)
{
    ShapePtr src = gridSource(1, 1);
    Vertex* a = addVertex(*src, 5, 5, 0);
    Vertex* b = addVertex(*src, 6, 5, 0);
    addFace(*src, {a, b});
    src->renumberElements();
    ProxyPtr p = proxyOf(*src);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, p->faces.count);
    EXPECT_EQ(1, p->facePairs.count);
    EXPECT_EQ(4, p->vertices.count);
    EXPECT_EQ(4, p->edges.count);
}

TEST(TextureProxyRebuild, HoleRingsAreRebuiltAndShareWithTheFillingFace)
{
    ShapePtr src(new Shape);
    buildQuadWithHole(*src);
    // A face filling the hole, wound the other way round.
    Face* outer = src->faces.data[0];
    GrowArray<Vertex*> ring;
    for (int k = outer->holes.data[0].corners.count - 1; k >= 0; k--)
        ring.append(outer->holes.data[0].corners.data[k].vertex);
    // Built first, so the hole ring finds its vertices (the search runs over outer rings).
    src->faces.append(new Face(ring));
    src->faces.swap(0, 1);
    src->finishTopology();
    setUVsFromPositions(*src);
    src->renumberElements();
    ASSERT_MESH_VALID(*src);
    ProxyPtr p = proxyOf(*src);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(8, p->vertices.count);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_EQ(1, p->faces.data[1]->holes.count);
    EXPECT_TRUE(sourceMatchesProxy(*p));

    // Split at seams along the hole: the filling face falls off as an island of its own,
    // then the join puts it back where nothing is a seam.
    for (const FaceCorner& c : outer->holes.data[0].corners)
        c.edge->setSeam(true);
    p->rebuildFromSource(nullptr, true, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(12, p->vertices.count);
    EXPECT_EQ(2, islandCount(*p));
    for (Edge* e : src->edges)
        e->setSeam(false);
    p->rebuildFromSource(nullptr, true, false);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(8, p->vertices.count);
}

// A quad with a square hole, filled by two triangles; the coordinates jump at the hole's
// third vertex g in the second triangle.
ShapePtr filledHole()
{
    ShapePtr src(new Shape);
    buildQuadWithHole(*src);
    Face* outer = src->faces.data[0];
    const GrowArray<FaceCorner>& hole = outer->holes.data[0].corners;
    Vertex* e = hole.data[0].vertex;
    Vertex* f = hole.data[1].vertex;
    Vertex* g = hole.data[2].vertex;
    Vertex* h = hole.data[3].vertex;
    src->faces.clear();
    src->faces.append(new Face(e, g, f));
    src->faces.append(new Face(e, h, g));
    src->faces.append(outer);
    src->finishTopology();
    setUVsFromPositions(*src);
    for (FaceCorner& c : src->faces.data[1]->corners)
        if (c.vertex == g)
            c.u += 0.5f;
    src->renumberElements();
    return src;
}

// The hole filled as above, with the outer face's hole ring taking the second triangle's
// coordinates at g, which the join then welds to the first's.
TEST(TextureProxyRebuild, JoinsFollowedByHoleRingsStayConsistent)
{
    ShapePtr src = filledHole();
    Face* outer = src->faces.data[2];
    Vertex* g = outer->holes.data[0].corners.data[2].vertex;
    for (Face& r : outer->holes)
        for (FaceCorner& c : r.corners)
            if (c.vertex == g)
                c.u += 0.5f;
    src->renumberElements();
    ASSERT_MESH_VALID(*src);

    ProxyPtr p = proxyOf(*src);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(9, p->vertices.count); // g twice
    for (Edge* x : src->edges)
        x->setSeam(false);
    p->rebuildFromSource(nullptr, true, true);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(8, p->vertices.count);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

// ---- The whole layout, element by element, against records of an earlier rebuild

// Everything a rebuild decides, in list order: each vertex's mesh vertex, place and pin; each
// edge's ends, faces and bits; each face's corners, corner edges and hole rings; the face
// pairs; and what the rebuild writes back (the source's seams and corner coordinates).
std::string layoutText(const TextureProxy& p, const Shape& src)
{
    std::unordered_map<const void*, int> at;
    auto number = [&at](const auto& list) {
        for (int i = 0; i < list.count; i++)
            at[list.data[i]] = i;
    };
    number(p.vertices);
    number(p.edges);
    number(p.faces);
    std::unordered_map<const void*, int> srcAt;
    for (int i = 0; i < src.vertices.count; i++)
        srcAt[src.vertices.data[i]] = i;
    for (int i = 0; i < src.faces.count; i++)
        srcAt[src.faces.data[i]] = i;
    auto idOf = [](const std::unordered_map<const void*, int>& m, const void* x) {
        auto it = m.find(x);
        return it == m.end() ? -1 : it->second;
    };
    std::string out;
    auto put = [&out](double x) { out += std::to_string(x) + ' '; };
    for (const Vertex* v : p.vertices) {
        out += "v ";
        put(idOf(srcAt, meshVertexOf(v)));
        put(v->x), put(v->y), put(v->z);
        put(bool(v->flags2 & VertexPinned));
    }
    for (const Edge* e : p.edges) {
        out += "e ";
        put(idOf(at, e->end1)), put(idOf(at, e->end2));
        for (const Face* f : e->faces)
            put(idOf(at, f));
        put(e->isBoundary()), put(e->isSeam());
    }
    auto ring = [&](const GrowArray<FaceCorner>& corners) {
        for (const FaceCorner& c : corners)
            put(idOf(at, c.vertex)), put(idOf(at, c.edge));
    };
    for (const Face* f : p.faces) {
        out += "f ";
        ring(f->corners);
        for (const Face& h : f->holes)
            out += "h ", ring(h.corners);
    }
    for (const FacePair& pair : p.facePairs)
        out += "p ", put(idOf(at, pair.proxyFace)), put(idOf(srcAt, pair.sourceFace));
    for (const Edge* e : src.edges)
        out += e->isSeam() ? 'S' : '-';
    for (const Face* f : src.faces)
        for (const FaceCorner& c : f->corners)
            put(c.u), put(c.v), put(c.w);
    return out;
}

uint64_t fnv1a(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// The seams a case rebuilds with, set after the first layout (whose borders became seams).
void scatteredSeams(Shape& src)
{
    for (int i = 0; i < src.edges.count; i++)
        src.edges.data[i]->setSeam(i % 7 == 0);
}

void oneHoleSeam(Shape& src)
{
    for (Edge* e : src.edges)
        e->setSeam(false);
    src.faces.data[2]->holes.data[0].corners.data[0].edge->setSeam(true);
}

// A 7 x 6 grid whose coordinates jump at some corners, so the join has vertices to weld
// when joinAnyway.
ShapePtr jumpingGrid()
{
    ShapePtr src = gridSource(7, 6);
    for (int i = 1; i < src->faces.count; i += 3)
        src->faces.data[i]->corners.data[i % 4].u += 0.25f;
    return src;
}

// The same grid with its upper three rows moved up in UV space: split apart at the row
// line, welded back across it (where it is no seam) only with joinAnyway.
ShapePtr movedHalfGrid()
{
    ShapePtr src = jumpingGrid();
    for (int i = 21; i < src->faces.count; i++)
        for (FaceCorner& c : src->faces.data[i]->corners)
            c.v += 0.5f;
    return src;
}

// No seams at all (the first layout marked its borders): a rebuild split at seams then
// splits at the coordinate jumps alone.
void noSeams(Shape& src)
{
    for (Edge* e : src.edges)
        e->setSeam(false);
    src.setFlag2(EdgeSeam, false);
}

// The cross-unfolded cube: one island whose vertices repeat mesh vertices.
ShapePtr crossCube()
{
    ShapePtr src = cubeSource();
    setCrossUnfolding(*src);
    return src;
}

// Coordinates that compare oddly: -0 beside 0 (equal, so shared), a NaN corner (equal to
// nothing, itself included) and a NaN at two corners of one mesh vertex.
ShapePtr oddCoordinateGrid()
{
    ShapePtr src = jumpingGrid();
    for (int i = 1; i < src->faces.count; i += 2)
        for (FaceCorner& c : src->faces.data[i]->corners)
            if (c.u == 0.0f)
                c.u = -0.0f;
    const float nan = std::nanf("");
    src->faces.data[8]->corners.data[2].v = nan;
    Vertex* shared = src->faces.data[16]->corners.data[0].vertex;
    for (Face* f : src->faces)
        for (FaceCorner& c : f->corners)
            if (c.vertex == shared)
                c.w = nan;
    return src;
}

// Triangles round a middle point and a pentagon beside them, one triangle moved off in UV
// space: rings of three and five corners, and an island of one face.
ShapePtr fanAndPentagon()
{
    ShapePtr src(new Shape);
    Vertex* mid = addVertex(*src, 0, 0, 0);
    Vertex* rim[6];
    for (int k = 0; k < 6; k++)
        rim[k] = addVertex(*src, std::cos(float(k) * 1.0471976f), std::sin(float(k) * 1.0471976f), 0);
    for (int k = 0; k < 6; k++)
        addFace(*src, {mid, rim[k], rim[(k + 1) % 6]});
    Vertex* p3 = addVertex(*src, 2.0f, 0.5f, 0);
    Vertex* p4 = addVertex(*src, 2.2f, -0.4f, 0);
    Vertex* p5 = addVertex(*src, 1.4f, -1.2f, 0);
    addFace(*src, {rim[0], p3, p4, p5, rim[5]});
    src->finishTopology();
    setUVsFromPositions(*src);
    for (FaceCorner& c : src->faces.data[2]->corners)
        c.u += 3.0f;
    src->renumberElements();
    return src;
}

struct RecordedRebuild {
    const char* name;
    ShapePtr (*make)();
    void (*seams)(Shape&);
    int list;          // 0 every face; 1 every other face backwards, one listed twice
    bool pinFirst;     // pins on every third vertex of the first layout
    bool splitAtSeams;
    bool joinAnyway;
    int slits;         // seams ending inside the layout leave slits
    uint64_t record;   // fnv1a of layoutText, taken from the rebuild before its own face table
};

TEST(TextureProxyRebuild, LayoutsMatchTheRecordsOfTheEarlierRebuild)
{
    const RecordedRebuild cases[] = {
        {"grid, plain", jumpingGrid, scatteredSeams, 0, false, false, false, 0, 9062073162068188967ull},
        {"grid, split", jumpingGrid, scatteredSeams, 0, false, true, false, 0, 379559919849798787ull},
        {"grid, split and join anyway", jumpingGrid, scatteredSeams, 0, false, true, true, 0, 16511789612390128317ull},
        {"moved half, split", movedHalfGrid, scatteredSeams, 0, false, true, false, 0, 4697127419345429242ull},
        {"moved half, join anyway", movedHalfGrid, scatteredSeams, 0, false, true, true, 0, 3415503244664717534ull},
        {"grid, pins, join anyway", jumpingGrid, scatteredSeams, 0, true, true, true, 0, 7872032503145843503ull},
        {"grid, face list", jumpingGrid, scatteredSeams, 1, false, true, true, 0, 15162648431661259744ull},
        {"filled hole, split", filledHole, oneHoleSeam, 0, false, true, false, 0, 13734364902974414558ull},
        {"filled hole, join anyway", filledHole, oneHoleSeam, 0, true, true, true, 0, 8682918909774276983ull},
        {"grid, no seams, split", jumpingGrid, noSeams, 0, false, true, false, 0, 9062073162068188967ull},
        {"moved half, no seams, split", movedHalfGrid, noSeams, 0, false, true, false, 0, 7436555761800413615ull},
        {"grid, no seams, pins", jumpingGrid, noSeams, 0, true, true, false, 0, 7253517181497898532ull},
        {"grid, no seams, face list", jumpingGrid, noSeams, 1, false, true, false, 0, 16005782092652729055ull},
        {"moved half, no seams, face list, plain", movedHalfGrid, noSeams, 1, false, false, false, 0, 17338096057800441474ull},
        {"cross cube, no seams, split", crossCube, noSeams, 0, false, true, false, 0, 11925782024706629649ull},
        {"odd coordinates, no seams, split", oddCoordinateGrid, noSeams, 0, false, true, false, 0, 15097616138821984406ull},
        {"odd coordinates, seams, plain", oddCoordinateGrid, scatteredSeams, 0, false, false, false, 0, 15097616138821984406ull},
        {"fan and pentagon, no seams, split", fanAndPentagon, noSeams, 0, false, true, false, 0, 4572152362337969078ull},
        {"fan and pentagon, no seams, face list", fanAndPentagon, noSeams, 1, true, true, false, 0, 15716104593999669528ull},
    };
    for (const RecordedRebuild& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePtr src = c.make();
        ProxyPtr p = proxyOf(*src);
        c.seams(*src);
        if (c.pinFirst)
            for (int i = 0; i < p->vertices.count; i += 3)
                p->vertices.data[i]->setFlag2(VertexPinned, true);
        GrowArray<Face*> list;
        if (c.list == 1) {
            for (int i = src->faces.count - 1; i >= 0; i -= 2)
                list.append(src->faces.data[i]);
            list.append(src->faces.data[src->faces.count - 1]);
        }
        p->rebuildFromSource(c.list ? &list : nullptr, c.splitAtSeams, c.joinAnyway);
        EXPECT_MESH_VALID_WITH_SLITS(*p, c.slits);
        EXPECT_EQ(c.record, fnv1a(layoutText(*p, *src))) << layoutText(*p, *src).substr(0, 200);
    }
}

// What a rebuild leaves that the recorded text leaves out: each element's number, the
// borders, the coordinates in the layout's own corners (to the bit: -0 and NaN apart) and
// the shape's seam flag.
std::string finishText(const TextureProxy& p, const Shape& src)
{
    std::string out = layoutText(p, src);
    auto bits = [&out](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        out += std::to_string(b) + ' ';
    };
    auto numbers = [&out](const auto& list) {
        for (const auto* x : list)
            out += std::to_string(x->index) + ' ';
    };
    numbers(p.vertices);
    numbers(p.edges);
    numbers(p.faces);
    for (const Edge* e : p.edges)
        out += e->isBoundary() ? 'B' : '-';
    for (const Face* f : p.faces)
        for (const FaceCorner& c : f->corners)
            bits(c.u), bits(c.v), bits(c.w);
    for (const Face* f : src.faces)
        for (const FaceCorner& c : f->corners)
            bits(c.u), bits(c.v), bits(c.w);
    out += (src.flags2 & EdgeSeam) ? 'S' : '-';
    return out;
}

// The build that plans in numbers (no seams to split at) writes numbers, border and seam
// bits and coordinates as it makes the elements: running the finishing passes over what it
// left changes nothing, on rings of three to five corners, -0 beside 0, NaN, repeated
// mesh vertices, a face list, and a shape whose own seams lie elsewhere.
TEST(TextureProxyRebuild, APlainBuildLeavesWhatTheFinishingPassesWrite)
{
    struct PlainCase {
        const char* name;
        ShapePtr (*make)();
        void (*seams)(Shape&);
        bool faceList;
    };
    const PlainCase cases[] = {
        {"moved half", movedHalfGrid, scatteredSeams, false},
        {"odd coordinates", oddCoordinateGrid, scatteredSeams, false},
        {"cross cube", crossCube, noSeams, false},
        {"fan and pentagon", fanAndPentagon, scatteredSeams, false},
        {"moved half, face list", movedHalfGrid, noSeams, true},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePtr src = c.make();
        ProxyPtr p = proxyOf(*src);
        c.seams(*src);
        // The faces of odd places, one of them listed twice.
        GrowArray<Face*> list;
        for (int i = 1; i < src->faces.count; i += 2)
            list.append(src->faces.data[i]);
        list.append(src->faces.data[1]);
        p->rebuildFromSource(c.faceList ? &list : nullptr, false, false);
        EXPECT_MESH_VALID(*p);
        const std::string built = finishText(*p, *src);
        for (Edge* e : p->edges)
            e->setBoundary(e->faces.count <= 1);
        p->markSourceSeams();
        p->renumberElements();
        p->applyUVsToSource();
        EXPECT_EQ(built, finishText(*p, *src));
    }
}

} // namespace
