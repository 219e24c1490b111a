// Rebuilding the levels after an edit: the incremental update against the full rebuild
// over a table of edits and fixtures, the update's own cases, and the region stencils.
#include "Shapes/Shape.h"

#include "Shapes/LevelCreaseRefresh.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Mesh/SpinEdge.h"

#include "support/LevelComparison.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingEditFrame.h"
#include "support/RecordingStatusWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- Fixtures

void cubeFixture(Shape& s) { buildCube(s); }
void gridFixture(Shape& s)
{
    buildGrid(s, 4, 3);
    for (Vertex* v : s.vertices)
        v->z = 0.1f * v->x * v->y;
}
void cylinderFixture(Shape& s) { buildCylinderStrip(s, 6, 2); }
// A cube whose top face's four edges form a crease loop.
void creasedCubeFixture(Shape& s)
{
    buildCube(s);
    for (const FaceCorner& c : s.faces.data[1]->corners)
        c.edge->setCreased(true);
}

// Two cones tip to tip: a closed one (its cap is face 0, so that editing the cap puts the
// whole ring round the tip in the region without the tip itself) and an open fan of three
// triangles whose two open sides end at the tip.
void conesFixture(Shape& s)
{
    Vertex* tip = addVertex(s, 0.0f, 0.0f, 0.0f);
    Vertex* ring[4];
    for (int i = 0; i < 4; i++) {
        const float a = 1.5707964f * float(i) + 0.3f;
        ring[i] = addVertex(s, std::cos(a), std::sin(a), 1.0f + 0.1f * float(i));
    }
    addFace(s, {ring[3], ring[2], ring[1], ring[0]});
    for (int i = 0; i < 4; i++)
        addFace(s, {tip, ring[i], ring[(i + 1) % 4]});
    Vertex* fan[4];
    for (int i = 0; i < 4; i++) {
        const float a = 1.2f * float(i);
        fan[i] = addVertex(s, std::cos(a), std::sin(a), -1.0f - 0.1f * float(i));
    }
    for (int i = 0; i < 3; i++)
        addFace(s, {tip, fan[i + 1], fan[i]});
    s.rebuildEdges(false);
}
// A bowtie: faces 0 and 1 meet at one vertex only, where four open edges end; face 2
// lies beside face 1.
void bowtieFixture(Shape& s)
{
    Vertex* p = addVertex(s, 0.0f, 0.0f, 0.0f);
    Vertex* a1 = addVertex(s, -1.0f, 0.0f, 0.1f);
    Vertex* a2 = addVertex(s, -1.0f, -1.0f, 0.2f);
    Vertex* a3 = addVertex(s, 0.0f, -1.0f, 0.0f);
    Vertex* b1 = addVertex(s, 1.0f, 0.0f, -0.1f);
    Vertex* b2 = addVertex(s, 1.0f, 1.0f, 0.3f);
    Vertex* b3 = addVertex(s, 0.0f, 1.0f, 0.0f);
    Vertex* c1 = addVertex(s, 2.0f, 0.0f, 0.0f);
    Vertex* c2 = addVertex(s, 2.0f, 1.0f, 0.1f);
    addFace(s, {p, a1, a2, a3});
    addFace(s, {p, b1, b2, b3});
    addFace(s, {b1, c1, c2, b2});
    s.rebuildEdges(false);
}

struct Fixture {
    const char* name;
    std::function<void(Shape&)> build;
    bool creased;
};

const Fixture fixtures[] = {
    {"cube", cubeFixture, false},
    {"grid", gridFixture, false},
    {"cylinder", cylinderFixture, false},
    {"creased cube", creasedCubeFixture, true},
    {"two cones tip to tip", conesFixture, false},
    {"bowtie", bowtieFixture, false},
};

// ---- Edits, each made the same way on two copies; the mesh operations are called
// directly (a shape's wrappers would rebuild the levels themselves)

// Takes a face out of the lists (not recycled, as the topology edits do); edges and
// vertices left without faces go too.
void removeFace(Shape& s, int index)
{
    Face* f = s.faces.data[index];
    s.faces.removeAt(index);
    s.rebuildEdges(false);
    int k = 0;
    for (Edge* e : s.edges)
        if (e->faces.count > 0)
            s.edges.data[k++] = e;
    s.edges.count = k;
    s.rebuildVertexFaceLists();
    k = 0;
    for (Vertex* v : s.vertices)
        if (v->faces().count > 0)
            s.vertices.data[k++] = v;
    s.vertices.count = k;
    (void)f;
    s.renumberElements();
}

GrowArray<Vertex*> cornersOf(const Face* f)
{
    GrowArray<Vertex*> out;
    for (const FaceCorner& c : f->corners)
        out.append(c.vertex);
    return out;
}

bool moveVertex(Shape& s)
{
    Vertex* v = s.vertices.data[0];
    v->set(v->x + 0.1f, v->y + 0.2f, v->z - 0.15f);
    return true;
}

bool removeFirstFace(Shape& s)
{
    removeFace(s, 0);
    return true;
}

bool removeAndAddBack(Shape& s)
{
    GrowArray<Vertex*> corners = cornersOf(s.faces.data[0]);
    removeFace(s, 0);
    // A corner left without faces went with the face; it comes back with it.
    for (Vertex* v : corners)
        if (s.vertices.indexOf(v) < 0)
            s.vertices.append(v);
    s.InnerShape::appendPolygon(corners);
    s.renumberElements();
    return true;
}

// A new quad on the outside of the first open edge, through two new vertices.
bool addOutside(Shape& s)
{
    for (Edge* e : s.edges) {
        if (e->faces.count != 1)
            continue;
        const Face* f = e->faces.data[0];
        // The new face runs along e the other way round from f.
        Vertex* a = e->end1;
        Vertex* b = e->end2;
        for (int i = 0; i < f->corners.count; i++)
            if (f->corners.data[i].edge == e && f->corners.data[i].vertex != a)
                std::swap(a, b);
        Point3D centre;
        setToFaceCenter(centre, f);
        const Point3D out = (Point3D(a->x + b->x, a->y + b->y, a->z + b->z) * 0.5f - centre);
        Vertex* c = addVertex(s, b->x + out.x, b->y + out.y, b->z + out.z);
        Vertex* d = addVertex(s, a->x + out.x, a->y + out.y, a->z + out.z);
        GrowArray<Vertex*> corners;
        corners.append(b);
        corners.append(a);
        corners.append(d);
        corners.append(c);
        s.InnerShape::appendPolygon(corners);
        s.renumberElements();
        return true;
    }
    return false;
}

// Face index taken out and put back as two triangles over its first diagonal.
bool splitFaceIntoTriangles(Shape& s, int index)
{
    GrowArray<Vertex*> q = cornersOf(s.faces.data[index]);
    removeFace(s, index);
    for (Vertex* v : q)
        if (s.vertices.indexOf(v) < 0)
            s.vertices.append(v);
    GrowArray<Vertex*> t1, t2;
    t1.append(q.data[0]);
    t1.append(q.data[1]);
    t1.append(q.data[2]);
    t2.append(q.data[0]);
    t2.append(q.data[2]);
    t2.append(q.data[3]);
    s.InnerShape::appendPolygon(t1);
    s.InnerShape::appendPolygon(t2);
    s.renumberElements();
    return true;
}

bool splitIntoTriangles(Shape& s) { return splitFaceIntoTriangles(s, 0); }

// Face 0 lifted along its normal on four new side faces.
bool extrudeOneFace(Shape& s)
{
    Face* f = s.faces.data[0];
    const int n = f->corners.count;
    GrowArray<Vertex*> low = cornersOf(f);
    GrowArray<Vertex*> high;
    const Point3D lift(f->normal.x * 0.3f, f->normal.y * 0.3f, f->normal.z * 0.3f);
    for (Vertex* v : low)
        high.append(addVertex(s, v->x + lift.x, v->y + lift.y, v->z + lift.z));
    for (int i = 0; i < n; i++) {
        f->corners.data[i].vertex = high.data[i];
        f->corners.data[i].edge = nullptr;
    }
    for (int i = 0; i < n; i++) {
        Face* side = addFace(s, {low.data[i], low.data[(i + 1) % n], high.data[(i + 1) % n], high.data[i]});
        (void)side;
    }
    s.rebuildEdges(false);
    s.renumberElements();
    s.refresh(true, true, -1);
    return true;
}

