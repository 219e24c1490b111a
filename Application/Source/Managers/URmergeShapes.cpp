/*
 * Keeps two sets of shape copies, taken before the merge and at commit, and restores a side by
 * copying it back onto the live shapes. Each copy has the index of its shape.
 */
#include "Managers/URmergeShapes.h"

#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

namespace {

void takeCopies(const GrowArray<Shape*>& shapes, GrowArray<Shape*>& copies)
{
    copies.reserve(shapes.count);
    for (Shape* shape : shapes) {
        Shape* copy = new Shape;
        copy->copyFrom(shape);
        copies.append(copy);
    }
}

bool putBack(const GrowArray<Shape*>& shapes, const GrowArray<Shape*>& copies)
{
    // Until commit has run, afterCopies is empty, so redo of a non-empty list stops here.
    if (copies.count != shapes.count)
        return false;
    for (int i = 0; i < shapes.count; i++) {
        shapes.data[i]->copyFrom(copies.data[i]);
        // The levels are rebuilt after the base elements they depend on are back.
        shapes.data[i]->rebuildLevels();
    }
    return true;
}

// The copies only borrow the elements, which belong to the live shapes.
void releaseCopies(GrowArray<Shape*>& copies)
{
    for (Shape* copy : copies) {
        // Emptied before recycle, so the pooled shape does not take the live shapes' elements with
        // it.
        copy->vertices.clear();
        copy->edges.clear();
        copy->faces.clear();
        copy->recycle();
    }
    copies.clear();
}

} // namespace

URmergeShapes::URmergeShapes(const GrowArray<Shape*>& mergedShapes) : shapes(mergedShapes)
{
    takeCopies(shapes, beforeCopies);
}

URmergeShapes::~URmergeShapes()
{
    releaseCopies(beforeCopies);
    releaseCopies(afterCopies);
}

bool URmergeShapes::commit()
{
    takeCopies(shapes, afterCopies);
    return true;
}

bool URmergeShapes::undo()
{
    return putBack(shapes, beforeCopies);
}

bool URmergeShapes::redo()
{
    return putBack(shapes, afterCopies);
}
