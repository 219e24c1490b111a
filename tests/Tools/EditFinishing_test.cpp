/*
 * Moves points, whole objects and texture vertices with a ShapeAdjuster and checks what the
 * finishing of each step does to everything that depends on them: mirror partners, seam and border
 * points, smoothed levels and the source's texture coordinates. The usual order is a selection,
 * captureStart, then translateFromStart, with weights set before the selection. Level results are
 * judged by copying them after a step, running a full refresh on the same shape and comparing the
 * two. The switches editMode and liveUnwrapping are static and so shared by all frames, which is
 * why tests that turn them on also turn them off. The last test drives RigidLevelCarry directly,
 * without a frame.
 */
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include "Tools/AdjusterHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using EditFinishing = AdjusterTest;

// A 4 x 1 grid from x = -2 to 2 (plus dx), mirrored by the plane x = dx under live symmetry:
// vertex (i, j) pairs with (4 - i, j); the middle column lies on the plane.
void buildSymmetricStrip(Shape& s, float dx = 0.0f)
{
    // Gives two rows of five vertices with x from 0 to 4, which the shift below centres on the
    // plane x = dx.
    buildGrid(s, 4, 1);
    for (Vertex* v : s.vertices)
        v->x += dx - 2.0f;
    for (Face* f : s.faces)
        f->computeNormal();
    // The plane comes first because updateSymmetry pairs the vertices through it. Only then is
    // symmetry switched on.
    s.setMirrorPlane(MirrorPlane(Point3D(dx, 0, 0), Point3D(1, 0, 0)));
    s.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    s.setSymmetryOn(true);
}

// Rows hold five vertices, so (4, 1) is vertex 1 * 5 + 4 = 9.
Vertex* stripVertex(Shape& s, int i, int j) { return s.vertices[j * 5 + i]; }

// Values copied by vertex index, so they stay as they were when the mesh is refreshed afterwards.
struct Snapshot {
    std::vector<Point3D> positions, normals;
};

Snapshot snapshotOf(const InnerShape& mesh)
{
    Snapshot out;
    for (const Vertex* v : mesh.vertices) {
        out.positions.push_back(positionOf(v));
        out.normals.push_back(Point3D(v->normal));
    }
    return out;
}

// The sizes are compared first because the loop indexes both sides. One count is enough, as
// snapshotOf adds a normal with every position.
void expectSameSnapshot(const Snapshot& a, const Snapshot& b)
{
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); i++) {
        expectPoint(a.positions[i], P3{b.positions[i].x, b.positions[i].y, b.positions[i].z}, 1e-6f, "position");
        expectPoint(a.normals[i], P3{b.normals[i].x, b.normals[i].y, b.normals[i].z}, 1e-6f, "normal");
    }
}

} // namespace

