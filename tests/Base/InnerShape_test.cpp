/*
 * Exercises a mesh's own state and its whole-mesh operations: mode bits, change counting, reset
 * and clearing, pooling, marks and tags, displacement, materials and planes. Tests build small
 * meshes with the shared fixtures, call one operation, then read back both what should change and
 * what should stay. The mode flags, the change count and the element lists are the state the
 * operations share, so many checks look for side effects on a neighbouring field. Where elements
 * are reversed or recycled, their rings or addresses are collected first, because the operation
 * destroys that information.
 */
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Compares with gtest's float tolerance of 4 units in the last place and treats -0 as equal to 0,
// which matters for flipped normals. The checks are non-fatal, so one call can report several
// wrong coordinates.
void expectPoint(const Point3D& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

} // namespace

TEST(InnerShape, NewMeshDefaults)
{
    InnerShape mesh;
    EXPECT_STREQ(mesh.name.cStr(), "Generic");
    EXPECT_EQ(mesh.shadingMode(), 0);
    EXPECT_EQ(mesh.previousShadingMode(), 0);
    EXPECT_TRUE(mesh.hasMode(ModeShowWire));
    EXPECT_TRUE(mesh.hasMode(ModeShowTextures));
    for (uint16_t bit : {ModeShowNormals, ModeSubdividedQuads, ModeLocked, ModeLiveSymmetry})
        EXPECT_FALSE(mesh.hasMode(bit)) << bit;
    // Exact equality goes further than the bit checks above: a stray bit anywhere in the flags
    // fails, including bits 5 to 14, where the two shading modes are kept.
    EXPECT_EQ(mesh.modeFlags, ModeShowWire | ModeShowTextures);
    EXPECT_EQ(mesh.changeCount(), 0);
    expectPoint(mesh.pivot(), 0, 0, 0);
    expectPoint(mesh.axisX(), 1, 0, 0);
    expectPoint(mesh.axisY(), 0, 1, 0);
    expectPoint(mesh.axisZ(), 0, 0, 1);
    expectPoint(mesh.mirror.point, 0, 0, 0);
    expectPoint(mesh.mirror.normal, 1, 0, 0);
    EXPECT_EQ(mesh.vertices.count, 0);
    EXPECT_EQ(mesh.edges.count, 0);
    EXPECT_EQ(mesh.faces.count, 0);
    EXPECT_EQ(mesh.changeStamps.count, 0);
    EXPECT_FALSE(mesh.isSelected());
    EXPECT_FALSE(mesh.isHidden());
    EXPECT_EQ(mesh.geometryType(), 4);
    EXPECT_EQ(mesh.shapeKind(), 0);
    EXPECT_TRUE(mesh.isLevelMesh());
    EXPECT_FALSE(mesh.isSmoothShaded());
}

// Setting a mode first copies the current one into the previous slot. After 1 and then 4, the
// current mode is 4 and the previous is 1.
TEST(InnerShape, ShadingModeRemembersThePreviousMode)
{
    InnerShape mesh;
    mesh.setShadingMode(1);
    mesh.setShadingMode(4);
    EXPECT_EQ(mesh.shadingMode(), 4);
    EXPECT_EQ(mesh.previousShadingMode(), 1);
    // Switching back means setting the previous mode as the new one.
    mesh.setShadingMode(mesh.previousShadingMode());
    EXPECT_EQ(mesh.shadingMode(), 1);
    EXPECT_EQ(mesh.previousShadingMode(), 4);
    // Setting the mode that is already current still shifts it into the previous slot, so the
    // remembered 4 is lost and both slots hold 1.
    mesh.setShadingMode(1);
    EXPECT_EQ(mesh.previousShadingMode(), 1);
    // The other bits are untouched by all this.
    EXPECT_EQ(mesh.modeFlags & ~0x7FE0, ModeShowWire | ModeShowTextures);
}

