#pragma once
// Undo record of a unify or reverse of face normals: it finds which recorded faces the
// change turned over and turns them back. Reversing is its own inverse.

#include "Base/Face.h"
#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

#include <cstdint>
#include <vector>

class Shape;

class URchangeFaceNormals : public UndoCommand {
public:
    // After commit: the faces whose winding the change reversed (their outer ring turned).
    GrowArray<Face*> changedFaces;
    // After commit: the hole rings that turned while their face did not, or stayed while it
    // turned. Unify turns a hole ring against its owner on its own, so undo turns these
    // alone as well as turning the changed faces.
    struct HoleRing {
        Face* face;
        int hole;
    };
    GrowArray<HoleRing> loneHoles;
    // Not owned.
    GrowArray<Shape*> shapes;
    // The change reversed every face of the shapes; undo does the same again.
    bool wholeShapes = false;
    // Between construction and commit: the recorded faces, and parallel to them where each
    // one's outer ring (vertex and edge of every corner) is kept. Only a face with hole
    // rings is copied (corners, holes, material) into savedFaces; the rest keep their ring
    // in ringCorners, with no list of their own.
    GrowArray<Face*> faces;
    GrowArray<Face> savedFaces;

private:
    struct KeptRing {
        int32_t first; // into ringCorners, or into savedFaces for a face with holes
        int32_t count;
        bool whole;
    };
    struct RingCorner {
        Vertex* vertex;
        Edge* edge;
    };
    std::vector<KeptRing> rings;
    std::vector<RingCorner> ringCorners;

public:

    // Records the given faces of the given shapes.
    URchangeFaceNormals(const GrowArray<Face*>& recordedFaces, const GrowArray<Shape*>& changedShapes);
    // With saveAllFaces, records every face of every shape, shape by shape; without, records
    // nothing and marks the change as a reversal of whole shapes.
    URchangeFaceNormals(const GrowArray<Shape*>& changedShapes, bool saveAllFaces);

    bool commit() override;
    bool undo() override;
    bool redo() override { return undo(); }

private:
    void record(Face* face);
};
