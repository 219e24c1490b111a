/*
 * Checks how a Shape's stack of subdivision levels is built, cut back and searched. The tests make
 * a small cage, usually add levels through the subdivide helper, then ask for the children of base
 * faces, edges and vertices and compare them with the level meshes and maps. Level 0 is the cage
 * itself, so a shape with no subdivision still has a level count of 1. Several index look-ups take
 * no level and answer for the current display level, which adding and removing levels also moves.
 * The last test covers the records kept of the base faces.
 */
#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevels.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A regular polygon of n corners in the z = 0 plane, as one face.
void buildPolygon(InnerShape& mesh, int n)
{
    Face* f = new Face();
    for (int k = 0; k < n; k++) {
        // Corners start at (1, 0) and run counter-clockwise: with n = 4, k = 1 gives a quarter
        // turn, the point (0, 1) up to float rounding.
        float a = float(2.0 * M_PI * k / n);
        Vertex* v = addVertex(mesh, std::cos(a), std::sin(a), 0.0f);
        f->appendVertex(v);
    }
    mesh.faces.append(f);
    // No edge is made by hand here, yet the tests read the mesh's edges, so the topology has to be
    // finished once the face is in the list.
    mesh.finishTopology();
}

} // namespace

TEST(SubdivisionLevels, WithoutLevelsEveryBaseElementStandsForItself)
{
    for (int n : {3, 4, 8}) {
        Shape shape;
        buildPolygon(shape, n);
        SubdivisionLevels& levels = shape.levels;
        for (int i = 0; i < n; i++)
            EXPECT_EQ(shape.vertices.data[i], levels.vertexAtDisplayLevel(i));
        EXPECT_EQ(shape.vertices.data[1], levels.levelVertexOf(shape.vertices.data[1], 0));

        // Starting from -1 shows that a count of 0 was written by the call and not left over.
        int count = -1;
        levels.childEdges(shape.edges.data[0], 0, &count);
        EXPECT_EQ(0, count) << "level 0 has no edge map until a re-sort";

        Face* face = shape.faces.data[0];
        Face** children = levels.childFaces(face, 0, &count);
        ASSERT_EQ(1, count) << n;
        EXPECT_EQ(face, children[0]);
        children = levels.childFacesByIndex(0, 0, &count);
        ASSERT_EQ(1, count);
        EXPECT_EQ(face, children[0]);

        EXPECT_EQ(0, levels.firstChildFaceIndex(0));
        // With display level 0 an element's first child is itself, so the index comes back
        // unchanged; n - 1 is the polygon's last edge, for example 7 for the octagon.
        EXPECT_EQ(n - 1, levels.firstChildEdgeIndex(n - 1));
        // This figure is 2 to the power of the display level, here 1, and needs no edge map, which
        // is why it differs from the count of 0 that childEdges gave above.
        EXPECT_EQ(1, levels.displayChildEdgeCount());

        GrowArray<InnerShape*> meshes;
        // The cage stands in the list as its own level 0 mesh, so a walk over the result meets one
        // mesh even without subdivision.
        levels.collectLevelMeshes(meshes);
        ASSERT_EQ(1, meshes.count);
        EXPECT_EQ(&shape, meshes.data[0]);
    }
}

