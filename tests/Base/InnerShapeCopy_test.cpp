#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "support/ElementPrint.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/TestInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

void expectPoint(const Point3D& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

void expectSamePosition(const Point3D& a, const Point3D& b) { expectPoint(a, b.x, b.y, b.z); }

// No element of one mesh is listed by the other.
void expectNothingShared(const InnerShape& a, const InnerShape& b)
{
    for (Vertex* v : a.vertices)
        EXPECT_FALSE(b.vertices.contains(v));
    for (Edge* e : a.edges)
        EXPECT_FALSE(b.edges.contains(e));
    for (Face* f : a.faces)
        EXPECT_FALSE(b.faces.contains(f));
}

// The quad with a square hole, dressed with everything a copy must or must not carry.
struct DressedMesh {
    InnerShape mesh;
    Material material;

    DressedMesh()
    {
        buildQuadWithHole(mesh);
        mesh.name = "Dressed";
        mesh.setShadingMode(ShadingSmooth);
        mesh.setMode(ModeShowWire, false);
        mesh.setMode(ModeShowNormals, true);
        mesh.setSymmetryOn(true);
        mesh.setMode(ModeLocked, true);
        mesh.stampChangeCount(7);
        mesh.pivot().set(1, 2, 3);
        mesh.pivot().normal.set(0, 0, 1);
        mesh.axisX().set(0, 1, 0);
        mesh.axisY().set(-1, 0, 0);
        mesh.mirror.set(Point3D(1, 0, 0), Point3D(0, 1, 0));
        mesh.setSelected(true);

        Face* f = mesh.faces[0];
        f->material = &material;
        f->setSelected(true);
        f->setHidden(true);
        for (int k = 0; k < 4; k++) {
            f->corners[k].u = 0.1f * float(k);
            f->corners[k].v = 0.2f * float(k);
            f->corners[k].w = 0.3f;
        }
        f->holes[0].corners[2].u = 0.75f;
        mesh.edges[1]->setCreased(true);
        mesh.edges[2]->setSeam(true);
        for (Edge* e : mesh.edges)
            e->setSelected(true);
        for (Vertex* v : mesh.vertices) {
            v->setSelected(true);
            v->setChanged(true);
            v->weight = 0.25f;
            v->normal.set(1, 0, 0); // stale: the copy refreshes its own
            v->ensureDisplacement().set(0, 0, 0.5f);
        }
        mesh.vertices[0]->partner = mesh.vertices[1];
    }
};

} // namespace

