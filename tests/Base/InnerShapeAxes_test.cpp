#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

void expectPoint(const Point3D& p, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

const float r2 = 0.70710678f;

} // namespace

TEST(InnerShapeAxes, ComputeAxesExamples)
{
    struct Case {
        Point3D y, reference;
        Point3D expectX, expectY, expectZ;
    };
    const Case cases[] = {
        // Zero reference: the world axis along Y's smallest component (x, ties keep x).
        {{0, 0, 2}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // A reference equal to Y: ties between x and y keep x, and z is smaller still.
        {{1, 1, 0}, {1, 1, 0}, {r2, -r2, 0}, {r2, r2, 0}, {0, 0, 1}},
        // An ordinary reference.
        {{0, 3, 0}, {2, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        // Y along x: the smallest component is y.
        {{5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // A reference parallel to Y but not equal to it gives no X and Z.
        {{0, 0, 1}, {0, 0, -2}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        // A zero Y direction.
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        InnerShape mesh;
        mesh.computeAxes(c.y, c.reference);
        SCOPED_TRACE(testing::Message() << "y (" << c.y.x << ", " << c.y.y << ", " << c.y.z << ")");
        expectPoint(mesh.axisX(), c.expectX.x, c.expectX.y, c.expectX.z);
        expectPoint(mesh.axisY(), c.expectY.x, c.expectY.y, c.expectY.z);
        expectPoint(mesh.axisZ(), c.expectZ.x, c.expectZ.y, c.expectZ.z);
    }
}

TEST(InnerShapeAxes, SetAxesPlacesThePivotAndReadsItsOwnAxesWhole)
{
    InnerShape mesh;
    mesh.setAxes(Point3D(1, 2, 3), Point3D(0, 0, 2), Point3D(0, 0, 0));
    expectPoint(mesh.pivot(), 1, 2, 3);
    expectPoint(mesh.axisY(), 0, 0, 1);
    // Turning the frame about its own axes: the directions are copied before any is set.
    mesh.setAxes(mesh.pivot(), mesh.axisX(), mesh.axisY());
    expectPoint(mesh.axisY(), 0, 1, 0);
    expectPoint(mesh.axisX(), 1, 0, 0);
    expectPoint(mesh.axisZ(), 0, 0, 1);
}

TEST(InnerShapeAxes, ResetAxesCentresThePivotOnTheBoundingBox)
{
    InnerShape mesh;
    addVertex(mesh, 0, 0, 0);
    addVertex(mesh, 2, 4, -6);
    addVertex(mesh, 1, 1, -1);
    mesh.computeAxes(Point3D(1, 1, 1), Point3D(0, 0, 0));
    mesh.axisX().normal.set(1, 1, 1);
    mesh.resetAxes();
    expectPoint(mesh.pivot(), 1, 2, -3);
    expectPoint(mesh.axisX(), 1, 0, 0);
    expectPoint(mesh.axisY(), 0, 1, 0);
    expectPoint(mesh.axisZ(), 0, 0, 1);
    EXPECT_EQ(mesh.axisX().normal.x, 0.0f);
    EXPECT_EQ(mesh.axisX().normal.z, 0.0f);
}

TEST(InnerShapeAxes, ResetAxesOfAnEmptyMeshChangesNothing)
{
    InnerShape mesh;
    mesh.setAxes(Point3D(4, 5, 6), Point3D(1, 0, 0), Point3D(0, 0, 0));
    mesh.resetAxes();
    expectPoint(mesh.pivot(), 4, 5, 6);
    expectPoint(mesh.axisY(), 1, 0, 0);
}
