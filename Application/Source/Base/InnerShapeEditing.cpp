// The editing operations of the mesh whose work belongs to the mesh operations. Until those
// are built here, each reports failure where it has a result and changes nothing.
#include "Base/InnerShape.h"

#include "Base/Face.h"

bool InnerShape::bevelVertices(const GrowArray<Vertex*>&, ShapeAdjuster*) { return false; }

void InnerShape::divideFaces(const GrowArray<Face*>&, ShapeAdjuster*, GrowArray<Face*>*) {}

void InnerShape::appendPolygon(const GrowArray<Vertex*>&) {}

Face* InnerShape::splitFaceAtPoints(const GrowArray<Vertex*>&, Face*) { return nullptr; }

InnerShape* InnerShape::booleanOperation(InnerShape*, int) { return nullptr; }
