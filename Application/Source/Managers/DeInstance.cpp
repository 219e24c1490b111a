// De-Instantiate Instance (85): each selected instance is replaced by a plain shape that
// holds a copy of its master placed where the instance shows it.
#include "Managers/SceneObjectManager.h"

#include "Base/GrowString.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/ShapeInstance.h"

namespace {

// The signed volume factor of the instance's placement: negative when it mirrors, so a
// copy made through it would face inwards.
double placementDeterminant(const ShapeInstance& instance, const Point3D& at)
{
    const Point3D o = instance.worldPoint(at);
    Point3D c[3];
    for (int k = 0; k < 3; k++) {
        Point3D p(at.x + (k == 0), at.y + (k == 1), at.z + (k == 2));
        Point3D w = instance.worldPoint(p);
        c[k] = Point3D(w.x - o.x, w.y - o.y, w.z - o.z);
    }
    return double(c[0].x) * (double(c[1].y) * c[2].z - double(c[1].z) * c[2].y) -
           double(c[1].x) * (double(c[0].y) * c[2].z - double(c[0].z) * c[2].y) +
           double(c[2].x) * (double(c[0].y) * c[1].z - double(c[0].z) * c[1].y);
}

// A plain shape showing what the instance shows: the master's cage, levels and
// displacement moved through the placement, with the instance's pivot and axes.
Shape* copyPlaced(const ShapeInstance& instance, Shape& master)
{
    Shape* copy = new Shape(master);
    for (Vertex* v : copy->vertices) {
        Point3D w = instance.worldPoint(*v);
        v->set(w.x, w.y, w.z);
    }
    copy->setAxes(instance.pivot(), instance.axisYPoint, instance.axisZPoint);
    // Turned inside out by a mirroring placement: the faces are turned back to face out.
    if (placementDeterminant(instance, master.pivot()) < 0.0)
        copy->reverseAllNormals();
    // The levels follow the moved cage; else the subdivided display stays on the master.
    copy->refresh(true, true, -1);
    // The instance showed the master's level; the copy shows the same, built from its cage.
    while (copy->displayLevel() < master.displayLevel() && copy->subdivide()) {
    }
    return copy;
}

} // namespace

void SceneObjectManager::deInstance()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    const char* refusal = "You must select at least one instance object to de-instantiate";
    GrowArray<Shape*> editable;
    if (selection)
        editable.assign(selection->editableShapes);
    if (editable.count == 0) {
        showStatus(refusal);
        return;
    }
    GrowArray<Shape*> replaced, copies;
    for (Shape* shape : editable) {
        if (shape->shapeKind() != 2)
            continue;
        // An instance's master is never an instance, but links read from a file are
        // followed to the real shape all the same.
        ShapeInstance* last = static_cast<ShapeInstance*>(shape);
        while (last->master && last->master->shapeKind() == 2)
            last = static_cast<ShapeInstance*>(last->master);
        if (!last->master)
            continue;
        copies.append(copyPlaced(*last, *last->master));
        replaced.append(shape);
    }
    if (replaced.count == 0) {
        showStatus(refusal);
        return;
    }
    addCreatedShapes(copies);
    for (Shape* copy : copies)
        selectNew(copy);
    // Not recycled: the edit history's record of this step holds them.
    removeShapes(replaced, false);
    announceSelection();
}
