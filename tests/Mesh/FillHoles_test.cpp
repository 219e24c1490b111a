// Filling every hole along the edge list gives the faces, in the order and with the
// corners, that holePolygon and appendPolygon give one call at a time.
#include "Mesh/FillHoles.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include "support/ElementPrint.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The calls one at a time, walking the edge list again while that adds faces.
void fillOneCallAtATime(InnerShape& mesh, int limit)
{
    PointerArray<Vertex> hole;
    while (mesh.edges.count > 0) {
        const int before = mesh.faces.count;
        for (int i = 0; i < mesh.edges.count; i++)
            if (mesh.edges[i]->faces.count < 2 && mesh.holePolygon(mesh.edges[i], limit, hole))
                mesh.InnerShape::appendPolygon(hole);
        if (mesh.faces.count == before)
            break;
    }
}

// The meshes compared without the marks the searches leave.
std::string described(InnerShape& mesh)
{
    mesh.fillVertexMarks(0);
    for (Edge* e : mesh.edges)
        e->mark = 0;
    return describeTopology(mesh);
}

// A grid of cols x rows unit cells, bumped in z, with texture coordinates from x and y;
// seed picks the cells left open (about one in three). Vertex (i, j) is j * (cols + 1) + i.
// The first flat columns lie on column 0: their cells span no plane and give no texture
// frame.
void holedGrid(InnerShape& mesh, int cols, int rows, unsigned seed, int flatColumns = 0)
{
    std::mt19937 random(seed);
    std::vector<Vertex*> at;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            at.push_back(addVertex(mesh, float(i > flatColumns ? i : 0), float(j),
                                   i > flatColumns ? float(random() % 5) * 0.1f : 0.0f));
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++) {
            if (random() % 3 == 0)
                continue;
            Vertex* v[4] = {at[size_t(j * (cols + 1) + i)], at[size_t(j * (cols + 1) + i + 1)],
                            at[size_t((j + 1) * (cols + 1) + i + 1)], at[size_t((j + 1) * (cols + 1) + i)]};
            Face* f = addFace(mesh, {v[0], v[1], v[2], v[3]});
            for (int k = 0; k < 4; k++) {
                f->corners[k].u = v[k]->x / float(cols);
                f->corners[k].v = v[k]->y / float(rows);
            }
        }
    mesh.finishTopology();
    // Beside them, triangles of bare edges on the last column: two of each one's corners are
    // on no face, so their coordinates come from the frame of the first face that has one.
    if (flatColumns > 0)
        for (int j = 0; j <= rows; j++) {
            Vertex* v = at[size_t(j * (cols + 1) + cols)];
            Vertex* p = addVertex(mesh, float(cols + 1), float(j), 0.3f);
            Vertex* q = addVertex(mesh, float(cols + 1), float(j) + 0.5f, 0.1f);
            addEdge(mesh, v, p);
            addEdge(mesh, p, q);
            addEdge(mesh, q, v);
        }
}

// Only the edges of a grid, as strokes leave them, with a diagonal in some cells (seed):
// every cell a hole of three or four corners, and the outer border a long one.
void wireGrid(InnerShape& mesh, int cols, int rows, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Vertex*> at;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            at.push_back(addVertex(mesh, float(i), float(j), 0.0f));
    auto vertex = [&](int i, int j) { return at[size_t(j * (cols + 1) + i)]; };
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++) {
            if (i < cols)
                addEdge(mesh, vertex(i, j), vertex(i + 1, j));
            if (j < rows)
                addEdge(mesh, vertex(i, j), vertex(i, j + 1));
            if (i < cols && j < rows && random() % 4 == 0)
                addEdge(mesh, vertex(i, j), vertex(i + 1, j + 1));
        }
}

struct Case {
    const char* what;
    std::function<void(InnerShape&)> build;
};

} // namespace

TEST(FillHoles, GivesTheFacesOfTheCallsOneAtATime)
{
    const Case cases[] = {
        {"grid with open cells", [](InnerShape& m) { holedGrid(m, 9, 7, 1); }},
        {"grid with most cells open", [](InnerShape& m) { holedGrid(m, 6, 6, 7); }},
        {"grid whose first cells span no plane", [](InnerShape& m) { holedGrid(m, 8, 6, 5, 3); }},
        {"edges only", [](InnerShape& m) { wireGrid(m, 7, 5, 3); }},
        {"edges only, other diagonals", [](InnerShape& m) { wireGrid(m, 5, 8, 11); }},
        {"face with a hole ring", [](InnerShape& m) { buildQuadWithHole(m); }},
        {"open tube", [](InnerShape& m) { buildCylinderStrip(m, 6, 2); }},
        {"one missing face", [](InnerShape& m) { buildGrid(m, 4, 4, true, 5); }},
        {"grid under live symmetry", [](InnerShape& m) { buildMirroredGrid(m, 4, 2); }},
    };
    for (const Case& c : cases) {
        for (int limit : {3, 4, 5, 8, 0}) {
            SCOPED_TRACE(std::string(c.what) + ", limit " + std::to_string(limit));
            InnerShape reference, mesh;
            c.build(reference);
            c.build(mesh);
            fillOneCallAtATime(reference, limit);
            fillHoles(mesh, limit);
            EXPECT_MESH_VALID(mesh);
            EXPECT_EQ(described(mesh), described(reference));
        }
    }
}

// Once a walk adds no face the filling stops: a mesh without holes, an empty one, and a
// lone edge are left as they were.
TEST(FillHoles, LeavesAMeshWithNothingToCloseAsItWas)
{
    const Case cases[] = {
        {"closed cube", [](InnerShape& m) { buildCube(m); }},
        {"empty", [](InnerShape&) {}},
        {"lone edge", [](InnerShape& m) { addEdge(m, addVertex(m, 0, 0, 0), addVertex(m, 1, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InnerShape before, mesh;
        c.build(before);
        c.build(mesh);
        fillHoles(mesh, 4);
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(described(mesh), described(before));
    }
}