TEST_F(EditFinishing, AMovingPointDrivesItsPartnerAndTheHeavierOfTwoMovingPartnersLeads)
{
    // A negative weightRight means that the right vertex is left out of the selection; it is never
    // given to a vertex.
    struct Case {
        const char* name;
        float weightLeft, weightRight;
        bool rightFirst;
        P3 left, right; // after a move of (1, 0.5, 0) from (-2, 0, 0) and (2, 0, 0)
    };
    // With the right leading, 2 + 1 = 3 and its mirror image is -3. With the left leading, -2 + 1
    // = -1 and the partner lands on 1. The x values therefore tell which of the two led.
    const Case cases[] = {
        {"left alone", 1.0f, -1.0f, false, {-1, 0.5f, 0}, {1, 0.5f, 0}},
        {"heavier right leads", 0.5f, 1.0f, false, {-3, 0.5f, 0}, {3, 0.5f, 0}},
        {"equal: the earlier leads", 1.0f, 1.0f, true, {-3, 0.5f, 0}, {3, 0.5f, 0}},
        {"equal: left earlier", 1.0f, 1.0f, false, {-1, 0.5f, 0}, {1, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s;
        buildSymmetricStrip(s);
        Vertex* left = stripVertex(s, 0, 0);
        Vertex* right = stripVertex(s, 4, 0);
        ASSERT_EQ(left->partner, right);
        left->weight = c.weightLeft;
        GrowArray<Vertex*> points;
        if (c.weightRight < 0.0f) {
            points = listOf<Vertex>({left});
        } else {
            right->weight = c.weightRight;
            // At equal weights the order in this list decides, so the tie is tried both ways
            // round.
            points = c.rightFirst ? listOf<Vertex>({right, left}) : listOf<Vertex>({left, right});
        }
        ShapeAdjuster frame;
        frame.setVertexSelection(points, listOf<Shape>({&s}), false);
        frame.captureStart();
        frame.translateFromStart(Point3D(1, 0.5f, 0));
        expectPoint(*left, c.left, 1e-6f);
        expectPoint(*right, c.right, 1e-6f);
        // A partner that only follows was moved by the mirroring, not by the drag, and carries no
        // weight of its own.
        if (c.weightRight < 0.0f) {
            EXPECT_EQ(right->weight, 0.0f);
        }
        EXPECT_MESH_VALID(s);
    }
}

TEST_F(EditFinishing, ASeamVertexIsKeptOnThePlane)
{
    Shape s;
    buildSymmetricStrip(s);
    // Column 2 is the middle one, so this vertex starts at (0, 1, 0) on the plane.
    Vertex* seam = stripVertex(s, 2, 1);
    ASSERT_TRUE(seam->isOnMirrorPlane());
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({seam}), listOf<Shape>({&s}), false);
    frame.captureStart();
    frame.translateFromStart(Point3D(0.5f, 1, 0.25f));
    // The move along y and z is kept, but the 0.5 along x would leave the plane and is dropped:
    // (0, 2, 0.25).
    expectPoint(*seam, 0, 2, 0.25f);
}

TEST_F(EditFinishing, TwoSymmetricObjectsMirrorThroughTheirOwnPlanes)
{
    Shape a, b;
    buildSymmetricStrip(a);
    buildSymmetricStrip(b, 10.0f);
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({stripVertex(a, 0, 0), stripVertex(b, 0, 0)}), listOf<Shape>({&a, &b}),
                             false);
    frame.captureStart();
    // The first shape's point goes from -2 to -3 and its partner to 3. The second's goes from 8 to
    // 7 and is mirrored in x = 10 to 13; through the first shape's plane it would have landed on
    // -7.
    frame.translateFromStart(Point3D(-1, 0, 0));
    expectPoint(*stripVertex(a, 4, 0), 3, 0, 0);
    expectPoint(*stripVertex(b, 0, 0), 7, 0, 0);
    expectPoint(*stripVertex(b, 4, 0), 13, 0, 0);
    EXPECT_MESH_VALID(a);
    EXPECT_MESH_VALID(b);
}

// A shape with symmetry off keeps whatever partner links it had when symmetry was last on; a
// drag that moves it beside a symmetric shape must neither follow those links nor pull its
// points onto a plane.
TEST_F(EditFinishing, AShapeWithSymmetryOffIgnoresItsOldPartnersBesideASymmetricOne)
{
    Shape a, b;
    buildSymmetricStrip(a);
    buildSymmetricStrip(b, 10.0f);
    b.setSymmetryOn(false);
    Vertex* dragged = stripVertex(b, 0, 0);
    Vertex* oldPartner = stripVertex(b, 4, 0);
    Vertex* middle = stripVertex(b, 2, 0);
    // Confirms that the link outlives symmetry being switched off; otherwise the test would have
    // nothing to ignore.
    ASSERT_EQ(dragged->partner, oldPartner);
    const Point3D partnerStart = positionOf(oldPartner);
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({stripVertex(a, 0, 0), dragged, middle}), listOf<Shape>({&a, &b}), false);
    frame.captureStart();
    frame.translateFromStart(Point3D(-1, 0.5f, 0));
    expectPoint(*stripVertex(a, 4, 0), 3, 0.5f, 0);
    expectPoint(*dragged, 7, 0.5f, 0);
    // The middle point started on the old plane x = 10. It moves freely to 9, where a shape with
    // symmetry on would have held it.
    expectPoint(*middle, 9, 0.5f, 0);
    // A tolerance of zero: the old partner may not be touched at all, not even by a rounding
    // error.
    expectPoint(positionOf(oldPartner), P3{partnerStart.x, partnerStart.y, partnerStart.z}, 0.0f, "old partner");
    EXPECT_MESH_VALID(a);
    EXPECT_MESH_VALID(b);
}