bool reverseFirstFace(Shape& s)
{
    s.faces.data[0]->reverseWinding();
    return true;
}

// The shape operations, each ending with its own incremental update. New vertices are then
// moved off the ones they copy, so that the levels have some shape to compare.
void moveVerticesFrom(Shape& s, int first)
{
    for (int i = first; i < s.vertices.count; i++) {
        Vertex* v = s.vertices.data[i];
        v->set(v->x + 0.05f, v->y + 0.1f, v->z + 0.15f);
    }
}

bool bevelFirstInnerEdge(Shape& s)
{
    for (Edge* e : s.edges)
        if (e->faces.count == 2) {
            RecordingEditFrame frame;
            if (!s.bevelEdges(listOf({e}), &frame))
                return false;
            frame.setValue(0.1f);
            return true;
        }
    return false;
}

bool extrudeFirstFaceTogether(Shape& s)
{
    const int first = s.vertices.count;
    s.extrudeFacesTogether(listOf({s.faces.data[0]}));
    moveVerticesFrom(s, first);
    return true;
}

bool extrudeTwoFacesSeparately(Shape& s)
{
    const int first = s.vertices.count;
    s.extrudeFacesSeparately(listOf({s.faces.data[0], s.faces.data[1]}));
    moveVerticesFrom(s, first);
    return true;
}

bool extrudeFirstEdgeWithFaces(Shape& s, int faceCount)
{
    for (Edge* e : s.edges)
        if (e->faces.count == faceCount) {
            const int first = s.vertices.count;
            GrowArray<Edge*> made;
            s.extrudeEdges(listOf({e}), made);
            moveVerticesFrom(s, first);
            return made.count == 1;
        }
    return false;
}

bool extrudeFirstBorderEdge(Shape& s) { return extrudeFirstEdgeWithFaces(s, 1); }
// An inner edge: its extrusion is a fin, the edge then having three faces.
bool extrudeFirstInnerEdge(Shape& s) { return extrudeFirstEdgeWithFaces(s, 2); }

bool insetFirstFace(Shape& s)
{
    RecordingEditFrame frame;
    s.insetFaces(listOf({s.faces.data[0]}), &frame);
    frame.setValue(-0.1f);
    return true;
}

bool reverseTwoFacesThroughTheShape(Shape& s)
{
    s.reverseNormals(listOf({s.faces.data[0], s.faces.data[1]}));
    return true;
}

bool triangulateAFaceThroughTheShape(Shape& s)
{
    s.triangulateFaces(listOf({s.faces.data[0]}));
    return true;
}

Edge* firstInnerEdge(Shape& s)
{
    for (Edge* e : s.edges)
        if (e->faces.count == 2)
            return e;
    return nullptr;
}

// The mesh operations that end with the shape's level update and then a refresh of the
// whole mesh (which, right after the update, has only the cage left to do).
bool spinFirstInnerEdge(Shape& s)
{
    Edge* e = firstInnerEdge(s);
    return e && s.spinEdge(e, false);
}

// Two inner edges with no face in common, turned with one level update after both.
bool spinTwoInnerEdgesAtOnce(Shape& s)
{
    Edge* e = firstInnerEdge(s);
    if (!e)
        return false;
    for (Edge* other : s.edges) {
        if (other->faces.count != 2)
            continue;
        bool apart = true;
        for (const Face* f : other->faces)
            apart = apart && f != e->faces.data[0] && f != e->faces.data[1];
        if (apart)
            return spinEdges(s, listOf({e, other}), false) == 2;
    }
    return false;
}

bool splitLoopAcrossFirstInnerEdge(Shape& s)
{
    Edge* e = firstInnerEdge(s);
    if (!e)
        return false;
    const int before = s.faces.count;
    GrowArray<Edge*> made;
    s.splitLoop(listOf({e}), &made, 1);
    return s.faces.count > before;
}

// The first vertex that every one of its edges joins to two faces; null when none.
Vertex* firstInnerVertex(Shape& s)
{
    for (Vertex* v : s.vertices)
        v->mark = 0;
    for (const Edge* e : s.edges)
        if (e->faces.count != 2) {
            e->end1->mark = 1;
            e->end2->mark = 1;
        }
    for (const Face* f : s.faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == 0)
                return c.vertex;
    return nullptr;
}

// A new triangle hanging from one inner vertex through two new vertices: it meets the
// rest of the mesh at that corner only, with no shared edge.
bool hangTriangle(Shape& s, Vertex* v)
{
    Vertex* a = addVertex(s, v->x + 0.3f, v->y + 0.1f, v->z + 0.2f);
    Vertex* b = addVertex(s, v->x + 0.1f, v->y + 0.3f, v->z + 0.25f);
    GrowArray<Vertex*> corners;
    corners.append(v);
    corners.append(a);
    corners.append(b);
    s.appendPolygon(corners);
    s.renumberElements();
    return true;
}

bool hangTriangleFromCorner(Shape& s)
{
    Vertex* v = firstInnerVertex(s);
    return v && hangTriangle(s, v);
}

// The same, with a face at that corner reversed: the reversed face reaches the level's
// own vertex there through its shared edges, the triangle does not.
bool reverseFaceAndHangTriangle(Shape& s)
{
    Vertex* v = firstInnerVertex(s);
    if (!v)
        return false;
    for (Face* f : s.faces)
        if (f->vertexIndex(v) >= 0) {
            f->reverseWinding();
            break;
        }
    return hangTriangle(s, v);
}

struct Edit {
    const char* name;
    bool (*apply)(Shape&);
};

const Edit edits[] = {
    {"move a vertex", moveVertex},
    {"remove a face", removeFirstFace},
    {"remove a face and add it back", removeAndAddBack},
    {"add a face outside", addOutside},
    {"quad into two triangles", splitIntoTriangles},
    {"extrude one face", extrudeOneFace},
    {"reverse a face", reverseFirstFace},
    {"bevel an edge", bevelFirstInnerEdge},
    {"extrude a face as a region", extrudeFirstFaceTogether},
    {"extrude two faces separately", extrudeTwoFacesSeparately},
    {"extrude a border edge", extrudeFirstBorderEdge},
    {"extrude an inner edge into a fin", extrudeFirstInnerEdge},
    {"inset a face", insetFirstFace},
    {"reverse two faces (shape)", reverseTwoFacesThroughTheShape},
    {"triangulate a face (shape)", triangulateAFaceThroughTheShape},
    {"spin an edge (mesh)", spinFirstInnerEdge},
    {"spin two edges at once (mesh)", spinTwoInnerEdgesAtOnce},
    {"split a loop (mesh)", splitLoopAcrossFirstInnerEdge},
    {"hang a triangle from a corner", hangTriangleFromCorner},
    {"reverse a face and hang a triangle from its corner", reverseFaceAndHangTriangle},
};

// ---- Checks

int pow4(int e)
{
    int r = 1;
    while (e-- > 0)
        r *= 4;
    return r;
}

