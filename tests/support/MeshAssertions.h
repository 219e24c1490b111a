#pragma once
// gtest form of the mesh invariant checker: use after every operation that edits a mesh.

#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#define EXPECT_MESH_VALID(mesh) EXPECT_EQ(std::string(), checkMeshInvariants(mesh))
#define ASSERT_MESH_VALID(mesh) ASSERT_EQ(std::string(), checkMeshInvariants(mesh))
