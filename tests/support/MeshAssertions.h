#pragma once
// gtest form of the mesh invariant checker: use after every operation that edits a mesh.

#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#define EXPECT_MESH_VALID(mesh) EXPECT_EQ(std::string(), checkMeshInvariants(mesh))
#define ASSERT_MESH_VALID(mesh) ASSERT_EQ(std::string(), checkMeshInvariants(mesh))
// For a mesh meant to have slits (see MeshInvariants.h): exactly that many.
#define EXPECT_MESH_VALID_WITH_SLITS(mesh, slits) EXPECT_EQ(std::string(), checkMeshInvariants((mesh), (slits)))