// Each mode keeps its low five bits, and the top one of these is the sign. 31 is 11111 and reads
// as -1, 16 is 10000 and reads as -16, while 32 loses its only set bit and reads as 0.
TEST(InnerShape, ShadingModeIsASignedFiveBitNumber)
{
    struct Case {
        int stored, readBack;
    };
    for (Case c : {Case{31, -1}, Case{15, 15}, Case{16, -16}, Case{-1, -1}, Case{32, 0}, Case{33, 1}}) {
        InnerShape mesh;
        mesh.setShadingMode(c.stored);
        EXPECT_EQ(mesh.shadingMode(), c.readBack) << c.stored;
        // Setting 0 moves the stored value to the previous slot, which must read back with the
        // same sign rule as the current one.
        mesh.setShadingMode(0);
        EXPECT_EQ(mesh.previousShadingMode(), c.readBack) << c.stored;
        // The mask removes both five-bit slots. What is left must be unchanged, so an oversized
        // value such as 33 or a negative one may not spill into neighbouring flags.
        EXPECT_EQ(mesh.modeFlags & ~0x7FE0, ModeShowWire | ModeShowTextures) << c.stored;
    }
}

TEST(InnerShape, ModeQueries)
{
    struct Case {
        int mode;
        bool smooth, ghostOrWire;
    };
    // Mode 3 is the overlap: it counts as smooth and also as ghost or wireframe. Modes 0 and 4 are
    // the ones here that are not smooth.
    for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, false}, Case{3, true, true},
                   Case{4, false, true}}) {
        InnerShape mesh;
        mesh.setShadingMode(c.mode);
        EXPECT_EQ(mesh.isSmoothShaded(), c.smooth) << c.mode;
        EXPECT_EQ(InnerShape::isSmoothMode(c.mode), c.smooth) << c.mode;
        EXPECT_EQ(mesh.isGhostOrWireframe(), c.ghostOrWire) << c.mode;
    }
    InnerShape mesh;
    mesh.setSymmetryOn(true);
    EXPECT_TRUE(mesh.isSymmetryOn());
    // Pins the symmetry flag to bit 4, directly below the shading slots that start at bit 5.
    EXPECT_TRUE(mesh.modeFlags & (1 << 4));
    mesh.setSymmetryOn(false);
    EXPECT_FALSE(mesh.isSymmetryOn());
    mesh.setMode(ModeSubdividedQuads, true);
    EXPECT_TRUE(mesh.isSubdividedQuadMesh());
}

