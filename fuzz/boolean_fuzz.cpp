// Two small closed meshes, each one or two boxes whose corners snap to a coarse grid (so
// shared planes, edges and corners are common), sometimes turned a quarter about an axis,
// through the boolean operation. The inputs must come out unchanged, and every result
// that is returned must be sound, closed and consistently oriented.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "FuzzBytes.h"

#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/MeshMeasures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Grid steps of a half; a box is never flat.
float gridValue(FuzzBytes& in) { return float(in.next() % 9) * 0.5f; }

void addBox(InnerShape& mesh, FuzzBytes& in)
{
    float lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        const float a = gridValue(in), b = gridValue(in);
        lo[k] = a < b ? a : b;
        hi[k] = a < b ? b : a;
        if (lo[k] == hi[k])
            hi[k] += 0.5f;
    }
    const int first = mesh.vertices.count;
    buildCube(mesh, Point3D(0.5f, 0.5f, 0.5f), 0.5f, false);
    for (int i = first; i < mesh.vertices.count; i++) {
        Vertex* v = mesh.vertices.data[i];
        v->set(lo[0] + v->x * (hi[0] - lo[0]), lo[1] + v->y * (hi[1] - lo[1]), lo[2] + v->z * (hi[2] - lo[2]));
    }
}

void buildOperand(InnerShape& mesh, FuzzBytes& in)
{
    const uint8_t shape = in.next();
    addBox(mesh, in);
    if (shape & 1)
        addBox(mesh, in);
    mesh.finishTopology();
    // A quarter turn about one axis through (1, 1, 1) keeps the corners on the grid.
    const int axis = (shape >> 1) % 4;
    if (axis < 3) {
        for (Vertex* v : mesh.vertices) {
            float p[3] = {v->x - 1.0f, v->y - 1.0f, v->z - 1.0f};
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            const float t = p[i];
            p[i] = -p[j];
            p[j] = t;
            v->set(p[0] + 1.0f, p[1] + 1.0f, p[2] + 1.0f);
        }
    }
    for (Face* f : mesh.faces)
        f->computeNormal();
}

std::vector<Point3D> positions(const InnerShape& mesh)
{
    std::vector<Point3D> out;
    for (const Vertex* v : mesh.vertices)
        out.push_back(*v);
    return out;
}

bool samePositions(const std::vector<Point3D>& a, const InnerShape& mesh)
{
    if (int(a.size()) != mesh.vertices.count)
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != mesh.vertices.data[i]->x || a[i].y != mesh.vertices.data[i]->y || a[i].z != mesh.vertices.data[i]->z)
            return false;
    return true;
}

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "boolean_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64)
        return 0;
    FuzzBytes in(data, size);
    InnerShape base, tool;
    buildOperand(base, in);
    buildOperand(tool, in);
    const int operation = in.next() % 3;
    const std::vector<Point3D> baseBefore = positions(base), toolBefore = positions(tool);

    const char* failure = nullptr;
    InnerShape* result = tool.booleanOperation(&base, operation, &failure);
    if (!samePositions(baseBefore, base) || !samePositions(toolBefore, tool))
        fail("an input changed", "");
    if (!result) {
        if (!failure)
            fail("null without a message", "");
        return 0;
    }
    const std::string fault = checkMeshInvariants(*result);
    if (!fault.empty())
        fail("unsound result:", fault);
    const std::string open = closednessFault(*result);
    if (!open.empty())
        fail("open result:", open);
    const std::string turned = orientationFault(*result);
    if (!turned.empty())
        fail("misoriented result:", turned);
    result->recycle();
    return 0;
}
