// Commands that set up, switch and restore live symmetry on the selected objects, and
// those that change how the objects outside the selection are shown.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <cmath>

namespace {

enum Mode { FaceMode = 2, ObjectMode = 4 };

// "Symmetry Axis" and "Tolerance" of group 230. A preference file may hold anything: an
// axis outside 0-2 means X, a tolerance that is negative or not finite means 0 (the
// pairing raises it to its own minimum).
void symmetryOptions(SceneManagers* record, int* axis, float* tolerance)
{
    *axis = 0;
    *tolerance = InnerShape::mirrorTolerance;
    if (record && record->applicationManager) {
        *axis = record->applicationManager->getIntOption(230, "Symmetry Axis");
        *tolerance = record->applicationManager->getFloatOption(230, "Tolerance");
    }
    if (*axis < 0 || *axis > 2)
        *axis = 0;
    if (!std::isfinite(*tolerance) || *tolerance < 0.0f)
        *tolerance = 0.0f;
}

} // namespace

void SceneSelectionManager::markSceneChanged()
{
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneSelectionManager::setupSymmetry(Shape* shape, Edge* seam)
{
    int axis = 0;
    float tolerance = 0.0f;
    symmetryOptions(managers, &axis, &tolerance);
    shape->setSymmetryMode(true);
    if (seam) {
        shape->updateSymmetry(nullptr, nullptr, seam, tolerance);
        return;
    }
    Vertex* normal = axis == 1 ? &shape->axisY() : axis == 2 ? &shape->axisZ() : &shape->axisX();
    shape->updateSymmetry(&shape->pivot(), normal, nullptr, tolerance);
}

Edge* SceneSelectionManager::symmetrySeamEdge() const
{
    return selectedEdges.count == 1 ? selectedEdges[0] : nullptr;
}

void SceneSelectionManager::calculateSymmetry()
{
    if (selectedObjects.count == 0) {
        showMessage("You must select at least one object or edge to calculate symmetry");
        return;
    }
    Edge* seam = symmetrySeamEdge();
    GrowArray<Shape*> shapes(selectedObjects);
    for (Shape* shape : shapes)
        setupSymmetry(shape, seam);
    redrawRequested = true;
}

void SceneSelectionManager::toggleSymmetry()
{
    GrowArray<Shape*> shapes(editableShapes);
    if (shapes.count == 0)
        shapes = freeObjects();
    if (shapes.count == 0) {
        showMessage("There are no shapes in the scene to toggle symmetry");
        return;
    }
    Edge* seam = symmetrySeamEdge();
    for (Shape* shape : shapes) {
        shape->setSymmetryMode(!shape->isSymmetryOn());
        // A shape never set up gets its links now, which also switches symmetry on.
        if (!shape->hasSymmetryPartners())
            setupSymmetry(shape, seam);
    }
    redrawRequested = true;
}

void SceneSelectionManager::restoreSymmetry()
{
    GrowArray<Vertex*> vertices(selectedVertices);
    GrowArray<Shape*> shapes(editableShapes);
    if (shapes.count == 0)
        shapes = freeObjects();
    if (vertices.count == 0)
        for (Shape* shape : shapes)
            for (Vertex* v : shape->vertices)
                vertices.append(v);
    // The links first: the move record saves the partners of the points, which a shape
    // never set up gets only now.
    for (Shape* shape : shapes) {
        const bool wasOn = shape->isSymmetryOn();
        if (!shape->hasSymmetryPartners())
            setupSymmetry(shape, nullptr);
        else
            shape->pairAfreshIfLinksLeaveMesh(); // a delete made with symmetry off left them
        shape->setSymmetryMode(wasOn);
    }
    if (managers && managers->commandManager)
        managers->commandManager->addMovePointsUndo(vertices, shapes, true, false);
    GrowArray<Vertex*> own;
    for (Shape* shape : shapes) {
        // Each shape is made symmetric about its own plane, so it gets only its own
        // vertices: another shape's would be moved by this shape's mirror.
        const int stamp = getUniqueLargeInt();
        for (Vertex* v : shape->vertices)
            v->mark = stamp;
        own.clear();
        for (Vertex* v : vertices)
            if (v->mark == stamp)
                own.append(v);
        shape->restoreSymmetry(own);
        // A layout's points are its object's texture coordinates, written back at every
        // move of them (the move record's undo and redo write them back too); a layout not
        // rebuilt since its object changed is not its object's.
        if (shape->shapeKind() == 4) {
            TextureProxy* layout = static_cast<TextureProxy*>(shape);
            if (layout->isCurrent())
                layout->applyUVsToSource();
        }
    }
    notifySelectionChanged(true);
    markSceneChanged();
}

void SceneSelectionManager::shadeUnselected(int mode)
{
    for (Shape* object : freeObjects())
        if (!object->isSelected())
            object->setShadingMode(mode);
    markSceneChanged();
}

void SceneSelectionManager::unselectedToGhost() { shadeUnselected(ShadingGhosted); }

void SceneSelectionManager::unselectedToWireframe() { shadeUnselected(ShadingWireframe); }

void SceneSelectionManager::hideUnselected()
{
    if (selectionMode == FaceMode) {
        if (selectedFaces.count == 0) {
            showMessage("You must select at least one face to hide unselected faces");
            return;
        }
        for (Shape* shape : editableShapes) {
            for (Face* face : shape->faces)
                if (!face->isSelected())
                    face->setHidden(true);
            shape->propagateHidden();
        }
    } else if (selectionMode == ObjectMode) {
        for (Shape* object : freeObjects())
            if (!object->isSelected()) {
                object->setHidden(true);
                object->propagateHidden();
            }
    } else {
        showMessage("You must select at least one face or object to hide unselected");
    }
    markSceneChanged();
}