TEST(InnerShapeCopy, DeepCopyKeepsShapeOrderAndMarkingsButNotState)
{
    DressedMesh source;
    const InnerShape& s = source.mesh;
    InnerShape copy(s);

    // Mesh settings: name, shading mode, show wire, pivot, axes and plane come across; the
    // other mode bits are a new mesh's, and so are the stamps and the selection.
    EXPECT_STREQ(copy.name.cStr(), "Dressed");
    EXPECT_EQ(copy.shadingMode(), ShadingSmooth);
    EXPECT_FALSE(copy.hasMode(ModeShowWire));
    EXPECT_FALSE(copy.hasMode(ModeShowNormals));
    EXPECT_FALSE(copy.isSymmetryOn());
    EXPECT_FALSE(copy.hasMode(ModeLocked));
    EXPECT_TRUE(copy.hasMode(ModeShowTextures));
    EXPECT_FALSE(copy.isSelected());
    EXPECT_EQ(copy.changeStamps.count, 0);
    expectPoint(copy.pivot(), 1, 2, 3);
    EXPECT_EQ(copy.pivot().normal.z, 1.0f);
    expectPoint(copy.axisX(), 0, 1, 0);
    expectPoint(copy.axisY(), -1, 0, 0);
    expectPoint(copy.mirror.point, 1, 0, 0);
    expectPoint(copy.mirror.normal, 0, 1, 0);

    // Elements: new objects, same order and positions.
    ASSERT_EQ(copy.vertices.count, s.vertices.count);
    ASSERT_EQ(copy.edges.count, s.edges.count);
    ASSERT_EQ(copy.faces.count, s.faces.count);
    expectNothingShared(copy, s);
    for (int i = 0; i < s.vertices.count; i++) {
        const Vertex* v = copy.vertices[i];
        expectSamePosition(*v, *s.vertices[i]);
        EXPECT_FALSE(v->isSelected());
        EXPECT_FALSE(v->isChanged());
        EXPECT_EQ(v->weight, 1.0f);
        EXPECT_EQ(v->displacement, nullptr);
        EXPECT_EQ(v->partner, nullptr);
    }
    for (int i = 0; i < s.edges.count; i++) {
        const Edge* e = copy.edges[i];
        const Edge* o = s.edges[i];
        EXPECT_EQ(e->end1, copy.vertices[s.vertices.indexOf(o->end1)]);
        EXPECT_EQ(e->end2, copy.vertices[s.vertices.indexOf(o->end2)]);
        EXPECT_EQ(e->isCreased(), i == 1);
        EXPECT_EQ(e->isSeam(), i == 2);
        EXPECT_FALSE(e->isSelected());
        EXPECT_EQ(e->isBoundary(), o->isBoundary());
    }
    const Face* f = copy.faces[0];
    const Face* o = s.faces[0];
    EXPECT_EQ(f->material, &source.material);
    EXPECT_FALSE(f->isSelected());
    EXPECT_FALSE(f->isHidden());
    ASSERT_EQ(f->holes.count, 1);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(f->corners[k].vertex, copy.vertices[s.vertices.indexOf(o->corners[k].vertex)]);
        EXPECT_EQ(f->corners[k].edge, copy.edges[s.edges.indexOf(o->corners[k].edge)]);
        EXPECT_EQ(f->corners[k].u, o->corners[k].u);
        EXPECT_EQ(f->corners[k].v, o->corners[k].v);
        EXPECT_EQ(f->corners[k].w, o->corners[k].w);
        EXPECT_EQ(f->holes[0].corners[k].vertex,
                  copy.vertices[s.vertices.indexOf(o->holes[0].corners[k].vertex)]);
    }
    EXPECT_EQ(f->holes[0].corners[2].u, 0.75f);
    // The copy is refreshed: its face normal is current, and in smooth shading so are the
    // normals of the vertices of its outer ring.
    expectPoint(f->normal, 0, 0, 1);
    for (const FaceCorner& c : f->corners)
        expectPoint(c.vertex->normal, 0, 0, 1);
    EXPECT_MESH_VALID(copy);
    EXPECT_MESH_VALID(s);
}

// A copy stands on its own: the source can go without taking anything of the copy with it.
TEST(InnerShapeCopy, CopyOutlivesItsSource)
{
    InnerShape* source = new InnerShape();
    buildTwoCubes(*source);
    InnerShape* copy = new InnerShape(*source);
    source->recycle();
    EXPECT_EQ(copy->vertices.count, 16);
    EXPECT_EQ(copy->edges.count, 24);
    EXPECT_EQ(copy->faces.count, 12);
    EXPECT_MESH_VALID(*copy);
    // The copy is as a finished mesh is: every edge between two faces.
    EXPECT_EQ(copy->countEdgesWithFaces(2), 24);
    copy->recycle();
}

// A copy of a mesh with wire edges and corners held by no edge yet: the wire edges come
// across in place and the missing corner edges are made.
TEST(InnerShapeCopy, WireEdgesAndMissingCornerEdges)
{
    InnerShape source;
    buildGrid(source, 2, 1);
    Vertex* loose = addVertex(source, 5, 5, 0);
    source.edges.append(new Edge(source.vertices[0], loose));
    source.edges[source.edges.count - 1]->setBoundary(true);
    addFace(source, {source.vertices[4], source.vertices[5], loose}); // no corner edges
    InnerShape copy(source);
    EXPECT_EQ(copy.vertices.count, 7);
    EXPECT_EQ(copy.faces.count, 3);
    EXPECT_EQ(copy.edges.count, 10);
    EXPECT_EQ(copy.edges[7]->end2, copy.vertices[6]); // the wire edge keeps its place
    EXPECT_EQ(copy.edges[7]->faces.count, 0);
    expectNothingShared(copy, source);
    EXPECT_MESH_VALID(copy);
}

