/*
 * Divides chosen edges of small fixture meshes, joins the new vertices across the faces between
 * them, and checks the counts, positions and new edges that result. One group of tests hands
 * splitLoop a list of edges; another hands splitLoopInFaces a list of faces and expects the cut to
 * follow from the edge between them. The last test runs splitLoop and a step-by-step reference on
 * two equally built meshes. Since the two meshes share no pointers, their faces, new edges and
 * partner links are reduced to coordinates before they are compared.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

// The edges of a grid joining (i, 0) and (i, 1), i = 0 .. cols.
GrowArray<Edge*> crossEdges(InnerShape& mesh, int cols)
{
    // Grid vertices are numbered row by row with cols + 1 in a row, so the vertex above i is cols
    // + 1 + i. With cols = 2 the pairs are 0-3, 1-4 and 2-5.
    GrowArray<Edge*> out;
    for (int i = 0; i <= cols; i++)
        out.append(mesh.findEdge(mesh.vertices[i], mesh.vertices[cols + 1 + i]));
    return out;
}

} // namespace

// Four upright edges gain one vertex each, 8 + 4 = 12, and each of the four quads falls into two.
// The cuts meet end to end around the strip, so the new edges close at half height.
TEST(SplitLoop, ARingOfFourQuadsGetsAClosedLoopOfFourNewEdges)
{
    InnerShape mesh;
    buildCylinderStrip(mesh, 4, 1);
    GrowArray<Edge*> ring;
    for (int i = 0; i < 4; i++)
        ring.append(mesh.findEdge(mesh.vertices[i], mesh.vertices[4 + i]));
    GrowArray<Edge*> made;
    mesh.splitLoop(ring, &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 12);
    EXPECT_EQ(mesh.faces.count, 8);
    ASSERT_EQ(made.count, 4);
    EXPECT_TRUE(mesh.edgesFormClosedLoops(made));
    for (Edge* e : made) {
        EXPECT_FLOAT_EQ(e->end1->z, 0.5f);
        EXPECT_FLOAT_EQ(e->end2->z, 0.5f);
    }
}

// Three crossing edges gain three vertices each, which is the 9 added to the grid's 6. Three cuts
// turn a quad into four faces, so two quads give 8 faces and 6 new edges. The heights can be
// compared exactly because quarters have an exact float form.
TEST(SplitLoop, ThreeSectionsPutVerticesAtQuartersAndThreeParallelEdgesInEachQuad)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    mesh.splitLoop(crossEdges(mesh, 2), &made, 3);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 6 + 9);
    EXPECT_EQ(mesh.faces.count, 8);
    ASSERT_EQ(made.count, 6);
    for (Edge* e : made)
        EXPECT_EQ(e->end1->y, e->end2->y);
    for (int x = 0; x <= 2; x++) {
        std::vector<float> ys;
        for (Vertex* v : mesh.vertices)
            if (v->x == float(x) && v->y > 0 && v->y < 1)
                ys.push_back(v->y);
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, std::vector<float>({0.25f, 0.5f, 0.75f}));
    }
}

// With left counted once, two edges gain one vertex each, 4 + 2 = 6. Dividing it again for its
// second entry would give a seventh vertex.
TEST(SplitLoop, SectionsBelowOneCountAsOneAndAnEdgeListedTwiceIsDividedOnce)
{
    for (int sections : {1, 0, -3}) {
        SCOPED_TRACE(sections);
        InnerShape mesh;
        buildQuad(mesh);
        Edge* left = mesh.findEdge(mesh.vertices[0], mesh.vertices[3]);
        Edge* right = mesh.findEdge(mesh.vertices[1], mesh.vertices[2]);
        GrowArray<Edge*> made;
        made.append(left); // kept, new ones behind it
        mesh.splitLoop(listOf({left, right, left}), &made, sections);
        ASSERT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.vertices.count, 6);
        EXPECT_EQ(mesh.faces.count, 2);
        ASSERT_EQ(made.count, 2);
        EXPECT_EQ(made[0], left);
        EXPECT_FLOAT_EQ(made[1]->end1->y, 0.5f);
        EXPECT_FLOAT_EQ(made[1]->end2->y, 0.5f);
    }
}

// The listed edges meet at a, so the cut joins their midpoints, vertices 3 and 4, and leaves a
// triangle at a and a quad behind it. Which of the two stays in the original face object is left
// open, so the test looks for the one that holds a.
TEST(SplitLoop, ATriangleWithTwoListedEdgesLosesItsSharedCorner)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 0, 2, 0);
    Face* tri = addFace(mesh, {a, b, c});
    mesh.finishTopology();
    GrowArray<Edge*> made;
    mesh.splitLoop(listOf({mesh.findEdge(a, b), mesh.findEdge(c, a)}), &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 2);
    ASSERT_EQ(made.count, 1);
    // The corner at a is cut off as a triangle.
    Face* corner = tri->vertexIndex(a) >= 0 ? tri : mesh.faces[1];
    EXPECT_EQ(corner->corners.count, 3);
    EXPECT_TRUE(made[0]->hasEnd(mesh.vertices[3]) || made[0]->hasEnd(mesh.vertices[4]));
}

// A cut needs exactly two listed edges in a face. With three there is no single pair to join, so
// the quad stays whole and its ring grows from 4 to 7 corners.
TEST(SplitLoop, FacesHoldingOneOrThreeListedEdgesOnlyGainTheNewVertices)
{
    InnerShape mesh;
    buildQuad(mesh);
    GrowArray<Edge*> made;
    GrowArray<Edge*> three = listOf({mesh.edges[0], mesh.edges[1], mesh.edges[2]});
    mesh.splitLoop(three, &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.faces[0]->corners.count, 7);
    EXPECT_EQ(made.count, 0);
}

// The edge between the quads and the side opposite it in either quad are divided, 6 + 3 = 9
// vertices, and the two cuts share the midpoint of the inner edge.
TEST(SplitLoopInFaces, TwoQuadsSideBySideAreCutByOneLine)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    mesh.splitLoopInFaces(listOf({mesh.faces[0], mesh.faces[1]}), &made);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 9);
    EXPECT_EQ(mesh.faces.count, 4);
    ASSERT_EQ(made.count, 2);
    EXPECT_TRUE(made[0]->sharesEndWith(*made[1]));
    for (Edge* e : made) {
        EXPECT_FLOAT_EQ(e->end1->y, 0.5f);
        EXPECT_FLOAT_EQ(e->end2->y, 0.5f);
    }
}

// The change count must rise even though no vertex, face or edge is added.
TEST(SplitLoopInFaces, ASingleFaceHasNoInnerEdgeAndIsNotCut)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    const int count = mesh.changeCount();
    mesh.splitLoopInFaces(listOf({mesh.faces[0]}), &made);
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    EXPECT_EQ(mesh.vertices.count, 6);
    EXPECT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(made.count, 0);
}

TEST(SplitLoop, UnderLiveSymmetryBothHalvesAreCutAndAListedMirrorEdgeIsDividedOnce)
{
    // Four quads in a row mirrored across x = 2; the first quad's sides are listed, with
    // the mirror image of one of them listed as well.
    InnerShape mesh;
    // The sides stand at x = 0 to 4. Listing 0, 1 and 4 brings in 3 as the mirror of 1, while 4 is
    // already the mirror of 0. Four divided edges give 10 + 4 = 14 vertices. Only the two outer
    // quads hold two divided edges, so 4 + 2 = 6 faces; the inner ones just gain a vertex.
    buildGrid(mesh, 4, 1);
    Vertex point(2, 0, 0), normal(1, 0, 0);
    mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
    mesh.setSymmetryOn(true);
    GrowArray<Edge*> sides = crossEdges(mesh, 4);
    GrowArray<Edge*> made;
    mesh.splitLoop(listOf({sides[0], sides[1], sides[4]}), &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 14);
    EXPECT_EQ(mesh.faces.count, 6);
    EXPECT_EQ(made.count, 2);
    for (Vertex* v : mesh.vertices)
        EXPECT_NE(v->partner, nullptr);
}

namespace {

// The split loop as it was first written, kept as the reference for the one that updates
// live symmetry once: every pair cut with splitFaceAtPoints, which mirrors the cut and
// updates the links each time.
void referenceSplitLoop(InnerShape& mesh, const GrowArray<Edge*>& list, GrowArray<Edge*>* newEdges, int sections)
{
    const int n = sections < 1 ? 1 : sections;
    GrowArray<Edge*> listed = list;
    if (mesh.isSymmetryOn())
        mesh.addSymmetryPartnerEdges(listed);
    // Marking makes a repeated edge count once, since the edges to split are gathered from the
    // mesh by mark and not from the list.
    mesh.fillEdgeMarks(0);
    for (Edge* e : listed)
        e->mark = 1;
    // Faces are chosen before any edge is split, because splitting changes the edges their corners
    // refer to and the count of two would no longer hold.
    std::vector<Face*> toCut;
    for (Face* f : mesh.faces) {
        int held = 0;
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->mark == 1)
                held++;
        if (held == 2)
            toCut.push_back(f);
    }
    // Collected into a list of its own because splitEdgeAtPoints changes the mesh's edges while
    // the splits run.
    std::vector<Edge*> toSplit;
    for (Edge* e : mesh.edges)
        if (e->mark == 1)
            toSplit.push_back(e);
    std::set<const Vertex*> made;
    for (Edge* e : toSplit) {
        const Point3D a = *e->end1, b = *e->end2;
        GrowArray<Vertex*> points;
        for (int k = 0; k < n; k++) {
            // The weights add up to 1 and the points run from end2 towards end1. For n = 3 and k =
            // 0 they are 1/4 and 3/4, a point a quarter of the way from end2.
            const float fa = float(k + 1) / float(n + 1), fb = float(n - k) / float(n + 1);
            Vertex* v = new Vertex(a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb);
            made.insert(v);
            v->index = mesh.vertices.count;
            mesh.vertices.append(v);
            points.append(v);
        }
        mesh.splitEdgeAtPoints(e, points);
    }
    // Taken after the splits and before the cuts, so the parts of the divided edges count as old
    // and only edges made by cutting faces are reported as new.
    GrowArray<Edge*> before = mesh.edges;
    auto outer = [](const Face* f, const Vertex* v) { return f->vertexIndex(v) >= 0; };
    auto any = [](const Face* f, const Vertex* v) { return f->vertexIndex(v) >= 0 || f->holeIndexOfVertex(v) >= 0; };
    for (Face* f : toCut) {
        // A quad with one new vertex on two sides has 6 corners. If the mirrored cut of its
        // partner has already divided it, it is back to 4 and is passed over.
        const int c = f->corners.count;
        if (c <= 4)
            continue;
        // The ring is copied because cutting shortens the face, while the pairs refer to positions
        // in the uncut ring.
        std::vector<Vertex*> ring;
        for (const FaceCorner& corner : f->corners)
            ring.push_back(corner.vertex);
        auto isNew = [&](int i) { return made.count(ring[size_t(i)]) != 0; };
        // Finds the last vertex of one run of new vertices (jt) and the first of the run after it
        // (jq). In a ring of 10 with new vertices at 2 to 4 and 7 to 9, jt is 9 and jq is 2.
        int jt = -1, jq = -1;
        for (int i = 0; i < c; i++) {
            const int b = (i + c - 1) % c;
            if (!isNew(i) && isNew(b) && jt < 0)
                jt = b;
            else if (isNew(i) && !isNew(b) && jt >= 0 && jq < 0)
                jq = i;
        }
        std::vector<std::pair<Vertex*, Vertex*>> pairs;
        // Walking jq forwards and jt backwards pairs the runs without crossings: 2-9, 3-8 and 4-7
        // in that ring. It stops at the first old vertex, and the step limit ends it if every
        // vertex is new.
        if (jt >= 0 && jq >= 0)
            for (int steps = 0; steps < c && isNew(jq) && isNew(jt); steps++) {
                pairs.push_back({ring[size_t(jq)], ring[size_t(jt)]});
                jq = (jq + 1) % c;
                jt = (jt + c - 1) % c;
            }
        // After a cut the next pair may lie in either part, so all parts are searched: first for
        // one with both vertices on its outer ring, then for one that has them on the ring or in a
        // hole.
        std::vector<Face*> pieces = {f};
        for (const auto& p : pairs) {
            Face* target = nullptr;
            for (Face* g : pieces)
                if (!target && outer(g, p.first) && outer(g, p.second))
                    target = g;
            for (Face* g : pieces)
                if (!target && any(g, p.first) && any(g, p.second))
                    target = g;
            if (!target)
                continue;
            Face* piece = mesh.splitFaceAtPoints(listOf({p.first, p.second}), target);
            if (piece && piece != target)
                pieces.push_back(piece);
        }
    }
    mesh.rebuildEdges(false);
    if (newEdges) {
        // The marks are reused here with a new meaning: 1 is an edge known before the cuts, 0 one
        // made by them.
        mesh.fillEdgeMarks(0);
        for (Edge* e : before)
            e->mark = 1;
        for (Edge* e : mesh.edges)
            if (e->mark == 0)
                newEdges->append(e);
    }
    mesh.reapplySymmetry();
    mesh.refresh(true, false, -1);
}

using Spot = std::tuple<float, float, float>;
Spot spotOf(const Vertex* v) { return Spot(v->x, v->y, v->z); }

// What a cut leaves, by position: every face's outer ring from its least corner on, every
// new edge, and every vertex's partner.
struct CutResult {
    // Multisets ignore the order in which faces and edges were made, yet still count duplicates.
    // Coordinates are compared exactly, so both cuts must compute the same floats.
    std::multiset<std::vector<Spot>> faces;
    std::multiset<std::pair<Spot, Spot>> newEdges;
    std::multiset<std::pair<Spot, Spot>> partners;
};

CutResult resultOf(const InnerShape& mesh, const GrowArray<Edge*>& made)
{
    CutResult r;
    for (const Face* f : mesh.faces) {
        std::vector<Spot> ring;
        for (const FaceCorner& c : f->corners)
            ring.push_back(spotOf(c.vertex));
        // Rotation removes the arbitrary starting corner but keeps the direction, so a flipped
        // face still shows up as a difference.
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        r.faces.insert(ring);
    }
    // Ordering the two ends makes an edge equal to the same edge stored the other way round.
    for (const Edge* e : made)
        r.newEdges.insert(std::minmax(spotOf(e->end1), spotOf(e->end2)));
    // A vertex without a partner is recorded with a spot far outside the grids, so a missing link
    // cannot pass for a real one.
    for (const Vertex* v : mesh.vertices)
        r.partners.insert({spotOf(v), v->partner ? spotOf(v->partner) : Spot(-1e9f, -1e9f, -1e9f)});
    return r;
}

} // namespace

// Cutting rings with live symmetry on gives what the cut with a symmetry update per pair
// gave: the same faces, new edges and partners; without symmetry nothing changes either.
TEST(SplitLoop, SameCutAsTheReferenceWithOneSymmetryUpdate)
{
    struct Case {
        const char* name;
        int cols, rows, row;
        bool symmetric;
        bool halfListed; // only the edges left of the plane (the mirror adds the rest)
        int sections;
    };
    const Case cases[] = {
        {"full ring on a mirrored grid", 8, 3, 1, true, false, 1},
        {"half ring, the mirror adds the rest", 8, 3, 1, true, true, 1},
        {"odd width, ring through the seam", 7, 2, 0, true, false, 1},
        {"no symmetry, three sections", 6, 2, 0, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutResult results[2];
        // Pass 0 runs splitLoop and pass 1 the reference, each on a fresh mesh because the cut
        // alters it.
        for (int reference = 0; reference < 2; reference++) {
            InnerShape mesh;
            if (c.symmetric)
                buildMirroredGrid(mesh, c.cols, c.rows);
            else
                buildGrid(mesh, c.cols, c.rows);
            // The edges joining (i, row) and (i, row + 1).
            GrowArray<Edge*> ring;
            const int stride = c.cols + 1;
            // With 8 columns the half list holds i = 0 to 3. The mirror supplies 5 to 8, and the
            // edge at i = 4, on the plane itself, stays undivided.
            for (int i = 0; i <= c.cols; i++)
                if (!c.halfListed || 2 * i < c.cols)
                    ring.append(mesh.findEdge(mesh.vertices[c.row * stride + i], mesh.vertices[(c.row + 1) * stride + i]));
            GrowArray<Edge*> made;
            if (reference)
                referenceSplitLoop(mesh, ring, &made, c.sections);
            else
                mesh.splitLoop(ring, &made, c.sections);
            EXPECT_MESH_VALID(mesh);
            results[reference] = resultOf(mesh, made);
        }
        EXPECT_EQ(results[0].faces, results[1].faces);
        EXPECT_EQ(results[0].newEdges, results[1].newEdges);
        EXPECT_EQ(results[0].partners, results[1].partners);
    }
}