// Child runs, stencil sources and the checker at every level.
void expectLevelsSound(Shape& s, const std::string& what)
{
    for (int L = 1; L <= s.highestLevel(); L++) {
        InnerShape* mesh = s.levelMesh(L);
        EXPECT_EQ(std::string(), checkMeshInvariants(*mesh, 0, keyholeSpokesAbove(*s.levelMesh(L - 1))))
            << what << " level " << L;
        std::set<const Vertex*> below(s.levelMesh(L - 1)->vertices.begin(), s.levelMesh(L - 1)->vertices.end());
        std::set<const Vertex*> same(mesh->vertices.begin(), mesh->vertices.end());
        for (int i = 0; i < s.faces.count; i++) {
            int n = 0;
            Face** children = s.childFacesByIndex(i, L, &n);
            ASSERT_NE(children, nullptr) << what << " level " << L << " face " << i;
            EXPECT_EQ(n, s.faces.data[i]->corners.count * pow4(L - 1)) << what << " level " << L;
        }
        // Every edge with faces has its 2^L children in one run, end to end.
        for (int i = 0; i < s.edges.count; i++) {
            if (s.edges.data[i]->faces.count == 0)
                continue;
            int n = 0;
            Edge** children = s.levels.childEdgesByIndex(i, L, &n);
            ASSERT_NE(children, nullptr) << what << " level " << L << " edge " << i;
            ASSERT_EQ(n, 1 << L) << what << " level " << L << " edge " << i;
            for (int k = 0; k + 1 < n; k++) {
                const Edge* a = children[k];
                const Edge* b = children[k + 1];
                EXPECT_TRUE(a->end1 == b->end1 || a->end1 == b->end2 || a->end2 == b->end1 || a->end2 == b->end2)
                    << what << " level " << L << " edge " << i << ": its children are not one string";
            }
        }
        for (const Vertex* v : mesh->vertices)
            for (const StencilEntry& e : v->stencil()) {
                const bool fromBelow = below.count(e.vertex()) > 0;
                const bool facePointHere = e.isNested() && same.count(e.vertex()) > 0;
                EXPECT_TRUE(fromBelow || facePointHere) << what << " level " << L << " stencil names a stranger";
            }
    }
}

void expectSameLevels(Shape& a, Shape& b, const std::string& what, bool positions)
{
    ASSERT_EQ(a.highestLevel(), b.highestLevel()) << what;
    ASSERT_EQ(a.faces.count, b.faces.count) << what;
    for (int L = 1; L <= a.highestLevel(); L++) {
        InnerShape* ma = a.levelMesh(L);
        InnerShape* mb = b.levelMesh(L);
        EXPECT_EQ(ma->vertices.count, mb->vertices.count) << what << " level " << L;
        EXPECT_EQ(ma->edges.count, mb->edges.count) << what << " level " << L;
        EXPECT_EQ(ma->faces.count, mb->faces.count) << what << " level " << L;
    }
    if (positions)
        expectSameChildCorners(a, b, what, false);
}

void subdivideTo(Shape& s, int levels)
{
    s.renumberElements();
    s.refresh(true, true, -1);
    for (int L = 0; L < levels; L++)
        s.subdivide();
}

// The fixture built twice to `levels` and the edit applied to both; false, with both given
// back, where the edit does not apply (it must apply to both alike).
bool editedTwins(const Fixture& fixture, const Edit& edit, int levels, const std::string& what, Shape*& a, Shape*& b)
{
    a = new Shape;
    b = new Shape;
    fixture.build(*a);
    fixture.build(*b);
    subdivideTo(*a, levels);
    subdivideTo(*b, levels);
    const bool applied = edit.apply(*a);
    const bool appliedToTwin = edit.apply(*b);
    EXPECT_EQ(applied, appliedToTwin) << what;
    if (applied && appliedToTwin)
        return true;
    a->recycle();
    b->recycle();
    return false;
}

} // namespace

TEST(LevelRebuild, UpdateMatchesFullRebuildOverEditsAndFixtures)
{
    for (const Fixture& fixture : fixtures)
        for (const Edit& edit : edits)
            for (int levels = 1; levels <= 3; levels++) {
                const std::string what = std::string(fixture.name) + ", " + edit.name + ", " + std::to_string(levels) + " levels";
                Shape* a = nullptr;
                Shape* b = nullptr;
                if (!editedTwins(fixture, edit, levels, what, a, b))
                    continue;
                ASSERT_EQ(std::string(), checkMeshInvariants(*a)) << what;
                a->rebuildLevels();
                b->levels.rebuildAll();
                EXPECT_MESH_VALID(*a);
                expectLevelsSound(*a, what);
                expectSameLevels(*a, *b, what, !fixture.creased);
                // The update's region refresh is all the level normals need: the rest of
                // every level kept its positions.
                if (!fixture.creased) {
                    b->refresh(true, false, -1);
                    expectSameChildCorners(*a, *b, what + ", normals", true);
                }
                EXPECT_TRUE(a->levels.levelsDirty) << what;
                a->rebuildLevelsIfDirty();
                EXPECT_FALSE(a->levels.levelsDirty) << what;
                expectSameLevels(*a, *b, what + " after the full rebuild", true);
                a->recycle();
                b->recycle();
            }
}

// Creasing right after an edit keeps the levels the update left and makes only the stencils
// along the edges again: the same levels as a full rebuild of the creased mesh. Where the
// update's region held a creased edge (whose stencils it made with the smooth rules), the
// levels are rebuilt instead.
namespace {

struct CreaseChange {
    const char* name;
    // Flips the crease bits of some edges; returns them.
    GrowArray<Edge*> (*apply)(Shape& s);
};

GrowArray<Edge*> flipEdges(const Face* f, int count)
{
    GrowArray<Edge*> out;
    for (int k = 0; k < count && k < f->corners.count; k++) {
        Edge* e = f->corners.data[k].edge;
        e->setCreased(!e->isCreased());
        out.append(e);
    }
    return out;
}

const CreaseChange creaseChanges[] = {
    {"one edge of the first face", [](Shape& s) { return flipEdges(s.faces.data[0], 1); }},
    {"the last face's loop", [](Shape& s) { return flipEdges(s.faces.last(), 4); }},
};

} // namespace

TEST(LevelRebuild, CreasingAfterAnEditMatchesTheFullRebuild)
{
    for (const Fixture& fixture : fixtures)
        for (const Edit& edit : edits)
            for (const CreaseChange& change : creaseChanges)
                for (int levels = 1; levels <= 3; levels++) {
                    const std::string what = std::string(fixture.name) + ", " + edit.name + ", then " + change.name +
                                             ", " + std::to_string(levels) + " levels";
                    Shape* a = nullptr;
                    Shape* b = nullptr;
                    if (!editedTwins(fixture, edit, levels, what, a, b))
                        continue;
                    a->rebuildLevels();
                    const Face* firstChild = a->levelMesh(levels)->faces.data[0];
                    const bool keepable = !fixture.creased && !a->hasFacelessEdge();
                    refreshCreasedEdges(*a, change.apply(*a));
                    change.apply(*b);
                    b->levels.rebuildAll();
                    b->refresh(true, true, -1);
                    EXPECT_MESH_VALID(*a);
                    if (keepable) {
                        EXPECT_EQ(a->levelMesh(levels)->faces.data[0], firstChild) << what << ": the levels were kept";
                    }
                    expectLevelsSound(*a, what);
                    expectSameLevels(*a, *b, what, true);
                    expectSameChildCorners(*a, *b, what + ", normals", true);
                    a->recycle();
                    b->recycle();
                }
}

TEST(LevelRebuild, MovingOnlyChangesNoTopology)
{
    Shape* s = new Shape;
    buildCube(*s);
    subdivideTo(*s, 2);
    const int facesAt2 = s->levelMesh(2)->faces.count;
    Face* const* levelFaces = s->levelMesh(2)->faces.data;
    std::vector<Face*> before(levelFaces, levelFaces + facesAt2);
    s->vertices.data[3]->x += 0.2f;
    s->rebuildLevels();
    EXPECT_TRUE(s->levels.levelsDirty);
    EXPECT_EQ(s->levels.baseFaceRecords.count, 6);
    ASSERT_EQ(s->levelMesh(2)->faces.count, facesAt2);
    for (int i = 0; i < facesAt2; i++)
        EXPECT_EQ(s->levelMesh(2)->faces.data[i], before[size_t(i)]) << "no face was rebuilt";
    s->recycle();
}

