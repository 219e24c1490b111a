// Unify Normals and Reverse Normals: the winding of the target faces, or of whole target
// objects, turned consistent or over; one undo step of face-normal records.
#include "Managers/EditCommandSupport.h"

#include "Managers/URchangeFaceNormals.h"

namespace {
// The plain shapes among the targets. A texture layout's faces keep their source faces'
// corner order (the write-back of its points pairs corners by position), so a layout is
// never turned over: its faces would then write each point into another corner.
GrowArray<Shape*> orientableShapes(const GrowArray<Shape*>& targets)
{
    GrowArray<Shape*> out;
    for (Shape* shape : meshShapes(targets))
        if (shape->shapeKind() == 1)
            out.append(shape);
    return out;
}

// One face-normal record a shape, of the target faces on it, around change(shape).
template <class Change>
void recordFacesOfEachShape(SceneCommandManager& m, const GrowArray<Face*>& faces, const GrowArray<Shape*>& shapes,
                            Change change)
{
    for (Shape* shape : shapes) {
        GrowArray<Shape*> one;
        one.append(shape);
        URchangeFaceNormals* record = new URchangeFaceNormals(faces, one);
        change(shape);
        m.addUndo(record);
    }
}
// Turning faces over rebuilds the shape's edges: a highlight on a changed shape would name
// recycled elements, so it goes at once (the next pointer motion finds it again): by the
// selection's one rule for a highlight the pointer set, and by shape for one set otherwise.
void dropHighlightOn(const EditContext& c, const GrowArray<Shape*>& shapes)
{
    c.selection->dropStaleHighlight();
    for (Shape* shape : shapes)
        if (c.selection->highlightShape == shape)
            c.selection->clearHighlight();
}
} // namespace

void SceneCommandManager::unifyNormals()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Shape*> shapes = orientableShapes(c.selection->targetShapes());
    if (shapes.count == 0) {
        c.say("You must select faces or objects to unify normals");
        return;
    }
    UndoStep step(*this);
    if (faces.count > 0) {
        recordFacesOfEachShape(*this, faces, shapes, [&](Shape* shape) {
            shape->unifyNormals(faces);
            shape->rebuildLevels();
            shape->refresh(true, false, -1);
        });
        dropHighlightOn(c, shapes);
        return;
    }
    for (Shape* shape : shapes) {
        GrowArray<Shape*> one;
        one.append(shape);
        URchangeFaceNormals* record = new URchangeFaceNormals(one, true);
        shape->unifyAllNormals();
        addUndo(record);
    }
    dropHighlightOn(c, shapes);
}

void SceneCommandManager::reverseNormals()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Shape*> shapes = orientableShapes(c.selection->targetShapes());
    if (faces.count > 0 && shapes.count > 0) {
        UndoStep step(*this);
        recordFacesOfEachShape(*this, faces, shapes, [&](Shape* shape) { shape->reverseNormals(faces); });
        dropHighlightOn(c, shapes);
    } else if (shapes.count > 0) {
        URchangeFaceNormals* record = new URchangeFaceNormals(shapes, false);
        for (Shape* shape : shapes)
            shape->reverseAllNormals();
        addUndo(record);
        dropHighlightOn(c, shapes);
    } else {
        c.say("You must select faces or objects to reverse normals");
    }
}
