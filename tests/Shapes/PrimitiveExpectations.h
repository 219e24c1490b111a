#pragma once
// Reading a built primitive back as plain numbers for table-driven expectations: vertex
// positions in list order, face corners and edge ends as vertex list positions.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/PointAssertions.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using Corners = std::vector<std::vector<int>>;
using EdgeEnds = std::vector<std::pair<int, int>>;

inline std::unordered_map<const Vertex*, int> vertexNumbers(const InnerShape& mesh)
{
    std::unordered_map<const Vertex*, int> numbers;
    for (int i = 0; i < mesh.vertices.count; i++)
        numbers[mesh.vertices.data[i]] = i;
    return numbers;
}

// Every face's outer ring as vertex list positions (-1 for a vertex not in the list).
inline Corners faceCorners(const InnerShape& mesh)
{
    auto numbers = vertexNumbers(mesh);
    Corners out;
    for (const Face* f : mesh.faces) {
        std::vector<int> ring;
        for (const FaceCorner& c : f->corners)
            ring.push_back(numbers.count(c.vertex) ? numbers[c.vertex] : -1);
        out.push_back(ring);
    }
    return out;
}

inline EdgeEnds edgeEnds(const InnerShape& mesh)
{
    auto numbers = vertexNumbers(mesh);
    EdgeEnds out;
    for (const Edge* e : mesh.edges)
        out.emplace_back(numbers.count(e->end1) ? numbers[e->end1] : -1, numbers.count(e->end2) ? numbers[e->end2] : -1);
    return out;
}

inline void expectPositions(const InnerShape& mesh, const std::vector<P3>& expected, float tol = 1e-5f)
{
    ASSERT_EQ(int(expected.size()), mesh.vertices.count);
    for (size_t i = 0; i < expected.size(); i++)
        expectPoint(*mesh.vertices.data[i], expected[i], tol, ("vertex " + std::to_string(i)).c_str());
}

inline bool positionsFinite(const InnerShape& mesh)
{
    for (const Vertex* v : mesh.vertices)
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    return std::isfinite(mesh.pivot().x) && std::isfinite(mesh.pivot().y) && std::isfinite(mesh.pivot().z);
}

inline bool isEmptyMesh(const InnerShape& mesh)
{
    return mesh.vertices.count == 0 && mesh.edges.count == 0 && mesh.faces.count == 0;
}

// The stored normal of face i, compared with the expected direction.
inline void expectFaceNormal(const InnerShape& mesh, int i, P3 expected, float tol = 1e-4f)
{
    expectPoint(mesh.faces.data[i]->normal, expected, tol, ("normal of face " + std::to_string(i)).c_str());
}
