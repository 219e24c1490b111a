/*
 * Builds meshes in two stages: vertices and faces are appended first, with corners that have no
 * edges, and finishTopology then supplies the edges in one pass. A builder made of others holds
 * that pass back until all the parts are in. The grid and the tube count from the vertices already
 * present, so they can be added to a mesh that has some, while the slit and mirrored grids work
 * over the whole mesh and expect it empty.
 */
#include "support/MeshFixtures.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/MirrorPlane.h"
#include "Base/Vertex.h"

#include <cmath>

Vertex* addVertex(InnerShape& mesh, float x, float y, float z)
{
    Vertex* v = new Vertex(x, y, z);
    mesh.vertices.append(v);
    return v;
}

Face* addFace(InnerShape& mesh, std::initializer_list<Vertex*> corners)
{
    Face* f = new Face();
    for (Vertex* v : corners)
        f->appendVertex(v);
    mesh.faces.append(f);
    return f;
}

void addHoleRing(Face* face, std::initializer_list<Vertex*> corners)
{
    // The hole is stored by value, so it is appended empty and its corners go into the stored
    // copy.
    face->holes.append(Face());
    for (Vertex* v : corners)
        face->holes.last().appendVertex(v);
}

Edge* addEdge(InnerShape& mesh, Vertex* a, Vertex* b)
{
    Edge* e = new Edge(a, b);
    // An edge with no face counts as boundary, by the same rule of at most one face that
    // checkMeshInvariants applies.
    e->setBoundary(true);
    mesh.edges.append(e);
    return e;
}

static void finishIf(InnerShape& mesh, bool finish)
{
    if (finish)
        mesh.finishTopology();
}

void buildQuad(InnerShape& mesh, bool finish)
{
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* d = addVertex(mesh, 0, 1, 0);
    addFace(mesh, {a, b, c, d});
    finishIf(mesh, finish);
}

void buildGrid(InnerShape& mesh, int cols, int rows, bool finish, int skipFace)
{
    // Offset of this grid's first vertex. In an empty mesh with cols = 2, vertex (1, 1) is 1 * 3 +
    // 1 = 4.
    const int first = mesh.vertices.count;
    mesh.vertices.reserve(first + (cols + 1) * (rows + 1));
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(mesh, float(i), float(j), 0.0f);
    mesh.faces.reserve(mesh.faces.count + cols * rows);
    auto at = [&](int i, int j) { return mesh.vertices.data[first + j * (cols + 1) + i]; };
    // A skipped face keeps its vertices, and the faces after it move down one place: in a 3 x 3
    // grid with skipFace 4, face number 5 sits at index 4.
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            if (j * cols + i != skipFace)
                addFace(mesh, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    finishIf(mesh, finish);
}

Edge* buildSlitGrid(InnerShape& mesh)
{
    buildGrid(mesh, 2, 1);
    Edge* middle = nullptr;
    // A 2 x 1 grid has just one edge with two faces, the one between its quads.
    for (Edge* e : mesh.edges)
        if (e->faces.count == 2)
            middle = e;
    Face* right = middle->faces[1];
    // The new edge has the same two ends, so the quads still share both vertices and are separate
    // only in their edges. The corner, both face lists and both boundary bits must change
    // together.
    Edge* own = new Edge(middle->end1, middle->end2);
    right->corners[right->edgeIndex(middle)].edge = own;
    own->addFace(right);
    own->setBoundary(true);
    middle->faces.remove(right);
    middle->setBoundary(true);
    mesh.edges.append(own);
    return own;
}

void buildMirroredGrid(InnerShape& mesh, int cols, int rows)
{
    buildGrid(mesh, cols, rows);
    // The shift has to come before the plane at x = 0 is used. With cols = 2 the columns land on
    // -1, 0 and 1, the middle one on the plane; an odd cols leaves no vertex on it.
    for (Vertex* v : mesh.vertices)
        v->x -= 0.5f * float(cols);
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    mesh.setSymmetryOn(true);
}

void buildCube(InnerShape& mesh, const Point3D& center, float half, bool finish)
{
    Vertex* v[8];
    // For example k = 5 (bits 0 and 2) is +x, -y, +z, which is (1, 0, 1) for the default cube. The
    // face lists below rely on this numbering for their outward winding.
    for (int k = 0; k < 8; k++)
        v[k] = addVertex(mesh, center.x + (k & 1 ? half : -half), center.y + (k & 2 ? half : -half),
                         center.z + (k & 4 ? half : -half));
    addFace(mesh, {v[0], v[2], v[3], v[1]}); // -z
    addFace(mesh, {v[4], v[5], v[7], v[6]}); // +z
    addFace(mesh, {v[0], v[1], v[5], v[4]}); // -y
    addFace(mesh, {v[2], v[6], v[7], v[3]}); // +y
    addFace(mesh, {v[0], v[4], v[6], v[2]}); // -x
    addFace(mesh, {v[1], v[3], v[7], v[5]}); // +x
    finishIf(mesh, finish);
}

void buildTwoCubes(InnerShape& mesh, bool finish)
{
    // The cubes span x = 0 to 1 and 3 to 4 and share no vertex; one finishing pass then serves
    // both.
    buildCube(mesh, Point3D(0.5f, 0.5f, 0.5f), 0.5f, false);
    buildCube(mesh, Point3D(3.5f, 0.5f, 0.5f), 0.5f, false);
    finishIf(mesh, finish);
}

void buildQuadWithHole(InnerShape& mesh, bool finish)
{
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 3, 0, 0);
    Vertex* c = addVertex(mesh, 3, 3, 0);
    Vertex* d = addVertex(mesh, 0, 3, 0);
    Vertex* e = addVertex(mesh, 1, 1, 0);
    Vertex* f = addVertex(mesh, 1, 2, 0);
    Vertex* g = addVertex(mesh, 2, 2, 0);
    Vertex* h = addVertex(mesh, 2, 1, 0);
    Face* face = addFace(mesh, {a, b, c, d});
    // Up, right, then down: clockwise from +z, against the counter-clockwise outer ring.
    addHoleRing(face, {e, f, g, h});
    finishIf(mesh, finish);
}

void buildCylinderStrip(InnerShape& mesh, int segments, int rows, bool finish)
{
    const int first = mesh.vertices.count;
    // The angle between neighbouring columns in radians, as acos(-1) is pi; 4 segments give a
    // quarter turn.
    const double turn = 2.0 * std::acos(-1.0) / segments;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i < segments; i++)
            addVertex(mesh, float(std::cos(turn * i)), float(std::sin(turn * i)), float(j));
    // The wrap closes the tube: with 4 segments, column 4 is column 0 again, so the last quad of a
    // row reuses the first column's vertices and leaves no seam.
    auto at = [&](int i, int j) { return mesh.vertices.data[first + j * segments + (i % segments)]; };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < segments; i++)
            addFace(mesh, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    finishIf(mesh, finish);
}

void stripEdges(InnerShape& mesh)
{
    // Corners, hole rings included, let go of their edges before these are recycled, so none is
    // left holding an edge that is back in the pool. The list is cleared last because the
    // recycling loop walks it.
    for (Face* f : mesh.faces) {
        for (FaceCorner& c : f->corners)
            c.edge = nullptr;
        for (Face& hole : f->holes)
            for (FaceCorner& c : hole.corners)
                c.edge = nullptr;
    }
    for (Edge* e : mesh.edges)
        e->recycle();
    mesh.edges.clear();
}
