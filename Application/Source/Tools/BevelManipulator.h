#pragma once
// Bevel: the selected edges (or the corner edges of the selected faces, or every edge of the
// selected objects) become strips, or the selected vertices become small faces, whose
// width is the amount. The topology changes at the begin, as one undo step with the marker
// that ends the operation; the drag only moves the new vertices.

#include "Base/GrowArray.h"
#include "Tools/ValueManipulator.h"

class BevelManipulator : public ValueManipulator {
public:
    explicit BevelManipulator(ShapeAdjuster* frame);

    bool begin() override;
    // The handle stays current wherever the cursor is: a left press always restarts the drag.
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool allowsHighlight() override;

    // The edges a bevel of these targets works on: the edges; else the faces' corner edges,
    // each once, in face and corner order; else none when there are vertices (a vertex
    // bevel); else every edge of every shape.
    static GrowArray<Edge*> edgesToBevel(const GrowArray<Shape*>& shapes, const GrowArray<Face*>& faces,
                                         const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices);
};
