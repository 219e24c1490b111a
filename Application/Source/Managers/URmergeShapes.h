#pragma once
// Undo record of a combine or merge of shapes: the element lists of the shapes before and
// after, by pointer (the element objects are never copied), either of which undo and redo
// put back. The commands add it in one group with the record of the objects the merge took
// out of the scene.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Shape;

class URmergeShapes : public UndoCommand {
public:
    // Not owned.
    GrowArray<Shape*> shapes;
    // One pooled shape per shape, borrowing its element lists, name, shading mode,
    // show-textures bit, pivot and axes: taken at construction and at commit. Owned.
    GrowArray<Shape*> beforeCopies;
    GrowArray<Shape*> afterCopies;

    explicit URmergeShapes(const GrowArray<Shape*>& mergedShapes);
    ~URmergeShapes() override;

    bool commit() override;
    // false when the copies do not match the shape list.
    bool undo() override;
    bool redo() override;
};