// Every setting is moved off its default before the reset, so a field that reset forgets shows up
// as a leftover value.
TEST(InnerShape, ResetKeepsElementsAndThePreviousMode)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.setShadingMode(3);
    mesh.setShadingMode(2); // previous 3
    mesh.modeFlags |= ModeShowNormals | ModeLocked | ModeLiveSymmetry | ModeSubdividedQuads;
    mesh.modeFlags &= uint16_t(~(ModeShowWire | ModeShowTextures));
    mesh.setSelected(true);
    mesh.setHidden(true);
    mesh.name = "Box";
    mesh.setPivotPosition(Point3D(1, 2, 3));
    mesh.axisX().normal.set(1, 1, 1);
    mesh.axisY().set(5, 5, 5);
    mesh.stampChangeCount(7);

    mesh.reset();
    EXPECT_STREQ(mesh.name.cStr(), "Generic");
    EXPECT_EQ(mesh.shadingMode(), 0);
    EXPECT_EQ(mesh.previousShadingMode(), 3);
    // 0x83FF leaves out bits 10 to 14, the previous mode, because reset keeps that at 3. The
    // remaining bits must be back to the defaults, with the current mode at 0.
    EXPECT_EQ(mesh.modeFlags & 0x83FF, ModeShowWire | ModeShowTextures);
    EXPECT_EQ(mesh.changeCount(), 0);
    EXPECT_FALSE(mesh.isSelected());
    EXPECT_FALSE(mesh.isHidden());
    expectPoint(mesh.pivot(), 0, 0, 0);
    expectPoint(mesh.axisY(), 0, 1, 0);
    EXPECT_EQ(mesh.axisX().normal.x, 0.0f);
    EXPECT_EQ(mesh.vertices.count, 4);
    EXPECT_EQ(mesh.faces.count, 1);
    // The stamp list survives a reset, whereas clearElements empties it.
    EXPECT_EQ(mesh.changeStamps.count, 1);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShape, ChangeStamps)
{
    InnerShape mesh;
    // A key with no stamp counts as changed even while the change count is still 0, so a
    // first-time user of a key does its work.
    EXPECT_TRUE(mesh.hasChangedSinceStamp(0)); // never stamped
    mesh.stampChangeCount(0);
    EXPECT_FALSE(mesh.hasChangedSinceStamp(0));
    EXPECT_TRUE(mesh.hasChangedSinceStamp(1));

    buildQuad(mesh); // an edit
    EXPECT_TRUE(mesh.hasChangedSinceStamp(0));
    mesh.stampChangeCount(0);
    EXPECT_FALSE(mesh.hasChangedSinceStamp(0));
    EXPECT_EQ(mesh.changeStamps.count, 1); // updated, not appended

    mesh.stampChangeCount(1);
    EXPECT_EQ(mesh.changeStamps.count, 2);
    // One bump makes both keys out of date, since they are compared with the same mesh-wide count.
    mesh.bumpChangeCount();
    EXPECT_TRUE(mesh.hasChangedSinceStamp(0));
    EXPECT_TRUE(mesh.hasChangedSinceStamp(1));

    // Every stamp of a key is updated; the first one answers.
    mesh.changeStamps.append(ChangeStamp{-5, 0});
    // The record just appended holds count -5 under key 0, making a second entry for that key.
    // Stamping must refresh it as well as the first, without adding a fourth record.
    mesh.stampChangeCount(0);
    EXPECT_EQ(mesh.changeStamps.count, 3);
    EXPECT_EQ(mesh.changeStamps[2].changeCount, mesh.changeCount());
    EXPECT_FALSE(mesh.hasChangedSinceStamp(0));
}

// The list names f0 twice and includes a face of another mesh. Reversing f0 twice would restore
// its old ring, so duplicates must collapse to one reversal, and the foreign face must be skipped.
TEST(InnerShape, ReverseNormalsReversesOwnListedFacesOnce)
{
    InnerShape mesh, other;
    buildGrid(mesh, 2, 1);
    buildQuad(other);
    Face* f0 = mesh.faces[0];
    Face* f1 = mesh.faces[1];
    std::vector<Vertex*> before0 = ringOf(f0), before1 = ringOf(f1), beforeOther = ringOf(other.faces[0]);
    int count = mesh.changeCount();

    GrowArray<Face*> list;
    list.append(f0);
    list.append(f0);
    list.append(other.faces[0]);
    mesh.reverseNormals(list);

    // The whole call counts as one change, however many faces it turns.
    EXPECT_EQ(mesh.changeCount(), count + 1);
    std::vector<Vertex*> expected(before0.rbegin(), before0.rend());
    EXPECT_EQ(ringOf(f0), expected);
    EXPECT_EQ(ringOf(f1), before1);
    EXPECT_EQ(ringOf(other.faces[0]), beforeOther);
    expectPoint(f0->normal, 0, 0, -1);
    // f0 and f1 now have opposite windings across their shared edge, and the mesh still has to
    // pass as valid.
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);

    // This turns all faces of the mesh: f0 comes back to its first ring while f1 is now reversed.
    mesh.reverseAllNormals();
    EXPECT_EQ(ringOf(f0), before0);
    std::vector<Vertex*> expected1(before1.rbegin(), before1.rend());
    EXPECT_EQ(ringOf(f1), expected1);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShape, ClearElementsRecyclesEverythingButKeepsSettings)
{
    InnerShape mesh;
    buildCube(mesh);
    // Addresses are saved before clearing because the lists that lead to the elements are emptied
    // by it.
    std::vector<const void*> elements;
    for (Vertex* v : mesh.vertices)
        elements.push_back(v);
    for (Edge* e : mesh.edges)
        elements.push_back(e);
    for (Face* f : mesh.faces)
        elements.push_back(f);
    mesh.setShadingMode(1);
    mesh.setPivotPosition(Point3D(4, 5, 6));
    mesh.stampChangeCount(3);
    int count = mesh.changeCount();

    mesh.clearElements();
    // Clearing moves the change count on by one, unlike reset, which sets it back to 0.
    EXPECT_EQ(mesh.changeCount(), count + 1);
    EXPECT_EQ(mesh.vertices.count, 0);
    EXPECT_EQ(mesh.edges.count, 0);
    EXPECT_EQ(mesh.faces.count, 0);
    // A null data pointer shows that the list gave up its storage, not just its count.
    EXPECT_EQ(mesh.vertices.data, nullptr);
    EXPECT_EQ(mesh.changeStamps.count, 0);
    // The name becomes empty here rather than returning to "Generic" as it does on reset.
    EXPECT_EQ(mesh.name.length(), 0);
    EXPECT_EQ(mesh.shadingMode(), 1);
    expectPoint(mesh.pivot(), 4, 5, 6);
    if (recycledElementsDetectable()) {
        for (const void* p : elements)
            EXPECT_TRUE(elementIsRecycled(p));
    }
}

