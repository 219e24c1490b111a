#pragma once
// What the scene writers and readers share about references: the numbers a writer gives
// the objects it writes, stored paths relative to the scene's folder, a material's texture
// found again from its stored path, and a group member found by its object and position.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <unordered_map>

class Geometry;
class Material;
class Shape;

// The objects a writer has written, numbered from 0 in writing order.
class WrittenObjects {
public:
    // -1 for an object not written.
    int numberOf(const Shape* shape) const;
    // Gives the shape the next number.
    void take(Shape* shape);
    const GrowArray<Shape*>& list() const { return written; }

private:
    std::unordered_map<const Shape*, int> numbers;
    GrowArray<Shape*> written;
};

// The path as a file in folder stores it: relative when it lies inside (as is otherwise).
GrowString storedScenePath(const GrowString& path, const GrowString& folder);
// Looks for the stored texture from folder and loads it; the reference is kept when the
// picture cannot load now (a missing file, no GL context), so that a later save keeps it.
// A note for the reader's result when the file is missing or gives no picture; "" when it
// loaded, or gave a picture that cannot be shown yet (no GL context).
GrowString loadStoredTexture(Material* material, const GrowString& stored, const GrowString& folder);
// The vertex, edge or face (by group type 0, 1, 2) at position in the object's list; null
// out of range.
Geometry* groupElementAt(Shape* object, int groupType, int position);
