#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/TestInstance.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void expectPoint(const Point3D& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

template <class T>
void appendAll(std::vector<T*>& to, const std::vector<T*>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// A shape that says it is an instance but offers nothing to read it by.
class OpaqueInstance : public InnerShape {
public:
    int shapeKind() const override { return 2; }
};

} // namespace

// The list holds this mesh, another shape twice and an instance: the other shape's elements
// come across once and it is left empty; the instance adds its master's geometry in world
// space and stays as it was, and so does its master.
TEST(InnerShapeCombine, TakesOverShapesOnceAndInstancesInWorldSpace)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.name = "Target";
    mesh.setShadingMode(ShadingSmooth);
    mesh.mirror.set(Point3D(0, 1, 0), Point3D(0, 1, 0));
    mesh.pivot().set(9, 9, 9);
    mesh.axisX().set(0, 1, 0);

    InnerShape other;
    buildGrid(other, 2, 1);
    for (Vertex* v : other.vertices)
        v->x += 5.0f;
    other.faces[1]->setSelected(true);
    Material material;
    other.faces[0]->material = &material;

    InnerShape master;
    buildCube(master);
    master.pivot().set(0.5f, 0.5f, 0.5f);
    TestInstance instance;
    instance.master = &master;
    instance.translate.setTranslation(Point3D(0, 0, 10));
    instance.pivot().set(0, 0, 0);

    std::vector<Vertex*> expectedVertices = toVector(mesh.vertices);
    appendAll(expectedVertices, toVector(other.vertices));
    std::vector<Edge*> expectedEdges = toVector(mesh.edges);
    appendAll(expectedEdges, toVector(other.edges));
    std::vector<Face*> expectedFaces = toVector(mesh.faces);
    appendAll(expectedFaces, toVector(other.faces));
    int count = mesh.changeCount();

    GrowArray<InnerShape*> list;
    list.append(&other);
    list.append(&mesh);
    list.append(nullptr);
    list.append(&other);
    list.append(&instance);
    mesh.combine(list);

    EXPECT_GT(mesh.changeCount(), count);
    ASSERT_EQ(mesh.vertices.count, 4 + 6 + 8);
    ASSERT_EQ(mesh.edges.count, 4 + 7 + 12);
    ASSERT_EQ(mesh.faces.count, 1 + 2 + 6);
    for (size_t i = 0; i < expectedVertices.size(); i++)
        EXPECT_EQ(mesh.vertices[int(i)], expectedVertices[i]);
    for (size_t i = 0; i < expectedEdges.size(); i++)
        EXPECT_EQ(mesh.edges[int(i)], expectedEdges[i]);
    for (size_t i = 0; i < expectedFaces.size(); i++)
        EXPECT_EQ(mesh.faces[int(i)], expectedFaces[i]);
    // Moved elements keep their state.
    EXPECT_TRUE(mesh.faces[2]->isSelected());
    EXPECT_EQ(mesh.faces[1]->material, &material);
    // The instance's part: the cube less its pivot, moved up by 10.
    for (int i = 0; i < 8; i++) {
        const Vertex* v = mesh.vertices[10 + i];
        const Vertex* m = master.vertices[i];
        expectPoint(*v, m->x - 0.5f, m->y - 0.5f, m->z - 0.5f + 10.0f);
        EXPECT_FALSE(master.vertices.contains(mesh.vertices[10 + i]));
    }

    // The others: the shape empty, the instance and its master untouched.
    EXPECT_EQ(other.vertices.count + other.edges.count + other.faces.count, 0);
    EXPECT_EQ(instance.vertices.count + instance.faces.count, 0);
    EXPECT_EQ(master.vertices.count, 8);
    EXPECT_EQ(master.faces.count, 6);
    expectPoint(*master.vertices[7], 1, 1, 1);
    EXPECT_MESH_VALID(master);

    // The pivot goes to the centre of the bounding box, the axes to the world's; the rest
    // of the mesh's settings stay.
    expectPoint(mesh.pivot(), 3.25f, 0.25f, 5.25f);
    expectPoint(mesh.axisX(), 1, 0, 0);
    expectPoint(mesh.axisY(), 0, 1, 0);
    expectPoint(mesh.axisZ(), 0, 0, 1);
    EXPECT_STREQ(mesh.name.cStr(), "Target");
    EXPECT_EQ(mesh.shadingMode(), ShadingSmooth);
    expectPoint(mesh.mirror.point, 0, 1, 0);
    EXPECT_MESH_VALID(mesh);
}

// Shapes are joined as they are: coincident vertices of two shapes stay two, and the
// edges between them are not merged.
TEST(InnerShapeCombine, NoEdgesAreMergedBetweenShapes)
{
    InnerShape mesh;
    buildQuad(mesh);
    InnerShape twin;
    buildQuad(twin);
    GrowArray<InnerShape*> list;
    list.append(&twin);
    mesh.combine(list);
    EXPECT_EQ(mesh.vertices.count, 8);
    EXPECT_EQ(mesh.edges.count, 8);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 8);
    expectPoint(mesh.pivot(), 0.5f, 0.5f, 0);
    EXPECT_MESH_VALID(mesh);
}

// Instances are read before any shape is emptied, so an instance of a listed shape, or of
// this mesh, still brings its master's geometry.
TEST(InnerShapeCombine, InstanceOfAListedShapeOrOfTheTarget)
{
    InnerShape mesh;
    buildQuad(mesh);
    InnerShape other;
    buildQuad(other);
    TestInstance ofOther, ofMesh;
    ofOther.master = &other;
    ofOther.translate.setTranslation(Point3D(0, 0, 2));
    ofMesh.master = &mesh;
    ofMesh.translate.setTranslation(Point3D(0, 0, -2));
    GrowArray<InnerShape*> list;
    list.append(&other);
    list.append(&ofOther);
    list.append(&ofMesh);
    mesh.combine(list);
    EXPECT_EQ(mesh.vertices.count, 16);
    EXPECT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.vertices[8]->z, 2.0f);
    EXPECT_EQ(mesh.vertices[12]->z, -2.0f);
    EXPECT_EQ(other.vertices.count, 0);
    expectPoint(mesh.pivot(), 0.5f, 0.5f, 0);
    EXPECT_MESH_VALID(mesh);
}

TEST(InnerShapeCombine, UnreadableInstanceAndNothingElse)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.pivot().set(7, 7, 7);
    OpaqueInstance opaque;
    buildQuad(opaque);
    GrowArray<InnerShape*> list;
    list.append(&opaque);
    list.append(&mesh);
    mesh.combine(list);
    EXPECT_EQ(mesh.vertices.count, 4);
    EXPECT_EQ(opaque.vertices.count, 4);
    EXPECT_MESH_VALID(opaque);
    // The axes are reset all the same.
    expectPoint(mesh.pivot(), 0.5f, 0.5f, 0);
    EXPECT_MESH_VALID(mesh);

    InnerShape empty;
    empty.combine(GrowArray<InnerShape*>());
    EXPECT_EQ(empty.vertices.count, 0);
    expectPoint(empty.pivot(), 0, 0, 0);
}