TEST_F(EditFinishing, BorderVerticesThatStartOnTheInstanceMirrorPlaneSlideInIt)
{
    // Runs the same move with and without captureStart, since a translate straight after the
    // selection also has to know which points began on the plane.
    for (bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "captured" : "translate right after the hand-over");
        Shape s;
        buildGrid(s, 2, 2); // x from 0 to 2; the instance mirror plane is x = 0
        s.setInstanceMirror(true, 0);
        ASSERT_NE(s.instanceMirror, nullptr);
        Vertex* onPlane = s.vertices[3];  // (0, 1): border, on the plane
        Vertex* farSide = s.vertices[5];  // (2, 1): border, off the plane
        Vertex* interior = s.vertices[4]; // (1, 1)
        ShapeAdjuster frame;
        frame.setVertexSelection(listOf<Vertex>({onPlane, farSide, interior}), listOf<Shape>({&s}), false);
        if (capture) {
            frame.captureStart();
            frame.translateFromStart(Point3D(0.3f, 0.2f, 0.1f));
        } else {
            frame.translate(Point3D(0.3f, 0.2f, 0.1f));
        }
        // x stays 0 while y becomes 1 + 0.2 and z 0.1. The other border point is off the plane and
        // goes from 2 to 2.3 like any free point.
        expectPoint(*onPlane, 0, 1.2f, 0.1f, 1e-6f);
        expectPoint(*farSide, 2.3f, 1.2f, 0.1f, 1e-6f);
        expectPoint(*interior, 1.3f, 1.2f, 0.1f, 1e-6f);
        // Later steps still judge by where the point began.
        frame.translate(Point3D(0.3f, 0, 0));
        // Another 0.3 along x changes nothing here, because the point is still held in the plane
        // it started in.
        expectPoint(*onPlane, 0, 1.2f, 0.1f, 1e-6f);
        EXPECT_MESH_VALID(s);
        // The mirror is taken away while the shape, a local of this loop, still exists.
        s.setInstanceMirror(false, 0);
    }
}

TEST_F(EditFinishing, ObjectsGetAFullRefreshAndNeitherTheSymmetryPassNorTheSeamWeld)
{
    Shape s;
    buildSymmetricStrip(s);
    // Symmetry, an instance mirror and a shown level together, so a pass meant only for point
    // edits would leave a visible mark.
    s.setInstanceMirror(true, 0);
    s.setDisplayLevel(1);
    InnerShape* level = s.levelMesh(1);
    // Both states are copied before the move; the level itself is changed in place and read again
    // through the same pointer.
    const Snapshot before = snapshotOf(*level);
    const Snapshot cage = snapshotOf(s);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&s}), allVertices(s), false);
    frame.captureStart();
    frame.translateFromStart(Point3D(1, 0, 0));
    // This includes the middle column, which moves from x = 0 to 1. The symmetry pass or the seam
    // weld would have kept it at 0.
    for (int i = 0; i < s.vertices.count; i++)
        expectPoint(*s.vertices[i], P3{cage.positions[i].x + 1, cage.positions[i].y, cage.positions[i].z}, 1e-6f);
    for (int i = 0; i < level->vertices.count; i++)
        expectPoint(*level->vertices[i], P3{before.positions[i].x + 1, before.positions[i].y, before.positions[i].z},
                    1e-5f);
    expectPoint(s.pivot(), 1, 0, 0);
    // The mirror plane travels with the object, so the shape is still symmetric about it after the
    // move.
    expectPoint(s.mirror.point, 1, 0, 0);
    EXPECT_MESH_VALID(s);
    s.setInstanceMirror(false, 0);
}