// Two edges on one vertex pair, a slit (each edge with one face, as a cut leaves it) or two
// wire edges (a layout's seam sides copied to the clipboard): the copy, and the mesh of an
// instance, go through the edge
// rebuild, which makes them one edge as after any edit, and the edge it drops goes back
// to the pool, nothing else holding it.
TEST(InnerShapeCopy, TwoEdgesOnOnePair)
{
    struct Case {
        const char* name;
        bool slit;
        int copyEdges, copySlits;
    };
    const Case cases[] = {
        {"a slit between the two faces of a 2 x 1 grid", true, 7, 0},
        {"two wire edges on one pair", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t edgesInUse = Edge::edgePool.inUseCount();
        {
            InnerShape source;
            if (c.slit) {
                buildSlitGrid(source);
            } else {
                Vertex* a = addVertex(source, 0, 0, 0);
                Vertex* b = addVertex(source, 1, 0, 0);
                addEdge(source, a, b);
                addEdge(source, a, b);
            }
            source.renumberElements();
            InnerShape copy(source);
            EXPECT_EQ(copy.edges.count, c.copyEdges);
            EXPECT_MESH_VALID_WITH_SLITS(copy, c.copySlits);
            expectNothingShared(copy, source);
            // The stand-alone mesh of an instance of it is made the same way.
            TestInstance instance;
            instance.master = &source;
            InnerShape shown(static_cast<const InstanceSource&>(instance));
            EXPECT_EQ(shown.edges.count, c.copyEdges);
            EXPECT_MESH_VALID_WITH_SLITS(shown, c.copySlits);
        }
        EXPECT_EQ(Edge::edgePool.inUseCount(), edgesInUse);
    }
}

// A corner vertex missing from the source's vertex list (an edit half done) still gets a
// copy of its own: the two meshes never share an element.
TEST(InnerShapeCopy, VertexMissingFromTheSourceListIsCopiedToo)
{
    InnerShape source;
    buildGrid(source, 2, 1);
    Vertex* missing = source.vertices[4];
    source.vertices.removeAt(4);
    InnerShape copy(source);
    EXPECT_EQ(copy.vertices.count, 6);
    EXPECT_FALSE(copy.vertices.contains(missing));
    expectSamePosition(*copy.vertices[5], *missing);
    // Both faces share the one copy.
    EXPECT_EQ(copy.faces[0]->corners[2].vertex, copy.vertices[5]);
    EXPECT_EQ(copy.faces[1]->corners[3].vertex, copy.vertices[5]);
    expectNothingShared(copy, source);
    EXPECT_MESH_VALID(copy);
    source.vertices.append(missing);
}

// ---- The mesh of an instance

namespace {

// A unit cube master with a crease and a material, shown by an instance that scales it by
// 2, turns it and moves it.
struct InstanceScene {
    InnerShape master;
    TestInstance instance;
    Material material;

    InstanceScene()
    {
        buildCube(master);
        master.pivot().set(0.5f, 0.5f, 0.5f);
        master.edges[0]->setCreased(true);
        master.faces[1]->material = &material;
        master.faces[1]->corners[2].u = 0.5f;
        master.faces[1]->corners[2].v = 0.25f;
        master.setShadingMode(ShadingFlat);

        instance.master = &master;
        instance.scale.setScaleAlongAxis(Point3D(1, 0, 0), 2.0f);
        instance.rotate.setRotation(Point3D(0, 0, 1), 90.0f);
        instance.translate.setTranslation(Point3D(10, 0, 0));
        instance.pivot().set(0, 5, 0);
        instance.axisX().set(0, 0, 1);
        instance.setShadingMode(ShadingGhosted);
        instance.setMode(ModeShowWire, false);
        instance.name = "Instance";
    }
};

} // namespace

TEST(InnerShapeCopy, InstanceMeshIsTheMasterInWorldSpace)
{
    InstanceScene scene;
    InnerShape mesh(scene.instance.asSource());

    ASSERT_EQ(mesh.vertices.count, 8);
    ASSERT_EQ(mesh.edges.count, 12);
    ASSERT_EQ(mesh.faces.count, 6);
    expectNothingShared(mesh, scene.master);
    for (int i = 0; i < 8; i++) {
        const Vertex* v = mesh.vertices[i];
        expectSamePosition(*v, scene.instance.worldPoint(*scene.master.vertices[i]));
    }
    // Refreshed in world space: every face normal is its moved ring's.
    for (Face* f : mesh.faces) {
        Point3D stored = f->normal;
        f->computeNormal();
        expectSamePosition(stored, f->normal);
        EXPECT_NEAR(stored.length(), 1.0f, 1e-5f);
    }
    // One corner worked through: (0,0,0) less the pivot is (-.5,-.5,-.5), scaled along x
    // (-1,-.5,-.5), turned a quarter about z and moved by (10,0,0) and the pivot (0,5,0).
    Point3D expected = scene.instance.translate.transformPoint(
        scene.instance.rotate.transformPoint(Point3D(-1, -0.5f, -0.5f)));
    expectPoint(*mesh.vertices[0], expected.x, expected.y + 5, expected.z);

    EXPECT_TRUE(mesh.edges[0]->isCreased());
    EXPECT_EQ(mesh.faces[1]->material, &scene.material);
    EXPECT_EQ(mesh.faces[1]->corners[2].u, 0.5f);
    EXPECT_EQ(mesh.faces[1]->corners[2].v, 0.25f);
    EXPECT_EQ(mesh.faces[1]->corners[2].vertex, mesh.vertices[scene.master.vertices.indexOf(
                                                     scene.master.faces[1]->corners[2].vertex)]);

    // The instance's own settings; the name is a new mesh's.
    EXPECT_EQ(mesh.shadingMode(), ShadingGhosted);
    EXPECT_FALSE(mesh.hasMode(ModeShowWire));
    expectPoint(mesh.pivot(), 0, 5, 0);
    expectPoint(mesh.axisX(), 0, 0, 1);
    EXPECT_STREQ(mesh.name.cStr(), "Generic");
    EXPECT_MESH_VALID(mesh);

    // The master is as it was.
    expectPoint(*scene.master.vertices[7], 1, 1, 1);
    EXPECT_EQ(scene.master.shadingMode(), ShadingFlat);
    EXPECT_MESH_VALID(scene.master);
}

TEST(InnerShapeCopy, InstanceWithHolesAndWithoutMaster)
{
    InnerShape master;
    buildQuadWithHole(master);
    TestInstance instance;
    instance.master = &master;
    instance.translate.setTranslation(Point3D(0, 0, 4));
    InnerShape mesh(instance.asSource());
    ASSERT_EQ(mesh.faces.count, 1);
    ASSERT_EQ(mesh.faces[0]->holes.count, 1);
    EXPECT_EQ(mesh.faces[0]->holes[0].corners.count, 4);
    EXPECT_EQ(mesh.edges.count, 8);
    for (const Vertex* v : mesh.vertices)
        EXPECT_EQ(v->z, 4.0f);
    EXPECT_MESH_VALID(mesh);

    TestInstance empty;
    empty.pivot().set(3, 3, 3);
    empty.setShadingMode(ShadingSmooth);
    InnerShape none(empty.asSource());
    EXPECT_EQ(none.vertices.count + none.edges.count + none.faces.count, 0);
    EXPECT_EQ(none.shadingMode(), ShadingSmooth);
    expectPoint(none.pivot(), 0, 0, 0);
}

// ---- copyFrom: the geometry undo record's take-over of the lists

TEST(InnerShapeCopy, CopyFromSharesTheListsAndTakesTheSettings)
{
    InnerShape live;
    buildGrid(live, 2, 2);
    live.name = "Live";
    live.setShadingMode(ShadingWireframe);
    live.setMode(ModeShowTextures, false);
    live.pivot().set(4, 4, 4);
    live.axisZ().set(1, 0, 0);

    InnerShape record;
    record.setSymmetryOn(true);
    record.setMode(ModeShowWire, false);
    record.mirror.set(Point3D(0, 2, 0), Point3D(0, 1, 0));
    record.stampChangeCount(3);
    int count = record.changeCount();

    record.copyFrom(&live);
    EXPECT_EQ(record.changeCount(), count + 1);
    ASSERT_EQ(record.vertices.count, live.vertices.count);
    ASSERT_EQ(record.edges.count, live.edges.count);
    ASSERT_EQ(record.faces.count, live.faces.count);
    for (int i = 0; i < live.vertices.count; i++)
        EXPECT_EQ(record.vertices[i], live.vertices[i]);
    for (int i = 0; i < live.edges.count; i++)
        EXPECT_EQ(record.edges[i], live.edges[i]);
    for (int i = 0; i < live.faces.count; i++)
        EXPECT_EQ(record.faces[i], live.faces[i]);
    EXPECT_EQ(record.faces.capacity, record.faces.count);
    EXPECT_STREQ(record.name.cStr(), "Live");
    EXPECT_EQ(record.shadingMode(), ShadingWireframe);
    EXPECT_FALSE(record.hasMode(ModeShowTextures));
    expectPoint(record.pivot(), 4, 4, 4);
    expectPoint(record.axisZ(), 1, 0, 0);
    // Its own: symmetry and wire bits, plane, stamps.
    EXPECT_TRUE(record.isSymmetryOn());
    EXPECT_FALSE(record.hasMode(ModeShowWire));
    expectPoint(record.mirror.point, 0, 2, 0);
    EXPECT_EQ(record.changeStamps.count, 1);
    EXPECT_MESH_VALID(record);

    // The contract: the record empties its lists before it goes, and the live mesh keeps
    // every element.
    record.vertices.clear();
    record.edges.clear();
    record.faces.clear();
    EXPECT_MESH_VALID(live);
}

TEST(InnerShapeCopy, CopyFromSomethingElseOnlyCounts)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.name = "Kept";
    Vertex v(1, 2, 3);
    int count = mesh.changeCount();
    mesh.copyFrom(&v);
    EXPECT_EQ(mesh.changeCount(), count + 1);
    mesh.copyFrom(nullptr);
    mesh.copyFrom(&mesh);
    EXPECT_EQ(mesh.changeCount(), count + 3);
    EXPECT_EQ(mesh.vertices.count, 4);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_STREQ(mesh.name.cStr(), "Kept");
    EXPECT_MESH_VALID(mesh);
}