// Points moved with or without a change of faces: the update refreshes only what they reach
// at every level, which must be all that a full rebuild moves. A 10 x 10 grid, so that the
// reach of one point is a small part of it.
namespace {

struct MoveCase {
    const char* name;
    bool (*apply)(Shape& s);
};

Vertex* gridPoint(Shape& s, int column, int row) { return s.vertices.data[row * 11 + column]; }

void nudge(Vertex* v) { v->set(v->x + 0.13f, v->y - 0.07f, v->z + 0.21f); }

const MoveCase moveCases[] = {
    {"an inner point", [](Shape& s) { nudge(gridPoint(s, 5, 5)); return true; }},
    {"a border point", [](Shape& s) { nudge(gridPoint(s, 0, 4)); return true; }},
    {"two points far apart", [](Shape& s) { nudge(gridPoint(s, 2, 2)); nudge(gridPoint(s, 8, 7)); return true; }},
    {"a point, and a face far from it reversed",
     [](Shape& s) {
         nudge(gridPoint(s, 2, 2));
         s.faces.data[88]->reverseWinding();
         return true;
     }},
    {"a corner of a reversed face",
     [](Shape& s) {
         s.faces.data[44]->reverseWinding();
         nudge(s.faces.data[44]->corners.data[1].vertex);
         return true;
     }},
    {"a point, and a face removed beside it",
     [](Shape& s) {
         nudge(gridPoint(s, 3, 6));
         removeFace(s, 6 * 10 + 4);
         return true;
     }},
};

} // namespace

TEST(LevelRebuild, MovedPointsRefreshWhatTheyReach)
{
    for (const MoveCase& c : moveCases)
        for (int levels = 1; levels <= 3; levels++) {
            const std::string what = std::string(c.name) + ", " + std::to_string(levels) + " levels";
            Shape* a = new Shape;
            Shape* b = new Shape;
            for (Shape* s : {a, b}) {
                buildGrid(*s, 10, 10);
                for (Vertex* v : s->vertices)
                    v->z = 0.02f * v->x * v->y;
                subdivideTo(*s, levels);
            }
            ASSERT_TRUE(c.apply(*a)) << what;
            ASSERT_TRUE(c.apply(*b)) << what;
            a->rebuildLevels();
            b->levels.rebuildAll();
            b->refresh(true, false, -1);
            EXPECT_MESH_VALID(*a);
            expectLevelsSound(*a, what);
            expectSameLevels(*a, *b, what, true);
            expectSameChildCorners(*a, *b, what + ", normals", true);
            a->recycle();
            b->recycle();
        }
}