TEST_F(EditFinishing, AfterATopologyChangeEachDragStepEqualsAFullRefresh)
{
    Shape cube;
    buildCube(cube);
    cube.setShadingMode(ShadingSmooth);
    cube.setDisplayLevel(1);
    ShapeAdjuster frame;
    // The dirty faces of an earlier selection go stale when the operation changes the faces.
    frame.setVertexSelection(listOf<Vertex>({cube.vertices[7]}), listOf<Shape>({&cube}), false);
    // Empties the list of moving points so that it can be filled by the bevel, which is handed the
    // frame.
    frame.clearMovingPoints();
    ASSERT_TRUE(cube.bevelVertices(listOf<Vertex>({cube.vertices[0]}), &frame));
    ASSERT_MESH_VALID(cube);
    // Three edges meet at a cube corner, so cutting it off leaves three new points to slide, one
    // on each edge.
    ASSERT_EQ(frame.movingPoints.count, 3);
    // The second amount is smaller than the first, so a step back is checked as well as a step
    // forward.
    for (float amount : {0.3f, 0.1f}) {
        frame.setValue(amount);
        ASSERT_MESH_VALID(cube);
        InnerShape* level = cube.levelMesh(1);
        ASSERT_MESH_VALID(*level);
        // The copy has to be taken before the refresh, which overwrites the level with the values
        // used as the reference.
        const Snapshot dragged = snapshotOf(*level);
        cube.refresh(true, true, -1);
        expectSameSnapshot(dragged, snapshotOf(*level));
    }
}

TEST_F(EditFinishing, InEditModeTheFinishStepLeavesTheShapesAlone)
{
    Shape s;
    buildSymmetricStrip(s);
    Vertex* left = stripVertex(s, 0, 0);
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({left}), listOf<Shape>({&s}), false);
    frame.captureStart();
    left->x = -5.0f; // moved behind the frame's back: only a finish step would mirror it
    ShapeAdjuster::editMode = true;
    // With editMode on, finishEdit returns without mirroring, so the partner is still at 2
    // although the left point is at -5.
    frame.finishEdit();
    expectPoint(*stripVertex(s, 4, 0), 2, 0, 0);
    // The same call now mirrors -5 to 5. The switch is static and has to be off again for the
    // tests that follow.
    ShapeAdjuster::editMode = false;
    frame.finishEdit();
    expectPoint(*stripVertex(s, 4, 0), 5, 0, 0);
}

TEST_F(EditFinishing, DraggingTextureVerticesWritesTheLayoutBackIntoTheSource)
{
    Shape* source = new Shape;
    buildGrid(*source, 2, 1);
    // Each corner's u and v are its vertex's x and y, so the layout looks just like the grid and
    // the expected numbers can be read off it.
    for (Face* f : source->faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
        }
    source->renumberElements();
    TextureProxy* proxy = new TextureProxy(source, ProxyFromSourceUVs, nullptr);
    ASSERT_EQ(proxy->facePairs.count, 2);
    // The corner belongs to both faces, so a single moved vertex has to be written to two places
    // in the source.
    Vertex* dragged = proxy->facePairs[0].proxyFace->corners[1].vertex; // (1, 0), shared by both faces
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({dragged}), listOf<Shape>({proxy}), false);
    frame.captureStart();
    frame.translateFromStart(Point3D(0.25f, 0.1f, 0));
    EXPECT_MESH_VALID(*proxy);
    int written = 0;
    for (const FacePair& pair : proxy->facePairs)
        for (int k = 0; k < pair.proxyFace->corners.count; k++)
            if (pair.proxyFace->corners[k].vertex == dragged) {
                // u is 1 + 0.25 = 1.25 and v is 0 + 0.1, found under the same corner index in the
                // source face as in its proxy face.
                EXPECT_FLOAT_EQ(pair.sourceFace->corners[k].u, 1.25f);
                EXPECT_FLOAT_EQ(pair.sourceFace->corners[k].v, 0.1f);
                written++;
            }
    // Makes sure that both faces were reached; a loop that met the vertex in neither would pass
    // silently.
    EXPECT_EQ(written, 2);
    expectPoint(*source->vertices[1], 1, 0, 0); // the mesh itself stays
    proxy->recycle();
    source->recycle();
}

