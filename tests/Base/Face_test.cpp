#include "Base/Face.h"
#include "Base/Material.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

// These cases were worked out to five places.
static constexpr float pointTolerance = 1e-5f;

#include <cmath>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

// Vertices that outlive the faces of one test; a deque keeps their addresses.
struct Points {
    std::deque<Vertex> store;
    Vertex* at(float x, float y, float z = 0.0f)
    {
        store.emplace_back(x, y, z);
        return &store.back();
    }
    std::vector<Vertex*> many(std::initializer_list<std::array<float, 3>> coords)
    {
        std::vector<Vertex*> out;
        for (const auto& c : coords)
            out.push_back(at(c[0], c[1], c[2]));
        return out;
    }
};

Face faceOf(const std::vector<Vertex*>& vs)
{
    GrowArray<Vertex*> list;
    for (Vertex* v : vs)
        list.append(v);
    return Face(list);
}

// A ring given as vertices, appended as a hole of face.
void addHole(Face& face, const std::vector<Vertex*>& vs)
{
    face.holes.append(Face());
    for (Vertex* v : vs)
        face.holes.last().appendVertex(v);
}

} // namespace

TEST(Face, ConstructorsSetTextureCoordinatesAndReset)
{
    Points p;
    Vertex* a = p.at(0, 0);
    Vertex* b = p.at(1, 0);
    Vertex* c = p.at(1, 1);
    Vertex* d = p.at(0, 1);

    Face tri(a, b, c);
    Face quad(a, b, c, d);
    const float triUV[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    const float quadUV[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_EQ(tri.corners.count, 3);
    ASSERT_EQ(quad.corners.count, 4);
    EXPECT_EQ(tri.corners.capacity, 3);
    EXPECT_EQ(quad.corners.capacity, 4);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(tri.corners[i].u, triUV[i][0]);
        EXPECT_EQ(tri.corners[i].v, triUV[i][1]);
        EXPECT_EQ(tri.corners[i].w, 0.0f);
        EXPECT_EQ(tri.corners[i].edge, nullptr);
    }
    Vertex* const quadVertices[4] = {a, b, c, d};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(quad.corners[i].vertex, quadVertices[i]);
        EXPECT_EQ(quad.corners[i].u, quadUV[i][0]);
        EXPECT_EQ(quad.corners[i].v, quadUV[i][1]);
    }

    Face fromList = faceOf({a, b, c, d, a});
    EXPECT_EQ(fromList.corners.capacity, 5);
    for (const FaceCorner& corner : fromList.corners)
        EXPECT_EQ(corner.u + corner.v + corner.w, 0.0f);

    Face empty;
    EXPECT_EQ(empty.corners.count, 0);
    EXPECT_EQ(empty.corners.capacity, 4);
    EXPECT_EQ(empty.material, Face::defaultMaterial);
    EXPECT_EQ(empty.partner, nullptr);
    EXPECT_EQ(empty.mark, 0);
    EXPECT_EQ(empty.geometryType(), GeometryFace);
    ASSERT_NE(Face::defaultMaterial, nullptr);
    EXPECT_FLOAT_EQ(Face::defaultMaterial->diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(Face::defaultMaterial->diffuse[3], 1.0f);
}

TEST(Face, PooledFaceGoesBackOnRecycle)
{
    Points p;
    Face* face = new Face(p.at(0, 0), p.at(1, 0), p.at(0, 1));
    EXPECT_TRUE(face->isPooled());
    EXPECT_EQ(face->flags, GeomPooled);
    addHole(*face, {p.at(0.1f, 0.1f), p.at(0.2f, 0.1f), p.at(0.1f, 0.2f)});
    const int freeBefore = Face::facePool.freeCount();
    face->recycle();
    EXPECT_EQ(Face::facePool.freeCount(), freeBefore + 1);

    // Taken again, the constructor resets it.
    Face* again = new Face();
    EXPECT_EQ(again->corners.count, 0);
    EXPECT_EQ(again->holes.count, 0);
    EXPECT_EQ(again->material, Face::defaultMaterial);
    again->recycle();
}

TEST(Face, CopiesTakeRingsMaterialAndSubdivisionMarkOnly)
{
    Points p;
    Vertex* a = p.at(0, 0);
    Vertex* b = p.at(4, 0);
    Vertex* c = p.at(4, 4);
    Vertex* d = p.at(0, 4);
    Material other(0.1f, 0.2f, 0.3f, 1.0f);
    Face partner;

    Face source(a, b, c, d);
    addHole(source, {p.at(1, 1), p.at(2, 1), p.at(2, 2)});
    source.material = &other;
    source.partner = &partner;
    source.mark = 42;
    source.tag = 7;
    source.flags |= GeomSelected | GeomHidden | GeomChanged | FaceSubdivisionMark;
    source.computeNormal();
    source.corners[2].w = 0.5f;

    Face copy(source);
    EXPECT_TRUE(copy.hasSameCorners(source));
    EXPECT_EQ(copy.corners[2].w, 0.5f);
    EXPECT_EQ(copy.material, &other);
    EXPECT_EQ(copy.partner, nullptr);
    EXPECT_EQ(copy.flags, FaceSubdivisionMark);
    EXPECT_EQ(copy.holes[0].corners.count, 3);
    // The copy owns its lists.
    EXPECT_NE(copy.corners.data, source.corners.data);
    EXPECT_NE(copy.holes[0].corners.data, source.holes[0].corners.data);

    // Assignment keeps the target's normal, mark, partner and flags (but the subdivision mark).
    Face target(p.at(9, 9), p.at(8, 9), p.at(9, 8));
    target.normal.set(0, 0, -1);
    target.mark = 3;
    target.partner = &partner;
    target.flags |= GeomSelected;
    addHole(target, {a, b, c});
    addHole(target, {a, b, d});
    target = source;
    EXPECT_TRUE(target.hasSameCorners(source));
    EXPECT_EQ(target.holes.count, 1);
    EXPECT_EQ(target.holes.room(), 1);
    EXPECT_EQ(target.material, &other);
    expectPoint(target.normal, 0, 0, -1, 0);
    EXPECT_EQ(target.mark, 3);
    EXPECT_EQ(target.partner, &partner);
    EXPECT_TRUE(target.isSelected());
    EXPECT_TRUE(target.hasSubdivisionMark());

    // Equal counts overwrite in place.
    FaceCorner* ringBuffer = target.holes[0].corners.data;
    FaceCorner* outerBuffer = target.corners.data;
    source.corners[0].u = 0.25f;
    target = source;
    EXPECT_EQ(target.holes[0].corners.data, ringBuffer);
    EXPECT_EQ(target.corners.data, outerBuffer);
    EXPECT_EQ(target.corners[0].u, 0.25f);

    // copyFrom takes rings and material, not flags or normal.
    Face other3(p.at(0, 0), p.at(1, 1), p.at(2, 0));
    other3.normal.set(1, 0, 0);
    other3.copyFrom(&source);
    EXPECT_TRUE(other3.hasSameCorners(source));
    EXPECT_EQ(other3.material, &other);
    EXPECT_FALSE(other3.hasSubdivisionMark());
    expectPoint(other3.normal, 1, 0, 0, 0);
    other3.copyFrom(a); // not a face: nothing
    EXPECT_TRUE(other3.hasSameCorners(source));
}

TEST(Face, NormalOfTrianglesAndQuadsUsesTheFirstThreeCorners)
{
    Points p;
    // Counter-clockwise seen from +z.
    Face tri(p.at(0, 0), p.at(2, 0), p.at(0, 2));
    tri.computeNormal();
    expectPoint(tri.normal, 0, 0, 1, pointTolerance);

    // A quad whose fourth corner is far out of the plane of the first three.
    Face quad(p.at(0, 0), p.at(1, 0), p.at(1, 1), p.at(0, 1, 5));
    quad.computeNormal();
    expectPoint(quad.normal, 0, 0, 1, pointTolerance);

    // Clockwise from +z: the normal points down.
    Face down(p.at(0, 0), p.at(0, 1), p.at(1, 1), p.at(1, 0));
    down.computeNormal();
    expectPoint(down.normal, 0, 0, -1, pointTolerance);
}

// The normal of a triangle or quad is, bit for bit, the unit cross product as Point3D makes
// it: meshes refreshed before and after keep exactly the same normals. Scattered points of
// mixed sizes, and a ring with all three corners on one spot.
TEST(Face, TriangleNormalIsExactlyTheNormalizedCrossProduct)
{
    Points p;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << (seed & 15));
    };
    for (int round = 0; round < 500; round++) {
        Vertex* a = p.at(next(), next(), next());
        Vertex* b = p.at(next(), next(), next());
        Vertex* c = p.at(next(), next(), next());
        Face tri(a, b, c);
        tri.computeNormal();
        const Point3D expected = Point3D::normalized(Point3D::cross(*c - *b, *a - *b));
        ASSERT_EQ(expected.x, tri.normal.x) << round;
        ASSERT_EQ(expected.y, tri.normal.y) << round;
        ASSERT_EQ(expected.z, tri.normal.z) << round;
    }
    Vertex* same = p.at(1, 2, 3);
    Face flat(same, same, same);
    flat.computeNormal();
    expectPoint(flat.normal, 0, 0, 0, 0);
}