// Whoever holds level vertices (the move frame of a displaced object holds them all) gathers
// them again when the stack's mesh stamp moves: an update that takes level elements out of
// the lists (they go back to their pools) moves it; a move alone, which keeps every level
// element, does not.
TEST(LevelRebuild, AnUpdateThatTakesLevelElementsOutMovesTheMeshStamp)
{
    struct Case {
        const char* name;
        void (*edit)(Shape& s);
        bool takesOut;
    };
    const Case cases[] = {
        {"a point moved",
         [](Shape& s) {
             s.vertices.data[3]->x += 0.2f;
             s.rebuildLevels();
         },
         false},
        {"a face removed",
         [](Shape& s) {
             removeFace(s, 2);
             s.rebuildLevels();
         },
         true},
        {"a face triangulated",
         [](Shape& s) {
             GrowArray<Face*> one;
             one.append(s.faces.data[1]);
             s.triangulateFaces(one);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* s = new Shape;
        buildCube(*s);
        subdivideTo(*s, 2);
        const unsigned before = s->levels.meshStamp;
        c.edit(*s);
        EXPECT_MESH_VALID(*s);
        EXPECT_EQ(s->levels.meshStamp != before, c.takesOut);
        s->recycle();
    }
}

TEST(LevelRebuild, DeletedFaceLosesItsDescendantsAndOpensAHole)
{
    Shape* s = new Shape;
    buildCube(*s);
    subdivideTo(*s, 2);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 24);
    EXPECT_EQ(s->levelMesh(2)->faces.count, 96);
    removeFace(*s, 0);
    s->rebuildLevels();
    EXPECT_EQ(s->levelMesh(1)->faces.count, 20);
    EXPECT_EQ(s->levelMesh(2)->faces.count, 80);
    for (int L = 1; L <= 2; L++) {
        InnerShape* mesh = s->levelMesh(L);
        EXPECT_MESH_VALID(*mesh);
        int open = 0;
        for (const Edge* e : mesh->edges) {
            EXPECT_EQ(e->isBoundary(), e->faces.count < 2);
            open += e->faces.count < 2;
        }
        EXPECT_EQ(open, 4 << L) << "the hole's four edges, each in 2^L pieces";
    }
    s->recycle();
}

// Removing a face inside a grid leaves its places at every level to the children that end
// the lists: the other level faces and edges keep their numbers, but for the few moved into
// those places (one face's children, and no more edges than it held).
// An edit that removes a face, or gives one back with another corner count, renumbers at
// each level no more level elements than the face had children there: the places it left
// are filled from the end of the lists, never closed up by shifting everything after them.
namespace {

struct PlaceEdit {
    const char* name;
    void (*edit)(Shape& s, int face);
};

const PlaceEdit placeEdits[] = {
    {"a face removed", [](Shape& s, int face) { removeFace(s, face); }},
    {"a quad split into two triangles",
     [](Shape& s, int face) {
         Face* f = s.faces.data[face];
         GrowArray<Vertex*> chain;
         chain.append(f->corners[0].vertex);
         chain.append(f->corners[2].vertex);
         s.InnerShape::splitFaceAtPoints(chain, f);
     }},
};

} // namespace

TEST(LevelRebuild, RemovingOrReshapingAFaceRenumbersOnlyWhatFillsItsPlaces)
{
    for (const PlaceEdit& c : placeEdits) {
        Shape* a = new Shape;
        Shape* b = new Shape;
        for (Shape* s : {a, b}) {
            buildGrid(*s, 8, 8);
            subdivideTo(*s, 2);
        }
        std::vector<std::pair<Face*, int>> faceNumbers[3];
        std::vector<std::pair<Edge*, int>> edgeNumbers[3];
        for (int L = 1; L <= 2; L++) {
            for (Face* f : a->levelMesh(L)->faces)
                faceNumbers[L].emplace_back(f, f->index);
            for (Edge* e : a->levelMesh(L)->edges)
                edgeNumbers[L].emplace_back(e, e->index);
        }
        const int inner = 3 * 8 + 4;
        c.edit(*a, inner);
        c.edit(*b, inner);
        a->rebuildLevels();
        b->levels.rebuildAll();
        EXPECT_MESH_VALID(*a);
        expectLevelsSound(*a, c.name);
        expectSameLevels(*a, *b, c.name, true);
        for (int L = 1; L <= 2; L++) {
            InnerShape* mesh = a->levelMesh(L);
            // Elements the update removed went back to their pools: only those still listed are read.
            auto renumbered = [](const auto& numbers, const auto& list) {
                std::set<const void*> listed(list.begin(), list.end());
                int n = 0;
                for (const auto& [element, was] : numbers)
                    if (listed.count(element) && element->index != was)
                        n++;
                return n;
            };
            const int children = 1 << (2 * L);
            EXPECT_LE(renumbered(faceNumbers[L], mesh->faces), children) << c.name << ", level " << L;
            EXPECT_LE(renumbered(edgeNumbers[L], mesh->edges), 4 * children) << c.name << ", level " << L;
        }
        a->recycle();
        b->recycle();
    }
}

// Edges without faces keep strings of level edges: the update makes them for new ones and
// takes them away with their edges, leaving the levels as a full rebuild counts them.
namespace {

struct WireEdit {
    const char* name;
    // Adds wire edges to a 3 x 3 grid; returns the vertices it added.
    GrowArray<Vertex*> (*add)(Shape& s);
};

GrowArray<Vertex*> acrossTheGrid(Shape& s)
{
    addEdge(s, s.vertices.data[0], s.vertices.data[15]);
    return GrowArray<Vertex*>();
}

GrowArray<Vertex*> hangingFromACorner(Shape& s)
{
    GrowArray<Vertex*> made;
    made.append(addVertex(s, -1.0f, -1.0f, 0.5f));
    addEdge(s, s.vertices.data[0], made.data[0]);
    return made;
}

GrowArray<Vertex*> chainOfTwo(Shape& s)
{
    GrowArray<Vertex*> made;
    made.append(addVertex(s, -1.0f, 0.0f, 0.5f));
    made.append(addVertex(s, -2.0f, 0.5f, 0.8f));
    addEdge(s, s.vertices.data[4], made.data[0]);
    addEdge(s, made.data[0], made.data[1]);
    return made;
}

GrowArray<Vertex*> apart(Shape& s)
{
    GrowArray<Vertex*> made;
    made.append(addVertex(s, 5.0f, 5.0f, 0.0f));
    made.append(addVertex(s, 6.0f, 5.0f, 1.0f));
    addEdge(s, made.data[0], made.data[1]);
    return made;
}

const WireEdit wireEdits[] = {
    {"across the grid", acrossTheGrid},
    {"hanging from a corner", hangingFromACorner},
    {"a chain of two", chainOfTwo},
    {"apart from the faces", apart},
};

// The wire edges (and the vertices made for them) taken out of the base again.
void removeWires(Shape& s, const GrowArray<Vertex*>& made)
{
    GrowArray<Edge*> wires;
    for (Edge* e : s.edges)
        if (e->faces.count == 0)
            wires.append(e);
    for (Edge* e : wires) {
        s.edges.remove(e);
        e->recycle();
    }
    for (Vertex* v : made) {
        s.vertices.remove(v);
        v->recycle();
    }
    s.renumberElements();
}

} // namespace

// An update puts the children of faces it changed at the end of a level list when they
// find no place, and moves the last runs into the places it fills: the next update must
// still know the runs the lists end with, though they belong to faces anywhere in the mesh.
// A point put into an inner edge of a 20 x 20 grid and taken out again, then a point put
// into another edge far from it: the third update fills the places of the two faces it
// changes with runs from the end.
TEST(LevelRebuild, AnEditAfterAnotherFillsItsPlacesFromTheRunsTheListsEndWith)
{
    auto innerEdgeOf = [](Shape& s, int face) -> Edge* {
        for (const FaceCorner& c : s.faces.data[face]->corners)
            if (c.edge->faces.count == 2)
                return c.edge;
        return nullptr;
    };
    auto putPointInto = [](Shape& s, Edge* e) {
        Vertex* v = addVertex(s, 0.5f * (e->end1->x + e->end2->x), 0.5f * (e->end1->y + e->end2->y), 0.3f);
        GrowArray<Vertex*> points;
        points.append(v);
        s.InnerShape::splitEdgeAtPoints(e, points);
        s.renumberElements();
        return v;
    };
    Shape* a = new Shape;
    Shape* b = new Shape;
    for (Shape* s : {a, b}) {
        buildGrid(*s, 20, 20);
        subdivideTo(*s, 2);
        Vertex* v = putPointInto(*s, innerEdgeOf(*s, 2 * 20 + 2));
        s->rebuildLevels();
        s->InnerShape::dissolveVertices(listOf({v}));
        s->renumberElements();
        s->rebuildLevels();
    }
    ASSERT_EQ(a->faces.count, 400);
    std::vector<std::pair<Face*, int>> faceNumbers[3];
    for (int L = 1; L <= 2; L++)
        for (Face* f : a->levelMesh(L)->faces)
            faceNumbers[L].emplace_back(f, f->index);
    putPointInto(*a, innerEdgeOf(*a, 15 * 20 + 15));
    putPointInto(*b, innerEdgeOf(*b, 15 * 20 + 15));
    a->rebuildLevels();
    b->levels.rebuildAll();
    EXPECT_MESH_VALID(*a);
    expectLevelsSound(*a, "third edit");
    expectSameLevels(*a, *b, "third edit", true);
    for (int L = 1; L <= 2; L++) {
        std::set<const void*> listed(a->levelMesh(L)->faces.begin(), a->levelMesh(L)->faces.end());
        int renumbered = 0;
        for (const auto& [face, was] : faceNumbers[L])
            if (listed.count(face) && face->index != was)
                renumbered++;
        // The runs of two faces moved into the two faces' places.
        EXPECT_LE(renumbered, 2 * (1 << (2 * L))) << "level " << L;
    }
    a->recycle();
    b->recycle();
}

TEST(LevelRebuild, EdgesWithoutFacesKeepStringsInTheLevels)
{
    for (const WireEdit& edit : wireEdits)
        for (int levels = 1; levels <= 3; levels++) {
            const std::string what = std::string(edit.name) + ", " + std::to_string(levels) + " levels";
            Shape* a = new Shape;
            Shape* b = new Shape;
            Shape* c = new Shape;
            buildGrid(*a, 3, 3);
            buildGrid(*b, 3, 3);
            buildGrid(*c, 3, 3);
            subdivideTo(*a, levels);
            subdivideTo(*b, levels);
            subdivideTo(*c, levels);
            const GrowArray<Vertex*> made = edit.add(*a);
            edit.add(*b);
            a->renumberElements();
            b->renumberElements();
            const Face* kept = a->levelMesh(levels)->faces.data[0];
            a->rebuildLevels();
            b->levels.rebuildAll();
            EXPECT_TRUE(a->levels.levelsDirty) << what << ": no full rebuild";
            EXPECT_EQ(a->levelMesh(levels)->faces.data[0], kept) << what;
            expectLevelsSound(*a, what);
            expectSameLevels(*a, *b, what, false);
            for (int L = 1; L <= levels; L++) {
                int n = 0;
                for (Edge* e : a->edges)
                    if (e->faces.count == 0) {
                        Edge** run = a->childEdges(e, L, &n);
                        ASSERT_EQ(n, 1 << L) << what;
                        for (int k = 0; k < n; k++)
                            EXPECT_TRUE(run[k]->faces.count == 0 && run[k]->isBoundary()) << what;
                    }
            }

            // And out again: the strings go with them.
            removeWires(*a, made);
            a->rebuildLevels();
            expectLevelsSound(*a, what + ", removed");
            expectSameLevels(*a, *c, what + ", removed", false);
            a->recycle();
            b->recycle();
            c->recycle();
        }
}

// A string's end without faces takes its rule from the edges without faces it has: when
// an edge there goes (Merge collapses one, Delete takes one out) or comes, and the strings
// of the others stay, their end points take the rule of what is there now (naming none of a
// gone string's points, which went back to their pools), and the points standing on them
// at the levels above follow.
namespace {

// Wires on a 3 x 3 grid (whose points are 0 - 15; the wires' own are 16 on), built before
// the levels and changed after them.
struct WireChange {
    const char* name;
    void (*before)(Shape& s);
    void (*after)(Shape& s);
};

Edge* edgeBetween(Shape& s, int i, int j)
{
    for (Edge* e : s.edges)
        if ((e->end1 == s.vertices.data[i] && e->end2 == s.vertices.data[j]) ||
            (e->end1 == s.vertices.data[j] && e->end2 == s.vertices.data[i]))
            return e;
    return nullptr;
}

// Takes the edge i - j out of the base, and point `gone` after it when given.
void takeOut(Shape& s, int i, int j, int gone = -1)
{
    Edge* e = edgeBetween(s, i, j);
    Vertex* v = gone >= 0 ? s.vertices.data[gone] : nullptr;
    s.edges.remove(e);
    e->recycle();
    if (v) {
        s.vertices.remove(v);
        v->recycle();
    }
}

// A chain of two from a border point (4 - 16 - 17).
void chainFromTheBorder(Shape& s)
{
    addEdge(s, s.vertices.data[4], addVertex(s, -1.0f, 0.0f, 0.5f));
    addEdge(s, s.vertices.data[16], addVertex(s, -2.0f, 0.5f, 0.8f));
}

// Three wires at a free point 16 (to 17, 18, 19).
void freeStar(Shape& s)
{
    Vertex* hub = addVertex(s, 5.0f, 5.0f, 0.0f);
    addEdge(s, hub, addVertex(s, 6.0f, 5.0f, 1.0f));
    addEdge(s, hub, addVertex(s, 4.0f, 6.0f, -1.0f));
    addEdge(s, hub, addVertex(s, 5.0f, 3.0f, 0.5f));
}

// A free chain of two (16 - 17 - 18).
void freeChain(Shape& s)
{
    Vertex* a = addVertex(s, 5.0f, 5.0f, 0.0f);
    Vertex* b = addVertex(s, 6.0f, 5.5f, 1.0f);
    addEdge(s, a, b);
    addEdge(s, b, addVertex(s, 7.0f, 5.0f, 0.0f));
}

// A free edge (16 - 17).
void freeEdge(Shape& s) { addEdge(s, addVertex(s, 5.0f, 5.0f, 0.0f), addVertex(s, 6.0f, 5.5f, 1.0f)); }

const WireChange wireChanges[] = {
    // The middle point is left with one wire.
    {"the outer edge of a chain goes", chainFromTheBorder, [](Shape& s) { takeOut(s, 16, 17, 17); }},
    // The hub is left with two, and follows its neighbours.
    {"one edge of three at a free point goes", freeStar, [](Shape& s) { takeOut(s, 16, 19, 19); }},
    // Every point stays, on no edge.
    {"both edges of a free chain go", freeChain,
     [](Shape& s) {
         takeOut(s, 16, 17);
         takeOut(s, 17, 18);
     }},
    // The end 17 goes from one wire to two.
    {"an edge comes at the end of a free edge", freeEdge,
     [](Shape& s) { addEdge(s, s.vertices.data[17], addVertex(s, 7.0f, 4.0f, 0.0f)); }},
};

// Every level's points, sorted: the update and the full build list them in other orders.
std::vector<std::array<float, 3>> sortedLevelPoints(Shape& s, int level)
{
    std::vector<std::array<float, 3>> points;
    for (const Vertex* v : s.levelMesh(level)->vertices)
        points.push_back({v->x, v->y, v->z});
    std::sort(points.begin(), points.end());
    return points;
}

} // namespace

TEST(LevelRebuild, AStringsEndTakesTheRuleOfTheWiresThereNow)
{
    for (const WireChange& change : wireChanges)
        for (int levels = 1; levels <= 3; levels++) {
            const std::string what = std::string(change.name) + ", " + std::to_string(levels) + " levels";
            Shape* a = new Shape;
            Shape* b = new Shape;
            for (Shape* s : {a, b}) {
                buildGrid(*s, 3, 3);
                change.before(*s);
                subdivideTo(*s, levels);
                change.after(*s);
                s->renumberElements();
            }
            a->rebuildLevels();
            b->levels.rebuildAll();
            expectLevelsSound(*a, what);
            expectSameLevels(*a, *b, what, true);
            for (int L = 1; L <= levels; L++) {
                const std::vector<std::array<float, 3>> pa = sortedLevelPoints(*a, L), pb = sortedLevelPoints(*b, L);
                ASSERT_EQ(pa.size(), pb.size()) << what;
                for (size_t i = 0; i < pa.size(); i++)
                    for (int k = 0; k < 3; k++)
                        EXPECT_NEAR(pa[i][k], pb[i][k], 1e-5f) << what << " level " << L << " point " << i;
            }
            a->recycle();
            b->recycle();
        }
}

// A vertex on no edge has a vertex point at every level that no face or string holds
// (Combine brings one in from another object, and its undo takes it out again). Taken out
// of the base, it must take its points out of the levels: their stencils name it.
TEST(LevelRebuild, APointOnNoEdgeTakenOutTakesItsLevelPointsAlong)
{
    for (int levels = 1; levels <= 3; levels++) {
        const std::string what = std::to_string(levels) + " levels";
        Shape* a = new Shape;
        Shape* plain = new Shape;
        buildGrid(*a, 3, 3);
        buildGrid(*plain, 3, 3);
        Vertex* alone = addVertex(*a, 5.0f, 5.0f, 0.5f);
        subdivideTo(*a, levels);
        subdivideTo(*plain, levels);
        ASSERT_EQ(a->levelMesh(1)->vertices.count, plain->levelMesh(1)->vertices.count + 1) << what;
        a->vertices.remove(alone);
        a->renumberElements();
        a->rebuildLevels();
        alone->recycle();
        EXPECT_MESH_VALID(*a);
        expectLevelsSound(*a, what);
        expectSameLevels(*a, *plain, what, true);
        a->recycle();
        plain->recycle();
    }
}

// The other way round: a point on no edge added to a subdivided cage gets its level points,
// as a cage built with it has.
TEST(LevelRebuild, APointOnNoEdgeAddedGetsItsLevelPoints)
{
    for (int levels = 1; levels <= 3; levels++) {
        const std::string what = std::to_string(levels) + " levels";
        Shape* a = new Shape;
        Shape* withPoint = new Shape;
        buildGrid(*a, 3, 3);
        buildGrid(*withPoint, 3, 3);
        addVertex(*withPoint, 5.0f, 5.0f, 0.5f);
        subdivideTo(*a, levels);
        subdivideTo(*withPoint, levels);
        addVertex(*a, 5.0f, 5.0f, 0.5f);
        a->renumberElements();
        a->rebuildLevels();
        EXPECT_MESH_VALID(*a);
        expectLevelsSound(*a, what);
        expectSameLevels(*a, *withPoint, what, true);
        a->recycle();
        withPoint->recycle();
    }
}

TEST(LevelRebuild, DisplacementOnlyOnLevelThreeKeepsThreeShown)
{
    Shape* s = new Shape;
    buildCube(*s);
    subdivideTo(*s, 4);
    Vertex* v = s->levelMesh(3)->vertices.data[0];
    v->ensureDisplacement().set(0.0f, 0.1f, 0.0f);
    // Shown at level 1 without carrying the displacement down.
    s->levels.displayLevel = 1;
    moveVertex(*s);
    s->rebuildLevels();
    EXPECT_EQ(s->highestLevel(), 3) << "level 4 is released";
    EXPECT_EQ(s->displayLevel(), 3);
    s->recycle();
}

TEST(LevelRebuild, FullRebuildKeepsDisplayLevelAndDisplacement)
{
    Shape* s = new Shape;
    buildCube(*s);
    subdivideTo(*s, 3);
    int n = 0;
    Face** children = s->childFacesByIndex(2, 3, &n);
    ASSERT_GT(n, 0);
    Vertex* v = children[0]->corners.data[0].vertex;
    v->ensureDisplacement().set(0.0f, 0.0f, 0.25f);
    s->levels.displayLevel = 2;
    s->levels.rebuildAll();
    EXPECT_EQ(s->highestLevel(), 3);
    EXPECT_EQ(s->displayLevel(), 2);
    EXPECT_FALSE(s->levels.levelsDirty);
    children = s->childFacesByIndex(2, 3, &n);
    ASSERT_GT(n, 0);
    const FloatTriple* d = children[0]->corners.data[0].vertex->displacement;
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->z, 0.25f);
    s->recycle();
}

