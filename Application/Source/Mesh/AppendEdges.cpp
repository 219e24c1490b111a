// Drawing a polyline of wire edges through a list of vertices, some of them perhaps new to
// the mesh; under live symmetry the mirror polyline is drawn as well.
//
// Afterwards the edges this call made read mark 0 and every other edge mark 10.
#include "Base/Edge.h"
#include "Base/InnerShape.h"
#include "Base/VertexNeighbourhood.h"

namespace {

const int OldEdge = 10;

// Joins the polyline's vertices in order by new edges, adding the vertices the mesh does
// not list yet. Where the mesh already joins two of them, its edge stays and no new one is
// made; a pair the polyline repeats is joined once. New edges carry no face, so they are
// boundary edges and no old edge's face list changes: only the edges around the polyline's
// vertices are looked at, as the edge rebuild would find them (the earliest listed edge of a
// pair). False, with nothing drawn, for fewer than two vertices.
bool drawPolyline(InnerShape& mesh, const GrowArray<Vertex*>& line)
{
    if (line.count < 2)
        return false;
    for (Vertex* v : line)
        v->mark = 0;
    mesh.fillVertexMarks(1);
    for (Vertex* v : line) {
        if (v->mark == 0) {
            v->mark = 1; // listed twice, added once
            mesh.vertices.append(v);
        }
    }

    mesh.fillEdgeMarks(OldEdge);
    VertexNeighbourhood near(mesh, line);
    for (int k = 0; k + 1 < line.count; k++) {
        // A vertex repeated in a row would make an edge from a point to itself.
        if (line.data[k] == line.data[k + 1] || near.edgeJoining(line.data[k], line.data[k + 1]))
            continue;
        Edge* e = new Edge(line.data[k], line.data[k + 1]);
        e->mark = 0;
        e->setBoundary(true);
        mesh.edges.append(e);
        near.edges.append(e);
    }
    // The cage's numbering alone: a shape's levels hold none of these elements.
    mesh.InnerShape::renumberElements();
    return true;
}

} // namespace

void InnerShape::appendEdges(const GrowArray<Vertex*>& points)
{
    bumpChangeCount();
    const int stamp = getUniqueLargeInt();
    if (points.count == 0)
        return;
    for (Vertex* v : points)
        v->tag = stamp;
    if (!drawPolyline(*this, points) || !isSymmetryOn())
        return;

    // The mirror polyline: each vertex's partner, or a new vertex at its mirror image (one
    // per listed vertex, however often it is listed). A polyline made only of listed
    // vertices is its own mirror image and is not drawn twice.
    MirrorPlane& plane = mirrorPlane();
    GrowArray<Vertex*> mirrored;
    mirrored.reserve(points.count);
    for (Vertex* v : points)
        v->mark = -1;
    bool ownImage = true;
    for (int k = 0; k < points.count; k++) {
        Vertex* v = points.data[k];
        Vertex* m = v->partner;
        if (!m) {
            if (v->mark >= 0) {
                m = mirrored.data[v->mark];
            } else {
                m = new Vertex(plane.reflectPoint(*v));
                m->tag = 0;
                v->mark = k;
            }
        }
        ownImage = ownImage && m->tag == stamp;
        mirrored.append(m);
    }
    if (ownImage)
        return;
    drawPolyline(*this, mirrored);
    reapplySymmetry();
}