TEST(Face, PolygonNormalIsTheWeightedCornerSum)
{
    Points p;
    // A concave pentagon in the plane x + y + z = 1 ... built flat and tilted.
    const float s = 1.0f / std::sqrt(2.0f);
    auto tilt = [&](float x, float y) { return p.at(x, y * s, y * s); }; // plane y = z
    Face penta = faceOf({tilt(0, 0), tilt(4, 0), tilt(4, 4), tilt(2, 1), tilt(0, 4)});
    penta.computeNormal();
    expectPoint(penta.normal, 0, -s, s, pointTolerance);

    // Its first three corners collinear: the first-three rule would give nothing.
    Face straight = faceOf({p.at(0, 0), p.at(1, 0), p.at(2, 0), p.at(2, 2), p.at(0, 2)});
    straight.computeNormal();
    expectPoint(straight.normal, 0, 0, 1, pointTolerance);

    // A non-planar ring: the corner normals are weighted by 1 + cos of the corner angle.
    // Corner 1 of this ring (at the origin) is a sharp fold; it dominates.
    Face folded = faceOf({p.at(1, 0, 0), p.at(0, 0, 0), p.at(1, 0.1f, 0), p.at(1, 0.2f, 1), p.at(1, -0.2f, 1)});
    folded.computeNormal();
    EXPECT_NEAR(Point3D(folded.normal).length(), 1.0f, 1e-5f);
    Point3D plainSum(0, 0, 0);
    for (int i = 0; i < 5; i++) {
        const Point3D& p0 = *folded.corners[i].vertex;
        const Point3D& p1 = *folded.corners[(i + 1) % 5].vertex;
        const Point3D& p2 = *folded.corners[(i + 2) % 5].vertex;
        Point3D a = p2 - p1, b = p0 - p1;
        double w = double(Point3D::dot(a.normalized(), b.normalized())) + 1.0;
        Point3D corner = Point3D::cross(a, b).normalized();
        plainSum = plainSum + corner * float(w);
    }
    Point3D expected = plainSum.normalized();
    expectPoint(folded.normal, expected.x, expected.y, expected.z, pointTolerance);
}