TEST(LevelRebuild, RemovingDegenerateFacesLeavesConsistentLevels)
{
    Shape* s = new Shape;
    buildGrid(*s, 3, 3);
    // A two-cornered face beside the grid.
    Face* sliver = addFace(*s, {s->vertices.data[0], s->vertices.data[1]});
    (void)sliver;
    s->rebuildEdges(false);
    subdivideTo(*s, 2);
    GrowArray<Face*> out;
    s->removeDegenerateFaces(out);
    s->renumberElements();
    s->rebuildLevels();
    expectLevelsSound(*s, "degenerate faces removed");
    Shape* fresh = new Shape;
    buildGrid(*fresh, 3, 3);
    subdivideTo(*fresh, 2);
    expectSameLevels(*s, *fresh, "degenerate faces removed", true);
    s->recycle();
    fresh->recycle();
}

// The full rebuild asks the face budget before each level: an edit that grew the cage past
// what the old level count allows keeps the levels that fit and says so.
class LevelBudget : public RecordingStatusTest {
protected:
    void TearDown() override
    {
        Shape::levelFaceLimit = 0;
        RecordingStatusTest::TearDown();
    }
};

TEST_F(LevelBudget, FullRebuildDropsTheLevelsThatNoLongerFit)
{
    Shape* s = new Shape;
    buildCube(*s);
    Shape::levelFaceLimit = 100;
    subdivideTo(*s, 2);
    ASSERT_EQ(s->highestLevel(), 2) << "96 faces at level 2";
    ASSERT_TRUE(extrudeOneFace(*s));
    s->levels.rebuildAll();
    EXPECT_EQ(s->highestLevel(), 1) << "level 2 would have 160 faces";
    EXPECT_EQ(s->displayLevel(), 1);
    EXPECT_EQ(s->levelMesh(1)->faces.count, 40);
    EXPECT_FALSE(s->levels.levelsDirty);
    expectLevelsSound(*s, "after the budget cut");
    EXPECT_EQ(window.lastMessage(), "Subdivision levels above level 1 no longer fit in memory and were dropped");

    // Within the budget nothing is dropped and nothing is said.
    window.messages.clear();
    s->levels.rebuildAll();
    EXPECT_EQ(s->highestLevel(), 1);
    EXPECT_TRUE(window.messages.empty());
    s->recycle();
}

