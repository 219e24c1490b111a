#include "Managers/URchangeFaceNormals.h"

#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

URchangeFaceNormals::URchangeFaceNormals(const GrowArray<Face*>& recordedFaces,
                                         const GrowArray<Shape*>& changedShapes)
    : shapes(changedShapes)
{
    savedFaces.reserve(recordedFaces.count);
    faces.reserve(recordedFaces.count);
    for (Face* face : recordedFaces)
        record(face);
}

URchangeFaceNormals::URchangeFaceNormals(const GrowArray<Shape*>& changedShapes, bool saveAllFaces)
    : shapes(changedShapes), wholeShapes(!saveAllFaces)
{
    if (!saveAllFaces)
        return;
    for (Shape* shape : shapes)
        for (Face* face : shape->faces)
            record(face);
}

void URchangeFaceNormals::record(Face* face)
{
    faces.append(face);
    savedFaces.append(Face(*face));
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
} // namespace

bool URchangeFaceNormals::commit()
{
    if (wholeShapes)
        return true;
    changedFaces.clear();
    loneHoles.clear();
    for (int i = 0; i < faces.count; i++) {
        Face* face = faces.data[i];
        const Face& saved = savedFaces.data[i];
        if (face->holes.count != saved.holes.count) {
            changedFaces.append(face);
            continue;
        }
        const bool turned = !sameOuterRing(*face, saved);
        if (turned)
            changedFaces.append(face);
        for (int h = 0; h < face->holes.count; h++)
            if (face->holes.data[h].hasSameCorners(saved.holes.data[h]) == turned)
                loneHoles.append(HoleRing{face, h});
    }
    savedFaces.clear();
    faces.clear();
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