TEST(InnerShape, PooledMeshGoesBackToItsPool)
{
    InnerShape* mesh = new InnerShape;
    ASSERT_TRUE(mesh->isPooled());
    buildQuad(*mesh);
    Vertex* v = mesh->vertices[0];
    int freeBefore = InnerShape::innerShapePool.freeCount();
    mesh->recycle();
    EXPECT_EQ(InnerShape::innerShapePool.freeCount(), freeBefore + 1);
    // This check has to come before the next allocation, which takes the same storage and makes it
    // live again.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(v));
        EXPECT_TRUE(elementIsRecycled(mesh));
    }
    // Taken again, it is a fresh mesh.
    InnerShape* again = new InnerShape;
    // The pool hands out the mesh recycled last, so the same address returns, with the elements
    // and name of a new one.
    EXPECT_EQ(again, mesh);
    EXPECT_EQ(again->vertices.count, 0);
    EXPECT_STREQ(again->name.cStr(), "Generic");
    again->recycle();
}

TEST(InnerShape, MarkAndFlagFillers)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    // Six different values are used, so a filler that writes the wrong field or the wrong element
    // list is caught.
    mesh.fillFaceMarks(7);
    mesh.fillEdgeMarks(8);
    mesh.fillVertexMarks(9);
    mesh.fillFaceTags(-1);
    mesh.fillEdgeTags(-2);
    mesh.fillVertexTags(-3);
    for (Face* f : mesh.faces)
        EXPECT_TRUE(f->mark == 7 && f->tag == -1);
    for (Edge* e : mesh.edges)
        EXPECT_TRUE(e->mark == 8 && e->tag == -2);
    for (Vertex* v : mesh.vertices)
        EXPECT_TRUE(v->mark == 9 && v->tag == -3);

    mesh.numberFaceMarks();
    mesh.numberEdgeTags();
    mesh.numberVertexMarks();
    for (int i = 0; i < mesh.faces.count; i++)
        EXPECT_EQ(mesh.faces[i]->mark, i);
    for (int i = 0; i < mesh.edges.count; i++)
        EXPECT_EQ(mesh.edges[i]->tag, i);
    for (int i = 0; i < mesh.vertices.count; i++)
        EXPECT_EQ(mesh.vertices[i]->mark, i);
    // The first round numbered face marks, edge tags and vertex marks; this one covers the
    // opposite field of each kind.
    mesh.numberFaceTags();
    mesh.numberEdgeMarks();
    mesh.numberVertexTags();
    EXPECT_EQ(mesh.faces.last()->tag, mesh.faces.count - 1);
    EXPECT_EQ(mesh.edges.last()->mark, mesh.edges.count - 1);
    EXPECT_EQ(mesh.vertices.last()->tag, mesh.vertices.count - 1);
    mesh.zeroVertexMarks();
    EXPECT_EQ(mesh.vertices.last()->mark, 0);

    for (Face* f : mesh.faces)
        f->setSelected(true);
    for (Edge* e : mesh.edges)
        e->setSelected(true);
    for (Vertex* v : mesh.vertices)
        v->setSelected(true);
    // Hiding comes before deselecting so that the later check proves deselection leaves the hidden
    // flag alone.
    mesh.setFacesHidden(true);
    mesh.setEdgesHidden(true);
    mesh.setVerticesHidden(true);
    mesh.deselectFaces();
    mesh.deselectEdges();
    mesh.deselectVertices();
    mesh.setAllVertexWeights(0.25f);
    for (Face* f : mesh.faces)
        EXPECT_TRUE(!f->isSelected() && f->isHidden());
    for (Edge* e : mesh.edges)
        EXPECT_TRUE(!e->isSelected() && e->isHidden());
    for (Vertex* v : mesh.vertices)
        EXPECT_TRUE(!v->isSelected() && v->isHidden() && v->weight == 0.25f);
    mesh.setFacesHidden(false);
    mesh.setEdgesHidden(false);
    mesh.setVerticesHidden(false);
    EXPECT_FALSE(mesh.faces[0]->isHidden() || mesh.edges[0]->isHidden() || mesh.vertices[0]->isHidden());

    mesh.setVertexChangedFlags();
    EXPECT_TRUE(mesh.vertices[3]->isChanged());
    mesh.clearVertexChangedFlags();
    EXPECT_FALSE(mesh.vertices[3]->isChanged());
}