// ---- Region stencils

TEST(RegionStencils, InteriorQuadRebuildsOnlyItsFacePoint)
{
    Shape* s = new Shape;
    buildGrid(*s, 3, 3);
    subdivideTo(*s, 1);
    Face* middle = s->faces.data[4];
    int n = 0;
    Face** children = s->childFacesByIndex(4, 1, &n);
    ASSERT_EQ(n, 4);
    Vertex* fp = children[0]->corners.data[0].vertex;
    Vertex* ep = children[0]->corners.data[1].vertex;
    const int edgeEntries = ep->stencil().count;
    GrowArray<Face*> region;
    region.append(middle);
    s->levels.rebuildRegionStencils(region);
    ASSERT_EQ(fp->stencil().count, 4);
    for (const StencilEntry& e : fp->stencil()) {
        EXPECT_FLOAT_EQ(e.weight, 0.25f);
        EXPECT_EQ(e.flags(), 0);
    }
    EXPECT_EQ(ep->stencil().count, edgeEntries) << "edge points on the border keep theirs";
    EXPECT_EQ(ep->mark, -2);
    s->recycle();
}

TEST(RegionStencils, WholeClosedMeshMatchesTheFullConstruction)
{
    Shape* s = new Shape;
    buildCube(*s);
    subdivideTo(*s, 2);
    std::vector<Point3D> before;
    for (const Vertex* v : s->levelMesh(2)->vertices)
        before.push_back(*v);
    GrowArray<Face*> region;
    for (Face* f : s->faces)
        region.append(f);
    s->levels.rebuildRegionStencils(region);
    for (const Vertex* v : s->levelMesh(2)->vertices)
        EXPECT_NE(v->mark, -2) << "no border";
    s->refresh(true, true, -1);
    for (size_t i = 0; i < before.size(); i++) {
        const Vertex* v = s->levelMesh(2)->vertices.data[i];
        EXPECT_NEAR(v->x, before[i].x, 1e-5f);
        EXPECT_NEAR(v->y, before[i].y, 1e-5f);
        EXPECT_NEAR(v->z, before[i].z, 1e-5f);
    }
    s->recycle();
}

TEST(RegionStencils, CreaseLoopGetsSmoothVertexPointsUntilTheFullRebuild)
{
    Shape* s = new Shape;
    creasedCubeFixture(*s);
    subdivideTo(*s, 1);
    Vertex* corner = s->faces.data[1]->corners.data[0].vertex;
    Vertex* vp = s->vertexAtLevel(corner, 1);
    ASSERT_NE(vp, nullptr);
    const std::vector<StencilEntry> creaseRule(vp->stencil().begin(), vp->stencil().end());
    const Edge* creaseEdge = s->faces.data[1]->corners.data[0].edge;
    int n = 0;
    Edge** halves = s->childEdges(const_cast<Edge*>(creaseEdge), 1, &n);
    ASSERT_EQ(n, 2);
    Vertex* ep = halves[0]->end2;
    GrowArray<Face*> region;
    for (Face* f : s->faces)
        region.append(f);
    s->levels.rebuildRegionStencils(region);
    EXPECT_GT(vp->stencil().count, int(creaseRule.size())) << "the smooth rule names every neighbour";
    ASSERT_EQ(ep->stencil().count, 2) << "a crease edge point stays the midpoint";
    EXPECT_FLOAT_EQ(ep->stencil().data[0].weight, 0.5f);
    s->levels.levelsDirty = true;
    s->rebuildLevelsIfDirty();
    vp = s->vertexAtLevel(corner, 1);
    EXPECT_EQ(vp->stencil().count, int(creaseRule.size())) << "the full rebuild restores the crease rule";
    s->recycle();
}

// Two copies after the same edit: a's levels updated, b's built again; both given back.
void expectUpdateMatchesFullRebuild(Shape* a, Shape* b, const std::string& what)
{
    a->rebuildLevels();
    b->levels.rebuildAll();
    EXPECT_MESH_VALID(*a);
    expectLevelsSound(*a, what);
    expectSameLevels(*a, *b, what, true);
    a->recycle();
    b->recycle();
}

// Made and edited the same way on two copies, at levels 1 and 2: the update after the edit
// must give what the full rebuild gives.
template <class MakeAndEdit>
void expectEditMatchesFullRebuildAtEachLevel(const std::string& name, MakeAndEdit makeAndEdit)
{
    for (int levels = 1; levels <= 2; levels++) {
        const std::string what = name + ", " + std::to_string(levels) + " levels";
        SCOPED_TRACE(what);
        Shape* a = new Shape;
        Shape* b = new Shape;
        makeAndEdit(*a, levels);
        makeAndEdit(*b, levels);
        if (::testing::Test::HasFatalFailure()) {
            a->recycle();
            b->recycle();
            return;
        }
        expectUpdateMatchesFullRebuild(a, b, what);
    }
}

// A wire hanging from a face's corner, taken out with the face and the corner (Undo of
// Combine Objects gives them back to the shape they came from): the string's end point is
// also a corner of the face's children, which the update removes after the strings.
TEST(LevelRebuild, AFaceTakenOutWithTheWireAtItsCornerMatchesTheFullRebuild)
{
    expectEditMatchesFullRebuildAtEachLevel("wire at a removed corner", [](Shape& s, int levels) {
        buildGrid(s, 3, 3);
        hangingFromACorner(s);
        s.renumberElements();
        subdivideTo(s, levels);
        ASSERT_EQ(s.vertices.data[0], s.faces.data[0]->corners.data[0].vertex);
        removeFace(s, 0);
        ASSERT_EQ(s.faces.count, 8);
        ASSERT_EQ(s.edges.count, 22) << "the wire went with its corner";
    });
}

