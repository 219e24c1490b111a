#pragma once
// Local Move: the selected faces, edges and vertices move along their own normals by the
// amount.

#include "Base/GrowArray.h"
#include "Tools/ValueManipulator.h"

class Edge;
class Face;
class Shape;
class Vertex;

class NormalMoveManipulator : public ValueManipulator {
public:
    explicit NormalMoveManipulator(ShapeAdjuster* frame);

    // The selection's targets; a highlighted edge or face counts by its vertices.
    bool begin() override;
    // The local move of the given elements (the faces an extrude has just made).
    bool beginWithElements(const GrowArray<Shape*>& shapes, const GrowArray<Face*>& faces,
                           const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices);
};