TEST(InnerShape, RenumberElementsAndFreeVertexData)
{
    InnerShape mesh;
    buildCube(mesh);
    for (Face* f : mesh.faces)
        f->index = -1;
    // Swapping list positions leaves the index stored in both vertices stale. Together with the -1
    // in the faces, this makes sure renumbering really writes the positions.
    mesh.vertices.swap(0, 7);
    mesh.renumberElements();
    for (int i = 0; i < mesh.faces.count; i++)
        EXPECT_EQ(mesh.faces[i]->index, i);
    for (int i = 0; i < mesh.edges.count; i++)
        EXPECT_EQ(mesh.edges[i]->index, i);
    for (int i = 0; i < mesh.vertices.count; i++)
        EXPECT_EQ(mesh.vertices[i]->index, i);

    // Gives the vertex's face list some storage, so that the capacity of 0 below shows a real
    // release.
    mesh.vertices[0]->facesToEdit().append(mesh.faces[0]);
    mesh.freeVertexData();
    EXPECT_EQ(mesh.vertices[0]->faces().count, 0);
    EXPECT_EQ(mesh.vertices[0]->faces().capacity, 0);
}

TEST(InnerShape, HasDisplacement)
{
    InnerShape mesh;
    buildQuad(mesh);
    EXPECT_FALSE(mesh.hasDisplacement());
    // Creating the record is not enough: while its offset is all zero, the mesh counts as having
    // no displacement.
    mesh.vertices[2]->ensureDisplacement(); // (0, 0, 0)
    EXPECT_FALSE(mesh.hasDisplacement());
    // NaN compares unequal to zero, so it counts as displacement. A test written as "magnitude
    // greater than 0" would miss it.
    mesh.vertices[2]->displacement->z = NAN;
    EXPECT_TRUE(mesh.hasDisplacement());
    mesh.vertices[2]->displacement->set(0, -0.5f, 0);
    EXPECT_TRUE(mesh.hasDisplacement());
}

