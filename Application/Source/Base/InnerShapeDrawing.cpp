// Drawing, refresh and smoothing of the mesh. Until the drawing code is built here these
// draw nothing, refresh nothing and report that nothing was drawn.
#include "Base/InnerShape.h"

#include "Base/Face.h"

void InnerShape::drawFlat() {}

void InnerShape::drawFacesInColor(const unsigned char*) {}

void InnerShape::drawFacesInRgba(float, float, float, float) {}

void InnerShape::drawSmooth() {}

void InnerShape::drawSmoothBlended() {}

void InnerShape::drawWire() {}

void InnerShape::drawPoints() {}

void InnerShape::drawNormals() {}

bool InnerShape::drawHighlight(Geometry*, int) { return false; }

void InnerShape::drawFaceId(int, const unsigned char*) {}

void InnerShape::drawEdgeId(int, const unsigned char*) {}

void InnerShape::drawVertexId(int, const unsigned char*) {}

void InnerShape::drawObjectId(const unsigned char*) {}

void InnerShape::drawWireId(const unsigned char*) {}

void InnerShape::refresh(bool, bool, int) {}

void InnerShape::refreshFaces(const GrowArray<Face*>&, bool, bool, int) {}