TEST(Face, DegenerateRingsGiveTheZeroNormal)
{
    Points p;
    Vertex* same = p.at(1, 1, 1);
    Face point3(same, same, same);
    point3.computeNormal();
    expectPoint(point3.normal, 0, 0, 0, 0);

    Face line = faceOf({p.at(0, 0), p.at(1, 0), p.at(2, 0), p.at(3, 0), p.at(4, 0)});
    line.computeNormal();
    expectPoint(line.normal, 0, 0, 0, 0);

    Face collinearQuad(p.at(0, 0), p.at(1, 1), p.at(2, 2), p.at(5, 0));
    collinearQuad.computeNormal();
    expectPoint(collinearQuad.normal, 0, 0, 0, 0);

    Face none;
    none.computeNormal();
    expectPoint(none.normal, 0, 0, 0, 0);
    Face two = faceOf({p.at(0, 0), p.at(1, 0)});
    two.computeNormal();
    expectPoint(two.normal, 0, 0, 0, 0);
    for (float c : {none.normal.x, two.normal.x, line.normal.y})
        EXPECT_FALSE(std::isnan(c));
}

TEST(Face, AverageFaceNormal)
{
    Points p;
    Face up(p.at(0, 0), p.at(1, 0), p.at(0, 1));
    Face down(p.at(0, 0), p.at(0, 1), p.at(1, 0));
    Face side(p.at(0, 0, 0), p.at(0, 1, 0), p.at(0, 0, 1));
    for (Face* f : {&up, &down, &side})
        f->computeNormal();

    Point3D n;
    PointerArray<Face> list;
    list.append(&up);
    list.append(&side);
    setAverageFaceNormal(n, list);
    expectPoint(n, std::sqrt(0.5f), 0, std::sqrt(0.5f), pointTolerance);

    PointerArray<Face> opposite;
    opposite.append(&up);
    opposite.append(&down);
    setAverageFaceNormal(n, opposite);
    expectPoint(n, 0, 0, -1, pointTolerance);

    Face flat;
    PointerArray<Face> zeros;
    zeros.append(&flat);
    zeros.append(&flat);
    setAverageFaceNormal(n, zeros);
    expectPoint(n, 0, 1, 0, 0);

    PointerArray<Face> empty;
    n.set(5, 5, 5);
    setAverageFaceNormal(n, empty);
    expectPoint(n, 0, 0, 0, 0);
}

