#pragma once
// The imperfect draw of an all-quad level (one quad through corner 2 of each group of four
// faces, see InnerShape::drawQuadGroupsSmooth) packed into client vertex arrays. A view
// drag draws the same level at every step while nothing can edit it, so the frames after
// the first send the packed corners in a few glDrawArrays calls instead of walking the
// faces, their corner lists and their vertices again.
//
// The arrays stand for the mesh as it was packed: the mesh drops them (dropQuadGroupArrays)
// at every refresh, clear and copy, and the shape at every change of its levels and when
// the view stops moving.


#include <cstddef>
#include <cstdint>
#include <vector>

class Face;
class InnerShape;
class Material;

class QuadGroupArrays {
public:
    // Packs what the plain grouped draw of mesh draws, smooth (vertex normals) or flat (the
    // group's first face normal at every corner). Runs the material step of the plain draw
    // on every group's first face without touching GL: a face without material gets
    // Face::defaultMaterial written in.
    void build(InnerShape& mesh, bool smooth);
    // True when packed from mesh's current lists in this shading.
    bool matches(const InnerShape& mesh, bool smooth) const;
    // The plain grouped draw's GL calls and end state (shade model, texturing, materials,
    // current normal and texture coordinates), from the arrays.
    void draw(const InnerShape& mesh) const;

    // Bytes the arrays hold, for the tests of the memory they keep.
    size_t byteSize() const;

private:
    // One corner as GL_T2F_N3F_V3F lays it out.
    struct Corner {
        float u, v;
        float nx, ny, nz;
        float x, y, z;
    };
    // Consecutive visible groups of one material.
    struct Run {
        Material* material;
        int32_t first; // first corner
        int32_t count; // corners
    };

    std::vector<Corner> corners;
    std::vector<Run> runs;
    // The material of the last group met, hidden or not: the current one after the plain draw.
    Material* lastMaterial = nullptr;
    bool packedSmooth = false;
    // What the arrays were packed from.
    Face* const* faceData = nullptr;
    int32_t faceCount = -1;
    int32_t vertexCount = -1;
    int32_t changeCount = 0;
};
