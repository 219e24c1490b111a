// Unify Normals and Reverse Normals: the winding of the target faces, or of whole target
// objects, turned consistent or over; one undo step of face-normal records.
#include "Managers/EditCommandSupport.h"

#include "Managers/URchangeFaceNormals.h"

void SceneCommandManager::unifyNormals()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (faces.count == 0 && shapes.count == 0) {
        c.say("You must select faces or objects to unify normals");
        return;
    }
    UndoStep step(*this);
    for (Shape* shape : shapes) {
        GrowArray<Shape*> one;
        one.append(shape);
        if (faces.count > 0) {
            URchangeFaceNormals* record = new URchangeFaceNormals(faces, one);
            shape->unifyNormals(faces);
            shape->rebuildLevels();
            shape->refresh(true, false, -1);
            addUndo(record);
        } else {
            URchangeFaceNormals* record = new URchangeFaceNormals(one, true);
            shape->unifyAllNormals();
            addUndo(record);
        }
    }
}

void SceneCommandManager::reverseNormals()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (faces.count > 0 && shapes.count > 0) {
        UndoStep step(*this);
        for (Shape* shape : shapes) {
            GrowArray<Shape*> one;
            one.append(shape);
            URchangeFaceNormals* record = new URchangeFaceNormals(faces, one);
            shape->reverseNormals(faces);
            addUndo(record);
        }
    } else if (shapes.count > 0) {
        URchangeFaceNormals* record = new URchangeFaceNormals(shapes, false);
        for (Shape* shape : shapes)
            shape->reverseAllNormals();
        addUndo(record);
    } else {
        c.say("You must select faces or objects to reverse normals");
    }
}
