// Instances without drawing: the master link, the scale and mirror tests, scaling along an
// axis, the transform cache, the live mirror and meshes made from an instance.
#include "Shapes/ShapeInstance.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"

#include "support/MeshFixtures.h"
#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The caller's array must hold 16 floats. The three factors sit at 0, 5 and 10, the diagonal of a
// 4 x 4 matrix, so the result is the same whether the matrix is read by rows or by columns.
void diagonal(float* m, float x, float y, float z)
{
    for (int k = 0; k < 16; k++)
        m[k] = 0.0f;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
}

void expectNear(const Point3D& expected, const Point3D& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A master whose local axes are turned a quarter about y and whose pivot is off the origin.
void turnAxes(Shape& s)
{
    // Local X points along world -z and local Z along world +x. X cross Y still gives Z, so the
    // turned frame adds no mirroring of its own to the tests that use it.
    s.setPivotPosition(Point3D(1.0f, 2.0f, 3.0f));
    s.axisX().set(0.0f, 0.0f, -1.0f);
    s.axisY().set(0.0f, 1.0f, 0.0f);
    s.axisZ().set(1.0f, 0.0f, 0.0f);
}

} // namespace

// However an instance is given its source (constructor, scene constructor, setMaster or copy), a
// source that is itself an instance is replaced by that instance's master. Links therefore stay
// one step deep.
TEST(ShapeInstance, AnInstanceOfAnInstanceDrawsTheRealMaster)
{
    Shape master;
    buildCube(master);
    ShapeInstance first(&master, false);
    ShapeInstance second(&first, false);
    EXPECT_EQ(&master, second.master);
    EXPECT_EQ(&master, second.instanceMaster());
    ShapeInstance fromScene(&second, first.scaleMatrix, master.pivot(), master.axisX(), master.axisY(), master.axisZ());
    EXPECT_EQ(&master, fromScene.master);
    ShapeInstance other(&master, false);
    other.setMaster(&second);
    EXPECT_EQ(&master, other.master);
    // A copy keeps the master link but is an ordinary instance, not somebody's live mirror.
    ShapeInstance pasted(second);
    EXPECT_EQ(&master, pasted.master);
    EXPECT_FALSE(pasted.mirrorInstance);
    EXPECT_EQ(2, pasted.shapeKind());
    EXPECT_FALSE(pasted.isEditable());
}

// Scaled means that some factor differs from 1; mirrored means an odd number of negative factors.
// So (-1, -1, 1) is scaled but not mirrored: its product is +1, a half turn about z. A NaN factor
// counts as scaled and not as mirrored.
TEST(ShapeInstance, ScaledAndMirroredFollowTheScaleMatrix)
{
    struct Case {
        float x, y, z;
        bool scaled, mirrored;
    };
    const Case cases[] = {
        {1, 1, 1, false, false}, {-1, 1, 1, true, true},   {-1, -1, 1, true, false},
        {-1, -1, -1, true, true}, {2, 1, 1, true, false},  {NAN, 1, 1, true, false},
    };
    Shape master;
    buildQuad(master);
    ShapeInstance instance(&master, false);
    for (const Case& c : cases) {
        float m[16];
        diagonal(m, c.x, c.y, c.z);
        instance.setScaleMatrix(m);
        EXPECT_EQ(c.scaled, instance.isScaled()) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(c.scaled, instance.scaledFlag);
        EXPECT_EQ(c.mirrored, instance.isMirrored()) << c.x << " " << c.y << " " << c.z;
    }

    // -1 along a slanted axis leaves no diagonal element negative but still mirrors.
    Matrix4D slanted;
    // With the axis at unit length this reflection has 0, 0, 1 on its diagonal and -1 in the two
    // x-y places. Its determinant is 0 * 0 - (-1) * (-1) = -1, so only a test of the whole matrix,
    // not of the diagonal signs, finds the mirroring.
    slanted.setScaleAlongAxis(Point3D(1.0f, 1.0f, 0.0f), -1.0f);
    float m[16];
    for (int k = 0; k < 16; k++)
        m[k] = float(slanted.m[k]);
    instance.setScaleMatrix(m);
    EXPECT_TRUE(instance.isMirrored());
    EXPECT_TRUE(instance.isScaled());
}

