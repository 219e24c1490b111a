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

bool URchangeFaceNormals::commit()
{
    if (wholeShapes)
        return true;
    changedFaces.clear();
    for (int i = 0; i < faces.count; i++)
        if (!faces.data[i]->hasSameCorners(savedFaces.data[i]))
            changedFaces.append(faces.data[i]);
    savedFaces.clear();
    faces.clear();
    return true;
}

bool URchangeFaceNormals::undo()
{
    for (Shape* shape : shapes) {
        if (wholeShapes)
            shape->reverseAllNormals();
        else
            shape->reverseNormals(changedFaces);
    }
    return true;
}