// A quad a b c d with its ring edges, the mesh adjacency filled in by hand.
struct EdgedQuad {
    Points p;
    Vertex* v[4];
    Face face;
    PointerArray<Edge> edges;
    EdgedQuad()
    {
        v[0] = p.at(0, 0);
        v[1] = p.at(1, 0);
        v[2] = p.at(1, 1);
        v[3] = p.at(0, 1);
        face = Face(v[0], v[1], v[2], v[3]);
        edges = face.createRingEdges();
    }
    ~EdgedQuad()
    {
        for (Edge* e : edges)
            e->recycle();
    }
};

TEST(Face, CreateRingEdgesLinksEveryCorner)
{
    EdgedQuad q;
    ASSERT_EQ(q.edges.count, 4);
    for (int i = 0; i < 4; i++) {
        Edge* e = q.edges[i];
        EXPECT_EQ(q.face.corners[i].edge, e);
        EXPECT_EQ(e->end1, q.v[i]);
        EXPECT_EQ(e->end2, q.v[(i + 1) % 4]);
        ASSERT_EQ(e->faces.count, 1);
        EXPECT_EQ(e->faces[0], &q.face);
        EXPECT_TRUE(e->isPooled());
    }
}

TEST(Face, CornerAndEdgeLookups)
{
    EdgedQuad q;
    Face& f = q.face;
    Edge** e = q.edges.data;
    Points extra;
    Edge stranger(extra.at(5, 5), extra.at(6, 6));

    EXPECT_EQ(f.vertexIndex(q.v[2]), 2);
    EXPECT_EQ(f.vertexIndex(extra.at(0, 0)), -1);
    EXPECT_EQ(f.edgeIndex(e[3]), 3);
    EXPECT_EQ(f.edgeIndex(&stranger), -1);

    // edgeAtOffset: −1 is the previous corner's edge, n is the edge itself.
    EXPECT_EQ(f.edgeAtOffset(e[0], -1), e[3]);
    EXPECT_EQ(f.edgeAtOffset(e[0], 1), e[1]);
    EXPECT_EQ(f.edgeAtOffset(e[2], 4), e[2]);
    EXPECT_EQ(f.edgeAtOffset(e[2], -6), e[0]);
    EXPECT_EQ(f.edgeAtOffset(&stranger, 1), &stranger);

    // A ring that runs along one edge twice (a slit).
    Face slit = faceOf({q.v[0], q.v[1], q.v[0], q.v[3]});
    slit.corners[0].edge = e[0];
    slit.corners[1].edge = e[0];
    slit.corners[2].edge = e[3];
    slit.corners[3].edge = e[2];
    EXPECT_EQ(slit.nthEdgeIndex(e[0], 1), 0);
    EXPECT_EQ(slit.nthEdgeIndex(e[0], 2), 1);
    EXPECT_EQ(slit.nthEdgeIndex(e[0], 3), -1);
    EXPECT_EQ(slit.nthEdgeIndex(e[3], 2), -1);
    EXPECT_EQ(slit.nthEdgeIndex(e[3], 0), -1);

    // Hole lookups.
    Vertex* h0 = extra.at(0.2f, 0.2f);
    addHole(f, {extra.at(0.1f, 0.1f), extra.at(0.3f, 0.1f), extra.at(0.3f, 0.3f)});
    addHole(f, {h0, extra.at(0.4f, 0.2f), extra.at(0.4f, 0.4f)});
    f.holes[1].corners[2].edge = &stranger;
    EXPECT_EQ(f.holeIndexOfVertex(h0), 1);
    EXPECT_EQ(f.holeIndexOfVertex(q.v[0]), -1);
    EXPECT_EQ(f.holeIndexOfEdge(&stranger), 1);
    EXPECT_EQ(f.holeIndexOfEdge(e[0]), -1);

    // Neighbour across a corner edge.
    Face other(q.v[1], q.v[0], extra.at(0, -1));
    e[0]->faces.append(&other);
    EXPECT_EQ(f.neighbourAtCorner(0), &other);
    EXPECT_EQ(f.neighbourAtCorner(1), nullptr);
    EXPECT_EQ(f.neighbourAtCorner(9), nullptr);
    e[0]->faces.clear();
    e[0]->faces.append(&other);
    e[0]->faces.append(&f);
    EXPECT_EQ(f.neighbourAtCorner(0), &other);
}