// The question is answered for this mesh alone, however many records other meshes hold,
// and stays right as records come and go (cleared, or freed with their vertex).
TEST(InnerShape, DisplacementIsThisMeshsOwnAsRecordsComeAndGo)
{
    InnerShape plain;
    InnerShape displaced;
    buildQuad(plain);
    buildQuad(displaced);
    EXPECT_FALSE(plain.hasDisplacement());
    EXPECT_FALSE(displaced.hasDisplacement());

    displaced.vertices[1]->ensureDisplacement().set(0, 0.25f, 0);
    EXPECT_TRUE(displaced.hasDisplacement());
    EXPECT_FALSE(plain.hasDisplacement()) << "another mesh's record";

    displaced.vertices[1]->clearDisplacement();
    EXPECT_FALSE(displaced.hasDisplacement());

    // A record freed with its vertex, then a new one: the new one is seen.
    Vertex* lone = new Vertex(0, 0, 0);
    // This vertex belongs to no mesh, and recycling it frees its record too. The record made next
    // must still be noticed for the mesh that owns it.
    lone->ensureDisplacement().set(1, 0, 0);
    lone->recycle();
    plain.vertices[3]->ensureDisplacement().set(0, 0, -1);
    EXPECT_TRUE(plain.hasDisplacement());
    plain.vertices[3]->clearDisplacement();
    EXPECT_FALSE(plain.hasDisplacement());
}

TEST(InnerShape, QuadTextureCoordinatesAndMaterials)
{
    InnerShape mesh;
    buildGrid(mesh, 1, 1, false);
    Vertex* extra = addVertex(mesh, 2, 0, 0);
    // The triangle shares the quad's right-hand vertices, and is added before the topology is
    // finished so that both faces are connected in one go.
    Face* tri = addFace(mesh, {mesh.vertices[1], extra, mesh.vertices[3]});
    tri->corners[0].u = 0.5f;
    mesh.finishTopology();
    Face* quad = mesh.faces[0];
    mesh.setQuadUnitTextureCoordinates();
    // Corner order runs up the v axis first: corner 1 gets (0, 1) and corner 3 gets (1, 0).
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(quad->corners[i].u, uv[i][0]);
        EXPECT_EQ(quad->corners[i].v, uv[i][1]);
    }
    // Faces without four corners are passed over, so the value set by hand remains.
    EXPECT_EQ(tri->corners[0].u, 0.5f);

    Material red(1, 0, 0, 1), blue(0, 0, 1, 1);
    quad->material = &red;
    tri->material = nullptr;
    mesh.replaceMaterial(&red, &blue);
    EXPECT_EQ(quad->material, &blue);
    EXPECT_EQ(tri->material, nullptr);
    // Null is matched like any other material, which gives a material to faces that had none.
    mesh.replaceMaterial(nullptr, &red);
    EXPECT_EQ(tri->material, &red);
}

TEST(InnerShape, PlaneAndPivotAccessors)
{
    InnerShape mesh;
    mesh.setPivotPosition(Point3D(1, 2, 3));
    expectPoint(mesh.pivot(), 1, 2, 3);
    const InnerShape& constMesh = mesh;
    EXPECT_EQ(&constMesh.pivot(), &mesh.pivot());
    EXPECT_EQ(&constMesh.axisZ(), &mesh.axisZ());

    // Point and normal changed in place: mirrorPlane rebuilds the matrix before answering.
    mesh.mirror.point.set(1, 0, 0);
    mesh.mirror.normal.set(1, 0, 0);
    // Reflecting x = 3 in the plane x = 1 gives 2 * 1 - 3 = -1, while y and z stay as they are.
    expectPoint(mesh.mirrorPlane().reflectPoint(Point3D(3, 1, 2)), -1, 1, 2);

    MirrorPlane plane(Point3D(0, 2, 0), Point3D(0, 1, 0));
    mesh.setMirrorPlane(plane);
    // Reads the mirror field directly, so setMirrorPlane must leave it ready to reflect: y = 3 in
    // the plane y = 2 gives 1.
    expectPoint(mesh.mirror.reflectPoint(Point3D(0, 3, 0)), 0, 1, 0);
}