TEST(SubdivisionLevels, FailedLookUpsGiveNothingAtLevelZero)
{
    Shape shape;
    buildQuad(shape);
    InnerShape other;
    buildQuad(other);
    SubdivisionLevels& levels = shape.levels;
    int count = -1;

    // The quad's vertices have indices 0 to 3, so 4 and -1 are the nearest misses on either side.
    EXPECT_EQ(nullptr, levels.vertexAtDisplayLevel(4));
    EXPECT_EQ(nullptr, levels.vertexAtDisplayLevel(-1));
    EXPECT_EQ(nullptr, levels.levelVertexOf(shape.vertices.data[0], 1));
    EXPECT_EQ(nullptr, levels.levelVertexOf(shape.vertices.data[0], -1));
    // The other quad's face holds the same place in its own list, so a look-up going by position
    // alone would wrongly find a match.
    EXPECT_EQ(nullptr, levels.childFaces(other.faces.data[0], 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childFacesByIndex(1, 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childFaces(shape.faces.data[0], 1, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childEdgesByIndex(0, 0, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, levels.childEdgesByIndex(0, 3, &count));
    EXPECT_EQ(0, count);
    // The count is 0 at level 0 although childFacesByIndex(0, 0) yields one face: the rule of
    // sides x 4^(level-1) only starts at level 1. Don't size a level 0 run with it.
    EXPECT_EQ(0, levels.childFaceCount(0, 0));
    EXPECT_EQ(0, levels.childFaceCount(0, 1));
    EXPECT_EQ(0, levels.displayChildFaceCount(0));
    // Failure is -1 here because 0 is a valid index.
    EXPECT_EQ(-1, levels.firstChildFaceIndex(1));
    EXPECT_EQ(-1, levels.firstChildEdgeIndex(4));

    Shape empty;
    EXPECT_EQ(nullptr, empty.levels.levelVertexOf(shape.vertices.data[0], 0));
    EXPECT_EQ(nullptr, empty.levels.vertexAtDisplayLevel(0));
}

namespace {

void subdivide(Shape& shape, int times)
{
    // On a fresh shape each call adds a level and shows it, so afterwards the display level is
    // times and the level count is times + 1.
    for (int k = 0; k < times; k++)
        shape.levels.addLevel();
}

} // namespace

TEST(SubdivisionLevels, AddLevelBelowTheTopOnlyRaisesTheDisplayLevel)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 3);
    InnerShape* two = shape.levelMesh(2);
    // Setting the field only changes which level is shown; levels 2 and 3 stay in the stack, as
    // the count of 4 below confirms.
    shape.levels.displayLevel = 1;
    // The cage moved while level 2 was not shown: raising the display refreshes it.
    shape.vertices.data[0]->x = -1.0f;
    shape.refresh(true, true, -1);
    // A copy taken after the refresh, so the change seen below can only come from addLevel.
    const Point3D before(*two->vertices.data[0]);
    shape.levels.addLevel();
    EXPECT_EQ(4, shape.levels.levelCount());
    EXPECT_EQ(2, shape.displayLevel());
    EXPECT_EQ(two, shape.levelMesh(2));
    EXPECT_NE(before.x, two->vertices.data[0]->x);
    // Exact equality holds only if level 2 was computed again from the current positions of its
    // stencil's parents.
    EXPECT_EQ(InnerShape::stencilPosition(*two->vertices.data[0]).x, two->vertices.data[0]->x);
}

TEST(SubdivisionLevels, RemoveLevelsAboveReleasesAndSetsTheDisplayLevel)
{
    {
        Shape shape;
        buildCube(shape);
        subdivide(shape, 3);
        // Fetched before the cut, because level 3 can't be asked for afterwards.
        InnerShape* three = shape.levelMesh(3);
        shape.levels.displayLevel = 1;
        // An argument of -1 cuts at the display level: with level 1 shown, levels 2 and 3 go and
        // levels 0 and 1 remain.
        shape.levels.removeLevelsAbove(-1);
        EXPECT_EQ(2, shape.levels.levelCount());
        EXPECT_EQ(1, shape.displayLevel());
        if (recycledElementsDetectable()) {
            EXPECT_TRUE(elementIsRecycled(three));
        }
    }
    {
        Shape shape;
        buildCube(shape);
        subdivide(shape, 4);
        shape.levels.displayLevel = 1;
        // An explicit level overrides the display level and becomes it: levels 3 and 4 go, and the
        // display rises from 1 to 2.
        shape.levels.removeLevelsAbove(2);
        EXPECT_EQ(3, shape.levels.levelCount());
        EXPECT_EQ(2, shape.displayLevel());
        // Nothing above to release: only the display level moves, never past the top.
        shape.levels.removeLevelsAbove(7);
        EXPECT_EQ(3, shape.levels.levelCount());
        EXPECT_EQ(2, shape.displayLevel());
        shape.levels.reset();
        EXPECT_EQ(1, shape.levels.levelCount());
        EXPECT_EQ(0, shape.displayLevel());
        EXPECT_EQ(shape.levels.spareLevel, shape.levels.levels.data[0]);
    }
}

TEST(SubdivisionLevels, MapsLeadFromBaseElementsToTheirDescendants)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 3);
    for (Face* f : shape.faces) {
        const int i = f->index;
        const Face* two = shape.level(2)->faceMap.data[i].child;
        int count = 0;
        Face** atTwo = shape.levels.childFaces(f, 2, &count);
        ASSERT_EQ(16, count);
        EXPECT_EQ(two, atTwo[0]);
        // Level 3's entry is the first child of level 2's first child.
        const Face* three = shape.level(3)->faceMap.data[i].child;
        // Level 2 consists of quads, each split into four consecutive faces, so face j has
        // children 4j to 4j + 3. If the level 2 child has index 16, the level 3 one has index 64.
        EXPECT_EQ(shape.levelMesh(3)->faces.data[two->index * 4], three);
        EXPECT_EQ(64, shape.levels.childFaceCount(i, 3));
        Face** byIndex = shape.levels.childFacesByIndex(i, 3, &count);
        ASSERT_EQ(64, count);
        EXPECT_EQ(three, byIndex[0]);
        EXPECT_EQ(three->index, shape.levels.firstChildFaceIndex(i));
    }
    EXPECT_EQ(8, shape.levels.displayChildEdgeCount());
    for (Edge* e : shape.edges) {
        int count = 0;
        Edge** run = shape.levels.childEdgesByIndex(e->index, 3, &count);
        ASSERT_EQ(8, count);
        // Right after a full build, base edge i's children are 8i .. 8i + 7.
        EXPECT_EQ(shape.levelMesh(3)->edges.data + 8 * e->index, run);
        EXPECT_EQ(8 * e->index, shape.levels.firstChildEdgeIndex(e->index));
    }
    for (Vertex* v : shape.vertices) {
        Vertex* top = shape.levels.vertexAtDisplayLevel(v->index);
        EXPECT_EQ(top, shape.vertexAtLevel(v, 3));
        EXPECT_TRUE(top->flags2 & VertexIsVertexPoint);
        // Down the levels, each stands on the one below through its own-parent entry.
        for (int L = 3; L >= 1; L--) {
            // At L = 1 the vertex below is the base vertex itself, since level 0 maps each vertex
            // to itself.
            Vertex* at = shape.vertexAtLevel(v, L);
            ASSERT_TRUE(at->stencil().data[0].isOwnParent());
            EXPECT_EQ(shape.vertexAtLevel(v, L - 1), at->stencil().data[0].vertex());
        }
    }
    EXPECT_EQ(6, shape.levels.baseFaceRecords.count);
    EXPECT_EQ(shape.faces.data[5], shape.levels.baseFaceRecords.data[5].face);
    // The record holds a copy of the corners beside the face pointer, so a later change to the
    // face can be told by comparing the two.
    EXPECT_TRUE(shape.faces.data[5]->hasSameCorners(shape.levels.baseFaceRecords.data[5].copy));
}

