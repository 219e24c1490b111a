// The shapes built from the selected objects' display meshes: Lathe Object (110),
// Extrusion Object (111) and Path Extrusion Object (112), with the options of groups 169,
// 170 and 171. A build the shape classes refuse (an empty shape) does not enter the scene.
#include "Managers/SceneObjectManager.h"

#include "Base/Edge.h"
#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Shapes/LatheExtrude.h"
#include "Shapes/PathExtrude.h"

namespace {

// Names the source object, so that with several selected the user can tell which one was refused,
// as in: Lathe Object could not be built from "Cup".
GrowString refusedFrom(const char* commandName, const Shape* object)
{
    return GrowString(commandName) + " could not be built from \"" + object->name + "\"";
}

// Used to turn an offset from a pivot into a point in the pivot's own space.
Point3D plus(const Point3D& a, const Point3D& b) { return Point3D(a.x + b.x, a.y + b.y, a.z + b.z); }

} // namespace

void SceneObjectManager::createLathe()
{
    GrowArray<Shape*> selected = selectedObjectsAtStart();
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    if (selected.count == 0 || !app) {
        showStatus("You must select at least one object to lathe");
        return;
    }
    // The options are read once, before the loop, so every selected object is turned with the same
    // values.
    const float degrees = app->getFloatOption(169, "Degrees");
    const float tolerance = app->getFloatOption(169, "Merge Tolerance");
    const int sections = app->getIntOption(169, "Sections");
    const bool capEnds = app->getBoolOption(169, "Cap Ends");
    const int axis = app->getIntOption(169, "Axis");
    // World axes through the origin; "Endpoints" keeps the previous object's line when an
    // object has too few vertices to give one.
    Point3D a(0.0f, 0.0f, 0.0f), b(0.0f, 1.0f, 0.0f);
    // Axis 0 is X and 2 is Z. Every other value starts from the Y line set above: 1 keeps it, 3 to
    // 6 may replace it per object, and a value outside 0 to 6 keeps it too.
    if (axis == 0)
        b = Point3D(1.0f, 0.0f, 0.0f);
    else if (axis == 2)
        b = Point3D(0.0f, 0.0f, 1.0f);
    // Results are gathered here and added together after the loop, so one refused object drops out
    // without stopping the others.
    GrowArray<Shape*> created;
    for (Shape* object : selected) {
        if (axis >= 3 && axis <= 5) {
            // Axes 3, 4 and 5 use the object's own axis points, taken as offsets from its pivot,
            // so the line is worked out afresh for each object.
            const Vertex& local = axis == 3 ? object->axisXPoint : axis == 4 ? object->axisYPoint : object->axisZPoint;
            a = object->pivot();
            b = plus(object->pivot(), local);
        } else if (axis == 6 && object->vertices.count > 1) {
            // The line runs from the first to the last vertex in list order: with 12 vertices,
            // from vertex 0 to vertex 11. If the first object has fewer than two, the Y line is
            // still in place.
            a = *object->vertices[0];
            b = *object->vertices[object->vertices.count - 1];
        }
        Shape* shape = new Lathe(*object->displayLevelMesh(), sections, a, b, capEnds, degrees, tolerance);
        if (keepBuilt(shape, refusedFrom("Lathe Object", object)))
            created.append(shape);
    }
    addAndSelect(created);
}

void SceneObjectManager::createExtrusion()
{
    GrowArray<Shape*> selected = selectedObjectsAtStart();
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    if (selected.count == 0 || !app) {
        showStatus("You must select at least one object to extrude");
        return;
    }
    const float height = app->getFloatOption(170, "Height");
    const int sections = app->getIntOption(170, "Sections");
    const int axis = app->getIntOption(170, "Axis");
    GrowArray<Shape*> created;
    for (Shape* object : selected) {
        // Unlike the lathe, the axis number goes to the constructor as it is, with no mapping
        // here.
        Shape* shape = new StraightExtrude(*object->displayLevelMesh(), sections, axis, height);
        if (keepBuilt(shape, refusedFrom("Extrusion Object", object)))
            created.append(shape);
    }
    addAndSelect(created);
}

void SceneObjectManager::createPathExtrusion()
{
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    if (!app)
        return;
    const float scale = app->getFloatOption(171, "Scale");
    const float rotation = app->getFloatOption(171, "Rotation");
    const bool capEnds = app->getBoolOption(171, "Cap Ends");
    GrowArray<Shape*> selected = selectedObjectsAtStart();
    // Selection order decides the roles: the first object is the profile that is swept, the second
    // supplies the path.
    if (selected.count != 2) {
        showStatus("You must select exactly two objects to create a path extrusion");
        return;
    }
    GrowArray<Edge*> path;
    // Only the edge pointers are gathered, in the mesh's own order; the edges still belong to the
    // path object's mesh.
    for (Edge* e : selected[1]->displayLevelMesh()->edges)
        path.append(e);
    Shape* shape = new PathExtrude(*selected[0]->displayLevelMesh(), path, capEnds, scale, rotation);
    if (!keepBuilt(shape, "Invalid geometry for path extrusion. Make sure the source object is not a closed "
                          "surface and that the path object contains no faces."))
        return;
    GrowArray<Shape*> created;
    created.append(shape);
    addAndSelect(created);
}