// The instance remembers the last axis. Scaling x by 2 and then by 3 gives 3, not 6, as when a
// handle is dragged; moving on to y keeps the 3 and starts a new factor from there.
TEST(ShapeInstance, RepeatedAxisReplacesItsFactorAndANewAxisBuildsOnIt)
{
    Shape master;
    buildQuad(master);
    ShapeInstance instance(&master, false);
    const Point3D x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    instance.scaleAlongAxis(x, 2.0f);
    instance.scaleAlongAxis(x, 3.0f);
    EXPECT_NEAR(3.0f, instance.scaleMatrix[0], 1e-4f);
    EXPECT_NEAR(1.0f, instance.scaleMatrix[5], 1e-4f);
    instance.scaleAlongAxis(y, 2.0f);
    EXPECT_NEAR(3.0f, instance.scaleMatrix[0], 1e-4f);
    EXPECT_NEAR(2.0f, instance.scaleMatrix[5], 1e-4f);
    EXPECT_NEAR(1.0f, instance.scaleMatrix[10], 1e-4f);
    EXPECT_TRUE(instance.scaledFlag);
    // Taking offsets from both pivots leaves only the scale: (1, 1, 0) becomes (3, 2, 0).
    expectNear(Point3D(3.0f, 2.0f, 0.0f),
               instance.worldPoint(master.pivot() + Point3D(1.0f, 1.0f, 0.0f)) - instance.pivot());

    // applyScaleAlongAxis multiplies on top and keeps the remembered axis.
    instance.applyScaleAlongAxis(y, 2.0f);
    // 2 * 2 = 4 here, yet the next scaleAlongAxis on y gives 5 and not 20. It goes back to the
    // matrix from before y was scaled, so the factor applied in between is dropped too.
    EXPECT_NEAR(4.0f, instance.scaleMatrix[5], 1e-3f);
    instance.scaleAlongAxis(y, 5.0f);
    EXPECT_NEAR(5.0f, instance.scaleMatrix[5], 1e-3f);
}

// The master's X and Y axes alone decide whether the cached axes and their inverse are rebuilt.
// Code that changes just Z keeps the old transform after this call.
TEST(ShapeInstance, CacheIsRefreshedWhenXOrYMovesButNotZ)
{
    Shape master;
    buildCube(master);
    ShapeInstance instance(&master, false);
    const float before = instance.masterAxesInverse[0];

    master.axisZ().set(0.0f, 0.0f, 2.0f);
    instance.refreshTransform(false);
    EXPECT_EQ(1.0f, instance.cachedMasterAxes[2].z) << "a Z-only change keeps the cache";
    EXPECT_EQ(before, instance.masterAxesInverse[0]);

    master.axisX().set(2.0f, 0.0f, 0.0f);
    instance.refreshTransform(false);
    EXPECT_EQ(2.0f, instance.cachedMasterAxes[0].x);
    // Once X has triggered the rebuild all three axes are copied, so the earlier Z change arrives
    // now as well.
    EXPECT_EQ(2.0f, instance.cachedMasterAxes[2].z);
    // An X axis of length 2 inverts to 0.5.
    EXPECT_NEAR(0.5f, instance.masterAxesInverse[0], 1e-6f);
}

// The test point is one unit along world x from the pivot (1, 2, 3). Its place is noted while the
// axes can still be inverted, to compare with the result after they cannot.
TEST(ShapeInstance, SingularMasterAxesKeepTheLastGoodInverse)
{
    Shape master;
    buildCube(master);
    turnAxes(master);
    ShapeInstance instance(&master, false);
    const Point3D good = instance.worldPoint(Point3D(2.0f, 2.0f, 3.0f));

    // Y equal to X and a zero Z make the determinant 0. Since Y changed, the refresh does notice
    // the new axes and has to cope with the failed inversion.
    master.axisY().set(master.axisX());
    master.axisZ().set(0.0f, 0.0f, 0.0f);
    instance.refreshTransform(false);
    const Point3D kept = instance.worldPoint(Point3D(2.0f, 2.0f, 3.0f));
    EXPECT_TRUE(std::isfinite(kept.x) && std::isfinite(kept.y) && std::isfinite(kept.z));
    expectNear(good, kept);

    // Singular from the start: the identity stands in.
    ShapeInstance fresh(&master, false);
    expectNear(Point3D(1.0f, 0.0f, 0.0f), Point3D(fresh.masterAxesInverse[0], fresh.masterAxesInverse[1],
                                                   fresh.masterAxesInverse[2]));
}

