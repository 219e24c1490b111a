/*
 * Checks how displacements on subdivision levels survive three events: stepping the display level
 * down, rebuilding the levels, and editing the cage under them. Each displacement test builds a
 * small mesh, raises the display level, gives a level's vertices varied offsets and refreshes,
 * then compares positions with those recorded earlier or with related vertices on another level.
 * Positions are copied out as plain points, so the comparisons outlive any level that is thrown
 * away. The carrying settings are static members of the shape class, so tests that change them
 * first create a guard.
 */
#include "Shapes/DisplacementSnapshot.h"
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the carrying settings back when a test ends.
struct SettingsGuard {
    // Read when the guard is constructed, so the guard has to exist before a test assigns either
    // setting; otherwise it would put back the test's own values.
    bool levels = Shape::updateLevelsFromDisp;
    bool base = Shape::updateBaseFromDisp;
    ~SettingsGuard()
    {
        Shape::updateLevelsFromDisp = levels;
        Shape::updateBaseFromDisp = base;
    }
};

std::vector<Point3D> positionsOf(const InnerShape* mesh)
{
    std::vector<Point3D> out;
    for (const Vertex* v : mesh->vertices)
        out.push_back(Point3D(v->x, v->y, v->z));
    return out;
}

void expectSamePoints(const std::vector<Point3D>& a, const std::vector<Point3D>& b, const std::string& what,
                      float tol = 1e-5f)
{
    // A size mismatch ends only this helper, before b is indexed past its end; the calling test
    // runs on with the failure recorded.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_NEAR(a[i].x, b[i].x, tol) << what << " vertex " << i;
        EXPECT_NEAR(a[i].y, b[i].y, tol) << what << " vertex " << i;
        EXPECT_NEAR(a[i].z, b[i].z, tol) << what << " vertex " << i;
    }
}

// Every vertex of the level gets a displacement that differs from vertex to vertex.
void displaceLevel(Shape& s, int level)
{
    // Counting from 1 gives the first vertex (0.01, 0.02, -0.015). The remainders 7, 5 and 3
    // repeat together only after 105 vertices, and the 105th gets a zero offset.
    int i = 0;
    for (Vertex* v : s.levelMesh(level)->vertices) {
        i++;
        v->ensureDisplacement().set(0.01f * float(i % 7), 0.02f * float(i % 5), -0.015f * float(i % 3));
    }
    s.refresh(true, true, -1);
}

// Null when no stencil entry is marked as the vertex's own parent; callers use that to pass over
// such vertices.
const StencilEntry* ownParent(const Vertex* v)
{
    for (const StencilEntry& e : v->stencil())
        if (e.isOwnParent())
            return &e;
    return nullptr;
}

} // namespace

TEST(ShapeDisplacement, UnsubdividingCarriesAsTheSettingsSay)
{
    struct Case {
        const char* what;
        int from;
        bool levels, base;
        // Expected results. levelOneMoves is looked at only when starting from level 2; from level
        // 1, that level is the top one and must stay put. The last row shows that the base setting
        // alone carries nothing.
        bool levelOneMoves, cageMoves;
    } cases[] = {
        {"2 to 1, levels only", 2, true, false, true, false},
        {"2 to 1, into the cage", 2, true, true, true, true},
        {"1 to 0, levels only", 1, true, false, false, false},
        {"1 to 0, into the cage", 1, true, true, false, true},
        {"2 to 1, carrying off", 2, false, true, false, false},
    };
    for (const Case& c : cases) {
        SettingsGuard guard;
        Shape::updateLevelsFromDisp = c.levels;
        Shape::updateBaseFromDisp = c.base;
        Shape s;
        buildCube(s);
        s.setDisplayLevel(c.from);
        displaceLevel(s, c.from);
        const std::vector<Point3D> top = positionsOf(s.levelMesh(c.from));
        const std::vector<Point3D> levelOne = positionsOf(s.levelMesh(1));
        const std::vector<Point3D> cage = positionsOf(&s);
        // Where each vertex point of the top level stands, for its own parent to take.
        std::vector<std::pair<Vertex*, Point3D>> targets;
        // Recorded before stepping down, because the parents are one level lower and may move onto
        // these points.
        for (Vertex* v : s.levelMesh(c.from)->vertices)
            if (const StencilEntry* e = ownParent(v))
                targets.push_back({e->vertex(), Point3D(v->x, v->y, v->z)});
        ASSERT_FALSE(targets.empty());

        s.unsubdivide();
        EXPECT_EQ(c.from - 1, s.displayLevel()) << c.what;
        // The level just left still exists, and its points must not shift even where the parents
        // beneath them have moved.
        expectSamePoints(top, positionsOf(s.levelMesh(c.from)), std::string(c.what) + ": top level", 1e-4f);
        if (c.from == 2) {
            if (c.levelOneMoves)
                for (auto& [parent, at] : targets)
                    EXPECT_NEAR(0.0f, parent->distanceTo(at), 1e-5f) << c.what;
            else
                expectSamePoints(levelOne, positionsOf(s.levelMesh(1)), std::string(c.what) + ": level 1");
        }
        if (c.cageMoves) {
            for (Vertex* v : s.vertices) {
                const Vertex* rep = s.vertexAtLevel(v, c.from);
                EXPECT_NEAR(0.0f, v->distanceTo(*rep), 1e-5f) << c.what;
            }
        } else {
            // Zero tolerance: an untouched cage must match exactly.
            expectSamePoints(cage, positionsOf(&s), std::string(c.what) + ": cage", 0.0f);
        }
        EXPECT_MESH_VALID(s);
    }
}

