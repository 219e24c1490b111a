// The editing operations of the mesh whose work belongs to the mesh operations. Until those
// are built here, each reports failure where it has a result and changes nothing.
#include "Base/InnerShape.h"

#include "Base/Face.h"

bool InnerShape::bevelVertices(const GrowArray<Vertex*>&, EditFrame*) { return false; }

void InnerShape::appendPolygon(const GrowArray<Vertex*>&) {}

InnerShape* InnerShape::booleanOperation(InnerShape*, int) { return nullptr; }
