#pragma once
// The colour-id pictures' vertex and edge passes: every vertex (edge) of a shape in its own
// id colour (three bytes an element, in list order) in one GL batch. They draw what the
// one-element draws (InnerShape::drawVertexId, drawEdgeId and a shape's display-level
// forms) draw, without a batch per element, which on a dense mesh costs the GL far more
// than the elements themselves.

class InnerShape;

void drawVertexIdBatch(InnerShape* shape, const unsigned char* rgbPerVertex);
void drawEdgeIdBatch(InnerShape* shape, const unsigned char* rgbPerEdge);