TEST(Face, HasSameCornersComparesEveryRing)
{
    EdgedQuad q;
    Face copy(q.face);
    EXPECT_TRUE(copy.hasSameCorners(q.face));
    copy.corners[1].u = 9; // texture coordinates do not count
    EXPECT_TRUE(copy.hasSameCorners(q.face));
    copy.corners[1].edge = nullptr;
    EXPECT_FALSE(copy.hasSameCorners(q.face));

    Face holed(q.face);
    addHole(holed, {q.v[0], q.v[1], q.v[2]});
    EXPECT_FALSE(holed.hasSameCorners(q.face));
    Face holed2(holed);
    EXPECT_TRUE(holed2.hasSameCorners(holed));
    holed2.holes[0].corners[2].vertex = q.v[3];
    EXPECT_FALSE(holed2.hasSameCorners(holed));
}

TEST(Face, ReverseWindingKeepsEdgesLeadingToTheNextCorner)
{
    EdgedQuad q;
    Face& f = q.face;
    Edge *ab = q.edges[0], *bc = q.edges[1], *cd = q.edges[2], *da = q.edges[3];
    f.corners[0].w = 0.5f;
    f.computeNormal();
    expectPoint(f.normal, 0, 0, 1, pointTolerance);

    Points extra;
    Vertex* h[3] = {extra.at(0.2f, 0.2f), extra.at(0.4f, 0.2f), extra.at(0.4f, 0.4f)};
    addHole(f, {h[0], h[1], h[2]});
    Edge* he[3];
    for (int i = 0; i < 3; i++)
        he[i] = f.holes[0].corners[i].edge = reinterpret_cast<Edge*>(uintptr_t(0x100 * (i + 1)));

    f.reverseWinding();
    Vertex* const wantV[4] = {q.v[3], q.v[2], q.v[1], q.v[0]};
    Edge* const wantE[4] = {cd, bc, ab, da};
    const float wantU[4] = {1, 1, 0, 0};
    const float wantV2[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(f.corners[i].vertex, wantV[i]) << i;
        EXPECT_EQ(f.corners[i].edge, wantE[i]) << i;
        EXPECT_EQ(f.corners[i].u, wantU[i]) << i;
        EXPECT_EQ(f.corners[i].v, wantV2[i]) << i;
    }
    EXPECT_EQ(f.corners[3].w, 0.5f); // corner a kept its own coordinates
    expectPoint(f.normal, 0, 0, -1, pointTolerance);
    // Each corner's edge joins its vertex to the next corner's.
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(f.corners[i].edge->hasEnd(f.corners[i].vertex) &&
                    f.corners[i].edge->hasEnd(f.corners[(i + 1) % 4].vertex));
    // The hole ring: (h0, h1, h2) with edges (e0, e1, e2) becomes (h2, h1, h0) with (e1, e0, e2).
    const GrowArray<FaceCorner>& ring = f.holes[0].corners;
    EXPECT_EQ(ring[0].vertex, h[2]);
    EXPECT_EQ(ring[1].vertex, h[1]);
    EXPECT_EQ(ring[2].vertex, h[0]);
    EXPECT_EQ(ring[0].edge, he[1]);
    EXPECT_EQ(ring[1].edge, he[0]);
    EXPECT_EQ(ring[2].edge, he[2]);
}