TEST(ShapeInstance, WorldPointAndDirectionFollowTheTransform)
{
    Shape master;
    buildCube(master);
    turnAxes(master);
    float scale[16];
    diagonal(scale, 2.0f, 1.0f, 1.0f);
    // Own axes on the world axes, pivot elsewhere: a master point one step along its local
    // X (world -z) lands two steps along world x from the instance's pivot.
    ShapeInstance instance(&master, scale, Point3D(10.0f, 0.0f, 0.0f), Point3D(1.0f, 0.0f, 0.0f),
                           Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f));
    // (1, 2, 2) minus the master's pivot (1, 2, 3) is (0, 0, -1), which is 1 along local X. The
    // scale makes it 2, and the instance's pivot at x = 10 brings it to 12.
    expectNear(Point3D(12.0f, 0.0f, 0.0f), instance.worldPoint(Point3D(1.0f, 2.0f, 2.0f)));
    // Directions ignore both pivots and come back at unit length: -3 along z is 3 in local X,
    // scaled to 6, then normalized to 1. A zero direction stays zero instead of turning into NaN.
    expectNear(Point3D(1.0f, 0.0f, 0.0f), instance.worldDirection(Point3D(0.0f, 0.0f, -3.0f)));
    expectNear(Point3D(0.0f, 0.0f, 0.0f), instance.worldDirection(Point3D(0.0f, 0.0f, 0.0f)));

    // Without a master there is no transform to apply, and the result is the origin rather than
    // the point passed in.
    ShapeInstance orphan(nullptr, false);
    expectNear(Point3D(0.0f, 0.0f, 0.0f), orphan.worldPoint(Point3D(1.0f, 1.0f, 1.0f)));
}

// Uneven scale factors and turned axes on both sides make a wrong order of scale and rotation show
// up in the positions.
TEST(ShapeInstance, MeshFromInstanceAndCombineMatchWorldPoint)
{
    Shape master;
    buildCube(master);
    turnAxes(master);
    float scale[16];
    diagonal(scale, 1.0f, 3.0f, 0.5f);
    ShapeInstance instance(&master, scale, Point3D(-4.0f, 1.0f, 2.0f), Point3D(0.0f, 1.0f, 0.0f),
                           Point3D(-1.0f, 0.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f));

    // The cast selects the constructor that builds a mesh from an instance. A ShapeInstance is
    // also an InnerShape, so without the cast the plain copy constructor could be chosen.
    InnerShape copy(static_cast<const InstanceSource&>(instance));
    EXPECT_MESH_VALID(copy);
    ASSERT_EQ(master.vertices.count, copy.vertices.count);
    // Vertex order is kept, so vertices can be compared index by index.
    for (int i = 0; i < master.vertices.count; i++)
        expectNear(instance.worldPoint(*master.vertices.data[i]), *copy.vertices.data[i]);

    Shape into;
    GrowArray<InnerShape*> list;
    // The target is in its own list. It is empty, so the combined mesh has just the instance's
    // vertices.
    list.append(&into);
    list.append(&instance);
    into.combine(list);
    EXPECT_MESH_VALID(into);
    ASSERT_EQ(master.vertices.count, into.vertices.count);
    for (int i = 0; i < master.vertices.count; i++)
        expectNear(instance.worldPoint(*master.vertices.data[i]), *into.vertices.data[i]);
    EXPECT_EQ(8, master.vertices.count) << "the master keeps its elements";
}