// A quad with a hole (face 0) and, when plugged, a plug filling the hole (the last face),
// each edit made on two copies: the update after it must give what the full rebuild gives.
template <size_t N>
void expectEditsBesideAHoleMatchTheFullRebuild(const Edit (&holeEdits)[N], bool plugged = true)
{
    for (const Edit& edit : holeEdits)
        for (int levels = 1; levels <= 2; levels++) {
            const std::string what = std::string(edit.name) + ", " + std::to_string(levels) + " levels";
            Shape* a = new Shape;
            Shape* b = new Shape;
            for (Shape* s : {a, b}) {
                buildQuadWithHole(*s, false);
                Vertex* const* v = s->vertices.data;
                if (plugged)
                    addFace(*s, {v[4], v[7], v[6], v[5]});
                s->finishTopology();
                s->vertices.data[5]->z = 0.3f;
                subdivideTo(*s, levels);
            }
            ASSERT_EQ(plugged ? 2 : 1, a->edges.data[a->edges.count - 1]->faces.count) << "the hole ring's faces";
            ASSERT_TRUE(edit.apply(*a)) << what;
            ASSERT_TRUE(edit.apply(*b)) << what;
            expectUpdateMatchesFullRebuild(a, b, what);
        }
}

// Break moves the faces themselves into a new shape and gives them copies of the vertices
// and edges they shared with the faces that stay: the moved face's own corners no longer
// name the kept edges.
bool breakFace(Shape& s, int index)
{
    Shape* broken = s.breakFaces(listOf({s.faces.data[index]}));
    if (!broken)
        return false;
    broken->recycle();
    return true;
}

bool breakFirstFace(Shape& s) { return breakFace(s, 0); }

// A face whose hole another face fills: each edge of the hole ring has an edge point that
// names the holed face's face point, though no child of that face uses the point. Editing
// the holed face must leave no level point on its old face point.
TEST(LevelRebuild, EditingAFaceWhoseHoleAnotherFaceFillsMatchesTheFullRebuild)
{
    const Edit holedFaceEdits[] = {
        {"remove the holed face", removeFirstFace},
        {"break the holed face off", breakFirstFace},
        {"reverse the holed face", reverseFirstFace},
        {"move a vertex", moveVertex},
    };
    expectEditsBesideAHoleMatchTheFullRebuild(holedFaceEdits);
}

// The hole ring's vertices are held by the holed face's hole alone, which removeFace does
// not count: the mesh's own deletion keeps them.
bool removePlug(Shape& s)
{
    GrowArray<Face*> plug;
    plug.append(s.faces.data[s.faces.count - 1]);
    s.InnerShape::deleteFaces(plug);
    s.renumberElements();
    return true;
}

bool reversePlug(Shape& s)
{
    s.faces.data[s.faces.count - 1]->reverseWinding();
    return true;
}

bool splitPlugIntoTriangles(Shape& s) { return splitFaceIntoTriangles(s, s.faces.count - 1); }

bool breakPlug(Shape& s) { return breakFace(s, s.faces.count - 1); }

// The other side: only the plug's children use the children of the hole edges. Editing the
// plug takes them out with its old children, though the hole edges stay (Bridge from the
// plug to another object's face deletes it and builds quads on its ring).
TEST(LevelRebuild, EditingTheFaceThatFillsAHoleMatchesTheFullRebuild)
{
    const Edit plugEdits[] = {
        {"remove the plug", removePlug},
        {"break the plug off", breakPlug},
        {"reverse the plug", reversePlug},
        {"split the plug into triangles", splitPlugIntoTriangles},
    };
    expectEditsBesideAHoleMatchTheFullRebuild(plugEdits);
}

// Cut from an outer corner to a hole corner: the hole opens into the outer ring, which runs
// along the new edge twice (a keyhole), and level 1 has two spokes from the face's point to
// that edge's point.
bool openTheHoleIntoTheOuterRing(Shape& s)
{
    s.connectVertices(listOf({s.vertices.data[0], s.vertices.data[4]}));
    s.renumberElements();
    return s.faces.data[0]->holes.count == 0;
}

TEST(LevelRebuild, OpeningAHoleIntoTheOuterRingMatchesTheFullRebuild)
{
    const Edit openings[] = {{"open the hole into the outer ring", openTheHoleIntoTheOuterRing}};
    expectEditsBesideAHoleMatchTheFullRebuild(openings);
    expectEditsBesideAHoleMatchTheFullRebuild(openings, false);

    Shape* s = new Shape;
    buildQuadWithHole(*s, false);
    s->finishTopology();
    subdivideTo(*s, 1);
    ASSERT_TRUE(openTheHoleIntoTheOuterRing(*s));
    ASSERT_EQ(keyholeSpokesAbove(*s), 1);
    const Face* keyhole = s->faces.data[0];
    const Edge* cut = nullptr;
    for (int i = 0; i < keyhole->corners.count && !cut; i++)
        for (int j = i + 1; j < keyhole->corners.count; j++)
            if (keyhole->corners.data[i].edge == keyhole->corners.data[j].edge)
                cut = keyhole->corners.data[i].edge;
    ASSERT_NE(cut, nullptr);
    const Vertex* facePoint = s->levelMesh(1)->faces.data[0]->corners.data[0].vertex;
    int n = 0;
    Edge** halves = s->childEdges(const_cast<Edge*>(cut), 1, &n);
    ASSERT_EQ(n, 2);
    const Vertex* cutPoint = halves[0]->end1 == halves[1]->end1 || halves[0]->end1 == halves[1]->end2
                                 ? halves[0]->end1
                                 : halves[0]->end2;
    int spokes = 0;
    for (const Edge* e : s->levelMesh(1)->edges)
        if ((e->end1 == facePoint && e->end2 == cutPoint) || (e->end1 == cutPoint && e->end2 == facePoint)) {
            spokes++;
            EXPECT_EQ(e->faces.count, 2);
        }
    EXPECT_EQ(spokes, 2);
    EXPECT_EQ(std::string(), checkMeshInvariants(*s->levelMesh(1), 0, 1));
    EXPECT_NE(std::string(), checkMeshInvariants(*s->levelMesh(1))) << "the checker expects no spokes unless told";
    s->recycle();
}

bool plugTheHole(Shape& s)
{
    GrowArray<Vertex*> ring;
    for (int i : {4, 7, 6, 5})
        ring.append(s.vertices.data[i]);
    s.InnerShape::appendPolygon(ring);
    s.renumberElements();
    return true;
}

// A new face on an open hole ring: the ring's level edges were built with the holed face
// alone and now have the plug's children beside them.
TEST(LevelRebuild, FillingAHoleMatchesTheFullRebuild)
{
    const Edit fillings[] = {{"plug the hole", plugTheHole}};
    expectEditsBesideAHoleMatchTheFullRebuild(fillings, false);
}

// The hole filled by five faces, the middle one M meeting the hole ring at corner e alone,
// between A and B, which each have a ring edge there. Editing M gives e's level point a new
// rule, though e's ring edges, which have the holed face beside A and B, look like the
// region's border from the holed face's outer ring:
//
//   f-----g        A = e m1 c f   M = e m2 c m1   B = e h c m2
//   |\ D /|        C = h g c      D = g f c
//   |A c C|
//   |/M\  |        the update kept e's level point on M's old face point
//   e-----h
TEST(LevelRebuild, EditingAFaceThatMeetsAHoleRingAtACornerAloneMatchesTheFullRebuild)
{
    expectEditMatchesFullRebuildAtEachLevel("split M", [](Shape& s, int levels) {
        buildQuadWithHole(s, false);
        Vertex* const* v = s.vertices.data;
        Vertex* e = v[4];
        Vertex* f = v[5];
        Vertex* g = v[6];
        Vertex* h = v[7];
        Vertex* c = addVertex(s, 1.5f, 1.5f, 0.2f);
        Vertex* m1 = addVertex(s, 1.2f, 1.4f, 0.1f);
        Vertex* m2 = addVertex(s, 1.4f, 1.2f, 0.1f);
        addFace(s, {e, m1, c, f});
        addFace(s, {e, m2, c, m1});
        addFace(s, {e, h, c, m2});
        addFace(s, {h, g, c});
        addFace(s, {g, f, c});
        s.finishTopology();
        subdivideTo(s, levels);
        ASSERT_TRUE(splitFaceIntoTriangles(s, 2));
    });
}