TEST(Face, ReplacingVerticesAndEdges)
{
    Points p;
    Vertex* a = p.at(0, 0);
    Vertex* b = p.at(1, 0);
    Vertex* c = p.at(1, 1);
    Vertex* n = p.at(9, 9);
    Face f(a, b, c);
    addHole(f, {a, p.at(0.5f, 0.2f), p.at(0.6f, 0.3f)});
    f.replaceVertex(a, n);
    EXPECT_EQ(f.corners[0].vertex, n);
    EXPECT_EQ(f.holes[0].corners[0].vertex, n);
    f.replaceVertex(p.at(7, 7), a); // no match: nothing
    EXPECT_EQ(f.vertexIndex(a), -1);

    Edge e1(a, b), e2(b, c);
    f.corners[1].edge = &e1;
    f.holes[0].corners[2].edge = &e1;
    f.replaceEdge(&e1, &e2);
    EXPECT_EQ(f.corners[1].edge, &e2);
    EXPECT_EQ(f.holes[0].corners[2].edge, &e2);

    EXPECT_EQ(f.appendVertex(a), 4);
    EXPECT_EQ(f.appendCorner(b, &e1), 5);
    EXPECT_EQ(f.corners[4].edge, &e1);
    EXPECT_EQ(f.corners[4].u, 0.0f);
}

TEST(Face, ReplaceCornerVertexRewiresItsTwoEdges)
{
    EdgedQuad q;
    Points extra;
    Vertex* n = extra.at(0.5f, 0.5f);
    q.face.replaceCornerVertex(q.v[1], n);
    EXPECT_EQ(q.face.corners[1].vertex, n);
    EXPECT_EQ(q.edges[0]->end2, n);
    EXPECT_EQ(q.edges[1]->end1, n);
    EXPECT_EQ(q.edges[2]->end1, q.v[2]);
    q.face.replaceCornerVertex(q.v[1], n); // no match: nothing
    EXPECT_EQ(q.face.vertexIndex(n), 1);
}