namespace {

// Compares floats exactly, which works here because the layout holds small whole numbers copied
// from the mesh. Returns null when no vertex is at that place, so callers check the result.
Vertex* proxyVertexAt(TextureProxy& proxy, float u, float v)
{
    for (Vertex* p : proxy.vertices)
        if (p->x == u && p->y == v)
            return p;
    return nullptr;
}

} // namespace

TEST_F(EditFinishing, LiveUnwrappingSolvesOnlyTheDraggedIslandAroundThePinnedPoints)
{
    // Two strips of two quads, apart: two islands of the layout.
    Shape* source = new Shape;
    // Each pass builds one strip. k % 3 gives the column and k / 3, as a whole-number division,
    // the row: k = 4 stands at x = 1, y = y0 + 1.
    for (float y0 : {0.0f, 3.0f}) {
        Vertex* v[6];
        for (int k = 0; k < 6; k++)
            v[k] = addVertex(*source, float(k % 3), y0 + float(k / 3), 0.0f);
        addFace(*source, {v[0], v[1], v[4], v[3]});
        addFace(*source, {v[1], v[2], v[5], v[4]});
    }
    source->finishTopology();
    for (Face* f : source->faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
        }
    source->renumberElements();
    TextureProxy* proxy = new TextureProxy(source, ProxyFromSourceUVs, nullptr);
    // Six vertices for each strip: the two quads of a strip share the points of their common edge,
    // and nothing joins the strips.
    ASSERT_EQ(proxy->vertices.count, 12);
    Vertex* dragged = proxyVertexAt(*proxy, 0, 0);
    Vertex* pinned = proxyVertexAt(*proxy, 2, 1);
    Vertex* middle = proxyVertexAt(*proxy, 1, 0);
    ASSERT_TRUE(dragged && pinned && middle);
    // A pin at the far corner from the dragged point, so the solver has two fixed points to fit
    // the rest of the island between.
    pinned->setFlag2(VertexPinned, true);
    std::vector<Point3D> otherIsland;
    // The lower strip reaches only to y = 1, so a y of 3 or more picks out the other island.
    for (const Vertex* p : proxy->vertices)
        if (p->y >= 3.0f)
            otherIsland.push_back(positionOf(p));

    // Must be on while the drag is finished. It is static, so it goes off again right after the
    // move and before the checks.
    TextureProxy::liveUnwrapping = true;
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({dragged}), listOf<Shape>({proxy}), false);
    frame.captureStart();
    frame.translateFromStart(Point3D(-0.5f, 0, 0));
    TextureProxy::liveUnwrapping = false;

    EXPECT_MESH_VALID(*proxy);
    expectPoint(*dragged, -0.5f, 0, 0, 1e-5f);
    expectPoint(*pinned, 2, 1, 0, 1e-5f);
    EXPECT_TRUE(pinned->flags2 & VertexPinned);
    // The dragged point holds its place during the solve as a pinned one does, but it must not
    // come out of the drag with the flag set.
    EXPECT_FALSE(dragged->flags2 & VertexPinned);
    // The dragged island was solved again: its free points followed the pins.
    EXPECT_GT(middle->distanceTo(Point3D(1, 0, 0)), 0.01f);
    size_t k = 0;
    for (const Vertex* p : proxy->vertices)
        if (p->y >= 3.0f) {
            ASSERT_LT(k, otherIsland.size());
            // Zero tolerance: the other island may not be solved again, not even with nearly the
            // same result.
            expectPoint(*p, P3{otherIsland[k].x, otherIsland[k].y, otherIsland[k].z}, 0.0f);
            k++;
        }
    // Catches points that left the upper region, which the loop above would simply not visit.
    EXPECT_EQ(k, otherIsland.size());
    for (const FacePair& pair : proxy->facePairs)
        for (int c = 0; c < pair.proxyFace->corners.count; c++) {
            // Plain equality, because the source receives the solved positions as they are. Both
            // islands are checked.
            EXPECT_EQ(pair.sourceFace->corners[c].u, pair.proxyFace->corners[c].vertex->x);
            EXPECT_EQ(pair.sourceFace->corners[c].v, pair.proxyFace->corners[c].vertex->y);
        }
    proxy->recycle();
    source->recycle();
}