TEST(SubdivisionLevels, FailedLookUpsAboveLevelZeroGiveNothing)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 2);
    InnerShape other;
    buildCube(other);
    int count = -1;
    EXPECT_EQ(nullptr, shape.levels.childFaces(other.faces.data[0], 1, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, shape.levels.childEdges(other.edges.data[0], 2, &count));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ(nullptr, shape.levels.childEdges(shape.edges.data[0], 3, &count));
    EXPECT_EQ(0, count);
    // A cube has faces 0 to 5, so both values lie just outside.
    for (int i : {-1, 6}) {
        count = -1;
        EXPECT_EQ(nullptr, shape.levels.childFacesByIndex(i, 2, &count));
        EXPECT_EQ(0, count);
        EXPECT_EQ(0, shape.levels.childFaceCount(i, 2));
        EXPECT_EQ(-1, shape.levels.firstChildFaceIndex(i));
    }
    count = -1;
    EXPECT_EQ(nullptr, shape.levels.childEdgesByIndex(12, 1, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-1, shape.levels.firstChildEdgeIndex(12));
    EXPECT_EQ(nullptr, shape.levels.levelVertexOf(other.vertices.data[0], 1));
    EXPECT_EQ(nullptr, shape.levels.levelVertexOf(shape.vertices.data[0], 3));
    EXPECT_EQ(nullptr, shape.levels.vertexAtDisplayLevel(8));
    // The same base vertex found after the base list was reordered: by search.
    shape.vertices.swap(0, 7);
    // The swap moves the vertex from place 0 to place 7 but leaves the map in its old order, so
    // entry 0 still belongs to it. Trusting the new place would return another vertex's child.
    EXPECT_EQ(shape.level(1)->vertexMap.data[0].child, shape.vertexAtLevel(shape.vertices.data[7], 1));
}

// A triangle, a quad and a pentagon side by side: at level L a face of n sides has
// n x 4^(L-1) children and an edge 2^L, and the counts add up to the level's lists.
TEST(SubdivisionLevels, ChildCountsFollowTheSideCountAndTheLevel)
{
    Shape shape;
    Vertex* v[8];
    const float xy[8][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0.5f}, {2, 1}, {1, 1}, {0, 1}, {-1, 0.5f}};
    for (int k = 0; k < 8; k++)
        v[k] = addVertex(shape, xy[k][0], xy[k][1], 0);
    addFace(shape, {v[7], v[0], v[6]});
    addFace(shape, {v[0], v[1], v[5], v[6]});
    addFace(shape, {v[1], v[2], v[3], v[4], v[5]});
    shape.finishTopology();
    shape.renumberElements();
    subdivide(shape, 3);
    for (int level = 1; level <= 3; level++) {
        SCOPED_TRACE(level);
        int faces = 0;
        for (int i = 0; i < shape.faces.count; i++) {
            const int sides = shape.faces.data[i]->corners.count;
            // The shift by 2 x (level - 1) multiplies by 4 for each level past the first: the
            // pentagon has 5, 20 and 80 children at levels 1, 2 and 3.
            EXPECT_EQ(sides << (2 * (level - 1)), shape.levels.childFaceCount(i, level));
            int count = 0;
            shape.levels.childFacesByIndex(i, level, &count);
            EXPECT_EQ(sides << (2 * (level - 1)), count);
            faces += count;
        }
        // Each level face descends from exactly one base face, so the runs add up to the whole
        // list: 12, 48 and 192.
        EXPECT_EQ(faces, shape.levelMesh(level)->faces.count);
        int edges = 0;
        for (int i = 0; i < shape.edges.count; i++) {
            int count = 0;
            shape.levels.childEdgesByIndex(i, level, &count);
            EXPECT_EQ(1 << level, count);
            edges += count;
        }
        // Only an upper bound, because edges created inside a face have no base edge. At level 1
        // the 10 base edges give 20 children, while the level has 12 more inside the faces.
        EXPECT_LE(edges, shape.levelMesh(level)->edges.count);
    }
    EXPECT_EQ(8, shape.levels.displayChildEdgeCount());
    EXPECT_MESH_VALID(shape);
}