TEST(Face, ReplaceVertexInFanWalksEveryFaceAroundTheVertex)
{
    // Four quads around a centre vertex of a 3x3 grid of points.
    Points p;
    Vertex* g[3][3];
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            g[y][x] = p.at(float(x), float(y));
    std::deque<Face> faces;
    std::vector<Edge*> edges;
    auto edgeBetween = [&](Vertex* a, Vertex* b) -> Edge* {
        for (Edge* e : edges)
            if (e->hasEnd(a) && e->hasEnd(b))
                return e;
        edges.push_back(new Edge(a, b));
        return edges.back();
    };
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) {
            faces.emplace_back(g[y][x], g[y][x + 1], g[y + 1][x + 1], g[y + 1][x]);
            Face& f = faces.back();
            for (int i = 0; i < 4; i++) {
                Edge* e = edgeBetween(f.corners[i].vertex, f.corners[(i + 1) % 4].vertex);
                f.corners[i].edge = e;
                e->faces.append(&f);
            }
        }
    Vertex* centre = g[1][1];
    Vertex* moved = p.at(1, 1, 1);
    faces[0].replaceVertexInFan(centre, moved);
    for (Face& f : faces) {
        EXPECT_EQ(f.vertexIndex(centre), -1);
        EXPECT_GE(f.vertexIndex(moved), 0);
    }
    int touching = 0;
    for (Edge* e : edges) {
        EXPECT_FALSE(e->hasEnd(centre));
        touching += e->hasEnd(moved);
    }
    EXPECT_EQ(touching, 4);
    for (Edge* e : edges)
        e->recycle();
}

TEST(Face, MarkChangedReachesEveryRing)
{
    Points p;
    Face f(p.at(0, 0), p.at(4, 0), p.at(0, 4));
    addHole(f, {p.at(1, 1), p.at(2, 1), p.at(1, 2)});
    f.markChanged();
    EXPECT_TRUE(f.isChanged());
    for (const FaceCorner& c : f.corners)
        EXPECT_TRUE(c.vertex->isChanged());
    for (const FaceCorner& c : f.holes[0].corners)
        EXPECT_TRUE(c.vertex->isChanged());
}

TEST(Face, RotateAboutCenterTurnsEachVertexOnce)
{
    Points p;
    Vertex* a = p.at(-1, -1, 2);
    Vertex* b = p.at(1, -1, 2);
    Vertex* c = p.at(1, 1, 2);
    Vertex* d = p.at(-1, 1, 2);
    // The ring passes a twice (a slit out to a hole would do the same).
    Vertex* twin = p.at(-1, -1, 2); // a second vertex where a is, turned once
    Face f = faceOf({a, b, c, d, a, twin});
    Point3D centreBefore;
    setToFaceCenter(centreBefore, &f);
    f.rotateAboutCenter(Point3D(0, 0, 1), Point3D(1, 0, 0));
    Point3D centreAfter;
    setToFaceCenter(centreAfter, &f);
    expectPoint(centreAfter, centreBefore.x, centreBefore.y, centreBefore.z, 1e-4f);
    // Turned from facing +z to facing +x about the centre: every vertex lies in x = cx.
    for (Vertex* v : {a, b, c, d, twin})
        EXPECT_NEAR(v->x, centreBefore.x, 1e-4f);
    expectPoint(*a, twin->x, twin->y, twin->z, 1e-5f);
    Face square(a, b, c, d);
    square.computeNormal();
    expectPoint(square.normal, 1, 0, 0, 1e-4f);
    EXPECT_NEAR(a->distanceTo(*c), std::sqrt(8.0f), 1e-4f);
}

TEST(Face, CollectingSkipsRepeatsUnlessAsked)
{
    EdgedQuad q;
    Points extra;
    Vertex* far = extra.at(2, 0);
    // A second face sharing edge b-c.
    Face next(q.v[1], far, q.v[2]);
    next.corners[2].edge = q.edges[1];

    PointerArray<Edge> edges;
    q.face.collectEdges(edges, false);
    next.collectEdges(edges, false);
    // Four quad edges, then next's two null edges once and the shared edge skipped.
    EXPECT_EQ(edges.count, 5);
    EXPECT_EQ(edges.indexOf(q.edges[1]), 1);

    PointerArray<Vertex> vertices;
    q.face.collectVertices(vertices, false);
    next.collectVertices(vertices, false);
    EXPECT_EQ(vertices.count, 5);
    next.collectVertices(vertices, true);
    EXPECT_EQ(vertices.count, 8);

    addHole(q.face, {extra.at(0.2f, 0.2f), q.v[0]});
    GrowArray<FaceCorner> corners;
    q.face.collectCorners(corners, false);
    EXPECT_EQ(corners.count, 6); // the hole's corner at v0 differs from the outer one in its edge
    corners.clear();
    Face same = faceOf({q.v[0], q.v[0], q.v[1]});
    same.collectCorners(corners, false);
    EXPECT_EQ(corners.count, 2);

    PointerArray<Vertex> outer;
    same.appendOuterVertices(outer);
    EXPECT_EQ(outer.count, 3);
}