TEST(ShapeInstance, LiveMirrorKeepsItsAxisUntilTurnedOff)
{
    Shape shape;
    buildCube(shape);
    shape.setPivotPosition(Point3D(0.0f, 1.0f, 0.0f));
    shape.setInstanceMirror(true, 0);
    ShapeInstance* mirror = shape.instanceMirror;
    ASSERT_NE(nullptr, mirror);
    EXPECT_TRUE(mirror->mirrorInstance);
    EXPECT_TRUE(mirror->isMirrored());
    expectNear(Point3D(-2.0f, 3.0f, 4.0f), mirror->worldPoint(Point3D(2.0f, 3.0f, 4.0f)));

    // While the mirror is on, a second request changes neither the instance nor its axis. To
    // change axis, turn the mirror off first, as below.
    shape.setInstanceMirror(true, 4);
    EXPECT_EQ(mirror, shape.instanceMirror);
    EXPECT_EQ(0, shape.instanceMirrorAxis);
    expectNear(Point3D(1.0f, 0.0f, 0.0f), shape.instanceMirrorPlane.normal);

    shape.setInstanceMirror(false, 0);
    EXPECT_EQ(nullptr, shape.instanceMirror);
    shape.setInstanceMirror(true, 4);
    ASSERT_NE(nullptr, shape.instanceMirror);
    EXPECT_EQ(4, shape.instanceMirrorAxis);
    // Across the plane y = 1 through the pivot.
    expectNear(Point3D(2.0f, -1.0f, 4.0f), shape.instanceMirror->worldPoint(Point3D(2.0f, 3.0f, 4.0f)));
    expectNear(Point3D(0.0f, 1.0f, 0.0f), shape.instanceMirrorPlane.normal);
    expectNear(Point3D(0.0f, 1.0f, 0.0f), shape.instanceMirrorPlane.point);

    // The plane alone must reflect like the instance does: y = 3 across y = 1 gives 2 * 1 - 3 =
    // -1.
    const MirrorPlane copy = shape.instanceMirrorPlaneCopy();
    expectNear(Point3D(2.0f, -1.0f, 4.0f), copy.reflectPoint(Point3D(2.0f, 3.0f, 4.0f)));
}

TEST(ShapeInstance, MirrorAxisOutsideTheTableIsTakenAsX)
{
    for (int axis : {-3, 6, 1000}) {
        Shape shape;
        buildCube(shape);
        shape.setInstanceMirror(true, axis);
        ASSERT_NE(nullptr, shape.instanceMirror);
        EXPECT_EQ(0, shape.instanceMirrorAxis);
        expectNear(Point3D(-2.0f, 3.0f, 4.0f), shape.instanceMirror->worldPoint(Point3D(2.0f, 3.0f, 4.0f)));
        expectNear(Point3D(1.0f, 0.0f, 0.0f), shape.instanceMirrorPlane.normal);
    }
    // Writing the field directly bypasses the check in setInstanceMirror, so the plane update must
    // handle a bad axis by itself.
    Shape shape;
    shape.instanceMirrorAxis = 77;
    shape.updateInstanceMirrorPlane();
    expectNear(Point3D(1.0f, 0.0f, 0.0f), shape.instanceMirrorPlane.normal);
}

TEST(ShapeInstance, InstancesComeFromTheirPoolAndGoBack)
{
    Shape master;
    buildQuad(master);
    ShapeInstance* instance = new ShapeInstance(&master, false);
    EXPECT_TRUE(instance->isPooled());
    // Read after the instance has left the pool, so recycling it must raise the count by exactly
    // one. The master is only referenced and keeps its vertices.
    const int freeBefore = ShapeInstance::shapeInstancePool.freeCount();
    instance->recycle();
    EXPECT_EQ(freeBefore + 1, ShapeInstance::shapeInstancePool.freeCount());
    EXPECT_EQ(4, master.vertices.count);

    // Freeing a shape recycles its live mirror.
    Shape* shape = new Shape;
    buildQuad(*shape);
    shape->setInstanceMirror(true, 1);
    const int freeWithMirror = ShapeInstance::shapeInstancePool.freeCount();
    shape->recycle();
    EXPECT_EQ(freeWithMirror + 1, ShapeInstance::shapeInstancePool.freeCount());
}

// Subdivision is passed on to the master, so other instances of it would change too. Without a
// master, subdivide reports false and unsubdivide does nothing.
TEST(ShapeInstance, SubdividingAnInstanceChangesItsMaster)
{
    Shape master;
    buildCube(master);
    ShapeInstance instance(&master, false);
    EXPECT_TRUE(instance.subdivide());
    EXPECT_EQ(1, master.displayLevel());
    instance.unsubdivide();
    EXPECT_EQ(0, master.displayLevel());
    ShapeInstance orphan(nullptr, false);
    EXPECT_FALSE(orphan.subdivide());
    orphan.unsubdivide();
}