// Every level built retakes the base-face records, into the room they already have: each
// record then describes the face now at its place, and records past the count hold nothing.
TEST(SubdivisionLevels, RetakenRecordsDescribeTheFacesNowInTheList)
{
    Shape shape;
    buildTwoCubes(shape);
    shape.levels.addLevel();
    shape.levels.addLevel();
    GrowArray<BaseFaceRecord>& records = shape.levels.baseFaceRecords;
    // Two levels were built but there are still 12 records, one per face, so retaking replaces
    // them and does not append.
    ASSERT_EQ(12, records.count);
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(shape.faces.data[i], records.data[i].face);
        EXPECT_TRUE(shape.faces.data[i]->hasSameCorners(records.data[i].copy));
    }

    // Fewer faces in another order (the first cube's, backwards), one with a fifth corner.
    std::vector<Face*> all(shape.faces.begin(), shape.faces.end());
    for (int i = 0; i < 6; i++)
        shape.faces.data[i] = all[size_t(5 - i)];
    shape.faces.count = 6;
    // Place 2 now holds the face first found at place 3. Its record there was made for four
    // corners and has to take a fifth.
    shape.faces.data[2]->appendVertex(shape.vertices.data[9]);
    shape.levels.retakeBaseFaceRecords();
    ASSERT_EQ(6, records.count);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(shape.faces.data[i], records.data[i].face) << i;
        EXPECT_TRUE(shape.faces.data[i]->hasSameCorners(records.data[i].copy)) << i;
        EXPECT_EQ(shape.faces.data[i]->corners.count, records.data[i].copy.corners.count) << i;
    }
    // Reads past the count on purpose, up to the allocated room, where records of the former faces
    // could still hold pointers.
    for (int i = 6; i < records.room(); i++) {
        EXPECT_EQ(nullptr, records.data[i].face) << i;
        EXPECT_EQ(0, records.data[i].copy.corners.count) << i;
    }

    // The list as it was, so that the shape lets go of every face.
    shape.faces.data[2]->corners.count--;
    // The extra corner has to be dropped before this loop, while place 2 still holds the face that
    // received it.
    for (int i = 0; i < 12; i++)
        shape.faces.data[i] = all[size_t(i)];
    shape.faces.count = 12;
}