TEST(Face, ContainsPointIsFalseInsideHoles)
{
    Points p;
    Face square = faceOf({p.at(0, 0), p.at(3, 0), p.at(3, 3), p.at(0, 3)});
    // The hole in the opposite sense, as a ring cut from the other side would run.
    addHole(square, {p.at(1, 1), p.at(1, 2), p.at(2, 2), p.at(2, 1)});
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {0.5f, 0.5f, true}, {2.5f, 1.5f, true}, {1.5f, 1.5f, false}, {1.2f, 1.8f, false},
        {-0.5f, 1.5f, false}, {3.5f, 1.5f, false}, {1.5f, 3.5f, false},
        {1.5f, 0.5f, true}, // the ray up crosses the hole's two edges and the outer top
    };
    for (const Case& c : cases)
        EXPECT_EQ(square.containsPoint(Point3D(c.x, c.y, 0)), c.inside) << c.x << "," << c.y;
    expectPoint(square.normal, 0, 0, 1, pointTolerance);

    // Seen along x: the face stands in the plane x = 2.
    Face wall = faceOf({p.at(2, 0, 0), p.at(2, 1, 0), p.at(2, 1, 1), p.at(2, 0, 1), p.at(2, 0, 0.5f)});
    EXPECT_TRUE(wall.containsPoint(Point3D(2, 0.5f, 0.5f)));
    EXPECT_FALSE(wall.containsPoint(Point3D(2, 1.5f, 0.5f)));

    // A concave ring whose reflex vertex lies exactly on the ray of the point.
    Face notch = faceOf({p.at(0, 0), p.at(4, 0), p.at(4, 4), p.at(2, 2), p.at(0, 4)});
    EXPECT_TRUE(notch.containsPoint(Point3D(2, 1, 0)));
    EXPECT_FALSE(notch.containsPoint(Point3D(2, 3, 0)));
    EXPECT_TRUE(notch.containsPoint(Point3D(1, 2, 0)));
}

TEST(Face, CenterAndBounds)
{
    Points p;
    Face f = faceOf({p.at(0, 0, 1), p.at(4, 0, -1), p.at(4, 2, 0)});
    addHole(f, {p.at(100, 100, 100), p.at(101, 100, 100), p.at(100, 101, 100)});
    Point3D c;
    setToFaceCenter(c, &f);
    expectPoint(c, 8.0f / 3, 2.0f / 3, 0, pointTolerance);
    Face none;
    c.set(1, 1, 1);
    setToFaceCenter(c, &none);
    expectPoint(c, 0, 0, 0, 0);

    Point3D lo, hi;
    f.bounds(lo, hi);
    expectPoint(lo, 0, 0, -1, 0);
    expectPoint(hi, 4, 2, 1, 0);

    Face g = faceOf({p.at(-3, 5, 0), p.at(-2, 6, 0), p.at(-2, 5, 7)});
    PointerArray<Face> list;
    list.append(&f);
    list.append(&g);
    getFaceListBounds(list, lo, hi);
    expectPoint(lo, -3, 0, -1, 0);
    expectPoint(hi, 4, 6, 7, 0);

    // A face without corners adds nothing and is no start point.
    PointerArray<Face> withEmpty;
    withEmpty.append(&none);
    withEmpty.append(&g);
    getFaceListBounds(withEmpty, lo, hi);
    expectPoint(lo, -3, 5, 0, 0);
    expectPoint(hi, -2, 6, 7, 0);

    PointerArray<Face> empty;
    lo.set(9, 9, 9);
    getFaceListBounds(empty, lo, hi);
    expectPoint(lo, 9, 9, 9, 0);
    none.bounds(lo, hi);
    expectPoint(lo, 9, 9, 9, 0);
}
