#pragma once
// Small helpers shared by the manipulation frame's tests.
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

#include "support/ListHelpers.h"

#include <gtest/gtest.h>

// Every vertex of the mesh, in list order.
inline GrowArray<Vertex*> allVertices(InnerShape& mesh)
{
    GrowArray<Vertex*> out;
    for (Vertex* v : mesh.vertices)
        out.append(v);
    return out;
}

inline Point3D positionOf(const Vertex* v) { return Point3D(v->x, v->y, v->z); }

// Edit mode is one switch for every frame: a test that turns it on must not leak it.
class AdjusterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShapeAdjuster::editMode = false;
        ShapeAdjuster::allowReposition = true;
    }
    void TearDown() override
    {
        ShapeAdjuster::editMode = false;
        ShapeAdjuster::allowReposition = true;
    }
};
