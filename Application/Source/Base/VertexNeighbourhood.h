#pragma once
// What a mesh holds around a few vertices, found without a walk over its faces or a table of
// the whole mesh: an edit that touches a handful of elements looks only at those.
#include "Base/GrowArray.h"

class Edge;
class Face;
class InnerShape;
class Vertex;

struct VertexNeighbourhood {
    // The given vertices by address, each once.
    GrowArray<Vertex*> sorted;
    // The mesh's edges with an end among them, in edge-list order: one pass over the edge
    // list that reads only each edge's ends.
    GrowArray<Edge*> edges;
    // The faces of those edges, each once: every face through one of the vertices.
    GrowArray<Face*> faces;

    VertexNeighbourhood(const InnerShape& mesh, const GrowArray<Vertex*>& around);
    bool holds(const Vertex* v) const;
    // The earliest listed edge joining a and b (the one the edge rebuild keeps), or null.
    Edge* edgeJoining(const Vertex* a, const Vertex* b) const;
};