// The record restores the live mesh's earlier lists: copying them back leaves the live
// mesh exactly as it was before the edit.
TEST(InnerShapeCopy, CopyFromRoundTripRestoresTheElementLists)
{
    InnerShape live;
    buildGrid(live, 2, 1);
    InnerShape record;
    record.copyFrom(&live);

    Face* removed = live.faces[1];
    live.faces.remove(removed);
    live.rebuildEdges(false);
    EXPECT_EQ(live.faces.count, 1);

    live.copyFrom(&record);
    live.rebuildEdges(false);
    EXPECT_EQ(live.faces.count, 2);
    EXPECT_EQ(live.faces[1], removed);
    EXPECT_MESH_VALID(live);
    record.vertices.clear();
    record.edges.clear();
    record.faces.clear();
}

// An edge three faces share keeps all three, in order, in the copy (the copy's edges start
// with room for two); each face keeps its tag and subdivision mark.
TEST(InnerShapeCopy, EdgeOfThreeFacesAndFaceMarksComeAcross)
{
    InnerShape source;
    Vertex* a = addVertex(source, 0, 0, 0);
    Vertex* b = addVertex(source, 1, 0, 0);
    Vertex* c = addVertex(source, 0, 1, 0);
    Vertex* d = addVertex(source, 0, 0, 1);
    Vertex* e = addVertex(source, 0, -1, 0);
    addFace(source, {a, b, c});
    addFace(source, {b, a, d});
    addFace(source, {a, b, e});
    source.rebuildEdges(false);
    source.faces[1]->setSubdivisionMark(true);
    source.faces[2]->tag = 77;

    InnerShape copy(source);
    ASSERT_EQ(copy.faces.count, 3);
    ASSERT_EQ(copy.edges.count, source.edges.count);
    const Edge* shared = copy.faces[0]->corners[0].edge;
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->faces.count, 3);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(shared->faces[k], copy.faces[k]);
    EXPECT_FALSE(copy.faces[0]->hasSubdivisionMark());
    EXPECT_TRUE(copy.faces[1]->hasSubdivisionMark());
    EXPECT_EQ(copy.faces[2]->tag, 77);
    expectNothingShared(copy, source);
}

