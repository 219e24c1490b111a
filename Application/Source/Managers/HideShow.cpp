// Hiding the selected objects or faces and showing everything again. Hiding is the
// hidden bit; the shape then derives the hidden state of its vertices, edges and levels.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

namespace {

enum Mode { FaceMode = 2, ObjectMode = 4 };

// Every face of the shape, with its corner vertices and edges, visible again.
void unhideFaces(Shape* shape)
{
    for (Face* face : shape->faces) {
        face->setHidden(false);
        for (const FaceCorner& corner : face->corners) {
            corner.vertex->setHidden(false);
            if (corner.edge)
                corner.edge->setHidden(false);
        }
    }
    shape->propagateHidden();
}

} // namespace

void SceneSelectionManager::hideSelection()
{
    const char* refusal = "You must select at least one object or face to hide";
    if (selectionMode == ObjectMode) {
        if (selectedObjects.count == 0) {
            showMessage(refusal);
            return;
        }
        for (Shape* object : selectedObjects) {
            object->setHidden(true);
            object->propagateHidden();
        }
    } else if (selectionMode == FaceMode) {
        GrowArray<Face*> faces = targetFaces();
        if (faces.count == 0) {
            showMessage(refusal);
            return;
        }
        for (Face* face : faces)
            face->setHidden(true);
        for (Shape* object : selectedObjects)
            object->propagateHidden();
        // The face under the pointer may stand in for the selection in an object that is
        // not active: its shape brings its levels along too.
        if (selectedFaces.count == 0 && highlightShape && !selectedObjects.contains(highlightShape))
            highlightShape->propagateHidden();
    } else {
        showMessage(refusal);
        return;
    }
    deselectAll();
    markSceneChanged();
}

void SceneSelectionManager::showAll()
{
    if (selectionMode == ObjectMode) {
        GrowArray<Shape*> objects;
        if (managers && managers->objectManager)
            objects = managers->objectManager->collectObjects(true, true);
        for (Shape* object : objects) {
            object->setHidden(false);
            unhideFaces(object);
        }
    } else {
        for (Shape* object : selectedObjects)
            unhideFaces(object);
    }
    markSceneChanged();
}
