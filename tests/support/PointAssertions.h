/*
 * Checks each component on its own, so a failure shows which axis is off; the overload taking
 * three floats passes no message on.
 */
#pragma once
// Comparing points component by component within a tolerance.
#include "Base/Point3D.h"

#include <gtest/gtest.h>

struct P3 {
    float x, y, z;
};

inline void expectPoint(const Point3D& p, P3 e, float tol = 1e-6f, const char* what = "")
{
    EXPECT_NEAR(p.x, e.x, tol) << what;
    EXPECT_NEAR(p.y, e.y, tol) << what;
    EXPECT_NEAR(p.z, e.z, tol) << what;
}

inline void expectPoint(const Point3D& p, float x, float y, float z, float tol = 1e-6f)
{
    expectPoint(p, P3{x, y, z}, tol);
}