// ---- The copy's edges against the edge rebuild

namespace {

struct CopyCase {
    const char* name;
    std::function<void(InnerShape&)> build;
};

// Sound meshes (the copy fills the face lists itself) and meshes the rebuild has to mend.
const CopyCase copyCases[] = {
    {"cube with seams, coordinates and creases",
     [](InnerShape& m) {
         buildCube(m);
         for (int i = 0; i < m.faces.count; i++)
             for (int k = 0; k < 4; k++) {
                 m.faces[i]->corners[k].u = 0.1f * float(i) + 0.01f * float(k);
                 m.faces[i]->corners[k].v = 0.5f - 0.02f * float(k);
             }
         for (int i : {0, 3, 7})
             m.edges[i]->setSeam(true);
         for (int i : {1, 3, 11})
             m.edges[i]->setCreased(true);
         m.setFlag2(EdgeSeam, true);
     }},
    {"grid with a missing face and a face with a hole",
     [](InnerShape& m) {
         buildGrid(m, 4, 3, false, 5);
         Vertex* q[8];
         for (int k = 0; k < 4; k++)
             q[k] = addVertex(m, 6.0f + 3.0f * float(k == 1 || k == 2), 3.0f * float(k >= 2), 0);
         for (int k = 0; k < 4; k++)
             q[4 + k] = addVertex(m, 7.0f + float(k == 0 || k == 1), 1.0f + float(k >= 2), 0);
         Face* holed = addFace(m, {q[0], q[1], q[2], q[3]});
         addHoleRing(holed, {q[4], q[5], q[6], q[7]});
         m.rebuildEdges(false);
         m.edges[2]->setSeam(true);
         m.edges[4]->setCreased(true);
     }},
    {"quad with a hole, dressed", [](InnerShape& m) {
         buildQuadWithHole(m);
         m.edges[1]->setCreased(true);
         m.edges[2]->setSeam(true);
     }},
    // Forty triangles round one point: a pair chain longer than the copy walks.
    {"fan of forty triangles",
     [](InnerShape& m) {
         Vertex* centre = addVertex(m, 0, 0, 0);
         Vertex* ring[40];
         for (int k = 0; k < 40; k++)
             ring[k] = addVertex(m, std::cos(0.157f * float(k)), std::sin(0.157f * float(k)), 0);
         for (int k = 0; k < 40; k++)
             addFace(m, {centre, ring[k], ring[(k + 1) % 40]});
         m.rebuildEdges(false);
     }},
    // A second edge joining a pair that has one: the rebuild drops it.
    {"two edges on one pair",
     [](InnerShape& m) {
         buildGrid(m, 2, 2);
         m.edges.append(new Edge(m.vertices[0], m.vertices[1]));
     }},
    // A corner whose edge joins other vertices (an edit left it stale).
    {"stale corner edge",
     [](InnerShape& m) {
         buildGrid(m, 2, 2);
         m.faces[3]->corners[1].edge = m.faces[0]->corners[0].edge;
     }},
};

} // namespace

// The copy's edges, face lists, bits and numbering are what an edge rebuild of the copied
// elements makes of them, whether the copy fills the face lists itself (a sound source) or
// leaves the mending to the rebuild.
TEST(InnerShapeCopy, EdgesAreWhatTheRebuildMakes)
{
    for (const CopyCase& c : copyCases) {
        SCOPED_TRACE(c.name);
        InnerShape source;
        c.build(source);
        InnerShape copy(source);
        InnerShape rebuilt(source);
        rebuilt.rebuildEdges(false);
        EXPECT_EQ(describeTopology(copy), describeTopology(rebuilt));
        EXPECT_EQ(copy.changeCount() + 1, rebuilt.changeCount());
        EXPECT_MESH_VALID(copy);
        expectNothingShared(copy, source);
        if (std::string(c.name) == "two edges on one pair") {
            EXPECT_EQ(copy.edges.count, source.edges.count - 1);
        }
    }
}
