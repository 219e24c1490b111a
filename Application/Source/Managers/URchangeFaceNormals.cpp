/*
 * Works out which rings a change reversed by comparing the corners kept before it with the corners
 * after it. record stores each face's rings, commit compares them and lets the copies go, and
 * undo, which is also redo, reverses what differed. commit has to run between the change and the
 * first undo, since changedFaces and loneHoles are filled there. With wholeShapes set nothing is
 * recorded or compared, and undo reverses the shapes in full.
 */
#include "Managers/URchangeFaceNormals.h"

#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

URchangeFaceNormals::URchangeFaceNormals(const GrowArray<Face*>& recordedFaces,
                                         const GrowArray<Shape*>& changedShapes)
    : shapes(changedShapes)
{
    faces.reserve(recordedFaces.count);
    rings.reserve(size_t(recordedFaces.count));
    // Four corners a face is an estimate for the capacity; faces with more corners just make the
    // vector grow.
    ringCorners.reserve(size_t(recordedFaces.count) * 4);
    for (Face* face : recordedFaces)
        record(face);
}

URchangeFaceNormals::URchangeFaceNormals(const GrowArray<Shape*>& changedShapes, bool saveAllFaces)
    : shapes(changedShapes), wholeShapes(!saveAllFaces)
{
    if (!saveAllFaces)
        return;
    int total = 0;
    for (Shape* shape : shapes)
        total += shape->faces.count;
    faces.reserve(total);
    rings.reserve(size_t(total));
    ringCorners.reserve(size_t(total) * 4);
    for (Shape* shape : shapes)
        for (Face* face : shape->faces)
            record(face);
}

void URchangeFaceNormals::record(Face* face)
{
    faces.append(face);
    if (face->holes.count > 0) {
        // savedFaces.count is read before the append, so it is the index the copy is about to
        // take.
        rings.push_back(KeptRing{savedFaces.count, face->corners.count, true});
        savedFaces.append(Face(*face));
        return;
    }
    // first is the offset where this ring begins: after a quad and a triangle ringCorners holds 7
    // entries, so the next ring starts at 7.
    rings.push_back(KeptRing{int32_t(ringCorners.size()), face->corners.count, false});
    for (const FaceCorner& c : face->corners)
        ringCorners.push_back(RingCorner{c.vertex, c.edge});
}

namespace {
bool sameOuterRing(const Face& a, const Face& b)
{
    if (a.corners.count != b.corners.count)
        return false;
    for (int i = 0; i < a.corners.count; i++)
        if (a.corners.data[i].vertex != b.corners.data[i].vertex || a.corners.data[i].edge != b.corners.data[i].edge)
            return false;
    return true;
}

// The same against a ring kept as vertex and edge pairs.
template <class Corner>
bool sameOuterRing(const Face& a, const Corner* kept, int count)
{
    if (a.corners.count != count)
        return false;
    for (int i = 0; i < count; i++)
        if (a.corners.data[i].vertex != kept[i].vertex || a.corners.data[i].edge != kept[i].edge)
            return false;
    return true;
}
} // namespace

bool URchangeFaceNormals::commit()
{
    if (wholeShapes)
        return true;
    changedFaces.clear();
    loneHoles.clear();
    for (int i = 0; i < faces.count; i++) {
        Face* face = faces.data[i];
        const KeptRing& ring = rings[size_t(i)];
        if (!ring.whole) {
            // No hole rings then: one now is a change as any other.
            if (face->holes.count != 0 || !sameOuterRing(*face, ringCorners.data() + ring.first, ring.count))
                changedFaces.append(face);
            continue;
        }
        const Face& saved = savedFaces.data[ring.first];
        // With a different number of holes the rings cannot be paired by index, so the face is
        // listed and its holes are not compared.
        if (face->holes.count != saved.holes.count) {
            changedFaces.append(face);
            continue;
        }
        const bool turned = !sameOuterRing(*face, saved);
        if (turned)
            changedFaces.append(face);
        // A hole is listed when "same corners" equals "face turned": unchanged under a turned
        // face, or changed under a face that stayed. A hole that did as its face did is left out.
        for (int h = 0; h < face->holes.count; h++)
            if (face->holes.data[h].hasSameCorners(saved.holes.data[h]) == turned)
                loneHoles.append(HoleRing{face, h});
    }
    savedFaces.clear();
    faces.clear();
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity for
    // as long as the record lives.
    std::vector<KeptRing>().swap(rings);
    std::vector<RingCorner>().swap(ringCorners);
    return true;
}

bool URchangeFaceNormals::undo()
{
    // Before the shapes rebuild their levels, which then see these rings turned too.
    for (const HoleRing& ring : loneHoles)
        ring.face->holes.data[ring.hole].reverseWinding();
    for (Shape* shape : shapes) {
        if (wholeShapes)
            shape->reverseAllNormals();
        else
            shape->reverseNormals(changedFaces);
    }
    return true;
}