namespace {

// Every shown level's positions, vertex normals and face normals, level after level.
struct LevelState {
    std::vector<Point3D> positions, normals, faceNormals;
};

// Starts at level 1, so the cage is left out, and a shape shown at level 0 gives empty lists.
LevelState levelStateOf(Shape& s)
{
    LevelState out;
    for (int level = 1; level <= s.displayLevel(); level++) {
        InnerShape* mesh = s.levelMesh(level);
        for (const Vertex* v : mesh->vertices) {
            out.positions.push_back(positionOf(v));
            out.normals.push_back(Point3D(v->normal));
        }
        for (const Face* f : mesh->faces)
            out.faceNormals.push_back(Point3D(f->normal));
    }
    return out;
}

// Takes the levels as a drag left them and as a full refresh places them. Face normals have their
// own count, since a level has different numbers of faces and vertices.
void expectSameLevels(const LevelState& carried, const LevelState& refreshed, const char* step)
{
    ASSERT_EQ(carried.positions.size(), refreshed.positions.size());
    ASSERT_EQ(carried.faceNormals.size(), refreshed.faceNormals.size());
    auto p3 = [](const Point3D& p) { return P3{p.x, p.y, p.z}; };
    for (size_t i = 0; i < carried.positions.size(); i++) {
        SCOPED_TRACE(step);
        expectPoint(carried.positions[i], p3(refreshed.positions[i]), 2e-5f, "position");
        expectPoint(carried.normals[i], p3(refreshed.normals[i]), 2e-5f, "normal");
    }
    for (size_t i = 0; i < carried.faceNormals.size(); i++) {
        SCOPED_TRACE(step);
        expectPoint(carried.faceNormals[i], p3(refreshed.faceNormals[i]), 2e-5f, "face normal");
    }
}

// A cube with one corner pulled out, shown smooth at level 2: no plane or symmetry that a
// wrong map could hide behind.
void buildBentCube(Shape& s)
{
    buildCube(s);
    s.vertices[6]->set(1.4f, 1.2f, 1.3f);
    s.setShadingMode(ShadingSmooth);
    s.setDisplayLevel(2);
    // Brings the levels up to date with the pulled corner, so that they match the cage when a test
    // starts.
    s.refresh(true, true, -1);
}

} // namespace

TEST_F(EditFinishing, AnObjectMovedWholeCarriesItsLevelsAsAFullRefreshWouldPlaceThem)
{
    Shape s;
    buildBentCube(s);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&s}), allVertices(s), false);
    frame.captureStart();
    // kind decides how vector is read: as the way to move, as the axis of a turn or as the axis of
    // a scale. A move does not use amount.
    struct Step {
        const char* name;
        int kind; // 0 move, 1 turn, 2 scale along an axis
        Point3D vector;
        float amount;
    };
    // The steps build on each other. The scale acts along x alone and so changes the shape's
    // proportions, which makes it the case that a move, turn or even scale cannot express; the
    // last step checks moving on from there.
    const Step steps[] = {
        {"move", 0, Point3D(0.5f, -0.25f, 2.0f), 0.0f},
        {"move again", 0, Point3D(-1.5f, 0.75f, 0.1f), 0.0f},
        {"turn", 1, Point3D(0.3f, 1.0f, 0.2f), 35.0f},
        {"turn further", 1, Point3D(1.0f, 0.0f, 0.0f), -120.0f},
        {"scale along x", 2, Point3D(1, 0, 0), 0.6f},
        {"move after the refresh", 0, Point3D(0.2f, 0.2f, 0.2f), 0.0f},
    };
    for (const Step& step : steps) {
        switch (step.kind) {
        case 0:
            frame.translate(step.vector);
            break;
        case 1:
            // The centre is away from the origin, so a turn also shifts the object and a map that
            // forgot the offset would show.
            frame.rotate(Point3D(0.2f, 0.1f, 0.4f), step.vector, false, step.amount);
            break;
        default:
            frame.scale(Point3D(0.5f, 0.5f, 0.5f), step.vector, false, step.amount);
            break;
        }
        // Copied before the refresh, which would otherwise hide any error by placing the levels
        // afresh.
        const LevelState carried = levelStateOf(s);
        s.refresh(true, true, -1);
        expectSameLevels(carried, levelStateOf(s), step.name);
        EXPECT_MESH_VALID(s);
    }
}

