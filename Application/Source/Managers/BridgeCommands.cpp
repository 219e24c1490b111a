// Bridge: two selected faces, or a set of selected edges, joined by new faces (the other
// editable shapes gathered into the first beforehand); in object mode, objects joined
// pairwise across their nearest faces. One undo step.
#include "Managers/EditCommandSupport.h"

#include "Base/Face.h"
#include "Managers/URdeleteShapes.h"
#include "Managers/URmergeShapes.h"

#include <cmath>

namespace {

// The other editable shapes join the first one, inside the caller's step.
void gatherInto(SceneCommandManager& m, const EditContext& c, const GrowArray<Shape*>& editable)
{
    URmergeShapes* merging = new URmergeShapes(editable);
    GrowArray<Shape*> others;
    GrowArray<InnerShape*> otherMeshes;
    for (int i = 1; i < editable.count; i++) {
        others.append(editable[i]);
        otherMeshes.append(editable[i]);
    }
    editable[0]->combine(otherMeshes);
    m.addUndo(merging);
    URdeleteShapes* removal = new URdeleteShapes(c.objects, false);
    c.objects->removeShapes(others, false);
    c.announce();
    m.addUndo(removal);
}

Point3D faceCentre(Face* face)
{
    Point3D p;
    setToFaceCenter(p, face);
    return p;
}

double distance(const Point3D& a, const Point3D& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void SceneCommandManager::bridge()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    SceneSelectionManager& s = *c.selection;
    const int mode = c.mode();
    if (mode == 4) {
        if (s.selectedObjects.count == 0) {
            c.say("You must select multiple edges, faces, or objects to use the bridge command");
            return;
        }
        GrowArray<Shape*> objects;
        objects.assign(s.selectedObjects);
        bridgeShapes(objects);
    } else if (mode == 1 || mode == 2) {
        const GrowArray<Shape*> editable = meshShapes(s.editableShapes);
        GrowArray<Face*> faces;
        faces.assign(s.selectedFaces);
        GrowArray<Edge*> edges;
        edges.assign(s.selectedEdges);
        if (mode == 2 && (editable.count == 0 || faces.count != 2)) {
            c.say("You must select exactly two faces to bridge faces");
            return;
        }
        if (mode == 1 && (editable.count == 0 || edges.count < 2)) {
            c.say("You must select two or more edges to bridge edges");
            return;
        }
        Shape* first = editable[0];
        UndoStep step(*this);
        if (editable.count > 1)
            gatherInto(*this, c, editable);
        // Recorded after the gathering: what the bridge takes out (the two faces, edges left
        // without a face) lives nowhere else, so the record owns it.
        URChangeGeometry* record = new URChangeGeometry(first, true);
        if (mode == 2)
            first->bridgeFaces(faces[0], faces[1]);
        else
            first->bridgeEdges(edges);
        addUndo(record);
    } else {
        c.say("You must select multiple edges, faces, or objects to use the bridge command");
        return;
    }
    redrawRequested = true;
    sceneWasChanged = true;
    c.announce();
}

void SceneCommandManager::bridgeShapes(const GrowArray<Shape*>& list)
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (list.count < 2) {
        c.say("You must select two or more objects to bridge shapes");
        return;
    }
    // Only objects with faces take part: a line or a light has no face to bridge from.
    GrowArray<Shape*> withFaces;
    for (Shape* shape : list)
        if (shape->shapeKind() == 1 && shape->faces.count > 0)
            withFaces.append(shape);
    if (withFaces.count < 2) {
        c.say("Shapes must contain faces to bridge in Shape mode. Try changing selection modes.");
        return;
    }
    GrowArray<Face*> pairs;
    for (int i = 0; i + 1 < withFaces.count; i++) {
        Shape* x = withFaces[i];
        Shape* y = withFaces[i + 1];
        if (y->faces.count < x->faces.count)
            std::swap(x, y);
        const Point3D pivot(x->pivot().x, x->pivot().y, x->pivot().z);
        Face* nearest = y->faces[0];
        double best = distance(faceCentre(nearest), pivot);
        for (Face* face : y->faces) {
            const double d = distance(faceCentre(face), pivot);
            if (d < best) {
                best = d;
                nearest = face;
            }
        }
        const Point3D target = faceCentre(nearest);
        Face* facing = x->faces[0];
        best = distance(faceCentre(facing), target);
        for (Face* face : x->faces) {
            const double d = distance(faceCentre(face), target);
            if (face->corners.count == nearest->corners.count && d < best) {
                best = d;
                facing = face;
            }
        }
        if (facing->corners.count == nearest->corners.count) {
            pairs.append(nearest);
            pairs.append(facing);
        }
    }
    // The objects without faces stay as they are: only the bridged ones combine.
    UndoStep step(*this);
    Shape* shape = combineObjects(withFaces);
    // The objects are one shape before the record is made: the bridged faces it takes out
    // belong to the record alone.
    URChangeGeometry* record = new URChangeGeometry(shape, true);
    for (int i = 0; i + 1 < pairs.count; i += 2)
        shape->bridgeFaces(pairs[i], pairs[i + 1]);
    addUndo(record);
}