TEST(ShapeDisplacement, UnsubdividingFromThreeCarriesToLevelOneOnly)
{
    SettingsGuard guard;
    Shape::updateLevelsFromDisp = true;
    Shape::updateBaseFromDisp = false;
    Shape s;
    buildCube(s);
    s.setDisplayLevel(3);
    displaceLevel(s, 3);
    const std::vector<Point3D> cage = positionsOf(&s);
    s.unsubdivide();
    EXPECT_EQ(2, s.displayLevel());
    expectSamePoints(cage, positionsOf(&s), "cage", 0.0f);
    // Level-1 vertices stand where their level-3 representatives are.
    for (Vertex* v : s.vertices)
        EXPECT_NEAR(0.0f, s.vertexAtLevel(v, 1)->distanceTo(*s.vertexAtLevel(v, 3)), 1e-5f);
    // Only level 3 was displaced by the test, so a displacement on level 1 has come from the
    // carry.
    EXPECT_TRUE(s.levelMesh(1)->hasDisplacement());
}

TEST(ShapeDisplacement, ASnapshotRestoresEveryLevelAfterTheLevelsAreRebuilt)
{
    Shape s;
    buildCube(s);
    s.setDisplayLevel(2);
    displaceLevel(s, 1);
    displaceLevel(s, 2);
    // A genuine displacement equal to the old "not displaced" value survives.
    Vertex* odd = s.levelMesh(2)->vertices.data[3];
    odd->ensureDisplacement().set(100000.0f, 0.0f, 0.0f);
    s.refresh(true, true, -1);
    // The empty first element lets the level number serve as the index.
    const std::vector<Point3D> before[3] = {{}, positionsOf(s.levelMesh(1)), positionsOf(s.levelMesh(2))};

    DisplacementSnapshot snapshot;
    snapshot.capture(&s);
    EXPECT_EQ(2, snapshot.levelCount);
    EXPECT_EQ(6, snapshot.entries.count);
    s.levels.reset();
    s.levels.addLevel();
    s.levels.addLevel();
    ASSERT_EQ(2, s.displayLevel());
    // Confirms that the rebuilt levels start without offsets, so whatever matches later was put
    // there by the snapshot.
    EXPECT_FALSE(s.hasDisplacement());
    snapshot.restore(nullptr);
    // Floats near 100000 are about 0.0078 apart, so the tolerance of 0.01 leaves room for one
    // rounding step at the far vertex.
    for (int level = 1; level <= 2; level++)
        expectSamePoints(before[level], positionsOf(s.levelMesh(level)), "level " + std::to_string(level), 1e-2f);
    // Looked up again by index, since the levels were rebuilt after the offset was set.
    const FloatTriple* d = s.levelMesh(2)->vertices.data[3]->displacement;
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(100000.0f, d->x);
    snapshot.clear();
    EXPECT_EQ(0, snapshot.entries.count);
}

TEST(ShapeDisplacement, AFaceThatGainedACornerKeepsItsFreshPositions)
{
    Shape s;
    buildGrid(s, 2, 1);
    s.setDisplayLevel(1);
    displaceLevel(s, 1);
    DisplacementSnapshot snapshot;
    snapshot.capture(&s);

    // Face 0 gains a corner on its top border edge; the levels are built again.
    s.levels.reset();
    Face* grown = s.faces.data[0];
    Vertex* extra = addVertex(s, 0.5f, 1.0f, 0.0f);
    GrowArray<FaceCorner>& ring = grown->corners;
    FaceCorner added;
    added.vertex = extra;
    ring.append(added); // corners (0,0) (1,0) (1,1) (0,1): the new one closes (0,1) to (0,0)
    // Moves (0,1) to the end and puts the new corner before it, giving (0,0) (1,0) (1,1) (0.5,1)
    // (0,1), so the ring runs along the border without crossing itself.
    ring.data[4] = ring.data[3];
    ring.data[3] = added;
    // The old border edge from (1,1) to (0,1) is now two edges, so the edge list has to be brought
    // in line with the corners before a level is built.
    s.rebuildEdges(false);
    s.renumberElements();
    ASSERT_MESH_VALID(s);
    s.levels.addLevel();
    snapshot.restore(nullptr);

    GrowArray<Vertex*> keptRegion, restoredRegion;
    s.collectChildFaceVertices(s.faces.data[1], 1, restoredRegion);
    s.collectChildFaceVertices(grown, 1, keptRegion);
    for (Vertex* v : keptRegion) {
        // Vertices shared with the unchanged neighbour get their offsets back through that face,
        // so only those belonging to the grown face alone are expected to be fresh.
        if (restoredRegion.contains(v))
            continue;
        EXPECT_FALSE(v->displacement && (v->displacement->x || v->displacement->y || v->displacement->z));
        EXPECT_NEAR(0.0f, v->distanceTo(InnerShape::stencilPosition(*v)), 1e-6f);
    }
    int displaced = 0;
    for (Vertex* v : restoredRegion)
        displaced += v->displacement != nullptr;
    // The neighbour still has four corners, so every vertex of its level-1 region, shared ones
    // included, must have a displacement again.
    EXPECT_EQ(restoredRegion.count, displaced);
}

TEST(ShapeDisplacement, NothingHappensWithoutLevels)
{
    Shape s;
    buildQuad(s);
    DisplacementSnapshot snapshot;
    snapshot.capture(&s);
    // With no levels to record, the capture leaves the snapshot empty, and both restore calls
    // below must then leave the shape without levels.
    EXPECT_EQ(nullptr, snapshot.shape);
    EXPECT_EQ(0, snapshot.entries.count);
    snapshot.restore(nullptr);
    snapshot.restoreOnto(&s);
    EXPECT_EQ(0, s.highestLevel());
    s.levels.lowerDisplayLevel(true);
    EXPECT_EQ(0, s.displayLevel());
}
