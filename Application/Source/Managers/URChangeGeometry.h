#pragma once
// Undo record of a change to one shape's geometry: any change that may add, remove or
// reconnect vertices, edges and faces. Constructed before the change, it keeps the content
// of every element in flat arrays; its commit compares the two states and makes copies of
// what differs only. Undo and redo
// exchange the states in place, so the element objects stay the same objects throughout and
// pointers held elsewhere (the selection, other records) stay valid.
//
// The mesh operations take removed elements out of the shape without recycling them: the
// record (with ownsRemovedElements) is their only owner and recycles them when destroyed.

#include "Base/GrowArray.h"
#include "Managers/URChangeGeometryCopies.h"
#include "Managers/UndoCommand.h"

class DisplacementSnapshot;
class Edge;
class Face;
class Geometry;
class Shape;
class Vertex;

class URChangeGeometry : public UndoCommand {
public:
    // Live elements whose content differs between the two states: faces, edges, vertices,
    // and last the shape.
    GrowArray<Geometry*> changedElements;
    // Parallel to changedElements: each one's content in the state not showing; the last
    // entry is savedShape. Owned.
    GrowArray<Geometry*> savedCopies;
    // Not in the shape in the showing state (at first: what the change removed): faces,
    // edges, vertices.
    GrowArray<Geometry*> removedElements;
    // In the shape in the showing state but not in the other (at first: what it created).
    GrowArray<Geometry*> addedElements;
    // The element lists (by pointer), name, shading mode, show-textures bit, pivot and axes
    // of the state not showing. Owned; it only borrows the elements.
    Shape* savedShape = nullptr;
    // Between construction and commit: the content of every element in list order, or, for
    // a local change, of every element within its reach.
    FlatElementCopies kept;
    // A local change: the elements kept, parallel to what is kept. Empty otherwise (it
    // follows the lists).
    GrowArray<Edge*> copiedEdges;
    GrowArray<Face*> copiedFaces;
    GrowArray<Vertex*> copiedVertices;
    bool local = false;
    // Not owned.
    Shape* shape = nullptr;
    // The elements outside the shape belong to the record.
    bool ownsRemovedElements = true;
    // The displacement of the state not showing; null when the shape had none when the
    // record was made. Owned.
    DisplacementSnapshot* displacementSnapshot = nullptr;
    // Positions in the edge list of the seam edges of the state not showing (an edge copy
    // does not carry the seam flag).
    GrowArray<int> seamEdgeIndices;
    // A local change keeps the seam flags of its reach instead, by edge, exchanged at undo.
    GrowArray<Edge*> reachEdges;
    GrowArray<char> reachSeams;

    // Before the change. ownsRemoved is false when the elements the change takes out of the
    // shape live on elsewhere (faces broken off into a new shape, bridged shapes).
    URChangeGeometry(Shape* changedShape, bool ownsRemoved);
    // Before a change that alters no element beyond the reach of the listed vertices: their
    // edges, the faces of those edges, and every edge and vertex of those faces' rings. It
    // may add elements anywhere in the lists and take out elements within the reach. Only
    // the reach is copied, so the record costs what the change touches, not the mesh. Under
    // live symmetry (partners may be relinked anywhere) it copies everything, as above.
    URChangeGeometry(Shape* changedShape, bool ownsRemoved, const GrowArray<Vertex*>& around);
    ~URChangeGeometry() override;

    // Keeps only the differences; always true.
    bool commit() override;
    // Exchanges the two states; false when the record is inconsistent.
    bool undo() override;
    bool redo() override { return undo(); }

private:
    // The comparison of one kind (faces, edges or vertices) at commit.
    template <class T, class Same, class Copy>
    void keepDifferences(int keptCount, const GrowArray<T*>& copied, const GrowArray<T*>& oldList,
                         const GrowArray<T*>& newList, Same same, Copy copy);
    // The state saved before any change: the shape's lists and settings, the displacement.
    void saveShape();
    void copyEverything();
    void copyReach(const GrowArray<Vertex*>& around);
};