TEST_F(EditFinishing, TheLevelCarryTakesOnlyAWholeMoveOfTheRecordedCage)
{
    Shape s;
    buildBentCube(s);
    RigidLevelCarry carry;
    // Nothing recorded: the caller refreshes.
    EXPECT_FALSE(carry.carry(&s));
    carry.record(&s);
    // A turn about z and a move, then an even scale: carried, as a refresh would place
    // the levels.
    const float c = std::cos(0.5f), sn = std::sin(0.5f);
    // The three arguments are worked out before set stores them, so the formula for y still uses
    // the old x. This is a turn by 0.5 radians followed by a move of (3, 0, -1).
    for (Vertex* v : s.vertices)
        v->set(c * v->x - sn * v->y + 3.0f, sn * v->x + c * v->y, v->z - 1.0f);
    ASSERT_TRUE(carry.carry(&s));
    LevelState carried = levelStateOf(s);
    s.refresh(true, true, -1);
    expectSameLevels(carried, levelStateOf(s), "turn and move");
    // The cage has moved since the first record, so the new place is recorded before the next
    // change is measured against it.
    carry.record(&s);
    // The same factor in all directions keeps every angle, so one map with a scale of 1.5 fits all
    // points.
    for (Vertex* v : s.vertices)
        v->set(1.5f * v->x, 1.5f * v->y, 1.5f * v->z);
    ASSERT_TRUE(carry.carry(&s));
    carried = levelStateOf(s);
    s.refresh(true, true, -1);
    expectSameLevels(carried, levelStateOf(s), "even scale");

    // One point moved alone, a mirror image, a changed shape: not one whole move.
    carry.record(&s);
    // A map that fits the other vertices misses this one by 0.25, so no single move explains the
    // cage.
    s.vertices[2]->x += 0.25f;
    EXPECT_FALSE(carry.carry(&s));
    // A refused carry leaves the placing of the levels to the caller. They have to match the cage
    // again before it is recorded.
    s.refresh(true, true, -1);
    carry.record(&s);
    // A mirror image keeps all distances between points, so lengths alone would accept it. It is
    // no turn, though, and has to be refused.
    for (Vertex* v : s.vertices)
        v->x = -v->x;
    EXPECT_FALSE(carry.carry(&s));
    s.refresh(true, true, -1);
    carry.record(&s);
    // The shift by 1 that follows would be a perfect whole move. It is the raised change count
    // that makes the record invalid.
    s.bumpChangeCount();
    for (Vertex* v : s.vertices)
        v->z += 1.0f;
    EXPECT_FALSE(carry.carry(&s));

    // Levels refreshed behind the record's back no longer stand for the recorded cage.
    s.refresh(true, true, -1);
    carry.record(&s);
    for (Vertex* v : s.vertices)
        v->y += 2.0f;
    s.refresh(true, true, -1);
    // The cage is now 3 above the record, but the refresh already brought the levels up by 2.
    // Carrying them by the recorded difference would put them 5 up instead of 3.
    for (Vertex* v : s.vertices)
        v->y += 1.0f;
    EXPECT_FALSE(carry.carry(&s));
    EXPECT_MESH_VALID(s);
}
