// Mirror Geometry, Triangulate and Fill Hole: whole-shape edits of the target or editable
// shapes, one geometry record a shape, one undo step.
#include "Managers/EditCommandSupport.h"

#include <cmath>

namespace {
// "Mirror Geometry Options".
const int mirrorOptionsGroup = 177;
} // namespace

void SceneCommandManager::mirrorGeometry()
{
    EditContext c(*this);
    if (!c.ready() || !c.application)
        return;
    int axis = c.application->getIntOption(mirrorOptionsGroup, "Mirror From Axis");
    float tolerance = c.application->getFloatOption(mirrorOptionsGroup, "Tolerance");
    const bool symmetry = c.application->getBoolOption(mirrorOptionsGroup, "Enable Symmetry");
    // Values read from a file may lie outside what the options window offers.
    if (axis < 0 || axis > 5)
        axis = 0;
    if (!std::isfinite(tolerance) || tolerance < 0.0f)
        tolerance = 0.0f;
    const GrowArray<Shape*> shapes = meshShapes(c.selection->editableShapes);
    if (shapes.count == 0) {
        c.say("You must select at least one object to perform the mirror command");
        return;
    }
    {
        UndoStep step(*this);
        recordEachShape(*this, shapes, true, [&](Shape* shape) {
            shape->mirrorGeometry(axis, tolerance);
            if (symmetry)
                shape->setSymmetryMode(true);
        });
    }
    redrawRequested = true;
    c.announce();
}

void SceneCommandManager::triangulate()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    // Triangles stand in place of the faces.
    if (faces.count > 0 && shapes.count > 0) {
        replaceInOneStep(*this, c, shapes, [&](Shape* shape) { shape->triangulateFaces(faces); });
        return;
    }
    const GrowArray<Shape*> objects = meshShapes(c.selection->selectedObjects);
    if (objects.count == 0) {
        c.say("You must select at least one object or face in order to triangulate");
        return;
    }
    replaceInOneStep(*this, c, objects, [](Shape* shape) { shape->triangulateAll(); });
}

void SceneCommandManager::fillHole()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Edge*> edges = c.selection->targetEdges();
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (edges.count == 0) {
        c.say("You must select at least one edge to use the fill hole command");
        return;
    }
    UndoStep step(*this);
    recordEachShape(*this, shapes, true, [&](Shape* shape) {
        GrowArray<Edge*> own;
        shape->collectOwnEdges(edges, own);
        // An edge of a hole filled through an earlier listed edge has two faces now.
        for (Edge* edge : own)
            if (edge->faces.count <= 1)
                shape->fillHole(edge, -1);
    });
}
