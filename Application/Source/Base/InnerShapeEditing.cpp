// The editing operations of the mesh whose work belongs to the mesh operations. Until those
// are built here, each reports failure where it has a result and changes nothing.
#include "Base/InnerShape.h"

#include "Base/Face.h"

void InnerShape::appendEdges(const GrowArray<Vertex*>&) {}

bool InnerShape::bridgeFaces(Face*, Face*) { return false; }

void InnerShape::dissolveEdges(const GrowArray<Edge*>&) {}

void InnerShape::dissolveVertices(const GrowArray<Vertex*>&) {}

InnerShape* InnerShape::booleanOperation(InnerShape*, int) { return nullptr; }
